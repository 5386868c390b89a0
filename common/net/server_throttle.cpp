/*
 * Throttles two kinds of unauthenticated traffic with small per-address tables that are timed by a
 * tick counter. Rcon password guesses lock an address out after repeated failures. Info queries
 * are capped per address and in total within each 60-tick window. ThrottleTick advances now once
 * per receive step, and every expiry is measured against it with unsigned subtraction. Each table
 * holds at most 256 addresses, and a new address in a full table takes over the stalest record.
 */
#include "common/net/server_throttle.h"

#include <vector>

#include "common/hooks.h"
#include "common/util.h"

namespace {
constexpr uint32_t WindowTicks = 60;
constexpr size_t MaxTracked = 256;

struct TRconRecord {
  uint32_t Address = 0;
  uint32_t LastFailure = 0;
  uint32_t LockedUntil = 0;
  uint8_t Failures = 0;
};

struct TQueryRecord {
  uint32_t Address = 0;
  uint32_t WindowStart = 0;
  uint32_t Count = 0;
};

// At 660, a record created with zero fields already passes both the 60-tick window test and the
// 600-tick forgiveness test.
uint32_t now = WindowTicks + RconLockoutTicks;
std::vector<TRconRecord> rconRecords;
std::vector<TQueryRecord> queryRecords;
TQueryRecord allQueries;

// The record of an address; a full table gives up its stalest record.
template <typename T, typename Age>
T& RecordOf(std::vector<T>& table, uint32_t address, Age age) {
  for (T& r : table)
    if (r.Address == address) return r;
  if (table.size() < MaxTracked) {
    table.push_back(T{});
    table.back().Address = address;
    return table.back();
  }
  T* stalest = &table[0];
  for (T& r : table)
    if (age(r) < age(*stalest)) stalest = &r;
  *stalest = T{};
  stalest->Address = address;
  return *stalest;
}

TRconRecord& RconRecord(uint32_t address) {
  return RecordOf(rconRecords, address, [](const TRconRecord& r) {
    // A locked address ages as UINT32_MAX, so it is never the stalest and eviction cannot end its
    // lockout early; others age by their last failure.
    return r.LockedUntil > now ? UINT32_MAX : r.LastFailure;
  });
}

// Counts one query in a one-second window; false when the window is full.
bool CountQuery(TQueryRecord& r, uint32_t limit) {
  if (now - r.WindowStart >= WindowTicks) {
    r.WindowStart = now;
    r.Count = 0;
  }
  if (r.Count >= limit) return false;
  r.Count++;
  return true;
}
}  // namespace

bool RconLockedOut(uint32_t address) {
  for (const TRconRecord& r : rconRecords)
    if (r.Address == address) return r.LockedUntil > now;
  return false;
}

bool CheckRconPassword(uint32_t address, const std::string& offered,
                       const std::string& serverPassword) {
  if (offered.empty() || serverPassword.empty()) return false;
  TRconRecord& r = RconRecord(address);
  if (r.LockedUntil > now) return false;
  if (offered == serverPassword) {
    r.Failures = 0;
    return true;
  }
  // An old slip is forgotten, so an admin who mistypes now and then is never locked out.
  if (now - r.LastFailure > RconLockoutTicks) r.Failures = 0;
  r.LastFailure = now;
  // With 3 allowed, the first two wrong offers only count; the third clears the count and locks
  // the address for 600 ticks, printed as 10 s.
  if (++r.Failures < RconAttemptsAllowed) return false;
  r.Failures = 0;
  r.LockedUntil = now + RconLockoutTicks;
  ConsolePrint("rcon: " + std::to_string(RconAttemptsAllowed) + " wrong passwords from " +
               IPv4ToText(address) + ", further attempts ignored for " +
               std::to_string(RconLockoutTicks / 60) + " s");
  return false;
}

bool InfoQueryAllowed(uint32_t address) {
  TQueryRecord& r =
      RecordOf(queryRecords, address, [](const TQueryRecord& q) { return q.WindowStart; });
  if (now - allQueries.WindowStart >= WindowTicks) {
    allQueries.WindowStart = now;
    allQueries.Count = 0;
  }
  // The total cap is tested first, but the total only grows once the per-address window has
  // accepted the query, so a query refused per address costs the total nothing.
  if (allQueries.Count >= uint32_t(InfoQueriesTotal)) return false;
  if (!CountQuery(r, InfoQueriesPerAddress)) return false;
  allQueries.Count++;
  return true;
}

void ThrottleTick() {
  now++;
}

void ResetThrottle() {
  now = WindowTicks + RconLockoutTicks;  // so fresh records start with expired windows
  rconRecords.clear();
  queryRecords.clear();
  allQueries = TQueryRecord{};
}

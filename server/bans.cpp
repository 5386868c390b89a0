/*
 * Keeps bans in one vector that only grows. IsBanned returns a 1-based position, and AddBan uses
 * it to update an existing entry for the same address instead of appending, so each address has at
 * most one entry.
 */
#include "server/bans.h"

std::vector<TBan> Bans;

void ResetBans() {
  Bans.clear();
}

uint16_t BanCount() {
  return uint16_t(Bans.size());
}

uint16_t IsBanned(uint32_t address, bool includeInactive) {
  for (size_t i = 0; i < Bans.size(); i++)
    if (Bans[i].Address == address && (includeInactive || Bans[i].Active != 0))
      return uint16_t(i + 1);
  return 0;
}

void AddBan(uint32_t address, uint32_t ticks, const std::string& name) {
  if (Bans.size() >= MaxBans) return;
  uint16_t i = IsBanned(address, true);
  if (i == 0) {
    Bans.emplace_back();
    i = uint16_t(Bans.size());
  }
  TBan& ban = Bans[i - 1];
  ban.Address = address;
  ban.Active = ticks;
  ban.Name = Cut255(name);
}

void RemoveBan(uint16_t index) {
  if (index < Bans.size()) Bans[index].Active = 0;
}

void AgeBans() {
  // BanPermanent never counts down; a limited ban that reaches 0 stays in the list as an inactive
  // entry.
  for (TBan& ban : Bans)
    if (ban.Active > 0 && ban.Active != BanPermanent) ban.Active--;
}

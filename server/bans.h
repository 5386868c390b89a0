// The ban list: addresses kept out for a number of ticks, or for good.
// Entries are never removed; a lifted ban stays inactive and is reused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/sim/world.h"

constexpr uint32_t BanPermanent = 0xFFFFFFFFu;
constexpr uint32_t MaxBans = 65535;
constexpr uint32_t KickTicks = 60;

extern std::vector<TBan> Bans;

// Empties the list (tests; the list otherwise lives until the server ends).
void ResetBans();
uint16_t BanCount();
// 1 + index of the first entry for the address that is in force (or any entry
// with includeInactive); 0 when there is none.
uint16_t IsBanned(uint32_t address, bool includeInactive);
void AddBan(uint32_t address, uint32_t ticks, const std::string& name);
void RemoveBan(uint16_t index);
// Once per receive step: every limited ban loses one tick.
void AgeBans();

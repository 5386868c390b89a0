/*
 * Defines the fixed game tables and the global world storage declared in world.h, with the two
 * set-up routines that fill them. ResetWorld frees every player slot, drops all rooms and maps,
 * then calls DeriveAmmoTables, so the bot ammo thresholds are rebuilt on each reset.
 */
#include "common/sim/world.h"

// Columns follow TWeaponInfo: name, ammo type, ammo per shot, range, spread, damage, refire, bit,
// kind; rows are in TWeaponNo order, and the Bit values 1, 2, 4 up to 128 are distinct single
// bits.
const TWeaponInfo Weapons[WeaponCount] = {
    {"knife", 0, 0, 0.5f, 0, 50, 30, 1, wkHitscan},
    {"pistol", 1, 1, 100, 0, 8, 30, 2, wkHitscan},
    {"mp40", 1, 1, 100, 0, 8, 10, 4, wkHitscan},
    {"chaingun", 1, 1, 100, 10, 8, 5, 8, wkHitscan},
    {"rifle", 2, 1, 100, 0, 45, 60, 16, wkHitscan},
    {"flamethrower", 3, 1, 100, 0, 10, 5, 32, wkFlame},
    {"panzerfaust", 4, 1, 100, 0, 90, 60, 64, wkRocket},
    {"teslagun", 5, 1, 13, 45, 30, 30, 128, wkTesla},
};

const char* const WeaponNames[WeaponCount] = {"knife", "pistol",       "mp40",        "chaingun",
                                              "rifle", "flamethrower", "panzerfaust", "teslagun"};

const int16_t AmmoMax[AmmoTypes] = {0, 250, 20, 250, 20, 9};
int16_t AmmoHalf[AmmoTypes];
int16_t AmmoQuarter[AmmoTypes];

const char* const TeamNames[TeamCount] = {"SS", "Mutants", "Soldiers", "Officers"};
const char* const TeamCodes[TeamCount] = {"ss", "mu", "so", "of"};
const char* const TeamBotKeys[TeamCount] = {"bots_SS", "bots_MU", "bots_SO", "bots_OF"};

const TFlagInfo RoomFlagTable[9] = {
    {'I', rfInstagib},   {'T', rfTeams},       {'R', rfItemRespawn},
    {'W', rfWeaponStay}, {'M', rfRandomMap},   {'D', rfTeamDamage},
    {'V', rfVotes},      {'O', rfRecordDemos}, {'S', rfSaveResults},
};

TPlayer Players[MaxSlots];
std::vector<TRoom> Rooms;
uint8_t RoomCount = 0;
std::vector<TMap> Maps;
uint16_t MapCount = 0;

// Integer division rounds down: AmmoMax 9 gives half 4 and quarter 2, and 250 gives 125 and 62.
void DeriveAmmoTables() {
  for (int i = 0; i < AmmoTypes; i++) {
    AmmoHalf[i] = int16_t(AmmoMax[i] / 2);
    AmmoQuarter[i] = int16_t(AmmoMax[i] / 4);
  }
}

void ResetWorld() {
  for (int i = 0; i < MaxSlots; i++) {
    Players[i] = TPlayer{};
    // The slot number equals the array index, the unused slot 0 included.
    Players[i].Slot = uint8_t(i);
  }
  Rooms.clear();
  Rooms.reserve(MaxRooms);  // players point into it: never reallocate
  RoomCount = 0;
  Maps.clear();
  MapCount = 0;
  DeriveAmmoTables();
}

bool RoomHasFlag(const TRoom& room, uint32_t mask) {
  return (room.Flags & mask) != 0;
}

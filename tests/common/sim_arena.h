// A small world for the movement, weapon, item and missile tests: one room
// built from a few map rows, players placed by hand, the log read back.
#pragma once
#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "sim_fixture.h"

namespace arena {

// One room (index 0) with the given rows as its map, rows 1.. from the top.
inline TRoom& SetUp(const std::vector<std::string>& rows, uint32_t flags = 0) {
  ResetWorld();
  ResetHooks();
  ResetRoomSteps();
  ResetMaps();
  RandomSeed(7);
  Rooms.emplace_back();
  RoomCount = 1;
  TRoom& room = Rooms[0];
  RoomInit(room);
  room.Number = 0;
  room.Flags = flags;
  LoadMapIntoRoom(room, AddMapFromLines("arena", simfix::MapLines(rows)));
  return room;
}

// A closed box of walls "A": columns and rows 1..size, the inside empty.
inline std::vector<std::string> Box(int size) {
  std::vector<std::string> rows;
  for (int r = 1; r <= size; r++)
    rows.push_back(r == 1 || r == size ? std::string(size, 'A')
                                       : "A" + std::string(size - 2, ' ') + "A");
  return rows;
}

// A player alive at (x, y) facing angle, ready to fire, its whole position
// history at the same point.
inline TPlayer& AddPlayer(const std::string& name, float x, float y, float angle, uint8_t team = 0,
                          bool bot = false) {
  static uint16_t port = 40000;
  uint8_t slot = ConnectPlayer(bot ? 0 : 0x0100007F, bot ? 0 : port++, 0, false, bot, team, name);
  TPlayer& p = Players[slot];
  SpawnPlayer(p, true);
  p.X = x;
  p.Y = y;
  p.Angle = angle;
  p.FireDelay = 0;
  p.SpawnDelay = 0;
  for (int i = 0; i < HistorySize; i++) RecordHistory(p);
  return p;
}

using simfix::LinesSince;

// Gives p the weapon with ammo for it, selected and ready to fire.
inline void Arm(TPlayer& p, uint8_t weapon, int16_t ammo = 20) {
  p.Weapons = uint8_t(p.Weapons | Weapons[weapon].Bit);
  p.Weapon = p.WantedWeapon = weapon;
  p.Ammo[Weapons[weapon].AmmoType] = ammo;
  p.Cooldown = 0;
}

inline void Ticks(int n) {
  for (int i = 0; i < n; i++) SimulationTick();
}

}  // namespace arena

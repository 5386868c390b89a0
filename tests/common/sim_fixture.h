// A clean world for the simulation tests: rooms built from map rows, clients
// and bots connected and spawned through the real rules, and the room log
// read back by line number.
#pragma once
#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

namespace simfix {

constexpr uint32_t Localhost = 0x0100007F;  // 127.0.0.1, first octet in the lowest byte

// Empty world, default hooks with a silent console, the default map only.
inline void ResetAll(uint32_t seed = 1) {
  ResetWorld();
  ResetHooks();
  Hooks.Print = [](const std::string&) {};
  ResetRoomSteps();
  ResetMaps();
  RandomSeed(seed);
}

// Map lines: the 12-character header "FCFCFC707070" followed by rows.
inline std::vector<std::string> MapLines(const std::vector<std::string>& rows) {
  std::vector<std::string> lines{"FCFCFC707070"};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

// A closed box of walls "A" size x size with the given rows drawn into it
// from row 2, column 2 on (rows shorter than the inside are padded).
inline std::vector<std::string> BoxRows(int size, const std::vector<std::string>& inside = {}) {
  std::vector<std::string> rows;
  for (int r = 1; r <= size; r++) {
    if (r == 1 || r == size) {
      rows.push_back(std::string(size, 'A'));
      continue;
    }
    std::string middle(size - 2, ' ');
    if (size_t(r - 2) < inside.size()) middle.replace(0, inside[r - 2].size(), inside[r - 2]);
    middle.resize(size - 2, ' ');
    rows.push_back("A" + middle + "A");
  }
  return rows;
}

// Appends a room (the next index) with the rows as its map; the map joins the
// table under name and becomes the room's only map list entry.
inline TRoom& AddRoom(const std::vector<std::string>& rows, uint32_t flags = 0,
                      const std::string& name = "") {
  Rooms.emplace_back();
  RoomCount = uint8_t(Rooms.size());
  TRoom& room = Rooms.back();
  RoomInit(room);
  room.Number = uint8_t(Rooms.size() - 1);
  room.Flags = flags;
  const std::string mapName = name.empty() ? "test" + std::to_string(room.Number) : name;
  const int index = AddMapFromLines(mapName, MapLines(rows));
  MapListAdd(room, mapName);
  LoadMapIntoRoom(room, index);
  return room;
}

// A human (or bot) connected to the room and spectating; its slot.
inline TPlayer& Connect(const TRoom& room, const std::string& name, uint8_t team = 0,
                        bool bot = false) {
  static uint16_t port = 41000;
  const uint8_t slot =
      ConnectPlayer(bot ? 0 : Localhost, bot ? 0 : port++, room.Number, false, bot, team, name);
  return Players[slot];
}

// Connected and spawned (alive) with force.
inline TPlayer& Spawned(const TRoom& room, const std::string& name, uint8_t team = 0,
                        bool bot = false) {
  TPlayer& p = Connect(room, name, team, bot);
  SpawnPlayer(p, true);
  return p;
}

// The texts of the log lines written after the first `from` lines.
inline std::vector<std::string> LinesSince(const TRoom& room, uint16_t from) {
  std::vector<std::string> lines;
  for (uint32_t n = uint32_t(from) + 1; n <= room.LogCount; n++)
    lines.push_back(RoomLogLine(room, uint16_t(n)).Text);
  return lines;
}

// How many lines since `from` equal text.
inline int CountLines(const TRoom& room, uint16_t from, const std::string& text) {
  int count = 0;
  for (const std::string& line : LinesSince(room, from)) count += line == text;
  return count;
}

inline void Ticks(int n) {
  for (int i = 0; i < n; i++) SimulationTick();
}

}  // namespace simfix

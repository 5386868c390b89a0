// One server tick with four full rooms: 128 bots walking and firing every
// weapon, missiles in flight. Reports the median time of a single tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/weapons.h"
#include "common/sim/world.h"

namespace {
constexpr int RoomsUsed = 4;
constexpr int PlayersPerRoom = 32;

// A shipped map when the source tree has one, else the built-in default map.
int BenchMap() {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/maps/cv_market.krvm");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 2) return 0;
  return AddMapFromLines("cv_market", lines);
}

void SetUpWorld() {
  ResetWorld();
  ResetHooks();
  Hooks.Print = nullptr;  // the server console would print every kill line
  ResetRoomSteps();
  ResetMaps();
  RandomSeed(12345);
  int map = BenchMap();
  for (int r = 0; r < RoomsUsed; r++) {
    Rooms.emplace_back();
    TRoom& room = Rooms.back();
    RoomInit(room);
    room.Number = uint8_t(r);
    room.Flags = rfItemRespawn;
    room.DeathTime = 1;
    LoadMapIntoRoom(room, map);
  }
  RoomCount = RoomsUsed;
  for (int r = 0; r < RoomsUsed; r++)
    for (int i = 0; i < PlayersPerRoom; i++) {
      uint8_t slot = ConnectPlayer(0, 0, r, false, true, uint8_t(i % TeamCount),
                                   "bot" + std::to_string(r * PlayersPerRoom + i));
      SpawnPlayer(Players[slot], true);
    }
}

// What the bots' brains and the clients' inputs would do: turn, walk, keep
// armed and healthy enough to stay mostly alive, fire.
void DrivePlayers(uint32_t tick) {
  for (int i = 1; i < MaxSlots; i++) {
    TPlayer& p = Players[i];
    if (p.State == psDead) {
      PlayerCommand(p, 13);
      continue;
    }
    if (p.State != psAlive) continue;
    p.Weapons = 255;
    for (int t = 1; t < AmmoTypes; t++) p.Ammo[t] = AmmoMax[t];
    if (p.Health < 60) p.Health = 100;
    p.WantedWeapon = uint8_t((i + tick / 120) % WeaponCount);
    p.Angle = NormAngle(p.Angle + float((i % 7) - 3));
    Move(*p.Room, p.X, p.Y, p.Angle, BotRadius, 0);
    PlayerCommand(p, 13);
  }
}

void BM_SimulationTick(benchmark::State& state) {
  SetUpWorld();
  uint32_t tick = 0;
  for (; tick < 600; tick++) {  // missiles in flight, items taken
    DrivePlayers(tick);
    SimulationTick();
  }
  std::vector<double> times;
  times.reserve(1 << 16);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    DrivePlayers(tick);
    SimulationTick();
    auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    tick++;
  }
  std::sort(times.begin(), times.end());
  int alive = 0, missiles = 0;
  for (const TPlayer& p : Players) alive += p.State == psAlive;
  uint32_t lines = 0;
  for (const TRoom& room : Rooms) {
    lines += room.LogCount;
    for (const TMissile& m : room.Missiles) missiles += m.Kind != 0;
  }
  state.counters["log_lines"] = lines;
  state.counters["median_us"] = times.empty() ? 0 : times[times.size() / 2];
  state.counters["alive"] = alive;
  state.counters["missiles"] = missiles;
}
BENCHMARK(BM_SimulationTick)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

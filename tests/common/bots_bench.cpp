// One full server tick with 32 rooms and 128 bots in the game.
#include <benchmark/benchmark.h>

#include <string>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "common/sim/world.h"

namespace {

void StartServer() {
  ResetWorld();
  ResetHooks();
  ResetRoomSteps();
  ResetServerSettingsFile();
  RandomSeed(5);
  Hooks.Print = [](const std::string&) {};
  ScanMaps();
  std::string settings =
      "maxrooms 32\nroom 1\nbots_SS 1\nbots_MU 1\nbots_SO 1\nbots_OF 1\nflags R\n";
  for (int m = 0; m < MapCount; m++) settings += "maplistadd " + Maps[m].Name + "\n";
  for (int r = 2; r <= 32; r++) settings += "room " + std::to_string(r) + "\ncopyfrom 1\n";
  ReadRoomSettingsText(settings);
  for (int i = 0; i < 4; i++) SimulationTick();  // all 128 bots connected
  // With no human around, bots wait as spectators: the first of each room
  // is sent in, the others follow on their own.
  for (TRoom& room : Rooms)
    for (TPlayer& p : Players)
      if (p.Room == &room && p.IsBot) {
        JoinToggle(p);
        break;
      }
  for (int i = 0; i < 600; i++) SimulationTick();
}

void BM_ServerTick(benchmark::State& state) {
  StartServer();
  int inGame = 0;
  for (const TPlayer& p : Players) inGame += p.IsBot && p.State >= psDead;
  for (auto _ : state) SimulationTick();
  state.counters["bots_in_game"] = inGame;
}
BENCHMARK(BM_ServerTick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

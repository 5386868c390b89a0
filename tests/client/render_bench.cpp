// The 3D view without a window: walls and about 20 sprites of the built-in map
// drawn into the frame buffer (cast, collect, sort, draw, transpose).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "client/client_main.h"
#include "client/config.h"
#include "client/render/raycaster.h"
#include "client/render/video.h"
#include "common/hooks.h"
#include "common/sim/maps.h"
#include "common/sim/world.h"

namespace {

// Loads every texture the built-in map can show through LoadRCImage: the jamb and the 26 wall
// letters "wA".."wZ" each fill a dark twin as well, while the 26 decoration pictures, 17 item
// pictures and 30 skin frames per team have none and pass true as the last argument.
void LoadPictures() {
  LoadRCImage("wdt", JambTex, &JambTexDark, false);
  for (int i = 0; i < 26; i++) {
    LoadRCImage(std::string("w") + char('A' + i), WallTex[i], &WallTexDark[i], false);
    LoadRCImage(std::string("d") + char('a' + i), DecorTex[i], nullptr, true);
  }
  for (int i = 0; i < 17; i++) LoadRCImage("it" + std::to_string(i), ItemTex[i], nullptr, true);
  for (int t = 0; t < TeamCount; t++)
    for (int f = 0; f < 30; f++)
      LoadRCImage("skin_" + std::to_string(t) + "_" + std::to_string(f), SkinTex[t][f], nullptr,
                  true);
}

// Builds the world only once per process, behind a static flag, so each benchmark run and each
// Args pair reuses the same loaded room, pictures and players instead of paying for loading inside
// the timing.
TRoom& BenchRoom() {
  static bool ready = false;
  if (!ready) {
    ResetWorld();
    // The client hook is set before ResetMaps and LoadMapIntoRoom run, so the map is loaded as the
    // client would load it.
    Hooks.isClient = true;
    ResetMaps();
    Rooms.emplace_back();
    RoomCount = 1;
    LoadMapIntoRoom(Rooms[0], 0);
    LoadPictures();
    // Players standing in the open hall at the bottom of the built-in map.
    const float spots[][2] = {{16.5f, 25.5f}, {18.5f, 26.5f}, {20.5f, 25.5f}, {22.5f, 27.5f},
                              {24.5f, 26.5f}, {26.5f, 25.5f}, {14.5f, 27.5f}, {19.5f, 28.5f},
                              {17.5f, 24.5f}, {21.5f, 24.5f}, {23.5f, 24.5f}, {20.5f, 27.5f},
                              {25.5f, 28.5f}, {16.5f, 29.5f}};
    // Players go into slots 1 to 14 and ViewSlot stays 0, so none of them is the viewed player,
    // and each can be drawn as a sprite; angles step by 45 so facings differ.
    for (int i = 0; i < 14; i++) {
      TPlayer& p = Players[i + 1];
      p.State = psAlive;
      p.Room = &Rooms[0];
      p.Team = uint8_t(i % 4);
      p.X = p.DrawX = spots[i][0];
      p.Y = p.DrawY = spots[i][1];
      p.Angle = float(i * 45);
    }
    ViewSlot = 0;
    ready = true;
  }
  return Rooms[0];
}

void BM_RenderView(benchmark::State& state) {
  TRoom& room = BenchRoom();
  // The two benchmark arguments are the buffer width and height, e.g. 640 by 480 for the first
  // run.
  ResizeRaycastBuffers(int(state.range(0)), int(state.range(1)));
  CamH = 0.5f;
  SetCamera(20.5f, 20.5f, 135);
  size_t sprites = 0;
  for (auto _ : state) {
    ComposeView(room);
    // Only the last frame's sprite count is kept and reported as the "sprites" counter.
    sprites = SpriteList.size();
    benchmark::DoNotOptimize(FrameBuf.data());
  }
  state.counters["sprites"] = double(sprites);
}
BENCHMARK(BM_RenderView)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The working directory must be the run directory so that LoadRCImage and the map loader find
  // their files by relative name; if chdir fails the program exits with 1 before running anything.
  if (chdir(CORVANE_RUN_DIR) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

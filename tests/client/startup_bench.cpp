// Start-up cost of the client with the shipped picture set: the time from the
// start of ClientStartup to the first presented frame, and the resident memory
// once that frame is up. Runs headless (dummy video, software renderer) in the
// run folder so the real graphic/ set is loaded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/client_main.h"
#include "client/render/video.h"

namespace {

// Resident set size and its peak in MB, from /proc/self/status.
double StatusMB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size()) / 1024.0;
  return 0;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  // Headless by default; SDL_VIDEODRIVER=x11 under Xvfb measures a real window.
  if (!getenv("SDL_VIDEODRIVER")) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  // A scratch folder that sees the run folder's pictures and maps, so the
  // config the client writes at shutdown never touches a real one.
  char tmpl[] = "/tmp/corvane_startup_XXXXXX";
  std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  std::filesystem::create_directory_symlink(std::string(CORVANE_RUN_DIR) + "/graphic",
                                            dir + "/graphic");
  std::filesystem::create_directory_symlink(std::string(CORVANE_RUN_DIR) + "/maps", dir + "/maps");
  if (chdir(dir.c_str()) != 0) state.SkipWithError("no scratch folder");
  char prog[] = "corvane";
  char nosound[] = "-nosound";
  char* argv[] = {prog, nosound, nullptr};
  double rss = 0, texels = 0;
  for (auto _ : state) {
    ResetClientState();
    auto start = std::chrono::steady_clock::now();
    if (!ClientStartup(2, argv)) state.SkipWithError("start-up failed");
    ClientFrame(false);  // input, world step, render and present
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(secs);
    rss = std::max(rss, StatusMB("VmRSS:"));
    texels = double(RCTexelBytes()) / (1024.0 * 1024.0);
    state.PauseTiming();
    ClientShutdown();
    remove("config");  // every start reads the defaults
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  state.counters["rss_MB"] = rss;
  state.counters["peak_rss_MB"] = StatusMB("VmHWM:");
  state.counters["rc_texels_MB"] = texels;
}
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();

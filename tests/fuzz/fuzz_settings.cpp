// libFuzzer target: the server's room settings file. One input is the file's text;
// the rooms it makes then run one simulation tick.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "fuzz/fuzz_world.h"

namespace {
// The map table as ScanMaps built it at start-up (maps/ of the working folder),
// so maplistadd lines can name real maps.
std::vector<TMap> scannedMaps;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietWorld();
  ScanMaps();
  scannedMaps = Maps;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietWorld();
  Maps = scannedMaps;
  MapCount = uint16_t(Maps.size());
  ReadRoomSettingsText(std::string(reinterpret_cast<const char*>(data), size));
  SimulationTick();
  return 0;
}

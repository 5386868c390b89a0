// libFuzzer target: map files. One input is the file maps/fuzz.krvm; it is read
// into the map table, built into a room, and its cells are classified.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code ec;
  std::filesystem::create_directories("maps", ec);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietWorld();
  FILE* f = fopen("maps/fuzz.krvm", "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  const int index = LoadMapFile("fuzz.krvm");
  if (index < 0) return 0;
  static TRoom room;
  room = TRoom{};
  LoadMapIntoRoom(room, index);
  MapHeaderColor(Maps[index].Text, false);
  MapHeaderColor(Maps[index].Text, true);
  // A diagonal walk over the whole grid and beyond its edges.
  for (int i = -2; i <= MapRowCells + 2; i++) {
    const float x = float(i) + 0.5f, y = float(MapRowCells - i) + 0.5f;
    CellClass(room, x, y);
    StepClass(room, x, y, x + 1.0f, y - 1.0f);
  }
  return 0;
}

// libFuzzer target: the demo reader. One input is a whole demo file, read from
// memory as playback does: the header, its map through the map table (saved under
// maps/ in the working folder), every frame, and one seek back to the start.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "common/demo/demo_read.h"
#include "common/net/update.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitNet();
  DeriveFireShowThreshold();
  std::error_code ec;
  std::filesystem::create_directories("maps", ec);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietWorld();
  SetDemoReadHooks(TUpdateHooks{});
  static TRoom room;
  room = TRoom{};
  // The reader only reads; fmemopen wants a writable buffer type all the same.
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  room.DemoFile = f;
  room.DemoSize = uint32_t(size);
  room.DemoHeaderDue = true;
  room.DemoMode = 2;
  TDemoHeader header;
  if (ReadDemoHeader(room, header) == drOk) {
    LoadDemoMap(room, header);
    // Every frame reads at least one byte, so the size bounds the passes.
    bool sought = false;
    for (size_t pass = 0; pass <= 2 * size + 4; pass++) {
      if (ReadDemoFrame(room) != drOk) {
        if (sought || room.DemoIndex.empty()) break;
        SeekDemo(room, 0);
        sought = true;
      }
    }
  }
  CloseDemo(room);
  return 0;
}

// Random-input test of the demo reader: a real recording, mutated in many ways,
// is read to its end from memory. Nothing may crash, hang or read out of bounds
// (the suite also runs under AddressSanitizer and UBSan). CORVANE_FUZZ_ITERATIONS
// raises the count for a long run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/demo/demo_read.h"
#include "common/demo/demo_record.h"
#include "common/net/update.h"
#include "common/random.h"
#include "common/sim_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A short recorded match (header and 60 frames) held in memory.
Bytes RecordSample() {
  TRoom& room = simfix::AddRoom(simfix::BoxRows(12, {"  1 9", "", " 8  +"}), rfRecordDemos, "fz");
  TPlayer& a = simfix::Spawned(room, "Alice");
  TPlayer& b = simfix::Connect(room, "Bob");
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  room.DemoFile = f;
  room.DemoLogCursor = room.LogCount;
  WriteDemoHeader(room, f);
  room.Missiles.resize(6);
  for (int t = 0; t < 120; t++) {
    a.X = 2.5f + t * 0.05f;
    a.Angle = float(t * 3);
    if (t == 30) SpawnPlayer(b, true);
    if (t % 25 == 0) RoomMessage(room, uint8_t(1 + t % 9), "line " + std::to_string(t));
    room.Missiles[t % 6].Kind = uint8_t(t % 3);
    room.Missiles[t % 6].X = float(t % 60);
    WriteDemoFrame(room);
  }
  room.DemoFile = nullptr;
  fclose(f);
  Bytes b2(data, data + size);
  free(data);
  return b2;
}

Bytes Mutate(const Bytes& base) {
  Bytes b = base;
  switch (RandomInt(6)) {
    case 0: {  // a few flipped bytes
      int n = 1 + RandomInt(8);
      for (int i = 0; i < n && !b.empty(); i++)
        b[RandomInt(int(b.size()))] = uint8_t(RandomInt(256));
      break;
    }
    case 1:  // truncated anywhere
      b.resize(RandomInt(int(b.size()) + 1));
      break;
    case 2: {  // random bytes inserted
      int at = RandomInt(int(b.size()) + 1);
      Bytes junk(1 + RandomInt(64));
      for (uint8_t& c : junk) c = uint8_t(RandomInt(256));
      b.insert(b.begin() + at, junk.begin(), junk.end());
      break;
    }
    case 3: {  // the frames replaced by garbage after a valid header
      size_t keep = std::min(b.size(), size_t(5000));
      b.resize(keep + RandomInt(2000));
      for (size_t i = keep; i < b.size(); i++) b[i] = uint8_t(RandomInt(256));
      break;
    }
    case 4: {  // small values only, so counts and slots pass more checks
      size_t from = RandomInt(int(b.size()));
      for (size_t i = from; i < b.size() && i < from + 200; i++) b[i] = uint8_t(RandomInt(8));
      break;
    }
    default:  // entirely random, with the right version byte
      b.assign(RandomInt(6000), 0);
      for (uint8_t& c : b) c = uint8_t(RandomInt(256));
      if (!b.empty()) b[0] = 10;
  }
  return b;
}

// Reads one file from memory to its end; the number of playback ticks it lasted.
int ReadAll(Bytes& file, TRoom& room, int mapEntry) {
  if (file.empty()) return 0;
  FILE* f = fmemopen(file.data(), file.size(), "rb");
  room.DemoFile = f;
  TDemoHeader header;
  int ticks = 0;
  if (ReadDemoHeader(room, header) == drOk) {
    // The header's map goes through the real loader, but never to disk.
    memcpy(Maps[mapEntry].Text, header.MapText, MapTextSize);
    LoadMapIntoRoom(room, mapEntry);
    // Every call reads at least one byte, so the file size bounds the loop.
    for (size_t guard = 0; guard <= file.size() + 1; guard++) {
      if (ReadDemoFrame(room) != drOk) break;
      ticks++;
    }
  }
  CloseDemo(room);
  return ticks;
}

TEST(DemoFuzz, MutatedRecordingsAreReadSafely) {
  simfix::ResetAll(11);
  DeriveFireShowThreshold();
  SetDemoReadHooks(TUpdateHooks{});
  Bytes sample = RecordSample();
  ASSERT_GT(sample.size(), size_t(MapTextSize));
  int mapEntry = AddMapEntry("fuzzmap");
  ASSERT_GT(mapEntry, 0);

  static TRoom room;
  Bytes clean = sample;
  room = TRoom{};
  // 60 frames, one every second playback tick; the tick after the last finds the end.
  EXPECT_EQ(ReadAll(clean, room, mapEntry), 121);

  int iterations = 2000;
  if (const char* env = getenv("CORVANE_FUZZ_ITERATIONS")) iterations = atoi(env);
  RandomSeed(12345);
  auto start = std::chrono::steady_clock::now();
  long ticks = 0;
  for (int i = 0; i < iterations; i++) {
    Bytes file = Mutate(sample);
    room = TRoom{};
    ticks += ReadAll(file, room, mapEntry);
    for (int s = 0; s < MaxSlots; s++) ASSERT_LE(Players[s].State, 5) << "iteration " << i;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("demo reader: %d files, %ld playback ticks, %.1f s\n", iterations, ticks, seconds);
}

}  // namespace

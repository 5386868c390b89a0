/*
 * Exercises the client's sound slots against a live OpenAL device. SetUp selects the null backend,
 * writes a private sounds/long.wav into a scratch folder, starts sound in game mode and loads that
 * sample; each test then plays its buffer through PlaySoundAt, PlayUiSound or ChooseSoundSlot and
 * inspects SoundSlot. The tests skip when no device opens. Slot 0 carries the interface sound, and
 * the loops over positioned sounds start at 1.
 */
#include "client/audio/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "client/client_main.h"
#include "client/config.h"
#include "client/render/raycaster.h"
#include "temp_dir.h"

namespace {
// A mono 16-bit WAV of the given length with a quiet tone.
void WriteWav(const std::string& path, float seconds) {
  const int rate = 22050;
  // 4 s at 22050 Hz gives 88200 frames, or 176400 bytes of data.
  int frames = int(seconds * rate);
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  // A sine with amplitude 3000, well inside the 16-bit range.
  for (int i = 0; i < frames; i++) pcm[size_t(i)] = int16_t(3000 * std::sin(i * 0.05));
  uint32_t dataBytes = uint32_t(frames * 2);
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
  fwrite("RIFF", 1, 4, f);
  // The RIFF size counts everything after this field: the 36 header bytes that follow, plus the
  // data.
  u32(36 + dataBytes);
  fwrite("WAVEfmt ", 1, 8, f);
  // A 16-byte PCM fmt chunk: format 1, one channel, the rate, a byte rate of rate * 2, block align
  // 2 and 16 bits.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  fwrite("data", 1, 4, f);
  u32(dataBytes);
  fwrite(pcm.data(), 2, pcm.size(), f);
  fclose(f);
}

// Sound tests run in a scratch folder with their own sounds/ so they need no asset set.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    // An optional, so the folder is made in SetUp and removed in TearDown only after
    // ShutdownSound.
    work.emplace("corvane-snd");
    ASSERT_FALSE(work->Path().empty());
    mkdir("sounds", 0755);
    WriteWav("sounds/long.wav", 4.0f);
    NoSound = false;
    SoundVolume = 100;
    ClientMode = cmGame;
    ViewX = ViewY = 0;
    ASSERT_TRUE(InitSound());
    // GTEST_SKIP leaves SetUp early, so the tests' buffer is never loaded.
    if (!SoundReady) GTEST_SKIP() << "no OpenAL device";
    buffer = LoadSample("long");
    ASSERT_NE(buffer, 0u);
  }
  void TearDown() override {
    ShutdownSound();
    work.reset();
  }
  std::optional<TempWorkDir> work;
  uint32_t buffer = 0;
};
}  // namespace

TEST_F(SoundTest, MissingSampleIsLoggedAndGivesZero) {
  EXPECT_EQ(LoadSample("nothere"), 0u);
  FILE* f = fopen("out.txt", "rb");
  ASSERT_NE(f, nullptr);
  char line[256] = {};
  bool found = false;
  while (fgets(line, sizeof line, f))
    if (std::string(line) == "sounds/nothere.wav not found!\n") found = true;
  fclose(f);
  EXPECT_TRUE(found);
}

TEST_F(SoundTest, SamePlayerAndSamePointShareASlot) {
  float px = 3, py = 4;
  // UpdateSound between the two calls starts the first sound, so the second call finds a playing
  // slot that follows the same position pointers.
  PlaySoundAt(buffer, &px, &py, 0, 0);
  UpdateSound();
  PlaySoundAt(buffer, &px, &py, 0, 0);
  int used = 0;
  for (int i = 1; i < SoundSlots; i++) used += SoundSlot[i].PosXRef == &px;
  EXPECT_EQ(used, 1);
  PlaySoundAt(buffer, nullptr, nullptr, 10, 10);
  UpdateSound();
  // Without pointers, a slot is shared by the same fixed point.
  PlaySoundAt(buffer, nullptr, nullptr, 10, 10);
  used = 0;
  for (int i = 1; i < SoundSlots; i++) used += SoundSlot[i].X == 10 && SoundSlot[i].Y == 10;
  EXPECT_EQ(used, 1);
}

TEST_F(SoundTest, FullPoolDropsFartherAndReplacesFarthest) {
  // Sounds at distances 1 to 32 along x fill the pool.
  for (int i = 0; i < 32; i++) PlaySoundAt(buffer, nullptr, nullptr, float(i + 1), 0);
  UpdateSound();
  // A short wait so the sounds have started playing.
  SDL_Delay(50);
  // Farther than every playing sound: dropped.
  EXPECT_EQ(ChooseSoundSlot(nullptr, nullptr, 100, 0, 100), -1);
  PlaySoundAt(buffer, nullptr, nullptr, 100, 0);
  for (int i = 1; i < SoundSlots; i++) EXPECT_NE(SoundSlot[i].X, 100);
  // Nearer than the farthest (32): takes its slot.
  PlaySoundAt(buffer, nullptr, nullptr, 0.5f, 0.25f);
  int nearSlot = -1;
  for (int i = 1; i < SoundSlots; i++)
    if (SoundSlot[i].X == 0.5f) nearSlot = i;
  ASSERT_GT(nearSlot, 0);
  // The sound at x = 32 was the farthest, so its slot is the one taken.
  for (int i = 1; i < SoundSlots; i++) EXPECT_NE(SoundSlot[i].X, 32) << "farthest not replaced";
}

TEST_F(SoundTest, MutedOrOutsideTheGameRequestsNothing) {
  SoundVolume = 0;
  PlaySoundAt(buffer, nullptr, nullptr, 5, 5);
  PlayUiSound(buffer);
  SoundVolume = 100;
  // At volume 0 nothing is requested on any slot, including slot 0.
  for (auto& s : SoundSlot) EXPECT_FALSE(s.Start);
  ClientMode = cmMenu;
  PlaySoundAt(buffer, nullptr, nullptr, 5, 5);
  // Outside the game screen, positioned sounds are not requested.
  for (int i = 1; i < SoundSlots; i++) EXPECT_FALSE(SoundSlot[i].Start);
  PlayUiSound(buffer);  // the menu sound still plays on slot 0
  EXPECT_TRUE(SoundSlot[0].Start);
}

// Hears the game: OpenAL's wave backend writes what the client plays to a file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/audio/sound.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/local_game.h"
#include "client/render/raycaster.h"
#include "common/hooks.h"
#include "common/sim/bots.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/weapons.h"
#include "common/sim/world.h"
#include "temp_dir.h"

namespace {
// Largest absolute 16-bit sample in the data chunk of a WAV file; -1 when unreadable.
int PeakOfWav(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  // Files shorter than the 44-byte header count as unreadable; the samples are assumed to start
  // right after it.
  if (bytes.size() < 44) return -1;
  int peak = 0;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    // Samples are read as little-endian 16-bit values.
    int16_t s = int16_t(bytes[i] | bytes[i + 1] << 8);
    peak = std::max(peak, std::abs(int(s)));
  }
  return peak;
}
}  // namespace

TEST(SoundWave, FiringInALocalGameIsHeard) {
  TempDir dir("corvane-wave");
  ASSERT_FALSE(dir.Path().empty());
  std::string wav = dir.Path() + "/out.wav";
  std::string conf = dir.Path() + "/alsoft.conf";
  FILE* c = fopen(conf.c_str(), "w");
  ASSERT_NE(c, nullptr);
  // The config tells the wave backend which file to write.
  fprintf(c, "[wave]\nfile = %s\n", wav.c_str());
  fclose(c);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", conf.c_str(), 1);

  ResetWorld();
  ResetHooks();
  Hooks.isClient = true;
  InstallSoundHooks();
  InstallBotSteps();
  Rooms.emplace_back();
  RoomCount = 1;
  ScanMaps();
  NoSound = false;
  SoundVolume = 100;
  ClientMode = cmGame;
  ASSERT_TRUE(InitSound());
  ASSERT_TRUE(SoundReady) << "the wave backend did not open";
  // Without the pistol's sample there is nothing to hear, so the test stops here.
  ASSERT_NE(SampleBuffer[int(hsGun0) + int(wpPistol)], 0u) << "sounds/ missing in the run folder";

  LocalGameSettings = TLocalGameSettings{};
  ResetClientWorld();
  ASSERT_TRUE(StartLocalGame());
  TPlayer& me = Players[OwnSlot];
  JoinToggle(me);
  // Up to 200 attempts to spawn the player.
  for (int i = 0; i < 200 && me.State != psAlive; i++) {
    SpawnPlayer(me, true);
    SimulationTick();
  }
  ASSERT_EQ(me.State, psAlive);
  // The view is put at the player, so the shots sound at zero distance.
  me.DrawX = me.X;
  me.DrawY = me.Y;
  ViewX = me.X;
  ViewY = me.Y;
  // Fire for about two seconds of real time so the mixer writes it out.
  for (int tick = 0; tick < 120; tick++) {
    // Weapon and ammo are refilled each tick, so every FireRequest can fire.
    me.Weapon = me.WantedWeapon = wpPistol;
    me.Ammo[1] = 100;
    FireRequest(me);
    SimulationTick();
    UpdateSound();
    // 120 ticks of 16 ms come to about 1.9 s.
    SDL_Delay(16);
  }
  ShutdownSound();
  unsetenv("ALSOFT_CONF");
  // The null backend is restored so later tests in the process write no file.
  setenv("ALSOFT_DRIVERS", "null", 1);
  int peak = PeakOfWav(wav);
  // The tone must exceed 500 to count as heard and not as silence.
  EXPECT_GT(peak, 500) << "the wave file is silent";
}

// Positional sound through OpenAL: 33 sources, slot 0 for interface sounds at the
// listener, slots 1..32 for world sounds at a point or following a player.
#pragma once
#include <cstdint>

struct TSoundSlot {
  const float* PosXRef = nullptr;
  const float* PosYRef = nullptr;
  float Dist = 0;
  float X = 0, Y = 0;
  uint32_t Source = 0;
  uint32_t Buffer = 0;
  bool Start = false;
};

constexpr int SoundSlots = 33;
constexpr int SampleCount = 30;

extern TSoundSlot SoundSlot[SoundSlots];
// Buffers in loading order (see the sample numbers in common/hooks.h); 0 = missing.
extern uint32_t SampleBuffer[SampleCount];
extern const char* const SampleNames[SampleCount];
// Whether OpenAL is up (InitSound succeeded and -nosound was not given).
extern bool SoundReady;

// Loads libopenal at run time, opens the default device and every sample.
bool InitSound();
void ShutdownSound();
// "sounds/" + name + ".wav" into a new buffer; 0 (and a line in out.txt) when missing.
uint32_t LoadSample(const char* name);
// A world sound; with both references given it follows them.
void PlaySoundAt(uint32_t buffer, const float* xRef, const float* yRef, float x, float y);
void PlayUiSound(uint32_t buffer);
// Listener and sources, once per frame.
void UpdateSound();
// Slot choice for a world sound at distance d (1..32, or -1 when dropped); exposed for tests.
int ChooseSoundSlot(const float* xRef, const float* yRef, float x, float y, float d);
// The client's sound hooks (shared rules, log, menu) go through here.
void InstallSoundHooks();
// Back to no sound at all (tests).
void ResetSound();

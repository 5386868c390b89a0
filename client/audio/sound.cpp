/*
 * Plays positional game sounds through OpenAL, which is loaded with dlopen at run time. A missing
 * library makes InitSound fail, while a missing output device only leaves sound off. InitSound
 * resolves the entry points, makes one source per slot and loads each named WAV sample into
 * SampleBuffer by index; SoundReady gates every later call. PlaySoundAt and PlayUiSound only fill
 * a slot and set Start. UpdateSound, run once per frame, then moves the listener, refreshes every
 * source position and starts the pending ones. Slot 0 carries interface sounds at the listener;
 * the other slots are shared by world sounds through ChooseSoundSlot.
 */
#include "client/audio/sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/render/raycaster.h"
#include "common/hooks.h"
#include "common/sim/movement.h"
#include "common/sim/world.h"
#include "common/util.h"

TSoundSlot SoundSlot[SoundSlots];
uint32_t SampleBuffer[SampleCount];
bool SoundReady = false;

// Order matters: an index here is both the sample number HookSound receives and the index into
// SampleBuffer, and entry hsMenu is the one NamedSound routes to slot 0.
const char* const SampleNames[SampleCount] = {
    "snd_meat",   "snd_fire",   "snd_weapon", "snd_chain",  "snd_death",  "snd_explode",
    "snd_noammo", "snd_ammo",   "snd_chat",   "snd_health", "snd_armor",  "snd_score",
    "snd_spawn",  "snd_mmove",  "snd_g0",     "snd_g1",     "snd_g2",     "snd_g3",
    "snd_g4",     "snd_g5",     "snd_g6",     "snd_g7",     "snd_skinD0", "snd_skinP0",
    "snd_skinD1", "snd_skinP1", "snd_skinD2", "snd_skinP2", "snd_skinD3", "snd_skinP3",
};

namespace {
// OpenAL entry points resolved by name from the library loaded at run time.
struct TAl {
  // Handle from dlopen; null when the library was never loaded or a symbol was missing, which
  // ShutdownSound uses to skip all teardown.
  void* lib = nullptr;
  decltype(&alcOpenDevice) OpenDevice;
  decltype(&alcCreateContext) CreateContext;
  decltype(&alcMakeContextCurrent) MakeContextCurrent;
  decltype(&alcDestroyContext) DestroyContext;
  decltype(&alcCloseDevice) CloseDevice;
  decltype(&alGenSources) GenSources;
  decltype(&alDeleteSources) DeleteSources;
  decltype(&alGenBuffers) GenBuffers;
  decltype(&alDeleteBuffers) DeleteBuffers;
  decltype(&alBufferData) BufferData;
  decltype(&alSourcef) Sourcef;
  decltype(&alSourcefv) Sourcefv;
  decltype(&alSourcei) Sourcei;
  decltype(&alGetSourcei) GetSourcei;
  decltype(&alSourcePlay) SourcePlay;
  decltype(&alSourceStop) SourceStop;
  decltype(&alListenerfv) Listenerfv;
};
TAl al;
// Stay null when no output device or context could be made; ShutdownSound tests each before
// releasing it.
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

template <typename T>
bool Resolve(T& fn, const char* name) {
  // The cast turns dlsym's untyped pointer into the exact prototype of the header declaration
  // taken with decltype.
  fn = reinterpret_cast<T>(dlsym(al.lib, name));
  return fn != nullptr;
}

bool LoadOpenAl() {
  // RTLD_NOW binds at load time; on any failed lookup the library is closed and al.lib cleared, so
  // LoadOpenAl leaves either every pointer resolved or the library unloaded.
  al.lib = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!al.lib) return false;
  // Every entry point is looked up, so a missing one shows in a debugger at once.
  bool ok = true;
  ok &= Resolve(al.OpenDevice, "alcOpenDevice");
  ok &= Resolve(al.CreateContext, "alcCreateContext");
  ok &= Resolve(al.MakeContextCurrent, "alcMakeContextCurrent");
  ok &= Resolve(al.DestroyContext, "alcDestroyContext");
  ok &= Resolve(al.CloseDevice, "alcCloseDevice");
  ok &= Resolve(al.GenSources, "alGenSources");
  ok &= Resolve(al.DeleteSources, "alDeleteSources");
  ok &= Resolve(al.GenBuffers, "alGenBuffers");
  ok &= Resolve(al.DeleteBuffers, "alDeleteBuffers");
  ok &= Resolve(al.BufferData, "alBufferData");
  ok &= Resolve(al.Sourcef, "alSourcef");
  ok &= Resolve(al.Sourcefv, "alSourcefv");
  ok &= Resolve(al.Sourcei, "alSourcei");
  ok &= Resolve(al.GetSourcei, "alGetSourcei");
  ok &= Resolve(al.SourcePlay, "alSourcePlay");
  ok &= Resolve(al.SourceStop, "alSourceStop");
  ok &= Resolve(al.Listenerfv, "alListenerfv");
  if (!ok) {
    dlclose(al.lib);
    al.lib = nullptr;
  }
  return ok;
}

// Only new requests are dropped when OpenAL is not up or the volume is 0; sources already playing
// keep going.
bool SoundOff() {
  return !SoundReady || SoundVolume == 0;
}

float DistanceToListener(float x, float y) {
  return Dist(ViewX, ViewY, x, y);
}

bool SourcePlaying(const TSoundSlot& s) {
  // Source 0 counts as no source, so a slot never given one reads as idle.
  if (!SoundReady || !s.Source) return false;
  ALint state = 0;
  al.GetSourcei(s.Source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

ALenum WavFormat(const SDL_AudioSpec& spec) {
  // 16-bit data takes the 16-bit formats and any other bit size the 8-bit ones; two channels give
  // stereo, any other count mono, so 16-bit stereo gives AL_FORMAT_STEREO16.
  bool wide = SDL_AUDIO_BITSIZE(spec.format) == 16;
  if (spec.channels == 2) return wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
  return wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

// Shared rules raise sounds by sample number; an owner slot attaches the sound
// to that player's drawn position.
void HookSound(TRoom&, int sample, float x, float y, int slot) {
  // Out-of-range sample numbers are ignored; owner slot 0 and slots from MaxSlots up mean no
  // owner, and the sound stays fixed at x, y.
  if (sample < 0 || sample >= SampleCount) return;
  if (slot > 0 && slot < MaxSlots) {
    TPlayer& p = Players[slot];
    PlaySoundAt(SampleBuffer[sample], &p.DrawX, &p.DrawY, x, y);
  } else {
    PlaySoundAt(SampleBuffer[sample], nullptr, nullptr, x, y);
  }
}

// Interface-side requests by sample name: the menu sound on slot 0, the
// rest (chat, score, pickups, empty weapon) following the listener.
void NamedSound(const char* name) {
  for (int i = 0; i < SampleCount; i++) {
    if (strcmp(SampleNames[i], name) != 0) continue;
    // Unknown names fall through the loop and play nothing; the others follow ViewX, ViewY and,
    // like every world sound, are dropped by PlaySoundAt off the game screen.
    if (i == hsMenu) return PlayUiSound(SampleBuffer[i]);
    PlaySoundAt(SampleBuffer[i], &ViewX, &ViewY, ViewX, ViewY);
    return;
  }
}
}  // namespace

uint32_t LoadSample(const char* name) {
  // Needs the entry points from LoadOpenAl and a current context; for example snd_fire reads
  // sounds/snd_fire.wav.
  std::string path = std::string("sounds/") + name + ".wav";
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
    AppendLog(path + " not found!");
    return 0;
  }
  ALuint buffer = 0;
  al.GenBuffers(1, &buffer);
  al.BufferData(buffer, WavFormat(spec), data, ALsizei(length), ALsizei(spec.freq));
  // alBufferData copies the samples into the buffer, so SDL's decoded copy can be freed right
  // away.
  SDL_FreeWAV(data);
  return buffer;
}

bool InitSound() {
  // With NoSound no library is loaded and SoundReady stays false, which turns every later sound
  // call into a no-op while start-up continues.
  if (NoSound) return true;
  // Only a missing library or symbol returns false, which ends start-up.
  if (!LoadOpenAl()) return false;
  device = al.OpenDevice(nullptr);
  context = device ? al.CreateContext(device, nullptr) : nullptr;
  if (context) al.MakeContextCurrent(context);
  if (!context) {
    // No device at all: carry on silently rather than refuse to start.
    AppendLog("OpenAL: no sound device");
    return true;
  }
  // Set before the slots are filled because UpdateSound, called below, returns early without it.
  SoundReady = true;
  for (int i = 0; i < SoundSlots; i++) {
    SoundSlot[i] = TSoundSlot{};
    ALuint source = 0;
    al.GenSources(1, &source);
    SoundSlot[i].Source = source;
  }
  // Slot 0 follows the listener by reference, so interface sounds always sit where the listener
  // is.
  SoundSlot[0].PosXRef = &ViewX;
  SoundSlot[0].PosYRef = &ViewY;
  SoundSlot[0].X = ViewX;
  SoundSlot[0].Y = ViewY;
  // Places the listener and every source once before the samples load.
  UpdateSound();
  for (int i = 0; i < SampleCount; i++) SampleBuffer[i] = LoadSample(SampleNames[i]);
  return true;
}

void ShutdownSound() {
  // Nothing to undo when OpenAL was never loaded; sources and buffers exist only when SoundReady
  // was set.
  if (!al.lib) return;
  if (SoundReady) {
    for (auto& s : SoundSlot)
      if (s.Source) al.DeleteSources(1, &s.Source);
    for (auto& b : SampleBuffer)
      if (b) al.DeleteBuffers(1, &b);
  }
  if (context) {
    // The context is released as current before it is destroyed.
    al.MakeContextCurrent(nullptr);
    al.DestroyContext(context);
  }
  if (device) al.CloseDevice(device);
  ResetSound();
}

// Clears only this module's records and frees no OpenAL object, which is why ShutdownSound calls
// it last.
void ResetSound() {
  SoundReady = false;
  device = nullptr;
  context = nullptr;
  for (auto& s : SoundSlot) s = TSoundSlot{};
  for (auto& b : SampleBuffer) b = 0;
}

// Slot 0 is never chosen. First, a slot already holding a sound on the same pair of followed
// references or at exactly the same point is reused, so a repeated sound restarts there instead of
// stacking. Next comes the first slot neither playing nor waiting to start. Last, the slot with
// the largest Dist (lowest index on ties) is taken only if the new sound is nearer: with distances
// 10, 50 and 30, d = 40 takes the 50 slot and d = 60 gives -1.
int ChooseSoundSlot(const float* xRef, const float* yRef, float x, float y, float d) {
  for (int i = 1; i < SoundSlots; i++) {
    const TSoundSlot& s = SoundSlot[i];
    bool sameRefs = xRef && yRef && s.PosXRef == xRef && s.PosYRef == yRef;
    if (sameRefs || (s.X == x && s.Y == y)) return i;
  }
  // A slot whose request waits for the next update is busy too, or sounds
  // raised in the same frame would overwrite each other.
  for (int i = 1; i < SoundSlots; i++)
    if (!SoundSlot[i].Start && !SourcePlaying(SoundSlot[i])) return i;
  int farthest = 1;
  for (int i = 2; i < SoundSlots; i++)
    if (SoundSlot[i].Dist > SoundSlot[farthest].Dist) farthest = i;
  return d < SoundSlot[farthest].Dist ? farthest : -1;
}

void PlaySoundAt(uint32_t buffer, const float* xRef, const float* yRef, float x, float y) {
  // Only the game screen plays world sounds; with both references the current position is read
  // through them, and a lone reference is dropped so a slot never follows half a pair.
  if (SoundOff() || ClientMode != cmGame) return;
  if (xRef && yRef) {
    x = *xRef;
    y = *yRef;
  } else {
    xRef = yRef = nullptr;
  }
  // Taken now for the slot choice; UpdateSound refreshes it every frame.
  float d = DistanceToListener(x, y);
  int i = ChooseSoundSlot(xRef, yRef, x, y, d);
  if (i < 0) return;
  TSoundSlot& s = SoundSlot[i];
  s.PosXRef = xRef;
  s.PosYRef = yRef;
  s.X = x;
  s.Y = y;
  s.Buffer = buffer;
  s.Dist = d;
  // Playback waits for UpdateSound, which attaches the buffer and starts the source.
  s.Start = true;
}

void PlayUiSound(uint32_t buffer) {
  if (SoundOff()) return;
  // Overwrites any interface sound still pending on slot 0, and plays whatever ClientMode is.
  SoundSlot[0].Buffer = buffer;
  SoundSlot[0].Start = true;
}

void UpdateSound() {
  if (!SoundReady) return;
  float position[3] = {ViewX, ViewY, 0};
  // The at vector points along the view direction and the up vector along negative z, with the map
  // in the x-y plane.
  float orientation[6] = {DirX, DirY, 0, 0, 0, -1};
  al.Listenerfv(AL_POSITION, position);
  al.Listenerfv(AL_ORIENTATION, orientation);
  // SoundVolume is a percentage: 50 gives a gain of 0.5, set on every source each frame.
  float gain = float(SoundVolume) / 100.0f;
  for (int i = 0; i < SoundSlots; i++) {
    TSoundSlot& s = SoundSlot[i];
    al.Sourcef(s.Source, AL_GAIN, gain);
    if (s.PosXRef && s.PosYRef) {
      // Followed sounds copy their owner's current position, so moving players carry their sounds.
      s.X = *s.PosXRef;
      s.Y = *s.PosYRef;
    }
    s.Dist = DistanceToListener(s.X, s.Y);
    // A non-finite position (a broken demo or server) must not reach the mixer.
    float at[3] = {std::isfinite(s.X) ? s.X : ViewX, std::isfinite(s.Y) ? s.Y : ViewY, 0};
    al.Sourcefv(s.Source, AL_POSITION, at);
    if (!s.Start) continue;
    // World slots are stopped before the buffer is swapped so a reused slot starts over with the
    // new sample; slot 0 is not stopped.
    if (i > 0) al.SourceStop(s.Source);
    al.Sourcei(s.Source, AL_BUFFER, ALint(s.Buffer));
    al.SourcePlay(s.Source);
    s.Start = false;
  }
}

void InstallSoundHooks() {
  // Connects the shared rules' sound hook and the client's sound services to this module.
  Hooks.Sound = HookSound;
  ClientHooks.InitSound = InitSound;
  ClientHooks.ShutdownSound = ShutdownSound;
  ClientHooks.UpdateSound = UpdateSound;
  ClientHooks.PlayListenerSound = NamedSound;
}

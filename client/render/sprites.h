// Billboard sprites of the 3D view: the per-frame list (players in eight
// directions, items, decorations, missiles, effects, corpses), its far-first
// order and the drawing clipped by the wall depth of each column; also the
// presentation-only rings of effects and corpses.
#pragma once
#include <cstdint>
#include <vector>

struct TRCImage;
struct TRoom;

struct TBufSpr {
  const TRCImage* Img = nullptr;
  float X = 0, Y = 0;
  float Z = 0;
  float Dist = 0;
  float Scale = 1;
  float Extra = -1;
  bool Mirror = false;
};

constexpr int MaxFrameSprites = 512;
// This frame's sprites, sorted far to near after SortSprites.
extern std::vector<TBufSpr*> SpriteList;

struct TEffect {
  float X = 0, Y = 0, Z = 0, Scale = 0, DZ = 0;
  uint8_t Kind = 0;
  uint8_t Life = 0;  // 0 = free
};
constexpr int EffectSlots = 129;
extern TEffect Effects[EffectSlots];
extern TEffect Corpses[EffectSlots];
extern int EffectPos, CorpsePos;

void CollectSprites(TRoom& room);
// Appends one sprite; false when dropped (list full, unseen cell, too close).
bool AddSprite(const TRCImage* img, bool mirror, float scale, float minDist, float z, float x,
               float y);
void SortSprites();
void DrawSprite(const TBufSpr& s);
// Direction index 0..7 and (view, mirror) of a player seen from the camera.
int PlayerDirection(float bearing, float facing);
void PlayerView(int direction, int& view, bool& mirror);

void SpawnEffect(int kind, float x, float y, float z, float scale);
void AddCorpse(uint8_t team, float x, float y);
void ClearEffects();
// The list and both rings emptied (tests, start-up).
void ResetSprites();

// The column raycaster: walls into a software frame, billboard sprites clipped
// by a per-column depth buffer, the upload into one streaming texture, and the
// two presentation-only rings of effects and corpses.
//
// The drawing core (CastWalls .. ComposeView) touches no SDL object, so tests
// and benchmarks render a room into plain memory without a window.
#pragma once
#include <cstdint>
#include <vector>

#include "common/sim/world.h"

struct TRCImage;

// Render target (RcW, RcH live with the video module). FrameBuf is row-major
// (pitch RcW*4), each pixel packed RGBA8888.
extern int RcHalfW, RcHalfH, RcMaxX, RcMaxY;
extern float SprScaleX, SprScaleY, ColStep;
extern std::vector<uint32_t> FrameBuf;
extern std::vector<float> ZBuf;
extern float MaxWallDist;
extern uint8_t Seen[GridSide * GridSide];  // index column*66 + row

// Camera (degrees for angles, cells for positions).
// CamH (eye height) is a setting of the configuration module.
extern float CamX, CamY, DirX, DirY, PlaneX, PlaneY, InvDet, PlaneLen;
extern float ViewX, ViewY, ViewAngle;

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

// Sets RcW, RcH and rebuilds the buffers and derived values only (no texture).
void ResizeRaycastBuffers(int width, int height);
// The video module's SetRaycastSize calls this (through the client hooks):
// buffers plus the streaming texture.
void RaycastResize(int width, int height);
// Camera from a drawn position and facing: the eye sits a quarter cell behind.
void SetCamera(float x, float y, float angleDeg);

void CastWalls(const TRoom& room);
void CollectSprites(TRoom& room);
// Appends one sprite; false when dropped (list full, unseen cell, too close).
bool AddSprite(const TRCImage* img, bool mirror, float scale, float minDist, float z, float x,
               float y);
void SortSprites();
void DrawSprite(const TBufSpr& s);
// Direction index 0..7 and (view, mirror) of a player seen from the camera.
int PlayerDirection(float bearing, float facing);
void PlayerView(int direction, int& view, bool& mirror);
// Walls, sprites and the copy into FrameBuf: the whole 3D view without SDL.
void ComposeView(TRoom& room);

// The 3D view of the client's room: ComposeView, upload, copy above the HUD panel.
void RenderView();
// The top-down map of the scores screenshot.
void DrawMapOverlay();

void SpawnEffect(int kind, float x, float y, float z, float scale);
void AddCorpse(uint8_t team, float x, float y);
void ClearEffects();

// Back to the start-up state (tests).
void ResetRaycaster();

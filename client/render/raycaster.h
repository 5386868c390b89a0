// The column raycaster: walls into a software frame with a per-column depth
// buffer and the cells the rays saw, the sprites of sprites.h on top, and the
// upload into one streaming texture.
//
// The drawing core (CastWalls .. ComposeView) touches no SDL object, so tests
// and benchmarks render a room into plain memory without a window.
#pragma once
#include <cstdint>
#include <vector>

#include "client/render/sprites.h"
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
// Walls and sprites are drawn column by column into this column-major scratch
// (column x at x*RcH) and transposed in blocks into FrameBuf: writing columns
// straight into a row-major frame strides through memory and thrashes the cache.
extern std::vector<uint32_t> ColumnBuf;

// Camera (degrees for angles, cells for positions).
// CamH (eye height) is a setting of the configuration module.
extern float CamX, CamY, DirX, DirY, PlaneX, PlaneY, InvDet, PlaneLen;
extern float ViewX, ViewY, ViewAngle;

// Sets RcW, RcH and rebuilds the buffers and derived values only (no texture).
void ResizeRaycastBuffers(int width, int height);
// The video module's SetRaycastSize calls this (through the client hooks):
// buffers plus the streaming texture.
void RaycastResize(int width, int height);
// Camera from a drawn position and facing: the eye sits a quarter cell behind.
void SetCamera(float x, float y, float angleDeg);

void CastWalls(const TRoom& room);
// Walls, sprites and the copy into FrameBuf: the whole 3D view without SDL.
void ComposeView(TRoom& room);

// The 3D view of the client's room: ComposeView, upload, copy above the HUD panel.
void RenderView();
// The top-down map of the scores screenshot.
void DrawMapOverlay();

// Whether a picture's size and texels can be sampled.
bool PictureOk(const TRCImage& img);

// Back to the start-up state (tests).
void ResetRaycaster();

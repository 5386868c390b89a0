/*
 * Renders the 3D view in software. SetCamera fixes the eye and the facing. CastWalls steps one ray
 * per screen column through the room grid, writes that column's wall or background into the
 * column-major ColumnBuf, stores its depth in ZBuf and marks in Seen every cell a ray reached.
 * ComposeView then has the sprite module collect, sort and draw into the same buffer, clipped by
 * ZBuf and filtered by Seen, and transposes the result into the row-major FrameBuf. RenderView
 * uploads FrameBuf to a streaming texture of the current renderer and stretches it over the window
 * above the HUD panel.
 */
#include "client/render/raycaster.h"

#include <algorithm>
#include <cmath>

#include "client/client_main.h"
#include "client/config.h"
#include "client/render/draw.h"
#include "client/render/video.h"

int RcHalfW = 320, RcHalfH = 240, RcMaxX = 639, RcMaxY = 479;
float SprScaleX = 640.0f / 112, SprScaleY = 480.0f / 64, ColStep = 2.0f / 640;
std::vector<uint32_t> FrameBuf;
std::vector<float> ZBuf;
float MaxWallDist = 0;
uint8_t Seen[GridSide * GridSide];

float CamX = 0, CamY = 0, DirX = 1, DirY = 0, PlaneX = 0, PlaneY = 0, InvDet = 0;
float PlaneLen = 0.905f;
float ViewX = 0, ViewY = 0, ViewAngle = 0;

std::vector<uint32_t> ColumnBuf;

namespace {

SDL_Texture* ScreenTex = nullptr;
// The renderer that made ScreenTex: a texture dies with its renderer, so a
// new renderer means a new texture (the old handle is never touched again).
SDL_Renderer* ScreenTexOwner = nullptr;

constexpr float MinWallDist = 0.01f;
constexpr float FarWallDist = 1000;

char GridChar(const TRoom& room, int column, int row) {
  return room.Grid[GridIndex(column, row)];
}

// Only columns and rows 1..64 are read from the grid; the outer ring 0 and 65, and anything beyond
// it, reads as '?', which ends a ray.
bool InGrid(int column, int row) {
  return column >= 1 && column <= 64 && row >= 1 && row <= 64;
}

// Packed RGBA8888 from the colour's bytes (the packed field is not filled by every writer).
uint32_t Packed(const TColor& c) {
  return (uint32_t(c.R) << 24) | (uint32_t(c.G) << 16) | (uint32_t(c.B) << 8) | c.A;
}

bool IsWallLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// A wall reached straight after crossing a '#' cell gets the jamb pictures; otherwise the letter
// picks one of 26 wall pictures, with the darker set for hits on a row border (side 1).
const TRCImage& WallPicture(char letter, char previous, int side) {
  if (previous == '#') return side == 0 ? JambTex : JambTexDark;
  int i = letter - 'A';
  return side == 0 ? WallTex[i] : WallTexDark[i];
}

// Inclusive range; an empty or inverted range (to < from) writes nothing.
void FillColumn(uint32_t* col, int from, int to, uint32_t color) {
  if (to >= from) std::fill(col + from, col + to + 1, color);
}

// The wall slice is RcH/d rows high, and its bottom row moves with the eye height CamH; texels are
// sampled in 13-bit fixed point (8192 = one texel). Example: RcH 480, d 2 and CamH 0.5 give h 240,
// b 360 and t 120, and a 64-texel picture steps s = trunc(64/240*8192) = 2184 per row. Rows above
// t get the ceiling colour and rows after the last drawn texel get the floor colour.
void DrawWallColumn(uint32_t* col, const TRCImage& tex, float coordinate, bool flip, float d,
                    uint32_t ceiling, uint32_t floor) {
  const float rowsAtD = float(RcH) / d;
  const int h = std::max(1, TruncInt(rowsAtD));
  int b = RcHalfH + TruncInt(rowsAtD * CamH);
  int t = b - h;
  b = std::min(b, RcMaxY);
  const int W = tex.W, H = tex.H;
  // The fractional part of the hit position picks the texel column; a negative coordinate wraps
  // back into 0..W-1.
  int tx = TruncInt(double(W) * coordinate) % W;
  if (tx < 0) tx += W;
  if (flip) tx = W - tx - 1;
  const int32_t s = TruncInt(double(H) / h * 8192);
  int32_t p = 0;
  // A slice that starts above the screen skips the texels of its hidden rows instead of drawing
  // them.
  if (t < 0) {
    p = TruncInt(-double(t) * s);
    t = 0;
  }
  FillColumn(col, 0, t - 1, ceiling);
  const uint32_t* texels = tex.Column(tx);
  const int32_t limit = H << 13;
  int y = t;
  // Drawing stops at b or when the texels run out, so the floor fill starts exactly where drawing
  // stopped.
  for (; y <= b && p < limit; y++, p += s) col[y] = texels[p >> 13];
  FillColumn(col, y, RcMaxY, floor);
}

// FrameBuf[y][x] = ColumnBuf[x][y], in square tiles so both sides stay in cache.
void TransposeToFrame() {
  constexpr int Tile = 16;
  const int w = RcW, h = RcH;
  const uint32_t* src = ColumnBuf.data();
  uint32_t* dst = FrameBuf.data();
  for (int x0 = 0; x0 < w; x0 += Tile) {
    const int x1 = std::min(w, x0 + Tile);
    for (int y0 = 0; y0 < h; y0 += Tile) {
      const int y1 = std::min(h, y0 + Tile);
      for (int y = y0; y < y1; y++) {
        uint32_t* row = dst + size_t(y) * w;
        for (int x = x0; x < x1; x++) row[x] = src[size_t(x) * h + y];
      }
    }
  }
}

}  // namespace

bool PictureOk(const TRCImage& img) {
  return img.W > 0 && img.H > 0 && img.Pixels.size() >= size_t(img.W) * size_t(img.H);
}

void ResizeRaycastBuffers(int width, int height) {
  // Sizes are clamped to 32..1024 by 20..768 so the int16 sizes and the buffers stay bounded;
  // ColumnBuf and FrameBuf hold RcW*RcH pixels and ZBuf holds one depth per column.
  RcW = int16_t(std::clamp(width, 32, 1024));
  RcH = int16_t(std::clamp(height, 20, 768));
  RcHalfW = RcW / 2;
  RcHalfH = RcH / 2;
  RcMaxX = RcW - 1;
  RcMaxY = RcH - 1;
  SprScaleX = float(RcW) / 112;
  SprScaleY = float(RcH) / 64;
  ColStep = 2.0f / float(RcW);
  FrameBuf.assign(size_t(RcW) * RcH, 0);
  ColumnBuf.assign(size_t(RcW) * RcH, 0);
  ZBuf.assign(size_t(RcW), 0);
}

void RaycastResize(int width, int height) {
  ResizeRaycastBuffers(width, height);
  // Without a renderer only the buffers change, and ScreenTex stays null until RenderView tries
  // again.
  if (ScreenTex && ScreenTexOwner == Renderer) SDL_DestroyTexture(ScreenTex);
  ScreenTex = nullptr;
  ScreenTexOwner = Renderer;
  if (Renderer)
    ScreenTex = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STREAMING,
                                  RcW, RcH);
}

void SetCamera(float x, float y, float angleDeg) {
  ViewX = x;
  ViewY = y;
  ViewAngle = angleDeg;
  const double a = double(angleDeg) * M_PI / 180.0;
  // A non-finite angle falls back to facing +X.
  DirX = std::isfinite(a) ? float(std::cos(a)) : 1;
  DirY = std::isfinite(a) ? float(std::sin(a)) : 0;
  CamX = ViewX - 0.25f * DirX;
  CamY = ViewY - 0.25f * DirY;
}

void CastWalls(const TRoom& room) {
  // The buffers are rebuilt when RcW or RcH changed without a resize, so every column write below
  // stays in range.
  if (FrameBuf.size() != size_t(RcW) * RcH || ColumnBuf.size() != FrameBuf.size())
    ResizeRaycastBuffers(RcW, RcH);
  std::fill(std::begin(Seen), std::end(Seen), 0);
  const uint32_t ceiling = Packed(room.CeilingColor), floor = Packed(room.FloorColor);
  // A camera far outside the grid starts just outside it: its first step ends the ray.
  const int startX = std::clamp(TruncInt(CamX), -1, GridSide),
            startY = std::clamp(TruncInt(CamY), -1, GridSide);
  // A start cell of -1 or 66 has no Seen entry.
  if (startX >= 0 && startX <= 65 && startY >= 0 && startY <= 65)
    Seen[GridIndex(startX, startY)] = 1;
  const char startChar = InGrid(startX, startY) ? GridChar(room, startX, startY) : '?';
  // The camera plane is perpendicular to the facing, which makes the determinant -PlaneLen; InvDet
  // = -1/PlaneLen is what DrawSprite uses to turn offsets into depth and screen position.
  PlaneX = -DirY * PlaneLen;
  PlaneY = DirX * PlaneLen;
  InvDet = 1 / (DirY * PlaneX - PlaneY * DirX);
  MaxWallDist = 0;
  // u runs from -1 at column 0 towards +1 in steps of 2/RcW, for example -1, -0.996875, ... when
  // RcW is 640.
  float u = -1;
  for (int c = 0; c < RcW; c++, u += ColStep) {
    float rx = u * PlaneX + DirX, ry = u * PlaneY + DirY;
    // A zero component would make the border step distance infinite; a tiny value keeps it finite.
    if (rx == 0) rx = 0.0001f;
    if (ry == 0) ry = 0.0001f;
    const float ddx = std::fabs(1 / rx), ddy = std::fabs(1 / ry);
    int mx = startX, my = startY;
    const int stepX = rx < 0 ? -1 : 1, stepY = ry < 0 ? -1 : 1;
    // sideX and sideY are the distances along the ray to the first X and Y borders; each step adds
    // ddx or ddy, the distance between successive borders.
    float sideX = rx < 0 ? (CamX - mx) * ddx : (mx + 1 - CamX) * ddx;
    float sideY = ry < 0 ? (CamY - my) * ddy : (my + 1 - CamY) * ddy;
    char cell = startChar, previous = startChar;
    int side = 0;
    // A ray crosses at most 132 cell borders before it leaves the 66x66 grid.
    for (int n = 0; n < 256; n++) {
      previous = cell;
      if (sideX < sideY) {
        sideX += ddx;
        mx += stepX;
        side = 0;
      } else {
        sideY += ddy;
        my += stepY;
        side = 1;
      }
      if (InGrid(mx, my)) {
        cell = GridChar(room, mx, my);
        Seen[GridIndex(mx, my)] = 1;
      } else {
        cell = '?';
      }
      // A ray that meets neither '?' nor a wall within 256 steps keeps its last cell and is drawn
      // as plain ceiling and floor.
      if (cell == '?' || IsWallLetter(cell)) break;
    }
    // This is the perpendicular distance to the crossed border, not the Euclidean ray length, so
    // the wall height depends only on depth along the facing.
    float d = side == 1 ? (my + (ry < 0 ? 1 : 0) - CamY) / ry : (mx + (rx < 0 ? 1 : 0) - CamX) / rx;
    // Clamping keeps the slice height RcH/d finite.
    if (!std::isfinite(d)) d = FarWallDist;
    if (d < MinWallDist) d = MinWallDist;
    ZBuf[c] = d;
    if (d > MaxWallDist) MaxWallDist = d;
    uint32_t* col = ColumnBuf.data() + size_t(c) * RcH;
    // Without a wall hit the column is plain: ceiling down to the middle row and floor below it.
    if (!IsWallLetter(cell)) {
      FillColumn(col, 0, RcHalfH, ceiling);
      FillColumn(col, RcHalfH + 1, RcMaxY, floor);
      continue;
    }
    const TRCImage& tex = WallPicture(cell, previous, side);
    // The world position along the hit wall; flip reverses the texel columns for side-1 hits with
    // ry > 0 and side-0 hits with rx < 0.
    const float coordinate = side == 1 ? rx * d + CamX : ry * d + CamY;
    const bool flip = (side == 1 && ry > 0) || (side == 0 && rx < 0);
    // An unusable picture gives a black column instead of sampling out of range.
    if (!PictureOk(tex)) {
      FillColumn(col, 0, RcMaxY, 0);
      continue;
    }
    DrawWallColumn(col, tex, coordinate, flip, d, ceiling, floor);
  }
}

void ComposeView(TRoom& room) {
  CastWalls(room);
  CollectSprites(room);
  SortSprites();
  // Sprites are drawn far to near over the walls, so nearer ones overwrite farther ones.
  for (const TBufSpr* s : SpriteList) DrawSprite(*s);
  TransposeToFrame();
}

void ResetRaycaster() {
  ResetSprites();
  CamX = CamY = 0;
  DirX = 1;
  DirY = 0;
  PlaneLen = 0.905f;
  ViewX = ViewY = ViewAngle = 0;
  MaxWallDist = 0;
  std::fill(std::begin(Seen), std::end(Seen), 0);
}

void RenderView() {
  if (Rooms.empty()) return;
  ComposeView(Rooms[0]);
  if (!Renderer) return;
  // A missing texture, or one made by another renderer, is recreated before the upload.
  if (!ScreenTex || ScreenTexOwner != Renderer) RaycastResize(RcW, RcH);
  if (!ScreenTex) return;
  SDL_UpdateTexture(ScreenTex, nullptr, FrameBuf.data(), RcW * 4);
  // The frame is stretched over the window minus the HUD panel and is at least one row high.
  const SDL_Rect area{0, 0, VidW, std::max(1, VidH - HudPanelH)};
  SDL_RenderCopy(Renderer, ScreenTex, nullptr, &area);
}

void DrawMapOverlay() {
  if (Rooms.empty()) return;
  const TRoom& room = Rooms[0];
  const TColor grey = MakeColor(128, 128, 128, 255);
  for (int c = 0; c < GridSide; c++) {
    for (int r = 0; r < GridSide; r++) {
      const char ch = room.Grid[GridIndex(c, r)];
      // Each cell is 9 video pixels; '?' cells and wall letters are filled grey.
      if (ch == '?' || IsWallLetter(ch)) FillBox(9 * c, 9 * r, 9 * c + 9, 9 * r + 9, grey, blNone);
    }
  }
  const double a = double(ViewAngle) * M_PI / 180.0;
  const int x = TruncInt(9.0 * ViewX), y = TruncInt(9.0 * ViewY);
  // A 9-pixel red line runs from the viewer's position along the view angle, pointing along +X
  // when the angle is not finite.
  const int dx = std::isfinite(a) ? TruncInt(9 * std::cos(a)) : 9;
  const int dy = std::isfinite(a) ? TruncInt(9 * std::sin(a)) : 0;
  DrawLine(x, y, x + dx, y + dy, ColRed);
}

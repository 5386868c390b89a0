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

std::vector<TBufSpr*> SpriteList;
TEffect Effects[EffectSlots];
TEffect Corpses[EffectSlots];
int EffectPos = 0, CorpsePos = 0;

namespace {

// Walls and sprites are drawn column by column into this column-major scratch
// (column x at x*RcH) and transposed in blocks into FrameBuf: writing columns
// straight into a row-major frame strides through memory and thrashes the cache.
std::vector<uint32_t> ColBuf;
TBufSpr SpritePool[MaxFrameSprites];
SDL_Texture* ScreenTex = nullptr;
// The renderer that made ScreenTex: a texture dies with its renderer, so a
// new renderer means a new texture (the old handle is never touched again).
SDL_Renderer* ScreenTexOwner = nullptr;

constexpr float MinWallDist = 0.01f;
constexpr float FarWallDist = 1000;

char GridChar(const TRoom& room, int column, int row) {
  return room.Grid[GridIndex(column, row)];
}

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

const TRCImage& WallPicture(char letter, char previous, int side) {
  if (previous == '#') return side == 0 ? JambTex : JambTexDark;
  int i = letter - 'A';
  return side == 0 ? WallTex[i] : WallTexDark[i];
}

// Direction from the camera in degrees [0, 360), 0 along +X, 90 along +Y.
float BearingFromCamera(float x, float y) {
  double a = std::atan2(double(y) - CamY, double(x) - CamX) * 180.0 / M_PI;
  if (!std::isfinite(a)) return 0;
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;
  return float(a);
}

// Brings any angle into [0, 360) in constant time (non-finite gives 0).
double Norm360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  if (a >= 360) a = 0;
  return a;
}

void FillColumn(uint32_t* col, int from, int to, uint32_t color) {
  if (to >= from) std::fill(col + from, col + to + 1, color);
}

void DrawWallColumn(uint32_t* col, const TRCImage& tex, float coordinate, bool flip, float d,
                    uint32_t ceiling, uint32_t floor) {
  const float rowsAtD = float(RcH) / d;
  const int h = std::max(1, TruncInt(rowsAtD));
  int b = RcHalfH + TruncInt(rowsAtD * CamH);
  int t = b - h;
  b = std::min(b, RcMaxY);
  const int W = tex.W, H = tex.H;
  int tx = TruncInt(double(W) * coordinate) % W;
  if (tx < 0) tx += W;
  if (flip) tx = W - tx - 1;
  const int32_t s = TruncInt(double(H) / h * 8192);
  int32_t p = 0;
  if (t < 0) {
    p = TruncInt(-double(t) * s);
    t = 0;
  }
  FillColumn(col, 0, t - 1, ceiling);
  const uint32_t* texels = tex.Column(tx);
  const int32_t limit = H << 13;
  int y = t;
  for (; y <= b && p < limit; y++, p += s) col[y] = texels[p >> 13];
  FillColumn(col, y, RcMaxY, floor);
}

void DrawSpriteColumns(const TBufSpr& s, float e, int cx, int by, int sw, int sh) {
  const TRCImage& img = *s.Img;
  const int W = img.W, H = img.H;
  const int left = cx - sw / 2;
  const int x0 = std::max(0, left), x1 = std::min(RcMaxX, cx + sw / 2 - 1);
  const int y0 = std::max(0, by - sh), y1 = std::min(RcMaxY, by - 1);
  if (x1 < x0 || y1 < y0) return;
  int32_t stepX = TruncInt(8192.0 * W / sw);
  const int32_t stepY = TruncInt(8192.0 * H / sh);
  int32_t texX = left < 0 ? (x0 - left) * stepX : 0;
  if (s.Mirror) {
    stepX = -stepX;
    texX = W * 8192 - texX - 1;
  }
  const int32_t startY = by - sh < 0 ? -(by - sh) * stepY : 0;
  const uint32_t key = img.KeyColor;
  for (int x = x0; x <= x1; x++, texX += stepX) {
    const float z = ZBuf[x];
    if (std::isnan(z) || !(z > e)) continue;
    const int column = std::clamp(texX >> 13, 0, W - 1);
    const uint32_t* texels = img.Column(column);
    uint32_t* out = ColBuf.data() + size_t(x) * RcH;
    int32_t texY = startY;
    for (int y = y0; y <= y1; y++, texY += stepY) {
      const uint32_t c = texels[std::min(texY >> 13, H - 1)];
      if (c != key) out[y] = c;
    }
  }
}

// FrameBuf[y][x] = ColBuf[x][y], in square tiles so both sides stay in cache.
void TransposeToFrame() {
  constexpr int Tile = 16;
  const int w = RcW, h = RcH;
  const uint32_t* src = ColBuf.data();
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

bool PictureOk(const TRCImage& img) {
  return img.W > 0 && img.H > 0 && img.Pixels.size() >= size_t(img.W) * size_t(img.H);
}

void CollectPlayers(const TRoom& room) {
  for (int i = 0; i < MaxSlots; i++) {
    TPlayer& p = Players[i];
    if (p.State <= psAlive - 1 || i == ViewSlot) continue;
    const bool moving = (p.DrawX != p.PrevDrawX || p.DrawY != p.PrevDrawY) && room.ResetTimer == 0;
    p.PrevDrawX = p.DrawX;
    p.PrevDrawY = p.DrawY;
    const int k = PlayerDirection(BearingFromCamera(p.X, p.Y), p.Angle);
    int view = 0;
    bool mirror = false;
    PlayerView(k, view, mirror);
    const TRCImage* img;
    if (p.ShockTimer > 0) {
      img = &ElectroTex[view];
    } else {
      const int step = moving ? int(((i + ClientTick) / 7) & 3) : 0;
      const int weapon = p.Weapon & 7;
      const int frame = p.Cooldown > FireShow[weapon] ? 20 + view : 4 * view + step;
      img = &SkinTex[p.Team & 3][frame];
    }
    AddSprite(img, mirror, 1, 0, 0, p.DrawX, p.DrawY);
  }
}

void CollectMissiles(TRoom& room) {
  const int count = std::min<int>(room.MissileCount, int(room.Missiles.size()));
  for (int i = 0; i < count; i++) {
    TMissile& m = room.Missiles[i];
    if (m.Kind == 1) {
      if (m.Scale < 1) m.Scale += 0.12f;
      AddSprite(&FlameTex[(ClientTick / 4) % 3], false, 0.66f * m.Scale, 0.1f, 0, m.X, m.Y);
    } else if (m.Kind == 2) {
      if (m.Angle > -1) {
        const int rel = TruncInt(Norm360(double(BearingFromCamera(m.X, m.Y)) - m.Angle));
        const int k = ((rel + 383) % 360) / 45;
        AddSprite(&RocketTex[k], false, 1, 0.5f, 0, m.X, m.Y);
      }
      const uint8_t mark = uint8_t((ClientTick / 3) % 255);
      if (m.TrailMark != mark) {
        m.TrailMark = mark;
        SpawnEffect(4, m.X, m.Y, 0, 1);
      }
    }
  }
}

void CollectEffects() {
  for (TEffect& fx : Effects) {
    if (fx.Life == 0) continue;
    fx.Life--;
    fx.Z += fx.DZ;
    if (fx.Kind < 5)
      AddSprite(&EffectTex[fx.Kind][fx.Life / 5], false, fx.Scale, 0, fx.Z, fx.X, fx.Y);
  }
}

void CollectCorpses() {
  if (MaxCorpses < 0) return;
  const int last = std::min(int(MaxCorpses), EffectSlots - 1);
  for (int i = 0; i <= last; i++) {
    TEffect& c = Corpses[i];
    if (c.Life == 0) continue;
    if (c.Life < 39) c.Life++;
    const TRCImage* img =
        c.Kind <= 3 ? &SkinTex[c.Kind][25 + c.Life / 8] : &GibTex[std::min(c.Life / 8, 4)];
    AddSprite(img, false, 1, 0, 0, c.X, c.Y);
  }
}

}  // namespace

void ResizeRaycastBuffers(int width, int height) {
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
  ColBuf.assign(size_t(RcW) * RcH, 0);
  ZBuf.assign(size_t(RcW), 0);
}

void RaycastResize(int width, int height) {
  ResizeRaycastBuffers(width, height);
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
  DirX = std::isfinite(a) ? float(std::cos(a)) : 1;
  DirY = std::isfinite(a) ? float(std::sin(a)) : 0;
  CamX = ViewX - 0.25f * DirX;
  CamY = ViewY - 0.25f * DirY;
}

void CastWalls(const TRoom& room) {
  if (FrameBuf.size() != size_t(RcW) * RcH || ColBuf.size() != FrameBuf.size())
    ResizeRaycastBuffers(RcW, RcH);
  std::fill(std::begin(Seen), std::end(Seen), 0);
  const uint32_t ceiling = Packed(room.CeilingColor), floor = Packed(room.FloorColor);
  // A camera far outside the grid starts just outside it: its first step ends the ray.
  const int startX = std::clamp(TruncInt(CamX), -1, GridSide),
            startY = std::clamp(TruncInt(CamY), -1, GridSide);
  if (startX >= 0 && startX <= 65 && startY >= 0 && startY <= 65)
    Seen[GridIndex(startX, startY)] = 1;
  const char startChar = InGrid(startX, startY) ? GridChar(room, startX, startY) : '?';
  PlaneX = -DirY * PlaneLen;
  PlaneY = DirX * PlaneLen;
  InvDet = 1 / (DirY * PlaneX - PlaneY * DirX);
  MaxWallDist = 0;
  float u = -1;
  for (int c = 0; c < RcW; c++, u += ColStep) {
    float rx = u * PlaneX + DirX, ry = u * PlaneY + DirY;
    if (rx == 0) rx = 0.0001f;
    if (ry == 0) ry = 0.0001f;
    const float ddx = std::fabs(1 / rx), ddy = std::fabs(1 / ry);
    int mx = startX, my = startY;
    const int stepX = rx < 0 ? -1 : 1, stepY = ry < 0 ? -1 : 1;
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
      if (cell == '?' || IsWallLetter(cell)) break;
    }
    float d = side == 1 ? (my + (ry < 0 ? 1 : 0) - CamY) / ry : (mx + (rx < 0 ? 1 : 0) - CamX) / rx;
    if (!std::isfinite(d)) d = FarWallDist;
    if (d < MinWallDist) d = MinWallDist;
    ZBuf[c] = d;
    if (d > MaxWallDist) MaxWallDist = d;
    uint32_t* col = ColBuf.data() + size_t(c) * RcH;
    if (!IsWallLetter(cell)) {
      FillColumn(col, 0, RcHalfH, ceiling);
      FillColumn(col, RcHalfH + 1, RcMaxY, floor);
      continue;
    }
    const TRCImage& tex = WallPicture(cell, previous, side);
    const float coordinate = side == 1 ? rx * d + CamX : ry * d + CamY;
    const bool flip = (side == 1 && ry > 0) || (side == 0 && rx < 0);
    if (!PictureOk(tex)) {
      FillColumn(col, 0, RcMaxY, 0);
      continue;
    }
    DrawWallColumn(col, tex, coordinate, flip, d, ceiling, floor);
  }
}

bool AddSprite(const TRCImage* img, bool mirror, float scale, float minDist, float z, float x,
               float y) {
  if (SpriteList.size() >= MaxFrameSprites || !img) return false;
  const int cx = TruncInt(x), cy = TruncInt(y);
  if (cx < 0 || cx > 65 || cy < 0 || cy > 65 || !Seen[GridIndex(cx, cy)]) return false;
  const float dist = std::sqrt((x - CamX) * (x - CamX) + (y - CamY) * (y - CamY));
  if (!(dist >= minDist)) return false;
  TBufSpr& s = SpritePool[SpriteList.size()];
  s = TBufSpr{img, x, y, z, dist, scale, -1, mirror};
  SpriteList.push_back(&s);
  return true;
}

int PlayerDirection(float bearing, float facing) {
  const int rel = TruncInt(Norm360(double(bearing) - double(facing)));
  return ((rel + 428) % 360) / 45;
}

void PlayerView(int direction, int& view, bool& mirror) {
  static const int Views[8] = {1, 0, 1, 2, 3, 4, 3, 2};
  direction &= 7;
  view = Views[direction];
  mirror = direction == 0 || direction == 6 || direction == 7;
}

void CollectSprites(TRoom& room) {
  SpriteList.clear();
  CollectPlayers(room);
  if (!RoomHasFlag(room, rfInstagib)) {
    const int items = std::min<int>(room.ItemCount, int(room.Items.size()));
    for (int i = 0; i < items; i++) {
      const TItem& it = room.Items[i];
      if (it.Letter != 0 && it.Timer == 0 && it.Sprite < 17)
        AddSprite(&ItemTex[it.Sprite], false, 1, 0, 0, it.X, it.Y);
    }
  }
  const int decors = std::min<int>(room.DecorCount, int(room.Decors.size()));
  for (int i = 0; i < decors; i++) {
    const TDecor& dc = room.Decors[i];
    if (dc.Letter >= 'a' && dc.Letter <= 'z')
      AddSprite(&DecorTex[dc.Letter - 'a'], false, 1, 0, 0, dc.X, dc.Y);
  }
  CollectMissiles(room);
  CollectEffects();
  CollectCorpses();
}

void SortSprites() {
  // Far first; a stable sort keeps equal distances in collection order.
  std::stable_sort(SpriteList.begin(), SpriteList.end(),
                   [](const TBufSpr* a, const TBufSpr* b) { return a->Dist > b->Dist; });
}

void DrawSprite(const TBufSpr& s) {
  if (!(s.Dist > 0) || !s.Img || !PictureOk(*s.Img)) return;
  const float sx = s.X - CamX, sy = s.Y - CamY;
  const float e = (sy * PlaneX - sx * PlaneY) * InvDet;
  const float q = (sx * DirY - sy * DirX) * InvDet;
  if (!(e >= 0.01f && e < MaxWallDist)) return;
  const int W = s.Img->W, H = s.Img->H;
  const double cxf = (double(q) / e + 1) * RcHalfW;
  const double rowsAtE = double(RcH) / e;
  const double byf = RcHalfH - std::trunc((s.Z + s.Img->VShift - CamH) * rowsAtE * s.Scale);
  const double swf = std::max(2.0, std::trunc(double(W) / e * SprScaleX * s.Scale));
  const double shf = std::max(2.0, std::trunc(double(H) / e * SprScaleY * s.Scale));
  // Anything this far off screen is skipped before it can overflow an int.
  if (!std::isfinite(cxf + byf + swf + shf) || std::fabs(cxf) > 1e7 || std::fabs(byf) > 1e7 ||
      swf > 1e7 || shf > 1e7)
    return;
  const int cx = TruncInt(cxf), by = TruncInt(byf), sw = TruncInt(swf), sh = TruncInt(shf);
  if (!(-(sw / 2) < cx && cx < sw / 2 + RcW && 0 < by && by < sh + RcH)) return;
  DrawSpriteColumns(s, e, cx, by, sw, sh);
}

void ComposeView(TRoom& room) {
  CastWalls(room);
  CollectSprites(room);
  SortSprites();
  for (const TBufSpr* s : SpriteList) DrawSprite(*s);
  TransposeToFrame();
}

void SpawnEffect(int kind, float x, float y, float z, float scale) {
  EffectPos = EffectPos >= EffectSlots - 1 ? 0 : EffectPos + 1;
  TEffect& fx = Effects[EffectPos];
  fx.X = x;
  fx.Y = y;
  fx.Z = z;
  fx.Scale = scale;
  fx.Life = 19;
  fx.Kind = uint8_t(kind);
  fx.DZ = kind == 0 ? -0.014f : 0;
}

void AddCorpse(uint8_t team, float x, float y) {
  if (MaxCorpses < 0 || MaxCorpses > 128) return;
  CorpsePos = CorpsePos >= MaxCorpses ? 0 : CorpsePos + 1;
  TEffect& c = Corpses[CorpsePos];
  c.X = x;
  c.Y = y;
  c.Life = 1;
  c.Kind = team;
}

void ClearEffects() {
  for (TEffect& fx : Effects) fx = TEffect{};
  for (TEffect& c : Corpses) c = TEffect{};
  CorpsePos = 0;
}

void ResetRaycaster() {
  ClearEffects();
  EffectPos = 0;
  SpriteList.clear();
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
  if (!ScreenTex || ScreenTexOwner != Renderer) RaycastResize(RcW, RcH);
  if (!ScreenTex) return;
  SDL_UpdateTexture(ScreenTex, nullptr, FrameBuf.data(), RcW * 4);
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
      if (ch == '?' || IsWallLetter(ch)) FillBox(9 * c, 9 * r, 9 * c + 9, 9 * r + 9, grey, blNone);
    }
  }
  const double a = double(ViewAngle) * M_PI / 180.0;
  const int x = TruncInt(9.0 * ViewX), y = TruncInt(9.0 * ViewY);
  const int dx = std::isfinite(a) ? TruncInt(9 * std::cos(a)) : 9;
  const int dy = std::isfinite(a) ? TruncInt(9 * std::sin(a)) : 0;
  DrawLine(x, y, x + dx, y + dy, ColRed);
}

/*
 * Builds and draws the billboard sprites of each frame. CollectSprites empties SpriteList and
 * refills it from players, items, decorations, missiles and the effect and corpse rings, always
 * through AddSprite. AddSprite takes the next SpritePool entry and drops sprites in cells the last
 * CastWalls did not mark in Seen. SortSprites orders the list far to near, and DrawSprite projects
 * each sprite with the raycaster's camera, writing into ColumnBuf only where ZBuf shows the wall
 * farther away. Collecting also advances state (missile scale, trail marks, effect and corpse
 * life, players' previous draw positions), so a second collection in one frame sees players as
 * standing and effects a tick older.
 */
#include "client/render/sprites.h"

#include <algorithm>
#include <cmath>

#include "client/client_main.h"
#include "client/config.h"
#include "client/render/raycaster.h"
#include "client/render/video.h"
#include "common/sim/movement.h"

std::vector<TBufSpr*> SpriteList;
TEffect Effects[EffectSlots];
TEffect Corpses[EffectSlots];
int EffectPos = 0, CorpsePos = 0;

namespace {

// Entries of this frame's list: taken in order, released by the next collection.
TBufSpr SpritePool[MaxFrameSprites];

// Direction from the camera in degrees [0, 360), 0 along +X, 90 along +Y.
float BearingFromCamera(float x, float y) {
  double a = std::atan2(double(y) - CamY, double(x) - CamX) * 180.0 / M_PI;
  if (!std::isfinite(a)) return 0;
  if (a < 0) a += 360;
  // Float rounding of a tiny negative angle plus 360 can give exactly 360.
  if (a >= 360) a -= 360;
  return float(a);
}

// Brings any angle into [0, 360) in constant time (non-finite gives 0).
double Norm360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  // The same rounding case is mapped to 0.
  if (a >= 360) a = 0;
  return a;
}

// Texture steps use 13-bit fixed point (8192 = one texel), with stepX = W*8192/sw. A sprite
// clipped on the left starts texX past the texels of its hidden columns; a mirrored sprite starts
// at the last texel and steps backwards.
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
    // Only columns where the wall lies farther than the sprite's depth e are drawn; a NaN depth
    // hides the column.
    if (std::isnan(z) || !(z > e)) continue;
    const int column = std::clamp(texX >> 13, 0, W - 1);
    const uint32_t* texels = img.Column(column);
    uint32_t* out = ColumnBuf.data() + size_t(x) * RcH;
    int32_t texY = startY;
    for (int y = y0; y <= y1; y++, texY += stepY) {
      const uint32_t c = texels[std::min(texY >> 13, H - 1)];
      // Texels equal to the picture's key colour are skipped, so what is behind shows through.
      if (c != key) out[y] = c;
    }
  }
}

void CollectPlayers(const TRoom& room) {
  for (int i = 0; i < MaxSlots; i++) {
    TPlayer& p = Players[i];
    // Players below psAlive and the viewed player get no sprite.
    if (p.State <= psAlive - 1 || i == ViewSlot) continue;
    // A player counts as moving when the draw position changed since the last collection and no
    // reset timer runs; the previous position is stored right after, so the check covers one frame
    // only.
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
      // Four walk frames, each held 7 ticks, offset by the slot so the players' cycles differ.
      const int step = moving ? int(((i + ClientTick) / 7) & 3) : 0;
      const int weapon = p.Weapon & 7;
      // Per team, 4*view+step gives pictures 0..19 for walking, 20+view gives 20..24 while the
      // cooldown exceeds the weapon's FireShow, and CollectCorpses uses 25..29.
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
      // Flames grow by 0.12 per collection until the scale reaches 1 and cycle three pictures
      // every 4 ticks; minDist 0.1 drops one too close to the eye.
      if (m.Scale < 1) m.Scale += 0.12f;
      AddSprite(&FlameTex[(ClientTick / 4) % 3], false, 0.66f * m.Scale, 0.1f, 0, m.X, m.Y);
    } else if (m.Kind == 2) {
      // A rocket with Angle -1 or below draws no body but still leaves a trail.
      if (m.Angle > -1) {
        const int rel = TruncInt(Norm360(double(BearingFromCamera(m.X, m.Y)) - m.Angle));
        // Eight pictures by relative angle: rel 0 gives (383 % 360) / 45 = 0, and rel 180 gives
        // 203 / 45 = 4.
        const int k = ((rel + 383) % 360) / 45;
        AddSprite(&RocketTex[k], false, 1, 0.5f, 0, m.X, m.Y);
      }
      // The mark changes every 3 ticks, so each rocket spawns one trail effect per 3 ticks; the %
      // 255 keeps the mark in a byte.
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
    // Life counts down from 19, and Life/5 picks picture 3 down to 0 (Life 18 gives 3, Life 4
    // gives 0). Kinds 5 and above age but are not drawn.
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
    // Corpse life grows from 1 to 39 and then stays; Life/8 moves the skin picture from 25 to 29
    // and the gib picture from 0 to 4.
    if (c.Life < 39) c.Life++;
    const TRCImage* img =
        c.Kind <= 3 ? &SkinTex[c.Kind][25 + c.Life / 8] : &GibTex[std::min(c.Life / 8, 4)];
    AddSprite(img, false, 1, 0, 0, c.X, c.Y);
  }
}

}  // namespace

bool AddSprite(const TRCImage* img, bool mirror, float scale, float minDist, float z, float x,
               float y) {
  // Pool entries are indexed by the list size, so the list must be cleared before refilling; both
  // are capped at MaxFrameSprites.
  if (SpriteList.size() >= MaxFrameSprites || !img) return false;
  const int cx = TruncInt(x), cy = TruncInt(y);
  // A sprite in a cell that no ray reached this frame is skipped.
  if (cx < 0 || cx > 65 || cy < 0 || cy > 65 || !Seen[GridIndex(cx, cy)]) return false;
  const float dist = Dist(CamX, CamY, x, y);
  // The test is written negated so a NaN distance is dropped as well.
  if (!(dist >= minDist)) return false;
  TBufSpr& s = SpritePool[SpriteList.size()];
  s = TBufSpr{img, x, y, z, dist, scale, -1, mirror};
  SpriteList.push_back(&s);
  return true;
}

int PlayerDirection(float bearing, float facing) {
  const int rel = TruncInt(Norm360(double(bearing) - double(facing)));
  // Example: rel 0 gives (428 % 360) / 45 = 1, rel 180 gives 248 / 45 = 5, and rel 300 gives 8 /
  // 45 = 0.
  return ((rel + 428) % 360) / 45;
}

void PlayerView(int direction, int& view, bool& mirror) {
  // Eight directions share five pictures 0..4; directions 0, 6 and 7 reuse pictures 1, 3 and 2
  // mirrored.
  static const int Views[8] = {1, 0, 1, 2, 3, 4, 3, 2};
  direction &= 7;
  view = Views[direction];
  mirror = direction == 0 || direction == 6 || direction == 7;
}

void CollectSprites(TRoom& room) {
  SpriteList.clear();
  CollectPlayers(room);
  // Instagib rooms show no items; items with letter 0, a running timer, or sprite 17 or above are
  // skipped.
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
  // Camera-space depth and lateral offset: with InvDet = -1/PlaneLen, e is the dot product of the
  // offset with the facing, and q is the sideways offset divided by PlaneLen.
  const float e = (sy * PlaneX - sx * PlaneY) * InvDet;
  const float q = (sx * DirY - sy * DirX) * InvDet;
  // Sprites behind the eye, closer than 0.01, or beyond every wall of the frame are skipped.
  if (!(e >= 0.01f && e < MaxWallDist)) return;
  const int W = s.Img->W, H = s.Img->H;
  // cx is the screen column of the sprite's centre and by its bottom row, which moves with Z, the
  // picture's VShift and the eye height CamH.
  const double cxf = (double(q) / e + 1) * RcHalfW;
  const double rowsAtE = double(RcH) / e;
  const double byf = RcHalfH - std::trunc((s.Z + s.Img->VShift - CamH) * rowsAtE * s.Scale);
  // Size falls off as 1/e: RcW 640 makes SprScaleX about 5.71, so a 56-texel picture at e 2 and
  // scale 1 is 160 columns wide. Each side is at least 2 pixels.
  const double swf = std::max(2.0, std::trunc(double(W) / e * SprScaleX * s.Scale));
  const double shf = std::max(2.0, std::trunc(double(H) / e * SprScaleY * s.Scale));
  // Anything this far off screen is skipped before it can overflow an int.
  if (!std::isfinite(cxf + byf + swf + shf) || std::fabs(cxf) > 1e7 || std::fabs(byf) > 1e7 ||
      swf > 1e7 || shf > 1e7)
    return;
  const int cx = TruncInt(cxf), by = TruncInt(byf), sw = TruncInt(swf), sh = TruncInt(shf);
  // Sprites whose box lies wholly outside the buffer are skipped.
  if (!(-(sw / 2) < cx && cx < sw / 2 + RcW && 0 < by && by < sh + RcH)) return;
  DrawSpriteColumns(s, e, cx, by, sw, sh);
}

void SpawnEffect(int kind, float x, float y, float z, float scale) {
  // The ring advances before writing, so the first spawn goes to slot 1 and a full ring overwrites
  // its oldest entry.
  EffectPos = EffectPos >= EffectSlots - 1 ? 0 : EffectPos + 1;
  TEffect& fx = Effects[EffectPos];
  fx.X = x;
  fx.Y = y;
  fx.Z = z;
  fx.Scale = scale;
  fx.Life = 19;
  fx.Kind = uint8_t(kind);
  // Kind 0 moves down on screen by 0.014 per collection.
  fx.DZ = kind == 0 ? -0.014f : 0;
}

void AddCorpse(uint8_t team, float x, float y) {
  // MaxCorpses outside 0..128 adds nothing; the ring wraps after slot MaxCorpses, which is also
  // the last slot CollectCorpses reads.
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
  // EffectPos is left unchanged here; ResetSprites sets it back.
  CorpsePos = 0;
}

void ResetSprites() {
  ClearEffects();
  EffectPos = 0;
  SpriteList.clear();
}

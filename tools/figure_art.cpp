/*
 * Draws soldier sprites as sets of tapered capsules in body space, then projects them side-on into
 * 64x64 keyed pictures with a depth buffer, banded lighting and an outline. Soldier poses the
 * legs, body, head, helmet and arms. Topple turns a posed figure sideways for the death frames.
 * Render turns a figure into pixels for one viewing direction. MakeSkinPictures gives each team 30
 * frames: walking, firing and dying. MakeElectroPictures renders a shocked figure with electric
 * colouring and lightning. Every frame ends with the key colour in its top-left pixel.
 */
#include "tools/figure_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;
// One body unit is one pixel; a standing figure spans about 58 of the 64 rows.
constexpr int kSize = 64;

struct TVec {
  float X, Y, Z;
};
TVec operator+(TVec a, TVec b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

// One rounded limb in body space: x to the figure's right, y forward, z up.
struct TCapsule {
  // The axis runs from A to B, with radius RA at A and RB at B. When A equals B and the radii
  // match, the part is a sphere, as for the head, eyes and hands.
  TVec A, B;
  float RA, RB;
  TRgb Colour;
  bool Glowing = false;  // drawn without lighting (muzzle flash)
  // Surface points P with dot(P - A, ClipDir) below ClipMin are not drawn
  // (the open rim of the helmet); the direction turns with the figure.
  TVec ClipDir{0, 0, 0};
  // The default minimum means that no point is clipped.
  float ClipMin = -1e9f;
};

struct TFigure {
  std::vector<TCapsule> Parts;
  void Add(TVec a, TVec b, float ra, float rb, TRgb c) { Parts.push_back({a, b, ra, rb, c}); }
};

struct TColours {
  TRgb Uniform, Trousers, Helmet, Pack, Skin, Boots, Belt, Gun;
};

TColours TeamColours(int team) {
  TColours c;
  c.Uniform = TeamUniform(team);
  c.Trousers = Shade(c.Uniform, 0.78f);
  c.Helmet = Shade(c.Uniform, 0.66f);
  c.Pack = Mix(Shade(c.Uniform, 0.75f), Rgb(120, 110, 80), 0.5f);
  c.Skin = Rgb(222, 172, 132);
  c.Boots = Rgb(58, 40, 28);
  c.Belt = Rgb(74, 52, 32);
  c.Gun = Rgb(52, 54, 60);
  return c;
}

enum TArms { armsCarry, armsFire, armsShock, armsLimp };

// A soldier standing or walking: swing is the leg angle in radians (positive:
// left leg forward), knee the extra bend of both knees.
TFigure Soldier(const TColours& c, float swing, float knee, TArms arms) {
  TFigure f;
  // The hip sits at height 29 and each bone is 13 long. The trailing leg (theta below zero) gets a
  // bend of 0.45 rather than 0.1, so it folds more. For example, with swing 0 and knee 0.12, the
  // thigh leans 0.12 rad forward and the shin leans 0.198 rad back.
  auto leg = [&](float side, float theta) {
    TVec hip{side * 4, 0, 29};
    float bend = knee + (theta < 0 ? 0.45f : 0.1f);
    TVec kneeP = hip + TVec{0, std::sin(theta + knee) * 13, -std::cos(theta + knee) * 13};
    float shinA = theta - bend * 0.9f;
    TVec ankle = kneeP + TVec{0, std::sin(shinA) * 13, -std::cos(shinA) * 13};
    f.Add(hip, kneeP, 3.8f, 3.2f, c.Trousers);
    f.Add(kneeP, ankle, 3.2f, 2.7f, Shade(c.Trousers, 0.92f));
    f.Add(ankle, ankle + TVec{0, 4, -1}, 2.9f, 2.5f, c.Boots);
  };
  leg(-1, swing);
  leg(1, -swing);
  for (float side : {-1.0f, 1.0f})
    f.Add({side * 2.5f, 0, 31}, {side * 3.2f, 0, 43}, 5.6f, 5.8f, c.Uniform);
  f.Add({-5, 0.5f, 31}, {5, 0.5f, 31}, 3.2f, 3.2f, c.Belt);
  f.Add({0, -6, 35}, {0, -6.5f, 43}, 4.6f, 4.6f, c.Pack);
  f.Add({0, 0, 45}, {0, 0.3f, 49}, 2.4f, 2.4f, c.Skin);
  f.Add({0, 0.6f, 52}, {0, 0.6f, 52}, 4.7f, 4.7f, c.Skin);
  for (float side : {-1.0f, 1.0f})
    f.Add({side * 1.8f, 4.4f, 51.6f}, {side * 1.8f, 4.4f, 51.6f}, 0.9f, 0.9f, Rgb(30, 24, 22));
  // Surface points more than 1.2 below the rim plane, tilted slightly forward, are dropped, so the
  // helmet shows as an open shell over the head.
  TCapsule helmet{{0, -0.2f, 53.6f}, {0, -0.2f, 53.6f}, 5.7f, 5.7f, c.Helmet};
  helmet.ClipDir = {0, 0.25f, 1};
  helmet.ClipMin = -1.2f;
  f.Parts.push_back(helmet);
  // Arms and weapon.
  TVec shoulderL{-8, 0, 44.5f}, shoulderR{8, 0, 44.5f};
  auto arm = [&](TVec shoulder, TVec elbow, TVec hand) {
    f.Add(shoulder, elbow, 2.9f, 2.5f, c.Uniform);
    f.Add(elbow, hand, 2.5f, 2.2f, Shade(c.Uniform, 0.92f));
    f.Add(hand, hand, 2.1f, 2.1f, c.Skin);
  };
  if (arms == armsCarry) {
    arm(shoulderR, {8, 3, 37}, {4, 9, 35.5f});
    arm(shoulderL, {-7, 5, 37.5f}, {-1, 14, 36.5f});
    f.Add({3, 4, 36}, {0.5f, 22, 37}, 1.7f, 1.4f, c.Gun);
    f.Add({2.5f, 9, 34}, {2.5f, 10, 29}, 1.2f, 1.2f, c.Gun);
  } else if (arms == armsFire) {
    arm(shoulderR, {9, 4, 39}, {4, 8, 42});
    arm(shoulderL, {-8, 7, 40}, {-0.5f, 15, 42.5f});
    f.Add({3.5f, 2, 43}, {0.5f, 23, 43}, 1.7f, 1.4f, c.Gun);
    f.Add({2.5f, 9, 41}, {2.5f, 10, 36}, 1.2f, 1.2f, c.Gun);
    // The glowing spheres sit just beyond the barrel tip at y 23, so the muzzle flash is unlit and
    // stays bright from every side.
    TCapsule flash{{0.5f, 26, 43}, {0.5f, 26, 43}, 3.8f, 3.8f, Rgb(255, 236, 140)};
    flash.Glowing = true;
    f.Parts.push_back(flash);
    TCapsule core{{0.5f, 26.5f, 43}, {0.5f, 26.5f, 43}, 2.0f, 2.0f, Rgb(255, 255, 230)};
    core.Glowing = true;
    f.Parts.push_back(core);
  } else if (arms == armsShock) {
    arm(shoulderR, {14, 1, 50}, {18, 2, 57});
    arm(shoulderL, {-14, 1, 50}, {-18, 2, 57});
  } else {
    arm(shoulderR, {10, 0, 37}, {11, 2, 30});
    arm(shoulderL, {-10, 0, 37}, {-11, 2, 30});
  }
  return f;
}

// Rotates the whole figure about its forward axis (falling sideways) around
// the feet, then rests its lowest point on the floor.
void Topple(TFigure& f, float angle, float sink) {
  // This is a rotation about the forward (y) axis through the feet at the origin. ClipDir turns
  // with the figure, so the helmet rim stays aligned.
  float cs = std::cos(angle), sn = std::sin(angle);
  float lowest = 1e9f;
  for (auto& p : f.Parts) {
    for (TVec* v : {&p.A, &p.B}) {
      float x = v->X * cs - v->Z * sn, z = v->X * sn + v->Z * cs;
      v->X = x, v->Z = z - sink;
    }
    float dx = p.ClipDir.X * cs - p.ClipDir.Z * sn, dz = p.ClipDir.X * sn + p.ClipDir.Z * cs;
    p.ClipDir.X = dx, p.ClipDir.Z = dz;
  }
  // After rotation, the lowest point is set on z 0 and the figure is centred on its x extents. For
  // example, at 1.5708 the head swings out to about x -52, and centring brings it back into the
  // frame.
  float left = 1e9f, right = -1e9f;
  for (auto& p : f.Parts) {
    lowest = std::min({lowest, p.A.Z - p.RA, p.B.Z - p.RB});
    left = std::min({left, p.A.X - p.RA, p.B.X - p.RB});
    right = std::max({right, p.A.X + p.RA, p.B.X + p.RB});
  }
  float centre = (left + right) / 2;
  for (auto& p : f.Parts) p.A.Z -= lowest, p.B.Z -= lowest, p.A.X -= centre, p.B.X -= centre;
}

// One depth-buffer cell per pixel; a larger Depth is nearer to the viewer.
struct TFragment {
  float Depth = -1e9f;
  TRgb Colour = 0;
  bool Set = false;
};

// Renders the figure seen from the side given by facing (radians; 0 shows
// the back, pi/2 the figure facing screen left, pi the front).
TPicture Render(const TFigure& f, float facing, TRgb key, bool electric) {
  // The view basis puts body forward at view depth -1 when facing is 0, so the back shows. In
  // toView, view y is height and view z grows toward the viewer.
  TVec fwd{-std::sin(facing), 0, -std::cos(facing)};
  TVec right{std::cos(facing), 0, -std::sin(facing)};
  auto toView = [&](TVec b) {
    return TVec{b.X * right.X + b.Y * fwd.X, b.Z, b.X * right.Z + b.Y * fwd.Z};
  };
  const TVec light{-0.45f, 0.6f, 0.66f};
  std::vector<TFragment> frag(kSize * kSize);
  for (const auto& part : f.Parts) {
    TVec a = toView(part.A), b = toView(part.B);
    float dx = b.X - a.X, dy = b.Y - a.Y;
    float len2 = dx * dx + dy * dy;
    float rmax = std::max(part.RA, part.RB);
    // Screen column is view x plus 32, and the row is 64 minus the height, with each bounding box
    // widened by the larger radius.
    int x0 = int(std::floor(std::min(a.X, b.X) - rmax + 32)),
        x1 = int(std::ceil(std::max(a.X, b.X) + rmax + 32));
    int y0 = int(std::floor(64 - std::max(a.Y, b.Y) - rmax)),
        y1 = int(std::ceil(64 - std::min(a.Y, b.Y) + rmax));
    for (int sy = std::max(0, y0); sy <= std::min(kSize - 1, y1); sy++)
      for (int sx = std::max(0, x0); sx <= std::min(kSize - 1, x1); sx++) {
        float px = sx + 0.5f - 32, py = 64 - (sy + 0.5f);
        // t is the pixel's projection onto the capsule axis, clamped to the segment. A degenerate
        // axis (a sphere, or an axis pointing at the viewer) uses t 0.
        float t =
            len2 > 1e-6f ? std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / len2, 0.0f, 1.0f) : 0;
        float cx = a.X + dx * t, cy = a.Y + dy * t;
        float r = part.RA + (part.RB - part.RA) * t;
        float ex = px - cx, ey = py - cy;
        float d2 = ex * ex + ey * ey;
        if (d2 > r * r) continue;
        // nz is how far the surface rises toward the viewer above the axis, so depth is the
        // nearest visible point of the capsule at this pixel.
        float nz = std::sqrt(r * r - d2);
        float depth = a.Z + (b.Z - a.Z) * t + nz;
        TVec clip = toView(part.ClipDir);
        if ((cx + ex - a.X) * clip.X + (cy + ey - a.Y) * clip.Y + (depth - a.Z) * clip.Z <
            part.ClipMin)
          continue;
        TFragment& fr = frag[size_t(sy) * kSize + sx];
        if (fr.Set && fr.Depth >= depth) continue;
        // Dividing (ex, ey, nz) by r gives the unit surface normal, so lit is its dot product with
        // the light direction.
        float lit = (ex * light.X + ey * light.Y + nz * light.Z) / r;
        float shade = part.Glowing ? 1.0f : 0.42f + 0.7f * std::max(0.0f, lit);
        // Shade runs from 0.42 to 1.12 before banding. For example, lit 0.5 gives 0.77, which
        // rounds to 5/6.
        shade = std::round(shade * 6) / 6;  // a few tones per colour, like hand-shaded pixels
        TRgb colour = Shade(part.Colour, shade);
        // Electric figures replace each unlit part's colour with a blue-white ramp driven by shade
        // plus per-pixel noise.
        if (electric && !part.Glowing) {
          float n = Hash01(sx, sy, 77);
          colour = Mix(Rgb(60, 120, 255), Rgb(230, 250, 255),
                       std::clamp(shade - 0.3f + n * 0.3f, 0.0f, 1.0f));
        }
        fr = {depth, AvoidKey(colour, key), true};
      }
  }
  TPicture p = NewPicture(kSize, kSize, key);
  const TRgb line = electric ? Rgb(30, 60, 200) : Rgb(26, 20, 18);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      const TFragment& fr = frag[size_t(y) * kSize + x];
      if (!fr.Set) continue;
      TRgb c = fr.Colour;
      // Darken where this point lies well behind a neighbour: separates
      // limbs that overlap the body.
      for (int d = 0; d < 4; d++) {
        int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
        const TFragment& n = frag[size_t(ny) * kSize + nx];
        // Each neighbour that is nearer by more than 3.5 units darkens the pixel again, so two
        // such neighbours compound the shading.
        if (n.Set && n.Depth > fr.Depth + 3.5f) c = Shade(c, 0.55f);
      }
      PutPx(p, x, y, c);
    }
  OutlineSprite(p, key, line);
  // The corner is reset after the outline so the anchor pixel always holds the key colour.
  PutPx(p, 0, 0, key);
  return p;
}

// The five views run from the back through the side to the front in quarter-pi steps.
constexpr float kViewFacing[5] = {0, kPi / 4, kPi / 2, 3 * kPi / 4, kPi};

void Lightning(TPicture& p, int seed, TRgb key) {
  for (int k = 0; k < 4; k++) {
    // Each of the four bolts starts at x 14 to 50 and y 8 to 18, then runs down 10 segments of 4.5
    // pixels, each with up to 5 pixels of sideways jitter.
    float x = 14 + Hash01(k, 1, seed) * 36, y = 8 + Hash01(k, 2, seed) * 10;
    for (int s = 0; s < 10; s++) {
      float nx = x + (Hash01(k, s, seed + 3) - 0.5f) * 10, ny = y + 4.5f;
      DrawLine(p, x, y, nx, ny, Rgb(220, 240, 255));
      PutPx(p, int(nx) + 1, int(ny), Rgb(120, 170, 255));
      x = nx, y = ny;
    }
  }
  PutPx(p, 0, 0, key);
}

}  // namespace

TRgb TeamUniform(int team) {
  static const TRgb kUniforms[4] = {Rgb(64, 96, 200), Rgb(78, 128, 56), Rgb(214, 116, 36),
                                    Rgb(214, 214, 220)};
  // Team numbers out of range use the nearest uniform, for example team 7 uses index 3.
  return kUniforms[std::clamp(team, 0, 3)];
}

std::vector<TNamedPicture> MakeSkinPictures(int team) {
  const TColours c = TeamColours(team);
  const TRgb key = kKeyFloor;
  std::vector<TPicture> frames;
  // The four walk steps are stand, left leg forward, stand and right leg forward; the standing
  // steps bend the knees a little more (0.12 against 0.05).
  const float swings[4] = {0, 0.42f, 0, -0.42f};
  // Frames are ordered view-major, so walking frame m is view m / 4 and step m % 4; for example,
  // skin_1_6 is view 1, step 2. Firing frames are 20 to 24 and dying frames are 25 to 29.
  for (int v = 0; v < 5; v++)
    for (int k = 0; k < 4; k++) {
      TFigure f = Soldier(c, swings[k], k % 2 ? 0.05f : 0.12f, armsCarry);
      // The posed feet are not exactly at z 0, so each walking figure is dropped onto the floor.
      float lowest = 1e9f;
      for (auto& p : f.Parts) lowest = std::min({lowest, p.A.Z - p.RA, p.B.Z - p.RB});
      for (auto& p : f.Parts) p.A.Z -= lowest, p.B.Z -= lowest;
      frames.push_back(Render(f, kViewFacing[v], key, false));
    }
  for (int v = 0; v < 5; v++)
    frames.push_back(Render(Soldier(c, 0.15f, 0.1f, armsFire), kViewFacing[v], key, false));
  // Dying: knocked sideways, knees giving way, then lying in a pool of blood.
  const float topple[5] = {0.22f, 0.55f, 0.95f, 1.3f, 1.5708f};
  const float knees[5] = {0.1f, 0.5f, 0.7f, 0.5f, 0.2f};
  for (int d = 0; d < 5; d++) {
    TFigure f = Soldier(c, 0.1f, knees[d], d < 2 ? armsShock : armsLimp);
    Topple(f, topple[d], 0);
    // Dying frames are rendered only from the front (facing pi).
    TPicture pic = Render(f, kPi, key, false);
    if (d >= 3) {
      TPicture pool = NewPicture(kSize, kSize, key);
      FillEllipse(pool, 32, 61, d == 4 ? 26 : 14, d == 4 ? 3 : 2, Rgb(120, 8, 8));
      // The pool is copied only into key pixels, so it always lies behind the body.
      for (int i = 0; i < kSize * kSize; i++)
        if (pic.Px[i] == key) pic.Px[i] = pool.Px[i];
      PutPx(pic, 0, 0, key);
    }
    frames.push_back(pic);
  }
  std::vector<TNamedPicture> out;
  // This gives 20 walking, 5 firing and 5 dying frames, which fill names 0 to 29.
  for (int m = 0; m < 30; m++)
    out.push_back({"skin_" + std::to_string(team) + "_" + std::to_string(m), frames[m]});
  return out;
}

std::vector<TNamedPicture> MakeElectroPictures() {
  std::vector<TNamedPicture> out;
  for (int v = 0; v < 5; v++) {
    // Shocked figures use team 3's colours with electric shading, and each view seeds its
    // lightning with 50 plus the view number.
    TPicture p =
        Render(Soldier(TeamColours(3), 0.2f, 0.2f, armsShock), kViewFacing[v], kKeyFloor, true);
    Lightning(p, 50 + v, kKeyFloor);
    out.push_back({"electro_" + std::to_string(v), p});
  }
  return out;
}

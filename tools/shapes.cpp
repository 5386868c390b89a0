/*
 * Draws shaded solids into a TPicture pixel by pixel. Each routine maps a pixel centre to a
 * coordinate running from -1 to 1 across the shape, skips pixels outside it, and passes a
 * brightness factor to Shade. Cylinders, tubes and balls combine a curvature term such as sqrt(1 -
 * u*u) with a linear tilt, so their upper or left side comes out brighter. ShadedBox layers flat
 * fills with fixed factors, DrawWeaponSide builds weapons from these primitives through a small
 * scaling helper, and Glow reads back existing pixels and adds light to them.
 */
#include "tools/shapes.h"

#include <algorithm>
#include <cmath>

// Rows run from int(top) up to but not including int(bottom). Brightness for u=0 is 0.55+0.6=1.15,
// for u=-1 (left edge) it is 0.9, and for u=1 (right edge) it is 0.2, so the right side falls into
// shadow.
void ShadedCylinder(TPicture& p, float cx, float top, float bottom, float r, TRgb c) {
  for (int y = int(top); y < int(bottom); y++)
    for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); x++) {
      // The +0.5 samples the pixel centre, and dividing by r gives -1..1 across the diameter.
      float u = (x + 0.5f - cx) / r;
      if (std::fabs(u) > 1) continue;
      float light = 0.55f + 0.6f * std::sqrt(1 - u * u) - 0.35f * u;
      PutPx(p, x, y, Shade(c, light));
    }
  // The cap is drawn after the body so it covers the body's top rows; its half-height is 0.3r and
  // its brightness is a fixed 1.25.
  FillEllipse(p, cx, top, r, r * 0.3f, Shade(c, 1.25f));
}

void ShadedBall(TPicture& p, float cx, float cy, float r, TRgb c) {
  for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); y++)
    for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); x++) {
      float u = (x + 0.5f - cx) / r, v = (y + 0.5f - cy) / r;
      float d = u * u + v * v;
      if (d > 1) continue;
      float z = std::sqrt(1 - d);
      // Light is the dot product of the surface normal (u, v, z) with a direction pointing up,
      // left and toward the viewer, clamped at 0, so the shadow side never drops below 0.35. At
      // the centre (z=1) this gives 0.35+0.75*0.7≈0.875. At u=v=-0.5 (z≈0.707) it gives
      // 0.35+0.75*0.995≈1.10.
      float light = 0.35f + 0.75f * std::max(0.0f, -0.5f * u - 0.5f * v + 0.7f * z);
      PutPx(p, x, y, Shade(c, light));
    }
}

// Draws the top face first, then the front face with a bright top edge, a lighter left edge and a
// dark bottom edge, and finally a right side face d/2 columns wide. With d=0 both loops are empty
// and only the front face and its edges remain.
void ShadedBox(TPicture& p, int x, int y, int w, int h, int d, TRgb c) {
  for (int j = 0; j < d; j++)
    for (int i = 0; i < w; i++) PutPx(p, x + i + (d - j) / 2, y - d + j, Shade(c, 1.25f));
  FillRect(p, x, y, w, h, c);
  FillRect(p, x, y, w, 1, Shade(c, 1.35f));
  FillRect(p, x, y, 1, h, Shade(c, 1.15f));
  FillRect(p, x, y + h - 1, w, 1, Shade(c, 0.6f));
  // Side column i starts at x+w+i and is raised i+1 pixels, so the side face climbs to meet the
  // slanted top face.
  for (int j = 0; j < h; j++)
    for (int i = 0; i < d / 2; i++) PutPx(p, x + w + i, y + j - i - 1, Shade(c, 0.7f));
}

void ShadedTube(TPicture& p, float x0, float x1, float cy, float r, TRgb c) {
  for (int x = int(x0); x < int(x1); x++)
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); y++) {
      float v = (y + 0.5f - cy) / r;
      if (std::fabs(v) > 1) continue;
      // Uses the same profile as ShadedCylinder, but along v, so the top edge (v=-1) gets 0.9 and
      // the bottom edge 0.2. x1 is exclusive.
      PutPx(p, x, y, Shade(c, 0.55f + 0.6f * std::sqrt(1 - v * v) - 0.35f * v));
    }
}

void Glow(TPicture& p, float cx, float cy, float r, TRgb c, float strength, TRgb key) {
  for (int y = int(cy - r); y <= int(cy + r); y++)
    for (int x = int(cx - r); x <= int(cx + r); x++) {
      // Unlike the other routines, this one indexes Px directly, so it has to clip to the picture
      // bounds itself.
      if (x < 0 || y < 0 || x >= p.W || y >= p.H) continue;
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1) continue;
      TRgb old = p.Px[size_t(y) * p.W + x];
      // Falloff is quadratic: with strength 0.8, a pixel halfway out (d=0.5) adds 0.8*0.25=0.2 of
      // the glow colour to each channel.
      float a = strength * (1 - d) * (1 - d);
      if (old == key) continue;  // glow only over artwork: the key stays transparent
      TRgb sum = Rgb(std::min(255, RedOf(old) + int(RedOf(c) * a)),
                     std::min(255, GreenOf(old) + int(GreenOf(c) * a)),
                     std::min(255, BlueOf(old) + int(BlueOf(c) * a)));
      // Each channel is capped at 255, and AvoidKey keeps the brightened pixel from landing on the
      // key colour and turning transparent.
      p.Px[size_t(y) * p.W + x] = AvoidKey(sum, key);
    }
}

namespace {

// Maps weapon design units to pixels: a point (x, y) lands at (X + x*S, Y + y*S).
struct TPen {
  TPicture& P;
  float X, Y, S;
  void Rect(float x, float y, float w, float h, TRgb c) const {
    // Rounds to whole pixels but keeps width and height at least 1, so thin parts survive small
    // scales. At S=0.66, a 1-unit or 1.5-unit strap still becomes 1 pixel.
    FillRect(P, int(std::lround(X + x * S)), int(std::lround(Y + y * S)),
             std::max(1, int(std::lround(w * S))), std::max(1, int(std::lround(h * S))), c);
  }
  void Poly(std::vector<float> xy, TRgb c) const {
    // The vector is taken by value so it can be transformed in place; it holds x, y pairs, so its
    // size must be even.
    for (size_t i = 0; i < xy.size(); i += 2) xy[i] = X + xy[i] * S, xy[i + 1] = Y + xy[i + 1] * S;
    FillPolygon(P, xy, c);
  }
  void Tube(float x0, float x1, float cy, float r, TRgb c) const {
    ShadedTube(P, X + x0 * S, X + x1 * S, Y + cy * S, r * S, c);
  }
};

const TRgb kGunMetal = Rgb(70, 74, 82);
const TRgb kDarkMetal = Rgb(42, 44, 50);
const TRgb kWood = Rgb(128, 82, 44);

}  // namespace

// Later calls paint over earlier ones, so the order within each case sets which part lies in
// front. Any weapon value outside 0..6 falls to the default case and draws the teslagun.
void DrawWeaponSide(TPicture& p, int weapon, float x, float y, float s) {
  TPen pen{p, x, y, s};
  switch (weapon) {
    case 0:  // knife
      pen.Poly({14, 7, 40, 6, 44, 8, 40, 10, 14, 10}, Rgb(200, 206, 214));
      pen.Rect(14, 7, 26, 1, Rgb(240, 244, 250));
      pen.Rect(10, 5, 3, 8, kDarkMetal);
      pen.Rect(2, 7, 8, 4, kWood);
      pen.Rect(2, 7, 8, 1, Shade(kWood, 1.3f));
      break;
    case 1:  // pistol
      pen.Tube(14, 40, 6, 2, kGunMetal);
      pen.Rect(14, 4, 20, 3, kGunMetal);
      pen.Poly({16, 8, 24, 8, 22, 20, 14, 20}, kDarkMetal);
      pen.Rect(15, 12, 6, 6, kWood);
      pen.Rect(24, 8, 4, 4, kDarkMetal);
      break;
    case 2:  // mp40
      pen.Tube(18, 46, 6, 1.6f, kDarkMetal);
      pen.Rect(12, 3, 20, 5, kGunMetal);
      pen.Rect(24, 8, 4, 12, kDarkMetal);
      pen.Poly({14, 8, 19, 8, 17, 16, 12, 16}, kDarkMetal);
      pen.Rect(1, 5, 12, 1.5f, kDarkMetal);
      pen.Rect(1, 5, 1.5f, 6, kDarkMetal);
      break;
    case 3:  // chaingun
      for (int k = 0; k < 3; k++)
        pen.Tube(20, 47, 3.5f + k * 2.2f, 1.2f, Shade(kGunMetal, 1.1f - k * 0.15f));
      pen.Rect(20, 2, 3, 10, kDarkMetal);
      pen.Rect(40, 2, 2, 10, kDarkMetal);
      pen.Rect(4, 1, 17, 11, kGunMetal);
      pen.Rect(4, 1, 17, 1, Shade(kGunMetal, 1.4f));
      pen.Rect(8, 12, 5, 7, kDarkMetal);
      pen.Rect(13, 12, 6, 4, Rgb(180, 150, 60));  // ammo belt
      break;
    case 4:  // rifle
      pen.Tube(20, 48, 6, 1.2f, kDarkMetal);
      pen.Poly({0, 6, 22, 5, 26, 8, 14, 9, 6, 13, 0, 12}, kWood);
      pen.Rect(18, 4, 10, 3, kGunMetal);
      pen.Tube(16, 30, 2, 1.5f, kDarkMetal);  // scope
      pen.Rect(14, 8, 2, 3, kDarkMetal);
      break;
    case 5:  // flamethrower
      pen.Tube(6, 28, 10, 5, Rgb(110, 120, 60));
      pen.Tube(26, 46, 5, 1.8f, kGunMetal);
      pen.Rect(44, 3, 3, 5, kDarkMetal);
      pen.Rect(14, 3, 14, 4, kDarkMetal);
      pen.Rect(45, 4, 2, 2, Rgb(255, 150, 30));
      break;
    case 6:  // panzerfaust
      pen.Tube(4, 38, 8, 2, Rgb(96, 104, 62));
      pen.Poly({36, 8, 40, 3, 46, 5, 48, 8, 46, 11, 40, 13}, Rgb(70, 76, 48));
      pen.Rect(14, 10, 3, 6, kDarkMetal);
      pen.Rect(10, 4, 2, 4, kDarkMetal);
      break;
    default:  // teslagun
      pen.Rect(4, 4, 18, 8, kGunMetal);
      pen.Tube(20, 42, 8, 2, Rgb(170, 120, 50));
      for (int k = 0; k < 4; k++) pen.Rect(23 + k * 5, 3, 2, 10, Rgb(200, 150, 70));
      pen.Rect(8, 12, 5, 7, kDarkMetal);
      // TPen has no ball method, so the ball's centre and radius are scaled here by hand with the
      // same x + u*s rule.
      ShadedBall(p, x + 44 * s, y + 8 * s, 3 * s, Rgb(140, 200, 255));
      break;
  }
}

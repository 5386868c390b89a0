/*
 * Draws sprite pictures for decor, items and animated effects with the primitives from shapes.h
 * and the picture helpers. Each private routine starts from a canvas filled with a key colour and
 * draws opaque parts over it. It then either calls Finish, which outlines the sprite and restates
 * the key at (0, 0), or only writes the key pixel at (0, 0). MakeDecorPictures, MakeItemPictures
 * and MakeEffectPictures name the pictures from their position in a list or from a frame counter.
 * Reordering the constructors therefore changes which name each sprite gets. Most effect routines
 * take a frame index and move, grow or darken their shapes as it rises.
 */
#include "tools/sprite_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/asset_list.h"
#include "tools/shapes.h"

namespace {

constexpr float kPi = 3.14159265f;
const TRgb kOutline = Rgb(24, 20, 18);

// The key passed as the third argument fills the new picture, so every pixel that is not drawn
// stays key-coloured.
TPicture Canvas(int w, int h, TRgb key) {
  return NewPicture(w, h, key);
}

// Finishes a sprite: outline, then the key pixel at (0, 0) restated.
TPicture Finish(TPicture p, TRgb key) {
  // The outline is applied before the corner pixel is reset, so (0, 0) holds the key even if the
  // outline or a shape wrote there.
  OutlineSprite(p, key, kOutline);
  PutPx(p, 0, 0, key);
  return p;
}

TPicture CeilingLamp() {
  TRgb key = kKeyCeiling;
  TPicture p = Canvas(32, 24, key);
  FillRect(p, 15, 0, 2, 8, Rgb(60, 60, 64));
  FillPolygon(p, {6, 16, 10, 8, 22, 8, 26, 16}, Rgb(60, 90, 70));
  FillRect(p, 6, 15, 20, 2, Rgb(40, 60, 48));
  FillEllipse(p, 16, 18, 5, 3.5f, Rgb(255, 250, 200));
  // The glow comes after the shade and bulb, so it brightens them. Key pixels are skipped, so the
  // halo never spreads over the transparent background.
  Glow(p, 16, 18, 9, Rgb(255, 220, 140), 0.8f, key);
  return Finish(p, key);
}

TPicture Chandelier() {
  TRgb key = kKeyCeiling;
  TPicture p = Canvas(48, 32, key);
  FillRect(p, 23, 0, 2, 14, Rgb(150, 120, 50));
  FillEllipse(p, 24, 20, 18, 3, Rgb(170, 136, 56));
  FillEllipse(p, 24, 19, 16, 1.5f, Rgb(210, 180, 90));
  for (int k = 0; k < 5; k++) {
    float x = 8 + k * 8;
    FillRect(p, int(x), 12, 2, 7, Rgb(236, 230, 210));
    // Five candles sit at x = 8, 16, 24, 32 and 40, each with a flame ellipse and one bright pixel
    // at its tip.
    FillEllipse(p, x + 1, 9.5f, 1.5f, 2.5f, Rgb(255, 200, 60));
    PutPx(p, int(x + 1), 9, Rgb(255, 250, 210));
  }
  return Finish(p, key);
}

TPicture CageLamp() {
  TRgb key = kKeyCeiling;
  TPicture p = Canvas(24, 40, key);
  for (int y = 0; y < 18; y += 3) FillRect(p, 11, y, 2, 2, Rgb(80, 80, 86));
  FillEllipse(p, 12, 29, 6, 8, Rgb(255, 190, 80));
  FillEllipse(p, 12, 29, 3, 5, Rgb(255, 250, 210));
  for (int x = 6; x <= 18; x += 4) DrawLine(p, float(x), 20, float(x), 38, Rgb(50, 48, 46));
  FillRect(p, 5, 19, 14, 2, Rgb(60, 58, 56));
  FillRect(p, 5, 37, 14, 2, Rgb(60, 58, 56));
  return Finish(p, key);
}

TPicture Bones() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 14, key);
  TRgb bone = Rgb(226, 218, 196);
  DrawLine(p, 3, 11, 16, 8, bone, 2);
  DrawLine(p, 12, 12, 26, 10, bone, 2);
  FillEllipse(p, 3, 11, 1.5f, 1.5f, bone);
  FillEllipse(p, 26, 10, 1.5f, 1.5f, bone);
  ShadedBall(p, 20, 7, 5, bone);
  FillEllipse(p, 18, 7, 1.2f, 1.2f, Rgb(40, 30, 26));
  FillEllipse(p, 22, 7, 1.2f, 1.2f, Rgb(40, 30, 26));
  FillRect(p, 18, 10, 5, 2, Rgb(150, 140, 120));
  return Finish(p, key);
}

TPicture WoodBarrel() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 40, key);
  for (int y = 6; y < 40; y++) {
    // Built from one-row cylinders whose radius follows a sine bulge: 11 at the top row (y=6), and
    // at y=23 the angle reaches pi/2, giving 13.5.
    float bulge = 11 + 2.5f * std::sin((y - 6) / 34.0f * 3.14159f);
    ShadedCylinder(p, 16, float(y), float(y + 1), bulge, Rgb(140, 90, 46));
  }
  for (int band : {10, 22, 34}) {
    // Uses the same bulge formula as the staves, plus 0.3, so each metal band stands slightly
    // proud of the wood at its height.
    float bulge = 11 + 2.5f * std::sin((band - 6) / 34.0f * 3.14159f);
    ShadedCylinder(p, 16, float(band), float(band + 2), bulge + 0.3f, Rgb(80, 80, 86));
  }
  FillEllipse(p, 16, 6, 11, 3, Rgb(110, 70, 36));
  FillEllipse(p, 16, 6, 9, 2, Rgb(150, 100, 56));
  return Finish(p, key);
}

TPicture RedDrum() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 40, key);
  ShadedCylinder(p, 16, 5, 40, 12, Rgb(180, 36, 28));
  for (int band : {12, 28})
    ShadedCylinder(p, 16, float(band), float(band + 2), 12.3f, Rgb(120, 24, 20));
  FillRect(p, 10, 16, 12, 10, Rgb(230, 200, 40));
  FillPolygon(p, {16, 17, 21, 25, 11, 25}, Rgb(30, 24, 20));
  FillRect(p, 15, 19, 2, 3, Rgb(230, 200, 40));
  FillEllipse(p, 16, 5, 12, 3, Rgb(150, 30, 24));
  return Finish(p, key);
}

TPicture StonePillar() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 64, key);
  ShadedCylinder(p, 16, 6, 58, 10, Rgb(140, 136, 126));
  for (int y = 10; y < 58; y += 8) FillRect(p, 6, y, 20, 1, Rgb(90, 86, 80));
  // Depth 0 skips both loops in ShadedBox, leaving a flat slab with a highlighted top edge and a
  // dark bottom edge.
  ShadedBox(p, 3, 2, 26, 5, 0, Rgb(150, 146, 136));
  ShadedBox(p, 3, 58, 26, 6, 0, Rgb(120, 116, 108));
  return Finish(p, key);
}

TPicture MarbleColumn() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 64, key);
  ShadedCylinder(p, 16, 8, 56, 9, Rgb(226, 222, 212));
  for (int x = 9; x <= 23; x += 3) FillRect(p, x, 9, 1, 47, Rgb(170, 166, 156));  // flutes
  ShadedBox(p, 4, 2, 24, 4, 0, Rgb(214, 210, 198));
  FillEllipse(p, 8, 7, 3, 2, Rgb(200, 196, 186));
  FillEllipse(p, 24, 7, 3, 2, Rgb(200, 196, 186));
  ShadedBox(p, 3, 56, 26, 8, 0, Rgb(200, 196, 186));
  return Finish(p, key);
}

TPicture PottedPlant() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 40, key);
  for (int k = 0; k < 9; k++) {
    // Nine angles from -2.6 to 2.6 radians in steps of 0.65 spread the fronds. Each tip lies 14
    // pixels from (16, 18), and the green gets lighter as k rises.
    float a = -2.6f + k * 0.65f;
    float ex = 16 + std::cos(a) * 14, ey = 18 + std::sin(a) * 14;
    DrawLine(p, 16, 26, ex, ey, Rgb(40, 110 + k * 8, 40), 3);
    FillEllipse(p, ex, ey, 2.5f, 2, Rgb(70, 150, 60));
  }
  FillPolygon(p, {8, 26, 24, 26, 22, 40, 10, 40}, Rgb(170, 90, 50));
  FillRect(p, 7, 25, 18, 3, Rgb(190, 110, 64));
  return Finish(p, key);
}

TPicture Tree() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(48, 64, key);
  ShadedCylinder(p, 24, 20, 54, 3, Rgb(110, 76, 44));
  for (int k = 0; k < 40; k++) {
    // The position, radius and colour of each leaf ball come from Hash01 with different second
    // arguments, so the crown is made of 40 overlapping shaded balls.
    float x = 24 + (Hash01(k, 1, 5) - 0.5f) * 34, y = 6 + Hash01(k, 2, 5) * 28;
    ShadedBall(p, x, y, 5 + Hash01(k, 3, 5) * 3,
               Mix(Rgb(40, 100, 36), Rgb(90, 160, 60), Hash01(k, 4, 5)));
  }
  FillPolygon(p, {14, 52, 34, 52, 31, 64, 17, 64}, Rgb(160, 96, 56));
  FillRect(p, 13, 51, 22, 3, Rgb(180, 116, 70));
  return Finish(p, key);
}

TPicture Table(bool withThings) {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(48, withThings ? 36 : 28, key);
  // The top is placed 22 rows above the bottom, so the 18-row legs always end on the last row. The
  // taller 36-row variant leaves room above the top for the bottle, papers and mug.
  int top = p.H - 22;
  ShadedBox(p, 2, top, 44, 4, 6, Rgb(140, 92, 50));
  for (int x : {4, 40}) FillRect(p, x, top + 4, 4, 18, Rgb(100, 64, 34));
  FillRect(p, 8, top + 4, 1, 14, Rgb(80, 50, 26));
  if (withThings) {
    ShadedCylinder(p, 12, float(top - 12), float(top - 1), 3, Rgb(60, 110, 60));  // bottle
    FillRect(p, 11, top - 16, 2, 4, Rgb(60, 110, 60));
    FillRect(p, 20, top - 4, 12, 3, Rgb(230, 226, 210));                           // papers
    ShadedCylinder(p, 38, float(top - 8), float(top - 1), 3, Rgb(200, 200, 210));  // mug
  }
  return Finish(p, key);
}

TPicture ArmourStand() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 60, key);
  TRgb steel = Rgb(170, 176, 186);
  FillRect(p, 15, 50, 2, 6, Rgb(80, 60, 40));
  ShadedBox(p, 6, 56, 20, 4, 2, Rgb(100, 70, 44));
  ShadedBall(p, 16, 9, 6, steel);
  FillRect(p, 12, 9, 8, 2, Rgb(30, 30, 36));  // visor slit
  FillPolygon(p, {7, 17, 25, 17, 23, 34, 9, 34}, steel);
  ShadedBall(p, 7, 19, 4, steel);
  ShadedBall(p, 25, 19, 4, steel);
  FillRect(p, 4, 21, 4, 14, Shade(steel, 0.8f));
  FillRect(p, 24, 21, 4, 14, Shade(steel, 0.8f));
  FillRect(p, 10, 34, 5, 16, Shade(steel, 0.9f));
  FillRect(p, 17, 34, 5, 16, Shade(steel, 0.75f));
  FillRect(p, 8, 33, 16, 2, Rgb(120, 80, 40));
  DrawLine(p, 29, 4, 29, 50, Rgb(110, 80, 50), 2);  // halberd
  FillPolygon(p, {29, 2, 31, 10, 27, 10}, steel);
  return Finish(p, key);
}

TPicture FloorLamp() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(20, 60, key);
  FillRect(p, 9, 14, 2, 42, Rgb(70, 70, 74));
  ShadedBox(p, 4, 56, 12, 4, 2, Rgb(60, 60, 64));
  FillPolygon(p, {3, 14, 6, 2, 14, 2, 17, 14}, Rgb(230, 210, 150));
  FillRect(p, 3, 13, 14, 2, Rgb(200, 170, 100));
  Glow(p, 10, 10, 10, Rgb(255, 230, 160), 0.6f, key);
  return Finish(p, key);
}

TPicture Crate(int w, int h, int seed) {
  // Returns a picture with no key and no outline for Blit to place. Its grain brightness changes
  // per 3-column block and drops by 0.3 on every sixth row.
  TPicture p = NewPicture(w, h, Rgb(150, 104, 56));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      PutPx(p, x, y,
            Shade(Rgb(150, 104, 56), 0.85f + Hash01(x / 3, y, seed) * 0.2f - (y % 6 == 0) * 0.3f));
  FrameRect(p, 0, 0, w, h, Rgb(90, 60, 30));
  FrameRect(p, 1, 1, w - 2, h - 2, Rgb(110, 74, 38));
  DrawLine(p, 2, 2, float(w - 3), float(h - 3), Rgb(110, 74, 38), 3);
  return p;
}

TPicture WoodCrate() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 32, key);
  Blit(p, Crate(28, 26, 1), 2, 6);
  return Finish(p, key);
}

TPicture StackedCrates() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(40, 56, key);
  Blit(p, Crate(24, 22, 2), 8, 8);
  Blit(p, Crate(20, 24, 3), 0, 32);
  Blit(p, Crate(20, 24, 4), 20, 32);
  return Finish(p, key);
}

TPicture Well() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(48, 40, key);
  for (int y = 20; y < 40; y++)
    for (int x = 4; x < 44; x++) {
      // Courses are 5 rows high, and alternate courses are shifted by 3 columns. The mortar test
      // below uses the same shift, so vertical joints are staggered like brickwork.
      TRgb stone = Shade(Rgb(140, 136, 126), 0.8f + Hash01(x / 6 + (y / 5) % 2, y / 5, 8) * 0.35f);
      if (y % 5 == 0 || (x + (y / 5) % 2 * 3) % 6 == 0) stone = Rgb(80, 76, 70);
      PutPx(p, x, y, stone);
    }
  FillEllipse(p, 24, 20, 20, 4, Rgb(110, 106, 98));
  FillEllipse(p, 24, 20, 16, 2.5f, Rgb(40, 70, 110));
  FillRect(p, 5, 2, 3, 18, Rgb(110, 76, 44));
  FillRect(p, 40, 2, 3, 18, Rgb(110, 76, 44));
  FillRect(p, 5, 2, 38, 3, Rgb(130, 90, 50));
  DrawLine(p, 24, 5, 24, 14, Rgb(70, 70, 70));
  ShadedBox(p, 21, 14, 6, 4, 0, Rgb(120, 84, 46));
  return Finish(p, key);
}

TPicture Statue() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 64, key);
  TRgb bronze = Rgb(150, 120, 70);
  ShadedBox(p, 5, 46, 22, 18, 3, Rgb(130, 126, 118));
  ShadedBall(p, 16, 10, 5, bronze);
  FillPolygon(p, {9, 16, 23, 16, 21, 32, 11, 32}, bronze);
  DrawLine(p, 10, 18, 4, 6, bronze, 3);  // raised arm
  DrawLine(p, 22, 18, 24, 30, bronze, 3);
  FillRect(p, 11, 32, 4, 14, Shade(bronze, 0.85f));
  FillRect(p, 17, 32, 4, 14, Shade(bronze, 0.7f));
  ShadedBall(p, 4, 5, 2.5f, bronze);
  return Finish(p, key);
}

TPicture FlagPole() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 64, key);
  FillRect(p, 5, 2, 2, 58, Rgb(180, 170, 120));
  ShadedBall(p, 6, 2, 2, Rgb(220, 190, 60));
  ShadedBox(p, 1, 60, 10, 4, 0, Rgb(80, 80, 84));
  for (int y = 5; y < 27; y++)
    for (int x = 7; x < 31; x++) {
      float wave = std::sin(x * 0.35f) * 1.5f;
      // int() truncates sin*1.5 to -1, 0 or 1, so each column shifts by at most one pixel. The
      // stripe is chosen from the shifted row yy, so the stripes follow the wave.
      int yy = y + int(wave);
      TRgb c = (yy - 5) < 7    ? Rgb(220, 190, 40)
               : (yy - 5) < 14 ? Rgb(60, 60, 64)
                               : Rgb(220, 190, 40);
      PutPx(p, x, yy, Shade(c, 0.85f + 0.2f * std::cos(x * 0.35f)));
    }
  return Finish(p, key);
}

TPicture Vase() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(28, 36, key);
  for (int y = 4; y < 36; y++) {
    float t = (y - 4) / 32.0f;
    // The radius is 5 at the rim and peaks at 13 halfway down. Over the first 20% the sine term is
    // scaled by 0.4 to form a narrow neck: at t=0.1 the radius is 5+8*0.309*0.4≈6.
    float r = 5 + 8 * std::sin(t * 3.14159f) * (t < 0.2f ? 0.4f : 1.0f);
    ShadedCylinder(p, 14, float(y), float(y + 1), r, Rgb(60, 90, 150));
  }
  for (int y : {14, 24}) FillRect(p, 4, y, 20, 2, Rgb(220, 200, 120));
  FillEllipse(p, 14, 4, 6, 2, Rgb(40, 60, 100));
  return Finish(p, key);
}

TPicture Sandbags() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(48, 28, key);
  for (int row = 0; row < 3; row++)
    for (int k = 0; k < 4 - (row == 0); k++) {
      // Row 0 is the lowest (y=23) and holds three bags; rows 1 and 2 sit 7 and 14 pixels higher
      // with four bags each. Later balls overlap earlier ones.
      float x = 8 + k * 11 + (row == 1 ? 5 : row == 0 ? 5 : 0), y = 23 - row * 7;
      if (row == 2) x = 8 + k * 11;
      y = 23 - (2 - row) * 0 - row * 7;
      ShadedBall(p, x, y, 6, Rgb(170, 150, 100));
      FillEllipse(p, x, y + 2, 6, 2, Rgb(140, 122, 80));
    }
  return Finish(p, key);
}

TPicture Chains() {
  TRgb key = kKeyCeiling;
  TPicture p = Canvas(24, 48, key);
  for (int c = 0; c < 2; c++) {
    // There are two chains, 34 and 44 pixels long. Their 4-pixel links alternate between a ring
    // outline and a solid bar, and each ends in a downward-pointing triangular hook.
    int x = 6 + c * 11, len = c ? 44 : 34;
    for (int y = 0; y < len; y += 4) {
      if ((y / 4) % 2)
        FillRect(p, x, y, 2, 4, Rgb(120, 120, 126));
      else
        FrameRect(p, x - 1, y, 4, 4, Rgb(90, 90, 96));
    }
    FillPolygon(p,
                {float(x - 2), float(len), float(x + 4), float(len), float(x + 1), float(len + 4)},
                Rgb(150, 150, 156));
  }
  return Finish(p, key);
}

TPicture Console() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(40, 48, key);
  ShadedBox(p, 3, 12, 32, 36, 6, Rgb(90, 100, 112));
  FillRect(p, 7, 16, 22, 12, Rgb(10, 30, 20));
  for (int k = 0; k < 4; k++)
    FillRect(p, 9, 18 + k * 3, 6 + int(Hash01(k, 0, 3) * 12), 1, Rgb(90, 250, 130));
  for (int k = 0; k < 5; k++)
    FillRect(p, 8 + k * 4, 32, 2, 2, k % 2 ? Rgb(240, 60, 40) : Rgb(250, 210, 60));
  for (int k = 0; k < 3; k++) FillRect(p, 8, 38 + k * 3, 22, 1, Rgb(60, 66, 76));
  return Finish(p, key);
}

TPicture Rubble() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(32, 14, key);
  for (int k = 0; k < 12; k++) {
    float x = 4 + Hash01(k, 1, 9) * 24, y = 8 + Hash01(k, 2, 9) * 4;
    ShadedBall(p, x, y, 1.5f + Hash01(k, 3, 9) * 2.5f,
               Mix(Rgb(120, 114, 104), Rgb(150, 140, 120), Hash01(k, 4, 9)));
  }
  for (int k = 0; k < 6; k++)
    DrawLine(p, 3.0f + k * 5, 13, 4.0f + k * 5 + (k % 2), 6, Rgb(70, 120, 50));
  return Finish(p, key);
}

TPicture HangingPlant() {
  TRgb key = kKeyCeiling;
  TPicture p = Canvas(32, 40, key);
  DrawLine(p, 16, 0, 8, 18, Rgb(140, 120, 90));
  DrawLine(p, 16, 0, 24, 18, Rgb(140, 120, 90));
  FillPolygon(p, {6, 18, 26, 18, 23, 26, 9, 26}, Rgb(160, 100, 60));
  for (int k = 0; k < 10; k++) {
    float x = 7 + k * 2, len = 6 + Hash01(k, 5, 2) * 12;
    // (k%3-1)*2 tilts the vines' ends by -2, 0 or +2 pixels in a repeating pattern.
    DrawLine(p, x, 20, x + (k % 3 - 1) * 2, 24 + len, Rgb(50, 120 + k * 6, 50), 2);
  }
  return Finish(p, key);
}

TPicture FuelTank() {
  TRgb key = kKeyFloor;
  TPicture p = Canvas(40, 56, key);
  ShadedCylinder(p, 20, 8, 52, 16, Rgb(90, 110, 80));
  FillEllipse(p, 20, 8, 16, 4, Rgb(110, 130, 96));
  ShadedCylinder(p, 20, 2, 8, 4, Rgb(80, 80, 84));
  FillRect(p, 8, 24, 24, 8, Rgb(220, 200, 60));
  FillRect(p, 10, 27, 20, 2, Rgb(40, 36, 30));
  for (int x : {6, 32}) FillRect(p, x, 50, 3, 6, Rgb(60, 60, 64));
  return Finish(p, key);
}

}  // namespace

std::vector<TNamedPicture> MakeDecorPictures() {
  std::vector<TPicture> d = {
      CeilingLamp(),  Chandelier(),   CageLamp(),    Bones(),         WoodBarrel(), RedDrum(),
      StonePillar(),  MarbleColumn(), PottedPlant(), Tree(),          Table(false), Table(true),
      ArmourStand(),  FloorLamp(),    WoodCrate(),   StackedCrates(), Well(),       Statue(),
      FlagPole(),     Vase(),         Sandbags(),    Chains(),        Console(),    Rubble(),
      HangingPlant(), FuelTank()};
  std::vector<TNamedPicture> out;
  // Names run from "da" to "dz" by list index. The loop count of 26 must equal the number of
  // entries in d.
  for (int i = 0; i < 26; i++) out.push_back({std::string("d") + char('a' + i), d[i]});
  return out;
}

namespace {

TPicture ItemCanvas() {
  return NewPicture(32, 32, kKeyFloor);
}

// Draws two crossing bars of length 2*arm. With thick=2 and arm=3, the horizontal bar covers
// cx-3..cx+2 and cy-1..cy, so an even thickness sits one pixel toward the top and left.
void RedCross(TPicture& p, int cx, int cy, int arm, int thick) {
  FillRect(p, cx - arm, cy - thick / 2, 2 * arm, thick, Rgb(210, 30, 30));
  FillRect(p, cx - thick / 2, cy - arm, thick, 2 * arm, Rgb(210, 30, 30));
}

TPicture ArmorVest() {
  TPicture p = ItemCanvas();
  TRgb vest = Rgb(70, 110, 70);
  FillPolygon(p, {6, 10, 12, 8, 16, 12, 20, 8, 26, 10, 27, 30, 5, 30}, vest);
  // The neck opening is painted back in the key colour, so it counts as empty background in the
  // outlined sprite.
  FillPolygon(p, {12, 8, 16, 12, 20, 8, 19, 6, 13, 6}, kKeyFloor);
  for (int y = 14; y < 30; y += 5) FillRect(p, 7, y, 18, 1, Shade(vest, 0.6f));
  FillRect(p, 15, 12, 2, 18, Shade(vest, 0.7f));
  FillRect(p, 8, 15, 5, 4, Rgb(200, 200, 190));
  return Finish(p, kKeyFloor);
}

TPicture WeaponItem(int weapon) {
  TPicture p = ItemCanvas();
  // At scale 0.66, the 48-unit weapon becomes about 32 pixels wide, filling the canvas. A 16-unit
  // height starting at y=19 ends near row 29.6.
  DrawWeaponSide(p, weapon, 0, 19, 0.66f);  // lying low on the floor
  return Finish(p, kKeyFloor);
}

TPicture AmmoClip() {
  TPicture p = ItemCanvas();
  FillPolygon(p, {12, 12, 18, 12, 20, 30, 14, 30}, Rgb(60, 62, 70));
  for (int k = 0; k < 3; k++)
    ShadedBall(p, 15 + k * 0.6f, 11.5f - k * 0.2f, 1.5f, Rgb(210, 170, 60));
  FillRect(p, 13, 14, 6, 1, Rgb(100, 104, 114));
  return Finish(p, kKeyFloor);
}

TPicture AmmoBox(TRgb box, TRgb mark) {
  TPicture p = ItemCanvas();
  ShadedBox(p, 4, 16, 22, 14, 6, box);
  FillRect(p, 8, 20, 14, 6, mark);
  for (int k = 0; k < 4; k++) FillRect(p, 9 + k * 3, 22, 2, 2, Shade(box, 0.5f));
  return Finish(p, kKeyFloor);
}

TPicture HealthVial() {
  TPicture p = ItemCanvas();
  ShadedCylinder(p, 16, 16, 30, 5, Rgb(60, 140, 230));
  FillRect(p, 14, 11, 4, 5, Rgb(200, 210, 220));
  FillRect(p, 13, 9, 6, 2, Rgb(200, 40, 40));
  RedCross(p, 16, 23, 3, 2);
  return Finish(p, kKeyFloor);
}

TPicture MedKit(int w, int h) {
  TPicture p = ItemCanvas();
  // Centres the kit horizontally and puts its bottom row at 30 (y+h-1). For 16x12 this gives x=8,
  // y=19, arm 4 and thickness 2. For 24x18 it gives x=4, y=13, arm 6 and thickness 3.
  int x = 16 - w / 2, y = 31 - h;
  ShadedBox(p, x, y, w, h, 5, Rgb(230, 230, 224));
  FillRect(p, 14, y - 4, 6, 2, Rgb(90, 90, 96));
  RedCross(p, 16, y + h / 2, std::min(w, h) / 3, std::max(2, h / 5));
  return Finish(p, kKeyFloor);
}

TPicture MegaPack() {
  TPicture p = ItemCanvas();
  ShadedBox(p, 3, 12, 26, 19, 6, Rgb(220, 180, 60));
  FillRect(p, 6, 15, 20, 13, Rgb(240, 240, 236));
  RedCross(p, 16, 21, 6, 4);
  Glow(p, 16, 20, 16, Rgb(255, 230, 120), 0.5f, kKeyFloor);
  return Finish(p, kKeyFloor);
}

TPicture Cartridges() {
  TPicture p = ItemCanvas();
  ShadedBox(p, 5, 20, 22, 10, 5, Rgb(90, 100, 60));
  for (int k = 0; k < 5; k++) {
    FillRect(p, 7 + k * 4, 10, 2, 10, Rgb(200, 160, 60));
    FillRect(p, 7 + k * 4, 8, 2, 2, Rgb(170, 110, 60));
  }
  return Finish(p, kKeyFloor);
}

TPicture FuelCan() {
  TPicture p = ItemCanvas();
  ShadedBox(p, 7, 11, 18, 20, 5, Rgb(190, 40, 30));
  FillRect(p, 10, 5, 10, 3, Rgb(60, 60, 64));
  FillRect(p, 21, 4, 3, 5, Rgb(60, 60, 64));
  DrawLine(p, 9, 14, 22, 28, Rgb(150, 30, 24), 2);
  DrawLine(p, 22, 14, 9, 28, Rgb(150, 30, 24), 2);
  return Finish(p, kKeyFloor);
}

TPicture Rockets() {
  TPicture p = ItemCanvas();
  for (int k = 0; k < 3; k++) {
    float x = 8 + k * 8;
    ShadedCylinder(p, x, 14, 30, 3, Rgb(100, 108, 70));
    FillPolygon(p, {x - 3, 14, x + 3, 14, x, 5}, Rgb(150, 150, 156));
    FillRect(p, int(x) - 3, 24, 6, 1, Rgb(200, 180, 60));
  }
  return Finish(p, kKeyFloor);
}

TPicture TeslaCell() {
  TPicture p = ItemCanvas();
  ShadedCylinder(p, 16, 10, 30, 7, Rgb(60, 70, 90));
  ShadedCylinder(p, 16, 13, 27, 5, Rgb(120, 200, 255));
  FillRect(p, 14, 6, 4, 4, Rgb(200, 160, 60));
  Glow(p, 16, 20, 14, Rgb(120, 180, 255), 0.6f, kKeyFloor);
  return Finish(p, kKeyFloor);
}

}  // namespace

std::vector<TNamedPicture> MakeItemPictures() {
  std::vector<TPicture> it = {ArmorVest(),
                              WeaponItem(2),
                              WeaponItem(3),
                              AmmoClip(),
                              AmmoBox(Rgb(110, 96, 60), Rgb(200, 170, 60)),
                              HealthVial(),
                              MedKit(16, 12),
                              MedKit(24, 18),
                              MegaPack(),
                              WeaponItem(4),
                              WeaponItem(5),
                              WeaponItem(6),
                              WeaponItem(7),
                              Cartridges(),
                              FuelCan(),
                              Rockets(),
                              TeslaCell()};
  std::vector<TNamedPicture> out;
  // Names run from it0 to it16 by index; weapons 2 and 3 land at it1 and it2, weapons 4 to 7 at
  // it9 to it12. The count of 17 must match the list.
  for (int i = 0; i < 17; i++) out.push_back({"it" + std::to_string(i), it[i]});
  return out;
}

namespace {

// Particles and puffs share one routine: soft-edged blobs on the key colour.
void Puff(TPicture& p, float cx, float cy, float r, TRgb c, TRgb key) {
  for (int y = int(cy - r); y <= int(cy + r); y++)
    for (int x = int(cx - r); x <= int(cx + r); x++) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d > 1 || x < 0 || y < 0 || x >= p.W || y >= p.H) continue;
      // The hash seed comes from the puff centre, so puffs at different places get different
      // ragged rims.
      float n = Hash01(x, y, int(cx * 7 + cy));
      // Only the outer quarter of the puff is thinned. A pixel is dropped when n > (1-d)*4: the
      // threshold is 0.96 at d=0.76 but only 0.4 at d=0.9, so the edge breaks up more toward the
      // outside.
      if (d > 0.75f && n > (1 - d) * 4) continue;  // ragged rim
      TRgb old = p.Px[size_t(y) * p.W + x];
      TRgb shaded = Shade(c, 1.15f - 0.45f * d + (n - 0.5f) * 0.2f);
      // Over background the shaded colour is written as is; over existing paint it is blended 70%
      // toward the new colour. The result is passed through AvoidKey in both cases.
      p.Px[size_t(y) * p.W + x] = AvoidKey(old == key ? shaded : Mix(old, shaded, 0.7f), key);
    }
}

TPicture BloodFrame(int m) {
  TRgb key = kKeyCentre;
  TPicture p = NewPicture(32, 32, key);
  for (int k = 0; k < 10; k++) {
    float a = Hash01(k, 1, 3) * 6.283f, speed = 3 + Hash01(k, 2, 3) * 9;
    // Droplets fly outward along a hashed angle. The distance grows with m+1 (0.45 horizontally,
    // 0.35 vertically), and the drop m*m*0.8 adds a fall.
    float x = 16 + std::cos(a) * speed * (m + 1) * 0.45f;
    float y = 16 + std::sin(a) * speed * (m + 1) * 0.35f + m * m * 0.8f;
    // The radius shrinks from 3.5 at m=0 to 1.7 at m=3 and is never below 1.
    Puff(p, x, y, std::max(1.0f, 3.5f - m * 0.6f), Rgb(170, 10, 10), key);
  }
  if (m == 0) Puff(p, 16, 16, 6, Rgb(200, 20, 16), key);
  PutPx(p, 0, 0, key);
  return p;
}

TPicture WallPuffFrame(int m) {
  TRgb key = kKeyCentre;
  TPicture p = NewPicture(32, 32, key);
  for (int k = 0; k < 6; k++) {
    float a = Hash01(k, 3, 4) * 6.283f;
    // Each of the six dust puffs drifts outward and up by m, grows by 1.2 per frame and is tinted
    // with the m/3.0 mix parameter.
    Puff(p, 16 + std::cos(a) * (2 + m * 2.5f), 16 + std::sin(a) * (2 + m * 2.0f) - m,
         3.0f + m * 1.2f, Mix(Rgb(200, 196, 180), Rgb(120, 116, 110), m / 3.0f), key);
  }
  if (m == 0) {
    // Only the first frame gets the bright flash and six spark pixels on a circle of radius 8.
    Puff(p, 16, 16, 4, Rgb(255, 230, 140), key);
    for (int k = 0; k < 6; k++)
      PutPx(p, 16 + int(std::cos(k * 1.05f) * 8), 16 + int(std::sin(k * 1.05f) * 8),
            Rgb(255, 210, 90));
  }
  PutPx(p, 0, 0, key);
  return p;
}

TPicture SpawnFrame(int m) {
  TRgb key = kKeyFloor;
  TPicture p = NewPicture(32, 64, key);
  // The beam narrows by 2.5 per frame: half-widths 12, 9.5, 7 and 4.5.
  float width = 12 - m * 2.5f;
  for (int y = 2; y < 64; y++)
    for (int x = 0; x < 32; x++) {
      float u = std::fabs(x + 0.5f - 16) / width;
      if (u > 1) continue;
      float flicker = Hash01(x, y / 3 + m * 5, 11);
      float v = (1 - u) * (0.6f + 0.4f * flicker);
      // Brightness falls off linearly from the axis and flickers per 3-row band. Pixels below 0.25
      // are left as background, which makes the beam's edges ragged.
      if (v < 0.25f) continue;
      PutPx(p, x, y, Mix(Rgb(40, 120, 255), Rgb(230, 250, 255), v));
    }
  for (int k = 0; k < 10; k++) {
    float x = 4 + Hash01(k, m, 12) * 24, y = 6 + Hash01(k, m + 9, 12) * 56;
    PutPx(p, int(x), int(y), Rgb(255, 255, 255));
    PutPx(p, int(x), int(y) + 1, Rgb(150, 200, 255));
  }
  FillEllipse(p, 16, 61, 14 - m * 2, 2.5f, Rgb(120, 200, 255));
  PutPx(p, 0, 0, key);
  return p;
}

// Fireball with a ragged rim: white-hot core, orange body, red edge; later
// frames cool into dark smoke with glowing embers.
TPicture ExplosionFrame(int m) {
  TRgb key = kKeyCentre;
  TPicture p = NewPicture(48, 48, key);
  float radius = 10 + m * 4;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 48; x++) {
      float dx = x + 0.5f - 24, dy = y + 0.5f - 24;
      float angle = std::atan2(dy, dx);
      // The angle is mapped to 0..32, the same value as the third argument, and m*8 as the second
      // coordinate gives each frame a different wobble. The rim then ranges from 0.7 to 1.15 times
      // the radius, which is 10, 14, 18 or 22.
      float wobble = TileNoise((angle + kPi) / (2 * kPi) * 32, float(m * 8), 32, 4, 21 + m);
      float rim = radius * (0.7f + 0.45f * wobble);
      float d = std::hypot(dx, dy) / rim;
      if (d >= 1) continue;
      // Heat is highest at the centre and scaled by 1.2-0.3m, with noise of ±0.2. At m=0 the core
      // reaches about 1.2 (white); at m=3 the scale is 0.3, so only noise can lift a pixel above
      // the 0.28 orange-red threshold, and the rest turns to smoke.
      float heat = (1 - d) * (1.2f - m * 0.3f) +
                   (TileNoise(float(x), float(y), 48, 4, 22 + m) - 0.5f) * 0.4f;
      TRgb c;
      if (heat > 0.75f)
        c = Rgb(255, 250, 210);
      else if (heat > 0.5f)
        c = Rgb(255, 200, 70);
      else if (heat > 0.28f)
        c = Rgb(240, 110, 24);
      else if (heat > 0.12f)
        c = Rgb(170, 50, 20);
      else
        c = Mix(Rgb(90, 80, 74), Rgb(50, 46, 44), std::min(1.0f, m / 3.0f + d * 0.3f));
      PutPx(p, x, y, AvoidKey(c, key));
    }
  PutPx(p, 0, 0, key);
  return p;
}

TPicture SmokeFrame(int m) {
  TRgb key = kKeyCentre;
  TPicture p = NewPicture(16, 16, key);
  TRgb c = Mix(Rgb(200, 196, 190), Rgb(110, 108, 106), m / 3.0f);
  // The puff rises half a pixel per frame and grows from radius 3 to 6.9. Only frame 0 adds the
  // orange spark.
  Puff(p, 8, 8 - m * 0.5f, 3 + m * 1.3f, c, key);
  if (m == 0) Puff(p, 8, 8, 2, Rgb(255, 200, 90), key);
  PutPx(p, 0, 0, key);
  return p;
}

TPicture FlameFrame(int n) {
  TRgb key = kKeyCentre;
  TPicture p = NewPicture(32, 32, key);
  for (int k = 0; k < 16; k++) {
    float x = 16 + (Hash01(k, n, 31) - 0.5f) * 16, y = 10 + Hash01(k, n + 3, 31) * 16;
    // Heat is (y-6)/22, so a blob at y=10 mixes at 0.18 and one at y=26 at about 0.91. The mix
    // weight rises toward the bottom of the flame.
    float heat = (y - 6) / 22;
    Puff(p, x, y, 3 + Hash01(k, 7, 31) * 4, Mix(Rgb(255, 70, 10), Rgb(255, 220, 90), heat), key);
  }
  Puff(p, 16, 20, 5, Rgb(255, 250, 200), key);
  PutPx(p, 0, 0, key);
  return p;
}

// Rocket seen from 8 directions; 0 looks at its tail, 4 at its nose, 2 shows
// it flying towards the left of the screen, 6 towards the right.
TPicture RocketView(int k) {
  TRgb key = kKeyCentre;
  TPicture p = NewPicture(32, 16, key);
  TRgb body = Rgb(110, 116, 80), warhead = Rgb(150, 150, 156);
  if (k == 0 || k == 4) {
    ShadedBall(p, 16, 8, 5, body);
    if (k == 0) {
      FillEllipse(p, 16, 8, 3, 3, Rgb(255, 200, 80));
      FillEllipse(p, 16, 8, 1.5f, 1.5f, Rgb(255, 255, 220));
    } else {
      ShadedBall(p, 16, 8, 3.5f, warhead);
    }
    DrawLine(p, 10, 8, 22, 8, Shade(body, 0.6f));
  } else {
    bool left = k <= 3;
    // Frames 2 and 6 show the full side (half-length 12), while the oblique views use 7. left is
    // true for frames 1 to 3, where the nose is on the left side.
    float len = (k == 2 || k == 6) ? 12 : 7;
    bool nearNose = k == 3 || k == 5;  // front three-quarter view
    float tail = left ? 16 + len : 16 - len, nose = left ? 16 - len : 16 + len;
    ShadedTube(p, std::min(tail, nose), std::max(tail, nose), 8, 2.5f, body);
    FillEllipse(p, nose, 8, nearNose ? 4 : 3, 3, warhead);
    FillPolygon(p, {tail, 4, tail + (left ? -4 : 4), 8, tail, 12}, Shade(body, 0.7f));
    // Three-quarter views from the front hide the exhaust, so only the tail-facing oblique and
    // side views get the flame puff.
    if (!nearNose) Puff(p, tail + (left ? 2 : -2), 8, 2.5f, Rgb(255, 210, 90), key);
  }
  PutPx(p, 0, 0, key);
  return p;
}

TPicture GibFrame(int m) {
  TRgb key = kKeyFloor;
  TPicture p = NewPicture(48, 64, key);
  for (int k = 0; k < 9; k++) {
    float a = -1.57f + (Hash01(k, 1, 41) - 0.5f) * 2.6f;
    float v = 10 + Hash01(k, 2, 41) * 12;
    float t = m / 4.0f;
    float x = 24 + std::cos(a) * v * t * 1.6f;
    // Each gib follows a ballistic path with t = m/4: an outward speed along an angle near -1.57
    // (up, ±1.3 radians) plus the fall 70t². At m=4 the fall alone adds 70, so the clamps keep
    // each gib inside the canvas, resting near rows 57..60.
    float y = 34 + std::sin(a) * v * t * 2.2f + 70 * t * t;
    y = std::min(y, 60.0f - Hash01(k, 3, 41) * 3);
    x = std::clamp(x, 6.0f, 42.0f);
    // Frame 0 ignores the flight path and packs the gibs into a cluster around (24, 30) behind a
    // blood puff.
    if (m == 0) x = 24 + (Hash01(k, 4, 41) - 0.5f) * 14, y = 30 + (Hash01(k, 5, 41) - 0.5f) * 22;
    TRgb c = k % 3 == 0 ? Rgb(226, 206, 186) : k % 3 == 1 ? Rgb(150, 24, 20) : Rgb(190, 70, 70);
    ShadedBall(p, x, y, 2.5f + Hash01(k, 7, 41) * 2, c);
  }
  if (m >= 3) FillEllipse(p, 24, 61, 16, 2.5f, Rgb(120, 0, 0));
  if (m == 0) Puff(p, 24, 30, 12, Rgb(190, 20, 16), key);
  // Unlike the other effect frames, gib frames go through Finish and therefore get an outline.
  return Finish(p, key);
}

}  // namespace

std::vector<TNamedPicture> MakeEffectPictures() {
  std::vector<TNamedPicture> out;
  // Names combine the effect prefix with the frame index, for example e3_0 to e3_3 for the
  // explosion frames.
  for (int m = 0; m < 4; m++) out.push_back({"e0_" + std::to_string(m), BloodFrame(m)});
  for (int m = 0; m < 4; m++) out.push_back({"e1_" + std::to_string(m), WallPuffFrame(m)});
  for (int m = 0; m < 4; m++) out.push_back({"e2_" + std::to_string(m), SpawnFrame(m)});
  for (int m = 0; m < 4; m++) out.push_back({"e3_" + std::to_string(m), ExplosionFrame(m)});
  for (int m = 0; m < 4; m++) out.push_back({"e4_" + std::to_string(m), SmokeFrame(m)});
  for (int n = 0; n < 3; n++) out.push_back({"flame_" + std::to_string(n), FlameFrame(n)});
  for (int k = 0; k < 8; k++) out.push_back({"rocket_" + std::to_string(k), RocketView(k)});
  for (int m = 0; m < 5; m++) out.push_back({"meat_" + std::to_string(m), GibFrame(m)});
  return out;
}

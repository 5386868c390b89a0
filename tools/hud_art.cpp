/*
 * Draws the screen pictures: the status bar, the player faces, weapon icons, first-person guns,
 * team badges and editor tool icons. Most of them start filled with the floor key colour and are
 * drawn with the picture.h shapes. They then get a dark edge from OutlineSprite and have their
 * top-left pixel reset to the key. Gun dispatches through a table of per-weapon functions that
 * share the Beam, Hand and MuzzleFlash helpers. MakeHudPictures is the entry point and fixes the
 * names and order of the output.
 */
#include "tools/hud_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/figure_art.h"
#include "tools/font_art.h"
#include "tools/shapes.h"

namespace {

// This colour marks empty background; OutlineSprite treats it as outside the artwork.
const TRgb kKey = kKeyFloor;
const TRgb kLine = Rgb(24, 20, 18);
const TRgb kDisplay = Rgb(22, 18, 16);  // the HUD digits' own background

// Fills the rectangle, then draws a one-pixel frame outside it: dark on top and left, light on
// bottom and right, so the area looks sunk into the panel.
void Recess(TPicture& p, int x, int y, int w, int h, TRgb inside) {
  FillRect(p, x, y, w, h, inside);
  FillRect(p, x - 1, y - 1, w + 2, 1, Rgb(30, 30, 28));
  FillRect(p, x - 1, y - 1, 1, h + 2, Rgb(30, 30, 28));
  FillRect(p, x - 1, y + h, w + 2, 1, Rgb(120, 122, 112));
  FillRect(p, x + w, y - 1, 1, h + 2, Rgb(120, 122, 112));
}

TPicture HudPanel() {
  TPicture p = NewPicture(320, 32, 0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 320; x++) {
      // Tileable noise with a 64-pixel period, plus hashed streaks that change every 9 pixels
      // along a row, gives a brushed look. The brightness factor ranges from 0.85 to just under
      // 1.21.
      float n = TileFbm(float(x), float(y), 64, 16, 90);
      float brushed = Hash01(x / 9, y, 91) * 0.06f;
      PutPx(p, x, y, Shade(Rgb(76, 80, 70), 0.85f + n * 0.3f + brushed));
    }
  // Light top rows and a dark bottom row and sides bevel the whole bar outward.
  FillRect(p, 0, 0, 320, 1, Rgb(140, 144, 130));
  FillRect(p, 0, 1, 320, 1, Rgb(110, 114, 100));
  FillRect(p, 0, 31, 320, 1, Rgb(30, 30, 28));
  for (int x : {0, 319}) FillRect(p, x, 0, 1, 32, Rgb(40, 40, 38));
  struct TBox {
    int RightX;
    const char* Label;
  };
  for (TBox b : {TBox{40, "FRAGS"}, TBox{80, "HEALTH"}, TBox{128, "ARMOR"}, TBox{213, "AMMO"}}) {
    // Each display recess spans RightX - 33 to RightX + 1, so its middle is near RightX - 15,
    // where the label is centred.
    Recess(p, b.RightX - 33, 13, 35, 17, kDisplay);
    // Thin labels advance 6 pixels per letter, and the last letter's trailing column is dropped;
    // "HEALTH", for example, is 35 pixels wide.
    int labelW = int(std::string(b.Label).size()) * 6 - 1;
    // A dark copy is drawn one pixel right and down before the light text, forming a drop shadow.
    DrawLabel(p, b.RightX - 15 - labelW / 2 + 1, 4, b.Label, Rgb(30, 30, 26), 1, true);
    DrawLabel(p, b.RightX - 15 - labelW / 2, 3, b.Label, Rgb(226, 214, 160), 1, true);
  }
  Recess(p, 145, 2, 34, 29, Rgb(40, 42, 38));   // face
  Recess(p, 236, 12, 20, 18, Rgb(44, 46, 42));  // team icon
  Recess(p, 260, 2, 58, 9, Rgb(34, 36, 32));    // weapon list
  Recess(p, 262, 13, 56, 17, Rgb(44, 46, 42));  // weapon icon
  // Each rivet is a light pixel with a dark pixel diagonally below-right, at the top and bottom of
  // each listed column.
  for (int x : {4, 88, 136, 186 + 36, 316})
    for (int y : {4, 27}) {
      PutPx(p, x, y, Rgb(170, 172, 160));
      PutPx(p, x + 1, y + 1, Rgb(40, 40, 36));
    }
  return p;
}

// Face of the player: 7 health bands (0 healthy .. 6 nearly dead) with three
// looks (left, ahead, right); band -1 is the dead face, -2 the grin.
TPicture Face(int band, int look) {
  TPicture p = NewPicture(32, 30, kKey);
  bool dead = band == -1, grin = band == -2;
  // Dead and grinning faces count as hurt 0, so they get no bruise, drooping lids, clenched teeth
  // or hurt-based blood.
  int hurt = std::max(0, band);
  // Skin shifts across the bands; band 3, for example, lies halfway between the two tones.
  TRgb skin = dead ? Rgb(150, 150, 130) : Mix(Rgb(226, 174, 134), Rgb(196, 150, 130), hurt / 6.0f);
  // The face is drawn three times: full size, then a darker patch offset down-right, then a
  // slightly smaller face on top. This leaves only a dark crescent on the lower right.
  FillEllipse(p, 16, 18, 10, 11.5f, skin);
  FillEllipse(p, 19, 20, 6, 8, Shade(skin, 0.9f));
  FillEllipse(p, 16, 18, 8.5f, 10, skin);
  // Ears and chin strap.
  FillEllipse(p, 6, 18, 2, 3, Shade(skin, 0.85f));
  FillEllipse(p, 26, 18, 2, 3, Shade(skin, 0.8f));
  DrawLine(p, 7, 15, 10, 28, Rgb(70, 56, 36));
  DrawLine(p, 25, 15, 22, 28, Rgb(60, 48, 30));
  // Helmet.
  TRgb helmet = Rgb(96, 104, 70);
  for (int y = 0; y < 13; y++)
    for (int x = 0; x < 32; x++) {
      // The dome is the part of an ellipse centred at (16, 11) with radii 14 and 10 that falls in
      // rows 0..12. Brightness rises toward the upper left, from 0.7 up to about 1.22.
      float u = (x + 0.5f - 16) / 14, v = (y + 0.5f - 11) / 10;
      if (u * u + v * v > 1) continue;
      PutPx(p, x, y, Shade(helmet, 0.7f + 0.6f * std::max(0.0f, -0.5f * u - 0.7f * v)));
    }
  FillRect(p, 2, 11, 28, 2, Shade(helmet, 0.6f));
  // Eyes.
  int dx = look - 1;
  for (int side : {-1, 1}) {
    int ex = 16 + side * 5;
    if (dead) {
      DrawLine(p, float(ex - 2), 15, float(ex + 1), 18, Rgb(40, 20, 20));
      DrawLine(p, float(ex + 1), 15, float(ex - 2), 18, Rgb(40, 20, 20));
      continue;
    }
    FillRect(p, ex - 2, 15, 4, 3, Rgb(240, 236, 226));
    // From band 5 the top row of each eye is covered by a lid.
    if (hurt >= 5) FillRect(p, ex - 2, 15, 4, 1, Shade(skin, 0.7f));  // drooping lids
    FillRect(p, ex - 1 + dx, 16, 2, 2, Rgb(50, 70, 110));
    FillRect(p, ex - 2, 14, 4, 1, Rgb(90, 60, 40));  // brow
    // From band 3 a purple bruise covers the right eye.
    if (hurt >= 3 && side == 1)
      FillEllipse(p, float(ex), 17, 3, 2.5f, Mix(skin, Rgb(120, 60, 110), 0.45f));
  }
  FillRect(p, 15, 18, 2, 4, Shade(skin, 0.78f));  // nose
  // Mouth.
  if (grin) {
    FillEllipse(p, 16, 24.5f, 6, 2.5f, Rgb(110, 30, 30));
    FillRect(p, 11, 23, 10, 2, Rgb(250, 250, 240));
    for (int x = 12; x < 21; x += 2) PutPx(p, x, 24, Rgb(180, 170, 160));
  } else if (dead) {
    FillRect(p, 13, 25, 6, 2, Rgb(80, 30, 30));
  } else {
    // The mouth corners sink by hurt/2 pixels, capped at 2; band 5, for example, sinks them 2
    // pixels.
    int droop = std::min(2, hurt / 2);
    FillRect(p, 13, 24, 6, 1, Rgb(120, 60, 50));
    PutPx(p, 12, 24 + droop, Rgb(120, 60, 50));
    PutPx(p, 19, 24 + droop, Rgb(120, 60, 50));
    if (hurt >= 4) FillRect(p, 14, 25, 4, 1, Rgb(250, 240, 230));  // clenched teeth
  }
  // Blood grows with each band.
  for (int k = 0; k < hurt + (dead ? 6 : 0); k++) {
    // Streak k is hashed from k alone, so band b draws the first b streaks and each band keeps
    // every streak of the bands below. Dead faces draw six.
    float x = 8 + Hash01(k, 1, 33) * 16, y = 12 + Hash01(k, 2, 33) * 4;
    DrawLine(p, x, y, x + (Hash01(k, 3, 33) - 0.5f) * 2, y + 4 + Hash01(k, 4, 33) * 8,
             Rgb(170, 10, 10), 1.5f);
  }
  OutlineSprite(p, kKey, kLine);
  // OutlineSprite never writes the corner, and this call keeps the corner as the key even where
  // drawing covered it.
  PutPx(p, 0, 0, kKey);
  return p;
}

// First-person weapons: a shaded trapezoid from a wide base down at the
// bottom of the picture to a narrow muzzle further up.
void Beam(TPicture& p, float bx, float by, float bw, float tx, float ty, float tw, TRgb c) {
  // Rows run from the muzzle at ty down to the base at by, with t going from 0 at the muzzle to 1
  // at the base. The max keeps the divisor at least 1 when the height is zero or reversed.
  for (int y = int(ty); y < int(by); y++) {
    float t = (y - ty) / std::max(1.0f, by - ty);
    float cx = tx + (bx - tx) * t, w = tw + (bw - tw) * t;
    for (int x = int(cx - w / 2); x <= int(cx + w / 2); x++) {
      // u runs from -1 to 1 across the row. Brightness peaks at 1.25 in the middle like a cylinder
      // and leans brighter on the left. The added 0.01 keeps the division finite for zero width.
      float u = (x + 0.5f - cx) / (w / 2 + 0.01f);
      PutPx(p, x, y, Shade(c, 0.55f + 0.7f * std::sqrt(std::max(0.0f, 1 - u * u)) - 0.25f * u));
    }
  }
}

void Hand(TPicture& p, float x, float y, float scale) {
  TRgb sleeve = Rgb(110, 104, 74), skin = Rgb(222, 172, 132);
  // The sleeve sits below and right of the hand, and three darker lines mark the fingers.
  FillEllipse(p, x + 4 * scale, y + 14 * scale, 9 * scale, 10 * scale, sleeve);
  FillEllipse(p, x, y, 8 * scale, 7 * scale, skin);
  for (int k = 0; k < 3; k++)
    DrawLine(p, x - 6 * scale, y - 3 * scale + k * 3 * scale, x + 2 * scale,
             y - 3 * scale + k * 3 * scale, Shade(skin, 0.75f));
}

void MuzzleFlash(TPicture& p, float x, float y, float r) {
  for (int k = 0; k < 8; k++) {
    // The spikes are about 45 degrees apart. Each is a triangle from the centre out to 1.6 r, then
    // back through a point at 0.5 r turned 0.3 radians further. The core ellipses are drawn over
    // all of them.
    float a = k * 0.785f + 0.3f;
    FillPolygon(p,
                {x, y, x + std::cos(a) * r * 1.6f, y + std::sin(a) * r * 1.6f,
                 x + std::cos(a + 0.3f) * r * 0.5f, y + std::sin(a + 0.3f) * r * 0.5f},
                Rgb(255, 190, 60));
  }
  FillEllipse(p, x, y, r, r * 0.8f, Rgb(255, 230, 120));
  FillEllipse(p, x, y, r * 0.5f, r * 0.4f, Rgb(255, 255, 230));
}

// First-person weapons, one per weapon number; the knife thrusts forward when
// attacking, the guns kick back and flash.
void GunKnife(TPicture& p, bool firing) {
  const TRgb dark = Rgb(44, 46, 52);
  const TRgb wood = Rgb(130, 84, 44);
  // Firing raises the tip from 16 to 4 and the base from 50 to 40, and leans the point 8 pixels
  // left, so the knife reads as a thrust.
  float tip = firing ? 4 : 16, base = firing ? 40 : 50;
  FillPolygon(
      p,
      {54, base, 62, base, 60 - (firing ? 8.0f : 0.0f), tip + 6, 56 - (firing ? 8.0f : 0.0f), tip},
      Rgb(200, 206, 216));
  DrawLine(p, 55, base - 1, 55 - (firing ? 8.0f : 0.0f), tip + 3, Rgb(245, 248, 255));
  FillRect(p, 50, int(base), 16, 4, dark);
  Beam(p, 60, 64, 10, 58, base + 4, 7, wood);
  Hand(p, 60, firing ? 50 : 58, 1.0f);
}

void GunPistol(TPicture& p, bool firing) {
  const TRgb metal = Rgb(74, 78, 88);
  const TRgb dark = Rgb(44, 46, 52);
  // kick lowers the whole gun by 3 pixels when firing, while the flash keeps a fixed position just
  // above the idle muzzle.
  const int kick = firing ? 3 : 0;
  Beam(p, 48, 58 + kick, 14, 48, 24 + kick, 9, metal);
  FillRect(p, 44, 22 + kick, 9, 5, dark);
  FillRect(p, 47, 20 + kick, 3, 3, dark);
  Hand(p, 48, 56 + kick, 1.0f);
  if (firing) MuzzleFlash(p, 48, 19, 9);
}

void GunMp40(TPicture& p, bool firing) {
  const TRgb metal = Rgb(74, 78, 88);
  const TRgb dark = Rgb(44, 46, 52);
  const int kick = firing ? 3 : 0;
  Beam(p, 50, 64, 16, 48, 30 + kick, 10, metal);
  Beam(p, 48, 32 + kick, 5, 48, 10 + kick, 4, dark);
  FillRect(p, 30, 40 + kick, 12, 6, dark);  // magazine sticking out to the side
  Hand(p, 34, 48 + kick, 0.8f);
  Hand(p, 58, 58 + kick, 1.0f);
  if (firing) MuzzleFlash(p, 48, 8, 9);
}

void GunChaingun(TPicture& p, bool firing) {
  const TRgb metal = Rgb(74, 78, 88);
  const TRgb dark = Rgb(44, 46, 52);
  const int kick = firing ? 3 : 0;
  Beam(p, 48, 64, 34, 48, 26 + kick, 24, metal);
  for (int k = 0; k < 3; k++) {
    // Firing shifts each barrel 2 pixels sideways, and the 0.8 factor draws the three barrels
    // together toward their tops.
    float off = (k - 1) * 7 + (firing ? 2.0f : 0.0f);
    Beam(p, 48 + off, 30 + kick, 6, 48 + off * 0.8f, 6 + kick, 5, dark);
    FillEllipse(p, 48 + off * 0.8f, 6 + kick, 2.5f, 1.5f, Rgb(20, 20, 24));
  }
  FillRect(p, 66, 44, 12, 10, Rgb(180, 150, 60));
  Hand(p, 30, 56, 1.0f);
  Hand(p, 68, 58, 1.0f);
  if (firing) MuzzleFlash(p, 48, 5, 12);
}

void GunRifle(TPicture& p, bool firing) {
  const TRgb dark = Rgb(44, 46, 52);
  const TRgb wood = Rgb(130, 84, 44);
  const int kick = firing ? 3 : 0;
  Beam(p, 52, 64, 18, 49, 30 + kick, 8, wood);
  Beam(p, 49, 34 + kick, 5, 48, 4 + kick, 3, dark);
  Beam(p, 54, 44 + kick, 9, 53, 24 + kick, 7, Rgb(34, 34, 38));  // scope
  FillEllipse(p, 53, 24 + kick, 3.5f, 2, Rgb(90, 140, 200));
  Hand(p, 40, 50 + kick, 0.85f);
  // The rear hand is not moved by kick.
  Hand(p, 62, 60, 1.0f);
  if (firing) MuzzleFlash(p, 48, 4, 8);
}

void GunFlamethrower(TPicture& p, bool firing) {
  const TRgb metal = Rgb(74, 78, 88);
  const TRgb dark = Rgb(44, 46, 52);
  // The tank is drawn first, so the barrel overlaps it.
  ShadedCylinder(p, 68, 34, 64, 10, Rgb(110, 120, 60));
  Beam(p, 50, 64, 14, 48, 22, 7, metal);
  FillRect(p, 44, 18, 8, 5, dark);
  if (firing) {
    // Far, cooler puffs first so the hot jet at the nozzle stays on top.
    for (int k = 11; k >= 0; k--) {
      // Puff 0 sits at the nozzle and puff 11 about 15 pixels higher. Farther puffs grow, redden
      // and swing sideways by a sine of k.
      float t = k / 11.0f;
      FillEllipse(p, 48 + std::sin(k * 1.7f) * 4 * t, 16 - t * 15, 3 + t * 9, 2.5f + t * 4,
                  Mix(Rgb(255, 236, 140), Rgb(230, 70, 16), t));
    }
    FillEllipse(p, 48, 14, 2.5f, 4, Rgb(255, 255, 220));
  } else {
    FillEllipse(p, 48, 16, 2.5f, 3, Rgb(80, 140, 255));  // pilot light
  }
  Hand(p, 40, 56, 0.9f);
}

void GunPanzerfaust(TPicture& p, bool firing) {
  Beam(p, 56, 64, 14, 52, 30, 11, Rgb(96, 104, 62));
  // The idle picture shows the warhead; the firing picture shows an empty bore plus six smoke
  // puffs at hashed positions.
  if (!firing) {
    FillPolygon(p, {44, 32, 60, 32, 58, 14, 52, 6, 46, 14}, Rgb(80, 86, 54));
    FillRect(p, 47, 14, 10, 2, Rgb(60, 64, 40));
  } else {
    FillEllipse(p, 52, 30, 5, 3, Rgb(20, 20, 20));
    for (int k = 0; k < 6; k++)
      FillEllipse(p, 40 + Hash01(k, 1, 61) * 24, 10 + Hash01(k, 2, 61) * 18, 6, 5,
                  Rgb(190, 186, 176));
  }
  FillRect(p, 60, 44, 6, 4, Rgb(200, 40, 30));  // trigger flap
  Hand(p, 44, 54, 0.9f);
  Hand(p, 66, 60, 1.0f);
}

void GunTeslagun(TPicture& p, bool firing) {
  const TRgb metal = Rgb(74, 78, 88);
  const int kick = firing ? 3 : 0;
  Beam(p, 48, 64, 24, 48, 44, 18, metal);
  for (int k = 0; k < 4; k++) {
    // Four coil rings stack upward, each one pixel narrower than the last; kick moves the rings
    // and the ball but not the body.
    float y = 44 - k * 5 + kick;
    FillEllipse(p, 48, y, 9 - k, 2.5f, Rgb(200, 150, 70));
    FillEllipse(p, 48, y, 6 - k, 1.2f, Rgb(110, 76, 40));
  }
  ShadedBall(p, 48, 24 + kick, 5, Rgb(140, 200, 255));
  if (firing) {
    for (int bolt = 0; bolt < 2; bolt++) {
      float x = 48, y = 20;
      for (int s = 0; s < 7; s++) {
        // Each bolt climbs from (48, 20) in seven 3-pixel steps, jumping sideways by up to 11
        // pixels at hashed points. Bolt 0 is whiter and 2 wide; bolt 1 is bluer and 1 wide.
        float nx = 48 + (Hash01(s, bolt, 71) - 0.5f) * 22, ny = y - 3;
        DrawLine(p, x, y, nx, ny, bolt ? Rgb(150, 190, 255) : Rgb(235, 245, 255), 2 - bolt);
        x = nx, y = ny;
      }
    }
    Glow(p, 48, 24, 14, Rgb(120, 170, 255), 0.9f, kKey);
  }
  Hand(p, 30, 56, 0.9f);
  Hand(p, 66, 58, 1.0f);
}

using TGunArt = void (*)(TPicture& p, bool firing);

TPicture Gun(int weapon, bool firing) {
  static const TGunArt kArt[8] = {GunKnife, GunPistol,       GunMp40,        GunChaingun,
                                  GunRifle, GunFlamethrower, GunPanzerfaust, GunTeslagun};
  TPicture p = NewPicture(96, 64, kKey);
  // Weapon numbers outside 0..7 are clamped, so they draw the knife or the tesla gun.
  kArt[std::clamp(weapon, 0, 7)](p, firing);
  OutlineSprite(p, kKey, kLine);
  PutPx(p, 0, 0, kKey);
  return p;
}

TPicture WeaponIcon(int weapon) {
  TPicture p = NewPicture(48, 20, kKey);
  DrawWeaponSide(p, weapon, 0, 1, 1.0f);
  OutlineSprite(p, kKey, kLine);
  PutPx(p, 0, 0, kKey);
  return p;
}

TPicture TeamIcon(int team) {
  TPicture p = NewPicture(16, 16, kKey);
  TRgb c = TeamUniform(team);
  // The shield is a pentagon whose left half is filled again in a lighter shade.
  FillPolygon(p, {1, 1, 15, 1, 15, 8, 8, 15, 1, 8}, c);
  FillPolygon(p, {1, 1, 8, 1, 8, 15, 1, 8}, Shade(c, 1.2f));
  TRgb mark = team == 3 ? Rgb(60, 60, 70) : Rgb(250, 250, 240);
  // Teams 0, 1 and 2 get one, two and three chevrons spaced 3 pixels apart. Team 3 gets three dark
  // ones plus a dot.
  for (int k = 0; k <= std::min(team, 2); k++)
    DrawLine(p, 4, 4.0f + k * 3, 8, 7.0f + k * 3, mark),
        DrawLine(p, 8, 7.0f + k * 3, 12, 4.0f + k * 3, mark);
  if (team == 3) FillEllipse(p, 8, 6, 2, 2, mark);
  OutlineSprite(p, kKey, kLine);
  PutPx(p, 0, 0, kKey);
  return p;
}

TPicture EditorIcon(int n) {
  // Editor icons are opaque: they have a grey background, no key colour and no outline.
  TPicture p = NewPicture(32, 32, Rgb(44, 48, 56));
  FrameRect(p, 0, 0, 32, 32, Rgb(90, 96, 110));
  const TRgb ink = Rgb(230, 230, 220);
  switch (n) {
    case 0:  // open a map: folder
      FillPolygon(p, {4, 9, 12, 9, 14, 12, 28, 12, 28, 26, 4, 26}, Rgb(220, 180, 70));
      FillPolygon(p, {4, 26, 8, 15, 31, 15, 28, 26}, Rgb(240, 204, 100));
      break;
    case 1:  // save: floppy disk
      FillRect(p, 5, 5, 22, 22, Rgb(60, 90, 170));
      FillRect(p, 10, 5, 12, 8, Rgb(200, 204, 210));
      FillRect(p, 18, 6, 3, 6, Rgb(60, 90, 170));
      FillRect(p, 9, 17, 14, 10, Rgb(240, 240, 236));
      break;
    case 2:  // shift columns
      DrawLine(p, 5, 16, 27, 16, ink, 2);
      FillPolygon(p, {3, 16, 10, 10, 10, 22}, ink);
      FillPolygon(p, {29, 16, 22, 10, 22, 22}, ink);
      break;
    case 3:  // shift rows
      DrawLine(p, 16, 5, 16, 27, ink, 2);
      FillPolygon(p, {16, 3, 10, 10, 22, 10}, ink);
      FillPolygon(p, {16, 29, 10, 22, 22, 22}, ink);
      break;
    // Any n of 4 or more draws the grid.
    default:  // grid lines
      for (int k = 6; k <= 26; k += 5) {
        FillRect(p, k, 6, 1, 21, ink);
        FillRect(p, 6, k, 21, 1, ink);
      }
      break;
  }
  return p;
}

}  // namespace

std::vector<TNamedPicture> MakeHudPictures() {
  std::vector<TNamedPicture> out;
  // Weapon names count from 1, while the art functions count from 0.
  for (int n = 1; n <= 8; n++) out.push_back({"hud_w" + std::to_string(n), WeaponIcon(n - 1)});
  for (int n = 1; n <= 8; n++)
    for (int m = 0; m <= 1; m++)
      out.push_back({"hud_g" + std::to_string(n) + "_" + std::to_string(m), Gun(n - 1, m == 1)});
  for (int n = 0; n <= 3; n++) out.push_back({"hud_team_" + std::to_string(n), TeamIcon(n)});
  // h0 to h20 step through band n/3 and look n%3; for example, h7 is band 2 looking ahead.
  for (int n = 0; n <= 20; n++) out.push_back({"h" + std::to_string(n), Face(n / 3, n % 3)});
  out.push_back({"h21", Face(-1, 1)});
  out.push_back({"h22", Face(-2, 1)});
  out.push_back({"hudpanel", HudPanel()});
  for (int n = 0; n <= 4; n++) out.push_back({"editor_ico" + std::to_string(n), EditorIcon(n)});
  return out;
}

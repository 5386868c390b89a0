/*
 * Builds the procedural wall textures, each a 64x64 picture made from seeded noise and hash calls
 * into the picture library. Block-style walls pass a layout function, which maps a texel to its
 * block cell, to PaintBlocks; PaintBlocks draws the mortar, a per-block tint, grain and bevels.
 * Other painters write texels directly or decorate a base picture from an earlier painter.
 * MakeWallPictures calls every painter with fixed colours and seeds and names the results in a
 * fixed order, so equal inputs give equal output.
 */
#include "tools/wall_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Width and height of every texture; the loops and the modulo wraps in the layouts use it.
constexpr int kSize = 64;

// One cell of a block layout: which block a texel belongs to and where in it.
struct TBlockCell {
  // Block key, built as course-or-row * 64 + column; columns stay below 64, so keys cannot
  // collide, and PaintBlocks hashes it for the block's constant tint.
  int Id;
  // LocalX/LocalY run from 0 to BlockW-1/BlockH-1 inside the block; BlockW/BlockH let PaintBlocks
  // find the block's last texel for the dark bevel.
  int LocalX, LocalY, BlockW, BlockH;
};

using TLayout = std::function<TBlockCell(int x, int y)>;

// Running bond: courses of height h, blocks of width w, every other course
// shifted by half a block. w and h divide 64 so the pattern tiles.
TLayout RunningBond(int w, int h) {
  // Example with w=16, h=8, x=60, y=10: course 1, sx=(60+8)%64=4, Id=64, local (4,2). The %kSize
  // wraps a shifted block across the right edge, which only lines up when w divides 64.
  return [w, h](int x, int y) {
    int course = y / h;
    int sx = (x + (course % 2) * (w / 2)) % kSize;
    return TBlockCell{course * 64 + sx / w, sx % w, y % h, w, h};
  };
}

// Unshifted layout, e.g. cell 32 at (40,20) gives Id 1 and local (8,20).
TLayout Grid(int w, int h) {
  return [w, h](int x, int y) { return TBlockCell{(y / h) * 64 + x / w, x % w, y % h, w, h}; };
}

// Fills blocks with a tinted, grainy colour, bevelled edges and mortar joints.
void PaintBlocks(TPicture& p, const TLayout& layout, TRgb base, TRgb mortar, int joint, float tint,
                 float grain, int seed) {
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      TBlockCell b = layout(x, y);
      float n = TileFbm(float(x), float(y), kSize, 16, seed);
      // Mortar takes the first `joint` columns and rows of each block; a block's right and bottom
      // edges meet the next block's mortar, so each gap is drawn once. Mortar is checked first, so
      // bevels never land on it.
      if (b.LocalX < joint || b.LocalY < joint) {
        // Mortar brightness varies from 0.8 to 1.2 for noise values of 0 to 1.
        PutPx(p, x, y, Shade(mortar, 0.8f + 0.4f * n));
        continue;
      }
      // Constant for the whole block, e.g. tint 0.35 gives a factor between 0.825 and 1.175.
      float t = 1 + (Hash01(b.Id, 7, seed) - 0.5f) * tint;
      // Mixes smooth noise with per-texel hash speckle at 35% of the grain strength.
      float g = 1 + (n - 0.5f) * grain + (Hash01(x, y, seed + 1) - 0.5f) * grain * 0.35f;
      float bevel = 1;
      // The first texel after the joint is lit. The far-edge test below runs second, so a texel
      // that matches both tests gets the dark 0.68.
      if (b.LocalX == joint || b.LocalY == joint) bevel = 1.22f;
      if (b.LocalX == b.BlockW - 1 || b.LocalY == b.BlockH - 1) bevel = 0.68f;
      PutPx(p, x, y, Shade(base, t * g * bevel));
    }
}

// A 2x2 stud lit from the top-left: bright corner, mid-tone sides, dark lower-right.
void Rivet(TPicture& p, int x, int y, TRgb c) {
  PutPx(p, x, y, Shade(c, 1.5f));
  PutPx(p, x + 1, y, Shade(c, 1.1f));
  PutPx(p, x, y + 1, Shade(c, 1.1f));
  PutPx(p, x + 1, y + 1, Shade(c, 0.5f));
}

// Adds per-texel grain to a whole picture (seamless since the noise tiles).
void Grime(TPicture& p, float amount, int seed) {
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = TileFbm(float(x), float(y), kSize, 32, seed);
      // Scales each texel by 1 ± amount/2 around a noise value of 0.5.
      PutPx(p, x, y, Shade(GetPx(p, x, y), 1 + (n - 0.5f) * amount));
    }
}

TPicture Bricks(TRgb brick, TRgb mortar, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  // 16x8 bricks give 4 per course and 8 courses, with one-texel mortar.
  PaintBlocks(p, RunningBond(16, 8), brick, mortar, 1, 0.35f, 0.45f, seed);
  return p;
}

TPicture StoneBlocks(TRgb stone, int w, int h, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  // Mortar is the stone colour darkened to 45%.
  PaintBlocks(p, RunningBond(w, h), stone, Shade(stone, 0.45f), 1, 0.25f, 0.6f, seed);
  return p;
}

TPicture Planks(TRgb wood, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      // Four vertical planks 16 texels wide; lx is the column inside the plank.
      int plank = x / 16, lx = x % 16;
      // The sine of x, offset by noise, draws wavy vertical grain lines.
      float ring = std::sin((x + TileNoise(float(x), float(y), kSize, 16, seed) * 18) * 1.3f);
      float t = 1 + (Hash01(plank, 3, seed) - 0.5f) * 0.3f;
      float f = t * (0.88f + 0.12f * ring);
      // Column 0 is a dark gap that replaces the grain. Column 1 is highlighted and column 15 is
      // shadowed.
      if (lx == 0) f = 0.35f;
      if (lx == 1) f *= 1.2f;
      if (lx == 15) f *= 0.7f;
      // Seams fall at rows 11, 34, 57 and (69+11)%64=16 for planks 0 to 3.
      int seam = (plank * 23 + 11) % kSize;  // plank ends, staggered
      if (y == seam) f = 0.4f;
      // The row under the seam is lit; seam 63 would wrap this to row 0.
      if (y == (seam + 1) % kSize) f *= 1.15f;
      PutPx(p, x, y, Shade(wood, f));
    }
  return p;
}

TPicture MetalPlates(TRgb metal, int seed, bool rust) {
  TPicture p = NewPicture(kSize, kSize, 0);
  // Four 32x32 plates with dark seams.
  PaintBlocks(p, Grid(32, 32), metal, Shade(metal, 0.3f), 1, 0.12f, 0.25f, seed);
  for (int by = 0; by < 64; by += 32)
    for (int bx = 0; bx < 64; bx += 32)
      for (int k = 0; k < 4; k++) {
        // k picks the corners in the order (3,3), (28,3), (3,28), (28,28) inside each plate; the
        // 2x2 rivet ends at offset 29, before the plate's bevelled last row and column at 31.
        int rx = bx + (k % 2 ? 28 : 3), ry = by + (k / 2 ? 28 : 3);
        Rivet(p, rx, ry, metal);
      }
  if (rust)
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) {
        float n = TileFbm(float(x), float(y), kSize, 16, seed + 9);
        // Rust weight rises from 0 at n=0.55, e.g. n=0.75 gives 0.7.
        if (n > 0.55f) BlendPx(p, x, y, Rgb(120, 60, 24), (n - 0.55f) * 3.5f);
      }
  return p;
}

TPicture TechPanel(TRgb panel, TRgb light, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  // Panels 32 wide and 16 high: two columns by four rows.
  PaintBlocks(p, Grid(32, 16), panel, Shade(panel, 0.3f), 1, 0.15f, 0.2f, seed);
  // Recessed light strips and small status lamps.
  for (int y = 20; y < 28; y++)
    for (int x = 4; x < 28; x++) PutPx(p, x, y, Shade(panel, 0.35f));
  // A two-row light strip at rows 23 and 24, centred in the recess of rows 20 to 27.
  for (int x = 6; x < 26; x++) PutPx(p, x, 23, light), PutPx(p, x, 24, Shade(light, 0.7f));
  for (int k = 0; k < 4; k++) {
    // Each lamp's colour comes from a hash of its index, so a seed always gives the same mix of
    // lit and red lamps.
    TRgb lamp = Hash01(k, 1, seed) > 0.5f ? light : Rgb(230, 60, 40);
    FillRect(p, 38 + k * 6, 22, 3, 3, lamp);
    PutPx(p, 38 + k * 6, 22, Shade(lamp, 1.4f));
  }
  // Thirteen one-texel slots at even x from 36 to 60, rows 52 to 59.
  for (int x = 36; x < 62; x += 2) FillRect(p, x, 52, 1, 8, Shade(panel, 0.4f));  // vent slots
  return p;
}

TPicture Marble(int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = TileFbm(float(x), float(y), kSize, 32, seed);
      // x+y gives diagonal bands and noise bends them; v is near 0 on a vein.
      float v = std::fabs(std::sin((x + y) * 0.098f * 2 + n * 9));
      // The pow of 6 keeps the weight near 0 except where v is close to 0, so the veins stay thin.
      TRgb c = Mix(Rgb(226, 222, 210), Rgb(150, 146, 140), std::pow(1 - v, 6.0f));
      // Grout lines every 32 texels.
      if (x % 32 == 0 || y % 32 == 0) c = Rgb(120, 116, 108);
      PutPx(p, x, y, c);
    }
  return p;
}

TPicture Cobbles(TRgb stone, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  // Voronoi stones on a wrapped 4x4 jittered lattice.
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float best = 1e9f, second = 1e9f;
      int id = 0;
      // Scans cells -1 to 4 so texels near a border also test the seeds across the wrap. wi/wj
      // wrap the indices, so cell -1 reuses cell 3's jitter and the pattern tiles.
      for (int j = -1; j <= 4; j++)
        for (int i = -1; i <= 4; i++) {
          int wi = (i + 4) % 4, wj = (j + 4) % 4;
          // Each seed lands 3 to 13 texels into its 16-texel cell.
          float cx = i * 16 + 3 + Hash01(wi, wj, seed) * 10,
                cy = j * 16 + 3 + Hash01(wj, wi, seed + 5) * 10;
          float d = std::hypot(x - cx, y - cy);
          // A new nearest seed pushes the old nearest down to second.
          if (d < best)
            second = best, best = d, id = wj * 4 + wi;
          else if (d < second)
            second = d;
        }
      // Near the line between two stones the two distances almost match; below 1.6 the texel
      // becomes a dark joint.
      float edge = second - best;
      float tint = 0.8f + Hash01(id, 2, seed) * 0.4f;
      float g = 0.85f + TileFbm(float(x), float(y), kSize, 8, seed) * 0.3f;
      // Stones darken away from their seed: a factor of 1.15 at the seed, 0.65 at 15 texels.
      TRgb c = Shade(stone, tint * g * (1.15f - best / 30));
      if (edge < 1.6f) c = Shade(stone, 0.3f);
      PutPx(p, x, y, c);
    }
  return p;
}

TPicture Tiles(TRgb tile, int cell, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  PaintBlocks(p, Grid(cell, cell), tile, Shade(tile, 0.55f), 1, 0.08f, 0.12f, seed);
  return p;
}

void Crack(TPicture& p, int seed) {
  // Starts at row 8 and a column from 10 to 50. Forty steps of 1.2 rows, each drifting up to ±2
  // columns, end near row 56.
  float x = 10 + Hash01(1, 1, seed) * 40, y = 8;
  for (int i = 0; i < 40; i++) {
    float nx = x + (Hash01(i, 2, seed) - 0.5f) * 4, ny = y + 1.2f;
    DrawLine(p, x, y, nx, ny, Rgb(40, 38, 36));
    x = nx, y = ny;
  }
}

TPicture VentGrille(int seed) {
  TPicture p = MetalPlates(Rgb(120, 124, 130), seed, false);
  for (int y = 8; y < 56; y++)
    for (int x = 8; x < 56; x++) {
      // Louvres repeat every 6 rows: rows 0 and 1 are dark gaps, row 2 is lit, rows 3 to 5 shade
      // 0.82, 0.76 and 0.70. That gives eight slats over rows 8 to 55.
      int k = (y - 8) % 6;
      TRgb c =
          k < 2 ? Rgb(20, 20, 24) : Shade(Rgb(140, 144, 150), k == 2 ? 1.3f : 1.0f - k * 0.06f);
      PutPx(p, x, y, c);
    }
  // A frame one texel outside the louvred area.
  FrameRect(p, 7, 7, 50, 50, Rgb(60, 62, 66));
  return p;
}

TPicture Hazard(int seed) {
  TPicture p = MetalPlates(Rgb(110, 110, 112), seed, true);
  for (int y = 44; y < 60; y++)
    for (int x = 0; x < kSize; x++) {
      // Stripes 8 texels wide measured along x+y, so they run diagonally and alternate yellow and
      // black.
      bool yellow = ((x + y) / 8) % 2 == 0;
      TRgb c = yellow ? Rgb(220, 180, 30) : Rgb(30, 28, 26);
      float n = TileFbm(float(x), float(y), kSize, 8, seed + 3);
      PutPx(p, x, y, Shade(c, 0.75f + n * 0.4f));
    }
  // Dark border lines just above and below the stripe rows 44 to 59.
  FillRect(p, 0, 43, 64, 1, Rgb(50, 50, 52));
  FillRect(p, 0, 60, 64, 1, Rgb(50, 50, 52));
  return p;
}

TPicture Pipes(int seed) {
  TPicture p = MetalPlates(Rgb(70, 76, 70), seed, true);
  for (int k = 0; k < 3; k++) {
    // Pipes 10 texels wide at x 6, 26 and 46; the middle one is copper.
    int x0 = 6 + k * 20;
    TRgb pipe = k == 1 ? Rgb(150, 80, 40) : Rgb(130, 136, 140);
    for (int y = 0; y < kSize; y++)
      for (int i = 0; i < 10; i++) {
        // u runs from -0.9 to 0.9 across the pipe. The sqrt term gives a round cylinder profile
        // and -u*0.2 brightens the left side.
        float u = (i - 4.5f) / 5;
        PutPx(p, x0 + i, y,
              Shade(pipe, 0.45f + 0.75f * std::sqrt(std::max(0.0f, 1 - u * u)) - u * 0.2f));
      }
    // A 12-texel collar from x0-1 to x0+10 at row 40+k*5, so each pipe's collar sits lower than
    // the last; the left third is lit.
    for (int i = -1; i < 11; i++)
      FillRect(p, x0 + i, 40 + k * 5, 1, 4, Shade(pipe, i < 4 ? 1.2f : 0.8f));
  }
  return p;
}

TPicture Banner(int seed) {
  TPicture p = Bricks(Rgb(150, 62, 44), Rgb(86, 80, 74), seed);
  const TRgb cloth = Rgb(150, 20, 24), trim = Rgb(90, 10, 14), pale = Rgb(230, 220, 200);
  FillRect(p, 18, 6, 28, 46, cloth);
  // Trim on the cloth's first and last columns, 18 and 45.
  for (int y = 6; y < 52; y++) PutPx(p, 18, y, trim), PutPx(p, 45, y, trim);
  // A pennant tip hanging from the cloth's bottom edge to a point at (32,59).
  FillPolygon(p, {18, 52, 46, 52, 32, 59}, cloth);
  FillEllipse(p, 32, 28, 9, 9, pale);
  // Drawn after the pale disc, which leaves a ring.
  FillEllipse(p, 32, 28, 6, 6, cloth);
  // Two crossed strokes through the ring's centre.
  DrawLine(p, 26, 22, 38, 34, pale, 2);
  DrawLine(p, 38, 22, 26, 34, pale, 2);
  FillRect(p, 15, 4, 34, 3, Rgb(200, 170, 60));  // hanging rod
  PutPx(p, 15, 4, Rgb(240, 210, 100));
  return p;
}

TPicture Sconce(int seed) {
  TPicture p = StoneBlocks(Rgb(130, 126, 118), 32, 16, seed);
  FillRect(p, 28, 28, 8, 14, Rgb(60, 50, 40));
  FillRect(p, 29, 30, 6, 10, Rgb(90, 76, 56));
  FillEllipse(p, 32, 22, 5, 8, Rgb(250, 170, 40));
  FillEllipse(p, 32, 24, 3, 5, Rgb(255, 240, 160));
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float d = std::hypot(x - 32.0f, y - 22.0f);
      // A glow ring 8 to 22 texels from the flame centre; its strength falls from about 0.23 to 0.
      if (d < 22 && d > 8) BlendPx(p, x, y, Rgb(255, 190, 90), (22 - d) / 60);
    }
  return p;
}

TPicture Portrait(int seed) {
  TPicture p = Planks(Rgb(120, 78, 44), seed);
  FillRect(p, 14, 10, 36, 40, Rgb(170, 130, 50));
  FrameRect(p, 14, 10, 36, 40, Rgb(90, 60, 20));
  FillRect(p, 18, 14, 28, 32, Rgb(60, 70, 60));
  FillEllipse(p, 32, 26, 6, 7, Rgb(200, 160, 130));
  FillEllipse(p, 32, 42, 11, 7, Rgb(50, 40, 40));
  FillRect(p, 26, 18, 12, 3, Rgb(50, 40, 30));
  return p;
}

TPicture Rock(TRgb rock, int seed) {
  TPicture p = NewPicture(kSize, kSize, 0);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = TileFbm(float(x), float(y), kSize, 32, seed);
      float m = TileFbm(float(x), float(y), kSize, 8, seed + 2);
      // ridges is 0 where n=0.5; below 0.06 the texel becomes a dark crack.
      float ridges = std::fabs(n - 0.5f) * 2;
      float f = 0.55f + ridges * 0.5f + (m - 0.5f) * 0.4f;
      if (ridges < 0.06f) f = 0.35f;
      PutPx(p, x, y, Shade(rock, f));
    }
  return p;
}

TPicture MetalDoorPanel(int seed) {
  TPicture p = MetalPlates(Rgb(96, 104, 116), seed, false);
  for (int y = 10; y < 54; y++)
    for (int x = 10; x < 54; x++) {
      // A two-texel rim around the 10 to 53 square: dark on the top and left, light on the bottom
      // and right, so the panel reads as raised.
      bool rim = x < 12 || y < 12 || x > 51 || y > 51;
      if (rim) PutPx(p, x, y, (x < 12 || y < 12) ? Rgb(60, 66, 74) : Rgb(150, 158, 170));
    }
  // Five bars at rows 16, 24, 32, 40 and 48.
  for (int k = 0; k < 5; k++) FillRect(p, 16, 16 + k * 8, 32, 3, Rgb(70, 76, 86));
  return p;
}

TPicture Plaster(int seed) {
  TPicture p = Bricks(Rgb(140, 66, 50), Rgb(90, 84, 78), seed);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = TileFbm(float(x), float(y), kSize, 32, seed + 4);
      // Plaster covers texels whose noise is above 0.42. Between 0.42 and 0.45 it gets a dark
      // edge, and below that the bricks show.
      if (n > 0.42f) {
        float g = 0.9f + TileFbm(float(x), float(y), kSize, 4, seed) * 0.2f;
        TRgb c = Shade(Rgb(196, 186, 164), g);
        if (n < 0.45f) c = Rgb(110, 100, 88);
        PutPx(p, x, y, c);
      }
    }
  return p;
}

TPicture Ivy(int seed) {
  TPicture p = StoneBlocks(Rgb(128, 128, 120), 16, 16, seed);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = TileFbm(float(x), float(y), kSize, 16, seed + 6);
      float leaf = Hash01(x, y, seed + 7);
      // A leaf needs both high noise, for the clump, and a hash above 0.35, so clumps have gaps.
      if (n > 0.5f && leaf > 0.35f)
        PutPx(p, x, y, Mix(Rgb(30, 80, 24), Rgb(90, 150, 50), leaf * (n - 0.3f) * 1.6f));
    }
  return p;
}

TPicture Moss(int seed) {
  TPicture p = StoneBlocks(Rgb(110, 112, 104), 32, 16, seed);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = TileFbm(float(x), float(y), kSize, 16, seed + 1);
      // Blend strength rises from 0 at n=0.5, e.g. n=0.7 gives 0.6.
      if (n > 0.5f) BlendPx(p, x, y, Rgb(60, 96, 40), (n - 0.5f) * 3);
    }
  return p;
}

TPicture BandedWood(int seed) {
  TPicture p = Planks(Rgb(110, 70, 40), seed);
  // Iron straps five rows high at rows 10 and 50, with a lit top row, a dark bottom row and rivets
  // at x 4, 20, 36 and 52.
  for (int band : {10, 50}) {
    FillRect(p, 0, band, 64, 5, Rgb(60, 60, 64));
    FillRect(p, 0, band, 64, 1, Rgb(110, 110, 116));
    FillRect(p, 0, band + 4, 64, 1, Rgb(30, 30, 32));
    for (int x = 4; x < 64; x += 16) Rivet(p, x, band + 1, Rgb(90, 90, 96));
  }
  return p;
}

TPicture Computer(int seed) {
  TPicture p = TechPanel(Rgb(56, 74, 60), Rgb(80, 240, 120), seed);
  FillRect(p, 6, 36, 24, 20, Rgb(10, 24, 12));
  for (int k = 0; k < 6; k++) {
    // Each line's length is 4 plus a hashed part of up to 16; from x=8 the lines stay inside the
    // screen, which spans x 6 to 29.
    int len = 4 + int(Hash01(k, 9, seed) * 16);
    FillRect(p, 8, 38 + k * 3, len, 1, Rgb(80, 230, 110));
  }
  FrameRect(p, 5, 35, 26, 22, Rgb(100, 120, 104));
  return p;
}

TPicture DoorJamb() {
  TPicture p = NewPicture(kSize, kSize, 0);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      // u goes from 0 at the centre to about 1 at the sides, so brightness falls from about 1.15
      // to 0.55. The seed is fixed at 41.
      float u = std::fabs(x - 31.5f) / 32;
      float n = TileFbm(float(x), float(y), kSize, 8, 41);
      TRgb c = Shade(Rgb(112, 116, 124), 1.15f - u * 0.6f + (n - 0.5f) * 0.2f);
      if (x < 3 || x > 60) c = Rgb(50, 52, 58);
      // Seams every 16 rows; the rivets below sit 3 rows under them, at rows 7, 23, 39 and 55.
      if (y % 16 == 0) c = Shade(c, 0.6f);
      PutPx(p, x, y, c);
    }
  for (int y = 4; y < 64; y += 16)
    Rivet(p, 8, y + 3, Rgb(112, 116, 124)), Rivet(p, 54, y + 3, Rgb(112, 116, 124));
  return p;
}

TPicture DoorTile() {
  TPicture p = NewPicture(kSize, kSize, Rgb(40, 40, 44));
  TPicture wood = Planks(Rgb(130, 84, 44), 77);
  for (int y = 6; y < 58; y++)
    for (int x = 6; x < 58; x++) PutPx(p, x, y, GetPx(wood, y, x));  // planks run across
  FrameRect(p, 5, 5, 54, 54, Rgb(150, 154, 162));
  FillRect(p, 46, 28, 6, 8, Rgb(210, 180, 60));  // handle
  FillRect(p, 10, 14, 44, 3, Rgb(70, 70, 76));
  FillRect(p, 10, 47, 44, 3, Rgb(70, 70, 76));
  return p;
}

TPicture VoidTile() {
  TPicture p = NewPicture(kSize, kSize, Rgb(14, 12, 20));
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++)
      if ((x + y) % 8 < 2) PutPx(p, x, y, Rgb(44, 36, 60));
  return p;
}

}  // namespace

std::vector<TNamedPicture> MakeWallPictures() {
  std::vector<TNamedPicture> out;
  // The door pieces come first, then the lettered walls, then the void tile.
  out.push_back({"wdt", DoorJamb()});
  out.push_back({"wd0", DoorTile()});
  // Each wall's position sets its name, "w" + ('A' + i), so inserting a wall renames all the walls
  // after it. The naming loop reads exactly 26 entries.
  std::vector<TPicture> walls;
  walls.push_back(Bricks(Rgb(156, 70, 48), Rgb(92, 86, 80), 1));       // A red brick
  walls.push_back(StoneBlocks(Rgb(126, 124, 120), 32, 16, 2));         // B grey stone
  walls.push_back(Planks(Rgb(138, 92, 52), 3));                        // C wood panels
  walls.push_back(MetalPlates(Rgb(120, 126, 134), 4, false));          // D metal plates
  walls.push_back(TechPanel(Rgb(70, 80, 104), Rgb(90, 190, 255), 5));  // E tech panel
  walls.push_back(Moss(6));                                            // F mossy stone
  walls.push_back(Bricks(Rgb(86, 50, 44), Rgb(50, 46, 44), 7));        // G dark brick
  walls.push_back(StoneBlocks(Rgb(186, 160, 112), 32, 32, 8));         // H sandstone
  TPicture concrete = Tiles(Rgb(140, 140, 136), 32, 9);
  // Grime and the crack reuse seed 9; the crack is drawn last, so grime does not soften it.
  Grime(concrete, 0.5f, 9);
  Crack(concrete, 9);
  walls.push_back(concrete);                                 // I concrete
  walls.push_back(BandedWood(10));                           // J wood & iron
  walls.push_back(Tiles(Rgb(70, 110, 170), 16, 11));         // K blue tiles
  walls.push_back(MetalPlates(Rgb(110, 96, 84), 12, true));  // L rusty metal
  walls.push_back(Marble(13));                               // M marble
  walls.push_back(Cobbles(Rgb(130, 124, 116), 14));          // N cobbles
  walls.push_back(Hazard(15));                               // O hazard
  walls.push_back(VentGrille(16));                           // P vent
  walls.push_back(Computer(17));                             // Q computer
  walls.push_back(Banner(18));                               // R banner
  walls.push_back(Sconce(19));                               // S sconce
  walls.push_back(Portrait(20));                             // T portrait
  walls.push_back(Rock(Rgb(120, 104, 88), 21));              // U cave rock
  walls.push_back(MetalDoorPanel(22));                       // V metal panel
  walls.push_back(Tiles(Rgb(214, 214, 206), 16, 23));        // W white tiles
  walls.push_back(Plaster(24));                              // X plaster
  walls.push_back(Pipes(25));                                // Y pipes
  walls.push_back(Ivy(26));                                  // Z ivy
  for (int i = 0; i < 26; i++) out.push_back({std::string("w") + char('A' + i), walls[i]});
  out.push_back({"w_", VoidTile()});
  return out;
}

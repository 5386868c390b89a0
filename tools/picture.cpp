/*
 * Implements the drawing layer: colour arithmetic, clipped pixel writes and the shapes built on
 * them, outlining, copying, mirroring and hash noise. Every shape writes through PutPx, so parts
 * outside the picture are dropped rather than wrapped; only GetPx wraps. The colour helpers round
 * and clamp each channel to 0..255. The noise functions depend only on their arguments, so equal
 * inputs draw equal pictures.
 */
#include "tools/picture.h"

#include <algorithm>
#include <cmath>

TPicture NewPicture(int w, int h, TRgb fill) {
  TPicture p;
  p.W = w;
  p.H = h;
  p.Px.assign(size_t(w) * size_t(h), fill);
  return p;
}

TRgb GetPx(const TPicture& p, int x, int y) {
  // The double modulo wraps negative values too, so x = -1 on a 64-wide picture reads column 63.
  x = ((x % p.W) + p.W) % p.W;
  y = ((y % p.H) + p.H) % p.H;
  return p.Px[size_t(y) * p.W + x];
}

void PutPx(TPicture& p, int x, int y, TRgb c) {
  if (x < 0 || y < 0 || x >= p.W || y >= p.H) return;
  p.Px[size_t(y) * p.W + x] = c;
}

void BlendPx(TPicture& p, int x, int y, TRgb c, float alpha) {
  if (x < 0 || y < 0 || x >= p.W || y >= p.H) return;
  TRgb& d = p.Px[size_t(y) * p.W + x];
  d = Mix(d, c, std::clamp(alpha, 0.0f, 1.0f));
}

static int Channel(float v) {
  // Values are rounded and then clamped, so Shade(c, 2) saturates a channel at 255 instead of
  // spilling into the next one.
  return std::clamp(int(std::lround(v)), 0, 255);
}

TRgb Shade(TRgb c, float f) {
  return Rgb(Channel(RedOf(c) * f), Channel(GreenOf(c) * f), Channel(BlueOf(c) * f));
}

TRgb Mix(TRgb a, TRgb b, float t) {
  return Rgb(Channel(RedOf(a) + (RedOf(b) - RedOf(a)) * t),
             Channel(GreenOf(a) + (GreenOf(b) - GreenOf(a)) * t),
             Channel(BlueOf(a) + (BlueOf(b) - BlueOf(a)) * t));
}

TRgb AvoidKey(TRgb c, TRgb key) {
  // Only the exact key colour changes. Green moves up one step, or down one when it is 255, so
  // kKeyFloor becomes Rgb(0, 129, 128).
  if (c != key) return c;
  int g = GreenOf(c);
  return Rgb(RedOf(c), g < 255 ? g + 1 : g - 1, BlueOf(c));
}

void FillRect(TPicture& p, int x, int y, int w, int h, TRgb c) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) PutPx(p, i, j, c);
}

void FrameRect(TPicture& p, int x, int y, int w, int h, TRgb c) {
  FillRect(p, x, y, w, 1, c);
  FillRect(p, x, y + h - 1, w, 1, c);
  FillRect(p, x, y, 1, h, c);
  FillRect(p, x + w - 1, y, 1, h, c);
}

void FillEllipse(TPicture& p, float cx, float cy, float rx, float ry, TRgb c) {
  if (rx <= 0 || ry <= 0) return;
  int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      // The test uses pixel centres, so the ellipse covers every pixel whose centre lies inside
      // it.
      float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) PutPx(p, x, y, c);
    }
}

void DrawLine(TPicture& p, float x0, float y0, float x1, float y1, TRgb c, float width) {
  float len = std::hypot(x1 - x0, y1 - y0);
  // Two samples per pixel of length keep thin lines gapless, and a zero-length line still draws
  // its point.
  int steps = std::max(1, int(len * 2));
  for (int i = 0; i <= steps; i++) {
    float t = float(i) / steps;
    float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    if (width <= 1)
      PutPx(p, int(std::floor(x)), int(std::floor(y)), c);
    else
      FillEllipse(p, x, y, width / 2, width / 2, c);
  }
}

void FillPolygon(TPicture& p, const std::vector<float>& xy, TRgb c) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  for (int y = 0; y < p.H; y++) {
    float sy = y + 0.5f;
    std::vector<float> cuts;
    for (size_t i = 0; i < n; i++) {
      float ax = xy[2 * i], ay = xy[2 * i + 1];
      float bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // An edge counts when it crosses the row centre. The test is half-open, so a vertex shared
      // by two edges counts once and flat edges never count.
      if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
        cuts.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
    }
    std::sort(cuts.begin(), cuts.end());
    // Crossings pair up even-odd, so overlapping loops leave holes. Pixel x is filled when its
    // centre x + 0.5 lies in [left, right).
    for (size_t i = 0; i + 1 < cuts.size(); i += 2)
      for (int x = int(std::ceil(cuts[i] - 0.5f)); x < int(std::ceil(cuts[i + 1] - 0.5f)); x++)
        PutPx(p, x, y, c);
  }
}

void OutlineSprite(TPicture& p, TRgb key, TRgb line) {
  // The test reads from a copy, so outline pixels written in this pass never count as artwork and
  // the outline stays one pixel thick.
  TPicture src = p;
  for (int y = 0; y < p.H; y++)
    for (int x = 0; x < p.W; x++) {
      if (src.Px[size_t(y) * p.W + x] != key) continue;
      bool touches = false;
      for (int d = 0; d < 4 && !touches; d++) {
        int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        if (nx < 0 || ny < 0 || nx >= p.W || ny >= p.H) continue;
        TRgb n = src.Px[size_t(ny) * p.W + nx];
        // Neighbours already in the line colour do not count, so an existing outline does not
        // thicken when this is called again.
        touches = n != key && n != line;
      }
      if (touches && !(x == 0 && y == 0)) p.Px[size_t(y) * p.W + x] = line;
    }
}

// Scaling is nearest-neighbour, and every source pixel is copied, key colour included.
void Blit(TPicture& dst, const TPicture& src, int x, int y, int scale) {
  for (int j = 0; j < src.H * scale; j++)
    for (int i = 0; i < src.W * scale; i++)
      PutPx(dst, x + i, y + j, src.Px[size_t(j / scale) * src.W + i / scale]);
}

TPicture MirrorPicture(const TPicture& p) {
  TPicture m = p;
  for (int y = 0; y < p.H; y++)
    for (int x = 0; x < p.W; x++) m.Px[size_t(y) * p.W + x] = p.Px[size_t(y) * p.W + p.W - 1 - x];
  return m;
}

float Hash01(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low 24 bits are divided by 2^24, so the result lies in [0, 1).
  return float(h & 0xFFFFFF) / float(0x1000000);
}

float TileNoise(float x, float y, int period, int cell, int seed) {
  // Lattice indices wrap every cells points, so the noise repeats every cells*cell pixels. That
  // equals period when cell divides it; period 64 with cell 16, for example, gives 4 points.
  int cells = std::max(1, period / cell);
  float fx = x / cell, fy = y / cell;
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  // Smoothstep easing removes visible creases at the cell borders.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int i, int j) {
    return Hash01(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return a + (b - a) * ty;
}

float TileFbm(float x, float y, int period, int cell, int seed) {
  float sum = 0, weight = 0, amp = 1;
  // With cell 16 the octaves use cells 16, 8, 4 and 2, weighted 1, 0.55, 0.3025 and about 0.166.
  // Each octave is seeded with seed + c, and the sum is divided by the total weight to stay in
  // 0..1. A cell below 2 returns 0.5.
  for (int c = cell; c >= 2; c /= 2) {
    sum += TileNoise(x, y, period, c, seed + c) * amp;
    weight += amp;
    amp *= 0.55f;
  }
  return weight > 0 ? sum / weight : 0.5f;
}

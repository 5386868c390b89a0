// Pictures in memory for the asset generator: 24-bit colours, drawing primitives
// and tileable hash noise. Everything here is deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour packed as 0xRRGGBB.
using TRgb = uint32_t;

struct TPicture {
  int W = 0;
  int H = 0;
  std::vector<TRgb> Px;  // row-major
};

struct TNamedPicture {
  std::string Name;
  TPicture Pic;
};

constexpr TRgb Rgb(int r, int g, int b) {
  return (TRgb(r & 255) << 16) | (TRgb(g & 255) << 8) | TRgb(b & 255);
}
inline int RedOf(TRgb c) {
  return (c >> 16) & 255;
}
inline int GreenOf(TRgb c) {
  return (c >> 8) & 255;
}
inline int BlueOf(TRgb c) {
  return c & 255;
}

// Key colours: magenta hangs a sprite from the ceiling, black centres it, and
// the floor key is a colour no artwork uses.
constexpr TRgb kKeyCeiling = Rgb(255, 0, 255);
constexpr TRgb kKeyCentre = Rgb(0, 0, 0);
constexpr TRgb kKeyFloor = Rgb(0, 128, 128);

TPicture NewPicture(int w, int h, TRgb fill);
TRgb GetPx(const TPicture& p, int x, int y);    // wraps around both edges
void PutPx(TPicture& p, int x, int y, TRgb c);  // ignores points outside
void BlendPx(TPicture& p, int x, int y, TRgb c, float alpha);

TRgb Shade(TRgb c, float factor);   // multiplies each channel, clamped
TRgb Mix(TRgb a, TRgb b, float t);  // t = 0 gives a, 1 gives b
// A key colour must never appear inside artwork: nudge such a colour by one step.
TRgb AvoidKey(TRgb c, TRgb key);

void FillRect(TPicture& p, int x, int y, int w, int h, TRgb c);
void FrameRect(TPicture& p, int x, int y, int w, int h, TRgb c);
void FillEllipse(TPicture& p, float cx, float cy, float rx, float ry, TRgb c);
void DrawLine(TPicture& p, float x0, float y0, float x1, float y1, TRgb c, float width = 1);
void FillPolygon(TPicture& p, const std::vector<float>& xy, TRgb c);
// Darkens the border pixels of everything that is not the key colour.
void OutlineSprite(TPicture& p, TRgb key, TRgb line);
void Blit(TPicture& dst, const TPicture& src, int x, int y, int scale = 1);
TPicture MirrorPicture(const TPicture& p);

// Hash noise in 0..1 for integer lattice points.
float Hash01(int x, int y, int seed);
// Smooth value noise that tiles with the given period (in pixels) and cell size.
float TileNoise(float x, float y, int period, int cell, int seed);
// Sum of octaves of TileNoise, cells halving from the given size down to 2.
float TileFbm(float x, float y, int period, int cell, int seed);

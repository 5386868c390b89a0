/*
 * Holds the client's named colours and thin drawing helpers over the SDL renderer. SetupPalette
 * fills every named colour from a table and then copies some of them into the team and menu colour
 * arrays, so it must run before those arrays are read. The helpers that draw lines, boxes and
 * circles set the renderer's draw colour and blend mode themselves, because both are renderer
 * state shared by all calls. Text is drawn glyph by glyph from FontGlyph, sized by CharW, CharH
 * and a scale factor.
 */
#include "client/render/draw.h"

#include "common/util.h"

TColor ColWhite, ColBlack, ColShade, ColGrey, ColDarkGrey, ColLightGrey, ColRed, ColPink, ColBlue,
    ColNavy, ColLightBlue, ColCyan, ColTeal, ColGreen, ColPaleGreen, ColLime, ColLightGreen,
    ColMaroon, ColDarkRed, ColOrange, ColYellow, ColBlood, ColMagenta, ColPanel;
TColor TeamColors[TeamCount];
TColor MenuTextColors[2];
TColor MenuValueColors[2];
int16_t LineChars = 100;
bool BlinkOn = true;

namespace {

struct TPaletteEntry {
  TColor* Color;
  uint8_t R, G, B, A;
};

const TPaletteEntry Palette[] = {
    {&ColWhite, 255, 255, 255, 255},
    {&ColBlack, 0, 0, 0, 255},
    {&ColShade, 0, 0, 0, 128},
    {&ColGrey, 128, 128, 128, 255},
    {&ColDarkGrey, 80, 80, 80, 255},
    {&ColLightGrey, 200, 200, 200, 255},
    {&ColRed, 255, 0, 0, 255},
    {&ColPink, 255, 128, 128, 255},
    {&ColBlue, 0, 0, 255, 255},
    {&ColNavy, 0, 0, 128, 255},
    {&ColLightBlue, 128, 128, 255, 255},
    {&ColCyan, 0, 255, 255, 255},
    {&ColTeal, 0, 64, 64, 255},
    {&ColGreen, 0, 200, 0, 255},
    {&ColPaleGreen, 128, 200, 128, 255},
    {&ColLime, 0, 255, 0, 255},
    {&ColLightGreen, 128, 255, 128, 255},
    {&ColMaroon, 90, 0, 0, 255},
    {&ColDarkRed, 150, 0, 0, 255},
    {&ColOrange, 255, 150, 20, 255},
    {&ColYellow, 255, 255, 0, 255},
    {&ColBlood, 120, 0, 0, 255},
    {&ColMagenta, 255, 0, 255, 255},
    {&ColPanel, 0, 0, 0, 198},
};

void SetDrawColor(const TColor& c) {
  SDL_SetRenderDrawColor(Renderer, c.R, c.G, c.B, c.A);
}

}  // namespace

uint32_t PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Red lands in the top byte: (255,150,20,255) packs to 0xFF9614FF.
  return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

void SetColor(TColor& c, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  c.R = r;
  c.G = g;
  c.B = b;
  c.A = a;
  c.Pixel = PackColor(r, g, b, a);
}

TColor MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  TColor c;
  SetColor(c, r, g, b, a);
  return c;
}

void SetupPalette() {
  for (const TPaletteEntry& e : Palette) SetColor(*e.Color, e.R, e.G, e.B, e.A);
  TeamColors[0] = ColLightBlue;
  TeamColors[1] = ColPaleGreen;
  TeamColors[2] = ColOrange;
  TeamColors[3] = ColWhite;
  MenuTextColors[0] = ColLightGrey;
  MenuTextColors[1] = ColWhite;
  MenuValueColors[0] = ColYellow;
  MenuValueColors[1] = ColWhite;
}

void LayoutText() {
  // A zero CharW is treated as 1 to avoid dividing by zero. VidW 800 with CharW 8 gives 100
  // characters per line.
  LineChars = int16_t(VidW / (CharW > 0 ? CharW : 1));
}

const TColor& LogColor(uint8_t index) {
  switch (index) {
    case 2:
      return ColLightGreen;
    case 3:
    case 4:
    case 9:
      return ColYellow;
    case 5:
      return ColRed;
    case 6:
      return ColOrange;
    case 7:
      return ColGrey;
    case 8:
      return ColCyan;
    default:
      return ColWhite;
  }
}

void ClearScreen(const TColor& c) {
  SetDrawColor(c);
  SDL_RenderClear(Renderer);
}

void DrawLine(int x1, int y1, int x2, int y2, const TColor& c) {
  // Blend mode is reset here because FillBox may have left alpha blending on.
  SDL_SetRenderDrawBlendMode(Renderer, SDL_BLENDMODE_NONE);
  SetDrawColor(c);
  SDL_RenderDrawLine(Renderer, x1, y1, x2, y2);
}

void DrawFrame(int x1, int y1, int x2, int y2, const TColor& c) {
  // Each corner pixel is drawn by two of the four edges.
  DrawLine(x1, y1, x1, y2, c);
  DrawLine(x1, y2, x2, y2, c);
  DrawLine(x2, y2, x2, y1, c);
  DrawLine(x2, y1, x1, y1, c);
}

void FillBox(int x1, int y1, int x2, int y2, const TColor& c, uint8_t blend) {
  SDL_SetRenderDrawBlendMode(Renderer, blend == blAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SetDrawColor(c);
  // Width and height are differences, so the box covers x1 up to but not including x2.
  SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
  SDL_RenderFillRect(Renderer, &r);
}

void DrawCircle(int cx, int cy, int r, const TColor& c) {
  SDL_SetRenderDrawBlendMode(Renderer, SDL_BLENDMODE_NONE);
  SetDrawColor(c);
  int x = r - 1, y = 0, dx = 1, dy = 1, err = dx - 2 * r;
  // x falls and y grows every pass, so the loop ends after at most 2r passes.
  while (x >= y) {
    const SDL_Point pts[8] = {{cx + x, cy + y}, {cx + y, cy + x}, {cx - y, cy + x},
                              {cx - x, cy + y}, {cx - x, cy - y}, {cx - y, cy - x},
                              {cx + y, cy - x}, {cx + x, cy - y}};
    // Every pass plots one point per octant by mirroring (x, y). err then decides whether y steps
    // outward, x steps inward, or both.
    SDL_RenderDrawPoints(Renderer, pts, 8);
    if (err <= 0) {
      y++;
      err += dy;
      dy += 2;
    }
    if (err > 0) {
      x--;
      dx += 2;
      err += dx - 2 * r;
    }
  }
}

void CopyTex(int x, int y, int w, int h, SDL_Texture* tex) {
  if (!tex) return;
  SDL_Rect dst{x, y, w, h};
  SDL_RenderCopy(Renderer, tex, nullptr, &dst);
}

void CopyTexEx(int x, int y, int w, int h, SDL_Texture* tex, double angle, bool flipH, bool flipV) {
  if (!tex) return;
  SDL_Rect dst{x, y, w, h};
  int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyEx(Renderer, tex, nullptr, &dst, angle, nullptr, SDL_RendererFlip(flip));
}

void DrawTex(int x, int y, SDL_Texture* tex, const TColor* color, bool blend, int w, int h) {
  if (!tex) return;
  // A null colour means white, which leaves the texture's own colours unchanged. The colour and
  // alpha mods are set on every call because they stay on the texture between draws.
  const TColor& c = color ? *color : ColWhite;
  SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, c.R, c.G, c.B);
  SDL_SetTextureAlphaMod(tex, c.A);
  CopyTex(x, y, w, h, tex);
}

void DrawImg(int x, int y, const TImg& img, const TColor* color, bool blend, float scaleX,
             float scaleY) {
  // Scale 1 keeps the exact size. Otherwise the size is truncated, so width 8 at scale 1.4 gives
  // 11.
  int w = scaleX == 1.0f ? img.W : TruncInt(double(img.W) * scaleX);
  int h = scaleY == 1.0f ? img.H : TruncInt(double(img.H) * scaleY);
  DrawTex(x, y, img.Tex, color, blend, w, h);
}

int TextAdvance(float scale) {
  // CharW 8 at scale 1.4 gives 11.2, which rounds to 11.
  return RoundInt(double(CharW) * scale);
}

int TextStartX(int x, int chars, float scale, uint8_t align) {
  // The whole width is rounded once: 10 characters of width 8 at scale 1.4 give 112, so centring
  // at 400 starts at 344.
  int width = RoundInt(double(chars) * CharW * scale);
  if (align == alCenter) return x - width / 2;
  if (align == alRight) return x - width;
  return x;
}

int DrawText(int x, int y, const std::string& text, float scale, uint8_t align,
             const TColor* textColor, const TColor* boxColor) {
  // Empty text returns x without alignment. Otherwise at most 255 characters are drawn, and the x
  // after the last one is returned.
  if (text.empty()) return x;
  size_t n = text.size() > 255 ? 255 : text.size();
  x = TextStartX(x, int(n), scale, align);
  int advance = TextAdvance(scale);
  int boxH = RoundInt(double(CharH) * scale);
  for (size_t i = 0; i < n; i++) {
    uint8_t c = uint8_t(text[i]);
    // Spaces still get their background box and their advance; only the glyph is skipped.
    if (boxColor) FillBox(x, y, x + advance, y + boxH, *boxColor, blNone);
    if (c != ' ') DrawImg(x, y, FontGlyph[c], textColor, true, scale, scale);
    x += advance;
  }
  return x;
}

void DrawHudNumber(int rightX, int y, const std::string& text, float scaleX, float scaleY) {
  int x = rightX;
  int step = TruncInt(8.0 * scaleX);
  // Characters are placed right to left from rightX, each step trunc(8*scaleX) wide. '0' to ':'
  // use glyphs 0 to 10 and '-' uses glyph 11. Any other character leaves a blank step.
  for (size_t i = text.size(); i-- > 0;) {
    x -= step;
    char c = text[i];
    int glyph = -1;
    if (c >= '0' && c <= ':') glyph = c - '0';
    if (c == '-') glyph = 11;
    if (glyph >= 0) DrawImg(x, y, HudDigit[glyph], &ColWhite, false, scaleX, scaleY);
  }
}

char CursorChar() {
  // The cursor is a bar while BlinkOn holds and a space otherwise.
  return BlinkOn ? '|' : ' ';
}

void DrawChatInput(const std::string& chatText) {
  int y = HudTop - CharH;
  FillBox(0, y, VidW, HudTop - 1, ColShade, blAlpha);
  std::string line = Cut255("Say: " + chatText + CursorChar());
  // Lines at least LineChars long are right-aligned at the screen edge, so the end with the cursor
  // stays visible.
  if (int(line.size()) < LineChars)
    DrawText(0, y, line, 1.0f, alLeft, &ColWhite, nullptr);
  else
    DrawText(VidW, y, line, 1.0f, alRight, &ColWhite, nullptr);
}

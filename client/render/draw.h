// 2D drawing in logical screen coordinates: the palette, primitives, pictures,
// text with the font glyphs and the HUD digits.
#pragma once
#include <cstdint>
#include <string>

#include "client/render/video.h"
#include "common/sim/world.h"

extern TColor ColWhite, ColBlack, ColShade, ColGrey, ColDarkGrey, ColLightGrey, ColRed, ColPink,
    ColBlue, ColNavy, ColLightBlue, ColCyan, ColTeal, ColGreen, ColPaleGreen, ColLime,
    ColLightGreen, ColMaroon, ColDarkRed, ColOrange, ColYellow, ColBlood, ColMagenta, ColPanel;
extern TColor TeamColors[TeamCount];
extern TColor MenuTextColors[2];
extern TColor MenuValueColors[2];

// Characters per text line: VidW div CharW.
extern int16_t LineChars;
// On for 14 of every 30 frames; drives the text cursor (advanced by the frame render).
extern bool BlinkOn;

// Sets the four bytes and the packed value (R << 24) + (G << 16) + (B << 8) + A.
void SetColor(TColor& c, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
TColor MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void SetupPalette();
// LineChars (and anything else that depends on the font or the resolution).
void LayoutText();

enum TBlend : uint8_t { blNone = 0, blAlpha = 1 };
enum TAlign : uint8_t { alLeft = 0, alCenter = 1, alRight = 2 };

void ClearScreen(const TColor& c);
void DrawLine(int x1, int y1, int x2, int y2, const TColor& c);
void DrawFrame(int x1, int y1, int x2, int y2, const TColor& c);
void FillBox(int x1, int y1, int x2, int y2, const TColor& c, uint8_t blend);
void DrawCircle(int cx, int cy, int r, const TColor& c);
void CopyTex(int x, int y, int w, int h, SDL_Texture* tex);
void CopyTexEx(int x, int y, int w, int h, SDL_Texture* tex, double angle, bool flipH, bool flipV);
// color may be null (white). Scale exactly 1 draws at the picture's size.
void DrawImg(int x, int y, const TImg& img, const TColor* color, bool blend, float scaleX,
             float scaleY);
void DrawTex(int x, int y, SDL_Texture* tex, const TColor* color, bool blend, int w, int h);
// Returns the x after the last character. textColor null = white; box null = none.
int DrawText(int x, int y, const std::string& text, float scale, uint8_t align,
             const TColor* textColor, const TColor* boxColor);
// Digits right-aligned ending at rightX; '-' uses the minus glyph; other bytes leave a gap.
void DrawHudNumber(int rightX, int y, const std::string& text, float scaleX, float scaleY);
char CursorChar();
// The chat line: "Say: " + text + cursor over a shaded strip above the HUD.
void DrawChatInput(const std::string& chatText);

// Pure helpers (also used by the tests): where DrawText starts and advances.
int TextStartX(int x, int chars, float scale, uint8_t align);
int TextAdvance(float scale);
// Log colour index -> palette colour.
const TColor& LogColor(uint8_t index);

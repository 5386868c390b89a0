/*
 * Turns the glyph table into the font strip and draws text and HUD digits. GlyphBit is the only
 * reader of the table: MakeFontPicture copies every glyph into one 2048x8 strip, and DrawLabel
 * stamps glyphs straight onto other pictures with optional bolding and scaling. MakeHudDigits
 * works from its own ASCII art instead, colouring each digit with a vertical gradient, a bright
 * left edge and a shadow underneath.
 */
#include "tools/font_art.h"

#include <cstdint>

static const uint8_t kGlyphs[256][8] = {
#include "tools/font_glyphs.inc"
};

// The source glyphs are 5 pixels wide (their last column is mostly spacing);
// they sit one pixel in from the left of the 8-pixel cell.
static bool GlyphBit(int code, int x, int y) {
  // Columns 0 and 7 are always off, and so are rows outside 0..7. Callers can therefore probe gx -
  // 1 without bounds checks.
  if (x < 1 || x > 6 || y < 0 || y > 7) return false;
  // Cell column x reads bit x - 1 of the row byte, with the low bit leftmost; code & 255 keeps any
  // index inside the table.
  return (kGlyphs[code & 255][y] >> (x - 1)) & 1;
}

TPicture MakeFontPicture() {
  // Glyph c fills columns c*8 to c*8+7, and its unset pixels stay black.
  TPicture p = NewPicture(256 * 8, 8, Rgb(0, 0, 0));
  for (int c = 0; c < 256; c++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        if (GlyphBit(c, x, y)) PutPx(p, c * 8 + x, y, Rgb(255, 255, 255));
  return p;
}

void DrawLabel(TPicture& p, int x, int y, const std::string& text, TRgb colour, int scale,
               bool thin) {
  for (size_t i = 0; i < text.size(); i++)
    for (int gy = 0; gy < 8; gy++)
      for (int gx = 0; gx < 8; gx++) {
        // Labels on pictures are drawn one pixel bolder unless asked thin.
        bool on =
            GlyphBit(uint8_t(text[i]), gx, gy) || (!thin && GlyphBit(uint8_t(text[i]), gx - 1, gy));
        // Subtracting shift cancels the glyph's blank first column, so text starts at x. Character
        // i, column gx lands at (i*advance + gx - 1)*scale; for example, i=2, gx=1 with thin text
        // gives 12*scale.
        int advance = thin ? 6 : 7, shift = 1;
        // Each lit glyph cell becomes a scale-by-scale block.
        if (on)
          FillRect(p, x + (int(i) * advance + gx - shift) * scale, y + gy * scale, scale, scale,
                   colour);
      }
}

// Seven-segment-like digits on a 6x14 grid, drawn with bevelled strokes.
static const char* const kDigitArt[12][14] = {
    {" #### ", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##",
     "##  ##", "##  ##", "##  ##", "##  ##", " #### "},
    {"  ##  ", " ###  ", "####  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ",
     "  ##  ", "  ##  ", "  ##  ", "  ##  ", "######"},
    {" #### ", "##  ##", "##  ##", "    ##", "    ##", "    ##", "   ## ", "  ##  ", " ##   ",
     "##    ", "##    ", "##    ", "##    ", "######"},
    {" #### ", "##  ##", "##  ##", "    ##", "    ##", "    ##", "  ### ", "  ### ", "    ##",
     "    ##", "    ##", "##  ##", "##  ##", " #### "},
    {"   ## ", "  ### ", "  ### ", " # ## ", " # ## ", "#  ## ", "#  ## ", "######", "######",
     "   ## ", "   ## ", "   ## ", "   ## ", "   ## "},
    {"######", "##    ", "##    ", "##    ", "##### ", "##  ##", "    ##", "    ##", "    ##",
     "    ##", "    ##", "##  ##", "##  ##", " #### "},
    {" #### ", "##  ##", "##    ", "##    ", "##    ", "##### ", "##  ##", "##  ##", "##  ##",
     "##  ##", "##  ##", "##  ##", "##  ##", " #### "},
    {"######", "##  ##", "    ##", "    ##", "   ## ", "   ## ", "   ## ", "  ##  ", "  ##  ",
     "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  "},
    {" #### ", "##  ##", "##  ##", "##  ##", "##  ##", " #### ", " #### ", "##  ##", "##  ##",
     "##  ##", "##  ##", "##  ##", "##  ##", " #### "},
    {" #### ", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", " #####", "    ##",
     "    ##", "    ##", "##  ##", "##  ##", " #### "},
    {"      ", "      ", "      ", "  ##  ", "  ##  ", "      ", "      ", "      ", "      ",
     "  ##  ", "  ##  ", "      ", "      ", "      "},
    {"      ", "      ", "      ", "      ", "      ", "      ", "######", "######", "      ",
     "      ", "      ", "      ", "      ", "      "},
};

// The digits sit on the panel's display background without blending, so the
// glyph background is exactly the panel's display colour.
TPicture MakeHudDigits() {
  const TRgb back = Rgb(22, 18, 16);
  // There are twelve cells of 8x16 pixels. Each 6x14 drawing sits one pixel in from the left and
  // top, which leaves room for the shadow row below.
  TPicture p = NewPicture(12 * 8, 16, back);
  for (int k = 0; k < 12; k++)
    for (int y = 0; y < 14; y++)
      for (int x = 0; x < 6; x++) {
        if (kDigitArt[k][y][x] != '#') continue;
        // t runs from 0 on the top row to 1 on the bottom row, so each digit fades from yellow to
        // red.
        float t = y / 13.0f;
        TRgb c = Mix(Rgb(255, 214, 96), Rgb(214, 64, 24), t);
        // A pixel whose left neighbour is empty is brightened by 15% as a bevel. x == 0 is tested
        // first, so the art is never read at x - 1 = -1.
        bool edge = x == 0 || kDigitArt[k][y][x - 1] != '#';
        PutPx(p, k * 8 + 1 + x, 1 + y, edge ? Shade(c, 1.15f) : c);
        // The shadow only lands on an empty art pixel, so no later stroke covers it; the bottom
        // art row casts no shadow.
        if (y + 1 < 14 && kDigitArt[k][y + 1][x] != '#')
          PutPx(p, k * 8 + 1 + x, 2 + y, Rgb(90, 24, 10));  // drop shadow
      }
  return p;
}

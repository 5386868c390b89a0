// The text font (256 glyphs of 8x8 in one row, byte order, Windows-1251
// Cyrillic at 192..255) and the HUD number glyphs.
#pragma once

#include <string>

#include "tools/picture.h"

TPicture MakeFontPicture();
// "hudnf": '0'..'9', ':' and the minus sign in the ';' slot, 8 pixels wide each.
TPicture MakeHudDigits();
// Writes text with the font's glyphs (for labels on generated pictures);
// labels are one pixel bolder than the font unless thin (6-pixel advance).
void DrawLabel(TPicture& p, int x, int y, const std::string& text, TRgb colour, int scale = 1,
               bool thin = false);

// Player figures: skins of the four teams (30 frames each: walking 4v + k,
// firing 20 + v, dying 25..29) and the electrocuted player (5 views), drawn by
// a small capsule renderer so every view of a pose stays consistent.
#pragma once

#include <vector>

#include "tools/picture.h"

std::vector<TNamedPicture> MakeSkinPictures(int team);
std::vector<TNamedPicture> MakeElectroPictures();
// Team uniform colour 0..3 (blue, green, orange, white), shared with the HUD.
TRgb TeamUniform(int team);

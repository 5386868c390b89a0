// Wall textures (64x64, tiling without seams): "wA".."wZ", the door jamb
// "wdt", the door tile "wd0" and the void tile "w_".
#pragma once

#include <vector>

#include "tools/picture.h"

std::vector<TNamedPicture> MakeWallPictures();

// Screen pictures: the HUD panel, the 23 faces, weapon icons, first-person
// guns (idle and firing), team icons and the map editor's tool icons.
#pragma once

#include <vector>

#include "tools/picture.h"

std::vector<TNamedPicture> MakeHudPictures();

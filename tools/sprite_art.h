// Billboard sprites: decorations "da".."dz", items "it0".."it16", effects
// "e<kind>_<frame>", flames, rockets and gibs. The top-left pixel of every
// sprite is its key colour and chooses its anchoring.
#pragma once

#include <vector>

#include "tools/picture.h"

std::vector<TNamedPicture> MakeDecorPictures();
std::vector<TNamedPicture> MakeItemPictures();
std::vector<TNamedPicture> MakeEffectPictures();  // effects, flames, rockets, gibs

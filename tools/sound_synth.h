// The 30 game samples, synthesised: shots per weapon, explosion, flame, pain
// and death cries per team, pickups, chat, score, spawn, menu and empty click.
// Every sample is peak-normalised below full scale, so none clips.
#pragma once

#include <vector>

#include "tools/asset_gen.h"

std::vector<TNamedSound> MakeSoundSamples();

// The whole generated set: every picture and sample of the client's load list,
// made in memory, then written into a run folder; plus the contact sheet.
#pragma once

#include <string>
#include <vector>

#include "tools/picture.h"

struct TNamedSound {
  std::string Name;
  std::vector<float> Samples;  // mono, kSoundRate samples per second
};

constexpr int kSoundRate = 22050;

std::vector<TNamedPicture> MakeAllPictures();
std::vector<TNamedSound> MakeAllSounds();
// Every picture with its name under it, grouped in rows, on a dark sheet.
TPicture MakeContactSheet(const std::vector<TNamedPicture>& pictures, int scale);
// Writes graphic/<name>.png and sounds/<name>.wav under runDir (folders must
// exist); false when any file could not be written.
bool WriteAssetSet(const std::string& runDir);

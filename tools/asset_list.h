// The client's load list: every picture of graphic/ and every sample of sounds/,
// in load order, with what the loader and the renderer expect of each file.
// Header-only so the client, the asset generator and the tests share one table.
#pragma once

#include <string>
#include <vector>

// How a picture is loaded (raycaster texture or screen picture).
enum TAssetKind { akRaycast, akScreen };

// How a keyed raycaster sprite stands, chosen by its top-left pixel:
// magenta hangs it from the ceiling, black centres it, any other colour stands
// it on the floor. Unkeyed pictures have no anchoring.
enum TAssetAnchor { aaNone, aaCeiling, aaCentre, aaFloor };

struct TAssetPicture {
  std::string Name;  // bare name, without folder and extension
  TAssetKind Kind;
  bool Keyed;
  TAssetAnchor Anchor;
};

// Decorations that hang from the ceiling; every other letter stands on the floor.
inline bool DecorHangsFromCeiling(char letter) {
  return letter == 'a' || letter == 'b' || letter == 'c' || letter == 'v' || letter == 'y';
}

// Effects and missiles float at mid-height, except the spawn flash (kind 2).
inline TAssetAnchor EffectAnchor(int kind) {
  return kind == 2 ? aaFloor : aaCentre;
}

inline std::vector<TAssetPicture> AssetPictureList() {
  std::vector<TAssetPicture> list;
  auto add = [&list](const std::string& name, TAssetKind kind, bool keyed, TAssetAnchor anchor) {
    list.push_back({name, kind, keyed, anchor});
  };
  add("hudnf", akScreen, false, aaNone);
  add("font", akScreen, false, aaNone);
  add("wdt", akRaycast, false, aaNone);
  add("wd0", akRaycast, false, aaNone);
  for (char l = 'A'; l <= 'Z'; l++) add(std::string("w") + l, akRaycast, false, aaNone);
  for (char l = 'a'; l <= 'z'; l++)
    add(std::string("d") + l, akRaycast, true, DecorHangsFromCeiling(l) ? aaCeiling : aaFloor);
  add("w_", akRaycast, false, aaNone);
  for (int n = 0; n <= 16; n++) add("it" + std::to_string(n), akRaycast, true, aaFloor);
  for (int n = 0; n <= 4; n++)
    for (int m = 0; m <= 3; m++)
      add("e" + std::to_string(n) + "_" + std::to_string(m), akRaycast, true, EffectAnchor(n));
  for (int n = 0; n <= 2; n++) add("flame_" + std::to_string(n), akRaycast, true, aaCentre);
  for (int n = 0; n <= 7; n++) add("rocket_" + std::to_string(n), akRaycast, true, aaCentre);
  for (int n = 0; n <= 4; n++) add("electro_" + std::to_string(n), akRaycast, true, aaFloor);
  for (int n = 0; n <= 4; n++) add("meat_" + std::to_string(n), akRaycast, true, aaFloor);
  for (int n = 1; n <= 8; n++) add("hud_w" + std::to_string(n), akScreen, true, aaNone);
  for (int n = 1; n <= 8; n++)
    for (int m = 0; m <= 1; m++)
      add("hud_g" + std::to_string(n) + "_" + std::to_string(m), akScreen, true, aaNone);
  for (int n = 0; n <= 3; n++) {
    for (int m = 0; m <= 29; m++)
      add("skin_" + std::to_string(n) + "_" + std::to_string(m), akRaycast, true, aaFloor);
    add("hud_team_" + std::to_string(n), akScreen, true, aaNone);
  }
  for (int n = 0; n <= 22; n++) add("h" + std::to_string(n), akScreen, true, aaNone);
  add("hudpanel", akScreen, false, aaNone);
  for (int n = 0; n <= 4; n++) add("editor_ico" + std::to_string(n), akScreen, false, aaNone);
  return list;
}

// Sample file names (in sounds/, with ".wav"), in the order the client loads them.
inline std::vector<std::string> AssetSoundList() {
  std::vector<std::string> list = {
      "snd_meat", "snd_fire", "snd_weapon", "snd_chain", "snd_death", "snd_explode", "snd_noammo",
      "snd_ammo", "snd_chat", "snd_health", "snd_armor", "snd_score", "snd_spawn",   "snd_mmove"};
  for (int g = 0; g <= 7; g++) list.push_back("snd_g" + std::to_string(g));
  for (int t = 0; t <= 3; t++) {
    list.push_back("snd_skinD" + std::to_string(t));
    list.push_back("snd_skinP" + std::to_string(t));
  }
  return list;
}

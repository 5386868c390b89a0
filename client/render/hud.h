// The status panel under the 3D view, the first-person weapon, the screen
// flash, the status and hint lines, the demo progress bar and the clock.
#pragma once
#include <cstdint>
#include <string>

#include "common/sim/world.h"

struct TPlayer;

// Positions and scales derived from the window size and the HUD scale.
struct THudLayout {
  float NumScaleX = 1, NumScaleY = 1;
  float SmallScale = 1;
  int16_t SmallStep = 0;
  int16_t NumberY = 0;
  int16_t FragsX = 0, HealthX = 0, ArmorX = 0, AmmoX = 0;
  int16_t FaceX = 0, FaceY = 0;
  int16_t TeamIconX = 0, TeamIconY = 0;
  int16_t WeaponListX = 0, WeaponListY = 0;
  int16_t WeaponIconX = 0, WeaponIconY = 0;
  int16_t HintRowY[3] = {};
  int16_t ChatLineY = 0;
  int16_t ScoreboardBottom = 0;
};
extern THudLayout HudLayout;

// Per-tick view state of the viewed player (compared against the last tick).
struct THudView {
  int16_t PrevHealth = 0;
  int16_t PrevArmor = 0;
  uint8_t PrevWeapons = 0;
  int16_t PrevAmmo[AmmoTypes] = {};
  uint8_t PrevState = 0;
  int16_t FlashTicks = 0;
  TColor FlashColor;
  uint8_t GrinTicks = 0;
};
extern THudView HudView;

constexpr int FacePictureDead = 21;
constexpr int FacePictureGrin = 22;

void LayoutHud();
// Flash, pickup sounds and grin from the viewed player's changes since the last tick.
void UpdateViewHud(const TPlayer& p);
// Alpha of the screen flash for the ticks left (0 when none).
uint8_t FlashAlpha(int16_t flashTicks);
// Face picture 0..22 for a player's health, the grin timer, the frame tick and the room.
int FacePicture(int16_t health, uint8_t grinTicks, uint32_t tick, bool instagib);
// The spectator and respawn hint lines for the own player, in rows 0..2 ("" = none).
void HintTexts(std::string rows[3]);
// "VOTE: ..." for the room's running vote, or "" when none runs.
std::string VoteLine(const TRoom& room);
// Two-digit minutes, ":", two-digit seconds (more digits when larger).
std::string FormatClock(uint32_t minutes, uint32_t seconds);
void DrawHud();

// HUD and scoreboard hooks into the client tables.
void InstallHudHooks();
// View state and layout back to zero (tests).
void ResetHud();

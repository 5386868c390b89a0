// The scoreboard: room facts, team scores, players by frags, spectators.
#pragma once
#include <cstdint>
#include <vector>

struct TRoom;

// Column widths derived from the font (recomputed by LayoutHud).
struct TScoreColumns {
  int16_t Margin = 0, Top = 0, Label = 0, Name = 0, Frags = 0, Ping = 0, Pitch = 0;
};
extern TScoreColumns ScoreColumns;

void LayoutScoreColumns();
// Slots in the game, frags descending, equal frags by slot descending.
std::vector<uint8_t> ScoreboardOrder();
// Spectator slots in slot order.
std::vector<uint8_t> SpectatorSlots();
// Teams 0..3 by score descending, equal scores by team number.
std::vector<uint8_t> TeamOrder(const TRoom& room);
void DrawScoreboard();

/*
 * Draws the scoreboard over the view: a shaded box down to the chat line, the room facts, the
 * player count and column header, team scores in team mode, the players by frags in columns that
 * wrap at ScoreboardBottom, and the spectators below. One TBoardPen carries the drawing position
 * through the parts, so each part starts where the previous one ended. Column offsets come from
 * ScoreColumns, which LayoutScoreColumns derives from the font width.
 */
#include "client/render/scoreboard.h"

#include <algorithm>

#include "client/client_main.h"
#include "client/commands.h"
#include "client/render/draw.h"
#include "client/render/hud.h"
#include "client/render/video.h"
#include "common/net/client_session.h"
#include "common/sim/world.h"
#include "common/util.h"

TScoreColumns ScoreColumns;

namespace {

constexpr int MaxSlot = MaxSlots - 1;
// Team numbers are 0..3, so this value never matches one.
constexpr uint8_t NoHighlight = 254;
constexpr uint32_t UnknownPing = 10000;

struct TBoardPen {
  int X = 0, Y = 0;
};

// The line advances even when the fact is hidden, so each fact keeps a fixed row whatever the
// room's settings.
void Fact(TBoardPen& pen, const char* label, const std::string& value, bool shown) {
  if (shown) {
    DrawText(pen.X, pen.Y, label, 1.0f, alLeft, &ColPink, nullptr);
    DrawText(pen.X + ScoreColumns.Label, pen.Y, value, 1.0f, alRight, &ColPink, nullptr);
  }
  pen.Y += LineH;
}

void DrawFacts(TBoardPen& pen, const TRoom& room) {
  const std::string ping = ShownPing >= UnknownPing ? "???" : std::to_string(ShownPing);
  Fact(pen, "ROOM:", room.RoomName, true);
  // Ping is shown only when the own slot is a player slot.
  Fact(pen, "PING", ping, OwnSlot <= MaxSlot);
  Fact(pen, "MAP:", room.MapName, true);
  Fact(pen, "TIMELIMIT:", FormatClock(room.TimeLimit, 0), room.TimeLimit != 0);
  Fact(pen, "TIME:", FormatClock(room.Minutes, room.Seconds), true);
  Fact(pen, "FRAGLIMIT:", SmallIntToStr(room.FragLimit), room.FragLimit > 0);
  // Example: ResetTimer 90 shows 2 and 59 shows 1; the fact is hidden when the timer is 0 or
  // DemoWanted is 2.
  Fact(pen, "RESET TIME:", std::to_string(room.ResetTimer / 60 + 1),
       room.ResetTimer != 0 && room.DemoWanted != 2);
}

// One line per team in TeamOrder, with '>' on the viewed player's team; a blank line follows the
// list.
void DrawTeams(TBoardPen& pen, const TRoom& room, uint8_t highlighted) {
  const TScoreColumns& c = ScoreColumns;
  for (uint8_t t : TeamOrder(room)) {
    pen.Y += LineH;
    const std::string marker = t == highlighted ? ">" : " ";
    DrawText(pen.X, pen.Y, marker + TeamNames[t], 1.0f, alLeft, &TeamColors[t], nullptr);
    DrawText(pen.X + c.Name, pen.Y, SmallIntToStr(room.TeamScore[t]), 1.0f, alLeft, &TeamColors[t],
             nullptr);
  }
  pen.Y += LineH;
}

// When the pen reaches ScoreboardBottom, rows wrap into a new column Pitch to the right, and
// drawing stops once that column would start beyond VidW. '>' marks the viewed slot, and '*' marks
// the own slot when it is not the viewed one.
void DrawPlayerRows(TBoardPen& pen, const std::vector<uint8_t>& order, bool teamMode) {
  const TScoreColumns& c = ScoreColumns;
  const int bottom = HudLayout.ScoreboardBottom;
  for (uint8_t slot : order) {
    pen.Y += LineH;
    if (pen.Y >= bottom) {
      pen.X += c.Pitch;
      pen.Y = c.Top;
      if (pen.X >= VidW) return;
    }
    const TPlayer& p = Players[slot];
    const TColor* color = teamMode ? &TeamColors[p.Team % TeamCount] : &ColWhite;
    if (ShowPlayerIds)
      DrawText(pen.X - CharW, pen.Y, std::to_string(slot), 1.0f, alRight, color, nullptr);
    const char* marker = slot == ViewSlot ? ">" : slot == OwnSlot ? "*" : " ";
    DrawText(pen.X, pen.Y, marker + p.Name, 1.0f, alLeft, color, nullptr);
    DrawText(pen.X + c.Name, pen.Y, SmallIntToStr(p.Frags), 1.0f, alLeft, color, nullptr);
    DrawText(pen.X + c.Name + c.Frags + c.Ping, pen.Y, std::to_string(p.Ping), 1.0f, alRight, color,
             nullptr);
  }
}

// Entries flow left to right and wrap when the next one would pass VidW. Wrapping needs x > 0, so
// an entry wider than the screen still gets a line of its own. Drawing stops before a line would
// reach the chat line.
void DrawSpectators(const std::vector<uint8_t>& spectators) {
  int y = HudLayout.ScoreboardBottom + LineH;
  DrawText(ScoreColumns.Margin, y, "SPECTATORS: " + std::to_string(spectators.size()), 1.0f, alLeft,
           &ColWhite, nullptr);
  const int chatY = HudLayout.ChatLineY;
  int x = 0;
  y += 2 * LineH;
  for (uint8_t slot : spectators) {
    const TPlayer& p = Players[slot];
    std::string entry = p.Name + "(" + std::to_string(p.Ping) + ")";
    if (ShowPlayerIds) entry = std::to_string(slot) + ":" + entry;
    const int width = int(entry.size() + 1) * CharW;
    if (x > 0 && x + width > VidW) {
      x = 0;
      y += LineH;
    }
    if (y + LineH >= chatY) return;
    DrawText(x, y, entry, 1.0f, alLeft, &ColWhite, nullptr);
    x += width;
  }
}

}  // namespace

void LayoutScoreColumns() {
  TScoreColumns& c = ScoreColumns;
  // All widths are multiples of the font width; for example CharW 8 gives a 200-pixel label column
  // and a 312-pixel pitch between player columns.
  c.Margin = int16_t(5 * CharW);
  c.Top = int16_t(2 * LineH);
  c.Label = int16_t(25 * CharW);
  c.Name = int16_t(22 * CharW);
  c.Frags = int16_t(6 * CharW);
  c.Ping = int16_t(5 * CharW);
  c.Pitch = int16_t(39 * CharW);
}

std::vector<uint8_t> ScoreboardOrder() {
  std::vector<uint8_t> order;
  for (int s = 0; s <= MaxSlot; s++)
    if (Players[s].State > psSpectator) order.push_back(uint8_t(s));
  // Ties go to the higher slot, so the order never depends on sort stability.
  std::sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
    if (Players[a].Frags != Players[b].Frags) return Players[a].Frags > Players[b].Frags;
    return a > b;
  });
  return order;
}

std::vector<uint8_t> SpectatorSlots() {
  std::vector<uint8_t> slots;
  for (int s = 0; s <= MaxSlot; s++)
    if (Players[s].State == psSpectator) slots.push_back(uint8_t(s));
  return slots;
}

std::vector<uint8_t> TeamOrder(const TRoom& room) {
  std::vector<uint8_t> order = {0, 1, 2, 3};
  // stable_sort keeps the lower team number first on equal scores.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint8_t a, uint8_t b) { return room.TeamScore[a] > room.TeamScore[b]; });
  return order;
}

void DrawScoreboard() {
  const TRoom& room = ClientRoom();
  // Team mode needs the teams flag and a valid own slot.
  const bool teamMode = RoomHasFlag(room, rfTeams) && OwnSlot <= MaxSlot;
  uint8_t highlighted = NoHighlight;
  // A viewed player who is spectating highlights no team.
  if (teamMode && ViewSlot <= MaxSlot && Players[ViewSlot].State != psSpectator)
    highlighted = Players[ViewSlot].Team;
  const std::vector<uint8_t> order = ScoreboardOrder();
  FillBox(0, 0, VidW, HudLayout.ChatLineY, ColShade, blAlpha);
  TBoardPen pen{ScoreColumns.Margin, ScoreColumns.Top};
  DrawFacts(pen, room);
  pen.Y += LineH;
  DrawText(pen.X, pen.Y, "PLAYERS: " + std::to_string(order.size()), 1.0f, alLeft, &ColWhite,
           nullptr);
  pen.Y += 2 * LineH;
  const TScoreColumns& c = ScoreColumns;
  DrawText(pen.X, pen.Y, "NAME", 1.0f, alLeft, &ColWhite, nullptr);
  DrawText(pen.X + c.Name, pen.Y, "FRAGS", 1.0f, alLeft, &ColWhite, nullptr);
  DrawText(pen.X + c.Name + c.Frags + c.Ping, pen.Y, "PING", 1.0f, alRight, &ColWhite, nullptr);
  pen.Y += LineH;
  if (teamMode) DrawTeams(pen, room, highlighted);
  DrawPlayerRows(pen, order, teamMode);
  DrawSpectators(SpectatorSlots());
}

// Rooms and match rules: the tick order, player states, connecting and
// spawning, the match clock, frags and the frag limit, the room log and the
// room flag letters.
#pragma once
#include <cstdint>
#include <string>

#include "common/sim/world.h"

// Room log colours.
enum TLogColor : uint8_t {
  lcPlayer = 1,
  lcChat = 2,
  lcLimit = 3,
  lcWinner = 4,
  lcSuddenDeath = 5,
  lcMap = 6,
  lcServer = 7,
  lcSetting = 8,
  lcMatchReset = 9,
};

constexpr uint16_t IdleTimeout = 1800;
constexpr uint16_t JoinPause = 60;
constexpr uint16_t SpawnPause = 30;
constexpr uint16_t DeathSpawnPause = 60;

// Steps of a room that other modules (bots, votes, demos) own. Each module
// installs its functions here; a null entry is skipped, so the rules run on
// their own in tests and before those modules exist.
struct TRoomSteps {
  void (*BotTopUp)(TRoom& room);
  void (*BotThink)(TPlayer& bot);
  void (*VoteTick)(TRoom& room);
  void (*DemoStep)(TRoom& room);
  void (*StopDemo)(TRoom& room, const std::string& reason, bool clearWanted);
  void (*ResetDemoState)(TRoom& room);
};
extern TRoomSteps RoomSteps;
void ResetRoomSteps();

// One tick of the whole simulation: every room's tick, then every slot's tick.
void SimulationTick();
void RoomsTick();
void PlayersTick();
// One room's part of RoomsTick.
void RoomTick(TRoom& room);
// One slot's part of PlayersTick.
void PlayerTick(TPlayer& p);

// Every field of the room back to its default; its slots are freed silently.
void RoomInit(TRoom& room);
// The room with the given index, or null when there is none.
TRoom* RoomAt(int roomIndex);

// Gives the lowest free slot to a new client or bot; 0 when refused.
uint8_t ConnectPlayer(uint32_t address, uint16_t port, int roomIndex, bool rconGranted, bool isBot,
                      uint8_t team, const Str255& name);
// Moves State one step at a time to target with each step's side effects;
// the last step that has a text announces it when announce is set.
void SetPlayerState(TPlayer& p, uint8_t target, bool announce);
// Spectator joins the game, or a player in the game goes back to spectating.
void JoinToggle(TPlayer& p);
// Puts p at a random spawn point with the starting equipment; false when not allowed.
bool SpawnPlayer(TPlayer& p, bool force);

// Counts a frag for the credited player k and tests the frag limit; true when
// the match ended.
bool AwardFrag(TPlayer& k, bool teamRule, bool sameTeam);
// True when one team (team game) or one player leads alone; builds the winner
// line into text when text is given and anyone took part.
bool FindLeader(TRoom& room, std::string* text = nullptr);

// Minutes and seconds from MatchTicks; PrevMinutes keeps the old minutes.
void UpdateClock(TRoom& room);
// The match clock with the time limit and sudden death.
void ClockTick(TRoom& room);

// Starts the pause after a match and writes the winner line.
void MatchEnd(TRoom& room);
// Restarts the match on the same map: everyone in the game dies, scores 0.
void MatchReset(TRoom& room);
// After a map change: slots freed (freeAll) or made spectators, items and
// missiles reset, scores and clock to 0.
void RoomReset(TRoom& room, bool freeAll);

// Appends a line to the room log (colour 7 gets the "SERVER: " prefix).
void RoomMessage(TRoom& room, uint8_t color, const std::string& text);
// Empties the room log.
void ClearLog(TRoom& room);
// The log line with the running number n (1 = the first line since the log
// was cleared); only the last 251 lines are kept, so older numbers give the
// entry that has overwritten them.
const TLogMessage& RoomLogLine(const TRoom& room, uint16_t n);

// Room flag bits from letters (case-sensitive; other characters ignored).
uint32_t ParseFlags(const std::string& text);
// Eight-character flag display, e.g. "R-T----S".
std::string FlagsText(uint32_t bits);

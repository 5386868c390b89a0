// The few places where the server and the client differ in shared code.
// Each program installs its own functions at start-up; tests may install theirs.
// Every hook may be null: shared code calls it through the helpers below.
#pragma once
#include <cstdint>
#include <string>

struct TRoom;
struct TPlayer;

// Effect kinds passed to Hooks.Effect (the client's effect pictures; the two
// missile ends share one picture at different sizes).
enum THookEffect : int {
  heBlood = 0,
  heWallPuff = 1,
  heSpawn = 2,
  heFlameEnd = 3,  // drawn at size 1.15
  heRocketTrail = 4,
  heExplosion = 5,  // the missile-end picture at size 1.75
};

// Sample numbers passed to Hooks.Sound, in the client's loading order.
enum THookSound : int {
  hsMeat = 0,
  hsFire,
  hsWeapon,
  hsChain,
  hsDeath,
  hsExplode,
  hsNoAmmo,
  hsAmmo,
  hsChat,
  hsHealth,
  hsArmor,
  hsScore,
  hsSpawn,
  hsMenu,
  hsGun0 = 14,        // + weapon number
  hsTeamDeath0 = 22,  // + 2 * team
  hsTeamPain0 = 23,   // + 2 * team
};

struct TProgramHooks {
  // One complete console line (the server prints it to stdout).
  void (*Print)(const std::string& line);
  // A line was added to a room's log (server: printed as "Room #N: text").
  void (*RoomLine)(TRoom& room, uint8_t color, const std::string& text);
  // A visual effect at a world position (client: blood, puffs, explosions...).
  void (*Effect)(TRoom& room, int kind, float x, float y);
  // A sound at a world position; slot is the player it belongs to, or 0.
  void (*Sound)(TRoom& room, int sample, float x, float y, int slot);
  // Whether this program is the client (client-only rules of the shared core).
  bool isClient;
  // Client: its own log writer takes over the room log (counting, overlay, sounds).
  void (*AddLogMessage)(TRoom& room, uint8_t color, const std::string& text);
  // Server: writes the results file of a finished match when one is pending.
  void (*WriteResults)(TRoom& room);
  // Client: a player died and stays in the game (corpse and death sound).
  void (*PlayerDied)(TPlayer& p);
  // Client: a map load, room reset or match reset clears the effect lists.
  void (*RoomCleared)(TRoom& room);
  // Client: one tick of a running match (advances the client tick counter).
  void (*MatchTick)(TRoom& room);
  // Client: its extras of a slot's tick in a local game (drawn position, pain sound).
  void (*ClientPlayerTick)(TPlayer& p);
};

extern TProgramHooks Hooks;

// Back to the defaults: print to stdout, everything else does nothing.
void ResetHooks();

void ConsolePrint(const std::string& line);

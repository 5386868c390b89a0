// The world records shared by every part of the game: players, rooms, items,
// spawns, missiles, maps and the fixed game tables.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/util.h"

constexpr int MaxSlots = 129;  // slots 0..128; slot 0 means "no player"
constexpr int MaxRooms = 32;
// TRoom::Grid has GridSide × GridSide cells, 4356 chars, addressed through GridIndex.
constexpr int GridSide = 66;
constexpr int MapTextSize = 4108;
constexpr int LogSize = 251;
constexpr int MaxMissiles = 1024;
// Length of HistoryX and HistoryY; HistoryPos is a uint8_t, wide enough for indexes 0..60.
constexpr int HistorySize = 61;
constexpr int WeaponCount = 8;
constexpr int AmmoTypes = 6;
constexpr int TeamCount = 4;

// psFree is the zero value, so a default TPlayer is free; HandleCommand ignores free slots and
// KickOrBan ends by setting a slot back to psFree.
enum TPlayerState : uint8_t { psFree = 0, psSpectator = 1, psDead = 2, psAlive = 3 };

// Each flag is its own bit from 1 to 256, so any mix fits the room's uint32_t Flags; RoomFlagTable
// pairs each bit with a letter.
enum TRoomFlag : uint32_t {
  rfInstagib = 1,
  rfTeams = 2,
  rfItemRespawn = 4,
  rfWeaponStay = 8,
  rfRandomMap = 16,
  rfTeamDamage = 32,
  rfVotes = 64,
  rfRecordDemos = 128,
  rfSaveResults = 256,
};

// Values of TWeaponInfo::Kind; wkFlame and wkRocket equal the flame and rocket values of
// TMissile::Kind.
enum TWeaponKind : uint8_t { wkHitscan = 0, wkFlame = 1, wkRocket = 2, wkTesla = 3 };

// Indexes into Weapons and WeaponNames, so its order must match the rows of both tables.
enum TWeaponNo : uint8_t {
  wpKnife = 0,
  wpPistol = 1,
  wpMp40 = 2,
  wpChaingun = 3,
  wpRifle = 4,
  wpFlamethrower = 5,
  wpPanzerfaust = 6,
  wpTeslagun = 7,
};

struct TColor {
  uint8_t R = 0, G = 0, B = 0, A = 255;
  uint32_t Pixel = 0;
};

struct TRoom;
using PTRoom = TRoom*;

// One record per slot of the global Players array; Room points into the Rooms vector, which
// ResetWorld reserves to MaxRooms.
struct TPlayer {
  Str255 Name;
  float X = 0, Y = 0, Angle = 0;
  // Client only: drawn (smoothed) position and the electric-shock picture timer.
  float PrevDrawX = 0, PrevDrawY = 0, DrawX = 0, DrawY = 0, DrawAngle = 0;
  int16_t ShockTimer = 0;
  int16_t LastHealth = 0;
  // Server only: position history for lag compensation, log pacing, pings, votes, rcon.
  float HistoryX[HistorySize] = {};
  float HistoryY[HistorySize] = {};
  uint8_t HistoryPos = 0;
  uint16_t LogWait = 0;
  uint16_t PingTimer = 0;
  uint32_t PingStamp = 0;
  uint8_t PingAnswered = 0;
  uint8_t Vote = 0;
  uint8_t RconGranted = 0;
  // Shared.
  uint16_t LogCursor = 0;
  uint16_t ChatDelay = 0;
  uint16_t SpawnDelay = 0;
  uint16_t JoinDelay = 0;
  uint16_t FireDelay = 0;
  uint16_t SendTimer = 0;
  uint16_t RespawnTimer = 0;
  uint16_t ItemCursor = 0;
  uint16_t IdleTicks = 0;
  uint16_t Ping = 0;
  int16_t Frags = 0;
  int16_t Health = 0;
  int16_t Armor = 0;
  // One count per ammo type, indexed like AmmoMax and TWeaponInfo::AmmoType.
  int16_t Ammo[AmmoTypes] = {};
  // Equal to this record's index in Players, set by ResetWorld.
  uint8_t Slot = 0;
  uint8_t RoomIndex = 0;
  uint8_t Team = 0;
  uint8_t State = psFree;
  uint8_t Cooldown = 0;
  uint8_t WantedWeapon = 0;
  uint8_t Weapon = 0;
  uint8_t Weapons = 0;
  uint8_t InfoCursor = 0;
  uint8_t BotTarget = 0;
  uint8_t BotThinkTimer = 0;
  uint8_t BotChaseHealth = 0;
  uint8_t BotThinkInterval = 0;
  uint8_t BotFireEvery = 0;
  uint8_t BotMoveWindow = 0;
  uint8_t BotTurnSpeed = 0;
  uint8_t BotAimError = 0;
  float BotGoalX = 0, BotGoalY = 0;
  float BotMoveAngle = 0;
  float BotRoamX = 0, BotRoamY = 0;
  bool Gibbed = false;
  bool FullRate = false;
  bool AutoSwitch = false;
  bool LagComp = false;
  bool IsBot = false;
  uint32_t Address = 0;
  uint16_t Port = 0;
  // Non-owning pointer into Rooms; null means no room, which HandleCommand and SendMapList check
  // before use.
  PTRoom Room = nullptr;
};
using PTPlayer = TPlayer*;

struct TItem {
  int16_t Ammo[AmmoTypes] = {};
  int16_t Health = 0;
  int16_t Armor = 0;
  uint8_t Weapons = 0;
  float X = 0, Y = 0;
  uint16_t RespawnTime = 0;
  uint16_t Timer = 0;
  char Letter = 0;
  uint8_t Sprite = 0;
};

struct TSpawn {
  float X = 0, Y = 0, Angle = 0;
};

struct TMissile {
  float X = 0, Y = 0;
  float DX = 0, DY = 0;
  float Speed = 0;
  float Angle = 0;
  float Range = 0;
  float Splash = 0;
  uint8_t Owner = 0;
  uint8_t Weapon = 0;
  uint8_t Kind = 0;  // 0 free, 1 flame, 2 rocket
  int16_t Damage = 0;
  uint8_t TrailMark = 0;
  float Scale = 0;
};

struct TDecor {
  float X = 0, Y = 0;
  char Letter = 0;
};

struct TMap {
  char Text[MapTextSize] = {};
  Str255 Name;
};

struct TLogMessage {
  uint8_t Color = 0;
  Str255 Text;
};

struct TBan {
  uint32_t Address = 0;
  Str255 Name;
  uint32_t Active = 0;
};

struct TDemoPos {
  uint32_t Ticks = 0;
  uint32_t MatchTicks = 0;
  uint32_t FilePos = 0;
  uint16_t ItemCursor = 0;
  uint16_t ResetTimer = 0;
};

// The item, spawn and missile vectors carry separate counts, and the map list is read only up to
// the smaller of MapListCount and MapList.size().
struct TRoom {
  std::vector<TItem> Items;
  std::vector<TSpawn> Spawns;
  std::vector<TMissile> Missiles;
  uint16_t ItemCount = 0;
  uint16_t SpawnCount = 0;
  uint16_t MissileCount = 0;
  uint16_t ResetTimer = 0;
  // Admin commands store minutes × 60 here: deathtime takes 0..60 and resettime 5..60, so 600
  // equals a deathtime of 10 and 1800 a resettime of 30.
  uint16_t DeathTime = 600;
  uint16_t ResetTime = 1800;
  // Indexes into Maps; ClearMapList leaves the single entry 0 and resets MapListPos to 0.
  std::vector<uint16_t> MapList;
  uint16_t MapIndex = 0;
  uint16_t MapListCount = 0;
  uint16_t MapListPos = 0;
  Str255 MapName;
  Str255 VoteCommand;
  Str255 VoteArg;
  uint16_t VoteTimer = 0;
  // Fraction 0..1; the voteratio command sets it from a percent, so 75 gives 0.75.
  float VoteRatio = 0.5f;
  uint8_t BotSkill = 50;
  uint8_t BotCount = 0;
  uint8_t TeamBots[TeamCount] = {};
  uint8_t TeamBotsWanted[TeamCount] = {};
  // 0..32000 when set by the fraglimit command; TimeLimit below takes 0..60.
  int16_t FragLimit = 0;
  int16_t TeamScore[TeamCount] = {};
  uint8_t TimeLimit = 0;
  uint32_t Minutes = 0;
  uint32_t PrevMinutes = 0;
  uint32_t Seconds = 0;
  uint32_t MatchTicks = 0;
  uint8_t ClientCount = 0;
  uint8_t PlayerCount = 0;
  // The maxclients and maxplayers commands clamp both to 2..128.
  uint8_t MaxClients = 128;
  uint8_t MaxPlayers = 128;
  uint8_t Number = 0;
  // TRoomFlag bits, tested with RoomHasFlag.
  uint32_t Flags = 0;
  Str255 RoomName = "Default room";
  // Column-major: cell (column, row) sits at column * 66 + row.
  char Grid[GridSide * GridSide] = {};
  TLogMessage Log[LogSize];
  uint16_t LogPos = 0;
  uint16_t LogCount = 0;
  // Demo state: recording (server and client) and playback (client).
  FILE* DemoFile = nullptr;
  uint32_t DemoSize = 0;
  uint8_t DemoFrameToggle = 0;
  uint8_t DemoSecondCounter = 0;
  uint8_t DemoWanted = 0;
  uint8_t DemoMode = 0;
  uint32_t DemoTicks = 0;
  uint32_t DemoPosCount = 0;
  std::vector<TDemoPos> DemoIndex;
  // 128 entries each, the number of player slots left once slot 0 is excluded from MaxSlots.
  int16_t DemoFrags[128] = {};
  Str255 DemoNames[128];
  uint16_t DemoPause = 0;
  Str255 DemoFileName;
  bool DemoHeaderDue = false;
  uint16_t DemoItemCursor = 0;
  uint16_t DemoLogCursor = 0;
  // Server only.
  uint8_t ResultsPending = 0;
  Str255 ResultText;
  // Client only.
  std::vector<TDecor> Decors;
  uint16_t DecorCount = 0;
  TColor FloorColor;
  TColor CeilingColor;
};

// One row of the Weapons table.
struct TWeaponInfo {
  const char* Name;
  uint8_t AmmoType;
  uint8_t AmmoPerShot;
  float Range;
  float Spread;
  int16_t Damage;
  uint8_t Refire;
  // A single bit per weapon, 1 to 128, so a set of all eight weapons fits a uint8_t.
  uint8_t Bit;
  uint8_t Kind;
};

extern const TWeaponInfo Weapons[WeaponCount];
extern const char* const WeaponNames[WeaponCount];
extern const int16_t AmmoMax[AmmoTypes];
// Both arrays stay zero until DeriveAmmoTables runs, which ResetWorld calls.
extern int16_t AmmoHalf[AmmoTypes];     // derived at start-up, used by bots
extern int16_t AmmoQuarter[AmmoTypes];  // derived at start-up, used by bots
extern const char* const TeamNames[TeamCount];
extern const char* const TeamCodes[TeamCount];
extern const char* const TeamBotKeys[TeamCount];

struct TFlagInfo {
  char Letter;
  uint32_t Bit;
};
// Nine entries, one for each TRoomFlag value.
extern const TFlagInfo RoomFlagTable[9];

// Indexed by slot; admin code recovers a player's slot by subtracting this array's address from
// the player's.
extern TPlayer Players[MaxSlots];
extern std::vector<TRoom> Rooms;  // the server's rooms; the client has one room
// MaxRooms is 32, so a uint8_t holds every count.
extern uint8_t RoomCount;
extern std::vector<TMap> Maps;
extern uint16_t MapCount;

// Half and quarter of each AmmoMax.
void DeriveAmmoTables();
// Every player slot free and numbered, no rooms, no maps: a clean world for a test.
void ResetWorld();
// Room flag test.
bool RoomHasFlag(const TRoom& room, uint32_t mask);
// Grid index of cell (column, row).
inline int GridIndex(int column, int row) {
  // Example: column 2, row 3 gives 2 * 66 + 3 = 135; columns and rows 0..65 give 0..4355, exactly
  // the size of TRoom::Grid.
  return column * GridSide + row;
}

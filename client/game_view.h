// The game screen: the own player's movement (predicted at once) and its one
// command per tick, spectator view cycling and follow modes, the client-side
// tick of every player while online or during playback, and the camera.
#pragma once
#include <cstdint>

struct TPlayer;
struct TRoom;

extern uint8_t PendingCommand;  // 0 none, 1..8 weapon, 10/11 cycle, 12 join, 13 fire
extern int16_t NoAmmoDelay;
extern uint8_t LastScorerSlot;
extern bool DemoPaused;
extern int16_t DemoSkip;
extern int16_t MoveTable[2][2][2][2];  // [forward][backward][left][right], -1 = none
// Spectator follow mode set by the console: 0 none, 1 last scorer, 2 leader.
extern uint8_t FollowMode;

// Input handlers of the chat line and of the chat-message and vote keys
// (installed by the console module; null: the keys do nothing).
extern void (*ChatLineInputHook)();
extern void (*ChatKeysHook)();
// The HUD's per-tick update from the viewed player (flash, pickups, grin).
extern void (*UpdateViewHudHook)(const TPlayer& viewed);

void BuildMoveTable();
void GameScreenInput();
void ControlOwnPlayer();
void CycleViewed(bool forward);
uint8_t LeaderSlot(uint8_t def);
void UpdateRemotePlayers();
void UpdateView();

// Whether the slot is in the game (dead or alive, including the fired state).
bool InGame(const TPlayer& p);

// Installs the network session, the raycaster, the game screen and the local
// game into the client's hook tables.
void InstallPlayHooks();
// Back to the start-up state (tests).
void ResetGameView();

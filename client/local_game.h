// Local games against bots: the client runs the simulation of its single room
// itself, with the own player added as a spectator that joins with the
// Join/Spectate key and bots topped up by the room's per-team counts.
#pragma once
#include <cstdint>

struct TPlayer;

// The menu's local-game settings (not saved in the configuration file).
struct TLocalGameSettings {
  bool Teams = false;
  bool TeamDamage = false;
  bool Instagib = false;
  bool ItemRespawn = true;
  bool WeaponStay = true;
  int16_t FragLimit = 0;
  uint8_t TimeLimit = 0;
  uint8_t BotSkill = 50;
  uint8_t BotsPerTeam[4] = {0, 0, 0, 0};
  uint16_t MapIndex = 0;
};
extern TLocalGameSettings LocalGameSettings;

// Every slot cleared and bound to the client's room, the room back to its
// defaults with the chosen map as its one-entry list, own and viewed slot 0.
void ResetClientWorld();
// "Start botmatch" / "Stop botmatch": stops a running game, otherwise starts one.
void ToggleLocalGame();
// Starts a local game with the current settings; false when the map is missing.
bool StartLocalGame();
void StopLocalGame();
// One simulation tick of the local room (the world step on the game screen).
void LocalGameTick();
// The client's extras of a slot's tick in a local game: drawn position, pain sound.
void LocalPlayerTick(TPlayer& p);

// Player commands, weapon selection, firing, hit tests, damage and kill lines.
#pragma once
#include <bitset>
#include <cstdint>

#include "common/sim/world.h"

// Players already hit by one shot (each is hit at most once).
using THitSet = std::bitset<MaxSlots>;

constexpr float TraceStep = 0.25f;

// Command byte of a client's input: 1..8 select, 10/11 cycle, 12 join
// toggle, 13 fire (or respawn when dead).
void PlayerCommand(TPlayer& p, uint8_t command);
// Selects the next (up) or previous owned weapon as WantedWeapon.
void CycleWeapon(TPlayer& p, bool up);
// Makes WantedWeapon the weapon in hand once the cooldown allows it.
void ApplyWeaponSwitch(TPlayer& p);
// Fires when ready and the ammunition suffices (ammo is spent here).
// forShow: the client's prediction of its own shot; nothing is spent or hurt.
void FireRequest(TPlayer& p, bool forShow = false);
// Starts the refire time and shoots by the weapon's kind.
void FireWeapon(TPlayer& p, bool forShow = false);
// The firing direction of p's weapon, spread included.
float ShotAngle(const TPlayer& p);
// Ticks of lag compensation for p's shots (0 without LagComp).
int LagTicks(const TPlayer& p);
void HitscanShot(TPlayer& p, bool forShow = false);
void TeslaShot(TPlayer& p, bool forShow = false);
// First living player of the room not in hitSet whose position ticksBack ago
// lies within the hit radius of (x, y); added to hitSet. 0 when none.
int FindHit(int roomIndex, THitSet& hitSet, int ticksBack, float x, float y);
// Armor takes two thirds; true when the hit killed.
bool Damage(TPlayer& v, int amount);
// Whether the room's team rules spare victim from shooter's shot.
bool SparedByTeam(const TPlayer& shooter, const TPlayer& victim);
// "killer > weapon > victim", or "killer > suicide > weapon" for oneself.
void WriteKillLine(const TPlayer& killer, uint8_t weapon, const TPlayer& victim);

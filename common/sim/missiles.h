// Flames and rockets: launch, flight, collision and their hits.
#pragma once
#include "common/sim/world.h"

// A missile of p's weapon (flamethrower or panzerfaust) leaves from p.
void LaunchMissile(TPlayer& p);
// Every missile of the room flies one step.
void MissilesTick(TRoom& room);
// One step of one missile; true when it is finished (its slot becomes free).
bool MissileStep(TRoom& room, TMissile& m);
// Whether the missile hit a wall (it is moved back one step) or a player.
bool MissileCollides(TRoom& room, TMissile& m, float prevX, float prevY);
// The missile's hit: a flame burns, a rocket explodes.
void MissileAct(TRoom& room, TMissile& m);
// Empties the missile array.
void ClearMissiles(TRoom& room);

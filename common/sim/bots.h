// Computer players: keeping each room's wanted number of bots, their skill
// and names, and the brain that picks goals and targets, walks, aims and fires.
#pragma once
#include <cstdint>
#include <string>

#include "common/sim/world.h"

constexpr uint8_t NoWeapon = 255;  // ChooseWeapon: nothing usable at that distance

// Adds at most one missing bot per team to the room.
void BotTopUp(TRoom& room);
// Sets the room's bot skill and wants one more bot of the team named or coded
// by text (a random team when text is empty).
void BotAdd(TRoom& room, uint8_t skill, const std::string& text);
// Removes every bot of the room; no bot is wanted any more of the team named
// text, or of any team when text is empty.
void BotKickAll(TRoom& room, const std::string& text);
// The skill parameters of a bot (skill limited to 1..100).
void SetBotSkill(TPlayer& p, int skill);
// "BOT[skill] Team #n" for the next bot of the team in the room.
std::string BotName(const TRoom& room, uint8_t team, uint8_t skill);
// One tick of a bot's brain.
void BotThink(TPlayer& b);
// Hooks BotTopUp and BotThink into the room and player ticks.
void InstallBotSteps();

// The brain's steps; b must belong to a room.
bool IsEnemy(int slot, const TPlayer& b);
void PickTarget(TPlayer& b);
bool TargetVisible(TPlayer& b);
void ChooseGoal(TPlayer& b);
bool HasUsableWeapon(const TPlayer& b);
void Steer(TPlayer& b);
void Walk(TPlayer& b);
void AimAndFire(TPlayer& b, bool fireTick, float tx, float ty);
uint8_t ChooseWeapon(const TPlayer& b, float d);

/*
 * Drives server-side bots. BotTopUp connects bots until each team has as many as the room wants,
 * and BotThink runs every bot each step: spectators join once someone is in the game, dead bots
 * respawn and alive bots think. An alive bot picks a new roaming point and target when
 * BotThinkTimer runs out and then reloads the timer. On every tick it steers toward that point,
 * walks during the last BotMoveWindow ticks of the countdown, and aims and fires at a visible
 * target. The Bot* fields of TPlayer carry this state, and SetBotSkill derives them from one
 * number.
 */
#include "common/sim/bots.h"

#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/weapons.h"

namespace {

constexpr float GoalReached = 2.0f;  // an enemy's last position closer than this is dropped
constexpr float RoamReached = 1.0f;
constexpr float NearRoam = 1.3f;  // closer than this the bot turns faster
constexpr float NoItemDist = 1000.0f;

// Weapons tried by ChooseWeapon, each with the farthest distance it is wanted at.
struct TWeaponChoice {
  uint8_t Weapon;
  float MaxDist;
};
// ChooseWeapon takes the first entry in range that the bot owns and can fire; at distance 5 the
// knife is passed over and the teslagun is tried first, while at 50 the rifle comes first.
const TWeaponChoice WeaponChoices[] = {
    {wpKnife, 0.6f},       {wpTeslagun, 13}, {wpChaingun, 10},  {wpFlamethrower, 10},
    {wpRifle, 100},        {wpMp40, 100},    {wpTeslagun, 100}, {wpPanzerfaust, 100},
    {wpFlamethrower, 100}, {wpRifle, 100},   {wpChaingun, 100}, {wpMp40, 100},
    {wpPistol, 100},       {wpKnife, 100},
};

bool Owns(const TPlayer& p, uint8_t weapon) {
  return (p.Weapons & Weapons[weapon].Bit) != 0;
}

bool HasShot(const TPlayer& p, uint8_t weapon) {
  const TWeaponInfo& w = Weapons[weapon];
  return p.Ammo[w.AmmoType] >= w.AmmoPerShot;
}

TRoom& RoomOf(const TPlayer& p) {
  return *p.Room;
}

void SetRoam(TPlayer& b, float x, float y) {
  b.BotRoamX = x;
  b.BotRoamY = y;
}

// A random item or spawn point; false when the map has neither.
bool RoamAnywhere(TPlayer& b) {
  const TRoom& room = RoomOf(b);
  const uint32_t count = uint32_t(room.ItemCount) + room.SpawnCount;
  if (count == 0) return false;
  // Example: 4 items and 3 spawns draw r in 0..6, and r 5 picks spawn 1.
  const uint32_t r = RandomInt(count);
  if (r < room.ItemCount)
    SetRoam(b, room.Items[r].X, room.Items[r].Y);
  else
    SetRoam(b, room.Spawns[r - room.ItemCount].X, room.Spawns[r - room.ItemCount].Y);
  return true;
}

void RoamRandomSpawn(TPlayer& b) {
  const TRoom& room = RoomOf(b);
  if (room.SpawnCount > 0) {
    const TSpawn& s = room.Spawns[RandomInt(room.SpawnCount)];
    SetRoam(b, s.X, s.Y);
  } else {
    SetRoam(b, float(RandomInt(65)), float(RandomInt(65)));
  }
}

int AmmoScore(const TPlayer& b, const TItem& item) {
  int score = 0;
  for (int t = 1; t < AmmoTypes; t++) {
    if (item.Ammo[t] <= 0 || b.Ammo[t] >= AmmoMax[t]) continue;
    // Each ammunition type that the item carries and the bot is not full of scores 3 below a
    // quarter, 2 below half, and 1 otherwise.
    score += b.Ammo[t] < AmmoQuarter[t] ? 3 : (b.Ammo[t] < AmmoHalf[t] ? 2 : 1);
  }
  return score;
}

// How much the bot wants the item; -1 when it is not worth going to at all.
int ItemScore(const TPlayer& b, const TItem& item, bool weaponStay) {
  int score = 0;
  if (item.Weapons != 0) {
    if ((item.Weapons & ~b.Weapons) != 0)
      score += 1;
    else if (weaponStay)
      return -1;
  }
  if (item.Health > 0 && b.Health < 100) score += b.Health < 50 ? 8 : 4;
  if (item.Armor > 0 && b.Armor < 100) {
    // Example: with health 40 and armour 30, an item with both scores 8 + 7 = 15.
    if (b.Armor < 50)
      score += b.Health < 50 ? 7 : 8;
    else
      score += 4;
  }
  return score + AmmoScore(b, item);
}

// The best item to fetch as the roaming point; false when none qualifies.
bool RoamToBestItem(TPlayer& b) {
  const TRoom& room = RoomOf(b);
  const bool weaponStay = RoomHasFlag(room, rfWeaponStay);
  int bestScore = 0;
  float bestDist = NoItemDist;
  int best = -1;
  for (int i = 0; i < room.ItemCount; i++) {
    const TItem& item = room.Items[i];
    // An item with Timer 60 or above is skipped. Because bestScore starts at 0 and bestDist at
    // 1000, an item worth 0 within 1000 still qualifies, and ties go to the nearer item, or to the
    // later one at equal distance.
    if (item.Timer >= 60) continue;
    const int score = ItemScore(b, item, weaponStay);
    if (score < 0) continue;
    const float d = Dist(b.X, b.Y, item.X, item.Y);
    if (score > bestScore || (score == bestScore && d <= bestDist)) {
      bestScore = score;
      bestDist = d;
      best = i;
    }
  }
  if (best < 0) return false;
  SetRoam(b, room.Items[best].X, room.Items[best].Y);
  return true;
}

// Step 1 of ChooseGoal: head for the enemy last seen; true when that is the goal.
bool ChaseSeenEnemy(TPlayer& b, bool instagib) {
  // BotGoalX of 0 or below means no enemy position is remembered. Outside instagib, the chase
  // needs health above BotChaseHealth and a usable weapon, and a goal within 2 units is forgotten.
  if (b.BotGoalX <= 0) return false;
  if (!instagib && !(b.Health > b.BotChaseHealth && HasUsableWeapon(b))) return false;
  if (Dist(b.X, b.Y, b.BotGoalX, b.BotGoalY) >= GoalReached) {
    SetRoam(b, b.BotGoalX, b.BotGoalY);
    return true;
  }
  b.BotGoalX = 0;
  b.BotGoalY = 0;
  return false;
}

void ThinkAlive(TPlayer& b) {
  if (b.BotThinkTimer > 0) {
    b.BotThinkTimer--;
  } else {
    ChooseGoal(b);
    PickTarget(b);
    b.BotThinkTimer = b.BotThinkInterval;
  }
  // With BotFireEvery below 2, every tick is a fire tick; otherwise only multiples of it are, so
  // with 10 the fire ticks are at 40, 30, 20, 10 and 0.
  const bool fireTick = b.BotFireEvery < 2 || b.BotThinkTimer % b.BotFireEvery == 0;
  Steer(b);
  // Skill 20 gives interval 80, so the bot stands still for timer values 80 down to 71.
  if (b.BotThinkTimer <= b.BotMoveWindow) Walk(b);
  if (TargetVisible(b)) {
    const TPlayer& t = Players[b.BotTarget];
    AimAndFire(b, fireTick, t.X, t.Y);
  } else if (b.Cooldown == 0) {
    b.Angle = TurnToward(b.Angle, b.BotMoveAngle, 8);
  }
}

uint8_t& WantedOf(TRoom& room, int team) {
  return room.TeamBotsWanted[team];
}

}  // namespace

std::string BotName(const TRoom& room, uint8_t team, uint8_t skill) {
  return "BOT[" + std::to_string(skill) + "] " + TeamNames[team & 3] + " #" +
         std::to_string(room.TeamBots[team & 3] + 1);
}

void SetBotSkill(TPlayer& p, int skill) {
  skill = std::clamp(skill, 1, 100);
  const int rest = 100 - skill;
  // Example, skill 80: rest 20, turn speed 12, think interval 20, fire every 5th tick, chase above
  // 20 health, aim error 4, first think within 0..19 ticks. At skill 100 rest is 0, so every tick
  // is a fire tick.
  p.BotTurnSpeed = uint8_t(RoundInt(skill * 0.125 + 2));
  p.BotMoveWindow = 70;
  p.BotThinkInterval = uint8_t(rest);
  p.BotFireEvery = uint8_t(rest / 4);
  p.BotChaseHealth = uint8_t(rest);
  p.BotAimError = uint8_t(RoundInt(rest / 5.0));
  p.BotThinkTimer = uint8_t(RandomInt(uint32_t(rest)));
}

void BotTopUp(TRoom& room) {
  if (room.ClientCount >= room.MaxClients) return;
  for (uint8_t t = 0; t < TeamCount; t++) {
    // Each call adds at most one bot per team that is short; a slot of 0 from ConnectPlayer gets
    // no skill.
    if (room.TeamBots[t] >= room.TeamBotsWanted[t]) continue;
    const uint8_t slot =
        ConnectPlayer(0, 0, room.Number, false, true, t, BotName(room, t, room.BotSkill));
    if (slot != 0) SetBotSkill(Players[slot], room.BotSkill);
  }
}

void BotAdd(TRoom& room, uint8_t skill, const std::string& text) {
  // The skill is stored for the room even when the team text matches nothing.
  room.BotSkill = uint8_t(std::clamp<int>(skill, 1, 100));
  int team = -1;
  if (text.empty()) {
    team = int(RandomInt(TeamCount));
  } else {
    for (int t = 0; t < TeamCount && team < 0; t++)
      if (text == TeamNames[t] || text == TeamCodes[t]) team = t;
  }
  if (team < 0) return;
  // More bots than slots can never be topped up.
  if (WantedOf(room, team) < MaxSlots - 1) WantedOf(room, team)++;
}

void BotKickAll(TRoom& room, const std::string& text) {
  // Every bot of the room is freed whatever the text; only the wanted counts are limited to the
  // named team, matched by name alone.
  for (TPlayer& p : Players)
    if (p.IsBot && p.State != psFree && p.Room == &room) SetPlayerState(p, psFree, true);
  for (int t = 0; t < TeamCount; t++)
    if (text.empty() || text == TeamNames[t]) WantedOf(room, t) = 0;
}

void BotThink(TPlayer& b) {
  if (b.Room == nullptr || b.Room->ResetTimer > 0) return;
  switch (b.State) {
    case psSpectator:
      if (b.Room->PlayerCount > 0) JoinToggle(b);
      break;
    case psDead:
      SpawnPlayer(b, false);
      break;
    case psAlive:
      ThinkAlive(b);
      break;
    default:
      break;
  }
}

void InstallBotSteps() {
  RoomSteps.BotTopUp = BotTopUp;
  RoomSteps.BotThink = BotThink;
}

bool IsEnemy(int slot, const TPlayer& b) {
  if (slot < 0 || slot >= MaxSlots) return false;
  const TPlayer& s = Players[slot];
  if (s.State != psAlive || slot == b.Slot || s.RoomIndex != b.RoomIndex) return false;
  // An enemy is an alive player in another slot with the same RoomIndex; in a room without teams,
  // or when the bot has no room, the team does not matter.
  return s.Team != b.Team || b.Room == nullptr || !RoomHasFlag(*b.Room, rfTeams);
}

void PickTarget(TPlayer& b) {
  const auto visible = [&b](int slot) {
    return !LineBlocked(RoomOf(b), b.X, b.Y, Players[slot].X, Players[slot].Y);
  };
  // The current target is kept while it is an enemy in sight. Otherwise the slots are stepped
  // through, wrapping to 0 after the last, and the first enemy found within 49 steps becomes the
  // target even if hidden; the 50th step is taken without a check.
  if (IsEnemy(b.BotTarget, b) && visible(b.BotTarget)) return;
  for (int tried = 1; tried <= 50; tried++) {
    b.BotTarget = uint8_t(b.BotTarget >= MaxSlots - 1 ? 0 : b.BotTarget + 1);
    if (tried < 50 && IsEnemy(b.BotTarget, b)) return;
  }
}

bool TargetVisible(TPlayer& b) {
  if (!IsEnemy(b.BotTarget, b)) return false;
  const TPlayer& t = Players[b.BotTarget];
  if (LineBlocked(RoomOf(b), b.X, b.Y, t.X, t.Y)) return false;
  b.BotGoalX = t.X;
  b.BotGoalY = t.Y;
  return true;
}

void ChooseGoal(TPlayer& b) {
  const TRoom& room = RoomOf(b);
  const bool instagib = RoomHasFlag(room, rfInstagib);
  if (ChaseSeenEnemy(b, instagib)) return;
  if (instagib) {
    // Under instagib the bot keeps its roaming point until within 1 unit, then picks any item or
    // spawn; otherwise it takes the best item, with a random spawn as the fallback.
    if (b.BotRoamX > 0 && Dist(b.X, b.Y, b.BotRoamX, b.BotRoamY) > RoamReached) return;
    if (RoamAnywhere(b)) return;
  } else if (room.ItemCount > 0 && RoamToBestItem(b)) {
    return;
  }
  RoamRandomSpawn(b);
}

bool HasUsableWeapon(const TPlayer& b) {
  for (uint8_t w = wpMp40; w <= wpTeslagun; w++) {
    const uint8_t type = Weapons[w].AmmoType;
    if (Owns(b, w) && b.Ammo[type] >= AmmoQuarter[type]) return true;
  }
  return false;
}

void Steer(TPlayer& b) {
  const float a = AngleTo(b.X, b.Y, b.BotRoamX, b.BotRoamY);
  const bool far = Dist(b.X, b.Y, b.BotRoamX, b.BotRoamY) > NearRoam;
  // The turn step drawn is 0..9 when far from the point and 0..19 within 1.3 units.
  b.BotMoveAngle = TurnToward(b.BotMoveAngle, a, float(RandomInt(far ? 10 : 20)));
}

void Walk(TPlayer& b) {
  const TRoom& room = RoomOf(b);
  const float oldX = b.X, oldY = b.Y;
  Move(room, b.X, b.Y, b.BotMoveAngle, BotRadius, 0);
  // The heading is taken from the actual movement, so sliding along a wall turns the bot; if it
  // did not move at all, it tries once more in a random direction.
  b.BotMoveAngle = AngleTo(oldX, oldY, b.X, b.Y);
  if (b.X == oldX && b.Y == oldY) {
    b.BotMoveAngle = NormAngle(b.BotMoveAngle + float(RandomInt(360)));
    Move(room, b.X, b.Y, b.BotMoveAngle, BotRadius, 0);
  }
}

void AimAndFire(TPlayer& b, bool fireTick, float tx, float ty) {
  const float d = Dist(b.X, b.Y, tx, ty);
  float aim = AngleTo(b.X, b.Y, tx, ty);
  if (d < 1) {
    b.Angle = aim;
  } else {
    if (RoomHasFlag(RoomOf(b), rfInstagib))
      aim = NormAngle(aim + float(RandomInt(b.BotAimError)) - float(RandomInt(b.BotAimError)));
    // Closer targets turn faster: at distance 2 the bound on the turn step grows by 4.
    const int k = RoundInt(8.0 / d);
    b.Angle = TurnToward(b.Angle, aim, float(RandomInt(uint32_t(b.BotTurnSpeed + k))));
  }
  b.WantedWeapon = ChooseWeapon(b, d);
  // The bot fires only when its current weapon is the chosen one, on a fire tick, within 8 degrees
  // or closer than 1 unit, and within the weapon's range.
  if (b.WantedWeapon != b.Weapon || !fireTick) return;
  const bool aimed = std::fabs(AngleDiff(aim, b.Angle)) < 8 || d < 1;
  if (aimed && d <= Weapons[b.Weapon].Range) FireRequest(b);
}

uint8_t ChooseWeapon(const TPlayer& b, float d) {
  for (const TWeaponChoice& c : WeaponChoices)
    if (d <= c.MaxDist && Owns(b, c.Weapon) && HasShot(b, c.Weapon)) return c.Weapon;
  return NoWeapon;
}

/*
 * Tests the weapon rules in a one-room arena that arena::SetUp rebuilds at the start of each test
 * or case, so players, rooms and hooks never carry over. Players are placed by hand with a full
 * position history and armed with Arm. They are then driven through PlayerCommand, FireRequest and
 * ticks, or through Damage, FindHit, ShotAngle, ApplyWeaponSwitch and CycleWeapon directly.
 * Results are read from health, armor, state, ammo, cooldowns, frags and the room log.
 */
#include "common/sim/weapons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/random.h"
#include "common/sim/missiles.h"
#include "sim_arena.h"

namespace {
using Lines = std::vector<std::string>;

using arena::Arm;

TEST(Weapons, RifleShotPiercesTwoPlayersAndKillsBoth) {
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& near = arena::AddPlayer("Ant", 8.5f, 5.5f, 0);
  TPlayer& far = arena::AddPlayer("Bee", 12.5f, 5.5f, 0);
  TPlayer& aside = arena::AddPlayer("Cat", 10.5f, 7.5f, 0);
  // The shooter faces angle 0 along +X with both targets on its row. The rifle's 45 damage (30 to
  // armor and 15 to health in the armor test) kills Ant at 40 and Bee at 45. Cat, two rows lower,
  // is missed.
  near.Health = 40;
  far.Health = 45;
  Arm(shooter, wpRifle, 5);
  uint16_t logBefore = room.LogCount;
  PlayerCommand(shooter, 13);
  arena::Ticks(1);
  EXPECT_EQ(near.State, psDead);
  EXPECT_EQ(far.State, psDead);
  EXPECT_EQ(aside.Health, 100);
  EXPECT_EQ(shooter.Frags, 2);
  // Each shot takes one round from ammo slot 2. The cooldown was 60 at the shot, as the instagib
  // test shows, and one tick has run since.
  EXPECT_EQ(shooter.Ammo[2], 4);
  EXPECT_EQ(shooter.Cooldown, 59);
  EXPECT_EQ(arena::LinesSince(room, logBefore),
            (Lines{"Hawk > rifle > Ant", "Hawk > rifle > Bee"}));
  EXPECT_EQ(near.SpawnDelay, 59);  // 60 at the death, one tick counted since
}

TEST(Weapons, PistolStopsAtTheFirstPlayerAndWallsStopShots) {
  // The middle row has a wall at column 6, between the shooter at 2.5 and Ant at 8.5, so the first
  // shot spends a round but hurts nobody.
  TRoom& room = arena::SetUp({"AAAAAAAAAAAA", "A    A     A", "AAAAAAAAAAAA"});
  TPlayer& shooter = arena::AddPlayer("Hawk", 2.5f, 2.5f, 0);
  TPlayer& behindWall = arena::AddPlayer("Ant", 8.5f, 2.5f, 0);
  Arm(shooter, wpPistol);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(behindWall.Health, 100);
  EXPECT_EQ(shooter.Ammo[1], 19);
  behindWall.X = 4.5f;
  TPlayer& second = arena::AddPlayer("Bee", 4.9f, 2.5f, 0);
  // Thirty ticks clear the cooldown. Ant now stands at 4.5 in front of Bee at 4.9, takes the
  // pistol's 8 and shields Bee.
  arena::Ticks(30);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(behindWall.Health, 92);
  EXPECT_EQ(second.Health, 100);
  (void)room;
}

TEST(Weapons, ArmorTakesTwoThirds) {
  struct Case {
    int amount;
    int16_t armor, health;
    int16_t armorAfter, healthAfter;
    bool killed, gibbed;
  } cases[] = {
      {45, 100, 100, 70, 85, false, false}, {45, 10, 100, 0, 65, false, false},
      {60, 0, 10, 0, 0, true, true},        {59, 0, 10, 0, 0, true, false},
      {1000, 100, 100, 0, 0, true, true},
  };
  // Two thirds of the amount go to armor for as long as armor lasts, and the rest goes to health.
  // So 45 on 100 armor splits into 30 and 15, while on 10 armor the armor absorbs 10 and health
  // loses 35. From 10 health, 60 damage kills and gibs, while 59 only kills.
  for (const Case& c : cases) {
    arena::SetUp(arena::Box(12));
    TPlayer& v = arena::AddPlayer("Ant", 5.5f, 5.5f, 0);
    v.Armor = c.armor;
    v.Health = c.health;
    EXPECT_EQ(Damage(v, c.amount), c.killed) << c.amount;
    EXPECT_EQ(v.Armor, c.armorAfter) << c.amount;
    EXPECT_EQ(v.Health, c.healthAfter) << c.amount;
    EXPECT_EQ(v.Gibbed, c.gibbed) << c.amount;
    EXPECT_EQ(v.State, c.killed ? psDead : psAlive);
  }
  // The same rule through a rifle shot, and no damage at all during the pause.
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& v = arena::AddPlayer("Ant", 8.5f, 5.5f, 0);
  v.Armor = 100;
  Arm(shooter, wpRifle);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(v.Armor, 70);
  EXPECT_EQ(v.Health, 85);
  // A running ResetTimer makes Damage refuse all damage and return false.
  room.ResetTimer = 100;
  EXPECT_FALSE(Damage(v, 500));
  EXPECT_EQ(v.Health, 85);
}

TEST(Weapons, TeamRulesSpareTeamMatesUnlessTeamDamage) {
  for (bool teamDamage : {false, true}) {
    arena::SetUp(arena::Box(30), rfTeams | (teamDamage ? uint32_t(rfTeamDamage) : 0u));
    TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0, 1);
    TPlayer& mate = arena::AddPlayer("Mate", 8.5f, 5.5f, 0, 1);
    TPlayer& enemy = arena::AddPlayer("Foe", 12.5f, 5.5f, 0, 2);
    Arm(shooter, wpPistol);
    // Without rfTeamDamage the mate takes nothing but still stops the pistol, so the enemy behind
    // stays at 100.
    PlayerCommand(shooter, 13);
    EXPECT_EQ(mate.Health, teamDamage ? 92 : 100);
    EXPECT_EQ(enemy.Health, 100) << "the pistol stops at the first player";
    // The rifle passes through the mate and still hits the enemy.
    Arm(shooter, wpRifle);
    PlayerCommand(shooter, 13);
    // The rifle's 45 passes the mate and reaches the enemy: 100 - 45 = 55. With team damage the
    // mate also drops from 92 to 47.
    EXPECT_EQ(mate.Health, teamDamage ? 92 - 45 : 100);
    EXPECT_EQ(enemy.Health, 55);
  }
}

TEST(Weapons, TeamKillAndKnife) {
  TRoom& room = arena::SetUp(arena::Box(30), rfTeams | rfTeamDamage);
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0, 1);
  TPlayer& mate = arena::AddPlayer("Mate", 3.8f, 5.5f, 0, 1);
  mate.Health = 10;
  // The knife fires with 0 ammo. Killing a mate costs the shooter one frag and team 1 one point.
  Arm(shooter, wpKnife, 0);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(mate.State, psDead);
  EXPECT_EQ(shooter.Frags, -1);
  EXPECT_EQ(room.TeamScore[1], -1);
  // The knife reaches only the one point 0.25 ahead.
  TPlayer& far = arena::AddPlayer("Far", 4.5f, 5.5f, 0, 2);
  arena::Ticks(30);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(far.Health, 100);
}

TEST(Weapons, ChaingunSpreadStaysWithinNineDegrees) {
  arena::SetUp(arena::Box(12));
  TPlayer& p = arena::AddPlayer("Hawk", 5.5f, 5.5f, 100);
  Arm(p, wpChaingun);
  RandomSeed(3);
  // Both bounds start at the facing, 100. Over 500 seeded draws the chaingun reaches exactly 100 -
  // 9 and 100 + 9, while the MP40 shoots along the facing.
  float lo = 100, hi = 100;
  for (int i = 0; i < 500; i++) {
    float a = ShotAngle(p);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_EQ(lo, 91);
  EXPECT_EQ(hi, 109);
  Arm(p, wpMp40);
  EXPECT_EQ(ShotAngle(p), 100);
}

TEST(Weapons, SwitchingWaitsForTheCooldown) {
  arena::SetUp(arena::Box(12));
  TPlayer& p = arena::AddPlayer("Hawk", 5.5f, 5.5f, 0);
  Arm(p, wpChaingun);
  PlayerCommand(p, 13);
  PlayerCommand(p, 2);  // pistol
  // After the chaingun shot the switch waits: four ticks keep the chaingun and the fifth applies
  // the pistol.
  for (int i = 0; i < 4; i++) {
    arena::Ticks(1);
    EXPECT_EQ(p.Weapon, wpChaingun) << i;
  }
  arena::Ticks(1);
  EXPECT_EQ(p.Weapon, wpPistol);
  // A weapon not owned, or a number beyond the table, is refused.
  PlayerCommand(p, 8);
  arena::Ticks(1);
  EXPECT_EQ(p.WantedWeapon, wpPistol);
  p.WantedWeapon = 200;
  ApplyWeaponSwitch(p);
  // Both refused requests leave WantedWeapon at the pistol instead of the refused number.
  EXPECT_EQ(p.WantedWeapon, wpPistol);
}

TEST(Weapons, CycleWeaponVisitsOwnedWeaponsOnly) {
  arena::SetUp(arena::Box(12));
  TPlayer& p = arena::AddPlayer("Hawk", 5.5f, 5.5f, 0);
  p.Weapons = 3;  // knife and pistol
  p.WantedWeapon = 1;
  // true steps up to the next owned number and false steps down, both wrapping. With bits 0 and 1
  // owned, 1 goes up to 0 and back to 1.
  CycleWeapon(p, true);
  EXPECT_EQ(p.WantedWeapon, 0);
  CycleWeapon(p, true);
  EXPECT_EQ(p.WantedWeapon, 1);
  CycleWeapon(p, false);
  EXPECT_EQ(p.WantedWeapon, 0);
  p.Weapons = 1 | 16 | 128;
  // Mask 1|16|128 owns 0, 4 and 7, so stepping down from 0 wraps to 7 and then reaches 4.
  CycleWeapon(p, false);
  EXPECT_EQ(p.WantedWeapon, 7);
  CycleWeapon(p, false);
  EXPECT_EQ(p.WantedWeapon, 4);
  p.Weapons = 0;
  p.WantedWeapon = 250;
  p.Weapon = 3;
  // The expected 3 is the current Weapon, not the out-of-table 250 in WantedWeapon.
  CycleWeapon(p, true);  // nothing owned: ends where it started
  EXPECT_EQ(p.WantedWeapon, 3);
}

TEST(Weapons, EmptyWeaponFiresNothing) {
  arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& v = arena::AddPlayer("Ant", 8.5f, 5.5f, 0);
  Arm(shooter, wpPistol, 0);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(shooter.Cooldown, 0);
  EXPECT_EQ(v.Health, 100);
  // Nor does a fresh spawn before its fire delay.
  Arm(shooter, wpPistol, 5);
  shooter.FireDelay = 30;
  PlayerCommand(shooter, 13);
  EXPECT_EQ(shooter.Ammo[1], 5);
}

TEST(Weapons, LagCompensationAimsAtTheRecentPast) {
  arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& v = arena::AddPlayer("Ant", 8.5f, 5.5f, 0);
  Arm(shooter, wpPistol);
  shooter.Ping = 100;  // 6 ticks
  v.Y = 9.5f;          // stepped out of the line of fire 5 ticks ago
  // Without LagComp the shot is tested against Ant at 9.5 and misses.
  arena::Ticks(5);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(v.Health, 100) << "without lag compensation the shot misses";
  arena::Ticks(30);
  shooter.LagComp = true;
  v.Y = 5.5f;
  // The whole history is refilled at 5.5, so only the five entries recorded by the next ticks hold
  // 9.5. A look 6 ticks back therefore finds Ant on the line.
  for (int i = 0; i < HistorySize; i++) RecordHistory(v);
  v.Y = 9.5f;
  arena::Ticks(5);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(v.Health, 92) << "6 ticks ago it stood in the line";
}

TEST(Weapons, FindHitTakesEachPlayerOnceInSlotOrder) {
  arena::SetUp(arena::Box(30));
  TPlayer& a = arena::AddPlayer("A", 5.5f, 5.5f, 0);
  TPlayer& b = arena::AddPlayer("B", 5.6f, 5.6f, 0);
  THitSet hitSet;
  // Each slot found is marked in hitSet, so repeated calls at one point return A, then B, then
  // none.
  EXPECT_EQ(FindHit(0, hitSet, 0, 5.8f, 5.5f), a.Slot);
  EXPECT_EQ(FindHit(0, hitSet, 0, 5.8f, 5.5f), b.Slot);
  EXPECT_EQ(FindHit(0, hitSet, 0, 5.8f, 5.5f), 0);
  EXPECT_EQ(FindHit(1, hitSet.reset(), 0, 5.8f, 5.5f), 0) << "another room";
  // At x 5.875, A is 0.375 off on X and out of reach, while B at (5.6, 5.6) is only 0.275 and 0.1
  // off.
  EXPECT_EQ(FindHit(0, hitSet, 0, 5.875f, 5.5f), b.Slot) << "A is 0.375 away on X";
  // Ten ticks ago A stood elsewhere.
  a.X = 9.5f;
  arena::Ticks(1);
  hitSet.reset();
  hitSet.set(b.Slot);
  // With B excluded and A now at 9.5, a look 0 back finds nobody, while a look 10 back reaches
  // history entries still at 5.5.
  EXPECT_EQ(FindHit(0, hitSet, 0, 5.5f, 5.5f), 0);
  EXPECT_EQ(FindHit(0, hitSet, 10, 5.5f, 5.5f), a.Slot);
}

TEST(Weapons, TeslaHitsEveryoneInItsConeInSight) {
  TRoom& room = arena::SetUp({"AAAAAAAAAAAAAAAAAAAAAAAAA", "A           A           A",
                              "A                       A", "A                       A",
                              "A                       A", "A                       A",
                              "A                       A", "A                       A",
                              "A                       A", "AAAAAAAAAAAAAAAAAAAAAAAAA"});
  // The facing 360 must act like 0, and a NaN facing must give the same hits. Every slot is freed
  // first, so each pass starts with new players at full health.
  for (float facing : {0.0f, 360.0f, std::numeric_limits<float>::quiet_NaN()}) {
    for (int i = 1; i < MaxSlots; i++) SetPlayerState(Players[i], psFree, false);
    TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 2.5f, facing);
    TPlayer& inCone = arena::AddPlayer("A", 10.5f, 2.5f, 0);
    TPlayer& edge = arena::AddPlayer("B", 9.5f, 8.5f, 0);     // exactly 45 degrees
    TPlayer& aside = arena::AddPlayer("C", 3.5f, 8.5f, 0);    // 90 degrees
    TPlayer& tooFar = arena::AddPlayer("D", 17.5f, 2.5f, 0);  // 14 cells
    TPlayer& hidden = arena::AddPlayer("E", 14.5f, 2.5f, 0);  // behind the wall
    Arm(shooter, wpTeslagun, 3);
    PlayerCommand(shooter, 13);
    // Each player hit loses 30. One shot costs one round of ammo slot 5, however many players it
    // reaches.
    EXPECT_EQ(inCone.Health, 70);
    EXPECT_EQ(edge.Health, 70);
    EXPECT_EQ(aside.Health, 100) << "a facing that is not a number must not widen the cone";
    EXPECT_EQ(tooFar.Health, 100);
    EXPECT_EQ(hidden.Health, 100);
    EXPECT_EQ(shooter.Ammo[5], 2);
  }
  (void)room;
}

TEST(Weapons, ClientShotsForShowLeaveBloodAndWallPuffsOnly) {
  struct Shown {
    int kind;
    float x;
  };
  // These are static so the capture-free hook lambdas can reach them.
  static std::vector<Shown> shown;
  static std::vector<int> sounds;
  shown.clear();
  sounds.clear();
  arena::SetUp(arena::Box(12));
  Hooks.isClient = true;
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& v = arena::AddPlayer("Ant", 6.5f, 5.5f, 0);
  Hooks.Effect = [](TRoom&, int kind, float x, float) { shown.push_back({kind, x}); };
  Hooks.Sound = [](TRoom&, int sample, float, float, int) { sounds.push_back(sample); };
  Arm(shooter, wpRifle, 5);
  // A client's shot for show draws its effects and plays its sound, but hurts nobody and spends no
  // ammo.
  FireRequest(shooter, true);
  EXPECT_EQ(v.Health, 100);
  EXPECT_EQ(shooter.Ammo[2], 5);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, heBlood);
  EXPECT_FLOAT_EQ(shown[0].x, 6.25f);
  // The last free point 11.75, moved on by half and a quarter of a step.
  EXPECT_EQ(shown[1].kind, heWallPuff);
  // 11.75 + 0.125 + 0.0625 = 11.9375.
  EXPECT_FLOAT_EQ(shown[1].x, 11.9375f);
  EXPECT_EQ(sounds, (std::vector<int>{int(hsGun0) + int(wpRifle)}));
  // The client's tesla marks everyone it reaches with the shock picture.
  Arm(shooter, wpTeslagun, 3);
  FireRequest(shooter, true);
  EXPECT_EQ(v.ShockTimer, 12);
  EXPECT_EQ(v.Health, 100);
}

TEST(Weapons, InstagibRifleNeverRunsDryAndOneHitKills) {
  TRoom& room = arena::SetUp(arena::Box(30), rfInstagib);
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& v = arena::AddPlayer("Ant", 8.5f, 5.5f, 0);
  // In instagib everyone spawns with the rifle and 1 health. The rifle's ammo stays at 1 after
  // each shot.
  EXPECT_EQ(shooter.Weapon, wpRifle);
  EXPECT_EQ(v.Health, 1);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(v.State, psDead);
  EXPECT_EQ(shooter.Ammo[2], 1);
  arena::Ticks(60);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(shooter.Cooldown, 60);
  (void)room;
}

TEST(Weapons, DeadPlayersFireCommandRespawnsAfterTheDelay) {
  arena::SetUp(arena::Box(12));
  TPlayer& p = arena::AddPlayer("Ant", 5.5f, 5.5f, 0);
  Damage(p, 1000);
  arena::Ticks(30);
  // Thirty ticks after the death the command still leaves Ant dead. After sixty ticks it respawns
  // Ant at full health, which matches the 60-tick SpawnDelay in the rifle test.
  PlayerCommand(p, 13);
  EXPECT_EQ(p.State, psDead);
  arena::Ticks(30);
  PlayerCommand(p, 13);
  EXPECT_EQ(p.State, psAlive);
  EXPECT_EQ(p.Health, 100);
}

// Facings and positions straight from a client may be anything: whole
// matches with such players firing every weapon must go on.
TEST(Weapons, NonFiniteFacingsAndPositionsNeitherHangNorCrash) {
  const float weird[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer* players[5];
  for (int i = 0; i < 5; i++)
    players[i] = &arena::AddPlayer("P" + std::to_string(i), 5.5f + 3 * float(i), 6.5f, 0);
  for (int tick = 0; tick < 600; tick++) {
    for (int i = 0; i < 5; i++) {
      TPlayer& p = *players[i];
      if (p.State == psAlive) {
        // Each tick every living player gets a different mix of NaN, infinities and huge values as
        // position and facing. It also owns all weapons with ammo 9, sends one of commands 1 to 8
        // in turn, and then sends 13.
        AcceptClientPosition(p, weird[(tick + i) % 5], weird[tick % 5], weird[i]);
        p.Weapons = 255;
        for (int16_t& a : p.Ammo) a = 9;
        PlayerCommand(p, uint8_t(1 + (tick / 7 + i) % 8));
      }
      PlayerCommand(p, 13);
    }
    arena::Ticks(1);
  }
  // After 600 ticks every live missile must sit at finite coordinates, and every player must end
  // with X between 1.5 and 64.5.
  for (const TMissile& m : room.Missiles) {
    if (m.Kind) {
      EXPECT_TRUE(std::isfinite(m.X) && std::isfinite(m.Y));
    }
  }
  for (TPlayer* p : players) EXPECT_TRUE(p->X >= 1.5f && p->X <= 64.5f);
  // Even a shooter standing nowhere: every weapon fires and every shot ends.
  arena::SetUp(arena::Box(30));
  TPlayer& target = arena::AddPlayer("T", 6.5f, 6.5f, 0);
  for (float w : weird) {
    // Each odd value serves as x, y and facing at once. Every weapon is fired from there with
    // three ticks to run, and then the slot is freed.
    TPlayer& p = arena::AddPlayer("W", w, w, w);
    for (uint8_t weapon = 0; weapon < WeaponCount; weapon++) {
      p.Weapons = 255;
      p.Weapon = weapon;
      p.Ammo[Weapons[weapon].AmmoType] = 5;
      p.Cooldown = 0;
      PlayerCommand(p, 13);
      arena::Ticks(3);
    }
    SetPlayerState(p, psFree, false);
  }
  // 500 more ticks let any remaining missiles end, and the target must still be alive.
  arena::Ticks(500);
  EXPECT_EQ(target.State, psAlive);
}

}  // namespace

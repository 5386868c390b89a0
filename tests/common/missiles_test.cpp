/*
 * Checks missiles from the shot to their end. A shooter is armed in an arena room and fires with
 * PlayerCommand(shooter, 13), and ticks then move the missile. Rockets burst on the first wall or
 * player they meet, with splash damage that falls off with distance and needs a clear line. Flames
 * pass team-mates and are used up on the first enemy or at their range. The room holds at most
 * MaxMissiles entries, a Kind of 0 frees an entry for reuse, and nothing moves while ResetTimer
 * runs.
 */
#include "common/sim/missiles.h"

#include <gtest/gtest.h>

#include "common/sim/weapons.h"
#include "sim_arena.h"

namespace {
using Lines = std::vector<std::string>;

using arena::Arm;

// Finished missiles stay in the vector with Kind 0, so its size does not count those in flight.
int ActiveMissiles(const TRoom& room) {
  int n = 0;
  for (const TMissile& m : room.Missiles) n += m.Kind != 0;
  return n;
}

// A 30-cell box with one extra wall cell at column 10, row 5.
std::vector<std::string> BoxWithPillar() {
  std::vector<std::string> rows = arena::Box(30);
  rows[4][9] = 'A';
  return rows;
}

TEST(Missiles, PointBlankRocketIntoAWallKillsItsShooter) {
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 2.3f, 5.5f, 180);
  TPlayer& bystander = arena::AddPlayer("Ant", 3.3f, 5.5f, 0);
  // With 50 health the blast kills the shooter. This counts as a suicide, costing him a frag and
  // his team a point.
  shooter.Health = 50;
  Arm(shooter, wpPanzerfaust, 3);
  uint16_t logBefore = room.LogCount;
  PlayerCommand(shooter, 13);
  // The shot takes its ammunition at once, 3 becomes 2, and the missile exists before any tick.
  EXPECT_EQ(shooter.Ammo[4], 2);
  EXPECT_EQ(ActiveMissiles(room), 1);
  arena::Ticks(1);
  EXPECT_EQ(ActiveMissiles(room), 0);
  EXPECT_EQ(shooter.State, psDead);
  EXPECT_EQ(shooter.Frags, -1);
  EXPECT_EQ(room.TeamScore[0], -1);
  EXPECT_EQ(arena::LinesSince(room, logBefore), (Lines{"Hawk > suicide > panzerfaust"}));
  // One cell from the blast centre: 90 * (1 - 0.65 / 2) rounds to 61.
  EXPECT_EQ(bystander.Health, 100 - 61);
}

TEST(Missiles, RocketSplashFallsOffAndNeedsLineOfSight) {
  TRoom& room = arena::SetUp(BoxWithPillar());
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& half = arena::AddPlayer("Half", 9.5f, 6.85f, 0);      // 1.35 from the blast
  TPlayer& hidden = arena::AddPlayer("Hidden", 10.5f, 4.3f, 0);  // round the corner
  TPlayer& outside = arena::AddPlayer("Out", 9.5f, 3.1f, 0);     // 2.4 away
  Arm(shooter, wpPanzerfaust);
  PlayerCommand(shooter, 13);
  // The loop runs at most 20 ticks, so a missile that never ends cannot hang the test; the check
  // after the loop catches it.
  for (int i = 0; i < 20 && ActiveMissiles(room) > 0; i++) arena::Ticks(1);
  EXPECT_EQ(ActiveMissiles(room), 0);
  EXPECT_EQ(half.Health, 100 - 45);
  // The pillar stands between the blast and this player, so no splash reaches him. Out, 2.4 away,
  // is past the splash's reach.
  EXPECT_EQ(hidden.Health, 100);
  EXPECT_EQ(outside.Health, 100);
  EXPECT_EQ(shooter.Health, 100);
}

TEST(Missiles, RocketHitsTheFirstPlayerInItsWay) {
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& target = arena::AddPlayer("Ant", 12.5f, 5.5f, 0);
  target.Health = 20;
  Arm(shooter, wpPanzerfaust);
  uint16_t logBefore = room.LogCount;
  PlayerCommand(shooter, 13);
  // At half a cell per tick, 17 ticks carry the rocket 8.5 cells, still short of the target 9
  // cells away, and the 18th tick hits.
  arena::Ticks(17);
  EXPECT_EQ(ActiveMissiles(room), 1) << "still flying after 8.5 cells";
  arena::Ticks(1);
  EXPECT_EQ(ActiveMissiles(room), 0);
  EXPECT_EQ(target.State, psDead);
  EXPECT_EQ(shooter.Frags, 1);
  EXPECT_EQ(arena::LinesSince(room, logBefore), (Lines{"Hawk > panzerfaust > Ant"}));
}

TEST(Missiles, FlameSparesTeamMatesButBurnsTheEnemyBesideThem) {
  TRoom& room = arena::SetUp(arena::Box(30), rfTeams);
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0, 1);
  TPlayer& mate = arena::AddPlayer("Mate", 6.5f, 5.5f, 0, 1);
  // Foe stands 0.2 beside the mate, so the flame must pass the team-mate and hit the enemy at
  // almost the same spot.
  TPlayer& enemy = arena::AddPlayer("Foe", 6.5f, 5.7f, 0, 2);
  TPlayer& behind = arena::AddPlayer("Far", 9.5f, 5.5f, 0, 2);
  Arm(shooter, wpFlamethrower);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(room.Missiles[0].Kind, 1);
  EXPECT_EQ(room.Missiles[0].Scale, 0) << "the flame's picture size is the client's";
  for (int i = 0; i < 40 && ActiveMissiles(room) > 0; i++) arena::Ticks(1);
  EXPECT_EQ(ActiveMissiles(room), 0);
  EXPECT_EQ(mate.Health, 100);
  EXPECT_EQ(enemy.Health, 90);
  EXPECT_EQ(behind.Health, 100) << "the flame is used up at its first contact";
  EXPECT_EQ(shooter.Health, 100);
}

TEST(Missiles, FlameEndsWhereItsRangeRunsOut) {
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  Arm(shooter, wpFlamethrower);
  PlayerCommand(shooter, 13);
  room.Missiles[0].Range = 2;  // 8 steps instead of 400
  // Someone arrives at the end point just as the flame gets there.
  arena::Ticks(7);
  EXPECT_EQ(ActiveMissiles(room), 1);
  // Added after seven ticks, 2 cells ahead of the shooter where the flame ends on the eighth tick,
  // and 0.3 off its line; the flame stops at exactly 3.5 + 2 = 5.5.
  TPlayer& late = arena::AddPlayer("Late", 5.5f, 5.8f, 0);
  arena::Ticks(1);
  EXPECT_EQ(ActiveMissiles(room), 0);
  EXPECT_EQ(late.Health, 90);
  EXPECT_FLOAT_EQ(room.Missiles[0].X, 5.5f);
}

TEST(Missiles, NoMoreThan1024InFlight) {
  TRoom& room = arena::SetUp(arena::Box(64));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  Arm(shooter, wpFlamethrower, 50);
  // Every entry holds an active flame, so the room has no free entry for the next shot, which is
  // still paid for but adds nothing.
  room.Missiles.resize(MaxMissiles);
  for (TMissile& m : room.Missiles) {
    m.Kind = 1;
    m.X = m.Y = 60.5f;  // hovering in a corner where nobody stands
    m.Range = 1000;
    m.Damage = 10;
    m.Owner = shooter.Slot;
  }
  room.MissileCount = MaxMissiles;
  arena::Ticks(1);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(shooter.Ammo[3], 49) << "the ammunition is spent";
  EXPECT_EQ(room.Missiles.size(), size_t(MaxMissiles));
  EXPECT_EQ(ActiveMissiles(room), MaxMissiles);
  for (const TMissile& m : room.Missiles) EXPECT_FLOAT_EQ(m.X, 60.5f);
  // A finished entry is reused by the next shot.
  room.Missiles[500].Kind = 0;
  arena::Ticks(5);
  PlayerCommand(shooter, 13);
  EXPECT_EQ(room.Missiles.size(), size_t(MaxMissiles));
  EXPECT_FLOAT_EQ(room.Missiles[500].X, 3.5f);
}

TEST(Missiles, FrozenDuringThePauseAfterAMatch) {
  TRoom& room = arena::SetUp(arena::Box(30));
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  Arm(shooter, wpPanzerfaust);
  PlayerCommand(shooter, 13);
  arena::Ticks(2);
  float x = room.Missiles[0].X;
  // A positive ResetTimer stops missile movement, so the X read before is still there ten ticks
  // later.
  room.ResetTimer = 100;
  arena::Ticks(10);
  EXPECT_FLOAT_EQ(room.Missiles[0].X, x);
}

TEST(Missiles, ClientShowsEndsAndLeftShootersCollectNothing) {
  // The vector is static so the capture-free lambda given to Hooks.Effect can reach it, and the
  // clear empties it for repeated runs.
  static std::vector<int> effects;
  effects.clear();
  TRoom& room = arena::SetUp(arena::Box(30));
  Hooks.isClient = true;
  TPlayer& shooter = arena::AddPlayer("Hawk", 3.5f, 5.5f, 0);
  TPlayer& target = arena::AddPlayer("Ant", 6.5f, 5.5f, 0);
  Hooks.Effect = [](TRoom&, int kind, float, float) {
    if (kind != heSpawn) effects.push_back(kind);
  };
  target.Health = 5;
  Arm(shooter, wpFlamethrower);
  PlayerCommand(shooter, 13);
  // On the client the flame gets a picture size of 0.1, where the server left 0.
  EXPECT_FLOAT_EQ(room.Missiles[0].Scale, 0.1f);
  // The shooter leaves while his flame flies; its kill counts for no one.
  SetPlayerState(shooter, psFree, false);
  for (int i = 0; i < 20 && ActiveMissiles(room) > 0; i++) arena::Ticks(1);
  EXPECT_EQ(target.State, psDead);
  EXPECT_EQ(shooter.Frags, 0);
  EXPECT_EQ(effects, (std::vector<int>{heFlameEnd}));
  // For show only: no missile at all.
  TPlayer& other = arena::AddPlayer("Bee", 3.5f, 8.5f, 0);
  Arm(other, wpPanzerfaust);
  FireRequest(other, true);
  EXPECT_EQ(ActiveMissiles(room), 0);
  EXPECT_EQ(other.Ammo[4], 20);
}

}  // namespace

#include "common/sim/movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim_arena.h"

namespace {
constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Weird[] = {NaN, Inf, -Inf, 1e30f, -1e30f, 3.4e38f, -3.4e38f};

TEST(Geometry, AnglesFollowTheCompassOfTheGrid) {
  struct Case {
    float in, norm;
  } norms[] = {{0, 0}, {360, 0}, {-90, 270}, {725, 5}, {-720, 0}, {359.5f, 359.5f}};
  for (const Case& c : norms) EXPECT_FLOAT_EQ(NormAngle(c.in), c.norm) << c.in;
  EXPECT_LT(NormAngle(-1e-6f), 360.0f);

  EXPECT_FLOAT_EQ(AngleDiff(10, 350), 20);
  EXPECT_FLOAT_EQ(AngleDiff(350, 10), -20);
  EXPECT_FLOAT_EQ(AngleDiff(180, 0), -180);

  EXPECT_EQ(AngleTo(10, 10, 10, 5), 270.0f);
  EXPECT_EQ(AngleTo(10, 10, 10, 15), 90.0f);
  EXPECT_EQ(AngleTo(10, 10, 10, 10), 0.0f);
  EXPECT_EQ(AngleTo(10, 10, 5, 10), 180.0f);
  EXPECT_NEAR(AngleTo(0, 0, 1, 1), 45, 1e-4);
  EXPECT_NEAR(AngleTo(0, 0, -1, 1), 135, 1e-4);
  EXPECT_NEAR(AngleTo(0, 0, -1, -1), 225, 1e-4);

  EXPECT_FLOAT_EQ(TurnToward(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(TurnToward(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(TurnToward(10, 350, 5), 5);
  EXPECT_FLOAT_EQ(TurnToward(100, 120, -5), 95);  // a negative step keeps its sign
}

// A facing is stored as the client sent it, so every helper must end with a
// usable value for anything a float can hold.
TEST(Geometry, NonFiniteAndHugeValuesStayDefined) {
  TRoom& room = arena::SetUp(arena::Box(12));
  for (float w : Weird) {
    float n = NormAngle(w);
    EXPECT_TRUE(n >= 0 && n < 360) << w;
    float d = AngleDiff(w, 10);
    EXPECT_TRUE(d >= -180 && d < 180) << w;
    EXPECT_TRUE(std::isfinite(AngleTo(5, 5, w, 5))) << w;
    EXPECT_TRUE(std::isfinite(AngleTo(w, w, 5, 5))) << w;
    float t = TurnToward(w, 10, w);
    EXPECT_TRUE(t >= 0 && t < 360) << w;
    LineBlocked(room, 5, 5, w, 5);  // must return; its answer does not matter
    LineBlocked(room, w, w, 5, 5);
    float x = 5, y = 5;
    TryMove(room, x, y, w, w, 0.25f, 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    TryMove(room, x, y, w, w, 0, 4);  // flying: only the map border stops it
    EXPECT_TRUE(x >= 1.5f && x <= 64.5f && y >= 1.5f && y <= 64.5f) << w;
    x = 5, y = 5;
    Move(room, x, y, w, 0.25f, 0);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << w;
  }
  EXPECT_TRUE(LineBlocked(room, 5, 5, 1e30f, 5));  // leaves the map
  EXPECT_FALSE(LineBlocked(room, 3, 3, 10, 10));
}

TEST(Movement, DiagonalWalkIntoACornerSlidesAlongTheWall) {
  TRoom& room = arena::SetUp(arena::Box(12));
  TPlayer& p = arena::AddPlayer("walker", 3.0f, 11.7f, 0);
  float lastX = p.X;
  for (int tick = 0; tick < 200; tick++) {
    Move(room, p.X, p.Y, 45, PlayerRadius, 0);
    arena::Ticks(1);
    if (tick < 20) {
      EXPECT_GT(p.X, lastX) << "the free axis keeps moving";
      lastX = p.X;
    }
    EXPECT_FLOAT_EQ(p.Y, 11.7f) << "the blocked axis stays";
  }
  // Stopped in the corner, never closer than the radius to either wall.
  EXPECT_LE(p.X, 12.0f - PlayerRadius);
  EXPECT_GT(p.X, 12.0f - PlayerRadius - WalkStep);
  // The reverse diagonal frees the other axis.
  float y = p.Y;
  Move(room, p.X, p.Y, 225, PlayerRadius, 0);
  EXPECT_LT(p.Y, y);
}

TEST(Movement, WallDistanceDependsOnTheRadius) {
  TRoom& room = arena::SetUp(arena::Box(12));
  for (float radius : {PlayerRadius, BotRadius}) {
    float x = 6, y = 6;
    for (int i = 0; i < 100; i++) Move(room, x, y, 180, radius, 0);
    EXPECT_GE(x, 2.0f + radius) << radius;
    EXPECT_LT(x, 2.0f + radius + WalkStep) << radius;
  }
  // Blocking decorations block walkers; passable ones do not.
  TRoom& deco = arena::SetUp({"   ", " e ", "   ", " a "});
  float x = 2.5f, y = 1.5f;
  for (int i = 0; i < 5; i++) Move(deco, x, y, 90, PlayerRadius, 0);
  EXPECT_LT(y, 2.0f - PlayerRadius);
  x = 2.5f, y = 3.5f;
  for (int i = 0; i < 5; i++) Move(deco, x, y, 90, PlayerRadius, 0);
  EXPECT_GT(y, 3.9f);
}

TEST(Movement, SpectatorFliesThroughWallsButStopsAtTheBorder) {
  TRoom& room = arena::SetUp(arena::Box(12));
  float x = 6, y = 6;
  for (int i = 0; i < 400; i++) Move(room, x, y, 180, PlayerRadius, 1);
  EXPECT_FLOAT_EQ(x, 1.5f);
  for (int i = 0; i < 400; i++) Move(room, x, y, 90, PlayerRadius, 1);
  EXPECT_FLOAT_EQ(y, 64.5f);
  // Nobody moves during the pause after a match.
  room.ResetTimer = 10;
  Move(room, x, y, 0, PlayerRadius, 1);
  EXPECT_FLOAT_EQ(x, 1.5f);
}

TEST(Movement, BorderPositionTestsColumnOneNotColumnZero) {
  TRoom& room = arena::SetUp({"        ", "        ", "        "});
  float x = 1.7f, y = 2.5f;
  TryMove(room, x, y, 1.5f, 2.5f, PlayerRadius, 1);
  EXPECT_FLOAT_EQ(x, 1.5f);
}

TEST(Movement, ServerTakesReportedPositionOnlyWhereItFits) {
  TRoom& room = arena::SetUp(arena::Box(12));
  TPlayer& p = arena::AddPlayer("client", 5.5f, 5.5f, 0);
  AcceptClientPosition(p, 33, 6.0f, 6.5f);
  EXPECT_FLOAT_EQ(p.X, 6.0f);
  EXPECT_FLOAT_EQ(p.Y, 6.5f);
  EXPECT_FLOAT_EQ(p.Angle, 33);
  // Into the east wall: X stays, Y follows, the facing is taken as sent.
  AcceptClientPosition(p, 400, 11.9f, 7.0f);
  EXPECT_FLOAT_EQ(p.X, 6.0f);
  EXPECT_FLOAT_EQ(p.Y, 7.0f);
  EXPECT_FLOAT_EQ(p.Angle, 400);
  // Anything a float holds: the position stays put, the facing is stored.
  for (float w : Weird) {
    AcceptClientPosition(p, w, w, w);
    EXPECT_FLOAT_EQ(p.X, 6.0f);
    EXPECT_FLOAT_EQ(p.Y, 7.0f);
    EXPECT_TRUE(p.Angle == w || (std::isnan(w) && std::isnan(p.Angle)));
  }
  // Ignored while dead and during the pause.
  p.Angle = 0;
  room.ResetTimer = 5;
  AcceptClientPosition(p, 90, 7.0f, 7.0f);
  EXPECT_FLOAT_EQ(p.X, 6.0f);
  EXPECT_FLOAT_EQ(p.Angle, 0);
}

TEST(Movement, LineOfSightStopsAtWallsAndDiagonalWallPairs) {
  TRoom& room = arena::SetUp({"      ", "  A   ", "   A  ", "      "});
  // Cells (3,2) and (4,3) are walls; (3,3) and (4,2) are free neighbours
  // whose only connection passes between the two walls.
  EXPECT_TRUE(LineBlocked(room, 3.5f, 3.5f, 4.5f, 2.5f));
  EXPECT_TRUE(LineBlocked(room, 1.5f, 2.5f, 5.5f, 2.5f));
  EXPECT_FALSE(LineBlocked(room, 1.5f, 1.5f, 5.5f, 1.5f));
  EXPECT_FALSE(LineBlocked(room, 2.5f, 2.5f, 2.5f, 2.5f));
  // The end point itself is not tested: a line may end on a wall's face.
  EXPECT_FALSE(LineBlocked(room, 1.5f, 2.5f, 2.75f, 2.5f));
  EXPECT_FALSE(LineBlocked(room, 1.5f, 2.5f, 3.0f, 2.5f));
}

TEST(Movement, HistoryRemembersTheLastSixtyTicks) {
  arena::SetUp(arena::Box(30));
  TPlayer& p = arena::AddPlayer("runner", 3.5f, 5.5f, 0);
  for (int i = 1; i <= 70; i++) {
    p.X = 3.5f + 0.1f * float(i);
    arena::Ticks(1);
  }
  float x, y;
  HistoryPosition(p, 0, x, y);
  EXPECT_FLOAT_EQ(x, p.X);
  HistoryPosition(p, 6, x, y);
  EXPECT_FLOAT_EQ(x, 3.5f + 0.1f * 64);
  HistoryPosition(p, 60, x, y);
  EXPECT_FLOAT_EQ(x, 3.5f + 0.1f * 10);
  HistoryPosition(p, 500, x, y);  // capped at 60
  EXPECT_FLOAT_EQ(x, 3.5f + 0.1f * 10);
  EXPECT_FLOAT_EQ(y, 5.5f);
}

TEST(Movement, OthersAreDrawnHalfwayAndHurtPlaysPain) {
  static int painSample = -1;
  TRoom& room = arena::SetUp(arena::Box(12));
  Hooks.Sound = [](TRoom&, int sample, float, float, int) { painSample = sample; };
  TPlayer& p = arena::AddPlayer("other", 4, 4, 90, 2);
  p.DrawX = 2;
  p.DrawY = 4;
  p.DrawAngle = 70;
  p.LastHealth = p.Health;
  p.Health -= 10;
  SmoothOthers(p, 0, true, false);
  EXPECT_FLOAT_EQ(p.DrawX, 3);
  EXPECT_FLOAT_EQ(p.DrawAngle, 80);
  EXPECT_EQ(painSample, hsTeamPain0 + 4);
  EXPECT_EQ(p.LastHealth, p.Health);
  SmoothOthers(p, 0, false, false);  // local game: drawn where it is
  EXPECT_FLOAT_EQ(p.DrawX, 4);
  p.X = 9;
  SmoothOthers(p, p.Slot, true, false);  // own slot untouched
  EXPECT_FLOAT_EQ(p.DrawX, 4);
  (void)room;
}

}  // namespace

/*
 * Supplies angle and distance arithmetic in degrees within [0, 360), plus the grid tests shared by
 * movement, line of sight and missiles. LineBlocked walks half-cell steps through StepClass.
 * TryMove and Move slide a square of a given half-size against CellClass one axis at a time, then
 * clamp into the playable square. The server passes client positions through the same test and
 * keeps a ring of past positions per player, while the client eases other players' drawn positions
 * toward the real ones.
 */
#include "common/sim/movement.h"

#include <cmath>

#include "common/hooks.h"
#include "common/sim/maps.h"

namespace {
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr double RadToDeg = 180.0 / 3.14159265358979323846;
// Any line inside the 66 x 66 grid is shorter than this many half-cell steps;
// a longer walk has left the map, where everything blocks.
constexpr int MaxLineSteps = 400;

// Positions never leave the playable square; a value that is not a number
// (it cannot get here through the corner tests, but be safe) goes to the edge.
float ClampCoord(float v) {
  if (!(v >= MinCoord)) return MinCoord;
  if (v > MaxCoord) return MaxCoord;
  return v;
}

// With radius 0, as in flying, all four corners are the same point.
bool SquareFree(const TRoom& room, float x, float y, float r, int limit) {
  return CellClass(room, x - r, y - r) < limit && CellClass(room, x - r, y + r) < limit &&
         CellClass(room, x + r, y + r) < limit && CellClass(room, x + r, y - r) < limit;
}
}  // namespace

float Dist(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

// fmod instead of a loop of +-360: far from zero adding 360 no longer changes
// a float, and a facing sent by a client may be anything.
float NormAngle(float a) {
  if (!std::isfinite(a)) return 0;
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r = 0;  // a tiny negative remainder rounds up to 360
  return r;
}

float AngleDiff(float a, float b) {
  // For example a = 10, b = 350: NormAngle(-340) = 20, plus 540 normalises to 200, minus 180 gives
  // 20.
  return NormAngle(NormAngle(a - b) + 540.0f) - 180.0f;
}

float AngleTo(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  float d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0) || !std::isfinite(d)) return 0;
  float ratio = std::fabs(dx) / d;
  // Nearly vertical or horizontal directions snap to exact axis angles; for example dx = 0, dy = 5
  // gives 90.
  if (ratio < 0.0001f) return y2 <= y1 ? 270.0f : 90.0f;
  if (1.0f - ratio < 0.0001f) return dx > 0 ? 0.0f : 180.0f;
  return NormAngle(float(std::atan2(double(dy), double(dx)) * RadToDeg));
}

float TurnToward(float current, float target, float step) {
  float d = AngleDiff(target, current);
  // For example current 350, target 10, step 5: the difference is 20, so the result is 355. A step
  // at least as large as the difference lands exactly on the target.
  if (step >= std::fabs(d)) return NormAngle(target);
  float r = current;
  if (d < 0)
    r = current - step;
  else if (d > 0)
    r = current + step;
  return NormAngle(r);
}

bool LineBlocked(const TRoom& room, float x1, float y1, float x2, float y2) {
  if (x1 == x2 && y1 == y2) return false;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return true;
  // n counts the half-cell steps left, and the loop returns before testing a step that reaches the
  // end point. For example a distance of 3 gives n = 6, so five steps are tested.
  float n = 2.0f * Dist(x1, y1, x2, y2);
  if (!std::isfinite(n)) return true;
  float sx = (x2 - x1) / n, sy = (y2 - y1) / n;
  float x = x1, y = y1;
  for (int i = 0; i < MaxLineSteps; i++) {
    float px = x, py = y;
    x += sx;
    y += sy;
    n -= 1.0f;
    if (n <= 0) return false;
    if (StepClass(room, px, py, x, y) >= 2) return true;
  }
  return true;
}

void TryMove(const TRoom& room, float& x, float& y, float newX, float newY, float radius,
             int limit) {
  // x is tried with the old y, then y with the new x, so a move blocked on one axis still slides
  // along the other.
  if (SquareFree(room, newX, y, radius, limit)) x = newX;
  if (SquareFree(room, x, newY, radius, limit)) y = newY;
  x = ClampCoord(x);
  y = ClampCoord(y);
}

void Move(const TRoom& room, float& x, float& y, float angle, float radius, int mode) {
  if (room.ResetTimer > 0) return;
  float step = mode == 1 ? FlyStep : WalkStep;
  double a = double(NormAngle(angle)) * DegToRad;
  float newX = x + step * float(std::cos(a));
  float newY = y + step * float(std::sin(a));
  // Flying tests a point against limit 4, so only leaving columns and rows 1..64 blocks it. Any
  // mode other than 1 walks and may enter only class 0 cells.
  if (mode == 1)
    TryMove(room, x, y, newX, newY, 0, 4);
  else
    TryMove(room, x, y, newX, newY, radius, 1);
}

void AcceptClientPosition(TPlayer& p, float angle, float x, float y) {
  if (!p.Room || p.Room->ResetTimer > 0 || p.State != psAlive) return;
  // The reported point is only a target: each axis is accepted only where the player's square
  // fits.
  TryMove(*p.Room, p.X, p.Y, x, y, PlayerRadius, 1);
  p.Angle = angle;
}

void SmoothOthers(TPlayer& p, uint8_t ownSlot, bool smooth, bool justFired) {
  if (p.Slot == ownSlot || p.State == psFree) return;
  if (p.State < psAlive || !smooth) {
    p.DrawX = p.X;
    p.DrawY = p.Y;
    p.DrawAngle = p.Angle;
  } else {
    // Each call halves the gap to the real position; for example a drawn x of 2 and a real x of 4
    // give 3, then 3.5.
    p.DrawX = (p.DrawX + p.X) / 2;
    p.DrawY = (p.DrawY + p.Y) / 2;
    if (justFired)
      p.DrawAngle = p.Angle;
    else
      p.DrawAngle = TurnToward(p.Angle, p.DrawAngle, AngleDiff(p.Angle, p.DrawAngle) / 2);
  }
  // Any change updates LastHealth, but only a drop plays the team's pain sound.
  if (p.State == psAlive && p.Health != p.LastHealth) {
    if (p.Health < p.LastHealth && p.Room && Hooks.Sound)
      Hooks.Sound(*p.Room, hsTeamPain0 + 2 * (p.Team % TeamCount), p.DrawX, p.DrawY, p.Slot);
    p.LastHealth = p.Health;
  }
}

void RecordHistory(TPlayer& p) {
  p.HistoryPos = uint8_t((p.HistoryPos % HistorySize + 1) % HistorySize);
  p.HistoryX[p.HistoryPos] = p.X;
  p.HistoryY[p.HistoryPos] = p.Y;
}

void HistoryPosition(const TPlayer& p, int ticksBack, float& x, float& y) {
  if (ticksBack <= 0) {
    x = p.X;
    y = p.Y;
    return;
  }
  if (ticksBack > HistorySize - 1) ticksBack = HistorySize - 1;
  // Counts back from the newest entry with wraparound; for example HistoryPos 2 and ticksBack 5
  // read entry HistorySize - 3.
  int i = (p.HistoryPos % HistorySize - ticksBack + HistorySize) % HistorySize;
  x = p.HistoryX[i];
  y = p.HistoryY[i];
}

// Geometry helpers, collision against the cell grid, player movement, the
// server's acceptance of client positions and the position history.
#pragma once
#include <cstdint>

#include "common/sim/world.h"

// Movement constants (cells, cells per tick).
constexpr float WalkStep = 0.115f;
constexpr float FlyStep = 0.23f;
constexpr float PlayerRadius = 0.25f;
constexpr float BotRadius = 0.35f;
constexpr float HitRadius = 0.35f;
constexpr float MinCoord = 1.5f;
constexpr float MaxCoord = 64.5f;

// Straight distance between two points.
float Dist(float x1, float y1, float x2, float y2);
// The angle brought into [0, 360); anything not finite gives 0.
float NormAngle(float a);
// Signed difference a - b in [-180, 180).
float AngleDiff(float a, float b);
// Direction from point 1 to point 2 in [0, 360); 0 for equal points.
float AngleTo(float x1, float y1, float x2, float y2);
// Turns current toward target by at most step degrees, normalised.
float TurnToward(float current, float target, float step);
// Whether a wall (class 2 or more) lies between the two points; the end
// point's own cell is not tested.
bool LineBlocked(const TRoom& room, float x1, float y1, float x2, float y2);

// Axis-separated sliding move: each axis moves only when the four corners of
// the square of half-size radius all lie in cells of class below limit.
void TryMove(const TRoom& room, float& x, float& y, float newX, float newY, float radius,
             int limit);
// One step along angle: mode 0 walks (limit 1), mode 1 flies (through walls).
void Move(const TRoom& room, float& x, float& y, float angle, float radius, int mode);
// Server: a living player's position and facing as reported by its client.
void AcceptClientPosition(TPlayer& p, float angle, float x, float y);
// Client: the drawn position of another player (own slot untouched).
// smooth is false in a local game or with smoothing switched off.
void SmoothOthers(TPlayer& p, uint8_t ownSlot, bool smooth, bool justFired);

// Server: stores the current position as the newest history entry.
void RecordHistory(TPlayer& p);
// Server: where p was ticksBack ticks ago (0 = now; capped at 60).
void HistoryPosition(const TPlayer& p, int ticksBack, float& x, float& y);

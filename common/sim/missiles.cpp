#include "common/sim/missiles.h"

#include <cmath>

#include "common/hooks.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/weapons.h"

namespace {
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr float FlameSpeed = 0.25f;
constexpr float RocketSpeed = 0.5f;
constexpr float RocketSplash = 2.0f;
constexpr float FlameStartScale = 0.1f;

enum : uint8_t { mkFree = 0, mkFlame = 1, mkRocket = 2 };

// The first free entry, or a new one at the end; -1 when the room is full.
int FreeMissileSlot(TRoom& room) {
  size_t used = room.Missiles.size();
  for (size_t i = 0; i < used; i++)
    if (room.Missiles[i].Kind == mkFree) return int(i);
  if (used >= size_t(MaxMissiles)) return -1;
  if (room.Missiles.capacity() < size_t(MaxMissiles)) room.Missiles.reserve(MaxMissiles);
  room.Missiles.emplace_back();
  room.MissileCount = uint16_t(room.Missiles.size());
  return int(room.Missiles.size() - 1);
}

// The damage one player takes from the missile's hit, 0 for none.
int HitDamage(const TRoom& room, const TMissile& m, const TPlayer& t) {
  if (m.Splash > 0) {
    float d = Dist(m.X, m.Y, t.X, t.Y) - HitRadius;
    if (d > m.Splash || LineBlocked(room, m.X, m.Y, t.X, t.Y)) return 0;
    if (d < 0) d = 0;
    return RoundInt(m.Damage * (1.0 - d / m.Splash));
  }
  if (t.Slot == m.Owner) return 0;
  if (std::fabs(t.X - m.X) <= HitRadius && std::fabs(t.Y - m.Y) <= HitRadius) return m.Damage;
  return 0;
}

void MissileEndShow(TRoom& room, const TMissile& m) {
  bool flame = m.Kind == mkFlame;
  if (Hooks.Effect) Hooks.Effect(room, flame ? heFlameEnd : heExplosion, m.X, m.Y);
  if (Hooks.Sound) Hooks.Sound(room, flame ? hsFire : hsExplode, m.X, m.Y, 0);
}
}  // namespace

void LaunchMissile(TPlayer& p) {
  if (!p.Room || p.Weapon >= WeaponCount) return;
  const TWeaponInfo& w = Weapons[p.Weapon];
  if (w.Kind != wkFlame && w.Kind != wkRocket) return;
  TRoom& room = *p.Room;
  // Full means 1024 entries all in flight: a finished entry is reused even
  // when the array has reached its limit, or the room's missile weapons
  // would stay dead until the next map.
  int slot = FreeMissileSlot(room);
  if (slot < 0) return;
  TMissile& m = room.Missiles[slot];
  m = TMissile{};
  bool flame = w.Kind == wkFlame;
  m.X = p.X;
  m.Y = p.Y;
  m.Angle = NormAngle(p.Angle);
  m.Weapon = p.Weapon;
  m.Kind = flame ? mkFlame : mkRocket;
  m.Range = w.Range;
  m.Damage = w.Damage;
  m.Owner = p.Slot;
  m.Speed = flame ? FlameSpeed : RocketSpeed;
  m.Splash = flame ? 0 : RocketSplash;
  m.Scale = Hooks.isClient && flame ? FlameStartScale : 0;
  double a = double(ShotAngle(p)) * DegToRad;
  m.DX = m.Speed * float(std::cos(a));
  m.DY = m.Speed * float(std::sin(a));
}

void MissilesTick(TRoom& room) {
  size_t count =
      room.MissileCount < room.Missiles.size() ? room.MissileCount : room.Missiles.size();
  for (size_t i = 0; i < count; i++) {
    TMissile& m = room.Missiles[i];
    if (MissileStep(room, m)) m.Kind = mkFree;
  }
}

bool MissileStep(TRoom& room, TMissile& m) {
  if (m.Kind == mkFree) return false;
  if (m.Damage <= 0) return true;
  float px = m.X, py = m.Y;
  m.X += m.DX;
  m.Y += m.DY;
  m.Range -= m.Speed;
  bool hit = MissileCollides(room, m, px, py);
  if (!hit && m.Range > 0) return false;
  MissileAct(room, m);
  MissileEndShow(room, m);
  return true;
}

bool MissileCollides(TRoom& room, TMissile& m, float prevX, float prevY) {
  if (StepClass(room, prevX, prevY, m.X, m.Y) >= 2) {
    m.X -= m.DX;
    m.Y -= m.DY;
    return true;
  }
  for (int i = 0; i < MaxSlots; i++) {
    const TPlayer& t = Players[i];
    if (i == m.Owner || t.State != psAlive || t.Room != &room) continue;
    if (std::fabs(t.X - m.X) <= HitRadius && std::fabs(t.Y - m.Y) <= HitRadius) return true;
  }
  return false;
}

void MissileAct(TRoom& room, TMissile& m) {
  TPlayer& owner = Players[m.Owner];
  const bool teamRule = RoomHasFlag(room, rfTeams);
  const bool teamDamage = RoomHasFlag(room, rfTeamDamage);
  // Only a shooter still in this room's game is credited; a slot that was
  // freed and taken by someone else meanwhile must not collect the frag.
  const bool ownerHere = owner.Room == &room && owner.State >= psDead;
  for (int i = 0; i < MaxSlots; i++) {
    TPlayer& t = Players[i];
    if (t.State != psAlive || t.Room != &room) continue;
    int damage = HitDamage(room, m, t);
    if (damage < 1) continue;
    bool self = i == m.Owner;
    if (teamRule && !teamDamage && !self && t.Team == owner.Team) continue;
    if (!Damage(t, damage)) continue;
    WriteKillLine(owner, m.Weapon, t);
    if (ownerHere && AwardFrag(owner, teamRule || self, owner.Team == t.Team)) return;
    if (m.Splash <= 0) return;
  }
}

void ClearMissiles(TRoom& room) {
  room.Missiles.clear();
  room.MissileCount = 0;
}

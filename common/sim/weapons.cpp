#include "common/sim/weapons.h"

#include <cmath>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/missiles.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"

namespace {
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr double TickMs = 1000.0 / 60.0;
constexpr int16_t ShockTicks = 12;

void PlayEffect(TRoom& room, int kind, float x, float y) {
  if (Hooks.Effect) Hooks.Effect(room, kind, x, y);
}

// A living player of the trace's room that the trace could still meet.
struct TTraceTarget {
  uint8_t Slot;
  float X, Y;
};

// The players a straight trace can possibly touch, in slot order: those whose
// hit square comes near the ray at all. Checking only these at every step
// keeps a long trace cheap with a full room, and finds the same victims.
int TraceTargets(const TPlayer& p, float dirX, float dirY, int ticksBack, const THitSet& hitSet,
                 TTraceTarget* out) {
  int n = 0;
  for (int i = 0; i < MaxSlots; i++) {
    const TPlayer& t = Players[i];
    if (t.State != psAlive || t.RoomIndex != p.RoomIndex || hitSet[i]) continue;
    float x, y;
    HistoryPosition(t, ticksBack, x, y);
    float rx = x - p.X, ry = y - p.Y;
    float along = rx * dirX + ry * dirY;
    float across = std::fabs(rx * dirY - ry * dirX);
    if (along < -1.0f || across > 1.0f) continue;  // the hit square reaches 0.5 from its centre
    out[n++] = {uint8_t(i), x, y};
  }
  return n;
}

int TraceHit(TTraceTarget* targets, int count, THitSet& hitSet, float x, float y) {
  for (int i = 0; i < count; i++) {
    const TTraceTarget& t = targets[i];
    if (hitSet[t.Slot]) continue;
    if (std::fabs(t.X - x) < HitRadius && std::fabs(t.Y - y) < HitRadius) {
      hitSet.set(t.Slot);
      return t.Slot;
    }
  }
  return 0;
}

// Client: the wall puff sits at the last free point, moved on by half and
// then a quarter of a step where the wall still allows it.
void WallPuff(TRoom& room, float x, float y, float dx, float dy) {
  for (int i = 0; i < 2; i++) {
    dx /= 2;
    dy /= 2;
    if (StepClass(room, x, y, x + dx, y + dy) < 2) {
      x += dx;
      y += dy;
    }
  }
  PlayEffect(room, heWallPuff, x, y);
}

// Damage and, for a kill, the kill line and the frag. True when the match ended.
bool HitPlayer(TPlayer& shooter, TPlayer& victim, int damage, bool teamRule) {
  if (!Damage(victim, damage)) return false;
  WriteKillLine(shooter, shooter.Weapon, victim);
  return AwardFrag(shooter, teamRule, shooter.Team == victim.Team);
}
}  // namespace

void PlayerCommand(TPlayer& p, uint8_t command) {
  if (!p.Room || p.Room->ResetTimer > 0) return;
  if (command >= 1 && command <= 8) {
    p.WantedWeapon = uint8_t(command - 1);
  } else if (command == 10 || command == 11) {
    CycleWeapon(p, command == 10);
  } else if (command == 12) {
    JoinToggle(p);
  } else if (command == 13) {
    if (p.State == psAlive)
      FireRequest(p);
    else if (p.State == psDead)
      SpawnPlayer(p, false);
  }
}

void CycleWeapon(TPlayer& p, bool up) {
  int start = p.WantedWeapon < WeaponCount ? p.WantedWeapon : p.Weapon % WeaponCount;
  int w = start;
  // At most one full turn: with nothing owned the selection stays where it was.
  for (int i = 0; i < WeaponCount; i++) {
    w = up ? (w + 1) % WeaponCount : (w + WeaponCount - 1) % WeaponCount;
    if (w == start || (p.Weapons & Weapons[w].Bit)) break;
  }
  p.WantedWeapon = uint8_t(w);
}

void ApplyWeaponSwitch(TPlayer& p) {
  if (p.WantedWeapon >= WeaponCount) {
    p.WantedWeapon = p.Weapon;
    return;
  }
  if (p.WantedWeapon == p.Weapon) return;
  if (!(p.Weapons & Weapons[p.WantedWeapon].Bit))
    p.WantedWeapon = p.Weapon;
  else if (p.Cooldown == 0)
    p.Weapon = p.WantedWeapon;
}

void FireRequest(TPlayer& p, bool forShow) {
  if (!p.Room || p.Cooldown > 0 || p.State < psAlive || p.FireDelay > 0 || p.Room->ResetTimer > 0)
    return;
  if (p.Weapon >= WeaponCount) return;
  const TWeaponInfo& w = Weapons[p.Weapon];
  if (!RoomHasFlag(*p.Room, rfInstagib)) {
    if (p.Ammo[w.AmmoType] < w.AmmoPerShot) return;
    if (!forShow) p.Ammo[w.AmmoType] = int16_t(p.Ammo[w.AmmoType] - w.AmmoPerShot);
  }
  FireWeapon(p, forShow);
}

void FireWeapon(TPlayer& p, bool forShow) {
  if (!p.Room || p.Cooldown > 0 || p.State < psAlive || p.Weapon >= WeaponCount) return;
  const TWeaponInfo& w = Weapons[p.Weapon];
  p.Cooldown = w.Refire;
  if (Hooks.Sound) Hooks.Sound(*p.Room, hsGun0 + p.Weapon, p.X, p.Y, p.Slot);
  switch (w.Kind) {
    case wkHitscan:
      HitscanShot(p, forShow);
      break;
    case wkFlame:
    case wkRocket:
      if (!forShow) LaunchMissile(p);
      break;
    case wkTesla:
      TeslaShot(p, forShow);
      break;
  }
}

float ShotAngle(const TPlayer& p) {
  int spread = p.Weapon < WeaponCount ? int(Weapons[p.Weapon].Spread) : 0;
  float a = p.Angle;
  if (spread >= 2) {
    float left = float(RandomInt(uint32_t(spread)));
    float right = float(RandomInt(uint32_t(spread)));
    a = a - left + right;
  }
  // A facing that is not a number fires along 0 rather than nowhere.
  return NormAngle(a);
}

int LagTicks(const TPlayer& p) {
  // The client keeps no history: its shots always use current positions.
  if (!p.LagComp || Hooks.isClient) return 0;
  int ticks = RoundInt(p.Ping / TickMs);
  return ticks > HistorySize - 1 ? HistorySize - 1 : ticks;
}

void HitscanShot(TPlayer& p, bool forShow) {
  if (!p.Room || p.Weapon >= WeaponCount) return;
  TRoom& room = *p.Room;
  const TWeaponInfo& w = Weapons[p.Weapon];
  const bool pierce = p.Weapon == wpRifle;  // the rifle goes through everyone in line
  const bool teamRule = RoomHasFlag(room, rfTeams);
  const int ticksBack = LagTicks(p);
  THitSet hitSet;
  hitSet.set(p.Slot);
  double a = double(ShotAngle(p)) * DegToRad;
  const float dirX = float(std::cos(a)), dirY = float(std::sin(a));
  const float dx = TraceStep * dirX, dy = TraceStep * dirY;
  TTraceTarget targets[MaxSlots];
  const int count = TraceTargets(p, dirX, dirY, ticksBack, hitSet, targets);
  float range = w.Range, x = p.X, y = p.Y;
  // The range bounds the walk: at most range / step points are tested.
  while (true) {
    float px = x, py = y;
    x += dx;
    y += dy;
    range -= TraceStep;
    int cls = StepClass(room, px, py, x, y);
    if (cls >= 2) {
      if (cls == 2 && Hooks.isClient) WallPuff(room, px, py, dx, dy);
      return;
    }
    if (range <= 0) return;
    int slot = TraceHit(targets, count, hitSet, x, y);
    if (slot == 0) continue;
    TPlayer& victim = Players[slot];
    if (!SparedByTeam(p, victim)) {
      PlayEffect(room, heBlood, x, y);
      if (!forShow && HitPlayer(p, victim, w.Damage, teamRule)) return;
    }
    if (!pierce) return;
  }
}

void TeslaShot(TPlayer& p, bool forShow) {
  if (!p.Room || p.Weapon >= WeaponCount) return;
  TRoom& room = *p.Room;
  const TWeaponInfo& w = Weapons[p.Weapon];
  const bool teamRule = RoomHasFlag(room, rfTeams);
  const int ticksBack = LagTicks(p);
  // Normalised so that a facing that is not a number cannot widen the cone.
  const float facing = NormAngle(p.Angle);
  for (int i = 0; i < MaxSlots; i++) {
    TPlayer& t = Players[i];
    if (i == p.Slot || t.State != psAlive || t.RoomIndex != p.RoomIndex) continue;
    float x, y;
    HistoryPosition(t, ticksBack, x, y);
    if (!(Dist(p.X, p.Y, x, y) <= w.Range)) continue;
    if (!(std::fabs(AngleDiff(AngleTo(p.X, p.Y, x, y), facing)) <= w.Spread)) continue;
    if (LineBlocked(room, p.X, p.Y, x, y)) continue;
    if (SparedByTeam(p, t)) continue;
    if (Hooks.isClient) t.ShockTimer = ShockTicks;
    if (!forShow) HitPlayer(p, t, w.Damage, teamRule);
  }
}

int FindHit(int roomIndex, THitSet& hitSet, int ticksBack, float x, float y) {
  for (int i = 0; i < MaxSlots; i++) {
    const TPlayer& t = Players[i];
    if (t.RoomIndex != roomIndex || t.State != psAlive || hitSet[i]) continue;
    float tx, ty;
    HistoryPosition(t, ticksBack, tx, ty);
    if (std::fabs(tx - x) < HitRadius && std::fabs(ty - y) < HitRadius) {
      hitSet.set(i);
      return i;
    }
  }
  return 0;
}

bool Damage(TPlayer& v, int amount) {
  if (!v.Room || v.Room->ResetTimer > 0) return false;
  int health = amount / 3;
  int armor = v.Armor - (amount - health);
  if (armor < 0) {
    health -= armor;
    armor = 0;
  }
  v.Armor = int16_t(armor);
  int left = v.Health - health;
  v.Health = int16_t(left < -32768 ? -32768 : left);
  if (v.Health > 0) return false;
  v.Gibbed = v.Health <= -50;
  SetPlayerState(v, psDead, true);
  v.Health = 0;
  v.SpawnDelay = DeathSpawnPause;
  return true;
}

bool SparedByTeam(const TPlayer& shooter, const TPlayer& victim) {
  if (!shooter.Room) return false;
  const TRoom& room = *shooter.Room;
  return RoomHasFlag(room, rfTeams) && !RoomHasFlag(room, rfTeamDamage) &&
         shooter.Team == victim.Team && shooter.Slot != victim.Slot;
}

void WriteKillLine(const TPlayer& killer, uint8_t weapon, const TPlayer& victim) {
  if (!victim.Room) return;
  const char* name = weapon < WeaponCount ? WeaponNames[weapon] : "";
  if (killer.Slot == victim.Slot)
    RoomMessage(*victim.Room, lcPlayer, Cut255(killer.Name + " > suicide > " + name));
  else
    RoomMessage(*victim.Room, lcPlayer, Cut255(killer.Name + " > " + name + " > " + victim.Name));
}

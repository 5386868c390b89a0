/*
 * Runs a bot match in the client's own room. StartLocalGame loads the chosen map, sets the room
 * rules from LocalGameSettings, connects the own player and puts it at a random spawn;
 * LocalGameTick then steps the simulation, and LocalPlayerTick, called per slot, smooths drawing,
 * notes the last scorer and snaps the own drawn pose on spawn or death. ToggleLocalGame resets the
 * world and any demo before stopping or starting, and the per-slot previous-tick state kept here
 * is reset by ResetClientWorld.
 */
#include "client/local_game.h"

#include <algorithm>
#include <iterator>

#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/message_log.h"
#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

TLocalGameSettings LocalGameSettings;

namespace {

// The own player's state seen at its previous tick: a spawn outside the own
// command (automatic respawn) moves the drawn position to the spawn point.
uint8_t OwnStateBefore = psFree;
// Frags of every slot at its previous tick: a rise names the last scorer
// (the follow-the-killer spectator mode and the HUD read it).
int16_t FragsBefore[MaxSlots];

// Each enabled setting adds its room flag; all off gives 0.
uint32_t LocalFlags(const TLocalGameSettings& s) {
  uint32_t flags = 0;
  if (s.Instagib) flags |= rfInstagib;
  if (s.Teams) flags |= rfTeams;
  if (s.TeamDamage) flags |= rfTeamDamage;
  if (s.ItemRespawn) flags |= rfItemRespawn;
  if (s.WeaponStay) flags |= rfWeaponStay;
  return flags;
}

void PlaceAtRandomSpawn(TPlayer& p, const TRoom& room) {
  // Nothing moves when the room has no spawns; the pick is among the first min(SpawnCount,
  // Spawns.size()) entries, so a count larger than the vector cannot index past it.
  if (room.SpawnCount == 0 || room.Spawns.empty()) return;
  const TSpawn& s = room.Spawns[RandomInt(std::min<int>(room.SpawnCount, room.Spawns.size()))];
  // Logical, drawn and previous drawn positions are set alike so the first frame does not
  // interpolate from the old spot.
  p.X = p.DrawX = p.PrevDrawX = s.X;
  p.Y = p.DrawY = p.PrevDrawY = s.Y;
  p.Angle = p.DrawAngle = s.Angle;
}

}  // namespace

void ResetClientWorld() {
  TRoom& room = ClientRoom();
  for (int i = 0; i < MaxSlots; i++) {
    TPlayer& p = Players[i];
    p = TPlayer{};
    p.Slot = uint8_t(i);
    p.Room = &room;
    p.RoomIndex = 0;
    p.X = p.Y = p.DrawX = p.DrawY = MinCoord;
  }
  RoomInit(room);
  room.Number = 0;
  room.MapIndex = 0;
  room.MapList.assign(1, LocalGameSettings.MapIndex);
  room.MapListCount = 1;
  room.ResetTimer = 0;
  OwnSlot = 0;
  ViewSlot = 0;
  OwnStateBefore = psFree;
  std::fill(std::begin(FragsBefore), std::end(FragsBefore), 0);
}

void StopLocalGame() {
  BotmatchRunning = false;
}

bool StartLocalGame() {
  const TLocalGameSettings& s = LocalGameSettings;
  if (s.MapIndex >= MapCount) return false;
  TRoom& room = ClientRoom();
  LoadMapIntoRoom(room, s.MapIndex);
  room.Flags = LocalFlags(s);
  room.FragLimit = s.FragLimit;
  room.TimeLimit = s.TimeLimit;
  room.BotSkill = s.BotSkill;
  for (int t = 0; t < TeamCount; t++) room.TeamBotsWanted[t] = s.BotsPerTeam[t];
  room.MapList.assign(1, s.MapIndex);
  room.MapListCount = 1;
  room.MapListPos = 0;
  room.MapIndex = s.MapIndex;
  // Slot 0 from ConnectPlayer means the connect failed; the team is masked to 0..3.
  const uint8_t slot = ConnectPlayer(0, 0, room.Number, false, false, PlayerTeam & 3, PlayerName);
  if (slot == 0) return false;
  OwnSlot = ViewSlot = slot;
  PlaceAtRandomSpawn(Players[slot], room);
  // Seeded here so the first LocalPlayerTick does not take the start position for a fresh spawn.
  OwnStateBefore = Players[slot].State;
  FollowMode = 0;
  LastScorerSlot = 0;
  BotmatchRunning = true;
  return true;
}

void ToggleLocalGame() {
  TRoom& room = ClientRoom();
  // Read before ResetClientWorld, which runs in both directions along with stopping any demo.
  const bool wasRunning = BotmatchRunning;
  ResetClientWorld();
  if (RoomSteps.StopDemo) RoomSteps.StopDemo(room, "", false);
  room.DemoWanted = 0;
  if (wasRunning) {
    StopLocalGame();
    return;
  }
  StartLocalGame();
}

void LocalGameTick() {
  SimulationTick();
}

void LocalPlayerTick(TPlayer& p) {
  SmoothOthers(p, OwnSlot, false, false);
  if (p.Slot < MaxSlots) {
    // A frag rise since the previous tick marks this slot; if several rise in one tick, the last
    // slot ticked wins.
    if (p.Frags > FragsBefore[p.Slot]) LastScorerSlot = p.Slot;
    FragsBefore[p.Slot] = p.Frags;
  }
  if (p.Slot != OwnSlot) return;
  // Coming alive snaps the drawn pose once; while dead it follows the logical pose every tick.
  if (p.State >= psAlive && OwnStateBefore < psAlive) {
    p.DrawX = p.X;
    p.DrawY = p.Y;
    p.DrawAngle = p.Angle;
  } else if (p.State == psDead) {
    p.DrawX = p.X;
    p.DrawY = p.Y;
    p.DrawAngle = p.Angle;
  }
  OwnStateBefore = p.State;
}

/*
 * Runs one simulation tick for all rooms and then all occupied slots, and keeps each room's match
 * rules. A player's State climbs psFree, psSpectator, psDead, psAlive. SetPlayerState walks that
 * ladder one rung at a time, so ClientCount, PlayerCount, BotCount and TeamBots change together
 * with the states. MatchEnd sets ResetTimer, which pauses game steps until RoomTick counts it to 0
 * and moves to the next map. The room log is a ring of LogSize entries whose newest line is at
 * LogPos, with LogCount counting every line ever written. Steps owned by bots, votes and demos
 * come in through the RoomSteps function pointers.
 */
#include "common/sim/rooms.h"

#include <algorithm>

#include "common/demo/demo_record.h"
#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/items.h"
#include "common/sim/maps.h"
#include "common/sim/missiles.h"
#include "common/sim/movement.h"
#include "common/sim/weapons.h"

namespace {
// Only the demo entries have defaults here. BotTopUp, BotThink and VoteTick stay null until their
// modules install them, and ResetRoomSteps brings back exactly this state.
TRoomSteps DefaultRoomSteps() {
  TRoomSteps steps{};
  steps.DemoStep = DemoStep;
  steps.StopDemo = StopDemo;
  steps.ResetDemoState = ResetDemoState;
  return steps;
}

// Stops at 0, so unsigned timers never wrap to their maximum.
template <typename T>
void CountDown(T& timer) {
  if (timer > 0) timer--;
}

// A team number outside 0..TeamCount-1 is read as team 0, which keeps TeamBots and TeamScore
// indices in range.
uint8_t TeamIndex(const TPlayer& p) {
  return p.Team < TeamCount ? p.Team : 0;
}

// A slot counts only while it is not free, so a freed slot that still points at the room is
// skipped.
bool InRoom(const TPlayer& p, const TRoom& room) {
  return p.Room == &room && p.State != psFree;
}

void ClearMissileList(TRoom& room) {
  room.Missiles.clear();
  room.MissileCount = 0;
}

// One step of the state machine; returns the step's announcement text.
std::string StepUp(TPlayer& p, TRoom& r, std::string& addressPart) {
  // State moves first and the switch runs on the old value. The returned text is the suffix
  // SetPlayerState may announce. addressPart gets a human's address on connect and is cleared
  // again on joining, so only the connect line shows it. Example: psFree to psAlive with announce
  // gives " connected!", " joined the game" and "", and the last non-empty text, without the
  // address, is announced.
  const uint8_t from = p.State;
  p.State = uint8_t(from + 1);
  switch (from) {
    case psFree:
      r.ClientCount++;
      if (p.IsBot) {
        r.TeamBots[TeamIndex(p)]++;
        r.BotCount++;
      } else {
        addressPart = "(" + IPv4ToText(p.Address) + ") ";
      }
      return " connected!";
    case psSpectator:
      r.PlayerCount++;
      addressPart.clear();
      return " joined the game";
    default:  // psDead -> psAlive
      // Becoming alive resets the weapon timers and blocks firing for 30 ticks. It returns no
      // text, so a respawn from psDead adds no log line.
      p.Cooldown = 0;
      p.FireDelay = 30;
      p.ShockTimer = 0;
      if (Hooks.Effect) Hooks.Effect(r, heSpawn, p.X, p.Y);
      if (Hooks.Sound) Hooks.Sound(r, hsSpawn, p.X, p.Y, p.Slot);
      return "";
  }
}

std::string StepDown(TPlayer& p, TRoom& r, uint8_t target, std::string& addressPart) {
  // Mirrors StepUp, with each counter guarded so it never goes below 0. Example: psAlive to psFree
  // gives "", " leave to spectators" and " disconnected!", so the disconnect line is the one
  // announced. It reads " time out!" instead when IdleTicks has reached IdleTimeout.
  const uint8_t from = p.State;
  p.State = uint8_t(from - 1);
  switch (from) {
    case psAlive:
      // The respawn countdown starts here on every death; MatchReset overwrites it afterwards with
      // DeathSpawnPause.
      p.RespawnTimer = r.DeathTime;
      // Leaving the game while alive makes no death effect.
      if (Hooks.PlayerDied && target >= psDead) Hooks.PlayerDied(p);
      return "";
    case psDead:
      p.Frags = 0;
      if (r.PlayerCount > 0) r.PlayerCount--;
      addressPart.clear();
      return " leave to spectators";
    default:  // psSpectator -> psFree
      if (r.ClientCount > 0) r.ClientCount--;
      if (p.IsBot) {
        if (r.TeamBots[TeamIndex(p)] > 0) r.TeamBots[TeamIndex(p)]--;
        if (r.BotCount > 0) r.BotCount--;
      }
      addressPart.clear();
      return p.IdleTicks >= IdleTimeout ? " time out!" : " disconnected!";
  }
}

// Counted down only on the server; PlayerTick skips these on the client.
void ServerCountDowns(TPlayer& p) {
  CountDown(p.PingTimer);
  CountDown(p.LogWait);
}

void SharedCountDowns(TPlayer& p) {
  CountDown(p.SendTimer);
  CountDown(p.SpawnDelay);
  CountDown(p.ChatDelay);
  CountDown(p.FireDelay);
  CountDown(p.JoinDelay);
  CountDown(p.Cooldown);
}

// Client: a dead player sinks to the floor and turns while doing so.
void SinkDeadPlayer(TPlayer& p) {
  // Any positive health is first dropped to 0, then lowered by 6 per tick while above -128. From 0
  // that takes 22 ticks and ends at -132, with both angles turned by 2 each tick, 44 in all.
  if (p.Health > 0) p.Health = 0;
  if (p.Health > -128) {
    p.Health = int16_t(p.Health - 6);
    p.Angle -= 2;
    p.DrawAngle -= 2;
  }
}

// Returns false when the player was dropped for idling.
bool IdleStep(TPlayer& p, const TRoom& r) {
  // Bots think instead of idling and are never dropped. Humans count IdleTicks only on the server
  // and outside the reset pause. At IdleTimeout the slot is freed with an announcement, which
  // StepDown words as a time-out because IdleTicks is left at the limit. The caller must stop
  // using the slot then.
  if (p.IsBot) {
    if (RoomSteps.BotThink) RoomSteps.BotThink(p);
    return true;
  }
  if (Hooks.isClient || r.ResetTimer > 0) return true;
  if (p.IdleTicks < IdleTimeout) p.IdleTicks++;
  if (p.IdleTicks < IdleTimeout) return true;
  SetPlayerState(p, psFree, true);
  return false;
}

void GameStep(TPlayer& p, const TRoom& r) {
  // Nothing moves during the pause after a match.
  if (r.ResetTimer > 0) return;
  if (p.State == psAlive) {
    if (!RoomHasFlag(r, rfInstagib)) PickUpItems(p);
    ApplyWeaponSwitch(p);
  } else if (p.State == psDead && p.RespawnTimer > 0) {
    p.RespawnTimer--;
    if (p.RespawnTimer == 0) SpawnPlayer(p, true);
  }
}

std::string WinnerLine(const std::string& who, int best) {
  return Cut255(who + " WIN! (score: " + std::to_string(best) + ")");
}
}  // namespace

TRoomSteps RoomSteps = DefaultRoomSteps();

void ResetRoomSteps() {
  RoomSteps = DefaultRoomSteps();
}

// Rooms tick before players. A room that leaves its reset pause this tick therefore lets its
// players take game steps in the same tick.
void SimulationTick() {
  RoomsTick();
  PlayersTick();
}

void RoomsTick() {
  // Bounded by both RoomCount and the vector size, so a count larger than the rooms created cannot
  // index past the end.
  const int count = std::min<int>(RoomCount, int(Rooms.size()));
  for (int i = 0; i < count; i++) RoomTick(Rooms[i]);
}

void RoomTick(TRoom& room) {
  // While ResetTimer runs, only the countdown happens. When it reaches 0, the next map is loaded
  // and the match clock starts over. Otherwise bots are topped up, then items, missiles and the
  // clock advance.
  if (room.ResetTimer > 0) {
    room.ResetTimer--;
    if (room.ResetTimer == 0) {
      NextMap(room);
      room.MatchTicks = 0;
    }
  } else {
    if (RoomSteps.BotTopUp) RoomSteps.BotTopUp(room);
    ItemsTick(room);
    MissilesTick(room);
    ClockTick(room);
    if (Hooks.MatchTick) Hooks.MatchTick(room);
  }
  if (Hooks.isClient) return;  // the client runs its votes and demos elsewhere
  if (RoomSteps.VoteTick) RoomSteps.VoteTick(room);
  if (RoomSteps.DemoStep) RoomSteps.DemoStep(room);
  // A demo is wanted only with the record flag and at least one human client, since BotCount below
  // ClientCount means some client is not a bot.
  room.DemoWanted = (RoomHasFlag(room, rfRecordDemos) && room.BotCount < room.ClientCount) ? 1 : 0;
}

void PlayersTick() {
  for (int slot = 0; slot < MaxSlots; slot++)
    if (Players[slot].State != psFree) PlayerTick(Players[slot]);
}

void PlayerTick(TPlayer& p) {
  // Order matters here. Counters come first, then the idle check, which may free the slot and ends
  // the tick for it. Only after that come the game step and the client or server tail. A slot
  // without a room does nothing at all.
  if (!p.Room) return;
  const TRoom& r = *p.Room;
  SharedCountDowns(p);
  if (!Hooks.isClient) ServerCountDowns(p);
  if (!IdleStep(p, r)) return;
  GameStep(p, r);
  if (Hooks.isClient) {
    if (p.ShockTimer > 0) p.ShockTimer--;
    if (p.State == psDead) SinkDeadPlayer(p);
    if (Hooks.ClientPlayerTick) Hooks.ClientPlayerTick(p);
  } else if (p.State != psFree) {
    RecordHistory(p);
  }
}

TRoom* RoomAt(int roomIndex) {
  // Negative indices, or indices past either RoomCount or the vector size, give null.
  if (roomIndex < 0 || roomIndex >= RoomCount || roomIndex >= int(Rooms.size())) return nullptr;
  return &Rooms[roomIndex];
}

void RoomInit(TRoom& room) {
  // Slots are freed silently first, because freeing walks SetPlayerState down and touches the room
  // counters that are reset below.
  for (TPlayer& p : Players)
    if (InRoom(p, room)) SetPlayerState(p, psFree, false);
  ClearLog(room);
  std::fill(std::begin(room.Grid), std::end(room.Grid), 0);
  room.Items.clear();
  room.ItemCount = 0;
  room.Spawns.clear();
  room.SpawnCount = 0;
  ClearMissileList(room);
  room.MapList.clear();
  room.MapListCount = 0;
  room.MapListPos = 0;
  room.ClientCount = room.PlayerCount = 0;
  room.MaxClients = room.MaxPlayers = 128;
  room.FragLimit = 0;
  room.TimeLimit = 0;
  room.Flags = 0;
  room.MatchTicks = room.Seconds = room.Minutes = room.PrevMinutes = 0;
  room.RoomName = "Default room";
  // ResetTime 1800 and DeathTime 600 are ticks; at the 60 ticks per second UpdateClock uses, they
  // are 30 and 10 seconds.
  room.ResetTime = 1800;
  room.DeathTime = 600;
  room.ResultsPending = 0;
  room.ResultText.clear();
  room.VoteRatio = 0.5f;
  room.VoteTimer = 0;
  room.VoteCommand.clear();
  room.BotSkill = 50;
  room.BotCount = 0;
  std::fill(std::begin(room.TeamBots), std::end(room.TeamBots), 0);
  std::fill(std::begin(room.TeamBotsWanted), std::end(room.TeamBotsWanted), 0);
  std::fill(std::begin(room.TeamScore), std::end(room.TeamScore), 0);
  room.Decors.clear();
  room.DecorCount = 0;
}

uint8_t ConnectPlayer(uint32_t address, uint16_t port, int roomIndex, bool rconGranted, bool isBot,
                      uint8_t team, const Str255& name) {
  TRoom* r = RoomAt(roomIndex);
  // Refused with 0 when the room index is invalid or the room already holds MaxClients clients.
  if (!r || r->ClientCount >= r->MaxClients) return 0;
  // Slot 0 is never handed out, so 0 can mean refusal.
  int slot = 1;
  while (slot < MaxSlots && Players[slot].State != psFree) slot++;
  if (slot >= MaxSlots) return 0;
  TPlayer& p = Players[slot];
  p.Address = address;
  p.Port = port;
  p.RoomIndex = uint8_t(roomIndex);
  p.Room = r;
  p.Slot = uint8_t(slot);
  p.IdleTicks = 0;
  // The newcomer starts reading the log at its current end and sees no older lines.
  p.LogCursor = r->LogCount;
  p.IsBot = isBot;
  p.Name = Cut255(name);
  p.Team = team < TeamCount ? team : 0;
  p.Ping = 0;
  p.FullRate = false;
  p.SendTimer = 2;
  // Name, team and bot flag are set before this call, so the connect step counts a bot under the
  // right team and announces the right name.
  SetPlayerState(p, psSpectator, true);
  p.Vote = 0;
  p.LogWait = 0;
  p.PingStamp = 0;
  p.PingAnswered = 0;
  p.RconGranted = rconGranted ? 1 : 0;
  if (rconGranted) RoomMessage(*r, lcServer, p.Name + ": rcon access granted!");
  return uint8_t(slot);
}

void SetPlayerState(TPlayer& p, uint8_t target, bool announce) {
  // Targets above psAlive are clamped. Without a room only State changes: no counters, hooks or
  // messages.
  target = std::min<uint8_t>(target, psAlive);
  if (!p.Room) {
    p.State = target;
    return;
  }
  TRoom& r = *p.Room;
  std::string text, addressPart;
  // Each pass moves one rung, and text keeps the last non-empty step text, so one call over
  // several rungs gives at most one log line.
  while (p.State != target) {
    std::string step =
        p.State < target ? StepUp(p, r, addressPart) : StepDown(p, r, target, addressPart);
    if (!step.empty()) text = step;
  }
  if (announce && !text.empty()) RoomMessage(r, lcPlayer, p.Name + addressPart + text);
}

void JoinToggle(TPlayer& p) {
  // Ignored without a room, during the reset pause, for a free slot, or while JoinDelay runs.
  if (!p.Room || p.Room->ResetTimer > 0 || p.State == psFree || p.JoinDelay > 0) return;
  // Dead or alive players go back to spectating with their frags cleared.
  if (p.State >= psDead) {
    p.Frags = 0;
    SetPlayerState(p, psSpectator, true);
  } else {
    // A spectator joins only while fewer than MaxPlayers are in the game and SpawnPlayer succeeds.
    // A refused join leaves JoinDelay untouched, so the player can retry at once.
    if (p.Room->PlayerCount >= p.Room->MaxPlayers || !SpawnPlayer(p, false)) return;
    p.Frags = 0;
  }
  p.JoinDelay = JoinPause;
}

bool SpawnPlayer(TPlayer& p, bool force) {
  if (!p.Room) return false;
  TRoom& r = *p.Room;
  // force only skips SpawnDelay; the reset pause refuses every spawn.
  if ((p.SpawnDelay > 0 && !force) || r.ResetTimer > 0) return false;
  // With no spawn points the player keeps its last position.
  const uint32_t spawns = std::min<uint32_t>(r.SpawnCount, uint32_t(r.Spawns.size()));
  if (spawns > 0) {
    const TSpawn& s = r.Spawns[RandomInt(spawns)];
    p.X = s.X;
    p.Y = s.Y;
    p.Angle = s.Angle;
  }
  std::fill(std::begin(p.Ammo), std::end(p.Ammo), 0);
  p.Armor = 0;
  p.Cooldown = 0;
  // A spectator passes through psDead here, so its join line is announced; a respawn from psDead
  // adds no line.
  SetPlayerState(p, psAlive, true);
  // With instagib the player gets 1 health and only the rifle. Otherwise it gets knife and pistol,
  // 100 health, and 20 ammo with item respawn or 60 without.
  if (RoomHasFlag(r, rfInstagib)) {
    p.Health = 1;
    p.Ammo[2] = 1;
    p.Weapons = Weapons[wpRifle].Bit;
    p.Weapon = wpRifle;
  } else {
    p.Ammo[1] = RoomHasFlag(r, rfItemRespawn) ? 20 : 60;
    p.Health = 100;
    p.Weapons = Weapons[wpKnife].Bit | Weapons[wpPistol].Bit;
    p.Weapon = wpPistol;
  }
  p.WantedWeapon = p.Weapon;
  p.SpawnDelay = SpawnPause;
  p.BotTarget = 0;
  return true;
}

bool AwardFrag(TPlayer& k, bool teamRule, bool sameTeam) {
  if (!k.Room) return false;
  TRoom& r = *k.Room;
  const uint8_t team = TeamIndex(k);
  // Under the team rule, a frag on the killer's own team, suicide included, takes one point from
  // both the player and the team.
  const int delta = (teamRule && sameTeam) ? -1 : 1;
  k.Frags = int16_t(k.Frags + delta);
  r.TeamScore[team] = int16_t(r.TeamScore[team] + delta);
  // FragLimit 0 means no limit. Example: with FragLimit 20, a player on 19 scores, Frags becomes
  // 20, the match ends and true is returned. In team games the team total can also reach the
  // limit.
  if (r.FragLimit > 0 &&
      (k.Frags >= r.FragLimit || (teamRule && r.TeamScore[team] >= r.FragLimit))) {
    RoomMessage(r, lcLimit, "Fraglimit hit!");
    MatchEnd(r);
    return true;
  }
  return false;
}

bool FindLeader(TRoom& room, std::string* text) {
  // The scan keeps best and the score it replaced. An equal score also replaces, so a tie at the
  // top ends with best equal to previous and returns false. Example: team scores 5, 3, 5 give best
  // 5 and previous 5, so false; 5, 3, 7 give 7 over 5, so true. With nobody at all both stay at
  // -32768, also false. A later equal entry names the leader in the text.
  int best = -32768, previous = -32768;
  std::string leader;
  bool anyone = false;
  if (RoomHasFlag(room, rfTeams)) {
    for (int t = 0; t < TeamCount; t++) {
      if (room.TeamScore[t] < best) continue;
      previous = best;
      best = room.TeamScore[t];
      leader = std::string(TeamNames[t]) + " team ";
      anyone = true;
    }
  } else {
    for (const TPlayer& p : Players) {
      // Only players in the game, psDead or psAlive, count.
      if (p.Room != &room || p.State < psDead || p.Frags < best) continue;
      previous = best;
      best = p.Frags;
      leader = p.Name;
      anyone = true;
    }
  }
  if (text) *text = anyone ? WinnerLine(leader, best) : "";
  return best != previous;
}

void UpdateClock(TRoom& room) {
  // The clock runs at 60 ticks per second: MatchTicks 7500 gives Seconds 5 and Minutes 2.
  // PrevMinutes lets ClockTick spot the tick on which a minute starts.
  room.PrevMinutes = room.Minutes;
  room.Seconds = (room.MatchTicks / 60) % 60;
  room.Minutes = room.MatchTicks / 3600;
}

void ClockTick(TRoom& room) {
  // An empty game holds the clock at 0.
  if (room.PlayerCount == 0) {
    room.MatchTicks = 0;
    UpdateClock(room);
    return;
  }
  room.MatchTicks++;
  UpdateClock(room);
  // TimeLimit 0 means no limit. From the limit minute on, the first tick with a sole leader ends
  // the match. While the lead is tied, play goes on, and SUDDEN DEATH is written only on the tick
  // where Minutes first reaches TimeLimit. Example: TimeLimit 10 is reached at MatchTicks 36000.
  if (room.TimeLimit == 0 || room.Minutes < room.TimeLimit) return;
  if (FindLeader(room)) {
    RoomMessage(room, lcLimit, "Timelimit hit!");
    MatchEnd(room);
  } else if (room.Minutes == room.TimeLimit && room.PrevMinutes < room.Minutes) {
    RoomMessage(room, lcSuddenDeath, "SUDDEN DEATH!");
  }
}

void MatchEnd(TRoom& room) {
  // ResetTimer starts the pause: GameStep, Damage, spawns and weapon commands stop until RoomTick
  // counts it down. The winner line goes out as lcWinner, which RoomMessage also keeps as
  // ResultText in rooms with rfSaveResults.
  room.ResetTimer = room.ResetTime;
  std::string line;
  FindLeader(room, &line);
  if (!line.empty()) RoomMessage(room, lcWinner, line);
  if (Hooks.WriteResults) Hooks.WriteResults(room);
}

void MatchReset(TRoom& room) {
  // ResetTimer is cleared first because Damage does nothing while it runs, and the kills below
  // would then be lost.
  room.ResetTimer = 0;
  room.MatchTicks = 0;
  UpdateClock(room);
  ResetItems(room);
  ClearMissileList(room);
  std::fill(std::begin(room.TeamScore), std::end(room.TeamScore), 0);
  for (TPlayer& p : Players) {
    if (p.Room != &room || p.State < psDead) continue;
    // Every player in the game takes 1000 damage. All of them then respawn after the same
    // DeathSpawnPause instead of DeathTime.
    Damage(p, 1000);
    p.RespawnTimer = DeathSpawnPause;
    p.Frags = 0;
  }
  if (Hooks.RoomCleared) Hooks.RoomCleared(room);
  RoomMessage(room, lcMatchReset, "RESET MATCH!");
}

void RoomReset(TRoom& room, bool freeAll) {
  for (TPlayer& p : Players)
    if (InRoom(p, room)) SetPlayerState(p, freeAll ? psFree : psSpectator, false);
  ResetItems(room);
  ClearMissileList(room);
  std::fill(std::begin(room.TeamScore), std::end(room.TeamScore), 0);
  room.ResetTimer = 0;
  room.MatchTicks = 0;
  // Any demo stops with the reason "room reset".
  if (RoomSteps.StopDemo) RoomSteps.StopDemo(room, "room reset", false);
  UpdateClock(room);
  if (Hooks.RoomCleared) Hooks.RoomCleared(room);
}

void RoomMessage(TRoom& room, uint8_t color, const std::string& text) {
  // When AddLogMessage is installed it takes the line instead of the local log: no SERVER prefix,
  // no ring entry and no results capture.
  if (Hooks.AddLogMessage) {
    Hooks.AddLogMessage(room, color, Cut255(text));
    return;
  }
  const Str255 line = Cut255(color == lcServer ? "SERVER: " + text : text);
  // LogPos moves before the write, so it always points at the newest line. LogCount keeps counting
  // past LogSize while the ring overwrites old lines.
  room.LogCount++;
  room.LogPos = uint16_t((room.LogPos + 1) % LogSize);
  room.Log[room.LogPos].Color = color;
  room.Log[room.LogPos].Text = line;
  if (RoomHasFlag(room, rfSaveResults) && color == lcWinner) {
    room.ResultsPending = 1;
    room.ResultText = line;
  }
  if (Hooks.RoomLine) Hooks.RoomLine(room, color, line);
}

void ClearLog(TRoom& room) {
  // The client only resets the count and keeps the entries it received.
  room.LogCount = 0;
  if (Hooks.isClient) return;  // the client's log keeps what the server sent
  for (TLogMessage& m : room.Log) m = TLogMessage{};
  room.LogPos = 0;
}

const TLogMessage& RoomLogLine(const TRoom& room, uint16_t n) {
  // back is how many lines before the newest one line n lies, wrapped in 16 bits and taken modulo
  // LogSize. Example: with LogCount 10, n 10 gives back 0, the entry at LogPos; n 9 gives the one
  // before it.
  const int back = (uint16_t(room.LogCount - n)) % LogSize;
  return room.Log[(room.LogPos + LogSize - back) % LogSize];
}

uint32_t ParseFlags(const std::string& text) {
  uint32_t bits = 0;
  // Each table letter found anywhere in text sets its bit; repeats and order make no difference.
  for (const TFlagInfo& f : RoomFlagTable)
    if (text.find(f.Letter) != std::string::npos) bits |= f.Bit;
  return bits;
}

std::string FlagsText(uint32_t bits) {
  std::string text = "--------";
  if (bits & rfInstagib) {
    text[0] = 'I';
  } else {
    if (bits & rfItemRespawn) text[0] = 'R';
    if (bits & rfWeaponStay) text[1] = 'W';
  }
  const std::pair<uint32_t, char> rest[] = {{rfTeams, 'T'},       {rfTeamDamage, 'D'},
                                            {rfRandomMap, 'M'},   {rfVotes, 'V'},
                                            {rfRecordDemos, 'O'}, {rfSaveResults, 'S'}};
  for (int i = 0; i < 6; i++)
    if (bits & rest[i].first) text[2 + i] = rest[i].second;
  return text;
}

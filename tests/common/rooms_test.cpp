/*
 * Drives the room simulation through the simfix helpers. Each test builds a room from BoxRows map
 * rows, connects or spawns players, then advances time with SimulationTick or Ticks and checks
 * player states, room counters and the room log. Time runs at 60 ticks a second, since 3600 ticks
 * make one minute and 500 ticks make 8 seconds. The timings checked include the join and respawn
 * delays, the 1800-tick idle timeout, match end by time or frag limit, and the pause before the
 * next map. RoomsTest resets everything before each test and the hooks after it, because Players,
 * rooms and Hooks are shared by every test.
 */
#include "common/sim/rooms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sim/maps.h"
#include "common/sim/weapons.h"
#include "sim_fixture.h"

using namespace simfix;

namespace {

class RoomsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetHooks(); }
};

TEST_F(RoomsTest, JoiningSpawnsAtTheMapSpawnPointFacingItsDirection) {
  TRoom& room = AddRoom(BoxRows(8, {"", "   <", "", "  7"}), rfItemRespawn);
  // Log lines added from this count on are the ones compared below.
  const uint16_t before = room.LogCount;
  TPlayer& p = Connect(room, "Ann");
  EXPECT_EQ(p.State, psSpectator);
  JoinToggle(p);
  // After a tick the player stands at the map's spawn point with full health and a pistol.
  SimulationTick();
  EXPECT_EQ(p.State, psAlive);
  EXPECT_FLOAT_EQ(p.X, 5.5f);  // '<' drawn at column 5, row 3
  EXPECT_FLOAT_EQ(p.Y, 3.5f);
  EXPECT_FLOAT_EQ(p.Angle, 180.0f);
  EXPECT_EQ(p.Health, 100);
  EXPECT_EQ(p.Weapon, wpPistol);
  EXPECT_EQ(p.Weapons, 3);
  EXPECT_EQ(p.Ammo[1], 20);  // item respawn rooms start with less ammunition
  EXPECT_EQ(room.PlayerCount, 1);
  EXPECT_EQ(LinesSince(room, before),
            (std::vector<std::string>{"Ann(127.0.0.1)  connected!", "Ann joined the game"}));
  // The toggle is held back for a second, then takes the player out again.
  JoinToggle(p);
  // Within 60 ticks of the last toggle the second toggle is ignored. After that, leaving takes
  // effect at once, with no tick needed.
  EXPECT_EQ(p.State, psAlive);
  Ticks(60);
  JoinToggle(p);
  EXPECT_EQ(p.State, psSpectator);
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Text, "Ann leave to spectators");
  EXPECT_EQ(room.PlayerCount, 0);
}

TEST_F(RoomsTest, SpawnEquipmentByRoomFlags) {
  struct Case {
    uint32_t flags;
    int16_t health, pistolAmmo, rifleAmmo;
    uint8_t weapon, weapons;
  } cases[] = {
      {0, 100, 60, 0, wpPistol, 3},
      {rfItemRespawn, 100, 20, 0, wpPistol, 3},
      {rfInstagib | rfItemRespawn, 1, 0, 1, wpRifle, 16},
  };
  // Each flag set runs in a freshly reset world, so counts from the previous room do not carry
  // over.
  for (const Case& c : cases) {
    ResetAll();
    TRoom& room = AddRoom(BoxRows(6, {" >"}), c.flags);
    TPlayer& p = Spawned(room, "Bo");
    EXPECT_EQ(p.Health, c.health);
    EXPECT_EQ(p.Ammo[1], c.pistolAmmo);
    EXPECT_EQ(p.Ammo[2], c.rifleAmmo);
    EXPECT_EQ(p.Weapon, c.weapon);
    EXPECT_EQ(p.WantedWeapon, c.weapon);
    EXPECT_EQ(p.Weapons, c.weapons);
    // Both delays are 30 ticks whatever the flags are.
    EXPECT_EQ(p.SpawnDelay, 30);
    EXPECT_EQ(p.FireDelay, 30);
  }
}

TEST_F(RoomsTest, MapWithoutSpawnPointsSpawnsWherePlayerStands) {
  TRoom& room = AddRoom(BoxRows(6));
  TPlayer& p = Connect(room, "Cy");
  p.X = 3.25f;
  p.Y = 4.75f;
  p.Angle = 12;
  ASSERT_TRUE(SpawnPlayer(p, true));
  EXPECT_FLOAT_EQ(p.X, 3.25f);
  EXPECT_FLOAT_EQ(p.Y, 4.75f);
  EXPECT_FLOAT_EQ(p.Angle, 12.0f);
}

TEST_F(RoomsTest, DeadPlayerRespawnsWhenDeathTimeRunsOutButNeverWithDeathTimeZero) {
  TRoom& room = AddRoom(BoxRows(6, {" ."}));
  TPlayer& p = Spawned(room, "Di", 0, true);
  ASSERT_TRUE(Damage(p, 1000));
  EXPECT_EQ(p.State, psDead);
  // The default death time gives 600 ticks before respawn, and the 600th tick brings the player
  // back.
  EXPECT_EQ(p.RespawnTimer, 600);
  Ticks(599);
  EXPECT_EQ(p.State, psDead);
  SimulationTick();
  EXPECT_EQ(p.State, psAlive);

  // With DeathTime 0 only the fire command brings the player back, and not
  // before a second has passed since the death.
  room.DeathTime = 0;
  ASSERT_TRUE(Damage(p, 1000));
  Ticks(59);
  // 59 ticks are one short of a second, so this fire is ignored. One more tick lets the next fire
  // through.
  PlayerCommand(p, 13);
  EXPECT_EQ(p.State, psDead);
  SimulationTick();
  PlayerCommand(p, 13);
  EXPECT_EQ(p.State, psAlive);
  ASSERT_TRUE(Damage(p, 1000));
  // With DeathTime 0 and no fire command, the player never comes back.
  Ticks(2000);
  EXPECT_EQ(p.State, psDead);
}

TEST_F(RoomsTest, TieAtTimeLimitGivesSuddenDeathOnceThenNextFragEndsMatch) {
  TRoom& room = AddRoom(BoxRows(8, {" .  ."}));
  // A one-minute limit is reached on tick 3600, which is when Minutes turns 1.
  room.TimeLimit = 1;
  TPlayer& a = Spawned(room, "Alf", 0, true);
  TPlayer& b = Spawned(room, "Bea", 1, true);
  // Both players score once, so the scores are tied when time runs out.
  AwardFrag(a, false, false);
  AwardFrag(b, false, false);
  const uint16_t before = room.LogCount;
  Ticks(3599);
  EXPECT_EQ(room.Minutes, 0u);
  EXPECT_EQ(CountLines(room, before, "SUDDEN DEATH!"), 0);
  SimulationTick();
  EXPECT_EQ(room.Minutes, 1u);
  EXPECT_EQ(CountLines(room, before, "SUDDEN DEATH!"), 1);
  // Sudden death is announced only once, and no reset is scheduled while it lasts.
  Ticks(300);
  EXPECT_EQ(CountLines(room, before, "SUDDEN DEATH!"), 1);
  EXPECT_EQ(room.ResetTimer, 0);

  // The deciding frag under a time limit ends the match on the next tick, not inside AwardFrag. So
  // the call returns false and ResetTimer is still 0 here.
  EXPECT_FALSE(AwardFrag(b, false, false));
  EXPECT_EQ(room.ResetTimer, 0);
  SimulationTick();
  EXPECT_EQ(room.ResetTimer, room.ResetTime);
  const std::vector<std::string> lines = LinesSince(room, before);
  ASSERT_GE(lines.size(), 3u);
  // The last two lines give the reason, then the winner with a score of 2.
  EXPECT_EQ(lines[lines.size() - 2], "Timelimit hit!");
  EXPECT_EQ(lines.back(), "Bea WIN! (score: 2)");
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Color, lcWinner);
}

TEST_F(RoomsTest, TeamGameWithNoScoresGoesToSuddenDeathUntilOneTeamScores) {
  TRoom& room = AddRoom(BoxRows(8, {" .  ."}), rfTeams);
  room.TimeLimit = 1;
  TPlayer& a = Spawned(room, "Alf", 2, true);
  Spawned(room, "Bea", 3, true);
  const uint16_t before = room.LogCount;
  // 3700 ticks pass the 3600-tick limit while both teams are still at zero.
  Ticks(3700);
  EXPECT_EQ(CountLines(room, before, "SUDDEN DEATH!"), 1);
  EXPECT_EQ(room.ResetTimer, 0);
  AwardFrag(a, true, false);
  SimulationTick();
  EXPECT_EQ(room.ResetTimer, room.ResetTime);
  // Alf is on team 2, which is announced here as the Soldiers team.
  EXPECT_EQ(LinesSince(room, before).back(), "Soldiers team  WIN! (score: 1)");
}

TEST_F(RoomsTest, TeamFragLimitEndsMatchBeforeAnyPlayerReachesIt) {
  TRoom& room = AddRoom(BoxRows(8, {" .  ."}), rfTeams | rfSaveResults);
  room.FragLimit = 10;
  TPlayer& a = Spawned(room, "Alf", 0, true);
  TPlayer& b = Spawned(room, "Bea", 0, true);
  TPlayer& c = Spawned(room, "Cid", 1, true);
  const uint16_t before = room.LogCount;
  // Team 0 reaches 4 and team 1 reaches 9, so no player comes near 10.
  for (int i = 0; i < 4; i++) EXPECT_FALSE(AwardFrag(a, true, false));
  for (int i = 0; i < 9; i++) EXPECT_FALSE(AwardFrag(c, true, false));
  // A team kill costs the killer and the team one frag.
  EXPECT_FALSE(AwardFrag(a, true, true));
  EXPECT_EQ(a.Frags, 3);
  for (int i = 0; i < 6; i++) EXPECT_FALSE(AwardFrag(b, true, false));
  // 3 frags from Alf plus 6 from Bea make 9 for team 0. The next frag reaches the limit of 10 even
  // though no single player has more than 9.
  EXPECT_EQ(room.TeamScore[0], 9);
  // A frag limit ends the match inside AwardFrag: it returns true and starts the reset timer at
  // once, unlike the time limit.
  EXPECT_TRUE(AwardFrag(b, true, false));
  EXPECT_EQ(room.ResetTimer, room.ResetTime);
  EXPECT_EQ(LinesSince(room, before),
            (std::vector<std::string>{"Fraglimit hit!", "SS team  WIN! (score: 10)"}));
  // With rfSaveResults the room holds the result line and marks it pending.
  EXPECT_EQ(room.ResultsPending, 1);
  EXPECT_EQ(room.ResultText, "SS team  WIN! (score: 10)");
}

TEST_F(RoomsTest, PauseAfterMatchEndFreezesPlayersThenLoadsNextMapAndFreesSlots) {
  TRoom& room = AddRoom(BoxRows(8, {" .  ."}));
  AddMapFromLines("second", MapLines(BoxRows(10, {"  >"})));
  MapListAdd(room, "second");
  room.FragLimit = 1;
  // A 120-tick pause runs between the match end and the next map.
  room.ResetTime = 120;
  TPlayer& a = Spawned(room, "Alf", 0, true);
  TPlayer& b = Spawned(room, "Bea", 0, true);
  SetPlayerState(b, psDead, false);
  b.RespawnTimer = 5;
  // Reaching FragLimit 1 ends the match and starts the pause.
  EXPECT_TRUE(AwardFrag(a, false, false));
  Ticks(119);
  EXPECT_EQ(b.State, psDead);  // no respawn during the pause
  EXPECT_EQ(b.RespawnTimer, 5);
  // The match clock also stands still during the pause.
  EXPECT_EQ(room.MatchTicks, 0u);
  const uint16_t before = room.LogCount;
  // The 120th tick ends the pause. The map list moves to its second entry, every slot is freed,
  // and counts and team scores start again from zero.
  SimulationTick();
  EXPECT_EQ(room.ResetTimer, 0);
  EXPECT_EQ(room.MapName, "second");
  EXPECT_EQ(room.MapListPos, 1);
  EXPECT_EQ(a.State, psFree);
  EXPECT_EQ(b.State, psFree);
  EXPECT_EQ(room.ClientCount, 0);
  EXPECT_EQ(room.PlayerCount, 0);
  EXPECT_EQ(room.BotCount, 0);
  EXPECT_EQ(room.TeamScore[0], 0);
  EXPECT_EQ(LinesSince(room, before), (std::vector<std::string>{"map: second"}));
}

TEST_F(RoomsTest, RoomThatEmptiesRestartsItsClock) {
  TRoom& room = AddRoom(BoxRows(6, {" ."}));
  TPlayer& a = Spawned(room, "Alf", 0, true);
  Ticks(500);
  EXPECT_EQ(room.MatchTicks, 500u);
  // 500 ticks are 8 whole seconds.
  EXPECT_EQ(room.Seconds, 8u);
  JoinToggle(a);
  // Once the only player has gone to the spectators, the next tick restarts the match clock and
  // clears the frags.
  SimulationTick();
  EXPECT_EQ(room.MatchTicks, 0u);
  EXPECT_EQ(a.Frags, 0);
}

TEST_F(RoomsTest, SilentHumanTimesOutAfter1800Ticks) {
  TRoom& room = AddRoom(BoxRows(6, {" ."}));
  TPlayer& p = Spawned(room, "Eve");
  // A human who sends nothing for 1800 ticks, 30 seconds, is still alive here; the next tick frees
  // the slot.
  Ticks(1799);
  EXPECT_EQ(p.State, psAlive);
  SimulationTick();
  EXPECT_EQ(p.State, psFree);
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Text, "Eve time out!");
  EXPECT_EQ(room.ClientCount, 0);
  EXPECT_EQ(room.PlayerCount, 0);
}

TEST_F(RoomsTest, SlotsRunOutAt128AndSlotZeroIsNeverGiven) {
  TRoom& room = AddRoom(BoxRows(6));
  Hooks.RoomLine = nullptr;
  for (int i = 1; i <= 128; i++) {
    // Each bot gets the next slot, 1 through 128 in order, spread over the four teams by i % 4.
    const uint8_t slot = ConnectPlayer(0, 0, 0, false, true, uint8_t(i % 4), "b");
    ASSERT_EQ(slot, i);
  }
  // With all 128 slots taken, a connect returns 0, and slot 0 itself stays free.
  EXPECT_EQ(ConnectPlayer(Localhost, 5000, 0, false, false, 0, "late"), 0);
  EXPECT_EQ(Players[0].State, psFree);
  EXPECT_EQ(room.ClientCount, 128);
  EXPECT_EQ(room.BotCount, 128);
  EXPECT_EQ(room.TeamBots[0] + room.TeamBots[1] + room.TeamBots[2] + room.TeamBots[3], 128);
  // A freed slot is the next one handed out.
  SetPlayerState(Players[40], psFree, true);
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Text, "b disconnected!");
  EXPECT_EQ(ConnectPlayer(Localhost, 5000, 0, false, false, 0, "late"), 40);
}

TEST_F(RoomsTest, ConnectRefusedForUnknownRoomAndFullRoom) {
  TRoom& room = AddRoom(BoxRows(6));
  room.MaxClients = 1;
  // With only one room, room 1 is refused, and so is -1.
  EXPECT_EQ(ConnectPlayer(Localhost, 1, 1, false, false, 0, "x"), 0);
  EXPECT_EQ(ConnectPlayer(Localhost, 1, -1, false, false, 0, "x"), 0);
  // The fourth argument asks for rcon. It is granted and logged as a SERVER line.
  EXPECT_EQ(ConnectPlayer(Localhost, 1, 0, true, false, 0, "Root"), 1);
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Text, "SERVER: Root: rcon access granted!");
  EXPECT_EQ(Players[1].RconGranted, 1);
  // Root already fills the single client place allowed by MaxClients 1.
  EXPECT_EQ(ConnectPlayer(Localhost, 2, 0, false, false, 0, "y"), 0);
}

TEST_F(RoomsTest, MaxPlayersKeepsSpectatorOut) {
  TRoom& room = AddRoom(BoxRows(6, {" ."}));
  room.MaxPlayers = 1;
  // MaxPlayers limits players in the game, not spectators: Out can connect but cannot join.
  Spawned(room, "In", 0, true);
  TPlayer& p = Connect(room, "Out", 0, true);
  JoinToggle(p);
  EXPECT_EQ(p.State, psSpectator);
  EXPECT_EQ(p.JoinDelay, 0);  // a refused join is not held back
}

TEST_F(RoomsTest, LogRingKeepsLast251LinesAndCountRunsOn) {
  TRoom& room = AddRoom(BoxRows(6));
  ClearLog(room);
  std::vector<std::string> printed;
  // The hook is a lambda with no captures, so it reaches the vector through a static pointer.
  static std::vector<std::string>* sink;
  sink = &printed;
  Hooks.RoomLine = [](TRoom&, uint8_t, const std::string& text) { sink->push_back(text); };
  for (int i = 1; i <= 252; i++) RoomMessage(room, 1, "line " + std::to_string(i));
  EXPECT_EQ(room.LogCount, 252);
  EXPECT_EQ(room.LogPos, 252 % LogSize);
  EXPECT_EQ(RoomLogLine(room, 252).Text, "line 252");
  EXPECT_EQ(RoomLogLine(room, 2).Text, "line 2");
  // The 252nd line took the place of the first.
  EXPECT_EQ(RoomLogLine(room, 1).Text, "line 252");
  EXPECT_EQ(printed.size(), 252u);
  // Color lcServer adds the "SERVER: " prefix to the printed text.
  RoomMessage(room, lcServer, "hello\x1b[2J");
  EXPECT_EQ(printed.back(), "SERVER: hello\x1b[2J");  // the log line keeps its bytes
  EXPECT_EQ(RoomLogLine(room, 253).Color, lcServer);
  ClearLog(room);
  // ClearLog resets the count and empties the stored lines.
  EXPECT_EQ(room.LogCount, 0);
  EXPECT_EQ(room.Log[1].Text, "");
}

TEST_F(RoomsTest, MatchResetClearsScoresAndAnnounces) {
  TRoom& room = AddRoom(BoxRows(6, {" ."}), rfTeams);
  TPlayer& a = Spawned(room, "Alf", 0, true);
  AwardFrag(a, true, false);
  room.MatchTicks = 4000;
  // MatchReset zeroes team and player scores and the match clocks, and kills each player with a
  // gib, giving a 60-tick respawn.
  MatchReset(room);
  EXPECT_EQ(room.TeamScore[0], 0);
  EXPECT_EQ(a.Frags, 0);
  EXPECT_EQ(a.RespawnTimer, 60);
  EXPECT_EQ(room.MatchTicks, 0u);
  EXPECT_EQ(room.Minutes, 0u);
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Text, "RESET MATCH!");
  EXPECT_EQ(RoomLogLine(room, room.LogCount).Color, lcMatchReset);
  EXPECT_EQ(a.State, psDead);
  EXPECT_TRUE(a.Gibbed);
  Ticks(60);
  EXPECT_EQ(a.State, psAlive);
}

TEST_F(RoomsTest, RecordDemosWantedOnlyWhileAHumanIsConnected) {
  TRoom& room = AddRoom(BoxRows(6), rfRecordDemos);
  // A room with only a bot does not want a demo.
  Connect(room, "bot", 0, true);
  SimulationTick();
  EXPECT_EQ(room.DemoWanted, 0);
  TPlayer& h = Connect(room, "human");
  room.DemoPause = 100;  // keeps the recorder from creating a file here
  SimulationTick();
  EXPECT_EQ(room.DemoWanted, 1);
  SetPlayerState(h, psFree, false);
  // Once the only human is freed, the next tick turns DemoWanted off.
  SimulationTick();
  EXPECT_EQ(room.DemoWanted, 0);
}

TEST_F(RoomsTest, FlagLetters) {
  // Nine letters set nine bits, 511. Lowercase letters and unknown characters are skipped, so only
  // T counts in the second string.
  EXPECT_EQ(ParseFlags("ITRWMDVOS"), 511u);
  EXPECT_EQ(ParseFlags("itrw x-T"), uint32_t(rfTeams));
  EXPECT_EQ(ParseFlags(""), 0u);
  EXPECT_EQ(FlagsText(rfItemRespawn | rfTeams | rfSaveResults), "R-T----S");
  EXPECT_EQ(FlagsText(rfInstagib | rfItemRespawn | rfWeaponStay), "I-------");
  EXPECT_EQ(FlagsText(rfWeaponStay | rfTeamDamage | rfRandomMap | rfVotes | rfRecordDemos),
            "-W-DMVO-");
  EXPECT_EQ(FlagsText(0), "--------");
  // Parsing the text of each of these values gives back the same bits.
  for (uint32_t bits : {0u, 6u, 12u, 76u, 510u}) EXPECT_EQ(ParseFlags(FlagsText(bits)), bits);
}

TEST_F(RoomsTest, StateStepsCountAndAnnounceOnlyTheLastText) {
  TRoom& room = AddRoom(BoxRows(6, {" ."}));
  TPlayer& p = Connect(room, "Gus", 2, true);
  EXPECT_EQ(room.TeamBots[2], 1);
  const uint16_t before = room.LogCount;
  // Each call logs only the text of the state it ends in, so going to alive and then to free gives
  // two lines. Freeing also lowers the team's bot count.
  SetPlayerState(p, psAlive, true);
  SetPlayerState(p, psFree, true);
  EXPECT_EQ(LinesSince(room, before),
            (std::vector<std::string>{"Gus joined the game", "Gus disconnected!"}));
  EXPECT_EQ(room.TeamBots[2], 0);
  EXPECT_EQ(room.ClientCount, 0);
  EXPECT_EQ(room.PlayerCount, 0);
  // From psFree, a target past the last state stops at psAlive.
  SetPlayerState(p, 200, false);  // a target beyond the last state stops there
  EXPECT_EQ(p.State, psAlive);
}

TEST_F(RoomsTest, LocalGameCopyPlaysSpawnAndDeathAndSinksTheDead) {
  static int spawnEffects, spawnSounds, deaths;
  spawnEffects = spawnSounds = deaths = 0;
  Hooks.isClient = true;
  // Hooks count spawn effects, spawn sounds and deaths, with isClient set so the room runs as the
  // local game copy.
  Hooks.Effect = [](TRoom&, int kind, float, float) { spawnEffects += kind == heSpawn; };
  Hooks.Sound = [](TRoom&, int sample, float, float, int) { spawnSounds += sample == hsSpawn; };
  Hooks.PlayerDied = [](TPlayer&) { deaths++; };
  TRoom& room = AddRoom(BoxRows(6, {" ."}));
  TPlayer& p = Spawned(room, "Loc");
  EXPECT_EQ(spawnEffects, 1);
  EXPECT_EQ(spawnSounds, 1);
  p.ShockTimer = 12;
  SetPlayerState(p, psDead, true);
  EXPECT_EQ(deaths, 1);
  p.Health = 40;
  const float angle = p.Angle;
  // On the client a dead body changes each tick: one tick takes Health from 40 to -6, turns Angle
  // by -2 and runs ShockTimer down by one.
  SimulationTick();
  EXPECT_EQ(p.Health, -6);
  EXPECT_FLOAT_EQ(p.Angle, angle - 2);
  EXPECT_EQ(p.ShockTimer, 11);
  Ticks(100);
  // After 100 more ticks, Health lies between -133 and -128.
  EXPECT_LE(p.Health, -128);
  EXPECT_GT(p.Health, -134);
  EXPECT_EQ(p.IdleTicks, 0);  // the client keeps no idle count
  // Leaving the game while alive makes no death.
  SpawnPlayer(p, true);
  SetPlayerState(p, psSpectator, true);
  EXPECT_EQ(deaths, 1);
  // A map change in the local game keeps everyone as a spectator.
  SpawnPlayer(p, true);
  NextMap(room);
  EXPECT_EQ(p.State, psSpectator);
}

}  // namespace

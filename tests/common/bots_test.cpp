/*
 * Tests how bots are created, tuned and played, all against the global world (Players, Rooms,
 * Maps) that StartWorld resets. Each test has to run StartWorld, then ScanMaps, then StartRoom,
 * then SimulationTick, in that order, before any bot exists. Single-function tests check the skill
 * table, aiming, weapon choice, goal choice, fire timing and target choice. Whole-match tests run
 * thousands of ticks and judge the bots through TBotRecord snapshots and through the room lines
 * that the RoomLine hook collects into roomLines.
 */
#include "common/sim/bots.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "common/sim/world.h"
#include "common/util.h"

namespace {

// Every text the RoomLine hook reports, in the order it came. StartWorld empties it, and PlayMatch
// credits a kill to each line that starts with a bot's name followed by " > ".
std::vector<std::string> roomLines;

// Clears all shared simulation state and reseeds the random source with 11, so bot decisions
// repeat from run to run. Console prints are dropped and room lines are kept for the checks.
void StartWorld() {
  ResetWorld();
  ResetHooks();
  ResetRoomSteps();
  ResetServerSettingsFile();
  RandomSeed(11);
  roomLines.clear();
  Hooks.Print = [](const std::string&) {};
  Hooks.RoomLine = [](TRoom&, uint8_t, const std::string& text) { roomLines.push_back(text); };
}

// One room set up by settings lines, on the given map.
void StartRoom(const std::string& settings, const std::string& map) {
  // The settings text opens room 1 and adds the map to its list before the caller's lines, so
  // Rooms[0] is the room under test.
  ReadRoomSettingsText("room 1\nmaplistadd " + map + "\n" + settings);
}

// A human that stays in the game without doing anything.
uint8_t AddWatcher() {
  // Connects a non-bot from loopback port 4000; JoinToggle puts it into the game, and BrainTest
  // later checks that it is alive.
  const uint8_t slot = ConnectPlayer(TextToIPv4("127.0.0.1"), 4000, 0, false, false, 0, "Watcher");
  JoinToggle(Players[slot]);
  return slot;
}

// Every test gets a freshly reset world with the maps scanned; TearDown resets the hooks so the
// capturing RoomLine hook does not reach into later suites.
class BotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartWorld();
    ScanMaps();
  }
  void TearDown() override {
    ResetHooks();
    ResetRoomSteps();
  }
};

TEST_F(BotsTest, SkillTable) {
  // Each row is one skill and the five values SetBotSkill is expected to derive from it. Skill 0
  // gives the same values as 1, and 255 the same as 100, so the input is clamped to 1..100. Think
  // interval and chase health are 100 minus skill, for example 96 at skill 4. Turn speed, fire
  // interval and aim error are scaled and rounded half to even, for example 50 gives 8, 12 and 10.
  struct Case {
    int skill;
    int turn, think, fireEvery, chase, aimError;
  } cases[] = {
      {100, 14, 0, 0, 0, 0},   {1, 2, 99, 24, 99, 20}, {0, 2, 99, 24, 99, 20},
      {50, 8, 50, 12, 50, 10}, {4, 2, 96, 24, 96, 19},  // 2.5 rounds to even
      {12, 4, 88, 22, 88, 18},                          // 3.5 rounds to even
      {255, 14, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TPlayer p;
    SetBotSkill(p, c.skill);
    EXPECT_EQ(p.BotTurnSpeed, c.turn) << c.skill;
    EXPECT_EQ(p.BotThinkInterval, c.think) << c.skill;
    EXPECT_EQ(p.BotFireEvery, c.fireEvery) << c.skill;
    EXPECT_EQ(p.BotChaseHealth, c.chase) << c.skill;
    EXPECT_EQ(p.BotAimError, c.aimError) << c.skill;
    // The move window does not depend on skill.
    EXPECT_EQ(p.BotMoveWindow, 70);
    // The timer starts below its interval (0 when the interval is 0), so a bot thinks within one
    // interval after being tuned.
    EXPECT_LE(p.BotThinkTimer, c.think == 0 ? 0 : c.think - 1);
  }
}

// Asks for two Mutant bots and one Soldier. At most one bot joins each team per tick, so the first
// tick gives 2 and the third tick gives 3. Bots are named "BOT[skill] Team #n" with the default
// skill of 50, and they wait until a human is in the game.
TEST_F(BotsTest, TopUpNamesBotsAndWaitsForAPlayerInTheGame) {
  StartRoom("bots_MU 2\nbots_SO 1", "sd1.default");
  TRoom& room = Rooms[0];
  SimulationTick();
  EXPECT_EQ(room.BotCount, 2);  // at most one bot per team and tick
  SimulationTick();
  SimulationTick();
  ASSERT_EQ(room.BotCount, 3);
  std::vector<std::string> names;
  for (const TPlayer& p : Players)
    if (p.IsBot && p.State != psFree) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"BOT[50] Mutants #1", "BOT[50] Soldiers #1",
                                             "BOT[50] Mutants #2"}));
  // Two seconds of ticks with no human: no bot may spawn.
  for (int i = 0; i < 120; i++) SimulationTick();
  for (const TPlayer& p : Players) {
    if (!p.IsBot) continue;
    EXPECT_LE(p.State, psSpectator) << "no player in the game yet";
  }
  // Once the watcher joins, every bot must be alive within five ticks.
  AddWatcher();
  for (int i = 0; i < 5; i++) SimulationTick();
  for (const TPlayer& p : Players) {
    if (!p.IsBot || p.State == psFree) continue;
    EXPECT_EQ(p.State, psAlive);
  }
}

TEST_F(BotsTest, TopUpRespectsMaxClients) {
  // Five bots are wanted but maxclients is 3, so topping up stops at three clients.
  StartRoom("bots_SS 5\nmaxclients 3", "sd1.default");
  for (int i = 0; i < 20; i++) SimulationTick();
  EXPECT_EQ(Rooms[0].ClientCount, 3);
}

TEST_F(BotsTest, AddAndKickAll) {
  StartRoom("", "sd1.default");
  TRoom& room = Rooms[0];
  // A team can be named by its short form; "mu" is counted in TeamBotsWanted[1], and each call
  // also sets the room's bot skill.
  BotAdd(room, 70, "mu");
  EXPECT_EQ(room.TeamBotsWanted[1], 1);
  EXPECT_EQ(room.BotSkill, 70);
  BotAdd(room, 30, "Soldiers");
  BotAdd(room, 40, "nobody");  // names no team: only the skill changes
  EXPECT_EQ(room.BotSkill, 40);
  EXPECT_EQ(room.TeamBotsWanted[0] + room.TeamBotsWanted[1] + room.TeamBotsWanted[2] +
                room.TeamBotsWanted[3],
            2);
  // An empty team name still adds one bot somewhere, which raises the wanted total from 2 to 3.
  BotAdd(room, 40, "");
  EXPECT_EQ(room.TeamBotsWanted[0] + room.TeamBotsWanted[1] + room.TeamBotsWanted[2] +
                room.TeamBotsWanted[3],
            3);
  for (int i = 0; i < 5; i++) SimulationTick();
  EXPECT_EQ(room.BotCount, 3);
  roomLines.clear();
  // Kicking disconnects every bot at once, but only the named team loses its wanted count. So
  // BotCount drops from 3 to 0, and the bots wanted by the other teams come back on the next ticks
  // (two here).
  BotKickAll(room, "Mutants");
  EXPECT_EQ(room.BotCount, 0);
  ASSERT_FALSE(roomLines.empty());
  EXPECT_NE(roomLines[0].find(" disconnected!"), std::string::npos);
  EXPECT_EQ(room.TeamBotsWanted[1], 0);
  for (int i = 0; i < 5; i++) SimulationTick();
  EXPECT_EQ(room.BotCount, 2);  // the others are topped up again
  // An empty team name clears the wanted count of every team, so nothing is topped up again.
  BotKickAll(room, "");
  for (int i = 0; i < 5; i++) SimulationTick();
  EXPECT_EQ(room.BotCount, 0);
}

// A bot and an enemy standing in the default map's open area.
class BrainTest : public BotsTest {
 protected:
  // Asks for one Soldier bot and ticks once so it exists, then adds the watcher and ticks three
  // times so both spawn. The loop keeps the last alive bot slot it finds. Slot 0 is never a
  // player, so a bot of 0 means none was found.
  void SetUp() override {
    BotsTest::SetUp();
    StartRoom("bots_SS 1", "sd1.default");
    SimulationTick();
    watcher = AddWatcher();
    for (int i = 0; i < 3; i++) SimulationTick();
    for (int s = 1; s < MaxSlots; s++)
      if (Players[s].IsBot && Players[s].State == psAlive) bot = uint8_t(s);
    ASSERT_NE(bot, 0);
    ASSERT_EQ(Players[watcher].State, psAlive);
  }
  TPlayer& B() { return Players[bot]; }
  TPlayer& W() { return Players[watcher]; }
  uint8_t bot = 0, watcher = 0;
};

TEST_F(BrainTest, CloseTargetGetsTheKnifeAndAnExactAim) {
  // The bot stands half a cell from the watcher along +Y. Even with the default skill's aim error
  // of 10, the angle must be exactly 90, and the short range selects the knife.
  B().X = 10.5f, B().Y = 3.5f, B().Angle = 200;
  W().X = 10.5f, W().Y = 4.0f;
  AimAndFire(B(), true, W().X, W().Y);
  EXPECT_FLOAT_EQ(B().Angle, 90);
  EXPECT_EQ(B().WantedWeapon, wpKnife);
}

TEST_F(BrainTest, WeaponChoiceByDistance) {
  TPlayer& b = B();
  // Every weapon bit set and five rounds of each ammo type. The choice then depends on distance
  // alone: 0.6 gives the knife, 5 the teslagun and 20 the rifle.
  b.Weapons = 0xff;
  for (int t = 0; t < AmmoTypes; t++) b.Ammo[t] = 5;
  EXPECT_EQ(ChooseWeapon(b, 0.6f), wpKnife);
  EXPECT_EQ(ChooseWeapon(b, 5), wpTeslagun);
  EXPECT_EQ(ChooseWeapon(b, 20), wpRifle);
  // With ammo type 5 empty, the teslagun is no longer chosen at distance 5 and the chaingun takes
  // its place.
  b.Ammo[5] = 0;
  EXPECT_EQ(ChooseWeapon(b, 5), wpChaingun);
  // Only the two lowest weapon bits remain, and ammo type 1 is empty.
  b.Weapons = 3;
  b.Ammo[1] = 0;
  EXPECT_EQ(ChooseWeapon(b, 5), wpKnife);  // the last resort at any distance up to 100
  EXPECT_EQ(ChooseWeapon(b, 150), NoWeapon);
}

TEST_F(BrainTest, WeakBotFetchesItemsInsteadOfChasing) {
  TPlayer& b = B();
  // Health 40 is below the chase threshold of 50, so the roam point must be an item's position and
  // not the enemy's last seen spot.
  b.Health = 40;
  b.BotChaseHealth = 50;
  b.BotGoalX = 20.5f, b.BotGoalY = 20.5f;  // an enemy was seen there
  ChooseGoal(b);
  EXPECT_FALSE(b.BotRoamX == 20.5f && b.BotRoamY == 20.5f);
  bool atItem = false;
  for (const TItem& item : Rooms[0].Items)
    if (item.X == b.BotRoamX && item.Y == b.BotRoamY) atItem = true;
  EXPECT_TRUE(atItem);
  // Healthy and armed, the same bot goes for the enemy.
  b.Health = 100;
  b.Weapons |= Weapons[wpMp40].Bit;
  b.Ammo[1] = 100;
  ChooseGoal(b);
  EXPECT_EQ(b.BotRoamX, 20.5f);
  EXPECT_EQ(b.BotRoamY, 20.5f);
}

TEST_F(BrainTest, ClumsyBotPausesAndFiresOnlyOnItsFireTicks) {
  TPlayer& b = B();
  // Skill 1 gives a think interval of 99, a fire interval of 24 and a move window of 70.
  SetBotSkill(b, 1);
  b.BotThinkTimer = 80;
  const float x = b.X, y = b.Y;
  BotThink(b);  // timer 79, above the move window of 70
  EXPECT_EQ(b.X, x);
  EXPECT_EQ(b.Y, y);
  // A timer of 60 falls inside the move window, so this think moves the bot.
  b.BotThinkTimer = 60;
  BotThink(b);
  EXPECT_TRUE(b.X != x || b.Y != y);

  // Skill 1 fires only when the think timer is a multiple of 24.
  b.FireDelay = 0, b.Cooldown = 0;
  b.Weapons = 3, b.Weapon = b.WantedWeapon = wpPistol, b.Ammo[1] = 10;
  const float tx = b.X + 3, ty = b.Y;
  b.Angle = AngleTo(b.X, b.Y, tx, ty);
  // 23 is not a multiple of 24, so no round is spent; 48 is, so one pistol round goes.
  b.BotThinkTimer = 23;
  AimAndFire(b, b.BotThinkTimer % b.BotFireEvery == 0, tx, ty);
  EXPECT_EQ(b.Ammo[1], 10);
  b.BotThinkTimer = 48;
  AimAndFire(b, b.BotThinkTimer % b.BotFireEvery == 0, tx, ty);
  EXPECT_EQ(b.Ammo[1], 9);
}

TEST_F(BrainTest, TargetsAreEnemiesInTheRoomOnly) {
  // Without the team flag the watcher is an enemy, but the bot itself, slot 0 and slot 200 are
  // not.
  EXPECT_TRUE(IsEnemy(watcher, B()));
  EXPECT_FALSE(IsEnemy(bot, B()));
  EXPECT_FALSE(IsEnemy(0, B()));
  EXPECT_FALSE(IsEnemy(200, B()));
  Rooms[0].Flags |= rfTeams;
  W().Team = B().Team;
  EXPECT_FALSE(IsEnemy(watcher, B()));
  // Adding 1 modulo TeamCount always gives a team other than the bot's, so PickTarget must settle
  // on the watcher.
  W().Team = uint8_t((B().Team + 1) % TeamCount);
  B().BotTarget = 0;
  PickTarget(B());
  EXPECT_EQ(B().BotTarget, watcher);
}

// Everything a bot did in one match.
struct TBotRecord {
  // Counted from room lines after the match, not during Observe.
  int kills = 0;
  // Ticks on which the bot, alive on both this tick and the one before, gained health, armor,
  // total ammo or a new weapon bit.
  int pickups = 0;
  int longestStill = 0;  // ticks alive within one cell of the same spot
  // The tick and position where the current still stretch began.
  int anchorTick = 0;
  float anchorX = 0, anchorY = 0;
  // The previous tick's values, used to detect pickups.
  bool wasAlive = false;
  int16_t health = 0, armor = 0, ammo = 0;
  uint8_t weapons = 0;
};

// Total rounds over all ammo types, used to detect any ammo gain with a single comparison.
int AmmoSum(const TPlayer& p) {
  int sum = 0;
  for (int t = 0; t < AmmoTypes; t++) sum += p.Ammo[t];
  return sum;
}

// Called once per tick for each bot slot. A pickup is counted at most once per tick, and never
// across a death or respawn, since both ticks must be alive. The anchor moves on spawn or when the
// bot ends up more than one cell from it. For example, a bot that spawns at tick 10 and stays
// within one cell until tick 400 gives longestStill 390.
void Observe(TBotRecord& r, const TPlayer& p, int tick) {
  const bool alive = p.State == psAlive;
  if (alive && r.wasAlive) {
    if (p.Health > r.health || p.Armor > r.armor || AmmoSum(p) > r.ammo ||
        (p.Weapons & ~r.weapons) != 0)
      r.pickups++;
  }
  if (alive && (!r.wasAlive || Dist(p.X, p.Y, r.anchorX, r.anchorY) > 1.0f)) {
    r.anchorX = p.X, r.anchorY = p.Y, r.anchorTick = tick;
  }
  if (alive) r.longestStill = std::max(r.longestStill, tick - r.anchorTick);
  r.wasAlive = alive;
  r.health = p.Health, r.armor = p.Armor, r.ammo = int16_t(AmmoSum(p)), r.weapons = p.Weapons;
}

// Runs the room for the given ticks with a passive watcher; records per bot slot.
std::map<int, TBotRecord> PlayMatch(int ticks) {
  std::map<int, TBotRecord> records;
  const uint8_t watcher = AddWatcher();
  for (int tick = 0; tick < ticks; tick++) {
    Players[watcher].IdleTicks = 0;  // the watcher's client keeps sending
    SimulationTick();
    for (int s = 1; s < MaxSlots; s++)
      if (Players[s].IsBot && Players[s].State != psFree) Observe(records[s], Players[s], tick);
  }
  for (const std::string& line : roomLines) {
    const size_t sep = line.find(" > ");
    if (sep == std::string::npos || line.find(" > suicide > ") != std::string::npos) continue;
    for (auto& [slot, r] : records)
      if (line.compare(0, sep, Players[slot].Name) == 0) r.kills++;
  }
  return records;
}

// Both counts assume 60 ticks per second, so three minutes is 10800 ticks and five seconds is 300.
constexpr int ThreeMinutes = 3 * 3600;
constexpr int FiveSeconds = 5 * 60;

// Four bots and a watcher for three minutes: every bot frags, picks up items
// (where the rules have items) and never stays on one spot for long.
void ExpectLivelyMatch(const std::string& map, const std::string& flags) {
  StartWorld();
  ScanMaps();
  StartRoom("bots_SS 1\nbots_MU 1\nbots_SO 1\nbots_OF 1\nflags " + flags, map);
  ASSERT_EQ(Rooms[0].MapName, map);
  const bool items = !RoomHasFlag(Rooms[0], rfInstagib);
  SimulationTick();
  const std::map<int, TBotRecord> records = PlayMatch(ThreeMinutes);
  ASSERT_EQ(records.size(), 4u) << map;
  for (const auto& [slot, r] : records) {
    const std::string who = map + " " + flags + ": " + Players[slot].Name + " kills " +
                            std::to_string(r.kills) + ", pickups " + std::to_string(r.pickups) +
                            ", longest still " + std::to_string(r.longestStill);
    EXPECT_GE(r.kills, 1) << who;
    EXPECT_TRUE(!items || r.pickups >= 1) << who;
    EXPECT_LE(r.longestStill, FiveSeconds) << who;
  }
}

TEST_F(BotsTest, BotsPlayEveryMap) {
  ASSERT_GE(MapCount, 1);
  std::vector<std::string> names;
  // Map names are copied first, because each match restarts the world and scans the maps again.
  for (int m = 0; m < MapCount; m++) names.push_back(Maps[m].Name);
  for (const std::string& name : names) ExpectLivelyMatch(name, "R");
}

TEST_F(BotsTest, InstagibBotsRoamAndFrag) {
  // In instagib the pickup check is skipped and only kills and movement are judged.
  ExpectLivelyMatch("sd1.default", "I");
}

TEST_F(BotsTest, SkilledBotsOutscoreClumsyOnes) {
  // Two bots per team; the ticks let all four exist before their skills are overwritten.
  StartRoom("bots_SS 2\nbots_MU 2\nflags R", "sd1.default");
  for (int i = 0; i < 3; i++) SimulationTick();
  for (TPlayer& p : Players) {
    if (!p.IsBot || p.State == psFree) continue;
    // Team 0 gets full skill and the other team skill 10; their frag totals are compared after
    // three minutes.
    SetBotSkill(p, p.Team == 0 ? 100 : 10);
  }
  PlayMatch(ThreeMinutes);
  int skilled = 0, clumsy = 0;
  for (const TPlayer& p : Players) {
    if (!p.IsBot || p.State == psFree) continue;
    (p.Team == 0 ? skilled : clumsy) += p.Frags;
  }
  EXPECT_GT(skilled, clumsy) << skilled << " vs " << clumsy;
}

}  // namespace

/*
 * Tests reading the room settings text, a list of key and value lines. Keys set server-wide
 * values, the room count, or fields of the room chosen by the last room line. SetUp rebuilds the
 * world, hooks, room steps, settings file state and maps, seeds the random generator with 7,
 * captures printed lines and adds two maps, alpha and beta. Loops over cases call SetUp again for
 * each case. The cases cover byte truncation and limits of numbers, keys that need a selected
 * room, copyfrom, start-up messages, the random start map, reading from disk, and random input
 * that must leave every value in range.
 */
#include "common/sim/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

namespace {

// Collects every line passed to the Print hook; SetUp clears it.
std::vector<std::string> printed;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    ResetHooks();
    ResetRoomSteps();
    ResetServerSettingsFile();
    ResetMaps();
    RandomSeed(7);
    printed.clear();
    Hooks.Print = [](const std::string& line) { printed.push_back(line); };
    // Rows of one small map, added under both names.
    const std::vector<std::string> small = {"000000FFFFFF", "AAAAA", "A.1 A", "AAAAA"};
    AddMapFromLines("alpha", small);
    AddMapFromLines("beta", small);
  }
  void TearDown() override {
    ResetHooks();
    ResetRoomSteps();
  }
};

TEST_F(SettingsTest, RoomCountFollowsMaxroomsOnlyWhileNoRoomIsSelected) {
  struct Case {
    const char* text;
    int rooms;
  } cases[] = {
      {"maxrooms 40", 32},
      {"maxrooms 0", 1},
      {"maxrooms 3", 3},
      {"maxrooms 3\nroom 1\nmaxrooms 5", 3},
      {"maxrooms 3\nroom 0\nmaxrooms 5", 5},
      {"maxrooms 3\nroom 9\nmaxrooms 5", 5},  // room 9 selects nothing
      {"maxrooms 300", 32},                   // low 8 bits: 44, limited to 32
      {"maxrooms", 1},                        // no space: not a setting
  };
  // The room count is kept between 1 and 32. A maxrooms after room 1 is ignored, but after room 0
  // or a room number that selects nothing it applies again.
  for (const Case& c : cases) {
    SetUp();
    ReadRoomSettingsText(c.text);
    EXPECT_EQ(RoomCount, c.rooms) << c.text;
    EXPECT_EQ(Rooms.size(), size_t(c.rooms)) << c.text;
  }
}

TEST_F(SettingsTest, MaxroomsAfterRoomZeroStartsEveryRoomAfresh) {
  // Room 0 selects no room, so the second maxrooms rebuilds every room with defaults, and room 1's
  // name and fraglimit are lost.
  ReadRoomSettingsText("maxrooms 2\nroom 1\nroomname Arena\nfraglimit 20\nroom 0\nmaxrooms 3");
  ASSERT_EQ(RoomCount, 3);
  EXPECT_EQ(Rooms[0].RoomName, "Default room");
  EXPECT_EQ(Rooms[0].FragLimit, 0);
  // Room lines count from 1, while Number counts from 0.
  for (int i = 0; i < 3; i++) EXPECT_EQ(Rooms[i].Number, i);
}

TEST_F(SettingsTest, NumbersAreReadAsBytesAndLimited) {
  // Byte-sized fields take the value's low byte first, so 300 becomes 44. Values with trailing
  // characters and negative values end at the minimum, while extra leading spaces are accepted.
  // fraglimit is wider and only capped at 32000. resettime counts minutes and deathtime seconds,
  // both stored at 60 ticks each, so 70 minutes caps at 3540 and 90 seconds at 3600.
  struct Case {
    const char* line;
    int (*field)(const TRoom&);
    int expected;
  } cases[] = {
      {"maxplayers 300", [](const TRoom& r) { return int(r.MaxPlayers); }, 44},
      {"maxplayers 1", [](const TRoom& r) { return int(r.MaxPlayers); }, 2},
      {"maxplayers 200", [](const TRoom& r) { return int(r.MaxPlayers); }, 128},
      {"maxplayers  7", [](const TRoom& r) { return int(r.MaxPlayers); }, 7},
      {"maxplayers 7 ", [](const TRoom& r) { return int(r.MaxPlayers); }, 2},
      {"maxplayers 7x", [](const TRoom& r) { return int(r.MaxPlayers); }, 2},
      {"maxclients -9", [](const TRoom& r) { return int(r.MaxClients); }, 2},
      {"timelimit 61", [](const TRoom& r) { return int(r.TimeLimit); }, 60},
      {"fraglimit -5", [](const TRoom& r) { return int(r.FragLimit); }, 0},
      {"fraglimit 31000", [](const TRoom& r) { return int(r.FragLimit); }, 31000},
      {"fraglimit 32767", [](const TRoom& r) { return int(r.FragLimit); }, 32000},
      {"resettime 2", [](const TRoom& r) { return int(r.ResetTime); }, 300},
      {"resettime 70", [](const TRoom& r) { return int(r.ResetTime); }, 59 * 60},
      {"deathtime 0", [](const TRoom& r) { return int(r.DeathTime); }, 0},
      {"deathtime 90", [](const TRoom& r) { return int(r.DeathTime); }, 3600},
      {"bot_skill 0", [](const TRoom& r) { return int(r.BotSkill); }, 1},
      {"bot_skill 101", [](const TRoom& r) { return int(r.BotSkill); }, 100},
      {"bots_MU 3", [](const TRoom& r) { return int(r.TeamBotsWanted[1]); }, 3},
      {"bots_OF 200", [](const TRoom& r) { return int(r.TeamBotsWanted[3]); }, 128},
      {"bots_mu 3", [](const TRoom& r) { return int(r.TeamBotsWanted[1]); }, 0},  // exact keys
      {"voteratio 75", [](const TRoom& r) { return int(r.VoteRatio * 100 + 0.5f); }, 75},
      {"voteratio 150", [](const TRoom& r) { return int(r.VoteRatio * 100 + 0.5f); }, 100},
      {"flags TVxi", [](const TRoom& r) { return int(r.Flags); }, rfTeams | rfVotes},
  };
  for (const Case& c : cases) {
    SetUp();
    // The room 1 line selects the first room for the key under test.
    ReadRoomSettingsText(std::string("room 1\n") + c.line);
    EXPECT_EQ(c.field(Rooms[0]), c.expected) << c.line;
  }
}

TEST_F(SettingsTest, RoomKeysNeedASelectedRoom) {
  ReadRoomSettingsText(
      "maxrooms 3\nfraglimit 10\nroom 2\nroomname Second room\nroom 5\nfraglimit 30\n"
      "room 3\ntimelimit 15");
  // The fraglimit before any room line and the one after room 5 reach no room: room 5 selects
  // nothing and also deselects room 2.
  EXPECT_EQ(Rooms[0].FragLimit, 0);
  EXPECT_EQ(Rooms[1].RoomName, "Second room");
  EXPECT_EQ(Rooms[1].FragLimit, 0);
  EXPECT_EQ(Rooms[2].FragLimit, 0);
  EXPECT_EQ(Rooms[2].TimeLimit, 15);
}

TEST_F(SettingsTest, ServerWideKeys) {
  ReadRoomSettingsText(
      "servername \nservername  A very long server name indeed\nservername Second\n"
      "rcon_password open sesame\nroom 1\nrcon_password final");
  // The empty servername sets nothing. The first named one keeps its leading space and is cut to
  // ServerNameLength, and the later servername does not replace it.
  EXPECT_EQ(ServerName, " A very long server ");
  EXPECT_EQ(ServerName.size(), ServerNameLength);
  // rcon_password is server-wide even after a room line, and the last one wins.
  EXPECT_EQ(RconPassword, "final");
}

TEST_F(SettingsTest, CopyfromTakesRulesAndMapListButNotDeathTimeOrSkill) {
  ReadRoomSettingsText(
      "maxrooms 3\nroom 1\nroomname Source\nmaxplayers 8\nmaxclients 10\ntimelimit 5\n"
      "fraglimit 25\nflags TV\nresettime 10\nbots_SO 2\nvoteratio 60\ndeathtime 3\n"
      "bot_skill 90\nmaplistadd alpha\nmaplistadd beta\n"
      "room 2\nfraglimit 99\ncopyfrom 1\ntimelimit 7\n"
      "room 3\ncopyfrom 4\ncopyfrom 0");
  const TRoom& copy = Rooms[1];
  EXPECT_EQ(copy.RoomName, "Source");
  EXPECT_EQ(copy.MaxPlayers, 8);
  EXPECT_EQ(copy.MaxClients, 10);
  // copyfrom also overwrites the fraglimit 99 set earlier with the source's 25.
  EXPECT_EQ(copy.TimeLimit, 7);  // a later key overrides the copy
  EXPECT_EQ(copy.FragLimit, 25);
  EXPECT_EQ(copy.Flags, uint32_t(rfTeams | rfVotes));
  // resettime 10 means 10 minutes, stored as 600 ticks.
  EXPECT_EQ(copy.ResetTime, 600);
  EXPECT_EQ(copy.TeamBotsWanted[2], 2);
  EXPECT_FLOAT_EQ(copy.VoteRatio, 0.6f);
  // DeathTime and BotSkill keep their defaults, 600 and 50, instead of the source's values.
  EXPECT_EQ(copy.DeathTime, 600);
  EXPECT_EQ(copy.BotSkill, 50);
  EXPECT_EQ(copy.MapList, Rooms[0].MapList);
  EXPECT_EQ(copy.MapListCount, 2);
  EXPECT_EQ(Rooms[2].RoomName, "Default room");  // copyfrom 4 and 0 do nothing
}

TEST_F(SettingsTest, StartUpLinesAndStartMaps) {
  ReadRoomSettingsText(
      "servername Test server\nmaxrooms 2\nroom 1\nmaxclients 16\nmaxplayers 12\n"
      "flags RTS\nmaplistadd alpha\nmaplistadd nosuchmap");
  const std::vector<std::string> expected = {
      "Server: Test server",
      "Rooms count: 2",
      "Room #1: clients:16, players: 12, flags: R-T----S",
      "Room #2: clients:128, players: 128, flags: --------",
  };
  std::vector<std::string> startup;
  // Keeps every line except "Room #" lines without ": clients:", leaving one start-up line per
  // room.
  for (const std::string& line : printed)
    if (line.rfind("Room #", 0) != 0 || line.find(": clients:") != std::string::npos)
      startup.push_back(line);
  EXPECT_EQ(startup, expected);
  EXPECT_EQ(Rooms[0].MapName, "alpha");
  // nosuchmap matches no map and is left out of the list.
  EXPECT_EQ(Rooms[0].MapListCount, 1);
  // A room without maplistadd plays the built-in default map.
  EXPECT_EQ(Rooms[1].MapList, std::vector<uint16_t>{0});
  EXPECT_EQ(Rooms[1].MapListCount, 1);
  EXPECT_EQ(Rooms[1].MapIndex, 0);
  EXPECT_EQ(Rooms[1].MapName, "sd1.default");
  EXPECT_GT(Rooms[1].SpawnCount, 0);
}

TEST_F(SettingsTest, StartMapIsARandomEntryOfTheList) {
  bool seen[3] = {};
  // Across 40 seeds, each of the three list positions is picked at least once. alpha, listed
  // twice, fills two positions.
  for (uint32_t seed = 0; seed < 40; seed++) {
    SetUp();
    RandomSeed(seed);
    ReadRoomSettingsText("room 1\nmaplistadd alpha\nmaplistadd beta\nmaplistadd alpha");
    ASSERT_LT(Rooms[0].MapListPos, 3);
    seen[Rooms[0].MapListPos] = true;
    EXPECT_EQ(Rooms[0].MapIndex, Rooms[0].MapList[Rooms[0].MapListPos]);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(SettingsTest, FileIsReadFromDiskAndAMissingFileLeavesDefaults) {
  const std::string path = "settings_test_rooms.cfg";
  {
    std::ofstream f(path, std::ios::binary);
    // CRLF line endings are read like plain newlines.
    f << "maxrooms 2\r\nroom 2\r\nmaxplayers 9\r\n";
  }
  ReadRoomSettings(path);
  std::remove(path.c_str());
  ASSERT_EQ(RoomCount, 2);
  EXPECT_EQ(Rooms[1].MaxPlayers, 9);

  SetUp();
  // A missing file leaves one room with default limits and the default map.
  ReadRoomSettings("no_such_settings_file.cfg");
  ASSERT_EQ(RoomCount, 1);
  EXPECT_EQ(Rooms[0].MaxPlayers, 128);
  EXPECT_EQ(Rooms[0].MapName, "sd1.default");
}

TEST_F(SettingsTest, ShippedExampleReads) {
  ScanMaps();
  // ScanMaps finds the map files first, so the shipped example's maplistadd lines can match.
  ReadRoomSettings(std::string(CORVANE_SOURCE_DIR) + "/data/rooms.cfg");
  ASSERT_EQ(RoomCount, 3);
  EXPECT_EQ(Rooms[0].MapListCount, 3);  // every shipped map is found
  EXPECT_EQ(Rooms[1].MapList, Rooms[0].MapList);
  EXPECT_TRUE(RoomHasFlag(Rooms[1], rfTeams));
  EXPECT_TRUE(RoomHasFlag(Rooms[2], rfInstagib));
  EXPECT_EQ(Rooms[2].MapListCount, 2);
}

// The settings file comes from outside: any bytes must leave a sane world.
TEST_F(SettingsTest, RandomFilesKeepEveryValueInRange) {
  const char* keys[] = {"servername", "maxrooms", "room",       "rcon_password", "copyfrom",
                        "voteratio",  "roomname", "maxplayers", "maxclients",    "timelimit",
                        "fraglimit",  "flags",    "resettime",  "deathtime",     "bot_skill",
                        "bots_SS",    "bots_MU",  "bots_SO",    "bots_OF",       "maplistadd"};
  const char* values[] = {
      "0",     "1",    "2", "3",  "40", "255",       "256",      "-1", "-32768", "99999999999999",
      "alpha", "beta", "",  " 5", "5 ", "IRTWMDVOS", "\xff\xfe", "\t9"};
  // 150 seeded rounds of up to 39 lines each. One line in six is up to 29 random bytes; the rest
  // pair a known key with a value chosen for limits, signs, overflow, empty text or odd spacing.
  // One line in four ends with CRLF.
  for (uint32_t round = 0; round < 150; round++) {
    SetUp();
    RandomSeed(round);
    std::string text;
    const int lines = int(RandomInt(40));
    for (int l = 0; l < lines; l++) {
      if (RandomInt(6) == 0) {
        const int n = int(RandomInt(30));
        for (int i = 0; i < n; i++) text += char(RandomInt(256));
      } else {
        text += keys[RandomInt(std::size(keys))];
        text += ' ';
        text += values[RandomInt(std::size(values))];
      }
      text += RandomInt(4) == 0 ? "\r\n" : "\n";
    }
    ReadRoomSettingsText(text);
    ASSERT_GE(RoomCount, 1);
    ASSERT_LE(RoomCount, MaxRooms);
    ASSERT_EQ(Rooms.size(), size_t(RoomCount));
    EXPECT_LE(ServerName.size(), ServerNameLength);
    // Every room must keep each limit and a non-empty map list whose position and entries are
    // valid.
    for (const TRoom& r : Rooms) {
      EXPECT_GE(r.MaxPlayers, 2);
      EXPECT_LE(r.MaxPlayers, 128);
      EXPECT_GE(r.MaxClients, 2);
      EXPECT_LE(r.MaxClients, 128);
      EXPECT_LE(r.TimeLimit, 60);
      EXPECT_GE(r.FragLimit, 0);
      EXPECT_LE(r.FragLimit, 32000);
      EXPECT_GE(r.ResetTime, 300);
      EXPECT_LE(r.ResetTime, 3540);
      EXPECT_LE(r.DeathTime, 3600);
      EXPECT_GE(r.BotSkill, 1);
      EXPECT_LE(r.BotSkill, 100);
      EXPECT_GE(r.VoteRatio, 0.0f);
      EXPECT_LE(r.VoteRatio, 1.0f);
      ASSERT_GE(r.MapListCount, 1);
      ASSERT_EQ(r.MapList.size(), r.MapListCount);
      ASSERT_LT(r.MapListPos, r.MapListCount);
      for (uint16_t m : r.MapList) EXPECT_LT(m, MapCount);
    }
  }
}

}  // namespace

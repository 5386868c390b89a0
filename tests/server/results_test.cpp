// The results file of a finished match: written at the match end in a room with
// flag S, exactly as laid out, and reported when it cannot be written.
#include "server/results.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/sim/settings.h"
#include "common/sim_fixture.h"
#include "file_text.h"
#include "server/admin.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Lines the server prints during a test, gathered by the hook SetUp installs.
std::vector<std::string> printed;

class ResultsTest : public ::testing::Test {
 protected:
  std::optional<TempWorkDir> work;
  fs::path dir;

  // Each test gets a fresh simulation, default settings, the results hook and an empty temporary
  // folder. The result files are looked for in that folder, dir.
  void SetUp() override {
    simfix::ResetAll(9);
    ResetServerSettingsFile();
    ServerName = "Test server";
    InstallResultsHook();
    printed.clear();
    Hooks.Print = [](const std::string& line) { printed.push_back(line); };
    work.emplace("corvane_results");
    ASSERT_FALSE(work->Path().empty());
    dir = work->Path();
  }
  // Resetting work removes the temporary folder before the next test.
  void TearDown() override { work.reset(); }

  // The one CSV file in the folder, or empty text when there is none.
  std::string OnlyCsv(std::string* name = nullptr) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".csv") found.push_back(e.path());
    // No file or more than one both give empty text, so a missing write and a double write both
    // fail the comparison.
    if (found.size() != 1) return "";
    if (name) *name = found[0].filename().string();
    return ReadFile(found[0]);
  }
  size_t CsvCount() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".csv";
    return n;
  }
};

// Room numbers count from 0, while the file name counts from 1: room 0 gives r1 and room 31 gives
// r32. A map name holding "../" leaves neither a slash nor ".." in the name.
TEST_F(ResultsTest, FileNameUsesRoomStampAndSafeMapName) {
  TRoom room;
  room.Number = 0;
  room.MapName = "dm1";
  EXPECT_EQ(ResultsFileName(room, "2026_5_3 14-7-9-120"), "r1_2026_5_3 14-7-9-120_dm1.csv");
  room.Number = 31;
  room.MapName = "../up";
  std::string name = ResultsFileName(room, "s");
  EXPECT_EQ(name.rfind("r32_s_", 0), 0u);
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_EQ(name.find(".."), std::string::npos);
}

// MatchTicks of 3 * 3600 + 5 * 60 + 30 is printed as "3:5", without padding, and the 30 leftover
// ticks are dropped. The flags line shows R and S for rfItemRespawn and rfSaveResults. The name
// "Jo;semi" is written as given, and the connected Watcher is listed only under SPECTATORS. Once
// written, the room's pending state and text are cleared.
TEST_F(ResultsTest, FreeForAllMatchEndedByAdministratorWritesTheCsv) {
  TRoom& room = simfix::AddRoom(simfix::BoxRows(10), rfSaveResults | rfItemRespawn, "dm1");
  room.RoomName = "Main hall";
  room.MaxPlayers = 16;
  room.MaxClients = 20;
  room.TimeLimit = 10;
  room.FragLimit = -3;
  TPlayer& admin = simfix::Spawned(room, "Admin");
  admin.RconGranted = 1;
  admin.Frags = 4;
  TPlayer& jo = simfix::Spawned(room, "Jo;semi");
  jo.Frags = 7;
  simfix::Connect(room, "Watcher");
  room.MatchTicks = 3 * 3600 + 5 * 60 + 30;
  UpdateClock(room);

  HandleCommand("rcon matchend", admin.Slot);
  std::string name;
  std::string csv = OnlyCsv(&name);
  EXPECT_EQ(name.rfind("r1_", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 8), "_dm1.csv");
  EXPECT_EQ(csv,
            "servername;Test server\n"
            "roomname;Main hall\n"
            "maxplayers;16\n"
            "maxclients;20\n"
            "timelimit;10\n"
            "fraglimit;-3\n"
            "flags;R------S\n"
            "TIME;3:5\n"
            "\n"
            "Jo;semi WIN! (score: 7)\n"
            "\n"
            "NAME;SCORE\n"
            "Admin;4\n"
            "Jo;semi;7\n"
            "\n"
            "SPECTATORS\n"
            "Watcher\n");
  EXPECT_EQ(room.ResultsPending, 0);
  EXPECT_TRUE(room.ResultText.empty());
}

// All four teams are listed in a fixed order, and teams with no players get score 0. Team 1 prints
// as Mutants and team 3 as Officers. Room values not set in the test appear with their defaults.
TEST_F(ResultsTest, TeamGameListsAllFourTeamsAndEachPlayersTeam) {
  TRoom& room = simfix::AddRoom(simfix::BoxRows(10), rfSaveResults | rfTeams, "ctf");
  TPlayer& a = simfix::Spawned(room, "Ann", 1);
  a.Frags = 2;
  TPlayer& b = simfix::Spawned(room, "Ben", 3);
  b.Frags = -1;
  room.TeamScore[1] = 2;
  room.TeamScore[3] = -1;
  MatchEnd(room);
  EXPECT_EQ(OnlyCsv(),
            "servername;Test server\n"
            "roomname;Default room\n"
            "maxplayers;128\n"
            "maxclients;128\n"
            "timelimit;0\n"
            "fraglimit;0\n"
            "flags;--T----S\n"
            "TIME;0:0\n"
            "\n"
            "Mutants team  WIN! (score: 2)\n"
            "\n"
            "TEAM;SCORE\n"
            "SS;0\n"
            "Mutants;2\n"
            "Soldiers;0\n"
            "Officers;-1\n"
            "\n"
            "NAME;SCORE;TEAM\n"
            "Ann;2;Mutants\n"
            "Ben;-1;Officers\n"
            "\n"
            "SPECTATORS\n");
}

// With both players on 5, the winner line names Second, the player spawned later.
TEST_F(ResultsTest, TiedLeadersStillWriteAFileNamingTheLastOfThem) {
  TRoom& room = simfix::AddRoom(simfix::BoxRows(10), rfSaveResults, "tie");
  TPlayer& admin = simfix::Spawned(room, "First");
  admin.Frags = 5;
  admin.RconGranted = 1;
  simfix::Spawned(room, "Second").Frags = 5;
  HandleCommand("rcon matchend", admin.Slot);
  std::string csv = OnlyCsv();
  EXPECT_NE(csv.find("\n\nSecond WIN! (score: 5)\n\n"), std::string::npos) << csv;
}

// A room with only a spectator has no winner line, so nothing is written. A room without
// rfSaveResults writes nothing, even when WriteResults is called directly.
TEST_F(ResultsTest, NothingWrittenWithoutWinnerLineOrFlag) {
  TRoom& empty = simfix::AddRoom(simfix::BoxRows(10), rfSaveResults, "e");
  simfix::Connect(empty, "OnlyWatching");
  MatchEnd(empty);  // nobody in the game: no winner line
  TRoom& noFlag = simfix::AddRoom(simfix::BoxRows(10), 0, "n");
  simfix::Spawned(noFlag, "Solo");
  MatchEnd(noFlag);
  WriteResults(noFlag);
  EXPECT_EQ(CsvCount(), 0u);
}

TEST_F(ResultsTest, FileThatCannotBeWrittenIsReportedAndCleared) {
  TRoom& room = simfix::AddRoom(simfix::BoxRows(10), rfSaveResults, "gone");
  simfix::Spawned(room, "Solo").Frags = 1;
  // A working folder that no longer exists: nothing can be created in it.
  fs::path doomed = dir / "doomed";
  fs::create_directories(doomed);
  fs::current_path(doomed);
  fs::remove(doomed);
  MatchEnd(room);
  fs::current_path(dir);
  bool reported = false;
  for (const std::string& line : printed)
    reported |= line.rfind("results: cannot write r1_", 0) == 0 &&
                line.find("_gone.csv") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(room.ResultsPending, 0);
  EXPECT_TRUE(room.ResultText.empty());
}

}  // namespace

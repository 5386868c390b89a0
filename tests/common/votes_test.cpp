/*
 * Tests the room vote rules by calling StartVote, CastVote, CancelVote, ClearVotes and VoteTick
 * directly on one room with rfVotes set. Players are written straight into slots with only name,
 * room, state and bot flag set. Because they skip connect and spawn, no join lines reach the log
 * and each test controls exactly who counts. Results are read from the room's vote fields and from
 * its circular log, whose newest line sits at LogPos.
 */
#include "common/sim/votes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

namespace {

class VotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    ResetHooks();
    ResetRoomSteps();
    ResetMaps();
    RandomSeed(3);
    Hooks.Print = [](const std::string&) {};
    Rooms.resize(1);
    RoomCount = 1;
    RoomInit(Rooms[0]);
    room().Flags = rfVotes;
    LoadMapIntoRoom(room(), 0);
  }
  void TearDown() override {
    ResetHooks();
    ResetRoomSteps();
  }

  TRoom& room() { return Rooms[0]; }

  // A slot of the room in the given state, without connect or spawn side effects.
  TPlayer& Add(const std::string& name, uint8_t state, bool bot = false) {
    // Pre-increment skips slot 0, so the first added player takes slot 1.
    TPlayer& p = Players[++used];
    p.Name = name;
    p.Room = &room();
    p.RoomIndex = 0;
    p.State = state;
    p.IsBot = bot;
    p.Vote = 0;
    return p;
  }

  const std::string& LastLine() { return room().Log[room().LogPos].Text; }
  // Whether one of the last few log lines starts with text.
  bool RecentLineStarts(const std::string& text) {
    for (int back = 0; back < 5; back++) {
      // Adding LogSize before the modulo keeps the index non-negative when LogPos is smaller than
      // back. rfind at position 0 is a starts-with test.
      const TLogMessage& m = room().Log[(room().LogPos + LogSize - back) % LogSize];
      if (m.Text.rfind(text, 0) == 0) return true;
    }
    return false;
  }
  uint16_t Lines() { return room().LogCount; }

  void Tick(int n = 1) {
    for (int i = 0; i < n; i++) VoteTick(room());
  }

  int used = 0;
};

const std::vector<std::string> MatchEndVote = {"callvote", "matchend"};

TEST_F(VotesTest, RatioSeventyFivePassesAtTheThirdYesOfFourPlayers) {
  room().VoteRatio = 0.75f;
  TPlayer& a = Add("Ann", psAlive);
  TPlayer& b = Add("Bob", psDead);
  TPlayer& c = Add("Cid", psAlive);
  Add("Dee", psAlive);
  // The caller's own yes is cast with the call. Bob is dead but still counts, so after his yes the
  // tally is 2 of 4 = 0.5, below 0.75. Cid's yes makes 3 of 4 = 0.75, and the next tick passes the
  // vote.
  StartVote(a, MatchEndVote);
  EXPECT_EQ(room().VoteTimer, VoteDuration);
  EXPECT_EQ(LastLine(), "SERVER: Ann: vote yes");
  Tick();
  CastVote(b, true);
  Tick();
  EXPECT_GT(room().VoteTimer, 0);
  EXPECT_EQ(room().ResetTimer, 0);
  CastVote(c, true);
  Tick();
  EXPECT_EQ(room().VoteTimer, 0);
  EXPECT_TRUE(RecentLineStarts("SERVER: server: vote passed for: matchend "));
  EXPECT_EQ(room().ResetTimer, room().ResetTime);  // the match ended
}

TEST_F(VotesTest, FailedVoteLineCountsSilentPlayersAsNo) {
  TPlayer& a = Add("Ann", psAlive);
  TPlayer& b = Add("Bob", psAlive);
  Add("Cid", psAlive);
  Add("Dee", psDead);
  StartVote(a, {"callvote", "map", "sd1.default"});
  CastVote(b, false);
  EXPECT_EQ(LastLine(), "SERVER: Bob: vote no");
  // Ann's automatic yes, Bob's no and the silence of Cid and Dee give 1 yes and 3 no in the
  // failure line. The vote ends on the VoteDuration-th tick and not before.
  Tick(VoteDuration - 1);
  EXPECT_EQ(room().VoteTimer, 1);
  Tick();
  EXPECT_EQ(room().VoteTimer, 0);
  EXPECT_EQ(LastLine(), "SERVER: server: vote failed for(1 \"yes\"/3 \"no\")map sd1.default");
  // Once the vote has ended, further ticks add no lines.
  const uint16_t lines = Lines();
  Tick(5);
  EXPECT_EQ(Lines(), lines);
}

TEST_F(VotesTest, BotsAndSpectatorsNeverCount) {
  room().VoteRatio = 0.75f;
  TPlayer& a = Add("Ann", psAlive);
  TPlayer& b = Add("Bob", psAlive);
  TPlayer& bot1 = Add("BOT[50] SS #1", psAlive, true);
  TPlayer& bot2 = Add("BOT[50] SS #2", psDead, true);
  TPlayer& watcher = Add("Eve", psSpectator);
  StartVote(a, MatchEndVote);
  CastVote(b, false);
  bot1.Vote = bot2.Vote = watcher.Vote = vtYes;  // 4 of 5 would pass if they counted
  Tick(10);
  EXPECT_GT(room().VoteTimer, 0);
  // When every human leaves the game the vote can only fail: 0 yes, 0 no.
  a.State = psSpectator;
  b.State = psFree;
  Tick(VoteDuration);
  EXPECT_EQ(room().VoteTimer, 0);
  EXPECT_EQ(LastLine(), "SERVER: server: vote failed for(0 \"yes\"/0 \"no\")matchend ");
}

TEST_F(VotesTest, TwoPlayersPassAtDefaultRatioWhateverTheOtherVotes) {
  TPlayer& a = Add("Ann", psAlive);
  TPlayer& b = Add("Bob", psAlive);
  StartVote(a, {"callvote", "matchreset"});
  // One yes of two humans is enough at the default ratio, so Bob's no does not stop the reset on
  // the next tick.
  CastVote(b, false);
  Tick();
  EXPECT_EQ(room().VoteTimer, 0);
  EXPECT_EQ(LastLine(), "RESET MATCH!");
}

TEST_F(VotesTest, CallsThatStartNothing) {
  TPlayer& a = Add("Ann", psAlive);
  TPlayer& watcher = Add("Eve", psSpectator);
  struct Case {
    std::vector<std::string> words;
    const char* line;  // nullptr: nothing is written
  } cases[] = {
      {{"callvote"}, nullptr},
      {{"callvote", "map"}, nullptr},
      {{"callvote", "kick", "Bob"}, nullptr},
      {{"callvote", "Mapnext"}, nullptr},
  };
  // None of these calls writes a line, starts the timer or records a yes for the caller. The
  // lower-case "mapnext" does start a vote in the next test.
  for (const Case& c : cases) {
    const uint16_t lines = Lines();
    StartVote(a, c.words);
    EXPECT_EQ(room().VoteTimer, 0);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(a.Vote, 0);
  }
  StartVote(watcher, MatchEndVote);
  EXPECT_EQ(LastLine(), "SERVER: spectators can`t start a vote");
  room().Flags = 0;
  StartVote(a, MatchEndVote);
  EXPECT_EQ(LastLine(), "SERVER: votes not enabled");
  EXPECT_EQ(room().VoteTimer, 0);
}

TEST_F(VotesTest, OneVoteAtATimeAndVotesCanChange) {
  room().VoteRatio = 1.0f;
  TPlayer& a = Add("Ann", psAlive);
  TPlayer& b = Add("Bob", psAlive);
  const uint16_t before = Lines();
  CastVote(b, true);  // no vote running
  EXPECT_EQ(b.Vote, 0);
  EXPECT_EQ(Lines(), before);
  StartVote(a, {"callvote", "mapnext"});
  const uint16_t afterCall = Lines();
  // The call line is the one just before the caller's automatic yes, which is the newest line.
  EXPECT_EQ(room().Log[room().LogPos - 1].Text, "SERVER: Ann: called vote for: mapnext ");
  StartVote(b, MatchEndVote);
  EXPECT_EQ(LastLine(), "SERVER: Bob: another vote already in progress");
  EXPECT_EQ(room().VoteCommand, "mapnext");
  CastVote(b, false);
  CastVote(b, false);  // the same vote again writes nothing
  // Two lines since the call: Bob's refused call and his first no. The repeated no adds none.
  EXPECT_EQ(Lines(), afterCall + 2);
  CastVote(a, false);
  // Ann may switch her vote. With ratio 1.0, her yes against Bob's no cannot pass, and no tick
  // runs here anyway.
  CastVote(a, true);
  EXPECT_EQ(LastLine(), "SERVER: Ann: vote yes");
  CancelVote(room(), b);
  EXPECT_EQ(LastLine(), "SERVER: Bob: canceled the vote");
  EXPECT_EQ(room().VoteTimer, 0);
  ClearVotes(room());
  // ClearVotes resets every stored vote back to 0.
  EXPECT_EQ(a.Vote, 0);
}

}  // namespace

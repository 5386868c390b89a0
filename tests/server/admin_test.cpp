// Remote administration: the rcon login, every administration command with its
// clamps and lines, kicks and bans, and the two list replies.
#include "server/admin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_throttle.h"
#include "common/sim/settings.h"
#include "common/sim/votes.h"
#include "common/sim_fixture.h"
#include "server/bans.h"

namespace {

// Every line sent through Hooks.Print or Hooks.RoomLine. The lockout test scans it for any typed
// password.
std::vector<std::string> printed;

// Each test gets two rooms and two connected clients in room 0, the administrator and Bob. Bans,
// the throttle and the settings file are reset, and a known rcon password is set.
class AdminTest : public ::testing::Test {
 protected:
  TRoom* room = nullptr;
  uint8_t admin = 0, bob = 0;

  void SetUp() override {
    ASSERT_TRUE(InitNet());
    simfix::ResetAll(5);
    InstallVoteSteps();
    ResetBans();
    ResetThrottle();
    ResetServerSettingsFile();
    RconPassword = "s3cret";
    printed.clear();
    Hooks.Print = [](const std::string& line) { printed.push_back(line); };
    Hooks.RoomLine = [](TRoom&, uint8_t, const std::string& t) { printed.push_back(t); };
    // room is set again from Rooms[0] after both rooms are added, not kept from this return value.
    room = &simfix::AddRoom(simfix::BoxRows(10), rfVotes, "box");
    simfix::AddRoom(simfix::BoxRows(8), 0, "other");
    room = &Rooms[0];
    admin = simfix::Connect(*room, "Admin").Slot;
    bob = simfix::Connect(*room, "Bob").Slot;
    Players[bob].Address = 0x0200007F;  // 127.0.0.2: a ban of Bob leaves the admin alone
  }

  // Mark takes the room's log count, and Since returns the lines added after it, so a test sees
  // exactly what one command wrote.
  uint16_t Mark() const { return room->LogCount; }
  std::vector<std::string> Since(uint16_t mark) const { return simfix::LinesSince(*room, mark); }
  // Gives rights directly, without the password exchange.
  void Grant() { Players[admin].RconGranted = 1; }
};

// Runs of spaces separate words, and a blank line gives no words. JoinWords starts at the given
// index, and an index at the end gives "".
TEST_F(AdminTest, WordsSplitAtRunsOfSpacesAndJoinWithSingleSpaces) {
  EXPECT_EQ(SplitWords("  rcon   kick 3  "), (std::vector<std::string>{"rcon", "kick", "3"}));
  EXPECT_TRUE(SplitWords("    ").empty());
  std::vector<std::string> w{"a", "b", "c"};
  EXPECT_EQ(JoinWords(w, 1), "b c");
  EXPECT_EQ(JoinWords(w, 3), "");
}

// A wrong password grants nothing and logs nothing. The second right one adds no second
// announcement.
TEST_F(AdminTest, RightPasswordGrantsOnceWrongOneSilently) {
  uint16_t mark = Mark();
  HandleCommand("rcon_password wrong", admin);
  EXPECT_EQ(Players[admin].RconGranted, 0);
  EXPECT_TRUE(Since(mark).empty());
  HandleCommand("rcon_password s3cret", admin);
  HandleCommand("rcon_password s3cret", admin);
  EXPECT_EQ(Players[admin].RconGranted, 1);
  EXPECT_EQ(Since(mark), std::vector<std::string>{"SERVER: Admin: rcon access granted!"});
}

// The stored password is compared with the remaining words joined by single spaces, so extra
// spaces in the typed line do not matter.
TEST_F(AdminTest, PasswordIsTheRestOfTheLineJoined) {
  RconPassword = "two words";
  HandleCommand("rcon_password   two    words ", admin);
  EXPECT_EQ(Players[admin].RconGranted, 1);
}

// With no server password set, neither an empty nor any typed password grants rights.
TEST_F(AdminTest, EmptyServerPasswordGrantsNobody) {
  RconPassword = "";
  HandleCommand("rcon_password", admin);
  HandleCommand("rcon_password anything", admin);
  EXPECT_EQ(Players[admin].RconGranted, 0);
}

// After RconAttemptsAllowed wrong guesses, even the right password fails until RconLockoutTicks
// throttle ticks have passed. No printed line may contain a guess or the real password.
TEST_F(AdminTest, GuessingIsLockedOutAndPasswordsNeverPrinted) {
  for (int i = 0; i < RconAttemptsAllowed; i++)
    HandleCommand("rcon_password guess" + std::to_string(i), admin);
  HandleCommand("rcon_password s3cret", admin);
  EXPECT_EQ(Players[admin].RconGranted, 0);  // locked out for a while
  for (int i = 0; i < int(RconLockoutTicks); i++) ThrottleTick();
  HandleCommand("rcon_password s3cret", admin);
  EXPECT_EQ(Players[admin].RconGranted, 1);
  for (const std::string& line : printed) {
    EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  }
}

// Without rights the room name stays unchanged. With rights, a bare rcon, an unknown command, a
// missing value, empty and unknown lines, and lines sent as slots 0 and 200 all change nothing and
// log nothing. MaxPlayers stays at its default of 128.
TEST_F(AdminTest, RconNeedsRightsAndAWord) {
  HandleCommand("rcon roomname Hacked", admin);
  EXPECT_EQ(room->RoomName, "Default room");
  Grant();
  uint16_t mark = Mark();
  HandleCommand("rcon", admin);
  HandleCommand("rcon nosuchcommand 5", admin);
  HandleCommand("rcon maxplayers", admin);
  HandleCommand("", admin);
  HandleCommand("frobnicate", admin);
  HandleCommand("rcon roomname X", 0);
  HandleCommand("rcon roomname X", 200);
  EXPECT_TRUE(Since(mark).empty());
  EXPECT_EQ(room->MaxPlayers, 128);
}

TEST_F(AdminTest, SettingCommandsClampAndAnnounceInColour8) {
  Grant();
  struct TCase {
    std::string line;
    std::string message;  // empty: no message expected
    int (*value)(const TRoom&);
    int expected;
  };
  auto maxPlayers = [](const TRoom& r) { return int(r.MaxPlayers); };
  auto maxClients = [](const TRoom& r) { return int(r.MaxClients); };
  auto fragLimit = [](const TRoom& r) { return int(r.FragLimit); };
  auto timeLimit = [](const TRoom& r) { return int(r.TimeLimit); };
  auto resetTime = [](const TRoom& r) { return int(r.ResetTime); };
  auto deathTime = [](const TRoom& r) { return int(r.DeathTime); };
  // VoteRatio is a float, so it is scaled to percent and rounded: 0.75 compares as 75.
  auto voteRatio = [](const TRoom& r) { return int(r.VoteRatio * 100 + 0.5f); };
  auto flags = [](const TRoom& r) { return int(r.Flags); };
  // Worked clamps: maxplayers 200 gives 128 and 1 gives 2. 300 gives 44, the same as 300 mod 256,
  // and "abc" gives 2. resettime and deathtime take minutes: 2 becomes 120 seconds, raised to 300;
  // 90 becomes 5400, cut to 3600; 7 becomes 420. The flags string keeps known letters in fixed
  // positions and drops "x". The last six cases announce nothing.
  const TCase cases[] = {
      {"rcon maxplayers 200", "maxplayers=128", maxPlayers, 128},
      {"rcon maxplayers 1", "maxplayers=2", maxPlayers, 2},
      {"rcon maxplayers 300", "maxplayers=44", maxPlayers, 44},
      {"rcon maxplayers abc", "maxplayers=2", maxPlayers, 2},
      {"rcon maxclients 16", "maxclients=16", maxClients, 16},
      {"rcon fraglimit -5", "fraglimit=0", fragLimit, 0},
      {"rcon fraglimit 32001", "fraglimit=32000", fragLimit, 32000},
      {"rcon fraglimit 25", "fraglimit=25", fragLimit, 25},
      {"rcon timelimit 61", "timelimit=60", timeLimit, 60},
      {"rcon flags RTSx", "flags=R-T----S", flags, rfItemRespawn | rfTeams | rfSaveResults},
      {"rcon resettime 2", "", resetTime, 300},
      {"rcon resettime 90", "", resetTime, 3600},
      {"rcon deathtime 0", "", deathTime, 0},
      {"rcon deathtime 7", "", deathTime, 420},
      {"rcon voteratio 75", "", voteRatio, 75},
      {"rcon voteratio 150", "", voteRatio, 100},
  };
  for (const TCase& c : cases) {
    uint16_t mark = Mark();
    HandleCommand(c.line, admin);
    EXPECT_EQ(c.value(*room), c.expected) << c.line;
    std::vector<std::string> lines = Since(mark);
    if (c.message.empty()) {
      EXPECT_TRUE(lines.empty()) << c.line;
    } else {
      ASSERT_EQ(lines.size(), 1u) << c.line;
      EXPECT_EQ(lines[0], c.message);
      // LogPos indexes the entry just written, which must be the colour-8 announcement.
      EXPECT_EQ(room->Log[room->LogPos].Color, 8) << c.line;
    }
  }
  uint16_t mark = Mark();
  // roomname keeps only the first word after the command, and changes only the sender's room.
  HandleCommand("rcon roomname  Arena  of  doom", admin);
  EXPECT_EQ(room->RoomName, "Arena");
  EXPECT_EQ(Since(mark), std::vector<std::string>{"roomname=Arena"});
  EXPECT_EQ(Rooms[1].RoomName, "Default room");  // only the sender's room
}

// Kicking oneself, a free slot or nobody does nothing. Kicking Bob frees his slot and adds a ban
// under his name. That ban holds for KickTicks - 1 ageing steps and is gone after the next.
// IsBanned then returns 0 with false and 1 with true.
TEST_F(AdminTest, KickDropsThePlayerAndKeepsTheAddressOutForOneSecond) {
  Grant();
  uint32_t bobAddress = Players[bob].Address;
  uint16_t mark = Mark();
  HandleCommand("rcon kick " + std::to_string(admin), admin);  // not oneself
  HandleCommand("rcon kick 77", admin);                        // a free slot
  HandleCommand("rcon kick", admin);
  EXPECT_TRUE(Since(mark).empty());
  EXPECT_EQ(BanCount(), 0);

  HandleCommand("rcon kick " + std::to_string(bob), admin);
  EXPECT_EQ(Players[bob].State, psFree);
  EXPECT_EQ(Since(mark), std::vector<std::string>{"Bob disconnected!"});
  ASSERT_EQ(BanCount(), 1);
  EXPECT_EQ(Bans[0].Name, "Bob");
  EXPECT_NE(IsBanned(bobAddress, false), 0);
  for (int i = 0; i < int(KickTicks) - 1; i++) AgeBans();
  EXPECT_NE(IsBanned(bobAddress, false), 0);
  AgeBans();
  EXPECT_EQ(IsBanned(bobAddress, false), 0);
  EXPECT_EQ(IsBanned(bobAddress, true), 1);
}

// Kicking a bot lowers its team's wanted count instead of banning it. Team 2 started at 0 and
// stays at 0.
TEST_F(AdminTest, KickingABotLowersItsTeamsWantedCount) {
  Grant();
  room->TeamBotsWanted[1] = 1;
  uint8_t bot = simfix::Connect(*room, "BOT", 1, true).Slot;
  uint8_t bot2 = simfix::Connect(*room, "BOT2", 2, true).Slot;
  HandleCommand("rcon kick " + std::to_string(bot), admin);
  HandleCommand("rcon kick " + std::to_string(bot2), admin);
  EXPECT_EQ(Players[bot].State, psFree);
  EXPECT_EQ(Players[bot2].State, psFree);
  EXPECT_EQ(room->TeamBotsWanted[1], 0);
  EXPECT_EQ(room->TeamBotsWanted[2], 0);  // not below 0
  EXPECT_EQ(BanCount(), 0);
}

// Parses a MsgBanList reply out of the packet buffer.
struct TBanLine {
  uint16_t index;
  uint32_t address;
  std::string name;
};
// Reads the reply back: a copy of the packet buffer becomes the received data, then come the
// message id, a count word and count entries. The buffer is copied because SetReceivedData then
// reads through the same packet buffer. PacketShort false and the cursor at the end mean the reply
// held exactly count entries.
std::vector<TBanLine> ParseBanList() {
  std::vector<uint8_t> b(PacketBuffer->data, PacketBuffer->data + PacketCursor);
  SetReceivedData(b.data(), int32_t(b.size()));
  EXPECT_EQ(ReadByte(), MsgBanList);
  uint16_t count = ReadWord();
  std::vector<TBanLine> out;
  for (int i = 0; i < count; i++) {
    TBanLine l;
    l.index = ReadWord();
    l.address = uint32_t(ReadInt32());
    l.name = ReadString();
    out.push_back(l);
  }
  EXPECT_FALSE(PacketShort);
  EXPECT_EQ(PacketCursor, int32_t(b.size()));
  return out;
}

// A permanent ban outlasts 1000 ageing steps. It is listed at table index 0 with the reason after
// ": ", lifted by banremove 0, and its entry is reused by the next AddBan. banremove with index 9
// does nothing.
TEST_F(AdminTest, PermanentBanIsListedRemovedAndReused) {
  Grant();
  uint32_t bobAddress = Players[bob].Address;
  HandleCommand("rcon banadd " + std::to_string(bob) + " cheating", admin);
  EXPECT_EQ(Players[bob].State, psFree);
  ASSERT_EQ(BanCount(), 1);
  EXPECT_EQ(Bans[0].Active, BanPermanent);
  for (int i = 0; i < 1000; i++) AgeBans();
  EXPECT_NE(IsBanned(bobAddress, false), 0);

  HandleCommand("rcon banshowall", admin);
  std::vector<TBanLine> list = ParseBanList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].index, 0);
  EXPECT_EQ(list[0].address, bobAddress);
  EXPECT_EQ(list[0].name, "Bob: cheating");

  HandleCommand("rcon banremove 0", admin);
  EXPECT_EQ(IsBanned(bobAddress, false), 0);
  HandleCommand("rcon banshowall", admin);
  EXPECT_TRUE(ParseBanList().empty());
  HandleCommand("rcon banremove 9", admin);  // out of range: nothing

  AddBan(bobAddress, 60, "Bob again");
  EXPECT_EQ(BanCount(), 1);  // the lifted entry is reused
  EXPECT_EQ(Bans[0].Name, "Bob again");
}

// 100 bans with 200-character names cannot fit in one datagram, so the reply stops short. The
// lifted entry is skipped, and the other entries keep their table indices, so banremove can target
// them.
TEST_F(AdminTest, LongBanListIsCutToWhatFitsOneDatagram) {
  Grant();
  for (uint32_t i = 0; i < 100; i++) AddBan(0x0A000000u + i, BanPermanent, std::string(200, 'n'));
  RemoveBan(1);
  HandleCommand("rcon banshowall", admin);
  EXPECT_LE(PacketCursor, PacketSize);
  std::vector<TBanLine> list = ParseBanList();
  ASSERT_GT(list.size(), 10u);
  EXPECT_LT(list.size(), 100u);
  EXPECT_EQ(list[0].index, 0);
  EXPECT_EQ(list[1].index, 2);  // the lifted ban is not shown
  EXPECT_EQ(list[1].address, 0x0A000002u);
}

// Same readback for MsgMapList: message id, count word, then one name per entry.
std::vector<std::string> ParseMapList() {
  std::vector<uint8_t> b(PacketBuffer->data, PacketBuffer->data + PacketCursor);
  SetReceivedData(b.data(), int32_t(b.size()));
  EXPECT_EQ(ReadByte(), MsgMapList);
  uint16_t count = ReadWord();
  std::vector<std::string> names;
  for (int i = 0; i < count; i++) names.push_back(ReadString());
  EXPECT_EQ(PacketCursor, int32_t(b.size()));
  return names;
}

TEST_F(AdminTest, MapListShowAddAndClear) {
  HandleCommand("maplistshow", admin);  // open to everybody
  EXPECT_EQ(ParseMapList(), std::vector<std::string>{"box"});
  HandleCommand("rcon maplistadd other box nosuchmap", admin);  // needs rights
  HandleCommand("maplistshow", admin);
  EXPECT_EQ(ParseMapList().size(), 1u);

  Grant();
  HandleCommand("rcon maplistadd other box nosuchmap", admin);
  HandleCommand("maplistshow", admin);
  EXPECT_EQ(ParseMapList(), (std::vector<std::string>{"box", "other", "box"}));
  room->MapList.push_back(60000);  // an entry that names no map
  room->MapListCount++;
  HandleCommand("maplistshow", admin);
  EXPECT_EQ(ParseMapList().back(), "???");

  room->MapListPos = 3;
  HandleCommand("rcon maplistclear", admin);
  EXPECT_EQ(room->MapList, std::vector<uint16_t>{0});
  EXPECT_EQ(room->MapListCount, 1);
  EXPECT_EQ(room->MapListPos, 0);  // stays inside the list
  HandleCommand("maplistshow", admin);
  EXPECT_EQ(ParseMapList(), std::vector<std::string>{DefaultMapName});
}

// A bare map command does nothing. A named map loads and frees every slot in the room, the
// administrator's included.
TEST_F(AdminTest, MapCommandsChangeTheMap) {
  Grant();
  uint16_t mark = Mark();
  HandleCommand("rcon map", admin);
  EXPECT_TRUE(Since(mark).empty());
  EXPECT_EQ(room->MapName, "box");
  HandleCommand("rcon map other", admin);
  EXPECT_EQ(room->MapName, "other");
  EXPECT_EQ(Players[admin].State, psFree);  // a map change frees the room's slots
}

// matchend announces the time limit and then the top scorer, Bob with 3 frags, and starts
// ResetTimer; matchreset clears it. In Bob's vote, the administrator's last answer replaces the
// earlier one, and cancelvote stops the vote with a line naming who cancelled it.
TEST_F(AdminTest, MatchCommandsAndVotes) {
  Grant();
  SpawnPlayer(Players[admin], true);
  SpawnPlayer(Players[bob], true);
  Players[bob].Frags = 3;
  uint16_t mark = Mark();
  HandleCommand("rcon matchend", admin);
  std::vector<std::string> lines = Since(mark);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Timelimit hit!");
  EXPECT_EQ(lines[1], "Bob WIN! (score: 3)");
  EXPECT_GT(room->ResetTimer, 0);
  HandleCommand("rcon matchreset", admin);
  EXPECT_EQ(room->ResetTimer, 0);
  EXPECT_EQ(Since(mark).back(), "RESET MATCH!");

  HandleCommand("callvote mapnext", bob);
  EXPECT_GT(room->VoteTimer, 0);
  HandleCommand("no", admin);
  EXPECT_EQ(Players[admin].Vote, vtNo);
  HandleCommand("yes", admin);
  EXPECT_EQ(Players[admin].Vote, vtYes);
  mark = Mark();
  HandleCommand("rcon cancelvote", admin);
  EXPECT_EQ(room->VoteTimer, 0);
  EXPECT_EQ(Since(mark), std::vector<std::string>{"SERVER: Admin: canceled the vote"});
}

// botadd with no skill sets 50 and asks for one more bot. A skill argument replaces the room's
// skill, and "mu" asks for at least one bot on team 1. botkickall zeroes every team's wanted
// count.
TEST_F(AdminTest, BotCommands) {
  Grant();
  auto wanted = [&] {
    int n = 0;
    for (uint8_t w : room->TeamBotsWanted) n += w;
    return n;
  };
  HandleCommand("rcon botadd", admin);
  EXPECT_EQ(wanted(), 1);
  EXPECT_EQ(room->BotSkill, 50);
  HandleCommand("rcon botadd 80 mu", admin);
  EXPECT_EQ(room->BotSkill, 80);
  EXPECT_GE(room->TeamBotsWanted[1], 1);
  HandleCommand("rcon botadd 30", admin);
  EXPECT_EQ(room->BotSkill, 30);
  EXPECT_EQ(wanted(), 3);
  HandleCommand("rcon botkickall", admin);
  EXPECT_EQ(wanted(), 0);
}

}  // namespace

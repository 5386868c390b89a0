// Random command lines from an administrator and a player, mixed with ticks of
// the simulation: whatever the words and numbers, nothing may crash, and the
// room's limits stay inside their clamps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/net/packet.h"
#include "common/net/server_throttle.h"
#include "common/random.h"
#include "common/sim/bots.h"
#include "common/sim/settings.h"
#include "common/sim/votes.h"
#include "common/sim_fixture.h"
#include "server/admin.h"
#include "server/bans.h"

namespace {

// Words joined at random into command lines. They include command names, room and map names, a
// flag string, and numbers below, on and above the clamp bounds. The empty word gives a double
// space, and "nosuch" matches nothing.
const std::vector<std::string> kWords = {"rcon",
                                         "map",
                                         "mapnext",
                                         "matchreset",
                                         "matchend",
                                         "maplistadd",
                                         "maplistclear",
                                         "banadd",
                                         "banremove",
                                         "kick",
                                         "botkickall",
                                         "botadd",
                                         "banshowall",
                                         "cancelvote",
                                         "roomname",
                                         "maxplayers",
                                         "maxclients",
                                         "fraglimit",
                                         "timelimit",
                                         "flags",
                                         "resettime",
                                         "deathtime",
                                         "voteratio",
                                         "callvote",
                                         "yes",
                                         "no",
                                         "maplistshow",
                                         "rcon_password",
                                         "box",
                                         "other",
                                         "mu",
                                         "SS",
                                         "ITRWMDVOS",
                                         "-5",
                                         "0",
                                         "1",
                                         "2",
                                         "3",
                                         "128",
                                         "255",
                                         "300",
                                         "65535",
                                         "40000",
                                         "",
                                         "nosuch"};

// Draws only from the seeded random stream, so a failing run replays from the seed given to
// ResetAll.
std::string RandomLine() {
  // Every tenth line aims a kick or a ban at one of the first slots.
  if (RandomInt(10) == 0)
    return std::string(RandomInt(2) ? "rcon kick " : "rcon banadd ") +
           std::to_string(RandomInt(6)) + " reason";
  // Otherwise the line has zero to five words, each followed by a space. Two lines in three start
  // with "rcon ", so most reach the rights check. Zero words gives either an empty line or a bare
  // "rcon ".
  std::string line;
  int words = RandomInt(6);
  if (RandomInt(3) > 0) line = "rcon ";
  for (int i = 0; i < words; i++) line += kWords[RandomInt(int(kWords.size()))] + " ";
  return line;
}

// 3000 passes of random lines and ticks against room 0. After each pass every clamped setting
// stays in range; at the end, announcements and bans show the commands really ran.
TEST(AdminRandom, RandomCommandLinesKeepTheServerSound) {
  ASSERT_TRUE(InitNet());
  simfix::ResetAll(21);
  InstallVoteSteps();
  InstallBotSteps();
  ResetBans();
  ResetThrottle();
  ResetServerSettingsFile();
  RconPassword = "pw";
  // The rooms are named after maps "box" and "other", so map lines can name real maps. Only room 0
  // gets votes and teams, and only room 0 is checked.
  simfix::AddRoom(simfix::BoxRows(12, {" .  .", "", " 1 9 8"}), rfVotes | rfTeams, "box");
  simfix::AddRoom(simfix::BoxRows(10, {" ."}), 0, "other");
  TRoom& room = Rooms[0];
  for (int i = 0; i < 3000; i++) {
    // Keep an administrator and a player around; map changes free every slot.
    if (room.ClientCount - room.BotCount < 2) {
      simfix::Connect(room, "Admin");
      simfix::Spawned(room, "Joe");
    }
    // Takes the first human in room 0 above slot 0 and gives it rights three times in four. It
    // sends that player one line; the break keeps this to one player per pass.
    for (int s = 1; s < MaxSlots; s++) {
      TPlayer& p = Players[s];
      if (p.State == psFree || p.IsBot || p.Room != &room) continue;
      p.RconGranted = RandomInt(4) > 0;
      HandleCommand(RandomLine(), uint8_t(s));
      break;
    }
    // A second line from any slot number 0 to 255, which may be free, a bot, in the other room or
    // beyond the table.
    HandleCommand(RandomLine(), uint8_t(RandomInt(256)));
    // Bans age on one pass in four, so kick bans expire during the run while permanent ones
    // accumulate.
    if (RandomInt(4) == 0) AgeBans();
    simfix::Ticks(1);
    // Bounds that must hold whatever line came in, matching the clamps AdminTest checks one at a
    // time.
    ASSERT_GE(room.MaxPlayers, 2);
    ASSERT_LE(room.MaxPlayers, 128);
    ASSERT_LE(room.TimeLimit, 60);
    ASSERT_GE(room.FragLimit, 0);
    ASSERT_LE(room.FragLimit, 32000);
    ASSERT_GE(room.ResetTime, 300);
    ASSERT_LE(room.ResetTime, 3600);
    ASSERT_LE(room.VoteRatio, 1.0f);
    // Ban and map list replies must never write past the packet buffer.
    ASSERT_LE(PacketCursor, PacketSize);
    // MapListPos stays a valid index; with an empty list only 0 is allowed.
    ASSERT_LT(room.MapListPos, std::max<size_t>(1, room.MapList.size()));
  }
  // The lines did reach the commands: settings were announced and bans recorded.
  int settingLines = 0;
  // Colour 8 marks setting announcements, so a positive count means some setting commands
  // succeeded.
  for (const TLogMessage& m : room.Log) settingLines += m.Color == 8;
  EXPECT_GT(settingLines, 0);
  EXPECT_GT(BanCount(), 0);
}

}  // namespace

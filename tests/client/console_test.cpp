// The console: completion, the history ring, execution of client commands and
// of server lines, the chat line and chat keys, and the log display lines.
#include "client/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/commands.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/message_log.h"
#include "client/render/draw.h"
#include "client/render/video.h"
#include "client_reset.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/sim/world.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClientShell();
    ResetSession();
    ResetGameView();
    ResetConsole();
    InstallConsoleHooks();
    VidW = 800;
    VidH = 600;
    CharW = 8;
    CharH = 8;
    LineH = 10;
    LayoutScreen();
    ClientRunning = true;
  }
  TRoom& Room() { return ClientRoom(); }
  // The newest n log lines, oldest first.
  std::vector<std::string> LastLines(int n) {
    std::vector<std::string> out;
    for (int i = n - 1; i >= 0; i--)
      out.push_back(Room().Log[(Room().LogPos + LogSize - i) % LogSize].Text);
    return out;
  }
  uint8_t LastColor() { return Room().Log[Room().LogPos].Color; }
  // One console frame with the given action just pressed.
  void Press(uint8_t action) {
    ActionState[action] = 1;
    ConsoleInput();
    ActionState[action] = 0;
  }
  void Type(const std::string& text) {
    TypedText = text;
    ConsoleInput();
    TypedText.clear();
  }
  void Execute(const std::string& line) {
    ConsoleLine = line;
    Press(acReturn);
  }
};

TEST_F(ConsoleTest, TabListsEveryCandidateFromLastToFirst) {
  Type("rcon ma");
  const uint16_t before = Room().LogPos;
  Press(acTab);
  EXPECT_EQ(ConsoleLine, "rcon ma");
  // Every entry that begins with the line is listed, "rcon matchend" and
  // "rcon matchreset" included, from the last in the table to the first.
  const std::vector<std::string> expected = {
      "---------------",         "rcon mapnext ",
      "rcon maplistclear ",      "rcon maplistadd <map1 map2 map3 ...>",
      "rcon map <map name>",     "rcon matchreset ",
      "rcon matchend ",          "rcon maxclients <2-128>",
      "rcon maxplayers <2-128>",
  };
  EXPECT_EQ((Room().LogPos + LogSize - before) % LogSize, int(expected.size()));
  EXPECT_EQ(LastLines(int(expected.size())), expected);
  EXPECT_EQ(LastColor(), 7);
  EXPECT_EQ(CompletionMatches("rcon ma"), (std::vector<int>{11, 12, 21, 22, 23, 24, 25, 26}));
}

TEST_F(ConsoleTest, TabCompletesASingleCandidate) {
  struct Case {
    std::string typed, line, logged;
  };
  const Case cases[] = {
      {"quit", "quit", ""},
      {"qu", "quit", ""},
      {"say", "say ", "say <string>"},
      {"rcon_p", "rcon_password ", "rcon_password <password>"},
      {"followl", "followleader", ""},
  };
  for (const Case& c : cases) {
    ConsoleLine = c.typed;
    const uint16_t before = Room().LogPos;
    Press(acTab);
    EXPECT_EQ(ConsoleLine, c.line) << c.typed;
    if (c.logged.empty()) {
      EXPECT_EQ(Room().LogPos, before) << c.typed;
    } else {
      EXPECT_EQ(LastLines(2), (std::vector<std::string>{"---------------", c.logged}));
    }
  }
  // No candidate, or an empty line: nothing at all.
  for (const char* typed : {"zzz", "quitx", ""}) {
    ConsoleLine = typed;
    const uint16_t before = Room().LogPos;
    Press(acTab);
    EXPECT_EQ(ConsoleLine, typed);
    EXPECT_EQ(Room().LogPos, before);
  }
  EXPECT_EQ(CompletionMatches("rcon").size(), 24u);  // "rcon_password" too
  EXPECT_EQ(CompletionMatches("callvote").front(), 2);
}

TEST_F(ConsoleTest, HistoryStoresOnceAndStepsOverEmptyEntries) {
  Execute("showplayersid");
  Execute("showplayersid");
  EXPECT_FALSE(ShowPlayerIds);  // toggled twice
  EXPECT_EQ(HistoryWritePos, 1);
  EXPECT_EQ(ConsoleLine, "");
  Press(acMenuUp);
  EXPECT_EQ(ConsoleLine, "showplayersid");
  Press(acMenuUp);  // every other entry is empty: back to the writing point
  EXPECT_EQ(ConsoleLine, "");
  EXPECT_EQ(HistoryBrowsePos, HistoryWritePos);
  Press(acMenuDown);
  EXPECT_EQ(ConsoleLine, "showplayersid");

  Execute("say a");
  Execute("say b");
  Execute("say a");  // differs from the line just before: stored again
  EXPECT_EQ(HistoryWritePos, 4);
  Press(acMenuUp);
  EXPECT_EQ(ConsoleLine, "say a");
  Press(acMenuUp);
  EXPECT_EQ(ConsoleLine, "say b");
  // Typing puts the browse position back at the writing point.
  Type("x");
  EXPECT_EQ(ConsoleLine, "say bx");
  EXPECT_EQ(HistoryBrowsePos, HistoryWritePos);
  // A held Up neither steps again nor types.
  ActionState[acMenuUp] = 5;
  Type("y");
  ActionState[acMenuUp] = 0;
  EXPECT_EQ(ConsoleLine, "say bx");
  // An empty line is run but never stored.
  Execute("");
  EXPECT_EQ(HistoryWritePos, 4);
}

TEST_F(ConsoleTest, HistoryWrapsAfterPosition250) {
  for (int i = 0; i < 252; i++) Execute("say " + std::to_string(i));
  EXPECT_EQ(HistoryWritePos, 1);
  EXPECT_EQ(ConsoleHistory[0], "say 251");
  EXPECT_EQ(ConsoleHistory[250], "say 250");
  Press(acMenuUp);
  EXPECT_EQ(ConsoleLine, "say 251");
  Press(acMenuUp);
  EXPECT_EQ(ConsoleLine, "say 250");
}

TEST_F(ConsoleTest, ScrollKeysAndTabHoldTakeTheFrame) {
  ConsoleScroll = 245;
  ActionState[acConsoleDown] = 1;
  ConsoleInput();
  EXPECT_EQ(ConsoleScroll, 250);
  ActionState[acConsoleDown] = 0;
  for (int i = 0; i < 30; i++) Press(acConsoleUp);
  EXPECT_EQ(ConsoleScroll, 0);
  ActionState[acTab] = 3;
  Type("abc");
  EXPECT_EQ(ConsoleLine, "");
}

TEST_F(ConsoleTest, UnknownLinesGoToTheServerOnlyWhenJoined) {
  Execute("rcon kick 3");
  EXPECT_EQ(Room().Log[Room().LogPos].Text, UnknownCommandText);
  EXPECT_EQ(LastColor(), 7);
  // Local-game commands need a local game.
  Execute("fraglimit 50");
  EXPECT_EQ(Room().FragLimit, 0);
  EXPECT_EQ(Room().Log[Room().LogPos].Text, UnknownCommandText);

  ASSERT_TRUE(InitNet());
  ConnState = 2;
  BotmatchRunning = true;  // a connection wins over a local game
  const uint16_t before = Room().LogPos;
  Execute("fraglimit 50");
  EXPECT_EQ(Room().FragLimit, 0);
  EXPECT_EQ(Room().LogPos, before);
  const uint8_t* data = PacketBuffer->data;
  EXPECT_EQ(data[0], MsgCommand);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 2), data[1]), "fraglimit 50");
  // The password is kept for the connect request and also sent on.
  Execute("rcon_password  s3cret");
  EXPECT_EQ(OfferedRconPassword, "s3cret");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 2), data[1]), "rcon_password  s3cret");
}

TEST_F(ConsoleTest, LocalGameCommandsChangeTheRoom) {
  BotmatchRunning = true;
  Execute("fraglimit 50");
  EXPECT_EQ(Room().FragLimit, 50);
  EXPECT_EQ(Room().Log[Room().LogPos].Text, "fraglimit=50");
  EXPECT_EQ(LastColor(), 8);
  Execute("fraglimit 40000");
  EXPECT_EQ(Room().FragLimit, 0);  // 40000 wraps to a negative 16-bit value, clamped to 0
  Execute("timelimit 300");
  EXPECT_EQ(Room().TimeLimit, 44);
  EXPECT_EQ(Room().Log[Room().LogPos].Text, "timelimit=44");
  Execute("timelimit 99");
  EXPECT_EQ(Room().TimeLimit, 60);
  Execute("flags TI");
  EXPECT_EQ(Room().Flags, uint32_t(rfTeams | rfInstagib));
  Execute("resettime 2");
  EXPECT_EQ(Room().ResetTime, 300);
  Execute("deathtime abc");
  EXPECT_EQ(Room().DeathTime, 0);
  // A missing value word changes nothing and is still handled.
  const uint16_t before = Room().LogPos;
  Execute("fraglimit");
  EXPECT_EQ(Room().FragLimit, 0);
  EXPECT_EQ(Room().LogPos, before);
  EXPECT_TRUE(RunClientCommand("   "));
  EXPECT_FALSE(RunClientCommand("Fraglimit 5"));  // case-sensitive
  EXPECT_FALSE(RunClientCommand("maplistshow"));
}

TEST_F(ConsoleTest, SayAndClientCommands) {
  BotmatchRunning = true;
  Execute("  say   hello    world ");
  EXPECT_EQ(Room().Log[Room().LogPos].Text, "hello world");
  EXPECT_EQ(LastColor(), 2);
  Execute("say");
  EXPECT_EQ(Room().Log[Room().LogPos].Text, "");
  EXPECT_EQ(LastColor(), 2);

  ConsoleOpen = true;
  Execute("followkiller");
  EXPECT_EQ(FollowMode, 1);
  EXPECT_FALSE(ConsoleOpen);
  Execute("followleader");
  EXPECT_EQ(FollowMode, 2);
  EXPECT_FALSE(ConsoleOpen);
  Execute("quit");
  EXPECT_FALSE(ClientRunning);
}

TEST_F(ConsoleTest, ChatLineAndChatKeys) {
  BotmatchRunning = true;
  ChatOpen = true;
  TypedText = "gg & = '" + std::string(300, 'x');
  ChatLineInput();
  TypedText.clear();
  EXPECT_EQ(ChatLine.size(), 200u);
  EXPECT_EQ(ChatLine.substr(0, 6), "gg   x");
  ActionState[acReturn] = 1;
  ChatLineInput();
  ActionState[acReturn] = 0;
  EXPECT_FALSE(ChatOpen);
  EXPECT_EQ(ChatLine, "");
  EXPECT_EQ(Room().Log[Room().LogPos].Text.size(), 200u);

  ChatStr[2] = "third";
  ChatStr[3] = "fourth";
  ActionState[acChatMessage1 + 2] = 1;
  ActionState[acChatMessage1 + 3] = 1;
  ChatKeys();
  EXPECT_EQ(Room().Log[Room().LogPos].Text, "third");
  EXPECT_NE(Room().Log[(Room().LogPos + LogSize - 1) % LogSize].Text, "fourth");
}

TEST_F(ConsoleTest, PasteIntoTheCommandLineIsCutAt200) {
  TypedText = std::string(300, 'a');
  ConsoleInput();
  EXPECT_EQ(ConsoleLine.size(), 200u);
}

TEST_F(ConsoleTest, PasswordsAreMaskedBeforeWrapping) {
  EXPECT_EQ(MaskPassword("rcon_password abc"), "rcon_password ***");
  EXPECT_EQ(MaskPassword("rcon_password"), "rcon_password");
  EXPECT_EQ(MaskPassword("say rcon_password abc"), "say rcon_password abc");
  EXPECT_EQ(WrapLine("", 100), std::vector<std::string>{""});
  EXPECT_EQ(WrapLine("abcde", 2), (std::vector<std::string>{"ab", "cd", "e"}));

  AddLogMessage(Room(), 7, "rcon_password " + std::string(150, 'p'));
  ConsoleScroll = 249;  // 250 empty lines lie before the newest, less one
  const std::vector<TLogPiece> pieces = ConsolePieces(Room(), ConsoleScroll);
  ASSERT_EQ(pieces.size(), 3u);  // the last empty line and the two pieces
  EXPECT_EQ(pieces[1].Text, "rcon_password " + std::string(86, '*'));
  EXPECT_EQ(pieces[2].Text, std::string(64, '*'));
  EXPECT_EQ(pieces[2].Color, 7);
}

TEST_F(ConsoleTest, ConsoleAndRecentLines) {
  for (int i = 1; i <= 5; i++) AddLogMessage(Room(), 1, "line " + std::to_string(i));
  EXPECT_EQ(MessageTimer, 479);
  std::vector<TLogPiece> recent = RecentPieces(Room());
  ASSERT_EQ(recent.size(), 4u);
  EXPECT_EQ(recent[0].Text, "line 5");
  EXPECT_EQ(recent[3].Text, "line 2");

  std::vector<TLogPiece> console = ConsolePieces(Room(), 250);
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0].Text, "line 5");
  // Scrolled to the top, the list stops at the lines that fit above the panel.
  EXPECT_EQ(LogLineLimit(), 51);
  console = ConsolePieces(Room(), 0);
  EXPECT_EQ(int(console.size()), LogLineLimit());
  EXPECT_EQ(console[0].Text, "");
}

}  // namespace

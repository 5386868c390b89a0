/*
 * Tests the client menu without a window: each test resets client, session, room, world and menu
 * state, installs the menu hooks and builds the list, then drives MenuInput with simulated key
 * presses and typed text. It checks the parallel arrays MenuCaptions, MenuValues and MenuIds, the
 * cursor and scroll position, and the settings the menu writes. Free functions stand in for client
 * hooks and record sounds, played demos, demo list entries and stop reasons in file-scope globals.
 * A derived fixture starts a real server on a loopback UDP port with a two-room config and steps
 * the session alongside the menu. Room row text is checked against fixed-width columns.
 */
#include "client/menu.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "client/render/video.h"
#include "common/hooks.h"
#include "common/net/client_discovery.h"
#include "common/net/client_session.h"
#include "common/net/packet.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "temp_dir.h"
#include "test_process.h"

namespace {

// SetUp resets this to zero; only sounds named "snd_mmove" are counted, and the cursor test
// expects more than five after its moves.
int MoveSounds = 0;
void CountSound(const char* name) {
  if (std::string(name) == "snd_mmove") MoveSounds++;
}

// Holds the last name passed to the PlayDemo hook; SetUp does not reset it, so only one test may
// depend on it.
std::string PlayedDemo;
void RecordPlayDemo(const std::string& name) {
  PlayedDemo = name;
}

const char* const DemoNames[] = {"C_one_map.krvd", "C_two_map.krvd"};
// Demo list hook: indices 0 and 1 yield the two names with sizes "1234" and "99", and any other
// index returns false, so the menu shows exactly the two demo rows the demo test checks.
bool TwoDemos(int index, std::string* name, std::string* size) {
  if (index < 0 || index > 1) return false;
  *name = DemoNames[index];
  *size = index == 0 ? "1234" : "99";
  return true;
}

// Starts as "none" so a changed value shows that the StopDemo hook ran and what reason it was
// given.
std::string StopReason = "none";
void RecordStopDemo(TRoom&, const std::string& reason, bool) {
  StopReason = reason;
}

class MenuTest : public ::testing::Test {
 protected:
  // Every shared global is reset before the hooks are installed, and BuildMenu runs last, after
  // ClientRoom() and ResetClientWorld(), so each test starts from a list built on default
  // settings.
  void SetUp() override {
    ResetInput();
    InstallDefaultBindings();
    ResetConfigDefaults();
    ResetVideoState();
    ResetClientState();
    ResetClientHooks();
    ResetSession();
    ResetHooks();
    ResetRoomSteps();
    ResetWorld();
    ResetMaps();
    ResetMessageLog();
    ResetMenu();
    Hooks.isClient = true;
    Hooks.AddLogMessage = AddLogMessage;
    LocalGameSettings = TLocalGameSettings{};
    SearchLocalServer = false;
    InstallMenuHooks();
    // Assigned after InstallMenuHooks, so this counter is the listener sound hook in force during
    // the test.
    ClientHooks.PlayListenerSound = CountSound;
    MoveSounds = 0;
    ClientRoom();
    ResetClientWorld();
    BuildMenu();
  }
  // Clearing the hooks and room steps keeps function pointers into this file from carrying into
  // the next test; CloseSocket matters for the server fixture, which opens one.
  void TearDown() override {
    CloseSocket();
    ResetClientHooks();
    ResetRoomSteps();
  }

  // One input step with nothing new pressed (typed text as given).
  void Frame(const std::string& typed = "") {
    // The action states advance first so the frame reads as new; the typed text is cleared after
    // MenuInput so it is consumed only once.
    AdvanceActionStates();
    TypedText = typed;
    MenuInput();
    TypedText.clear();
  }
  // A key pressed in one frame and released in the next.
  void Press(SDL_Keycode key) {
    // Press and release fall in separate frames, so MenuInput sees one fresh press followed by a
    // frame with the key up, as a real keystroke would give.
    AdvanceActionStates();
    InputPress(uint32_t(key), true, dvKeyboard);
    MenuInput();
    AdvanceActionStates();
    InputPress(uint32_t(key), false, dvKeyboard);
    MenuInput();
  }
  // Sets the cursor directly, so no move is made, no sound plays and unselectable lines are not
  // skipped; a missing caption fails the test.
  void Select(const std::string& caption) {
    const int i = MenuFind(caption);
    ASSERT_GE(i, 0) << caption;
    MenuCursor = int16_t(i);
  }
  // A missing caption returns a marker string instead of indexing out of range, so the failing
  // EXPECT names the caption.
  std::string Value(const std::string& caption) {
    const int i = MenuFind(caption);
    return i < 0 ? "<missing " + caption + ">" : MenuValues[i];
  }
  int Id(const std::string& caption) {
    const int i = MenuFind(caption);
    return i < 0 ? -1 : MenuIds[i];
  }
  // The index reached by n selectable lines from start (counted independently).
  int SelectableAfter(int start, int n) {
    // Counts only lines MenuSelectable accepts; for example SelectableAfter(0, 11) from the header
    // gives the index of the eleventh selectable line. If fewer remain, the last one found is
    // returned, and start itself when none remain.
    int at = start;
    for (int i = start + 1; i < MenuCount && n > 0; i++)
      if (MenuSelectable(MenuIds[i])) {
        at = i;
        n--;
      }
    return at;
  }
};

TEST_F(MenuTest, ListShowsEveryLineWithCurrentValuesAndLocks) {
  // One expected line: its caption, its shown value (null skips the value check) and its id.
  struct TLine {
    const char* Caption;
    const char* Value;
    int Id;
  };
  // In list order; the socket is not on the LAN port and nothing is connected.
  const TLine lines[] = {
      {"Multiplayer", "", 253},
      {"Search for local server", "NO", 42},
      {"Server address", "127.0.0.1:35700", 5},
      {"Ping", nullptr, 51},  // the session owns its text
      {"Disconnect", "", 45},
      {"Start botmatch", "", 27},
      {"Map", "sd1.default", 28},
      {"Team damage", "NO", 42},
      {"Item respawn", "YES", 43},
      {"Weapon stay", "YES", 44},
      {"Bot skill(1-100)", "50", 96},
      {"Officers bots", "0", 36},
      {"Team/skin", "SS", 8},
      {"Volume", "50", 9},
      {"Window resolution (width)", "800", 97},
      {"Apply window resolution", "", 45},
      {"Raycasting resolution", "640x480", 76},
      {"Max corpses", "129", 81},
      {"Network update", "Every 2nd tick(30/sec)", 56},
      {"Attack/Respawn", "Mouse left button", 13},
      {"Move forward", "W", 14},
      {"Next weapon", "Mouse wheel down", 39},
      {"Chat message 5 key", "F5", 70},
      {"Vote no", "PageDown", 91},
      {"Show console", "`", 57},
      {"Skip forward", "Right", 88},
      {"Reset playback", "", 2},
      {"Map editor", "", 54},
      {"Quit", "", 1},
  };
  // Each caption must sit after the previous one, so the loop checks list order as well as values;
  // ASSERT stops the test before a -1 index is used.
  int last = -1;
  for (const TLine& l : lines) {
    SCOPED_TRACE(l.Caption);
    const int i = MenuFind(l.Caption);
    ASSERT_GT(i, last);
    if (l.Value) {
      EXPECT_EQ(MenuValues[i], l.Value);
    }
    EXPECT_EQ(MenuIds[i], l.Id);
    last = i;
  }
  // Without a room list or a demo hook, neither block is built and both start indices stay at -1.
  EXPECT_EQ(MenuIds.back(), miQuit);
  EXPECT_EQ(MenuCount, int(MenuIds.size()));
  EXPECT_EQ(RoomRowsStart, -1);
  EXPECT_EQ(DemoRowsStart, -1);
  // The separator after the bot counts turns into a selectable locked line.
  BotmatchRunning = true;
  BuildMenu();
  EXPECT_EQ(MenuCaptions[MenuFind("Officers bots") + 1], "");
  EXPECT_EQ(MenuIds[MenuFind("Officers bots") + 1], miLocked);
  EXPECT_EQ(Id("Map"), miLocked);
  EXPECT_EQ(Id("Teams"), miLocked);
  EXPECT_EQ(MenuFind("Start botmatch"), -1);
  EXPECT_EQ(Id("Stop botmatch"), miStartBotmatch);
  EXPECT_EQ(Id("Map editor"), miLockedAction);
}

TEST_F(MenuTest, HomeEndAndMovesSkipUnselectableLines) {
  Select("Quit");
  // Home is the only way to reach index 0, the header; Up from the first selectable line stays
  // where it is.
  Press(SDLK_HOME);
  EXPECT_EQ(MenuCursor, 0);
  EXPECT_EQ(MenuTop, 0);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Multiplayer");
  // Up from the first selectable line stays; the header is reached only by Home.
  Press(SDLK_DOWN);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Search for local server");
  Press(SDLK_UP);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Search for local server");
  // Server name, Ping, the locked Disconnect, the status and the header are skipped.
  Select("Update rooms list");
  Press(SDLK_DOWN);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Start botmatch");
  MenuMove(-1);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Update rooms list");

  Press(SDLK_END);
  EXPECT_EQ(MenuCursor, MenuCount - 1);
  // With the cursor on the last line, the window's top line sits MenuVisibleLines above it.
  EXPECT_EQ(MenuTop, MenuCount - 1 - MenuVisibleLines);
  Press(SDLK_HOME);
  Press(SDLK_PAGEDOWN);
  // PageDown moves by MenuVisibleLines selectable lines, not raw rows, and the top follows to keep
  // the cursor on the bottom visible line.
  EXPECT_EQ(MenuCursor, SelectableAfter(0, MenuVisibleLines));
  EXPECT_EQ(MenuTop, MenuCursor - MenuVisibleLines);
  Press(SDLK_PAGEUP);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Search for local server");
  EXPECT_EQ(MenuTop, MenuCursor);
  // Each cursor move plays the move sound, and this test makes more than five moves.
  EXPECT_GT(MoveSounds, 5);
}

TEST_F(MenuTest, HeldDownRepeatsEveryFrameAfterHalfASecond) {
  Press(SDLK_HOME);
  // Down is pressed in state 1 and held through states 2 to 40; repeats fall on states 31 to 40,
  // so 1 + 10 = 11 moves.
  AdvanceActionStates();
  InputPress(SDLK_DOWN, true, dvKeyboard);
  MenuInput();
  for (int f = 2; f <= 40; f++) Frame();  // states 2..40: repeats at 31..40
  EXPECT_EQ(MenuCursor, SelectableAfter(0, 11));
}

TEST_F(MenuTest, ItemRespawnOffForcesAndLocksWeaponStay) {
  // Weapon stay starts at YES; Right turns it to NO before Item respawn is switched off.
  Select("Weapon stay");
  Press(SDLK_RIGHT);
  EXPECT_EQ(Value("Weapon stay"), "NO");
  Select("Item respawn");
  Press(SDLK_RETURN);
  // With respawn off, Weapon stay shows YES and is locked, but the stored setting keeps its false
  // value; Left on Item respawn turns respawn back on and restores NO.
  EXPECT_FALSE(LocalGameSettings.ItemRespawn);
  EXPECT_EQ(Value("Weapon stay"), "YES");
  EXPECT_EQ(Id("Weapon stay"), miLocked);
  Select("Weapon stay");
  Press(SDLK_RIGHT);  // locked: no change
  EXPECT_FALSE(LocalGameSettings.WeaponStay);
  Select("Item respawn");
  Press(SDLK_LEFT);
  EXPECT_EQ(Value("Weapon stay"), "NO");
  EXPECT_EQ(Id("Weapon stay"), miWeaponStay);

  // Team damage stays locked until Teams is on, and Instagib locks both respawn lines.
  EXPECT_EQ(Id("Team damage"), miLocked);
  Select("Teams");
  Press(SDLK_RIGHT);
  EXPECT_EQ(Id("Team damage"), miTeamDamage);
  Select("Instagib");
  Press(SDLK_RIGHT);
  EXPECT_EQ(Id("Item respawn"), miLocked);
  EXPECT_EQ(Id("Weapon stay"), miLocked);
}

TEST_F(MenuTest, ValuesStepWithinTheirRanges) {
  // Two map entries give the Map line names to step through.
  AddMapEntry("aa");
  AddMapEntry("bb");
  struct TCase {
    const char* Caption;
    SDL_Keycode Key;
    int Presses;
    const char* Expected;
  };
  // The cases run in order on shared state: Fraglimit goes to 0, then up three to 3, and Enter
  // leaves it there. Max corpses starts at 129, its top, and two Left presses reach 119. Timelimit
  // stops at 60 and Bot skill at 100.
  const TCase cases[] = {
      {"Fraglimit", SDLK_LEFT, 1, "0"},
      {"Fraglimit", SDLK_RIGHT, 3, "3"},
      {"Fraglimit", SDLK_RETURN, 1, "3"},  // Enter does not step
      {"Timelimit", SDLK_RIGHT, 70, "60"},
      {"Bot skill(1-100)", SDLK_RIGHT, 60, "100"},
      {"SS bots", SDLK_RIGHT, 2, "2"},
      {"Team/skin", SDLK_RIGHT, 5, "Officers"},
      {"Volume", SDLK_LEFT, 3, "47"},
      {"Mouse speed(1-500)", SDLK_LEFT, 60, "1"},
      {"Max corpses", SDLK_RIGHT, 1, "129"},
      {"Max corpses", SDLK_LEFT, 2, "119"},
      {"Max corpses", SDLK_LEFT, 30, "0"},
      {"HUD scale(%)", SDLK_LEFT, 3, "85"},
      {"HUD scale(%)", SDLK_LEFT, 20, "50"},
      {"Map", SDLK_LEFT, 1, "bb"},
      {"Map", SDLK_RIGHT, 2, "aa"},
      {"Camera height", SDLK_RETURN, 1, "new"},
      {"Show FPS", SDLK_LEFT, 1, "NO"},
      {"Network update", SDLK_RIGHT, 1, "Every tick(60/sec)"},
  };
  for (const TCase& c : cases) {
    // Captions repeat across cases, so the trace names the press count as well.
    SCOPED_TRACE(std::string(c.Caption) + " x" + std::to_string(c.Presses));
    Select(c.Caption);
    for (int i = 0; i < c.Presses; i++) Press(c.Key);
    EXPECT_EQ(Value(c.Caption), c.Expected);
  }
  // The volume of 47 shown on the line is stored as a gain of 0.47.
  EXPECT_FLOAT_EQ(SoundGain, 0.47f);
  EXPECT_FLOAT_EQ(CamH, 0.7f);
  EXPECT_EQ(MaxCorpses, -1);
  EXPECT_EQ(LocalGameSettings.BotsPerTeam[0], 2);
}

TEST_F(MenuTest, WidthFieldKeepsDigitsAndCommitsClamped) {
  // Enter starts editing (MenuEditIndex becomes the cursor), and three Backspaces clear "800"
  // rather than leaving the menu.
  Select("Window resolution (width)");
  Press(SDLK_RETURN);
  EXPECT_EQ(MenuEditIndex, MenuCursor);
  for (int i = 0; i < 3; i++) Press(SDLK_BACKSPACE);
  EXPECT_EQ(ClientMode, cmMenu);  // Backspace edits instead of leaving
  // Only digits are kept: "12a3" becomes "123", and a further "45678" stops at six characters.
  Frame("12a3");
  EXPECT_EQ(Value("Window resolution (width)"), "123");
  Frame("45678");  // six characters at most
  EXPECT_EQ(Value("Window resolution (width)"), "123456");
  Press(SDLK_UP);  // other keys are ignored while editing
  EXPECT_EQ(MenuCaptions[MenuCursor], "Window resolution (width)");
  // Committing clamps the value: 123456 becomes 1024, "9" for the height becomes 400, and "123"
  // becomes 640. The Apply line becomes selectable once the field differs.
  Press(SDLK_RETURN);
  EXPECT_EQ(MenuEditIndex, -1);
  EXPECT_EQ(Value("Window resolution (width)"), "1024");
  EXPECT_EQ(Id("Apply window resolution"), miApplyResolution);

  Select("Window resolution (height)");
  Press(SDLK_RETURN);
  for (int i = 0; i < 3; i++) Press(SDLK_BACKSPACE);
  Frame("9");
  Press(SDLK_ESCAPE);  // commits too
  EXPECT_EQ(Value("Window resolution (height)"), "400");
  Select("Window resolution (width)");
  Press(SDLK_RETURN);
  for (int i = 0; i < 4; i++) Press(SDLK_BACKSPACE);
  Frame("12a3");
  EXPECT_EQ(Value("Window resolution (width)"), "123");
  Press(SDLK_RETURN);
  EXPECT_EQ(ResFieldW, "640");
  EXPECT_EQ(VidW, 800);  // only "Apply window resolution" changes the window
}

TEST_F(MenuTest, EscapeWhileTypingANameKeepsIt) {
  PlayerName = "Old";
  Select("Name");
  Press(SDLK_RETURN);
  for (int i = 0; i < 3; i++) Press(SDLK_BACKSPACE);
  // Typed '=', '&' and '\'' are dropped, and Escape keeps the edited name instead of restoring
  // "Old".
  Frame("New=Name&That's long");  // '=', '&' and '\'' are never typed
  Press(SDLK_ESCAPE);
  EXPECT_EQ(PlayerName, "NewNameThats long");
  EXPECT_EQ(MenuEditIndex, -1);
  EXPECT_EQ(ClientMode, cmMenu);
}

TEST_F(MenuTest, CapturedKeyIsTakenFromItsOldHolder) {
  Select("Move forward");
  Press(SDLK_RETURN);
  EXPECT_EQ(MenuEditIndex, MenuCursor);
  Press(SDLK_a);
  EXPECT_EQ(MenuEditIndex, -1);
  EXPECT_EQ(Value("Move forward"), "A");
  EXPECT_EQ(Value("Strafe left"), "???");

  // Escape cancels the capture: it can never be bound.
  Select("Vote yes");
  Press(SDLK_RETURN);
  Press(SDLK_ESCAPE);
  EXPECT_EQ(MenuEditIndex, -1);
  EXPECT_EQ(Value("Vote yes"), "PageUp");
  EXPECT_EQ(ClientMode, cmMenu);

  // Another group keeps its own binding of the same key.
  Select("Skip forward");
  Press(SDLK_RETURN);
  Press(SDLK_d);
  EXPECT_EQ(Value("Skip forward"), "D");
  EXPECT_EQ(Value("Strafe right"), "D");

  Select("Vote no");
  // Delete unbinds a binding line; on a value line it does nothing.
  Press(SDLK_DELETE);
  EXPECT_EQ(Value("Vote no"), "???");
  Select("Volume");
  Press(SDLK_DELETE);  // not a binding line: nothing
  EXPECT_EQ(Value("Volume"), "50");
}

TEST_F(MenuTest, EscapeLeavesOnlyWhenThereIsAGame) {
  // Without a game, Escape and Backspace keep the menu open.
  Press(SDLK_ESCAPE);
  EXPECT_EQ(ClientMode, cmMenu);
  Press(SDLK_BACKSPACE);
  EXPECT_EQ(ClientMode, cmMenu);

  Select("Map editor");
  Press(SDLK_RIGHT);
  EXPECT_EQ(ClientMode, cmEditor);
  ClientMode = cmMenu;

  Select("Start botmatch");
  Press(SDLK_RETURN);
  ASSERT_TRUE(BotmatchRunning);
  EXPECT_EQ(ClientMode, cmGame);
  EXPECT_NE(OwnSlot, 0);
  // A botmatch started on defaults sets only the item respawn and weapon stay room flags.
  EXPECT_EQ(ClientRoom().Flags, uint32_t(rfItemRespawn | rfWeaponStay));
  ClientMode = cmMenu;
  Frame();
  EXPECT_EQ(Id("Map editor"), miLockedAction);
  // Once a botmatch runs, Backspace returns to the game.
  Press(SDLK_BACKSPACE);
  EXPECT_EQ(ClientMode, cmGame);
  ClientMode = cmMenu;
  Select("Stop botmatch");
  Press(SDLK_RETURN);
  EXPECT_FALSE(BotmatchRunning);
  EXPECT_EQ(ClientMode, cmMenu);
  EXPECT_EQ(Id("Start botmatch"), miStartBotmatch);
}

TEST_F(MenuTest, DemoListRowsPlayAndResetPlayback) {
  // Naming the second demo in the room marks its row as playing; DemoWanted is set so the test can
  // see Reset playback clear it to 0.
  ClientHooks.DemoListEntry = TwoDemos;
  ClientHooks.PlayDemo = RecordPlayDemo;
  RoomSteps.StopDemo = RecordStopDemo;
  ClientRoom().DemoFileName = DemoNames[1];
  ClientRoom().DemoWanted = 2;
  Frame();
  ASSERT_GT(DemoRowsStart, 0);
  EXPECT_EQ(MenuCaptions[DemoRowsStart - 1], "NAME");
  EXPECT_EQ(MenuValues[DemoRowsStart - 1], "SIZE");
  EXPECT_EQ(MenuIds[DemoRowsStart - 1], miListHeader);
  EXPECT_EQ(MenuValues[DemoRowsStart], "1234");
  EXPECT_EQ(MenuIds[DemoRowsStart], miDemoRow);
  EXPECT_EQ(MenuIds[DemoRowsStart + 1], miPlayingDemoRow);
  EXPECT_EQ(MenuIds[DemoRowsStart + 2], miSeparator);

  MenuCursor = DemoRowsStart;
  Press(SDLK_RETURN);
  EXPECT_EQ(PlayedDemo, DemoNames[0]);
  Select("Reset playback");
  Press(SDLK_RETURN);
  EXPECT_EQ(StopReason, "menu reset");
  EXPECT_EQ(ClientRoom().DemoWanted, 0);
  EXPECT_EQ(Id("Reset playback"), miInactive);
}

TEST_F(MenuTest, ShorterListPullsTheCursorBack) {
  // End on the longer list, then a rebuild without demo rows pulls the cursor back to the new last
  // line.
  ClientHooks.DemoListEntry = TwoDemos;
  Frame();
  Press(SDLK_END);
  ClientHooks.DemoListEntry = nullptr;
  Frame();
  EXPECT_EQ(MenuCursor, MenuCount - 1);
  EXPECT_EQ(MenuCaptions[MenuCursor], "Quit");
}

// Pads or cuts text to exactly width characters.
std::string Col(const std::string& text, size_t width) {
  // Cuts with substr, then pads with spaces to the width.
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

TEST(MenuRoomRows, FieldsSitInTheirColumnsAndAreCut) {
  // Columns are 3, 17, 10, 8, 8 and 9 wide, 55 in all. Each field is cut one short of its width,
  // so "A very long room" keeps 16 characters and a space. The index is shown one-based: 31 gives
  // "32", and 99 gives "100", cut to "10".
  EXPECT_EQ(RoomHeaderText(), Col("#", 3) + Col("NAME", 17) + Col("MAP", 10) + Col("CLIENTS", 8) +
                                  Col("PLAYERS", 8) + Col("FLAGS", 9));
  TRoomInfo r;
  r.RoomName = "A very long room name indeed";
  r.MapName = "cv_bastion_extra";
  r.ClientCount = 128;
  r.MaxClients = 128;
  r.PlayerCount = 3;
  r.MaxPlayers = 12;
  // Flags print at fixed positions: T third and V sixth give "--T--V--", and the config's RW gives
  // "RW------".
  r.Flags = rfTeams | rfVotes;
  const std::string row = RoomRowText(31, r);
  EXPECT_EQ(row, Col("32", 3) + Col("A very long room", 17) + Col("cv_bastio", 10) +
                     Col("128/128", 8) + Col("3/12", 8) + Col("--T--V--", 9));
  EXPECT_EQ(row.size(), 55u);
  EXPECT_EQ(RoomRowText(99, TRoomInfo{}).substr(0, 3), "10 ");  // cut at width 2
}

// A real server on 127.0.0.1 with two rooms.
class MenuServerTest : public MenuTest {
 protected:
  TTestProcess server;
  // Optional so the directory can be removed in TearDown after the server stops and before the
  // base TearDown runs.
  std::optional<TempDir> scratch;
  std::string dir;
  uint16_t port = 0;

  // Writes a two-room rooms.cfg, starts the server on a free UDP port with -localadvertise 0, and
  // waits for its port banner. It then opens a client socket on port 0, resolves the loopback
  // address, and has the ConnState hook report the session's state.
  void SetUp() override {
    MenuTest::SetUp();
    scratch.emplace("corvane-menu");
    ASSERT_FALSE(scratch->Path().empty());
    dir = scratch->Path();
    std::ofstream cfg(dir + "/rooms.cfg");
    cfg << "servername Menu test\nmaxrooms 2\n"
        << "room 1\nroomname Duel hall\nmaxclients 8\nmaxplayers 4\nflags RW\n"
        << "room 2\nroomname Team arena\nmaxclients 16\nmaxplayers 12\nflags TV\n";
    cfg.close();
    port = FreeUdpPort();
    server = StartProgram({std::string(CORVANE_RUN_DIR) + "/corvane-server", "-port",
                           std::to_string(port), "-localadvertise", "0"},
                          dir);
    ASSERT_TRUE(WaitForOutput(server, "UDP port: "));
    ASSERT_TRUE(InitNet());
    ASSERT_TRUE(OpenSocket(0, true));
    ServerAddress = "127.0.0.1:" + std::to_string(port);
    ResolveServer();
    ClientHooks.ConnState = [] { return ConnState; };
  }
  void TearDown() override {
    // Disconnect runs only when a connection exists; the server stops before its folder is
    // deleted.
    if (ConnState > 0) Disconnect();
    StopProgram(server);
    scratch.reset();
    MenuTest::TearDown();
  }
  // Frames of session and menu until cond holds (at most 1500 of about 2 ms).
  bool FramesUntil(const std::function<bool()>& cond) {
    // At most 1500 rounds with a 2 ms sleep each, so about 3 s plus the time the frames take.
    for (int i = 0; i < 1500; i++) {
      SessionStep();
      Frame();
      if (cond()) return true;
      usleep(2000);
    }
    return false;
  }
};

TEST_F(MenuServerTest, RoomListFillsFromTheServerAndJoinsARoom) {
  Select("Update rooms list");
  Press(SDLK_RETURN);
  // Before any reply arrives, the ping reads "--".
  EXPECT_EQ(Value("Ping"), "--");
  // The server prints its banner before its socket is open, so a first query
  // can go unheard: ask again now and then, as a user would.
  int frames = 0;
  ASSERT_TRUE(FramesUntil([&] {
    // The cursor stays on "Update rooms list", so every hundredth frame Enter sends the query
    // again.
    if (++frames % 100 == 0) Press(SDLK_RETURN);
    return RoomList.size() == 2;
  }));
  EXPECT_EQ(Value("Server name"), "Menu test");
  EXPECT_NE(Value("Ping"), "--");

  const int status = MenuFind("Connection status");
  // Three help lines and the column header sit between the status line and the first room row.
  ASSERT_EQ(RoomRowsStart, status + 5);
  EXPECT_EQ(MenuIds[status + 1], miRoomHelp);
  EXPECT_EQ(MenuValues[status + 1], "R - items respawn, W - weapon stay, I - instagib");
  EXPECT_EQ(MenuValues[status + 3], "O - record demos, S - save game results");
  EXPECT_EQ(MenuCaptions[status + 4], RoomHeaderText());
  // The default map name is cut to nine characters, and 0/8 and 0/4 come from the config's client
  // and player limits.
  EXPECT_EQ(MenuCaptions[RoomRowsStart], Col("1", 3) + Col("Duel hall", 17) + Col("sd1.defau", 10) +
                                             Col("0/8", 8) + Col("0/4", 8) + Col("RW------", 9));
  EXPECT_EQ(MenuCaptions[RoomRowsStart + 1].substr(0, 19), Col("2", 3) + "Team arena      ");
  EXPECT_EQ(MenuIds[RoomRowsStart + 1], miRoomRow);

  // From "Update rooms list" the next selectable line is the first room.
  Press(SDLK_DOWN);
  EXPECT_EQ(MenuCursor, RoomRowsStart);
  Press(SDLK_DOWN);
  Press(SDLK_RETURN);
  // Enter connects at once: ConnState becomes 1, the second row gives JoinRoom 1, and the mode
  // switches to game before the handshake ends.
  EXPECT_EQ(ConnState, 1);
  EXPECT_EQ(JoinRoom, 1);
  EXPECT_EQ(ClientMode, cmGame);
  ClientMode = cmMenu;
  // Once connected, the joined row changes its id and the map editor is locked.
  ASSERT_TRUE(FramesUntil([] { return ConnState == 2; }));
  EXPECT_EQ(Value("Connection status"), "Connected!");
  EXPECT_EQ(MenuIds[RoomRowsStart + 1], miJoinedRoom);
  EXPECT_EQ(Id("Map editor"), miLockedAction);

  Select("Disconnect");
  // Disconnecting resets ConnState to 0 and locks the Disconnect line again.
  Press(SDLK_RETURN);
  EXPECT_EQ(ConnState, 0);
  EXPECT_EQ(Value("Connection status"), "Not connected!");
  EXPECT_EQ(Id("Disconnect"), miLockedAction);
}

}  // namespace

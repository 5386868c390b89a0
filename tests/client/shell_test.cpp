// The client shell driven headless: start-up, the frame loop with injected SDL
// events, hot keys, screens, the message log, shutdown and the config round trip.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/message_log.h"
#include "client/render/draw.h"
#include "client/render/video.h"
#include "client/screenshot.h"
#include "client/start_screen.h"
#include "client_reset.h"
#include "common/hooks.h"
#include "common/sim/world.h"
#include "file_text.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Queues a synthetic key event; the client only sees it inside the next ClientFrame, so tests push
// events first and then run Frame. The state field matches the type, so presses and releases look
// the same as real ones.
void PushKey(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// data1 and data2 carry the new width and height for size events; for other window events they
// stay at the zero defaults.
void PushWindowEvent(uint8_t event, int w = 0, int h = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = w;
  e.window.data2 = h;
  SDL_PushEvent(&e);
}

void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL_strlcpy cuts the UTF-8 text to the fixed event buffer and always terminates it.
  SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
  SDL_PushEvent(&e);
}

void PushWheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // Only the vertical amount is set; the tests read a negative value as a step down and zero as a
  // step up.
  e.wheel.y = y;
  SDL_PushEvent(&e);
}

// Used for events whose payload the client does not read, such as SDL_QUIT.
void PushType(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

// Each test runs in a fresh temporary working folder (dir_), so the config the client writes at
// shutdown lands there and never in a real folder.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dummy video driver and software renderer let the client open a window and read back
    // pixels with no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Clears client globals that an earlier test may have left set.
    ResetClientShell();
    std::error_code ec;
    // The error-code overload keeps an existing link or a missing source from throwing; a failure
    // is ignored and start-up then runs without the pictures.
    fs::create_directory_symlink(fs::path(CORVANE_RUN_DIR) / "graphic", "graphic", ec);
  }
  void TearDown() override {
    // Shutdown only after a successful Start that was not already stopped, so no test shuts down
    // twice.
    if (started_) ClientShutdown();
    ResetClientShell();
  }
  void Start() {
    char prog[] = "corvane";
    char nosound[] = "-nosound";
    char* argv[] = {prog, nosound, nullptr};
    // A failed ASSERT returns from Start only, leaving started_ false so TearDown skips the
    // shutdown.
    ASSERT_TRUE(ClientStartup(2, argv));
    started_ = true;
    Frame();  // takes the window's own start-up events
  }
  void Stop() {
    ClientShutdown();
    started_ = false;
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; i++) ClientFrame(false);
  }
  // Counts pixels of one colour in a rectangle of what was rendered last.
  int CountColour(const SDL_Rect& r, const TColor& c) {
    // One 32-bit value per pixel, with a pitch of r.w*4 bytes per row for RGBA8888. A 600x30
    // rectangle reads 18000 pixels.
    std::vector<uint32_t> px(size_t(r.w) * r.h);
    SDL_RenderReadPixels(Renderer, &r, SDL_PIXELFORMAT_RGBA8888, px.data(), r.w * 4);
    int n = 0;
    // Matches only when the colour's packed Pixel value uses the same RGBA8888 layout.
    for (uint32_t p : px) n += p == c.Pixel;
    return n;
  }
  // The screenshot files in the working folder.
  std::vector<std::string> Screenshots() {
    std::vector<std::string> shots;
    // rfind with position 0 is a prefix test, so only names that begin with the screenshot prefix
    // count.
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().rfind("KRVScrs_", 0) == 0) shots.push_back(e.path());
    return shots;
  }
  // Built before SetUp runs, so the graphic link is made inside the temporary folder; it is
  // destroyed after TearDown, which restores the previous folder.
  TempWorkDir dir_;
  bool started_ = false;
};

TEST_F(ShellTest, StartsOnTheStartScreenDrawnWithTheFontAndQuitsWritingConfig) {
  Start();
  EXPECT_TRUE(ClientRunning);
  EXPECT_EQ(ClientMode, cmMenu);
  EXPECT_EQ(ConnectionStatus, "Not connected!");
  EXPECT_TRUE(Hooks.isClient);
  EXPECT_NE(Window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(Window), "Corvane 3D (v2.38)");
  // The title is yellow text at the top; the navy background fills the border.
  EXPECT_GT(CountColour(SDL_Rect{100, 40, 600, 30}, ColYellow), 50);
  // The 10x10 corner has 100 pixels, and more than 90 of them must be navy.
  EXPECT_GT(CountColour(SDL_Rect{0, 0, 10, 10}, ColNavy), 90);
  // No config exists before shutdown, so the file checked below comes from ClientShutdown.
  EXPECT_FALSE(fs::exists("config"));
  PushType(SDL_QUIT);
  Frame();
  EXPECT_FALSE(ClientRunning);
  Stop();
  std::string text = ReadFile("config");
  // A match at position 0 means the file starts with the name line; every line ends in CRLF.
  EXPECT_EQ(text.rfind("player_name=BrannPlayer\r\n", 0), 0u);
  EXPECT_NE(text.find("key_s35=96\r\n"), std::string::npos);
}

TEST_F(ShellTest, SecondStartReadsEverySettingBack) {
  const std::string original =
      "player_name=Roundtrip\r\nplayer_team=1\r\nmouse_sens=123\r\nsound_volume=7\r\n"
      "server_addr=192.168.1.9:35701\r\ncamera_height=1\r\nfullscreen=0\r\nnet_fast_update=1\r\n"
      "weapon_switch=0\r\nweapon_antilag=0\r\nsmooth_movement=0\r\nchat_sound=0\r\n"
      "show_fps=0\r\nchat_str1=a1\r\nchat_str2=b2\r\nchat_str3=c3\r\nchat_str4=d4\r\n"
      "chat_str5=e5\r\nrcw=480\r\nshow_time=0\r\nsave_scores=0\r\nmax_corpses=5\r\n"
      "demo_record=0\r\nvid_w=1024\r\nvid_h=768\r\nhud_scale=60\r\nagraph_dir=graphic\r\n"
      "agraph_dir=graphic_x\r\nagraph_dir_cur=graphic_x\r\n";
  std::string bindings;
  for (int a = 1; a <= 35; a++)
    bindings += "key_t" + std::to_string(a) + "=" + std::to_string(a % 4) + "\r\nkey_s" +
                std::to_string(a) + "=" + std::to_string(1000 + a) + "\r\n";
  // Binary mode keeps the CRLF endings exactly as written, so the comparison at the end is byte
  // for byte.
  std::ofstream("config", std::ios::binary) << original + bindings;
  Start();
  EXPECT_EQ(PlayerName, "Roundtrip");
  EXPECT_EQ(MouseSpeed, 123);
  EXPECT_EQ(VidW, 1024);
  EXPECT_EQ(RcW, 480);
  // rch is not in the file; the client derives 360 from rcw=480.
  EXPECT_EQ(RcH, 360);
  EXPECT_EQ(CurrentGraphicsFolder(), "graphic_x");
  EXPECT_EQ(BindCode[17], 1017u);
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(Renderer, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  Stop();
  // The rewrite matches the input exactly, including the duplicate agraph_dir lines and their
  // order.
  EXPECT_EQ(ReadFile("config"), original + bindings);
}

TEST_F(ShellTest, HeldKeyReadsTheFrameCount) {
  Start();
  PushKey(SDLK_w, true);
  for (int n = 1; n <= 5; n++) {
    Frame();
    // While the key is held, the action counts frames held: 1, 2, ... 5.
    EXPECT_EQ(ActionState[acForward], n);
  }
  PushKey(SDLK_w, false);
  Frame();
  // A release shows as -1 for one frame and then drops back to 0.
  EXPECT_EQ(ActionState[acForward], -1);
  Frame();
  EXPECT_EQ(ActionState[acForward], 0);
}

TEST_F(ShellTest, WheelStepReadsOneForExactlyOneFrame) {
  Start();
  PushWheel(-1);
  Frame();
  // One wheel step down sets both the weapon action and the menu action.
  EXPECT_EQ(ActionState[acNextWeapon], 1);
  EXPECT_EQ(ActionState[acMenuWheelDown], 1);
  Frame();
  EXPECT_EQ(ActionState[acNextWeapon], 0);
  PushWheel(0);  // no vertical amount counts as up
  Frame();
  EXPECT_EQ(ActionState[acPrevWeapon], 1);
}

TEST_F(ShellTest, PressAndReleaseInOneFrameReadsMinusOne) {
  Start();
  PushKey(SDLK_w, true);
  PushKey(SDLK_w, false);
  Frame();
  // A press and release in the same frame reads -1 without ever turning positive.
  EXPECT_EQ(ActionState[acForward], -1);
}

TEST_F(ShellTest, FocusLossAndResizeClearTheActions) {
  Start();
  PushKey(SDLK_w, true);
  Frame(3);
  // ASSERT, because the clearing checks below mean nothing unless the key was counted first.
  ASSERT_EQ(ActionState[acForward], 3);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_EQ(ActionState[acForward], 0);
  PushKey(SDLK_s, true);
  // The key and the resize arrive in the same frame, and the resize clears the key.
  PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 1000, 600);
  Frame();
  EXPECT_EQ(ActionState[acBackward], 0);
  EXPECT_EQ(WindowW, 1000);
  // The extra width of the 1000x600 window is letterbox; the viewport stays 800 wide.
  EXPECT_EQ(ViewportW, 800);
  PushWindowEvent(SDL_WINDOWEVENT_MOVED);  // ignored
  PushKey(SDLK_d, true);
  Frame();
  // The ignored move event does not clear the key pushed with it, so it counts 1.
  EXPECT_EQ(ActionState[acStrafeRight], 1);
}

TEST_F(ShellTest, AltMustBeHeldAFrameBeforeReturnTogglesFullscreen) {
  Start();
  PushKey(SDLK_LALT, true);
  PushKey(SDLK_RETURN, true);
  // Alt pressed in the same frame as Return is not yet held, so nothing toggles.
  Frame();
  EXPECT_FALSE(Fullscreen);
  PushKey(SDLK_RETURN, false);
  Frame();
  PushKey(SDLK_RETURN, true);
  // Alt has now been down for more than a frame, so this Return press toggles.
  Frame();
  EXPECT_TRUE(Fullscreen);
  EXPECT_EQ(ActionState[acLeftAlt], 0);  // the hot key clears the actions
  Stop();
  // The new fullscreen state is saved at shutdown.
  EXPECT_NE(ReadFile("config").find("fullscreen=1\r\n"), std::string::npos);
}

TEST_F(ShellTest, TypedCyrillicBecomesWindows1251AndEscapeQuits) {
  Start();
  PushText("\xD0\xB6");  // zhe
  PushText("\xD1\x91");  // io
  PushText("&");         // never allowed in a name
  Frame();
  // The two letters are appended as single bytes and the ampersand is dropped.
  EXPECT_EQ(PlayerName, "BrannPlayer\xE6\xE5");
  // The typed text is consumed within the frame.
  EXPECT_TRUE(TypedText.empty());
  PushKey(SDLK_ESCAPE, true);
  Frame();
  EXPECT_EQ(LastInputName(), "Escape");
  // On the start screen, Escape ends the loop.
  EXPECT_FALSE(ClientRunning);
  Stop();
  EXPECT_NE(ReadFile("config").find("player_name=BrannPlayer\xE6\xE5\r\n"), std::string::npos);
}

TEST_F(ShellTest, PasteIsCutToTheFieldLength) {
  Start();
  PlayerName.clear();
  // 300 characters, far longer than the name field.
  ASSERT_EQ(SDL_SetClipboardText(std::string(300, 'x').c_str()), 0);
  PushKey(SDLK_RCTRL, true);  // right Ctrl acts as left Ctrl
  // Ctrl is held a frame before V, just as Alt must be for the fullscreen key.
  Frame();
  PushKey(SDLK_v, true);
  Frame();
  // The paste is cut to the field's 20 characters.
  EXPECT_EQ(PlayerName, std::string(20, 'x'));
}

TEST_F(ShellTest, ScreenshotHotKeyWritesTheLetterboxedSize) {
  Start();
  SDL_SetWindowSize(Window, 1000, 600);
  // The event is pushed by hand so the client handles it in the next frame.
  PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 1000, 600);
  Frame();
  // The map name holds dots and slashes that must not reach the file name.
  ClientRoom().MapName = "../dm/1";
  PushKey(SDLK_PRINTSCREEN, true);
  Frame();
  std::vector<std::string> shots = Screenshots();
  ASSERT_EQ(shots.size(), 1u);
  // The search starts at index 2 to skip the leading "./" the directory iterator adds, so any ".."
  // found comes from the map name.
  EXPECT_EQ(shots[0].find("..", 2), std::string::npos);
  EXPECT_NE(shots[0].find("_dm_1.png"), std::string::npos);
  SDL_Surface* s = IMG_Load(shots[0].c_str());
  ASSERT_NE(s, nullptr);
  // Only the 800x600 viewport is saved, not the 1000-wide window.
  EXPECT_EQ(s->w, 800);
  EXPECT_EQ(s->h, 600);
  SDL_FreeSurface(s);
  const TRoom& room = ClientRoom();
  // LogPos indexes the newest log entry, which is the notice for the file just saved.
  EXPECT_EQ(room.Log[room.LogPos].Color, 7);
  EXPECT_EQ(room.Log[room.LogPos].Text, fs::path(shots[0]).filename().string() + " saved");
}

TEST_F(ShellTest, ScreenshotOfATallWindowKeepsToTheTruncatedViewport) {
  Start();
  SDL_SetWindowSize(Window, 800, 1000);
  PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 800, 1000);
  Frame();
  ASSERT_EQ(ViewportH, 599);  // one row less than the renderer's own area
  // With no map name, no name part is added to the file name.
  ClientRoom().MapName.clear();
  PushKey(SDLK_PRINTSCREEN, true);
  Frame();
  std::vector<std::string> shots = Screenshots();
  ASSERT_EQ(shots.size(), 1u);
  std::string file = fs::path(shots[0]).filename().string();
  EXPECT_EQ(file.substr(file.find(' ')).find('_'), std::string::npos);  // no name part
  SDL_Surface* s = IMG_Load(shots[0].c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 800);
  // The height follows the 599-row viewport, not the window.
  EXPECT_EQ(s->h, 599);
  SDL_FreeSurface(s);
}

TEST_F(ShellTest, ConsoleTakesTheInputAndBlocksTheScreenshotKey) {
  int consoleCalls = 0;
  // The hook lambda has no captures, so it reaches the local counter through this static pointer.
  static int* calls = &consoleCalls;
  ClientHooks.ConsoleInput = [] { (*calls)++; };
  Start();
  // The backquote key opens the console.
  PushKey(SDLK_BACKQUOTE, true);
  Frame();
  EXPECT_TRUE(ConsoleOpen);
  EXPECT_EQ(consoleCalls, 0);  // the toggle took this frame
  PushKey(SDLK_ESCAPE, true);
  // Both keys arrive while the console is open, so they go to the console hook instead of the
  // shell.
  PushKey(SDLK_PRINTSCREEN, true);
  Frame();
  EXPECT_EQ(consoleCalls, 1);
  EXPECT_TRUE(ClientRunning);  // Escape did not reach the start screen
  EXPECT_EQ(Screenshots(), std::vector<std::string>{});
  PushKey(1105, true);  // Cyrillic io closes it again
  Frame();
  EXPECT_FALSE(ConsoleOpen);
}

TEST_F(ShellTest, LocalGameStandsStillWhileTheMenuIsShown) {
  int ticks = 0;
  static int* counter = &ticks;
  ClientHooks.LocalGameTick = [] { (*counter)++; };
  Start();
  // A bot match is marked as running, but the start screen is still shown.
  BotmatchRunning = true;
  Frame(3);
  // The local game is not ticked while the menu is up.
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(ClientRoom().DemoWanted, 1);  // demo_record is on by default
  // Toggling from the menu enters the game because a bot match is running.
  SetClientMode(cmToggle);
  EXPECT_EQ(ClientMode, cmGame);
  Frame(3);
  // One tick per frame on the game screen.
  EXPECT_EQ(ticks, 3);
  SetClientMode(cmToggle);
  EXPECT_EQ(ClientMode, cmMenu);
  BotmatchRunning = false;
  SetClientMode(cmToggle);
  // With no bot match and no demo playback, the toggle stays on the menu.
  EXPECT_EQ(ClientMode, cmMenu);
  SetClientMode(cmEditor);
  SetClientMode(cmToggle);
  // From the editor, the toggle goes to the menu.
  EXPECT_EQ(ClientMode, cmMenu);
  ClientRoom().DemoWanted = 2;
  SetClientMode(cmToggle);
  // DemoWanted 2 makes the toggle enter the game with no bot match.
  EXPECT_EQ(ClientMode, cmGame);
}

TEST_F(ShellTest, MouseMotionTurnsOnlyOnTheGameScreen) {
  Start();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 40;
  SDL_PushEvent(&e);
  Frame();
  // The same motion is ignored on the menu screen.
  EXPECT_EQ(TurnAmount, 0.0f);
  ClientMode = cmGame;
  SDL_PushEvent(&e);
  Frame();
  // 40 * 50 * 0.0025 = 5.0 units of turn.
  EXPECT_FLOAT_EQ(TurnAmount, 40 * 50 * 0.0025f);
}

// Only an argument exactly equal to the lowercase word counts, at any position.
TEST(ClientCommandLine, OnlyTheExactNoSoundWordCounts) {
  struct Case {
    std::vector<std::string> args;
    bool noSound;
  } cases[] = {
      {{"corvane"}, false},
      {{"corvane", "-nosound"}, true},
      {{"corvane", "-port", "5", "-nosound"}, true},
      {{"corvane", "-NOSOUND"}, false},
      {{"corvane", "nosound"}, false},
  };
  for (const Case& c : cases) {
    // Reset before each case, so a NoSound left by the previous case cannot pass the next one.
    ResetClientState();
    std::vector<char*> argv;
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    ScanClientCommandLine(int(argv.size()), argv.data());
    // The last argument names the failing case in the output.
    EXPECT_EQ(NoSound, c.noSound) << c.args.back();
  }
  ResetClientState();
}

// ---- The message log ----

class MessageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClientShell();
    // Each played sound name is recorded with a trailing semicolon, so the order and the count can
    // be compared as a string.
    ClientHooks.PlayListenerSound = [](const char* name) { Sounds() += std::string(name) + ";"; };
    Sounds().clear();
  }
  void TearDown() override { ResetClientShell(); }
  // A function-local static, because the captureless hook has to reach it without a fixture
  // pointer.
  static std::string& Sounds() {
    static std::string s;
    return s;
  }
};

TEST_F(MessageLogTest, TimerCapsAtFourSeventyNine) {
  TRoom& room = ClientRoom();
  // Each line adds 119 up to a cap: 119, 238, 357, 476, and then 476 + 119 = 595 is held at 479.
  const int16_t expected[5] = {119, 238, 357, 476, 479};
  for (int i = 0; i < 5; i++) {
    AddLogMessage(room, 1, "line");
    EXPECT_EQ(MessageTimer, expected[i]);
  }
  EXPECT_EQ(room.LogCount, 0);  // online the count comes with the server's update
  // LogPos moves one step per line.
  EXPECT_EQ(room.LogPos, 5);
}

TEST_F(MessageLogTest, RingWrapsAndLocalGamesCount) {
  TRoom& room = ClientRoom();
  BotmatchRunning = true;
  // 251 lines wrap the ring back to position 0, where the 251st line (l250) is stored.
  for (int i = 0; i < 251; i++) AddLogMessage(room, 1, "l" + std::to_string(i));
  EXPECT_EQ(room.LogPos, 0);
  EXPECT_EQ(room.Log[0].Text, "l250");
  // In a local game each line is also counted here.
  EXPECT_EQ(room.LogCount, 251);
}

TEST_F(MessageLogTest, RoomSettingLines) {
  TRoom& room = ClientRoom();
  AddLogMessage(room, 8, "fraglimit=25");
  EXPECT_EQ(room.FragLimit, 25);
  // A setting line without '=' is ignored, so the earlier value stays.
  AddLogMessage(room, 8, "fraglimit 30");
  EXPECT_EQ(room.FragLimit, 25);
  // The split is at the first '=', so the value keeps any later '=' signs.
  AddLogMessage(room, 8, "roomname=Big = room");
  EXPECT_EQ(room.RoomName, "Big = room");
  AddLogMessage(room, 8, "maxplayers=300");
  // The value is kept in a byte: 300 & 0xFF = 44.
  EXPECT_EQ(room.MaxPlayers, 300 & 0xFF);
  // Each letter sets one flag and '-' leaves its flag clear; here R, T and S give the three flags
  // expected.
  AddLogMessage(room, 8, "flags=R-T----S");
  EXPECT_EQ(room.Flags, uint32_t(rfItemRespawn | rfTeams | rfSaveResults));
  AddLogMessage(room, 1, "timelimit=9");  // other colours are plain lines
  EXPECT_EQ(room.TimeLimit, 0);
}

TEST_F(MessageLogTest, ScoreLinesAndSounds) {
  TRoom& room = ClientRoom();
  SaveScores = false;
  // A score line always plays its sound; without SaveScores it requests no screenshot.
  AddLogMessage(room, 4, "Red wins");
  EXPECT_FALSE(ScoresShotPending);
  EXPECT_EQ(Sounds(), "snd_score;");
  SaveScores = true;
  AddLogMessage(room, 4, "Blue wins");
  EXPECT_TRUE(ScoresShotPending);
  // With SaveScores, the line's text is kept for the pending screenshot.
  EXPECT_EQ(ScoresShotText, "Blue wins");
  Sounds().clear();
  ChatSound = false;
  // Chat lines play their sound only when ChatSound is on.
  AddLogMessage(room, 2, "hi");
  EXPECT_EQ(Sounds(), "");
  ChatSound = true;
  AddLogMessage(room, 2, "hi");
  EXPECT_EQ(Sounds(), "snd_chat;");
}

TEST_F(MessageLogTest, PlaybackFollowsMatchEndAndStart) {
  TRoom& room = ClientRoom();
  room.DemoWanted = 2;
  room.MatchTicks = 500;
  AddLogMessage(room, 3, "Fraglimit hit");
  // In playback (DemoWanted 2), a match-end line starts the reset timer.
  EXPECT_EQ(room.ResetTimer, 1);
  AddLogMessage(room, 9, "Match restarted");
  EXPECT_EQ(room.ResetTimer, 0);
  // A restart line clears the timer and the match clock.
  EXPECT_EQ(room.MatchTicks, 0u);
}

// ---- The real program ----

int RunClient(const std::string& dir, const char* videoDriver, bool stopWithSignal) {
  // The child changes into the folder and execs the real program; the parent waits and returns its
  // status.
  pid_t pid = fork();
  if (pid == 0) {
    // The codes 97 and 98 tell a failed chdir from a failed exec.
    if (chdir(dir.c_str()) != 0) _exit(97);
    setenv("SDL_VIDEODRIVER", videoDriver, 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string prog = std::string(CORVANE_RUN_DIR) + "/corvane";
    execl(prog.c_str(), prog.c_str(), "-nosound", static_cast<char*>(nullptr));
    _exit(98);
  }
  if (stopWithSignal) {
    // Once the client has opened its UDP socket (the last start-up step) SDL
    // turns SIGTERM into a quit event, so the client shuts down normally.
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    // Polls for up to 600 * 50 ms = 30 s for an open socket among the child's file descriptors.
    for (int i = 0; i < 600; i++) {
      bool socket = false;
      std::error_code ec;
      // The error-code forms keep a descriptor that closes during the scan from throwing.
      for (const auto& e : fs::directory_iterator(fds, ec)) {
        std::string target = fs::read_symlink(e.path(), ec).string();
        if (target.rfind("socket:", 0) == 0) socket = true;
      }
      if (socket) break;
      usleep(50000);
    }
    // A further 200 ms after the socket appears before the signal is sent.
    usleep(200000);
    kill(pid, SIGTERM);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by signal maps to 128 plus the signal number, as a shell reports it; SIGKILL gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ClientProgram, QuitsCleanlyWithItsConfigWrittenAndReadBack) {
  TempWorkDir dir;
  std::error_code ec;
  fs::create_directory_symlink(fs::path(CORVANE_RUN_DIR) / "graphic", "graphic", ec);
  // The config uses bare LF endings; the client writes it back with CRLF.
  std::ofstream("config", std::ios::binary) << "player_name=Outside\nkey_t9=2\nkey_s9=3\n";
  EXPECT_EQ(RunClient(dir.Path(), "dummy", true), 0);
  std::string first = ReadFile("config");
  EXPECT_NE(first.find("player_name=Outside\r\n"), std::string::npos);
  EXPECT_NE(first.find("key_t9=2\r\nkey_s9=3\r\n"), std::string::npos);
  // A setting missing from the input file is written back with its default.
  EXPECT_NE(first.find("agraph_dir_cur=graphic_original_nonazi\r\n"), std::string::npos);
  EXPECT_EQ(RunClient(dir.Path(), "dummy", true), 0);
  // A second run leaves the file exactly as the first run wrote it.
  EXPECT_EQ(ReadFile("config"), first);
}

TEST(ClientProgram, StartUpFailureEndsWithANonZeroStatus) {
  TempWorkDir dir;
  // An unknown video driver makes start-up fail, so there is no socket to wait for and no signal
  // is sent.
  EXPECT_NE(RunClient(dir.Path(), "no_such_video_driver", false), 0);
  // The start-up failure is recorded in out.txt and names SDL_Init.
  EXPECT_NE(ReadFile("out.txt").find("SDL_Init"), std::string::npos);
  // The configuration was loaded before SDL failed, so it is saved.
  EXPECT_TRUE(fs::exists("config"));
}

}  // namespace

// The real client in a real X window (Xvfb), driven only by key presses and
// mouse buttons as a new player would: a botmatch against two Mutants, the
// scoreboard, the console, a rebinding, then a room on a real server on
// 127.0.0.1. Outcomes are read from what the programs write: screenshots,
// the server's console, the saved config and the exit status.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/menu.h"
#include "common/net/client_session.h"
#include "xvfb_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* PlayerNameInTest = "Newbie";
constexpr const char* RconWord = "letmein";

// Down presses from the menu's header line (Home) to the line with caption,
// counted on the same list the client builds; -1 when there is no such line.
int DownsFromHome(const std::string& caption, bool botmatchRunning) {
  ResetClientState();
  ResetSession();
  ResetConfigDefaults();
  InstallDefaultBindings();
  ResetMenu();
  BotmatchRunning = botmatchRunning;
  BuildMenu();
  const int index = MenuFind(caption);
  int downs = 0;
  for (int i = 1; i <= index; i++)
    if (MenuSelectable(MenuIds[i])) downs++;
  ResetClientState();
  ResetMenu();
  return index < 0 ? -1 : downs;
}

// Share of pixels that differ between two pictures of the same size (1 when
// either cannot be read or the sizes differ).
double PixelDifference(const std::string& a, const std::string& b) {
  SDL_Surface* sa = IMG_Load(a.c_str());
  SDL_Surface* sb = IMG_Load(b.c_str());
  double result = 1.0;
  SDL_Surface* ca = sa ? SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_Surface* cb = sb ? SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (ca && cb && ca->w == cb->w && ca->h == cb->h && ca->w > 0 && ca->h > 0) {
    long differ = 0;
    for (int y = 0; y < ca->h; y++) {
      const uint32_t* ra =
          reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(ca->pixels) + y * ca->pitch);
      const uint32_t* rb =
          reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(cb->pixels) + y * cb->pitch);
      for (int x = 0; x < ca->w; x++) differ += (ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF);
    }
    result = double(differ) / (double(ca->w) * ca->h);
  }
  for (SDL_Surface* s : {sa, sb, ca, cb})
    if (s) SDL_FreeSurface(s);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Everything one run owns; the destructor stops every process it started,
// also when an assertion ends the test early.
class NewPlayerRun {
 public:
  ~NewPlayerRun() {
    StopProgram(client_);
    StopProgram(server_);
    StopXvfb(x_);
    KeepPictures();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // The scratch folder: the run folder's data linked in, a config that names
  // the server, and the server's room settings.
  bool MakeFolder(uint16_t serverPort) {
    char tmpl[] = "/tmp/corvane_newplayer_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir_ = tmpl;
    std::error_code ec;
    for (const char* d : {"maps", "graphic", "sounds"})
      fs::create_directory_symlink(fs::path(CORVANE_RUN_DIR) / d, fs::path(dir_) / d, ec);
    // An empty demos folder of its own: nothing recorded here lands in the
    // shared run folder, and the menu's demo list is the same on every run.
    fs::create_directory(fs::path(dir_) / "demos", ec);
    std::ofstream(dir_ + "/config") << "player_name=" << PlayerNameInTest
                                    << "\r\nserver_addr=127.0.0.1:" << serverPort << "\r\n";
    std::ofstream(dir_ + "/rooms_newplayer.cfg")
        << "servername NewPlayerTest\nrcon_password " << RconWord
        << "\nmaxrooms 2\nroom 1\nroomname Arena\nbot_skill 50\nbots_MU 1\n"
           "room 2\nroomname Quiet\n";
    return !ec;
  }

  bool StartDisplay() { return StartXvfb(x_); }

  bool StartServer(uint16_t port) {
    server_ = StartProgram(
        {std::string(CORVANE_RUN_DIR) + "/corvane-server", "-port", std::to_string(port),
         "-localadvertise", "0", "-roomscfg", "rooms_newplayer.cfg"},
        dir_);
    return WaitForOutput(server_, "UDP port", 5000);
  }

  bool StartClient() {
    // Under AddressSanitizer the X11 driver's system libraries (D-Bus) keep
    // allocations until exit; the leak report would turn a clean quit into
    // status 1. The headless tests still check the client's own leaks.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string asanOptions = "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                    (asan && *asan ? ":" : "") + "detect_leaks=0";
    client_ = StartProgram(
        {"/usr/bin/env", "SDL_VIDEODRIVER=x11", "DISPLAY=" + x_.Display(), "ALSOFT_DRIVERS=null",
         asanOptions, std::string(CORVANE_RUN_DIR) + "/corvane"},
        dir_);
    for (int waited = 0; waited < 10000; waited += 100) {
      std::string out;
      if (RunOnDisplay(x_, {"xdotool", "search", "--name", "^Corvane 3D \\(v2\\.38\\)$"}, &out) ==
              0 &&
          !out.empty()) {
        window_ = out.substr(0, out.find('\n'));
        break;
      }
      if (WaitExit(client_, 0) != -1) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window_.empty()) return false;
    // No window manager runs, so the test gives the window the focus and puts
    // the pointer over it (button presses go where the pointer is).
    Xdo({"windowfocus", "--sync", window_});
    Xdo({"mousemove", "--window", window_, "400", "300"});
    Pause(500);
    return true;
  }

  // Each key is held for about four frames, then released for four, so the
  // client sees a separate press for every one even when a frame runs late
  // (a press and release within one frame never reads as just pressed).
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args;
    for (const std::string& k : keys)
      for (const std::string& a :
           {std::string("keydown"), k, std::string("sleep"), std::string("0.07"),
            std::string("keyup"), k, std::string("sleep"), std::string("0.07")})
        args.push_back(a);
    Xdo(args, 2000 + int(keys.size()) * 200);
  }

  void Repeat(const std::string& key, int times) {
    if (times > 0) Keys(std::vector<std::string>(size_t(times), key));
  }

  // Typed text arrives as text events; the pause keeps a following Return
  // out of the frame that takes the last letters (Return would run first).
  void Type(const std::string& text) {
    Xdo({"type", "--delay", "40", text}, 2000 + int(text.size()) * 100);
    Pause(150);
  }

  void Hold(const std::string& what, bool mouse, int ms) {
    Xdo({mouse ? "mousedown" : "keydown", what});
    Pause(ms);
    Xdo({mouse ? "mouseup" : "keyup", what});
  }

  void HoldDown(const std::string& key) { Xdo({"keydown", key}); }
  void Release(const std::string& key) { Xdo({"keyup", key}); }

  // Presses the screenshot key (Print by default) and waits for the client's
  // new KRVScrs_*.png; returns its name, or empty after 3 s.
  std::string GameShot(const std::string& tag) {
    const std::set<std::string> before = Shots();
    Keys({"Print"});
    for (int waited = 0; waited < 3000; waited += 50) {
      for (const std::string& f : Shots())
        if (!before.count(f) && Complete(dir_ + "/" + f)) {
          shotNames_[tag] = f;
          return f;
        }
      Pause(50);
    }
    return "";
  }

  // A picture of the whole X screen, for states the game's own key cannot
  // catch (the console blocks it, and it clears held keys such as Tab).
  std::string ScreenShot(const std::string& tag) {
    const std::string path = dir_ + "/screen_" + tag + ".png";
    RunOnDisplay(x_, {"import", "-window", "root", path}, nullptr, 10000);
    return path;
  }

  std::string ShotPath(const std::string& tag) { return dir_ + "/" + shotNames_[tag]; }

  TTestProcess& Client() { return client_; }
  TTestProcess& Server() { return server_; }
  const std::string& Dir() const { return dir_; }

  // Keeps both programs' pipes drained so neither blocks on a full pipe.
  void Pause(int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (client_.Pid > 0) PollOutput(client_);
      if (server_.Pid > 0) PollOutput(server_);
      if (x_.Proc.Pid > 0) PollOutput(x_.Proc);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  void Xdo(std::vector<std::string> args, int timeoutMs = 5000) {
    args.insert(args.begin(), "xdotool");
    RunOnDisplay(x_, args, nullptr, timeoutMs);
  }

  std::set<std::string> Shots() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("KRVScrs_", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".png")
        names.insert(n);
    }
    return names;
  }

  // The client writes the file in one go; a picture is done once it reads.
  static bool Complete(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s) SDL_FreeSurface(s);
    return s != nullptr;
  }

  // NEWPLAYER_PICTURES=<folder> keeps the pictures for a person to look at.
  void KeepPictures() {
    const char* keep = getenv("NEWPLAYER_PICTURES");
    if (!keep || dir_.empty()) return;
    std::error_code ec;
    fs::create_directories(keep, ec);
    for (const auto& e : fs::directory_iterator(dir_, ec))
      if (e.path().extension() == ".png" || e.path().filename() == "config" ||
          e.path().filename() == "out.txt")
        fs::copy_file(e.path(), fs::path(keep) / e.path().filename(),
                      fs::copy_options::overwrite_existing, ec);
    std::ofstream(fs::path(keep) / "server.txt") << server_.Output;
    std::ofstream(fs::path(keep) / "client.txt") << client_.Output;
  }

  TXvfb x_;
  TTestProcess server_, client_;
  std::string dir_, window_;
  std::map<std::string, std::string> shotNames_;
};

// "key_t1=1" and the like, read from the saved config.
std::string ConfigValue(const std::string& text, const std::string& key) {
  const std::string prefix = key + "=";
  size_t at = text.rfind("\n" + prefix);
  if (at == std::string::npos) {
    if (text.rfind(prefix, 0) != 0) return "";
    at = 0;
  } else {
    at += 1;
  }
  const size_t end = text.find_first_of("\r\n", at);
  return text.substr(at + prefix.size(), end - at - prefix.size());
}

}  // namespace

TEST(NewPlayer, BotmatchConsoleRebindAndServerRoomInARealWindow) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import"})
    if (!HaveProgram(tool))
      GTEST_SKIP() << tool << " is missing: install xvfb, xdotool and imagemagick to run this test";

  // Where each walk through the menu goes, from the list the client builds.
  const int toMutants = DownsFromHome("Mutants bots", false);
  const int toStart = DownsFromHome("Start botmatch", false);
  const int toMoveForward = DownsFromHome("Move forward", true);
  const int toUpdateRooms = DownsFromHome("Update rooms list", false);
  ASSERT_GT(toMutants, 0);
  ASSERT_GT(toStart, 0);
  ASSERT_GT(toMoveForward, 0);
  ASSERT_GT(toUpdateRooms, 0);

  NewPlayerRun run;
  const uint16_t port = FreeUdpPort();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(run.MakeFolder(port));
  ASSERT_TRUE(run.StartDisplay()) << "no free X display came up";
  ASSERT_TRUE(run.StartServer(port)) << run.Server().Output;
  ASSERT_TRUE(run.StartClient()) << "the client window did not appear: " << run.Client().Output;

  // The start menu.
  const std::string menuShot = run.GameShot("menu");
  ASSERT_FALSE(menuShot.empty()) << "the screenshot key wrote no picture";

  // Two Mutants bots (Left first: whatever the count was, it starts from 0).
  run.Keys({"Home"});
  run.Repeat("Down", toMutants);
  run.Repeat("Left", 3);
  run.Repeat("Right", 2);
  run.GameShot("menu_bots");
  run.Keys({"Home"});
  run.Repeat("Down", toStart);
  run.Keys({"Return"});
  run.Pause(300);
  run.Keys({"g"});  // join the game
  run.Pause(1500);
  const std::string gameShot = run.GameShot("game");
  ASSERT_FALSE(gameShot.empty());
  EXPECT_GT(PixelDifference(run.ShotPath("menu"), run.ShotPath("game")), 0.3)
      << "the game screen looks like the menu";

  // Fight: walk ahead and hold fire.
  run.HoldDown("w");
  run.Hold("1", true, 1200);
  run.Release("w");
  run.GameShot("fight");

  // The scoreboard while Tab is held.
  run.HoldDown("Tab");
  run.Pause(300);
  run.ScreenShot("scores");
  run.Release("Tab");
  run.Pause(200);
  run.ScreenShot("no_scores");

  // The console: completion, a bot, the frag limit, and the password the
  // later connection offers for remote administration.
  run.Keys({"grave"});
  run.Type("rcon ma");
  run.Keys({"Tab"});
  run.Pause(200);
  run.ScreenShot("console_completion");
  run.Repeat("BackSpace", 7);
  run.Type("botadd 50 so");
  run.Keys({"Return"});
  run.Type("fraglimit 7");
  run.Keys({"Return"});
  run.Type(std::string("rcon_password ") + RconWord);
  run.Keys({"Return"});
  run.Pause(200);
  run.ScreenShot("console_commands");
  run.Keys({"grave"});
  run.Pause(500);
  run.HoldDown("Tab");
  run.Pause(300);
  run.ScreenShot("scores_after_botadd");
  run.Release("Tab");

  // Back to the menu; "Move forward" takes S from "Move backward".
  run.Keys({"Escape"});
  run.Pause(200);
  run.Keys({"Home"});
  run.Repeat("Down", toMoveForward);
  run.Keys({"Return"});
  run.Keys({"s"});
  run.Pause(200);
  run.GameShot("rebind");
  run.Keys({"Down"});  // brings "Move backward" into view: it shows "???" now
  run.GameShot("rebind_old_holder");

  // The room list of the server on 127.0.0.1, then the first room.
  run.Keys({"Home"});
  run.Repeat("Down", toUpdateRooms);
  run.Keys({"Return"});
  run.Pause(1000);
  run.GameShot("rooms");
  // Everything between "Update rooms list" and the first room row is
  // information only, so one Down reaches it.
  run.Keys({"Down", "Return"});
  const bool connected =
      WaitForOutput(run.Server(), std::string(PlayerNameInTest) + "(127.0.0.1)  connected!", 5000);
  EXPECT_TRUE(connected) << "the server saw no connection:\n" << run.Server().Output;
  run.Pause(1000);
  run.Keys({"g"});
  EXPECT_TRUE(WaitForOutput(run.Server(), "rcon access granted!", 5000)) << run.Server().Output;
  EXPECT_TRUE(WaitForOutput(run.Server(), std::string(PlayerNameInTest) + " joined the game", 5000))
      << run.Server().Output;
  run.Pause(500);
  // The picture's name carries the map the server announced for the room.
  const std::string online = run.GameShot("online");
  const std::string& said = run.Server().Output;
  const size_t mapAt = said.find("Room #1: map: ");
  ASSERT_NE(mapAt, std::string::npos) << said;
  const std::string mapName =
      said.substr(mapAt + 14, said.find_first_of("\r\n", mapAt) - mapAt - 14);
  EXPECT_NE(online.find("_" + mapName + ".png"), std::string::npos) << online << " / " << mapName;
  run.Keys({"grave"});
  run.Type("rcon botadd 50 so");
  run.Keys({"Return"});
  run.Type("rcon fraglimit 9");
  run.Keys({"Return"});
  EXPECT_TRUE(WaitForOutput(run.Server(), "BOT[50] Soldiers", 5000)) << run.Server().Output;
  EXPECT_TRUE(WaitForOutput(run.Server(), "fraglimit=9", 5000)) << run.Server().Output;
  run.Keys({"grave"});

  // Disconnect from the menu: Search, address, update, then "Disconnect".
  run.Keys({"Escape"});
  run.Pause(200);
  run.Keys({"Home"});
  run.Repeat("Down", toUpdateRooms + 1);
  run.Keys({"Return"});
  EXPECT_TRUE(WaitForOutput(run.Server(), "disconnected!", 5000)) << run.Server().Output;

  // Quit from the last line; the config keeps the rebinding.
  run.Keys({"End", "Return"});
  EXPECT_EQ(WaitExit(run.Client(), 5000), 0) << run.Client().Output;
  const std::string config = ReadFile(run.Dir() + "/config");
  EXPECT_EQ(ConfigValue(config, "key_t1"), "1");
  EXPECT_EQ(ConfigValue(config, "key_s1"), std::to_string(SDLK_s));
  EXPECT_EQ(ConfigValue(config, "key_t2"), std::to_string(int(dvTaken)))
      << "the old holder of S should be left unbound";
}

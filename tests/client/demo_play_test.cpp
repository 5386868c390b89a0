// Demo playback in the client: demos recorded by the server's rooms and by the
// client's own loop played to their end through the world step, seeking back,
// pause and single-step, corrupt and missing files, the demo list, and the
// -timedemo run of the real program.
#include "client/demo_play.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "client/timedemo.h"
#include "common/demo/demo_read.h"
#include "common/demo/demo_record.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/random.h"
#include "common/sim/bots.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "temp_dir.h"
#include "test_process.h"

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

namespace {

constexpr uint32_t Localhost = 0x0100007F;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The client's modules as the program installs them, minus the network
// session and the screens (no socket and no window in these tests).
void ClientSetUp() {
  ResetWorld();
  ResetMaps();
  ResetHooks();
  ResetRoomSteps();
  ResetClientHooks();
  ResetConfigDefaults();
  ResetClientState();
  ResetMessageLog();
  ResetSession();
  ResetGameView();
  ResetInput();
  ResetDemoPlay();
  LocalGameSettings = TLocalGameSettings{};
  DemoFolder = "demos/";
  RandomSeed(5);
  InstallPlayHooks();
  Hooks.AddLogMessage = AddLogMessage;
  InstallDemoPlayHooks();
  ClientHooks.SessionStep = nullptr;
  ResetClientWorld();
}

// A server room "arena" (the default map's layout under a name the client
// does not know) with flag O, one idle human and six bots, simulated for
// `ticks` ticks as the server runs it. Returns the demo file's name.
std::string RecordServerMatch(int ticks) {
  ResetWorld();
  ResetMaps();
  ResetHooks();
  ResetRoomSteps();
  RandomSeed(11);
  DemoFolder = "demos/";
  InstallDemoSteps();
  InstallBotSteps();
  Rooms.emplace_back();
  RoomCount = 1;
  TRoom& room = Rooms[0];
  RoomInit(room);
  room.Number = 0;
  room.Flags = rfRecordDemos | rfItemRespawn | rfWeaponStay;
  const int map = AddMapEntry("arena");
  memcpy(Maps[map].Text, Maps[0].Text, MapTextSize);
  LoadMapIntoRoom(room, map);
  MapListAdd(room, "arena");
  room.TeamBotsWanted[0] = 6;
  // Bots join once a human plays.
  JoinToggle(Players[ConnectPlayer(Localhost, 40123, 0, false, false, 0, "Watcher")]);
  std::string name;
  for (int t = 0; t < ticks; t++) {
    SimulationTick();
    if (room.DemoMode == 1) name = room.DemoFileName;
  }
  StopDemo(room, "", true);
  ResetDemoState(room);
  return fs::path(name).filename().string();
}

// One client frame without a window: the input of the game screen (when
// `press` names an action, it is just pressed) and the world step.
void Frame(int press = -1) {
  if (press >= 0) ActionState[press] = 1;
  if (ClientMode == cmGame) GameScreenInput();
  if (press >= 0) ActionState[press] = 0;
  WorldStep();
}

long FilePos() {
  FILE* f = ClientRoom().DemoFile;
  return f ? ftell(f) : -1;
}

// Frames until playback ends (bounded); the number of frames run.
int PlayToEnd(int maxFrames) {
  for (int i = 1; i <= maxFrames; i++) {
    Frame();
    if (ClientRoom().DemoWanted != 2) return i;
  }
  return maxFrames;
}

// Requests playback and runs the frames up to the header (the start pause).
void StartPlaying(const std::string& name) {
  PlayDemo(name);
  for (int i = 0; i < 10 && ClientRoom().DemoWanted == 2 && ClientRoom().DemoMode != 2; i++)
    Frame();
}

bool LogHas(const std::string& text) {
  for (const TLogMessage& m : ClientRoom().Log)
    if (m.Text == text) return true;
  return false;
}

// The bytes of one server recording, made once for the whole program.
const Bytes& ServerDemo() {
  static Bytes bytes;
  if (bytes.empty()) {
    TempWorkDir dir;
    fs::create_directories("demos");
    const std::string name = RecordServerMatch(900);
    bytes = ReadBytes("demos/" + name);
  }
  return bytes;
}

// File offset of the first frame: the header's length.
long HeaderLength(const std::string& path) {
  static TRoom scratch;
  scratch = TRoom{};
  TDemoHeader header;
  long pos = -1;
  if (OpenDemo(scratch, path) == drOk && ReadDemoHeader(scratch, header) == drOk)
    pos = ftell(scratch.DemoFile);
  CloseDemo(scratch);
  return pos;
}

class DemoPlayTest : public ::testing::Test {
 protected:
  TempWorkDir dir;

  void SetUp() override {
    ServerDemo();
    fs::create_directories("demos");
    fs::create_directories("maps");
    ClientSetUp();
  }
  void TearDown() override {
    if (!Rooms.empty()) ResetDemoState(ClientRoom());
    ResetHooks();
    ResetRoomSteps();
    ResetClientHooks();
  }

  void PutServerDemo(const std::string& name) { WriteBytes("demos/" + name, ServerDemo()); }
};

TEST_F(DemoPlayTest, ServerDemoPlaysToItsEndAndRestoresItsMap) {
  ASSERT_GT(ServerDemo().size(), 5000u);
  PutServerDemo("srv.krvd");
  TRoom& room = ClientRoom();
  StartPlaying("srv.krvd");
  ASSERT_EQ(room.DemoMode, 2);
  EXPECT_EQ(ClientMode, cmGame);
  EXPECT_TRUE(LogHas("demo: start play (demos/srv.krvd)"));
  EXPECT_EQ(room.DemoSize, ServerDemo().size());
  // The map unknown to the client is added from the header and saved.
  EXPECT_EQ(room.MapName, "arena");
  EXPECT_GE(FindMap("arena"), 1);
  EXPECT_TRUE(fs::exists("maps/arena.krvm"));
  // The observer: slot 0, a spectator on a spawn point, viewing itself.
  EXPECT_EQ(Players[0].Name, "Demo observer");
  EXPECT_EQ(Players[0].State, psSpectator);
  EXPECT_EQ(OwnSlot, 0);
  EXPECT_EQ(ViewSlot, 0);
  bool onSpawn = false;
  for (const TSpawn& s : room.Spawns) onSpawn |= s.X == Players[0].X && s.Y == Players[0].Y;
  EXPECT_TRUE(onSpawn);

  int bots = 0, maxClock = 0;
  for (int i = 0; i < 2000 && room.DemoWanted == 2; i++) {
    Frame();
    int inGame = 0;
    for (int s = 1; s < MaxSlots; s++) inGame += Players[s].State >= psDead;
    bots = std::max(bots, inGame);
    maxClock = std::max(maxClock, int(room.Minutes * 60 + room.Seconds));
  }
  EXPECT_EQ(room.DemoWanted, 0);
  EXPECT_EQ(PlaybackEndReason, "demo end");
  EXPECT_TRUE(LogHas("demo: stop play [srv.krvd] (demo end)"));
  EXPECT_EQ(ClientMode, cmMenu);
  EXPECT_EQ(room.DemoFile, nullptr);
  EXPECT_EQ(bots, 7);  // the human and six bots
  // 900 ticks recorded: the clock ran about 15 seconds with the frames.
  EXPECT_GE(maxClock, 13);
  EXPECT_LE(maxClock, 16);
}

TEST_F(DemoPlayTest, LocalGameIsRecordedByTheLoopAndPlaysBack) {
  TRoom& room = ClientRoom();
  LocalGameSettings.BotsPerTeam[0] = 4;
  ASSERT_TRUE(StartLocalGame());
  JoinToggle(Players[OwnSlot]);
  ClientMode = cmGame;
  DemoRecord = true;
  std::string path;
  for (int i = 0; i < 400; i++) {
    Frame();
    if (room.DemoMode == 1) path = room.DemoFileName;
  }
  ASSERT_FALSE(path.empty());
  const std::string name = fs::path(path).filename().string();
  EXPECT_EQ(name.rfind("C_", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 17), "_sd1.default.krvd") << name;
  ToggleLocalGame();  // "Stop botmatch" closes the file
  EXPECT_FALSE(BotmatchRunning);
  EXPECT_EQ(room.DemoFile, nullptr);
  ASSERT_GT(fs::file_size(path), 4200u);

  ClientMode = cmMenu;
  StartPlaying(name);
  ASSERT_EQ(room.DemoMode, 2);
  int bots = 0;
  for (int i = 0; i < 1000 && room.DemoWanted == 2; i++) {
    Frame();
    int inGame = 0;
    for (int s = 1; s < MaxSlots; s++) inGame += Players[s].State >= psDead;
    bots = std::max(bots, inGame);
  }
  EXPECT_EQ(PlaybackEndReason, "demo end");
  EXPECT_TRUE(LogHas("demo: stop play [" + name + "] (demo end)"));
  EXPECT_EQ(ClientMode, cmMenu);
  EXPECT_EQ(bots, 5);  // the own player and four bots
  // Nothing is recorded while a demo plays.
  ScanDemos();
  EXPECT_EQ(DemoList.size(), 1u);
}

TEST_F(DemoPlayTest, SkipBackwardGoesToTheSeekPointAtOrBeforeFiveSecondsAgo) {
  PutServerDemo("srv.krvd");
  TRoom& room = ClientRoom();
  StartPlaying("srv.krvd");
  ASSERT_EQ(room.DemoIndex.size(), 1u);
  const TDemoPos first = room.DemoIndex[0];
  EXPECT_EQ(first.FilePos, uint32_t(HeaderLength("demos/srv.krvd")));
  Frame();
  Frame();
  const long afterFirstFrame = FilePos();
  ASSERT_GT(afterFirstFrame, long(first.FilePos));

  struct TCase {
    int played;           // playback ticks before the key
    uint32_t pointTicks;  // ticks of the seek point it goes back to (after `first`)
  };
  for (const TCase& c : {TCase{250, 0}, TCase{700, 300}}) {
    while (room.DemoTicks - first.Ticks < uint32_t(c.played)) Frame();
    Frame(acDemoBackward);  // seeks, then reads the two pending ticks
    EXPECT_EQ(room.DemoTicks, first.Ticks + c.pointTicks + 2) << c.played;
    if (c.pointTicks == 0) {
      EXPECT_EQ(FilePos(), afterFirstFrame);
      EXPECT_LE(room.MatchTicks, first.MatchTicks + 2);
    }
  }
  EXPECT_EQ(room.DemoIndex.size(), 3u);  // the start, 300 and 600 ticks on
}

TEST_F(DemoPlayTest, PauseHoldsAndSkipForwardReadsExactlyOneFrame) {
  PutServerDemo("srv.krvd");
  TRoom& room = ClientRoom();
  StartPlaying("srv.krvd");
  // Every frame's end, from a first pass.
  std::vector<long> frameEnds;
  for (int i = 0; i < 200; i++) {
    Frame();
    if (frameEnds.empty() || FilePos() != frameEnds.back()) frameEnds.push_back(FilePos());
  }
  Frame(acDemoBackward);
  for (int i = 0; i < 61; i++) Frame();

  Frame(acDemoPause);
  EXPECT_TRUE(DemoPaused);
  const long held = FilePos();
  const uint32_t ticks = room.DemoTicks;
  const uint32_t clock = room.MatchTicks;
  for (int i = 0; i < 30; i++) Frame();
  EXPECT_EQ(FilePos(), held);
  EXPECT_EQ(room.DemoTicks, ticks);
  EXPECT_EQ(room.MatchTicks, clock);

  auto at = std::find(frameEnds.begin(), frameEnds.end(), held);
  ASSERT_NE(at, frameEnds.end());
  ASSERT_NE(at + 1, frameEnds.end());
  Frame(acDemoForward);
  EXPECT_EQ(FilePos(), *(at + 1));
  EXPECT_EQ(room.DemoTicks, ticks + 2);
  Frame();
  EXPECT_EQ(FilePos(), *(at + 1));  // still paused

  // Unpaused, a skip reads 5 seconds in one go.
  Frame(acDemoPause);
  EXPECT_FALSE(DemoPaused);
  const uint32_t before = room.DemoTicks;
  Frame(acDemoForward);
  EXPECT_EQ(room.DemoTicks, before + 300);
}

TEST_F(DemoPlayTest, CorruptFrameStopsWithWrongGameDataAndReturnsToTheMenu) {
  PutServerDemo("srv.krvd");
  const long first = HeaderLength("demos/srv.krvd");
  ASSERT_GT(first, 0);
  struct TCase {
    long offset;  // from the first frame
    char value;
    const char* what;
  };
  // Frame 1 holds a name record for every slot: count, slot, 6, name...
  for (const TCase& c : {TCase{0, char(200), "count above 128"}, TCase{1, 0, "slot 0"},
                         TCase{1, char(129), "slot above 128"}}) {
    ClientSetUp();
    Bytes bytes = ServerDemo();
    bytes[size_t(first + c.offset)] = c.value;
    WriteBytes("demos/bad.krvd", bytes);
    ClientMode = cmMenu;
    StartPlaying("bad.krvd");
    ASSERT_EQ(ClientMode, cmGame) << c.what;
    EXPECT_LE(PlayToEnd(10), 3) << c.what;
    EXPECT_EQ(PlaybackEndReason, "wrong game data") << c.what;
    EXPECT_TRUE(LogHas("demo: stop play [bad.krvd] (wrong game data)")) << c.what;
    EXPECT_EQ(ClientMode, cmMenu) << c.what;
    EXPECT_EQ(ClientRoom().DemoWanted, 0) << c.what;
    EXPECT_EQ(ClientRoom().DemoFile, nullptr) << c.what;
  }

  // A wrong version byte stops before anything is shown.
  ClientSetUp();
  Bytes bytes = ServerDemo();
  bytes[0] = 9;
  WriteBytes("demos/old.krvd", bytes);
  StartPlaying("old.krvd");
  EXPECT_EQ(PlaybackEndReason, "wrong version");
  EXPECT_TRUE(LogHas("demo: stop play [old.krvd] (wrong version)"));
  EXPECT_EQ(ClientMode, cmMenu);
}

TEST_F(DemoPlayTest, MissingOrUnsafeNamesAreReportedAndNothingElseHappens) {
  WriteBytes("outside.krvd", ServerDemo());
  for (const std::string name : {"nothere.krvd", "../outside.krvd", "/etc/passwd", ""}) {
    ClientSetUp();
    PlayDemo(name);
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_TRUE(LogHas("demo: file don`t exists (demos/" + name + ")")) << name;
    EXPECT_EQ(ClientRoom().DemoWanted, 0) << name;
    EXPECT_EQ(ClientRoom().DemoMode, 0) << name;
    EXPECT_EQ(ClientMode, cmMenu) << name;
  }
  // Playback is refused while a local game runs.
  ClientSetUp();
  PutServerDemo("srv.krvd");
  ASSERT_TRUE(StartLocalGame());
  PlayDemo("srv.krvd");
  EXPECT_EQ(ClientRoom().DemoWanted, 0);
}

TEST_F(DemoPlayTest, DemoListHoldsKrvdFilesWithTheirSizes) {
  WriteBytes("demos/b.krvd", Bytes(1234, 'x'));
  WriteBytes("demos/a.krvd", Bytes(7, 'x'));
  WriteBytes("demos/notes.txt", Bytes(3, 'x'));
  WriteBytes("demos/c.KRVD", Bytes(3, 'x'));
  fs::create_directories("demos/sub.krvd");
  ScanDemos();
  std::string name, size;
  ASSERT_TRUE(ClientHooks.DemoListEntry);
  ASSERT_TRUE(ClientHooks.DemoListEntry(0, &name, &size));
  EXPECT_EQ(name, "a.krvd");
  EXPECT_EQ(size, "7");
  ASSERT_TRUE(ClientHooks.DemoListEntry(1, &name, &size));
  EXPECT_EQ(name, "b.krvd");
  EXPECT_EQ(size, "1234");
  EXPECT_FALSE(ClientHooks.DemoListEntry(2, &name, &size));
  EXPECT_FALSE(ClientHooks.DemoListEntry(-1, &name, &size));

  fs::remove_all("demos");
  ScanDemos();
  EXPECT_FALSE(ClientHooks.DemoListEntry(0, &name, &size));
}

TEST(TimedemoFigures, SummaryCountsFramesSecondsAndFrameTimes) {
  TTimedemoFigures f;
  EXPECT_EQ(TimedemoSummary(f),
            "0 frames, 0.000 seconds, 0.0 fps (frame ms min 0.00 avg 0.00 max 0.00)");
  for (double ms : {4.0, 2.0, 6.0}) AddTimedemoFrame(f, ms);
  EXPECT_EQ(TimedemoSummary(f),
            "3 frames, 0.012 seconds, 250.0 fps (frame ms min 2.00 avg 4.00 max 6.00)");
}

// The real program: -timedemo plays the demo unpaced, prints its figures and
// exits 0; a missing demo is a failure.
TEST_F(DemoPlayTest, TimedemoRunsTheProgramThroughTheDemo) {
  PutServerDemo("srv.krvd");
  fs::create_directory_symlink(std::string(CORVANE_RUN_DIR) + "/graphic", "graphic");
  std::ofstream("config") << "vid_w=320\r\nvid_h=240\r\nrcw=320\r\n";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::string program = std::string(CORVANE_RUN_DIR) + "/corvane";

  TTestProcess run = StartProgram({program, "-nosound", "-timedemo", "srv.krvd"}, dir.Path());
  const int status = WaitExit(run, 120000);
  if (status == -1) StopProgram(run);
  const std::string out = run.Output;
  EXPECT_EQ(status, 0) << out;
  // About 900 recorded ticks: one playback tick per frame.
  const std::string lead = "timedemo: srv.krvd: ";
  const size_t at = out.find(lead);
  ASSERT_NE(at, std::string::npos) << out;
  const int frames = std::atoi(out.c_str() + at + lead.size());
  EXPECT_GE(frames, 880) << out;
  EXPECT_LE(frames, 902) << out;
  EXPECT_NE(out.find(" fps (frame ms min "), std::string::npos) << out;

  TTestProcess missing = StartProgram({program, "-nosound", "-timedemo", "gone.krvd"}, dir.Path());
  const int missingStatus = WaitExit(missing, 60000);
  if (missingStatus == -1) StopProgram(missing);
  EXPECT_EQ(missingStatus, 1);
  EXPECT_NE(missing.Output.find("timedemo: gone.krvd: stopped (file not found)"), std::string::npos)
      << missing.Output;
}

}  // namespace

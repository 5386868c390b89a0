// The real server and the client's session, game view and renderer, talking
// over 127.0.0.1: connect, download the map, join, walk, fire, watch bots,
// reconnect after the server forgot the client, and find a LAN server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "client/render/raycaster.h"
#include "client_reset.h"
#include "common/hooks.h"
#include "common/net/client_discovery.h"
#include "common/net/client_session.h"
#include "common/net/packet.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/world.h"
#include "file_text.h"
#include "test_process.h"

namespace {

// One settings file per test process, so parallel runs do not share it.
std::string RoomsCfg() {
  return "e2e_play_rooms_" + std::to_string(getpid()) + ".cfg";
}

void WriteRoomsCfg() {
  std::ofstream f(std::string(CORVANE_RUN_DIR) + "/" + RoomsCfg());
  f << "servername E2E\nmaxrooms 1\nroom 1\nroomname Bots\nflags RW\ndeathtime 1\n"
       "bot_skill 50\nbots_SS 2\n";
}

void RemoveRoomsCfg() {
  remove((std::string(CORVANE_RUN_DIR) + "/" + RoomsCfg()).c_str());
}

TTestProcess StartServer(uint16_t port, bool advertise) {
  return StartProgram({std::string(CORVANE_RUN_DIR) + "/corvane-server", "-port",
                       std::to_string(port), "-localadvertise", advertise ? "1" : "0", "-roomscfg",
                       RoomsCfg()});
}

// One client frame without a window: session, player update, camera.
void Frame() {
  SessionStep();
  if (ConnState > 0) UpdateRemotePlayers();
  UpdateView();
  usleep(16000);
}

// Runs frames until cond holds, at most maxFrames (about 16 ms each).
bool RunUntil(int maxFrames, const std::function<bool()>& cond) {
  for (int i = 0; i < maxFrames; i++) {
    Frame();
    if (cond()) return true;
  }
  return false;
}

void StartClient(uint16_t socketPort) {
  ASSERT_TRUE(InitNet());
  ASSERT_TRUE(OpenSocket(socketPort, true));
  ResetClientSession();
  ResetGameView();
  ResetInput();
  ResetHooks();
  ResetRaycaster();
  InstallPlayHooks();
  Hooks.AddLogMessage = AddLogMessage;
  ResetClientWorld();
  ResizeRaycastBuffers(320, 240);
}

class EndToEnd : public ::testing::Test {
 protected:
  TTestProcess server;
  uint16_t port = 0;

  void SetUp() override {
    WriteRoomsCfg();
    port = FreeUdpPort();
    server = StartServer(port, false);
    ASSERT_TRUE(WaitForOutput(server, "UDP port")) << server.Output;
    StartClient(0);
    ServerAddress = "127.0.0.1:" + std::to_string(port);
    ResolveServer();
  }
  void TearDown() override {
    if (ConnState > 0) Disconnect();
    CloseSocket();
    StopProgram(server);
    RemoveRoomsCfg();
  }

  TPlayer& Me() { return Players[OwnSlot]; }
};

TEST_F(EndToEnd, ConnectDownloadJoinWalkFireSeeBotsAndReconnect) {
  Connect(0);
  ASSERT_TRUE(RunUntil(300, [] { return ConnState == 2 && MapDownloadDone(); }))
      << ConnectionStatus << "\n"
      << PollOutput(server);
  TRoom& room = ClientRoom();
  EXPECT_EQ(room.MapName, "sd1.default");
  EXPECT_EQ(room.Grid[GridIndex(18, 1)], 'I');
  EXPECT_GT(room.SpawnCount, 0);
  ASSERT_TRUE(RunUntil(120, [] { return OwnSlot > 0 && Players[OwnSlot].State == psSpectator; }));

  // Join: the server spawns the player; its drawn position jumps to the spawn point.
  Me().DrawX = Me().DrawY = 1.5f;
  PendingCommand = 12;
  ASSERT_TRUE(RunUntil(300, [&] { return Me().State >= psAlive; })) << PollOutput(server);
  EXPECT_EQ(Me().DrawX, Me().X);
  EXPECT_EQ(Me().DrawY, Me().Y);
  bool atSpawn = false;
  for (const TSpawn& s : room.Spawns)
    atSpawn = atSpawn || (std::fabs(s.X - Me().X) < 0.01f && std::fabs(s.Y - Me().Y) < 0.01f);
  EXPECT_TRUE(atSpawn);
  EXPECT_EQ(ViewSlot, OwnSlot);

  // Walk: the prediction moves at once and the server takes the sent positions.
  const float startX = Me().X, startY = Me().Y;
  ActionState[acForward] = 2;
  for (int turn = 0; turn < 4 && Dist(startX, startY, Me().DrawX, Me().DrawY) < 1; turn++) {
    Me().DrawAngle = float(turn * 90);
    for (int i = 0; i < 30; i++) {
      ControlOwnPlayer();
      Frame();
    }
  }
  ActionState[acForward] = 0;
  EXPECT_GE(Dist(startX, startY, Me().DrawX, Me().DrawY), 1);
  ASSERT_TRUE(RunUntil(60, [&] { return Dist(startX, startY, Me().X, Me().Y) >= 1; }));
  EXPECT_TRUE(WasSentPosition(Me().X, Me().Y));

  // Fire with the pistol: the server spends ammunition.
  const int16_t ammoBefore = Me().Ammo[1];
  ASSERT_GT(ammoBefore, 0);
  ASSERT_TRUE(RunUntil(240,
                       [&] {
                         ActionState[acAttack] = 2;
                         ControlOwnPlayer();
                         return Me().Ammo[1] < ammoBefore;
                       }))
      << "ammo " << Me().Ammo[1];
  ActionState[acAttack] = 0;

  // Bots joined with the player and move.
  std::set<int> others;
  ASSERT_TRUE(RunUntil(300, [&] {
    for (int s = 1; s < MaxSlots; s++)
      if (s != OwnSlot && Players[s].State >= psAlive) others.insert(s);
    return !others.empty();
  }));
  const int bot = *others.begin();
  const float bx = Players[bot].X, by = Players[bot].Y;
  EXPECT_TRUE(RunUntil(300, [&] {
    return Players[bot].State >= psAlive && Dist(bx, by, Players[bot].X, Players[bot].Y) > 0.5f;
  }));
  // The view renders without a window.
  ComposeView(room);
  EXPECT_GT(MaxWallDist, 0);

  // The server restarts and forgets the client: MsgNotConnected brings it back.
  StopProgram(server);
  server = StartServer(port, false);
  ASSERT_TRUE(WaitForOutput(server, "UDP port"));
  bool sawConnecting = false;
  ASSERT_TRUE(RunUntil(600, [&] {
    sawConnecting = sawConnecting || ConnState == 1;
    return sawConnecting && ConnState == 2 && MapDownloadDone();
  })) << PollOutput(server);
  EXPECT_NE(PollOutput(server).find("connected!"), std::string::npos);
}

// The LAN search needs a network of its own where broadcasts reach the
// loopback and port 63123 is free: the test runs itself again inside a new
// network namespace.
TEST(LanSearch, FindsAServerOnTheSameMachine) {
  if (getenv("CORVANE_LAN_INNER") == nullptr) {
    if (system("command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "unshare or ip missing";
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string logPath = "/tmp/corvane_lan_test_" + std::to_string(getpid()) + ".log";
    const std::string cmd =
        "CORVANE_LAN_INNER=1 unshare -rn sh -c 'ip link set lo up && "
        "ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1 2>/dev/null; exec "
        "\"" +
        std::string(self) + "\" --gtest_filter=LanSearch.*' > " + logPath + " 2>&1";
    const int rc = system(cmd.c_str());
    std::string text = ReadFile(logPath);
    remove(logPath.c_str());
    if (text.find("unshare failed") != std::string::npos ||
        text.find("Operation not permitted") != std::string::npos)
      GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    return;
  }
  WriteRoomsCfg();
  const uint16_t port = FreeUdpPort();
  TTestProcess server = StartServer(port, true);
  ASSERT_TRUE(WaitForOutput(server, "UDP port"));
  StartClient(DiscoveryPort);
  ServerAddress = "127.0.0.1:1";
  ResolveServer();
  SearchLocalServer = true;
  const bool found = RunUntil(400, [] { return !SearchLocalServer && !RoomList.empty(); });
  CloseSocket();
  StopProgram(server);
  RemoveRoomsCfg();
  ASSERT_TRUE(found);
  EXPECT_EQ(ServerAddress, "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(ServerInfoName, "E2E");
  EXPECT_EQ(RoomList[0].RoomName, "Bots");
}

}  // namespace

// Remote administration against the real corvane-server over UDP on 127.0.0.1:
// an rcon login at connect, a kick with its one-second ban and the ban list, a
// match ended by the administrator writing its CSV, and the room's demo read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "common/demo/demo_read.h"
#include "common/net/messages.h"
#include "common/net/update.h"
#include "common/sim/maps.h"
#include "common/sim_fixture.h"
#include "server/udp_client.h"

namespace fs = std::filesystem;
using nettest::Bytes;

namespace {

// A client socket on another loopback address, so that banning it leaves the
// administrator's address alone.
nettest::TUdpClient OpenClientFrom(const char* host, uint16_t serverPort) {
  nettest::TUdpClient c = nettest::OpenClient(serverPort);
  close(c.fd);
  c.fd = OpenUdpSocket(c.localPort, host);
  return c;
}

bool Connect(const nettest::TUdpClient& c, const std::string& name, const std::string& pw) {
  for (int i = 0; i < 20; i++) {
    ComposeConnect(ProtocolVersion, 0, name, pw);
    nettest::SendComposed(c);
    Bytes b;
    if (nettest::ReceiveId(c, MsgAccepted, b, 200)) return true;
  }
  return false;
}

void Command(const nettest::TUdpClient& c, const std::string& line) {
  ComposeText(MsgCommand, line);
  nettest::SendComposed(c);
}

void Input(const nettest::TUdpClient& c, uint8_t command = 0) {
  ComposeInput(0, 0, command);
  nettest::SendComposed(c);
}

// The recipient slot (field 8) of the next MsgUpdate.
uint8_t OwnSlot(const nettest::TUdpClient& c) {
  Bytes b;
  for (int i = 0; i < 20; i++) {
    Input(c);
    if (!nettest::ReceiveId(c, MsgUpdate, b, 200)) continue;
    nettest::LoadReceived(b);
    ReadByte();
    ReadByte();
    ReadByte();
    if (ReadByte() != 0) {
      ReadString();
      ReadString();
    }
    return ReadByte();
  }
  return 0;
}

// Stops the server and removes its folder however the test ends.
struct TServerGuard {
  nettest::TServerProcess& server;
  ~TServerGuard() { nettest::StopServer(server); }
};

std::vector<fs::path> Files(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ext) out.push_back(it->path());
  return out;
}

TEST(AdminUdp, RconKickBanListAndDemoAgainstTheRealServer) {
  ASSERT_TRUE(InitNet());
  nettest::TServerProcess server =
      nettest::StartServer("rcon_password pw1\nroom 1\nflags OS\nresettime 5\n");
  TServerGuard guard{server};
  ASSERT_TRUE(nettest::WaitReady(server)) << nettest::ConsoleText(server);
  nettest::TUdpClient admin = nettest::OpenClient(server.port);
  nettest::TUdpClient bob = OpenClientFrom("127.0.0.2", server.port);
  ASSERT_TRUE(Connect(admin, "Admin", "pw1"));
  ASSERT_TRUE(Connect(bob, "Bob", ""));
  uint8_t bobSlot = OwnSlot(bob);
  ASSERT_NE(bobSlot, 0);

  // Bob without rights cannot kick anybody.
  Command(bob, "rcon kick " + std::to_string(OwnSlot(admin)));
  Command(admin, "rcon kick " + std::to_string(bobSlot) + " bye now");
  Command(admin, "rcon banshowall");
  Bytes list;
  ASSERT_TRUE(nettest::ReceiveId(admin, MsgBanList, list, 1000));
  nettest::LoadReceived(list);
  ASSERT_EQ(ReadWord(), 1);
  EXPECT_EQ(ReadWord(), 0);
  EXPECT_EQ(uint32_t(ReadInt32()), 0x0200007Fu);  // 127.0.0.2
  EXPECT_EQ(ReadString(), "Bob: bye now");

  // Kicked: ignored while the one-second ban lasts, then told it is not connected.
  auto kicked = std::chrono::steady_clock::now();
  nettest::Drain(bob);
  Input(bob);
  Bytes b;
  bool answered = nettest::ReceiveId(bob, MsgNotConnected, b, 300);
  if (std::chrono::steady_clock::now() - kicked < std::chrono::milliseconds(900)) {
    EXPECT_FALSE(answered);
  }
  bool notConnected = false;
  for (int i = 0; i < 30 && !notConnected; i++) {
    Input(bob);
    notConnected = nettest::ReceiveId(bob, MsgNotConnected, b, 100);
  }
  EXPECT_TRUE(notConnected);

  // The administrator joins the game and ends the match.
  for (int i = 0; i < 5; i++) Input(admin, 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Command(admin, "rcon matchend");

  // The room recorded a demo while the administrator was connected.
  for (int i = 0; i < 10; i++) {
    Input(admin);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  nettest::CloseClient(admin);
  nettest::CloseClient(bob);
  nettest::StopServer(server, true);  // the folder stays for reading; the guard removes it
  std::vector<fs::path> demos = Files(fs::path(server.dir) / "demos", ".krvd");
  ASSERT_EQ(demos.size(), 1u) << nettest::ConsoleText(server);
  EXPECT_EQ(demos[0].filename().string().rfind("SR1_", 0), 0u);

  simfix::ResetAll();
  DeriveFireShowThreshold();
  static TRoom room;
  room = TRoom{};
  ASSERT_EQ(OpenDemo(room, demos[0].string()), drOk);
  TDemoHeader header;
  ASSERT_EQ(ReadDemoHeader(room, header), drOk);
  EXPECT_EQ(header.MapName, DefaultMapName);
  EXPECT_EQ(room.Flags, uint32_t(rfRecordDemos | rfSaveResults));
  // Loaded through the map table but never saved into this process's folders.
  int entry = AddMapEntry("played");
  memcpy(Maps[entry].Text, header.MapText, MapTextSize);
  LoadMapIntoRoom(room, entry);
  int frames = 0;
  TDemoResult r;
  while ((r = ReadDemoFrameData(room)) == drOk && frames < 100000) frames++;
  EXPECT_EQ(r, drEnd);
  EXPECT_GT(frames, 10);
  bool adminSeen = false;
  for (int s = 1; s < MaxSlots; s++) adminSeen |= Players[s].Name == "Admin";
  EXPECT_TRUE(adminSeen);
  std::vector<std::string> lines = simfix::LinesSince(room, 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Timelimit hit!"), lines.end());
  CloseDemo(room);
}

// Needs the server program to set Hooks.WriteResults (InstallResultsHook) at start-up.
TEST(AdminUdp, MatchEndedByTheAdministratorWritesTheResultsFile) {
  ASSERT_TRUE(InitNet());
  nettest::TServerProcess server = nettest::StartServer("rcon_password pw1\nroom 1\nflags S\n");
  TServerGuard guard{server};
  ASSERT_TRUE(nettest::WaitReady(server)) << nettest::ConsoleText(server);
  nettest::TUdpClient admin = nettest::OpenClient(server.port);
  ASSERT_TRUE(Connect(admin, "Admin", "pw1"));
  // The administrator joins the game and ends the match: the results file appears.
  for (int i = 0; i < 5; i++) Input(admin, 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Command(admin, "rcon matchend");
  std::vector<fs::path> csv;
  for (int i = 0; i < 50 && csv.empty(); i++) {
    Input(admin);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    csv = Files(server.dir, ".csv");
  }
  ASSERT_EQ(csv.size(), 1u) << nettest::ConsoleText(server);
  std::string text = nettest::ReadFile(csv[0]);
  EXPECT_NE(text.find("\nAdmin WIN! (score: 0)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("NAME;SCORE\nAdmin;0\n"), std::string::npos) << text;

  nettest::CloseClient(admin);
}

}  // namespace

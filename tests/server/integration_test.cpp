// The real corvane-server program on 127.0.0.1: the handshake and its refusals, the
// map download, updates at both rates, joining, positions against walls, chat and votes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>

#include "common/net/messages.h"
#include "common/net/update.h"
#include "common/sim/maps.h"
#include "server/udp_client.h"

namespace {
using nettest::Bytes;
using nettest::TUdpClient;
using Clock = std::chrono::steady_clock;

// A 12x8 box: spawn point at (3.5, 3.5), a wall block at column 7, rows 3 and 4.
const std::vector<std::string> MapRows = {"FCFCFC707070", "AAAAAAAAAAAA", "A          A",
                                          "A .   A    A", "A     A    A", "A          A",
                                          "A          A", "A          A", "AAAAAAAAAAAA"};

std::string MapFile() {
  std::string text;
  for (const std::string& row : MapRows) text += row + "\n";
  return text;
}

const char* const RoomsCfg =
    "servername ITest\n"
    "maxrooms 4\n"
    "rcon_password pw\n"
    "room 1\nroomname Votes\nflags V\nmaplistadd nettest\n"
    "room 2\nroomname Moves\nmaplistadd nettest\n"
    "room 3\nroomname Rates\nmaplistadd nettest\n"
    "room 4\nroomname Small\nmaxclients 2\nmaplistadd nettest\n";

std::vector<std::string> logLines;
void CollectLine(TRoom&, uint8_t, const std::string& text) {
  logLines.push_back(text);
}

// A client as the game runs one: input every 2nd frame (or every frame), pings
// answered, updates decoded into its own copy of the room.
struct TTestClient {
  TUdpClient udp;
  TRoom room;
  uint8_t slot = 0;
  bool collectLines = false;  // its log lines go to logLines
  bool fullRate = false;
  int ackOverride = -1;  // >= 0: acknowledge this count instead of the real one
  int updates = 0;
  int offersOfLine = 0;  // updates whose bytes carried watchedLine
  std::string watchedLine;
  std::vector<uint8_t> recipients;
};

// The recipient byte of an update: after the clock, the pause, the vote and its strings.
uint8_t RecipientOf(const Bytes& b) {
  size_t at = 5;
  if (b.size() > 4 && b[4] != 0) {
    if (b.size() > at) at += 1 + b[at];
    if (b.size() > at) at += 1 + b[at];
  }
  return at < b.size() ? b[at] : 0;
}

class ServerRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(InitNet());
    server = nettest::StartServer(RoomsCfg, {{"nettest.krvm", MapFile()}});
    ASSERT_TRUE(nettest::WaitReady(server)) << nettest::ConsoleText(server);
  }
  static void TearDownTestSuite() { nettest::StopServer(server); }
  void SetUp() override {
    ResetWorld();
    logLines.clear();
    ASSERT_TRUE(nettest::Alive(server));
  }
  void TearDown() override {
    for (TTestClient& c : clients) {
      nettest::Send(c.udp, {MsgLeave});
      nettest::CloseClient(c.udp);
    }
  }

  TTestClient& NewClient() {
    clients.emplace_back();
    clients.back().udp = nettest::OpenClient(server.port);
    return clients.back();
  }

  // Connects and returns the answer's id (0 when nothing came).
  uint8_t Connect(TTestClient& c, uint8_t room, const std::string& name,
                  const std::string& password = "", uint8_t version = ProtocolVersion) {
    ComposeConnect(version, room, name, password);
    nettest::SendComposed(c.udp);
    Bytes b;
    auto isAnswer = [](uint8_t id) {
      return id == MsgAccepted || id == MsgWrongVersion || id == MsgBadName || id == MsgWrongRoom ||
             id == MsgRoomFull;
    };
    for (int i = 0; i < 100; i++) {
      if (!nettest::Receive(c.udp, b, 2000)) return 0;
      if (!b.empty() && isAnswer(b[0])) break;
    }
    if (b.empty()) return 0;
    if (b[0] == MsgAccepted) {
      nettest::LoadReceived(b);
      ApplyRoomInfo(c.room, GetRoomInfo());
      c.room.LogCount = ReadWord();
    }
    return b[0];
  }

  void SendInput(TTestClient& c, uint8_t command = 0, bool move = false, float x = 0, float y = 0) {
    uint8_t flags = c.fullRate ? InputFullRate : 0;
    uint16_t ack = c.room.LogCount;
    if (c.ackOverride >= 0) ack = uint16_t(c.ackOverride);
    if (move)
      ComposeInputMove(ack, flags, command, 0, x, y);
    else
      ComposeInput(ack, flags, command);
    nettest::SendComposed(c.udp);
  }

  void Handle(TTestClient& c, const Bytes& b) {
    if (b.empty()) return;
    if (b[0] == MsgPing) {
      Bytes pong = b;
      pong[0] = MsgPong;
      nettest::Send(c.udp, pong);
    }
    if (b[0] != MsgUpdate) return;
    c.updates++;
    c.recipients.push_back(RecipientOf(b));
    if (!c.watchedLine.empty() &&
        std::search(b.begin(), b.end(), c.watchedLine.begin(), c.watchedLine.end()) != b.end())
      c.offersOfLine++;
    // Every client decodes to acknowledge its log count; the Players table is
    // shared by them, so a test reads it only with one client in the room.
    nettest::LoadReceived(b);
    TUpdateHooks hooks{nullptr, nullptr, c.collectLines ? CollectLine : nullptr, nullptr, nullptr};
    TUpdateResult r = ApplyUpdate(c.room, hooks);
    EXPECT_TRUE(r.complete);
    c.slot = r.ownSlot;
  }

  // Runs every client for a while at the game's frame rate; frame() is called each frame.
  template <typename F>
  void Run(int ms, F frame) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (int n = 0; Clock::now() < end && n < 10000; n++) {
      frame(n);
      for (TTestClient& c : clients)
        if (c.fullRate || n % 2 == 0) SendInput(c);
      auto frameEnd = Clock::now() + std::chrono::milliseconds(16);
      for (TTestClient& c : clients) {
        Bytes b;
        while (nettest::Receive(c.udp, b, 0)) Handle(c, b);
      }
      std::this_thread::sleep_until(frameEnd);
    }
  }
  void Run(int ms) {
    Run(ms, [](int) {});
  }

  static nettest::TServerProcess server;
  std::deque<TTestClient> clients;
};
nettest::TServerProcess ServerRun::server;

TEST_F(ServerRun, HandshakeAndEveryRefusal) {
  TTestClient& c = NewClient();
  EXPECT_EQ(Connect(c, 0, "v9", "", 9), MsgWrongVersion);
  EXPECT_EQ(Connect(c, 4, "far"), MsgWrongRoom);
  EXPECT_EQ(Connect(c, 0, std::string(21, 'n')), MsgBadName);
  EXPECT_EQ(Connect(c, 3, std::string(20, 'n')), MsgAccepted);
  EXPECT_EQ(c.room.RoomName, "Small");
  EXPECT_EQ(c.room.MapName, "nettest");
  EXPECT_EQ(c.room.MaxClients, 2);
  EXPECT_EQ(Connect(c, 3, "again"), MsgAccepted);  // the same sender keeps its one slot
  TTestClient& d = NewClient();
  EXPECT_EQ(Connect(d, 3, "second"), MsgAccepted);
  TTestClient& e = NewClient();
  EXPECT_EQ(Connect(e, 3, "third"), MsgRoomFull);

  // A stranger's input is told it is not connected; the info query lists the rooms.
  nettest::Send(e.udp, {MsgInput, 0, 0, 0, 0});
  Bytes b;
  ASSERT_TRUE(nettest::ReceiveId(e.udp, MsgNotConnected, b, 2000));
  ComposeQueryInfo(ProtocolVersion, 4242);
  nettest::SendComposed(e.udp);
  ASSERT_TRUE(nettest::ReceiveId(e.udp, MsgInfo, b, 2000));
  nettest::LoadReceived(b);
  EXPECT_EQ(ReadString(), "ITest");
  EXPECT_EQ(ReadInt32(), 4242);
  ASSERT_EQ(ReadByte(), 4);
  std::vector<TRoomInfo> rooms;
  for (int i = 0; i < 4; i++) rooms.push_back(GetRoomInfo());
  EXPECT_EQ(rooms[3].ClientCount, 2);
  EXPECT_EQ(rooms[0].RoomName, "Votes");
  EXPECT_FALSE(PacketShort);
}

TEST_F(ServerRun, MapDownloadByteForByte) {
  TTestClient& c = NewClient();
  ASSERT_EQ(Connect(c, 1, "loader"), MsgAccepted);
  std::vector<char> text(MapTextSize, 0);
  for (int part = 0; part < MapPartCount; part++) {
    ComposeMapRequest(uint8_t(part));
    nettest::SendComposed(c.udp);
    Bytes b;
    ASSERT_TRUE(nettest::ReceiveId(c.udp, MsgMapPart, b, 2000)) << part;
    nettest::LoadReceived(b);
    ASSERT_EQ(ReadByte(), part);
    if (part == 0) {
      EXPECT_EQ(ReadString(), "nettest");
    }
    for (int i = MapPartFirst(part); i <= MapPartLast(part); i++) text[i - 1] = char(ReadByte());
    EXPECT_EQ(PacketCursor, PacketLength());
  }
  std::vector<char> expected(MapTextSize, 0);
  BuildMapText(MapRows, expected.data());
  EXPECT_EQ(text, expected);
}

TEST_F(ServerRun, UpdatesAtThirtyAndSixtyPerSecondWithTheRecipientSlot) {
  TTestClient& slow = NewClient();
  TTestClient& fast = NewClient();
  ASSERT_EQ(Connect(slow, 2, "slow"), MsgAccepted);
  ASSERT_EQ(Connect(fast, 2, "fast"), MsgAccepted);
  fast.fullRate = true;
  Run(300);
  slow.updates = fast.updates = 0;
  slow.recipients.clear();
  fast.recipients.clear();
  Run(1500);
  // Paced by the server's clock: about 45 and 90; the ratio is what matters.
  EXPECT_GT(slow.updates, 15);
  EXPECT_GT(fast.updates, slow.updates * 3 / 2);
  EXPECT_LT(fast.updates, slow.updates * 5 / 2 + 4);
  ASSERT_FALSE(slow.recipients.empty());
  ASSERT_FALSE(fast.recipients.empty());
  for (uint8_t r : slow.recipients) EXPECT_EQ(r, slow.recipients[0]);
  for (uint8_t r : fast.recipients) EXPECT_EQ(r, fast.recipients[0]);
  EXPECT_NE(slow.recipients[0], fast.recipients[0]);
}

TEST_F(ServerRun, JoiningSpawningAndPositionsAgainstWalls) {
  TTestClient& c = NewClient();

  ASSERT_EQ(Connect(c, 1, "mover"), MsgAccepted);
  Run(200);
  ASSERT_NE(c.slot, 0);
  EXPECT_EQ(Players[c.slot].State, psSpectator);
  Run(600, [&](int n) {
    if (n == 0) SendInput(c, 12);
  });
  ASSERT_GE(Players[c.slot].State, psAlive);
  EXPECT_FLOAT_EQ(Players[c.slot].X, 3.5f);
  EXPECT_FLOAT_EQ(Players[c.slot].Y, 3.5f);
  auto moveTo = [&](float x, float y) { Run(300, [&](int) { SendInput(c, 0, true, x, y); }); };
  moveTo(5.0f, 3.5f);
  EXPECT_FLOAT_EQ(Players[c.slot].X, 5.0f);
  moveTo(7.5f, 3.5f);  // inside the wall block
  EXPECT_FLOAT_EQ(Players[c.slot].X, 5.0f);
  moveTo(9.5f, 6.5f);  // beyond the wall, over open floor
  EXPECT_FLOAT_EQ(Players[c.slot].X, 9.5f);
  EXPECT_FLOAT_EQ(Players[c.slot].Y, 6.5f);
}

TEST_F(ServerRun, AChatLineIsDeliveredExactlyOnce) {
  TTestClient& speaker = NewClient();
  TTestClient& reader = NewClient();
  reader.collectLines = true;
  ASSERT_EQ(Connect(speaker, 1, "Speaker"), MsgAccepted);
  ASSERT_EQ(Connect(reader, 1, "Reader"), MsgAccepted);
  Run(200);
  // The reader's acknowledgements are held back for a while, as when they are
  // lost: the server offers the line again, and the client still shows it once.
  reader.ackOverride = reader.room.LogCount;
  reader.watchedLine = "Speaker: hello there";
  ComposeText(MsgChat, "hello there");
  nettest::SendComposed(speaker.udp);
  Run(800);
  reader.ackOverride = -1;
  Run(500);
  int seen = 0;
  for (const std::string& line : logLines) seen += line == "Speaker: hello there";
  EXPECT_EQ(seen, 1);
  EXPECT_GT(reader.offersOfLine, 1);  // it was offered again meanwhile
}

TEST_F(ServerRun, RconPasswordGuessingAtConnectIsThrottled) {
  for (int i = 0; i < 3; i++) {
    TTestClient& g = NewClient();
    ASSERT_EQ(Connect(g, 2, "Guess" + std::to_string(i), "wrong" + std::to_string(i)), MsgAccepted);
  }
  TTestClient& late = NewClient();
  ASSERT_EQ(Connect(late, 2, "LateRight", "pw"), MsgAccepted);
  Run(100);
  std::string console = nettest::ConsoleText(server);
  EXPECT_NE(console.find("rcon: 3 wrong passwords from 127.0.0.1"), std::string::npos) << console;
  EXPECT_EQ(console.find("LateRight: rcon access granted!"), std::string::npos);
  EXPECT_EQ(console.find("wrong0"), std::string::npos);  // no password in clear
}

TEST_F(ServerRun, AVotePasses) {
  TTestClient& a = NewClient();
  TTestClient& b = NewClient();
  ASSERT_EQ(Connect(a, 0, "VoterA"), MsgAccepted);
  ASSERT_EQ(Connect(b, 0, "VoterB"), MsgAccepted);
  Run(400, [&](int n) {
    if (n == 0) {
      SendInput(a, 12);
      SendInput(b, 12);
    }
  });
  Run(600, [&](int n) {
    if (n == 0) {
      ComposeText(MsgCommand, "callvote matchreset");
      nettest::SendComposed(a.udp);
    }
    if (n == 10) {
      ComposeText(MsgCommand, "yes");
      nettest::SendComposed(b.udp);
    }
  });
  std::string console = nettest::ConsoleText(server);
  EXPECT_NE(console.find("VoterA: called vote for: matchreset"), std::string::npos) << console;
  EXPECT_NE(console.find("server: vote passed for: matchreset"), std::string::npos) << console;
  EXPECT_NE(console.find("RESET MATCH!"), std::string::npos);
}

}  // namespace

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "client_reset.h"
#include "common/hooks.h"
#include "common/net/client_discovery.h"
#include "common/net/client_session.h"
#include "common/net/packet.h"
#include "common/sim/maps.h"
#include "common/sim/world.h"
#include "test_process.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A UDP socket on 127.0.0.1 standing in for the server.
struct FakeServer {
  // The port is filled by OpenUdpSocket in the constructor and is what ServerAddress is built
  // from.
  int fd = -1;
  uint16_t port = 0;
  // Address of the last sender seen by Receive; Send replies to it.
  sockaddr_in client{};
  bool knowsClient = false;

  FakeServer() { fd = OpenUdpSocket(port); }
  ~FakeServer() { close(fd); }

  // Next datagram from the client, or empty after timeoutMs.
  Bytes Receive(int timeoutMs = 200) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or poll error returns an empty vector, which callers read as no datagram.
    if (poll(&p, 1, timeoutMs) <= 0) return {};
    Bytes b(PacketSize);
    socklen_t len = sizeof client;
    ssize_t n = recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&client), &len);
    // A failed recvfrom clears knowsClient, so Send then drops replies until a datagram arrives
    // again.
    knowsClient = n >= 0;
    b.resize(n > 0 ? size_t(n) : 0);
    return b;
  }
  // Every datagram waiting now.
  std::vector<Bytes> Drain() {
    std::vector<Bytes> all;
    // Each wait is 5 ms, so draining stops about 5 ms after the last datagram; the 1000 bound ends
    // the loop even if datagrams keep coming.
    for (int i = 0; i < 1000; i++) {
      Bytes b = Receive(5);
      if (b.empty()) break;
      all.push_back(b);
    }
    return all;
  }
  void Send(const Bytes& b) {
    // Without a known client address the datagram is silently dropped.
    if (knowsClient)
      sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&client), sizeof client);
  }
};

// Builds a datagram with the packet writers and takes its bytes out.
Bytes Compose(const std::function<void()>& write) {
  BeginPacket();
  write();
  // The bytes run from the start of the packet buffer up to the cursor that BeginPacket reset and
  // the writers advanced.
  return Bytes(PacketBuffer->data, PacketBuffer->data + PacketCursor);
}

// Runs session steps until cond holds (at most 200 steps of about 1 ms).
bool StepUntil(const std::function<bool()>& cond) {
  // With the 1 ms sleep this waits at least about 200 ms before giving up and returning false,
  // which the callers turn into an assertion failure.
  for (int i = 0; i < 200; i++) {
    SessionStep();
    if (cond()) return true;
    usleep(1000);
  }
  return false;
}

std::string LastLogLine() {
  const TRoom& r = ClientRoom();
  return r.Log[r.LogPos].Text;
}

// One update carrying the own slot alive at (x, y) with the given angle.
Bytes OwnAliveUpdate(uint8_t slot, float x, float y, float angle) {
  return Compose([&] {
    WriteByte(MsgUpdate);
    WriteByte(0);
    WriteByte(0);
    WriteByte(0);  // no pause
    WriteByte(0);  // no vote
    WriteByte(slot);
    WriteByte(1);
    WriteByte(slot);
    WriteByte(3 | (1 << 5));  // alive, pistol
    WriteSingle(x);
    WriteSingle(y);
    WriteSingle(angle);
    WriteByte(100);
    WriteByte(0);  // own block: armour, ammo 1..5, weapons
    // Ammo types are written from 1, so AmmoTypes - 1 bytes follow, each 10.
    for (int t = 1; t < AmmoTypes; t++) WriteByte(10);
    WriteByte(3);
    WriteByte(slot);  // details entry
    WriteWord(5);
    WriteInt16(0);
    WriteString("me");
    WriteByte(0);  // no log lines
    WriteByte(0);  // no missiles
  });
}

class SessionTest : public ::testing::Test {
 protected:
  FakeServer server;

  // The hook AddLogMessage is installed before ResolveServer so that resolver messages land in the
  // client room log that LastLogLine reads.
  void SetUp() override {
    ASSERT_TRUE(InitNet());
    ASSERT_TRUE(OpenSocket(0, true));
    ResetClientSession();
    ResetGameView();
    ResetHooks();
    Hooks.isClient = true;
    Hooks.AddLogMessage = AddLogMessage;
    ResetClientWorld();
    ServerAddress = "127.0.0.1:" + std::to_string(server.port);
    ResolveServer();
  }
  // Closing the client socket lets the next test open a fresh one in SetUp.
  void TearDown() override { CloseSocket(); }

  // Connects and answers with MsgAccepted; the client is then joined.
  void Join() {
    // Waiting for a datagram first also teaches the fake server the client address; the accepted
    // reply then carries room info and a word of 7, which the connect test shows becoming
    // LogCount, and ConnState 2 marks the client as joined.
    Connect(0);
    ASSERT_TRUE(StepUntil([&] { return !server.Drain().empty(); }));
    server.Send(Compose([] {
      WriteByte(MsgAccepted);
      TRoom r;
      r.RoomName = "Test room";
      r.MapName = "whatever";
      PutRoomInfo(r);
      WriteWord(7);
    }));
    ASSERT_TRUE(StepUntil([] { return ConnState == 2; }));
  }

  // Sends the eight map parts of a map text under the given name.
  void SendMap(const std::string& name, const std::string& text, int repeatPart = -1) {
    // The text is zero-padded or cut to MapTextSize so every part has bytes to send.
    char full[MapTextSize] = {};
    text.copy(full, std::min<size_t>(text.size(), MapTextSize));
    for (int part = 0; part < MapPartCount; part++) {
      Bytes b = Compose([&] {
        WriteByte(MsgMapPart);
        WriteByte(uint8_t(part));
        if (part == 0) WriteString(name);
        // MapPartFirst and MapPartLast give 1-based positions, hence the pos - 1 index into the
        // array.
        for (int pos = MapPartFirst(part); pos <= MapPartLast(part); pos++)
          WriteByte(uint8_t(full[pos - 1]));
      });
      server.Send(b);
      // Each part waits until the client has taken it, seen as MapPartNext passing it; a part
      // chosen as repeatPart is then sent a second time to check that a duplicate is ignored.
      ASSERT_TRUE(StepUntil([&] { return MapPartNext > part; })) << part;
      if (part == repeatPart) {
        server.Send(b);
        for (int i = 0; i < 5; i++) SessionStep();
      }
    }
  }
};

TEST_F(SessionTest, ResolveDottedQuadAndHostNames) {
  const uint16_t logBefore = ClientRoom().LogPos;
  ServerAddress = "127.0.0.1";
  ResolveServer();
  // A bare address gets the port 35700 appended.
  EXPECT_EQ(ServerAddress, "127.0.0.1:35700");
  EXPECT_EQ(ServerIP, TextToIPv4("127.0.0.1"));
  EXPECT_EQ(ServerPort, htons(35700));
  EXPECT_EQ(ClientRoom().LogPos, logBefore);  // no message for a dotted quad

  ServerAddress = "localhost:4000";
  ResolveServer();
  EXPECT_EQ(ServerPort, htons(4000));
  EXPECT_EQ(LastLogLine(), "localhost:4000: resolved host to " + IPv4ToText(ServerIP));
}

TEST_F(SessionTest, SentPositionHistoryKeepsTheLast31ExactPositions) {
  // After 40 writes, positions 9..39 (31 entries) still match and 8 has been overwritten.
  for (int i = 0; i < 40; i++) RememberSentPosition(float(i), float(i) + 0.5f);
  EXPECT_EQ(SentPos, 40 % SentHistory);
  EXPECT_TRUE(WasSentPosition(39, 39.5f));
  EXPECT_TRUE(WasSentPosition(9, 9.5f));     // the oldest still kept
  EXPECT_FALSE(WasSentPosition(8, 8.5f));    // overwritten
  EXPECT_FALSE(WasSentPosition(39, 39.6f));  // compared exactly
  // NaN never compares equal, so it is never reported as sent.
  RememberSentPosition(NAN, NAN);
  EXPECT_FALSE(WasSentPosition(NAN, NAN));
  const uint8_t pos = SentPos;
  // Clearing forgets the positions but keeps the write index.
  ClearSentPositions();
  EXPECT_FALSE(WasSentPosition(39, 39.5f));
  EXPECT_EQ(SentPos, pos);
}

TEST_F(SessionTest, ConnectRetriesEvery30FramesUntilAccepted) {
  PlayerName = "Tester";
  OfferedRconPassword = "pw";
  Connect(2);
  EXPECT_EQ(ConnectionStatus, "Connecting...");
  // 61 steps cover frames 0 to 60, and a connect request goes out every 30 frames, giving three.
  for (int i = 0; i < 61; i++) SessionStep();
  std::vector<Bytes> sent = server.Drain();
  ASSERT_EQ(sent.size(), 3u);  // frames 0, 30 and 60
  const Bytes expect = Compose([] { ComposeConnect(10, 2, "Tester", "pw"); });
  EXPECT_EQ(sent[0], expect);
  server.Send(Compose([] {
    WriteByte(MsgAccepted);
    TRoom r;
    r.RoomName = "Second";
    PutRoomInfo(r);
    // This word becomes the room's LogCount, checked below.
    WriteWord(42);
  }));
  ASSERT_TRUE(StepUntil([] { return ConnState == 2; }));
  EXPECT_EQ(ConnectionStatus, "Connected!");
  EXPECT_EQ(ClientRoom().RoomName, "Second");
  EXPECT_EQ(ClientRoom().LogCount, 42);
  EXPECT_EQ(JoinRoom, 2);
}

TEST_F(SessionTest, RefusalsEndTheConnectionWithTheirText) {
  const std::pair<uint8_t, const char*> cases[] = {{MsgWrongVersion, "Wrong version!"},
                                                   {MsgBadName, "Bad name!"},
                                                   {MsgWrongRoom, "Wrong room number!"},
                                                   {MsgRoomFull, "Room or server is full!"}};
  for (auto [id, text] : cases) {
    Connect(0);
    ASSERT_TRUE(StepUntil([&] { return !server.Drain().empty(); }));
    // A refusal is a single message byte; afterwards JoinRoom is 255, the log shows the text and
    // the client is back in the menu.
    server.Send({id});
    ASSERT_TRUE(StepUntil([] { return ConnState == 0; })) << text;
    EXPECT_EQ(ConnectionStatus, text);
    EXPECT_EQ(JoinRoom, 255);
    EXPECT_EQ(LastLogLine(), text);
    EXPECT_EQ(ClientMode, cmMenu);
  }
  // Not connected, a refusal changes nothing.
  ConnectionStatus = "Not connected!";
  // With ConnState already 0, the refusal leaves the status text untouched.
  server.Send({MsgRoomFull});
  for (int i = 0; i < 5; i++) SessionStep();
  EXPECT_EQ(ConnectionStatus, "Not connected!");
}

TEST_F(SessionTest, DatagramsFromOtherSendersAreIgnored) {
  Join();
  // The stranger has its own port but sends to the client's address, so only the sender check
  // keeps the client joined.
  FakeServer stranger;
  stranger.client = server.client;
  stranger.knowsClient = true;
  stranger.Send({MsgRoomFull});
  for (int i = 0; i < 20; i++) {
    SessionStep();
    usleep(500);
  }
  EXPECT_EQ(ConnState, 2);
}

TEST_F(SessionTest, MapDownloadIgnoresRepeatsAndSavesOnlySafeNames) {
  Join();
  server.Drain();
  // The leading twelve characters set the colours, shown by the ceiling red becoming 255, and rows
  // are separated by carriage returns.
  const std::string text = std::string("FF0000000000") + "AAAA\r" + "A..A\r" + "AAAA";
  SendMap("zz_session_map", text, 3);
  EXPECT_TRUE(MapDownloadDone());
  EXPECT_EQ(ClientRoom().MapName, "zz_session_map");
  EXPECT_EQ(ClientRoom().Grid[GridIndex(1, 1)], 'A');
  EXPECT_EQ(ClientRoom().CeilingColor.R, 255);
  FILE* f = fopen("maps/zz_session_map.krvm", "rb");
  EXPECT_NE(f, nullptr);
  if (f) fclose(f);
  remove("maps/zz_session_map.krvm");

  // A name that is not a plain base name is played from memory only.
  Connect(0);
  ASSERT_TRUE(StepUntil([&] { return !server.Drain().empty(); }));
  server.Send(Compose([] {
    WriteByte(MsgAccepted);
    TRoom r;
    PutRoomInfo(r);
    WriteWord(0);
  }));
  ASSERT_TRUE(StepUntil([] { return ConnState == 2; }));
  SendMap("../zz_escape", text);
  EXPECT_EQ(ClientRoom().MapName, "../zz_escape");
  f = fopen("zz_escape.krvm", "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);
  // Neither the plain file nor the path through maps/ may exist after a name containing "..".
  f = fopen("maps/../zz_escape.krvm", "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);
}

TEST_F(SessionTest, LostMapPartIsAskedForAgainEvery31Frames) {
  Join();
  server.Drain();
  int requests = 0;
  // With no part arriving, the request for part 0 is repeated every 31 frames, so 62 frames give
  // two requests.
  for (int i = 0; i < 62; i++) {
    SessionStep();
    for (const Bytes& b : server.Drain())
      if (!b.empty() && b[0] == MsgMapRequest) {
        EXPECT_EQ(b[1], 0);
        requests++;
      }
  }
  EXPECT_EQ(requests, 2);
}

TEST_F(SessionTest, InputGoesOutEverySecondFrameOrEveryFrameWhenFast) {
  Join();
  OwnSlot = 4;
  Players[4].State = psSpectator;
  server.Drain();
  auto countInputs = [&](int frames) {
    int n = 0;
    for (int i = 0; i < frames; i++) {
      SessionStep();
      for (const Bytes& b : server.Drain())
        if (!b.empty() && (b[0] == MsgInput || b[0] == MsgInputMove)) n++;
    }
    return n;
  };
  NetFastUpdate = false;
  EXPECT_EQ(countInputs(10), 5);
  NetFastUpdate = true;
  // SendToggle is reset so the count starts from a known phase.
  SendToggle = 0;
  EXPECT_EQ(countInputs(10), 10);
  // Alive, the input carries the drawn position, which is remembered.
  Players[4].State = psAlive;
  Players[4].DrawX = 7.25f;
  Players[4].DrawY = 3.5f;
  // The pending command appears at byte 4 of the input and is cleared once sent.
  PendingCommand = 13;
  SessionStep();
  std::vector<Bytes> sent = server.Drain();
  ASSERT_FALSE(sent.empty());
  const Bytes& b = sent.back();
  ASSERT_EQ(b[0], MsgInputMove);
  EXPECT_EQ(b[4], 13);
  EXPECT_TRUE(WasSentPosition(7.25f, 3.5f));
  EXPECT_EQ(PendingCommand, 0);
}

TEST_F(SessionTest, ServerCorrectionMovesTheDrawnPositionOnlyWhenNotSent) {
  Join();
  OwnSlot = 6;
  TPlayer& me = Players[6];
  me.State = psAlive;
  me.DrawX = 10;
  me.DrawY = 10;
  // The client remembers this as a position it sent, so an echo of it must not move the
  // prediction.
  RememberSentPosition(10.5f, 10);
  // The server echoes a position this client sent: the prediction stays.
  me.DrawX = 11;
  server.Send(OwnAliveUpdate(6, 10.5f, 10, 0));
  ASSERT_TRUE(StepUntil([&] { return me.X == 10.5f; }));
  EXPECT_EQ(me.DrawX, 11);
  // A position never sent (the server placed the player elsewhere): it jumps.
  server.Send(OwnAliveUpdate(6, 30.5f, 20.5f, 90));
  ASSERT_TRUE(StepUntil([&] { return me.X == 30.5f; }));
  EXPECT_EQ(me.DrawX, 30.5f);
  EXPECT_EQ(me.DrawY, 20.5f);
  EXPECT_EQ(me.DrawAngle, 90);
  EXPECT_EQ(OwnSlot, 6);
  // Non-finite numbers from a server are not taken.
  server.Send(OwnAliveUpdate(6, NAN, INFINITY, NAN));
  // The steps give the bad update time to arrive; position and angle must stay as before.
  for (int i = 0; i < 20; i++) {
    SessionStep();
    usleep(500);
  }
  EXPECT_EQ(me.X, 30.5f);
  EXPECT_EQ(me.DrawX, 30.5f);
  EXPECT_TRUE(std::isfinite(me.DrawAngle));
}

TEST_F(SessionTest, NotConnectedMakesAJoinedClientConnectAgain) {
  Join();
  // The built-in map name is loaded from memory and no file is written for it.
  SendMap("sd1.default", DefaultMapText);
  ASSERT_TRUE(MapDownloadDone());
  // The built-in map is loaded but never written out.
  EXPECT_EQ(ClientRoom().MapName, "sd1.default");
  FILE* f = fopen("maps/sd1.default.krvm", "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);
  server.Drain();
  server.Send({MsgNotConnected});
  // The client drops back to ConnState 1, restarts the map download at part 0, and sends a leave
  // followed by a new connect.
  ASSERT_TRUE(StepUntil([] { return ConnState == 1; }));
  EXPECT_EQ(MapPartNext, 0);
  EXPECT_EQ(JoinRoom, 0);
  std::vector<Bytes> sent = server.Drain();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], Bytes{MsgLeave});
  EXPECT_EQ(sent[1][0], MsgConnect);
}

TEST_F(SessionTest, PingAnswersAndMeasures) {
  // The millisecond clock starts at its first reading; a stamp of 0 means "no probe".
  SDL_GetTicks();
  SDL_Delay(5);
  Join();
  server.Drain();
  // The client answers a ping by echoing the same stamp in a pong.
  server.Send(Compose([] { ComposeStamp(MsgPing, 123456); }));
  ASSERT_TRUE(StepUntil([&] {
    for (const Bytes& b : server.Drain())
      if (b == Compose([] { ComposeStamp(MsgPong, 123456); })) return true;
    return false;
  }));
  // The client's own probe goes out at once after joining; echo it.
  ASSERT_NE(PingStamp, 0u);
  const uint32_t stamp = PingStamp;
  server.Send(Compose([&] { ComposeStamp(MsgPong, stamp); }));
  ASSERT_TRUE(StepUntil([] { return PingAnswered; }));
  // The measured round trip over loopback stays below a second.
  EXPECT_LT(ShownPing, 1000u);
}

TEST_F(SessionTest, RoomListShowsDashesUntilInfoArrives) {
  QueryServer();
  EXPECT_EQ(ServerInfoPing, "--");
  Bytes q = server.Receive();
  // The query is six bytes; the info reply echoes QueryStamp, from which the ping shown for the
  // server is measured.
  ASSERT_EQ(q.size(), 6u);
  EXPECT_EQ(q[0], MsgQueryInfo);
  EXPECT_EQ(q[1], 10);
  server.Send(Compose([&] {
    TRoom a, b;
    a.RoomName = "one";
    b.RoomName = "two";
    b.MapName = "m2";
    WriteByte(MsgInfo);
    WriteString("My server");
    WriteInt32(int32_t(QueryStamp));
    WriteByte(2);
    PutRoomInfo(a);
    PutRoomInfo(b);
  }));
  ASSERT_TRUE(StepUntil([] { return RoomList.size() == 2; }));
  EXPECT_EQ(ServerInfoName, "My server");
  EXPECT_NE(ServerInfoPing, "--");
  EXPECT_EQ(RoomList[1].MapName, "m2");
}

TEST_F(SessionTest, BanAndMapListsAreSplitIntoLinesBelow256) {
  Join();
  server.Send(Compose([] {
    WriteByte(MsgBanList);
    WriteWord(30);
    // Thirty entries with 40-character names cannot fit on one line, so the client splits them
    // into several lines, each shorter than 256.
    for (int i = 0; i < 30; i++) {
      WriteWord(uint16_t(i));
      WriteInt32(int32_t(TextToIPv4("10.0.0.1")));
      WriteString(std::string(40, char('a' + i % 26)));
    }
  }));
  ASSERT_TRUE(StepUntil([] { return !BanListLines().empty(); }));
  std::vector<std::string> lines = BanListLines();
  EXPECT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Banlist: 0:10.0.0.1:aaaa", 0), 0u);
  for (const std::string& l : lines) EXPECT_LT(l.size(), 256u);

  // An empty list still yields one line holding just the prefix.
  server.Send(Compose([] {
    WriteByte(MsgBanList);
    WriteWord(0);
  }));
  ASSERT_TRUE(StepUntil([] { return BanListLines() == std::vector<std::string>{"Banlist: "}; }));

  server.Send(Compose([] {
    WriteByte(MsgMapList);
    WriteWord(3);
    WriteString("a1");
    WriteString("b2");
    WriteString("c3");
  }));
  ASSERT_TRUE(StepUntil([] { return !MapListLines().empty(); }));
  EXPECT_EQ(MapListLines(), std::vector<std::string>{"Maplist(3): a1,b2,c3"});
}

// The client already knows the fake server, so it can receive the fake server's advert even though
// ServerAddress points elsewhere; with SearchLocalServer on, the advert makes the sender the
// server and a query goes to it.
TEST_F(SessionTest, AdvertWhileSearchingTakesTheSenderAsServer) {
  // The fake server learns the client's address from one query first.
  QueryServer();
  ASSERT_FALSE(server.Receive().empty());
  const sockaddr_in c = server.client;
  ServerAddress = "10.9.9.9:1";
  ResolveServer();
  SearchLocalServer = true;
  server.Send({MsgAdvert});
  ASSERT_TRUE(StepUntil([] { return !SearchLocalServer; }));
  EXPECT_EQ(ServerAddress, "127.0.0.1:" + std::to_string(server.port));
  Bytes q = server.Receive();
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q[0], MsgQueryInfo);
  // With the search off, an advertisement from a stranger is ignored.
  FakeServer other;
  other.client = c;
  other.knowsClient = true;
  other.Send({MsgAdvert});
  for (int i = 0; i < 20; i++) {
    SessionStep();
    usleep(500);
  }
  EXPECT_EQ(ServerAddress, "127.0.0.1:" + std::to_string(server.port));
}

}  // namespace

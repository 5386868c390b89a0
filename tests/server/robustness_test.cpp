// Outside input the server and the client cannot trust: random, truncated and
// oversized datagrams of every id against the real server and the in-process
// dispatcher, and random or damaged updates against the client's decoder.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "common/sim/bots.h"
#include "common/sim/votes.h"
#include "server/net_fixture.h"

namespace {
using nettest::Bytes;

// Every message id, plus 0 and 255, so both known and unknown ids reach the dispatcher. The array
// holds bytes, so sizeof gives its element count.
const uint8_t Ids[] = {MsgUpdate,
                       MsgConnect,
                       MsgQueryInfo,
                       MsgWrongVersion,
                       MsgBadName,
                       MsgBanList,
                       MsgMapList,
                       MsgWrongRoom,
                       MsgRoomFull,
                       MsgAccepted,
                       MsgNotConnected,
                       MsgLeave,
                       MsgInput,
                       MsgInputMove,
                       MsgChat,
                       MsgCommand,
                       MsgMapPart,
                       MsgMapRequest,
                       MsgPing,
                       MsgPong,
                       MsgAdvert,
                       0,
                       255};

// Command names mixed with argument-like words, so random lines reach the command parser with many
// word orders.
const char* const Words[] = {"rcon",       "map",           "mapnext",     "matchreset", "matchend",
                             "maplistadd", "maplistclear",  "banadd",      "banremove",  "kick",
                             "botkickall", "botadd",        "banshowall",  "cancelvote", "roomname",
                             "maxplayers", "maxclients",    "fraglimit",   "timelimit",  "flags",
                             "resettime",  "deathtime",     "voteratio",   "callvote",   "yes",
                             "no",         "rcon_password", "maplistshow", "1",          "0",
                             "-5",         "300",           "so",          "ITVR",       "nettest",
                             "99999"};

// Builds random datagrams from a seeded generator, so every run repeats the same sequence.
struct TDatagramMaker {
  std::mt19937 rng;
  explicit TDatagramMaker(uint32_t seed) : rng(seed) {}

  // Returns 0 for n == 0, so there is never a modulo by zero.
  uint32_t Below(uint32_t n) { return n ? uint32_t(rng() % n) : 0; }

  void PutFloat(Bytes& b) {
    static const float specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0, 3.5f, 65.0f};
    // One float in three comes from specials (NaN, the infinities, ±1e30, and ordinary values);
    // the rest fall between 0 and 69.99.
    float f = Below(3) == 0 ? specials[Below(8)] : float(Below(7000)) / 100.0f;
    uint8_t raw[4];
    memcpy(raw, &f, 4);
    b.insert(b.end(), raw, raw + 4);
  }
  // A text field is written as a length byte followed by its characters.
  void PutText(Bytes& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  // Joins 1 to 5 words, each followed by a space.
  std::string CommandLine() {
    std::string line;
    for (uint32_t i = 0, n = 1 + Below(5); i < n; i++)
      line += std::string(Words[Below(sizeof Words / sizeof Words[0])]) + " ";
    return line;
  }

  // A datagram of a known or random id: well formed, cut short, or random bytes
  // of any length up to past the buffer.
  Bytes Make() {
    Bytes b{Ids[Below(sizeof Ids)]};
    // Kinds 0–3 (4 in 16) get plausible fields and 4–7 get a short random tail. Kinds 8–14 (7 in
    // 16) get a body of up to 599 random bytes, and kind 15 gets 3000 to 7999 bytes.
    uint32_t kind = Below(16);
    switch (kind < 4 ? 0 : kind < 8 ? 1 : kind < 15 ? 2 : 3) {
      case 0: {  // plausible fields for the id
        if (b[0] == MsgConnect) {
          b.push_back(Below(4) ? ProtocolVersion : uint8_t(rng()));
          b.push_back(uint8_t(Below(6)));
          PutText(b, std::string(Below(25), char('a' + Below(26))));
          PutText(b, Below(2) ? "" : "guess");
        } else if (b[0] == MsgInput || b[0] == MsgInputMove) {
          for (int i = 0; i < 4; i++) b.push_back(uint8_t(rng()));
          // Byte 3 of the datagram is narrowed to 0..14, while the other three bytes stay fully
          // random.
          b[3] = uint8_t(Below(15));
          for (int i = 0; i < 3; i++) PutFloat(b);
        } else if (b[0] == MsgCommand || b[0] == MsgChat) {
          PutText(b, CommandLine());
        } else {
          for (uint32_t i = 0, n = Below(12); i < n; i++) b.push_back(uint8_t(rng()));
        }
        break;
      }
      case 1:  // truncated anywhere
        for (uint32_t i = 0, n = Below(8); i < n; i++) b.push_back(uint8_t(rng()));
        break;
      case 2:  // random body
        for (uint32_t i = 0, n = Below(600); i < n; i++) b.push_back(uint8_t(rng()));
        break;
      default:  // large and oversized
        for (uint32_t i = 0, n = 3000 + Below(5000); i < n; i++) b.push_back(uint8_t(rng()));
        break;
    }
    return b;
  }
};

// Iterations of the random-input loops: small for every test run, larger on request
// (CORVANE_FUZZ_SCALE=100 runs a hundred times as many).
int Scaled(int n) {
  const char* scale = getenv("CORVANE_FUZZ_SCALE");
  // A missing variable, or one that does not parse, gives a factor of 1. The factor is held
  // between 1 and 10000.
  long k = scale ? atol(scale) : 1;
  return int(n * (k < 1 ? 1 : k > 10000 ? 10000 : k));
}

bool AllPositionsFinite() {
  for (const TPlayer& p : Players)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Angle)) return false;
  return true;
}

// The counts each room keeps agree with its slots.
void ExpectRoomCountsConsistent() {
  // For each room, ClientCount must equal the slots at psSpectator or above, and PlayerCount the
  // slots at psDead or above. This depends on the order of the state values.
  for (TRoom& room : Rooms) {
    int clients = 0, inGame = 0;
    for (const TPlayer& p : Players) {
      if (p.Room != &room) continue;
      clients += p.State >= psSpectator;
      inGame += p.State >= psDead;
    }
    EXPECT_EQ(room.ClientCount, clients);
    EXPECT_EQ(room.PlayerCount, inGame);
  }
}

class RandomInput : public netfix::NetTest {};

TEST_F(RandomInput, DispatcherSurvivesRandomDatagrams) {
  InstallBotSteps();
  InstallVoteSteps();
  RconPassword = "admin-pw";
  TRoom& a = simfix::AddRoom(netfix::TestRows(), rfVotes | rfTeams);
  simfix::AddRoom(netfix::TestRows(), rfInstagib);
  a.TeamBotsWanted[1] = 2;
  // The socket is closed, and datagrams go straight to HandleDatagram through SetReceivedData, so
  // the test needs no real traffic.
  CloseSocket();  // replies go nowhere
  TDatagramMaker maker(12345);
  // One sender knows the password, so the administration commands run too.
  ComposeConnect(ProtocolVersion, 0, "admin", "admin-pw");
  Bytes hello = nettest::ComposedBytes();
  SetReceivedData(hello.data(), int32_t(hello.size()));
  PacketBuffer->address.host = nettest::LoopbackHost;
  PacketBuffer->address.port = 1;
  HandleDatagram();
  for (int i = 0, n = Scaled(30000); i < n; i++) {
    Bytes b = maker.Make();
    SetReceivedData(b.data(), int32_t(b.size()));
    // Senders vary over three hosts and ports 1 to 8, so the same addresses return and hit
    // existing slots.
    PacketBuffer->address.host = nettest::LoopbackHost + (maker.Below(3) << 24);
    PacketBuffer->address.port = uint16_t(1 + maker.Below(8));
    HandleDatagram();
    // Every 64 datagrams, the ban timers, one simulation tick and one send pass run, as the server
    // loop would.
    if (i % 64 == 0) {
      AgeBans();
      SimulationTick();
      ServerSend();
    }
  }
  EXPECT_TRUE(AllPositionsFinite());
  ExpectRoomCountsConsistent();
}

class DecoderInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitNet());
    simfix::ResetAll();
    DeriveStartupTables();
  }
};

TEST_F(DecoderInput, ApplyUpdateSurvivesRandomAndDamagedUpdates) {
  // Real updates of a busy room as the starting material.
  TRoom& room = simfix::AddRoom(simfix::BoxRows(12, {"", " . . . . ."}), rfTeams);
  InstallBotSteps();
  room.TeamBotsWanted[0] = room.TeamBotsWanted[1] = 3;
  TPlayer& me = simfix::Spawned(room, "me");
  std::vector<Bytes> samples;
  // One sample is taken every fifth tick of 150, which gives 30 samples. Each carries a new log
  // line of growing length, and LogWait is cleared so the tail includes the log.
  for (int t = 0; t < 150; t++) {
    SimulationTick();
    if (t % 5) continue;
    RoomMessage(room, 2, std::string(t, 'x'));
    me.LogWait = 0;
    int32_t at = PutUpdateShared(room);
    PatchRecipient(at, me.Slot);
    PutUpdateTail(room, me);
    samples.push_back(nettest::ComposedBytes());
  }
  // Players are reset after sampling, so any state left at the end comes from the decoder alone.
  for (int i = 0; i < MaxSlots; i++) {
    Players[i] = TPlayer{};
    Players[i].Slot = uint8_t(i);
  }
  TRoom client;
  // ItemCount says 7 while only 3 items exist, so the decoder starts from a room that disagrees
  // with itself.
  client.ItemCount = 7;
  client.Items.resize(3);  // fewer items than the count says
  std::mt19937 rng(777);
  TUpdateHooks hooks{nullptr, nullptr, nullptr, nullptr, nullptr};
  int complete = 0;
  for (int i = 0, n = Scaled(20000); i < n; i++) {
    Bytes b;
    // One input in three is up to 199 random bytes. The rest are samples with up to 5 bytes
    // overwritten, and one in four of those is also cut to a random shorter length.
    if (i % 3 == 0) {
      b.resize(rng() % 200);
      for (uint8_t& x : b) x = uint8_t(rng());
    } else {
      b = samples[rng() % samples.size()];
      for (int k = 0, n = int(rng() % 6); k < n; k++) b[rng() % b.size()] = uint8_t(rng());
      if (rng() % 4 == 0) b.resize(rng() % b.size());
    }
    b.insert(b.begin(), MsgUpdate);
    nettest::LoadReceived(b);
    complete += ApplyUpdate(client, hooks).complete;
    // After every update, Missiles is either empty or holds exactly 255 entries.
    ASSERT_TRUE(client.Missiles.empty() || client.Missiles.size() == 255u);
  }
  // At least one input must decode as complete, so the loop is not merely rejecting everything.
  EXPECT_GT(complete, 0);
  EXPECT_TRUE(AllPositionsFinite());
  // Slot 0 is skipped; every other slot must end with a State no higher than 4.
  for (int s = 1; s < MaxSlots; s++) EXPECT_LE(Players[s].State, 4);
}

// The real program under a flood of 100,000 datagrams from many ports.
TEST(ServerFlood, RealServerKeepsTickingAndAnswering) {
  ASSERT_TRUE(InitNet());
  // A separate server process with three rooms, voting, teams, bots and an rcon password takes
  // random datagrams from 16 sockets for up to 25 seconds.
  nettest::TServerProcess server = nettest::StartServer(
      "servername Flood\nmaxrooms 3\nrcon_password a-long-secret\n"
      "room 1\nflags V\nbots_SS 2\nroom 2\nflags T\nbots_MU 2\n");
  ASSERT_TRUE(nettest::WaitReady(server));
  long baseline = nettest::ResidentKb(server.pid);
  std::vector<nettest::TUdpClient> senders;
  for (int i = 0; i < 16; i++) senders.push_back(nettest::OpenClient(server.port));
  TDatagramMaker maker(4242);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  int sent = 0;
  for (; sent < 100000 && std::chrono::steady_clock::now() < end; sent++) {
    nettest::Send(senders[maker.Below(16)], maker.Make());
    // Paced a little so the server reads most of them instead of the kernel dropping them.
    if (sent % 200 == 199) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  // Sending all 100000 datagrams within the time limit is checked as well.
  EXPECT_EQ(sent, 100000);
  for (auto& s : senders) nettest::CloseClient(s);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the query window passes
  ASSERT_TRUE(nettest::Alive(server));

  // The server's resident memory must stay under 64 MB, or grow by less than that under the
  // address sanitizer.
  long resident = nettest::ResidentKb(server.pid);
  printf("server resident memory: %ld kB at start, %ld kB after %d datagrams\n", baseline, resident,
         sent);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(resident - baseline, 64 * 1024) << resident;  // sanitizer shadow memory aside
#else
  EXPECT_LT(resident, 64 * 1024) << resident;
#endif
  (void)baseline;

  nettest::TUdpClient c = nettest::OpenClient(server.port);
  Bytes b;
  ComposeQueryInfo(ProtocolVersion, 1);
  nettest::SendComposed(c);
  EXPECT_TRUE(nettest::ReceiveId(c, MsgInfo, b, 3000));
  ComposeConnect(ProtocolVersion, 0, "after", "");
  nettest::SendComposed(c);
  EXPECT_TRUE(nettest::ReceiveId(c, MsgAccepted, b, 3000));
  // Acknowledgement 0xFFFF is used as an arbitrary log position; any update that follows shows the
  // simulation is still ticking after the flood.
  ComposeInput(0xFFFF, 0, 0);
  nettest::SendComposed(c);
  EXPECT_TRUE(nettest::ReceiveId(c, MsgUpdate, b, 3000));  // still ticking
  nettest::CloseClient(c);
  nettest::StopServer(server);
}

}  // namespace

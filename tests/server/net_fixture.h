// The server's network loop run inside the test process: its real socket on a free
// port, rooms built by the simulation fixture, and test clients on 127.0.0.1 whose
// datagrams are handled by calling the receive and send steps directly.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_loop.h"
#include "common/net/update.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "common/sim_fixture.h"
#include "server/bans.h"
#include "server/server_main.h"
#include "server/udp_client.h"

namespace netfix {

using nettest::Bytes;

// The map of most tests: a 10x10 box, one spawn point at (3.5, 3.5), a wall
// block at column 7, rows 3 and 4.
inline std::vector<std::string> TestRows() {
  return simfix::BoxRows(10, {"", " .   A", "     A"});
}

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitNet());
    simfix::ResetAll();
    ResetBans();
    ServerName = "TestServer";
    RconPassword.clear();
    ResetServerLoop();
    LocalAdvertise = false;
    DeriveStartupTables();
    port = nettest::FreeUdpPort();
    ASSERT_TRUE(OpenSocket(port, true));
  }
  void TearDown() override {
    for (auto& c : clients) nettest::CloseClient(c);
    CloseSocket();
    SetPacerClock(nullptr, nullptr);
  }

  nettest::TUdpClient& NewClient() {
    clients.push_back(nettest::OpenClient(port));
    return clients.back();
  }

  // Sends the composed packet from the client and lets the server handle it.
  void Deliver(const nettest::TUdpClient& c) {
    Bytes b = nettest::ComposedBytes();
    DeliverBytes(c, b);
  }
  void DeliverBytes(const nettest::TUdpClient& c, const Bytes& b) {
    nettest::Send(c, b);
    ServerReceive();
  }

  // The next datagram for the client (a short wait: loopback is immediate).
  bool Next(const nettest::TUdpClient& c, Bytes& out) { return nettest::Receive(c, out, 200); }
  bool NextId(const nettest::TUdpClient& c, uint8_t id, Bytes& out) {
    return nettest::ReceiveId(c, id, out, 200);
  }

  // Connects the client to a room; the slot (0 when refused).
  uint8_t Join(const nettest::TUdpClient& c, uint8_t room, const std::string& name,
               const std::string& password = "") {
    ComposeConnect(ProtocolVersion, room, name, password);
    Deliver(c);
    Bytes b;
    if (!Next(c, b) || b.empty() || b[0] != MsgAccepted) return 0;
    return FindClient(nettest::LoopbackHost, htons(c.localPort));
  }

  // One server pass as the main loop runs it.
  void Pass() {
    ServerReceive();
    SimulationTick();
    ServerSend();
  }

  uint16_t port = 0;
  std::deque<nettest::TUdpClient> clients;  // stable references
};

}  // namespace netfix

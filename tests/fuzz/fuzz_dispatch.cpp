// libFuzzer target: the server's dispatcher. One input is a run of datagrams from
// eight senders (one of them a connected administrator), followed by a simulation
// tick and a send step, in two rooms with bots, votes and teams.
#include <cstddef>
#include <cstdint>

#include "common/net/messages.h"
#include "common/net/server_loop.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "fuzz/fuzz_world.h"
#include "server/bans.h"

namespace {
const char* const RoomsText =
    "servername fuzz\nrcon_password pw\nmaxrooms 2\nroom 1\nflags VT\nbots_SS 2\nroom 2\n"
    "flags IRW\nmaxclients 4\nbots_MU 1\n";

// Sender 0..7: four hosts with two ports each; sender 0 is the administrator.
void Deliver(uint8_t sender, const uint8_t* data, size_t size) {
  SetReceivedData(data, int32_t(size));
  PacketBuffer->address.host = 0x0100007F + (uint32_t(sender >> 1) << 24);
  PacketBuffer->address.port = uint16_t(1000 + (sender & 1));
  HandleDatagram();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitNet();
  DeriveStartupTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietWorld();
  ResetBans();
  ResetServerLoop();
  ReadRoomSettingsText(RoomsText);
  BeginPacket();
  ComposeConnect(ProtocolVersion, 0, "admin", "pw");
  const std::vector<uint8_t> hello = fuzz::ComposedBytes();
  Deliver(0, hello.data(), hello.size());
  fuzz::ForEachDatagram(data, size, [](uint8_t control, const uint8_t* bytes, size_t length) {
    Deliver(control & 7, bytes, length);
  });
  SimulationTick();
  ServerSend();
  return 0;
}

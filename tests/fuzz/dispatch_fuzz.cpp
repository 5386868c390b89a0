// libFuzzer target: byte strings as a run of datagrams from eight senders into the
// server's dispatcher, with a simulation tick and a send step after each run.
#include <cstddef>
#include <cstdint>

#include "common/net/messages.h"
#include "common/sim/rooms.h"
#include "fuzz/fuzz_world.h"

namespace {
void Deliver(const uint8_t* data, size_t size, uint8_t sender) {
  SetReceivedData(data, int32_t(size));
  PacketBuffer->address.host = 0x0100007F + (uint32_t(sender >> 2) << 24);
  PacketBuffer->address.port = uint16_t(1 + (sender & 3));
  HandleDatagram();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    SetUpFuzzWorld();
    // An administrator, so the rcon commands are reachable too.
    ComposeConnect(ProtocolVersion, 0, "admin", "pw");
    uint8_t hello[64];
    int32_t n = PacketCursor;
    for (int32_t i = 0; i < n; i++) hello[i] = PacketBuffer->data[i];
    Deliver(hello, size_t(n), 0);
    ready = true;
  }
  // Each datagram: sender byte, 16-bit length, payload.
  for (size_t at = 0; at + 3 <= size;) {
    uint8_t sender = data[at] & 7;
    size_t length = size_t(data[at + 1] | data[at + 2] << 8);
    at += 3;
    if (length > size - at) length = size - at;
    Deliver(data + at, length, sender);
    at += length;
  }
  SimulationTick();
  ServerSend();
  return 0;
}

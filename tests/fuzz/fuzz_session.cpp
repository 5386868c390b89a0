// libFuzzer target: the client's session handler. One input is a run of datagrams
// to a client that has asked to join room 0; the control byte of each says whether
// it comes from the server or from another address, and whether LAN search is on.
// After each datagram the session's sending half runs (no socket: nothing leaves).
#include <cstddef>
#include <cstdint>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "common/net/client_discovery.h"
#include "common/net/client_session.h"
#include "common/net/update.h"
#include "fuzz/fuzz_world.h"

namespace {
constexpr uint32_t ServerHost = 0x0100007F;  // 127.0.0.1 in network order
constexpr uint16_t ServerPortNet = 0x748B;   // 35700 in network order

void Deliver(uint8_t control, const uint8_t* data, size_t size) {
  SearchLocalServer = (control & 2) != 0;
  SetReceivedData(data, int32_t(size));
  const bool fromServer = (control & 1) == 0;
  PacketBuffer->address.host = fromServer ? ServerHost : ServerHost + 0x01000000;
  PacketBuffer->address.port = ServerPortNet;
  HandleSessionDatagram();
  SessionSend();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitNet();
  DeriveFireShowThreshold();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietWorld();
  ResetClientHooks();
  ResetConfigDefaults();
  ResetInput();
  ResetClientState();
  ResetMessageLog();
  ResetSession();
  ResetGameView();
  Hooks.isClient = true;
  Hooks.AddLogMessage = AddLogMessage;
  ResetClientWorld();
  ServerIP = ServerHost;
  ServerPort = ServerPortNet;
  Connect(0);
  fuzz::ForEachDatagram(data, size, Deliver);
  return 0;
}

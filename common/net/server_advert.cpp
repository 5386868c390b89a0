// The LAN advertisement from the game socket.
#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_loop.h"
#include "server/server_main.h"

int16_t AdvertDelay = 0;

void Advertise() {
  if (!LocalAdvertise) return;
  if (AdvertDelay > 0) {
    AdvertDelay--;
    return;
  }
  // The delay counts 120 skipped calls, so an advertisement goes out every 121st call, and only
  // while LocalAdvertise is set.
  AdvertDelay = 120;
  ComposeByteMessage(MsgAdvert);
  SendPacket(AdvertAddress, AdvertPort);
}

// The send step of the server: ping probes and one world update per due client.
#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_loop.h"
#include "common/net/update.h"
#include "common/sim/world.h"
#include "common/util.h"

namespace {
constexpr uint16_t PingInterval = 120;
constexpr uint16_t UpdateSilenceLimit = 60;

void SendPing(TPlayer& p) {
  uint32_t clock = PacerNow();
  // A probe still unanswered when the next one goes out adds its waiting time to Ping, so a silent
  // client shows a growing ping; a PingStamp of 0 means no probe was sent yet.
  if (p.PingStamp != 0 && p.PingAnswered == 0) {
    uint32_t grown = p.Ping + (clock - p.PingStamp);
    p.Ping = uint16_t(grown > 0xFFFF ? 0xFFFF : grown);
  }
  p.PingTimer = PingInterval;
  p.PingAnswered = 0;
  p.PingStamp = clock;
  ComposeStamp(MsgPing, clock);
  SendPacket(p.Address, p.Port);
}

void SendPings() {
  for (int s = 1; s < MaxSlots; s++)
    if (IsConnectedHuman(Players[s]) && Players[s].PingTimer == 0) SendPing(Players[s]);
}

bool UpdateDue(const TPlayer& p, const TRoom& room) {
  // Clients idle for UpdateSilenceLimit ticks or more, and clients whose SendTimer is not 0, are
  // skipped.
  return IsConnectedHuman(p) && p.Room == &room && p.IdleTicks < UpdateSilenceLimit &&
         p.SendTimer == 0;
}

void SendRoomUpdates(TRoom& room) {
  int32_t recipientOffset = -1;
  int32_t sharedEnd = 0;
  for (int s = 1; s < MaxSlots; s++) {
    TPlayer& p = Players[s];
    if (!UpdateDue(p, room)) continue;
    // The shared part is encoded once, by the first due recipient, and reused.
    if (recipientOffset < 0) {
      recipientOffset = PutUpdateShared(room);
      sharedEnd = PacketCursor;
    }
    PatchRecipient(recipientOffset, uint8_t(s));
    // Rewinding to sharedEnd overwrites the previous recipient's tail, so each datagram carries
    // the shared part, its own slot and its own tail.
    PacketCursor = sharedEnd;
    PutUpdateTail(room, p);
    SendPacket(p.Address, p.Port);
    // Full-rate clients get the shorter timer, 1 instead of 2.
    p.SendTimer = p.FullRate ? 1 : 2;
  }
}
}  // namespace

void ServerSend() {
  SendPings();
  // Rooms whose clients are all bots get no update encoded.
  for (size_t r = 0; r < Rooms.size() && r < RoomCount; r++)
    if (Rooms[r].ClientCount > Rooms[r].BotCount) SendRoomUpdates(Rooms[r]);
  Advertise();
}

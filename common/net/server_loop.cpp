/*
 * Receives the server's datagrams once per tick and routes each by its sender: banned addresses
 * are dropped unread, info queries are answered to anyone, datagrams from a known client go to
 * Dispatch, and an unknown sender may only connect. ServerReceive advances loopTicks and ages the
 * bans and the throttle, then handles up to MaxDatagramsPerTick datagrams through HandleDatagram.
 * Clients are found by address and port among the Players slots from 1 up, and slot 0 means no
 * client. Per-slot chat stamps and loopTicks carry the chat flood rule, and AcknowledgeLog moves
 * each player's room-log cursor from the count in its input.
 */
#include "common/net/server_loop.h"

#include <cmath>

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_throttle.h"
#include "common/net/update.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "common/sim/weapons.h"
#include "common/sim/world.h"
#include "server/admin.h"
#include "server/bans.h"

namespace {
// A flood must not stall the tick: what is left waits in the socket for the next pass.
constexpr int MaxDatagramsPerTick = 2048;
// Chat flood rule: a fourth line within ChatWindow ticks of three accepted ones mutes
// the player for ChatMute ticks (ChatDelay); every line sent while muted is dropped
// and adds ChatPenalty, up to ChatDelayCap. A line a second never comes near it.
constexpr int ChatBurst = 3;
constexpr uint32_t ChatWindow = 120;
constexpr uint16_t ChatMute = 120;
constexpr uint16_t ChatPenalty = 60;
constexpr uint16_t ChatDelayCap = 300;

// A stamp of 0 marks an empty entry, and the flood check ignores it.
uint32_t loopTicks = ChatWindow;
// Ticks of each slot's last accepted chat lines, newest first.
uint32_t chatStamps[MaxSlots][ChatBurst];

void ForgetChat(uint8_t slot) {
  for (uint32_t& stamp : chatStamps[slot]) stamp = 0;
}

void ReplyByte(uint8_t id) {
  uint32_t address = SenderAddress();
  uint16_t port = SenderPort();
  ComposeByteMessage(id);
  SendPacket(address, port);
}

void HandleInfoQuery() {
  uint32_t address = SenderAddress();
  uint16_t port = SenderPort();
  // A wrong version is answered before the throttle check, and the stamp is echoed back so the
  // querying client can match the reply.
  if (ReadByte() != ProtocolVersion) return ReplyByte(MsgWrongVersion);
  uint32_t stamp = uint32_t(ReadInt32());
  // When InfoQueryAllowed refuses, no reply at all is sent.
  if (!InfoQueryAllowed(address)) return;
  ComposeInfo(ServerName, stamp);
  SendPacket(address, port);
}

void SendAccepted(const TPlayer& p) {
  if (!p.Room) return;
  ComposeAccepted(*p.Room, p.LogCursor);
  SendPacket(p.Address, p.Port);
}

void HandleConnect() {
  uint32_t address = SenderAddress();
  uint16_t port = SenderPort();
  uint8_t version = ReadByte();
  uint8_t roomIndex = ReadByte();
  std::string name = ReadString();
  std::string password = ReadString();
  // All fields are read before any check. Refusals come in this order: version, room index, name
  // length, then a full room when ConnectPlayer returns slot 0.
  if (version != ProtocolVersion) return ReplyByte(MsgWrongVersion);
  if (roomIndex >= RoomCount || roomIndex >= Rooms.size()) return ReplyByte(MsgWrongRoom);
  if (name.size() > size_t(MaxNameLength)) return ReplyByte(MsgBadName);
  bool rights = CheckRconPassword(address, password, RconPassword);
  uint8_t slot = ConnectPlayer(address, port, roomIndex, rights, false, 0, name);
  if (slot == 0) return ReplyByte(MsgRoomFull);
  // A new occupant of the slot must not inherit the previous player's chat stamps.
  ForgetChat(slot);
  SendAccepted(Players[slot]);
}

// A reported facing or position that is not a number is ignored; the rest applies.
void TakeReportedPosition(TPlayer& p) {
  float angle = ReadSingle(), x = ReadSingle(), y = ReadSingle();
  if (!std::isfinite(angle)) angle = p.Angle;
  // x and y are replaced together, so a single bad coordinate never pairs with a reported one.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    x = p.X;
    y = p.Y;
  }
  AcceptClientPosition(p, angle, x, y);
}

void HandleInput(uint8_t slot, uint8_t id) {
  TPlayer& p = Players[slot];
  // The ack and the flags apply even while the room resets; the command is read only after that
  // check.
  AcknowledgeLog(slot, ReadWord());
  uint8_t flags = ReadByte();
  p.AutoSwitch = (flags & InputAutoSwitch) != 0;
  p.FullRate = (flags & InputFullRate) != 0;
  p.LagComp = (flags & InputLagComp) != 0;
  // The team is held in bits 5-6, so flags 0x40 give team 2.
  uint8_t wantedTeam = (flags >> InputTeamShift) & 3;
  if (!p.Room || p.Room->ResetTimer > 0) return;
  uint8_t command = ReadByte();
  // Command 12 from a spectator takes the team carried in the flags.
  if (p.State == psSpectator && command == 12) p.Team = wantedTeam;
  if (id == MsgInputMove && p.State == psAlive) TakeReportedPosition(p);
  PlayerCommand(p, command);
}

void HandleChat(uint8_t slot) {
  TPlayer& p = Players[slot];
  std::string text = ReadString();
  if (text.size() > size_t(MaxChatLength)) text.resize(MaxChatLength);
  if (!p.Room || !AcceptChatLine(slot)) return;
  RoomMessage(*p.Room, lcChat, p.Name + ": " + text);
}

void HandleMapRequest(uint8_t slot) {
  const TPlayer& p = Players[slot];
  uint8_t part = ReadByte();
  if (part >= MapPartCount || !p.Room) return;
  ComposeMapPart(part, p.Room->MapIndex);
  SendPacket(p.Address, p.Port);
}

void HandlePong(uint8_t slot) {
  TPlayer& p = Players[slot];
  uint32_t stamp = uint32_t(ReadInt32());
  // Only the answer to the latest probe counts; a late answer to an older one is ignored.
  if (stamp != p.PingStamp) return;
  uint32_t elapsed = PacerNow() - p.PingStamp;
  p.Ping = uint16_t(elapsed > 0xFFFF ? 0xFFFF : elapsed);
  p.PingAnswered = 1;
}

// These are messages only a joined client sends. An unknown sender of one gets MsgNotConnected,
// and any other id from it is dropped silently.
bool NeedsConnection(uint8_t id) {
  switch (id) {
    case MsgInput:
    case MsgInputMove:
    case MsgChat:
    case MsgCommand:
    case MsgMapRequest:
    case MsgPing:
    case MsgPong:
      return true;
    default:
      return false;
  }
}

void Dispatch(uint8_t id, uint8_t slot) {
  TPlayer& p = Players[slot];
  switch (id) {
    case MsgConnect:
      // A known client that sends MsgConnect again gets the acceptance resent without taking a new
      // slot.
      return SendAccepted(p);
    case MsgLeave:
      return SetPlayerState(p, psFree, true);
    case MsgInput:
    case MsgInputMove:
      return HandleInput(slot, id);
    case MsgChat:
      return HandleChat(slot);
    case MsgCommand: {
      std::string line = ReadString();
      return HandleCommand(line, slot);
    }
    case MsgMapRequest:
      return HandleMapRequest(slot);
    case MsgPing: {
      uint32_t stamp = uint32_t(ReadInt32());
      ComposeStamp(MsgPong, stamp);
      return SendPacket(p.Address, p.Port);
    }
    case MsgPong:
      return HandlePong(slot);
    default:
      return;
  }
}

}  // namespace

void DeriveStartupTables() {
  DeriveFireShowThreshold();
  DeriveAmmoTables();
}

bool IsConnectedHuman(const TPlayer& p) {
  // Relies on the state order: psSpectator and every later state count as connected.
  return p.State >= psSpectator && !p.IsBot;
}

uint8_t FindClient(uint32_t address, uint16_t port) {
  for (int s = 1; s < MaxSlots; s++) {
    TPlayer& p = Players[s];
    if (IsConnectedHuman(p) && p.Address == address && p.Port == port) {
      // Any datagram from the client counts as activity, and the idle count decides when updates
      // to it stop.
      p.IdleTicks = 0;
      return uint8_t(s);
    }
  }
  return 0;
}

void HandleDatagram() {
  if (IsBanned(SenderAddress(), false)) return;
  uint8_t id = ReadByte();
  if (id == MsgQueryInfo) return HandleInfoQuery();
  uint8_t slot = FindClient(SenderAddress(), SenderPort());
  if (slot != 0) return Dispatch(id, slot);
  if (id == MsgConnect) return HandleConnect();
  if (NeedsConnection(id)) ReplyByte(MsgNotConnected);
}

void ServerReceive() {
  loopTicks++;
  AgeBans();
  ThrottleTick();
  BeginPacket();
  // Stops at the first receive that returns 0 or an error, or after the limit; anything left waits
  // for the next tick.
  for (int n = 0; n < MaxDatagramsPerTick && ReceivePacket() > 0; n++) HandleDatagram();
}

bool AcceptChatLine(uint8_t slot) {
  TPlayer& p = Players[slot];
  if (p.RconGranted) return true;
  uint32_t* stamps = chatStamps[slot];
  // The burst is full when the oldest of the three stamps lies within ChatWindow: stamps 160, 130
  // and 100 with a line at tick 200 give 200 - 100 = 100 < 120, so the line is refused and
  // ChatDelay becomes 120.
  bool burstFull = stamps[ChatBurst - 1] != 0 && loopTicks - stamps[ChatBurst - 1] < ChatWindow;
  if (p.ChatDelay > 0 || burstFull) {
    // Each line sent while muted adds ChatPenalty: 120, then 180, 240 and 300, where ChatDelayCap
    // holds it. Refused lines never enter the stamps.
    uint32_t delay = p.ChatDelay > 0 ? p.ChatDelay + ChatPenalty : ChatMute;
    p.ChatDelay = uint16_t(delay > ChatDelayCap ? ChatDelayCap : delay);
    return false;
  }
  for (int i = ChatBurst - 1; i > 0; i--) stamps[i] = stamps[i - 1];
  stamps[0] = loopTicks;
  return true;
}

void AcknowledgeLog(uint8_t slot, uint16_t ack) {
  TPlayer& p = Players[slot];
  if (!p.Room) return;
  uint16_t count = p.Room->LogCount;
  // Counts are compared modulo 2^16, so a room that has logged more than 65535
  // lines keeps delivering them. The cursor follows the client's own count, never
  // past the room's: the lines after the acknowledged batch are offered next.
  uint16_t ahead = uint16_t(p.LogCursor - count);
  uint16_t behind = uint16_t(count - p.LogCursor);
  uint16_t step = uint16_t(ack - p.LogCursor);
  // With a count of 500 and the cursor at 480: ack 490 lies within the 20 lines behind, so the
  // cursor becomes 490. Ack 600 overshoots and stops at 500. Ack 470 lies behind (step 65526), so
  // the cursor moves back to 470. A cleared log with a count of 0 gives ahead 480 and moves the
  // cursor to 0.
  if (ahead != 0 && ahead < 0x8000)
    p.LogCursor = count;  // the room log was cleared
  else if (step >= 0x8000 || step <= behind)
    p.LogCursor = ack;
  else
    p.LogCursor = count;
}

void ResetServerLoop() {
  AdvertDelay = 0;
  loopTicks = ChatWindow;  // a first line is never inside an old window
  for (int s = 0; s < MaxSlots; s++) ForgetChat(uint8_t(s));
  ResetThrottle();
}

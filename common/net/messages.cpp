/*
 * Builds and parses the protocol's message bodies in the shared packet buffer. Each composer
 * starts a fresh packet through ComposeByteMessage and appends its fields in the order the
 * receiving side reads them, leaving the packet for SendPacket. The room description block goes
 * through PutRoomInfo and GetRoomInfo, which use the same byte layout in the packet and in a demo
 * file. RoomInfoSize predicts that block's length so ComposeInfo can stop before a block would be
 * cut. Map text travels in numbered parts whose 1-based bounds come from MapPartFirst and
 * MapPartLast.
 */
#include "common/net/messages.h"

#include "common/net/packet.h"
#include "common/sim/world.h"

// Part 0 starts at text position 1, part 1 at 594.
int MapPartFirst(int part) {
  return part * MapPartStride + 1;
}

// Capped at MapTextSize, so a final part can be short or empty; part 0 runs from 1 to 594, which
// is 594 bytes.
int MapPartLast(int part) {
  int last = part * MapPartStride + MapPartStride + 1;
  return last < MapTextSize ? last : MapTextSize;
}

// The field order must match GetRoomInfo and RoomInfoSize: the bytes between the two names are
// 1+1+4+2+1+1+1 = 11.
void PutRoomInfo(const TRoom& room, FILE* f) {
  PutString(room.RoomName, f);
  PutByte(room.MaxClients, f);
  PutByte(room.MaxPlayers, f);
  PutInt32(int32_t(room.Flags), f);
  PutInt16(room.FragLimit, f);
  PutByte(room.TimeLimit, f);
  PutByte(room.ClientCount, f);
  PutByte(room.PlayerCount, f);
  PutString(room.MapName, f);
}

// A short packet makes each read return zero and set PacketShort, and a demo file at its end gives
// zero defaults, so a cut block yields zeroed fields rather than an error.
TRoomInfo GetRoomInfo(FILE* f) {
  TRoomInfo info;
  info.RoomName = GetString(f);
  info.MaxClients = GetByte(f);
  info.MaxPlayers = GetByte(f);
  info.Flags = uint32_t(GetInt32(f));
  info.FragLimit = GetInt16(f);
  info.TimeLimit = GetByte(f);
  info.ClientCount = GetByte(f);
  info.PlayerCount = GetByte(f);
  info.MapName = GetString(f);
  return info;
}

void ApplyRoomInfo(TRoom& room, const TRoomInfo& info) {
  room.RoomName = info.RoomName;
  room.MaxClients = info.MaxClients;
  room.MaxPlayers = info.MaxPlayers;
  room.Flags = info.Flags;
  room.FragLimit = info.FragLimit;
  room.TimeLimit = info.TimeLimit;
  room.ClientCount = info.ClientCount;
  room.PlayerCount = info.PlayerCount;
  room.MapName = info.MapName;
}

void ComposeByteMessage(uint8_t id) {
  BeginPacket();
  WriteByte(id);
}

void ComposeStamp(uint8_t id, uint32_t stamp) {
  ComposeByteMessage(id);
  WriteInt32(int32_t(stamp));
}

int32_t RoomInfoSize(const TRoom& room) {
  // Each name costs its length byte plus at most 255 characters, as WriteString cuts it; names of
  // 5 and 4 characters give 6 + 11 + 5 = 22 bytes.
  auto text = [](const std::string& t) { return int32_t(1 + (t.size() > 255 ? 255 : t.size())); };
  return text(room.RoomName) + 11 + text(room.MapName);
}

void ComposeInfo(const std::string& serverName, uint32_t stamp) {
  ComposeByteMessage(MsgInfo);
  WriteString(serverName);
  WriteInt32(int32_t(stamp));
  // Only whole room blocks go out: with long names not all 32 rooms fit one
  // datagram, and a cut block would show the client rooms that do not exist.
  int32_t countAt = PacketCursor;
  // This placeholder count is overwritten once the number of blocks that fit is known; the loop
  // stops at the first room that does not fit, so later rooms are not tried.
  WriteByte(0);
  size_t count = Rooms.size() < RoomCount ? Rooms.size() : RoomCount;
  uint8_t sent = 0;
  for (size_t i = 0; i < count && PacketCursor + RoomInfoSize(Rooms[i]) <= PacketSize; i++) {
    PutRoomInfo(Rooms[i]);
    sent++;
  }
  int32_t end = PacketCursor;
  PacketCursor = countAt;
  WriteByte(sent);
  PacketCursor = end;
}

void ComposeAccepted(const TRoom& room, uint16_t logCount) {
  ComposeByteMessage(MsgAccepted);
  PutRoomInfo(room);
  WriteWord(logCount);
}

void ComposeMapPart(uint8_t part, uint16_t mapIndex) {
  ComposeByteMessage(MsgMapPart);
  WriteByte(part);
  // The part byte is already written, so an out-of-range part or map index still yields a two-byte
  // reply with no text.
  if (mapIndex >= Maps.size() || part >= MapPartCount) return;
  const TMap& map = Maps[mapIndex];
  if (part == 0) WriteString(map.Name);
  int first = MapPartFirst(part), last = MapPartLast(part);
  // Subtracting 1 from first turns the 1-based position into an index into Text.
  if (last >= first) WriteBytes(map.Text + first - 1, last - first + 1);
}

void ComposeConnect(uint8_t version, uint8_t room, const std::string& name,
                    const std::string& password) {
  ComposeByteMessage(MsgConnect);
  WriteByte(version);
  WriteByte(room);
  WriteString(name);
  WriteString(password);
}

void ComposeQueryInfo(uint8_t version, uint32_t stamp) {
  ComposeByteMessage(MsgQueryInfo);
  WriteByte(version);
  WriteInt32(int32_t(stamp));
}

// HandleInput reads the ack and flags first, and reads the command only when the room is not
// resetting.
void ComposeInput(uint16_t ack, uint8_t flags, uint8_t command) {
  ComposeByteMessage(MsgInput);
  WriteWord(ack);
  WriteByte(flags);
  WriteByte(command);
}

void ComposeInputMove(uint16_t ack, uint8_t flags, uint8_t command, float angle, float x, float y) {
  ComposeByteMessage(MsgInputMove);
  WriteWord(ack);
  WriteByte(flags);
  WriteByte(command);
  WriteSingle(angle);
  WriteSingle(x);
  WriteSingle(y);
}

void ComposeText(uint8_t id, const std::string& text) {
  ComposeByteMessage(id);
  WriteString(text);
}

void ComposeMapRequest(uint8_t part) {
  ComposeByteMessage(MsgMapRequest);
  WriteByte(part);
}

// The protocol's message ids, its constants, the room description block and the
// small composers of the handshake, pings, map parts and input, shared by both programs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/util.h"

struct TRoom;

enum TMessageId : uint8_t {
  MsgUpdate = 100,
  MsgConnect = 105,
  MsgQueryInfo = 110,
  MsgInfo = 110,
  MsgWrongVersion = 115,
  MsgBadName = 116,
  MsgBanList = 117,
  MsgMapList = 118,
  MsgWrongRoom = 120,
  MsgRoomFull = 125,
  MsgAccepted = 130,
  MsgNotConnected = 135,
  MsgLeave = 140,
  MsgInput = 145,
  MsgInputMove = 146,
  MsgChat = 150,
  MsgCommand = 151,
  MsgMapPart = 155,
  MsgMapRequest = 160,
  MsgPing = 165,
  MsgPong = 166,
  MsgAdvert = 200,
};

constexpr uint8_t ProtocolVersion = 10;
constexpr int MaxNameLength = 20;
constexpr int MaxChatLength = 200;
constexpr uint16_t DefaultGamePort = 35700;
constexpr uint16_t DiscoveryPort = 63123;

// Input flags byte of MsgInput / MsgInputMove.
constexpr uint8_t InputAutoSwitch = 0x80;
constexpr uint8_t InputFullRate = 0x10;
constexpr uint8_t InputLagComp = 0x08;
constexpr int InputTeamShift = 5;  // bits 5-6: team wanted when joining

// Map parts: eight parts of at most 594 bytes cut from the 4108-byte map text.
constexpr int MapPartCount = 8;
constexpr int MapPartStride = 593;
// 1-based first and last text position of a part (last < first means no bytes).
int MapPartFirst(int part);
int MapPartLast(int part);

// A room description as the client keeps it (room list, connect answer, demo header).
struct TRoomInfo {
  Str255 MapName;
  Str255 RoomName;
  int16_t FragLimit = 0;
  uint8_t TimeLimit = 0;
  uint8_t ClientCount = 0;
  uint8_t PlayerCount = 0;
  uint8_t MaxClients = 0;
  uint8_t MaxPlayers = 0;
  uint32_t Flags = 0;
};

// The RoomInfo block into the packet, or into a demo file when f is given.
void PutRoomInfo(const TRoom& room, FILE* f = nullptr);
// Reads a RoomInfo block from the packet (or a demo file).
TRoomInfo GetRoomInfo(FILE* f = nullptr);
// Bytes of a room's RoomInfo block.
int32_t RoomInfoSize(const TRoom& room);
// Copies a block's fields into a room (the client's room, a demo's room).
void ApplyRoomInfo(TRoom& room, const TRoomInfo& info);

// Composers: each starts a fresh packet and leaves it ready for SendPacket.
void ComposeByteMessage(uint8_t id);            // refusals, MsgLeave, MsgNotConnected, MsgAdvert
void ComposeStamp(uint8_t id, uint32_t stamp);  // MsgPing, MsgPong
// The room list: as many whole RoomInfo blocks as fit, with their count.
void ComposeInfo(const std::string& serverName, uint32_t stamp);
void ComposeAccepted(const TRoom& room, uint16_t logCount);
// Part of the map text of Maps[mapIndex]; part 0 carries the map name first.
void ComposeMapPart(uint8_t part, uint16_t mapIndex);
void ComposeConnect(uint8_t version, uint8_t room, const std::string& name,
                    const std::string& password);
void ComposeQueryInfo(uint8_t version, uint32_t stamp);
void ComposeInput(uint16_t ack, uint8_t flags, uint8_t command);
void ComposeInputMove(uint16_t ack, uint8_t flags, uint8_t command, float angle, float x, float y);
void ComposeText(uint8_t id, const std::string& text);  // MsgChat, MsgCommand
void ComposeMapRequest(uint8_t part);

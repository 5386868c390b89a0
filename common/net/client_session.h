// The client's side of the protocol: the server address, connecting and
// leaving, the room list, the per-frame session step (receive everything,
// send what is due), the map download and the sent-position history that
// decides whether the server's position of the own player replaces the
// locally predicted one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/net/messages.h"
#include "common/util.h"

struct TPlayer;
struct TRoom;

constexpr int SentHistory = 31;

extern uint8_t ConnState;  // 0 not connected, 1 connecting, 2 joined a room
extern uint32_t ServerIP;
extern uint16_t ServerPort;  // network byte order, as the UDP layer keeps it
extern uint8_t JoinRoom;     // 255 = none
extern uint8_t ConnectRetry;
extern uint8_t SendToggle;
extern uint8_t MapPartNext;  // 8 = download complete
extern uint8_t MapRequestTimer;
extern int32_t DownloadMapIndex;
extern uint32_t FramesSinceServer;
extern uint32_t PingTimer, PingStamp;
extern bool PingAnswered;
extern uint32_t ShownPing;
extern float SentX[SentHistory], SentY[SentHistory];
extern uint8_t SentPos;
// The rcon password offered with every connect request (set by the console).
extern Str255 OfferedRconPassword;

// Room list filled by MsgInfo.
extern Str255 ServerInfoName;
extern Str255 ServerInfoPing;
extern std::vector<TRoomInfo> RoomList;
extern uint32_t QueryStamp;

void ResolveServer();
void Connect(uint8_t room);
void Disconnect();
void QueryServer();
void SendChat(const std::string& text);
void SendCommandLine(const std::string& text);
// Once per frame: every waiting datagram, then what the connection state asks for.
void SessionStep();
// Acts on the datagram in the packet buffer (its sender is the packet's address).
void HandleSessionDatagram();
// The sending half of SessionStep.
void SessionSend();

void ClearSentPositions();
void RememberSentPosition(float x, float y);
bool WasSentPosition(float x, float y);

bool MapDownloadDone();
// Input flags byte for the next input datagram.
uint8_t InputFlags(uint8_t command);

// Hooks of the update decoder as the client applies them (also used by demo playback).
void ApplyOwnPosition(TPlayer& p, uint8_t stateBefore, uint8_t weaponBefore);
void ApplyDecodedState(TPlayer& p, uint8_t state);

// Ban list and map list lines as they go to the room log.
std::vector<std::string> BanListLines();
std::vector<std::string> MapListLines();

// Everything back to the start-up state (tests).
void ResetSession();

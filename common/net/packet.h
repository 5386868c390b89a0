// The program's one UDP socket and its one 4120-byte packet, walked by a cursor.
// Every read and write obeys the bounds rule, so short or oversized datagrams are harmless.
#pragma once
#include <SDL_net.h>

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int PacketSize = 4120;

extern UDPpacket* PacketBuffer;
extern int32_t PacketCursor;
// Set when a read was refused since the last BeginPacket/ReceivePacket/ClearReadError,
// so a handler or a fuzzer can tell a short datagram from zeros.
extern bool PacketShort;

bool InitNet();
bool OpenSocket(uint16_t port, bool force);
void CloseSocket();
uint16_t SocketPort();
bool SocketOpen();
// Lets the socket send to broadcast addresses.
bool EnableBroadcast();

void BeginPacket();
int16_t ReceivePacket();
void SendPacket(uint32_t address, uint16_t port);
uint32_t SenderAddress();
uint16_t SenderPort();
// Received length of the datagram in the buffer.
int32_t PacketLength();
// Test helper: puts bytes into the buffer as if they had been received.
void SetReceivedData(const uint8_t* data, int32_t length);

uint8_t ReadByte();
char ReadChar();
int16_t ReadInt16();
uint16_t ReadWord();
int32_t ReadInt32();
float ReadSingle();
std::string ReadString();

void WriteByte(uint8_t v);
void WriteChar(char v);
void WriteInt16(int16_t v);
void WriteWord(uint16_t v);
void WriteInt32(int32_t v);
void WriteSingle(float v);
void WriteString(const std::string& s);
void WriteBytes(const void* data, int32_t n);

// Sink writers: into the demo file when one is given, otherwise into the packet.
void PutByte(uint8_t v, FILE* f = nullptr);
void PutWord(uint16_t v, FILE* f = nullptr);
void PutInt16(int16_t v, FILE* f = nullptr);
void PutInt32(int32_t v, FILE* f = nullptr);
void PutSingle(float v, FILE* f = nullptr);
void PutString(const std::string& s, FILE* f = nullptr);
void PutSeconds(uint16_t ticks, FILE* f = nullptr);
uint8_t SecondsByte(uint16_t ticks);

// Source readers: from the demo file when one is given, otherwise from the packet.
uint8_t GetByte(FILE* f = nullptr, uint8_t def = 0);
uint16_t GetWord(FILE* f = nullptr, uint16_t def = 0);
int16_t GetInt16(FILE* f = nullptr, int16_t def = 0);
int32_t GetInt32(FILE* f = nullptr, int32_t def = 0);
float GetSingle(FILE* f = nullptr, float def = 0);
std::string GetString(FILE* f = nullptr);
uint16_t GetSeconds(FILE* f = nullptr);

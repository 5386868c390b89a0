/*
 * Wraps SDL_net so the program has one UDP socket and one packet buffer, used both for the
 * datagram just received and for the one being composed. PacketCursor walks that buffer:
 * BeginPacket or ReceivePacket put it at 0, the Read and Write functions advance it, and
 * SendPacket sends the bytes up to it. Every value is encoded little-endian through the same byte
 * helpers. The Put and Get functions write to or read from a demo file when one is given, so demo
 * files share the packet layout. A refused read returns zero and sets PacketShort; a write that
 * does not fit is dropped whole.
 */
#include "common/net/packet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "common/util.h"

UDPpacket* PacketBuffer = nullptr;
int32_t PacketCursor = 0;
bool PacketShort = false;

namespace {
UDPsocket gameSocket = nullptr;
uint16_t gamePort = 0;

bool CanWrite(int32_t n) {
  return PacketCursor <= PacketSize && PacketSize - PacketCursor >= n;
}
// Reading also needs the bytes to lie within the received length: with a length of 5 and the
// cursor at 3, a 4-byte read is refused and marks PacketShort.
bool CanRead(int32_t n) {
  bool ok = CanWrite(n) && PacketBuffer && PacketBuffer->len - PacketCursor >= n;
  if (!ok) PacketShort = true;
  return ok;
}

// A refused read leaves the cursor in place, so a smaller read after it can still succeed.
bool ReadRaw(void* out, int32_t n) {
  if (!CanRead(n)) return false;
  memcpy(out, PacketBuffer->data + PacketCursor, size_t(n));
  PacketCursor += n;
  return true;
}

// Writing is all or nothing: a value that does not fit is not written at all, and the cursor stays
// where it was.
void WriteRaw(const void* in, int32_t n) {
  if (!PacketBuffer || !CanWrite(n)) return;
  memcpy(PacketBuffer->data + PacketCursor, in, size_t(n));
  PacketCursor += n;
}

// Little-endian on the wire; this machine family is little-endian already,
// but the byte order is spelled out so the format never depends on it.
template <typename T>
T FromLE(const uint8_t* b) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); i++) v |= uint64_t(b[i]) << (8 * i);
  T out;
  if constexpr (sizeof(T) == 1)
    out = T(v);
  else {
    // The gathered bits are narrowed to an unsigned type of T's size and copied bytewise, so a
    // float gets its bit pattern back rather than a converted value; the bytes 0x34 0x12 make the
    // uint16_t 0x1234.
    auto bits =
        static_cast<std::conditional_t<sizeof(T) == 2, uint16_t,
                                       std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>(v);
    memcpy(&out, &bits, sizeof(T));
  }
  return out;
}

template <typename T>
void ToLE(T v, uint8_t* b) {
  uint64_t bits = 0;
  memcpy(&bits, &v, sizeof(T));
  // The lowest byte goes first: the int16_t 0x1234 goes out as 0x34, 0x12.
  for (size_t i = 0; i < sizeof(T); i++) b[i] = uint8_t(bits >> (8 * i));
}

template <typename T>
T ReadValue() {
  uint8_t b[sizeof(T)];
  if (!ReadRaw(b, sizeof(T))) return T(0);
  return FromLE<T>(b);
}

template <typename T>
void WriteValue(T v) {
  uint8_t b[sizeof(T)];
  ToLE(v, b);
  WriteRaw(b, sizeof(T));
}

template <typename T>
void PutValue(T v, FILE* f) {
  if (!f) return WriteValue(v);
  uint8_t b[sizeof(T)];
  ToLE(v, b);
  fwrite(b, 1, sizeof(T), f);
}

template <typename T>
T GetValue(FILE* f, T def) {
  // From the packet the default is ignored and a refused read gives zero; only a short file read
  // returns def.
  if (!f) return ReadValue<T>();
  uint8_t b[sizeof(T)];
  if (fread(b, 1, sizeof(T), f) != sizeof(T)) return def;
  return FromLE<T>(b);
}
}  // namespace

bool InitNet() {
  if (SDLNet_Init() < 0) {
    ReportSdlError("InitNET");
    return false;
  }
  if (!PacketBuffer) PacketBuffer = SDLNet_AllocPacket(PacketSize);
  if (!PacketBuffer) {
    ReportSdlError("SDLNet_AllocPacket");
    return false;
  }
  return true;
}

bool OpenSocket(uint16_t port, bool force) {
  // Reopening the same port is skipped unless forced; opening any other port closes the current
  // socket first.
  if (!force && gameSocket && gamePort == port) return true;
  CloseSocket();
  gameSocket = SDLNet_UDP_Open(port);
  if (!gameSocket) {
    ReportSdlError("SDLNet_UDP_Open");
    return false;
  }
  gamePort = port;
  return true;
}

void CloseSocket() {
  if (gameSocket) SDLNet_UDP_Close(gameSocket);
  gameSocket = nullptr;
}

uint16_t SocketPort() {
  return gamePort;
}
bool SocketOpen() {
  return gameSocket != nullptr;
}

bool EnableBroadcast() {
  // SDL_net hides its BSD socket inside the handle; find it among the handle's
  // first fields by checking which one is a UDP socket bound to our port.
  if (!gameSocket) return false;
  const int* fields = reinterpret_cast<const int*>(gameSocket);
  for (int i = 0; i < 2; i++) {
    int fd = fields[i];
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int type = 0;
    socklen_t tlen = sizeof type;
    // Descriptors 0-2 are the standard streams and are skipped, as is anything that is not a
    // datagram socket.
    if (fd <= 2 || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &tlen) != 0 || type != SOCK_DGRAM)
      continue;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
    // With port 0 the system chose the port, so the bound port is not compared.
    if (gamePort != 0 && ntohs(addr.sin_port) != gamePort) continue;
    int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
  }
  return false;
}

void BeginPacket() {
  // The buffer is plain memory: composing works before the network is up (tests, demos).
  if (!PacketBuffer) PacketBuffer = SDLNet_AllocPacket(PacketSize);
  // Resetting the length, cursor and short flag makes the previous datagram's bytes unreadable.
  if (PacketBuffer) PacketBuffer->len = 0;
  PacketCursor = 0;
  PacketShort = false;
}

int16_t ReceivePacket() {
  BeginPacket();
  if (!gameSocket || !PacketBuffer) return -1;
  // SDLNet_UDP_Recv gives 1 for a datagram, 0 when none waits and -1 on error; with no datagram
  // the length is set to 0, so every read fails short.
  int r = SDLNet_UDP_Recv(gameSocket, PacketBuffer);
  PacketCursor = 0;
  if (r <= 0) PacketBuffer->len = 0;
  return int16_t(r);
}

void SendPacket(uint32_t address, uint16_t port) {
  if (!gameSocket || !PacketBuffer) return;
  PacketBuffer->len = PacketCursor > PacketSize ? PacketSize : PacketCursor;
  PacketBuffer->address.host = address;
  // The address and port are in network byte order, as SDL_net keeps them in IPaddress; channel -1
  // sends to this address.
  PacketBuffer->address.port = port;
  PacketBuffer->channel = -1;
  SDLNet_UDP_Send(gameSocket, -1, PacketBuffer);
}

uint32_t SenderAddress() {
  return PacketBuffer ? PacketBuffer->address.host : 0;
}
uint16_t SenderPort() {
  return PacketBuffer ? PacketBuffer->address.port : 0;
}
int32_t PacketLength() {
  return PacketBuffer ? PacketBuffer->len : 0;
}

void SetReceivedData(const uint8_t* data, int32_t length) {
  if (!PacketBuffer) PacketBuffer = SDLNet_AllocPacket(PacketSize);
  // The length is clamped to 0..PacketSize, since a real receive never exceeds the buffer.
  if (length > PacketSize) length = PacketSize;
  if (length < 0) length = 0;
  if (length) memcpy(PacketBuffer->data, data, size_t(length));
  PacketBuffer->len = length;
  PacketCursor = 0;
  PacketShort = false;
}

uint8_t ReadByte() {
  return ReadValue<uint8_t>();
}
char ReadChar() {
  return char(ReadValue<uint8_t>());
}
int16_t ReadInt16() {
  return ReadValue<int16_t>();
}
uint16_t ReadWord() {
  return ReadValue<uint16_t>();
}
int32_t ReadInt32() {
  return ReadValue<int32_t>();
}
float ReadSingle() {
  return ReadValue<float>();
}

std::string ReadString() {
  int32_t len = ReadByte();
  // The length is clamped to the buffer end: with the cursor at 4111 after the length byte, a
  // length of 20 becomes 9. Bytes past the received length still come back as zero characters,
  // with PacketShort set.
  if (len + PacketCursor > PacketSize) len = (PacketSize - PacketCursor) & 255;
  std::string s;
  s.reserve(size_t(len));
  for (int32_t i = 0; i < len; i++) s += ReadChar();
  return s;
}

void WriteByte(uint8_t v) {
  WriteValue(v);
}
void WriteChar(char v) {
  WriteValue(uint8_t(v));
}
void WriteInt16(int16_t v) {
  WriteValue(v);
}
void WriteWord(uint16_t v) {
  WriteValue(v);
}
void WriteInt32(int32_t v) {
  WriteValue(v);
}
void WriteSingle(float v) {
  WriteValue(v);
}
void WriteBytes(const void* data, int32_t n) {
  WriteRaw(data, n);
}

void WriteString(const std::string& s) {
  // At most 255 characters are written so the length fits its one-byte prefix; a longer string is
  // cut.
  size_t n = s.size() > 255 ? 255 : s.size();
  WriteByte(uint8_t(n));
  for (size_t i = 0; i < n && PacketCursor <= PacketSize; i++) WriteChar(s[i]);
}

void PutByte(uint8_t v, FILE* f) {
  PutValue(v, f);
}
void PutWord(uint16_t v, FILE* f) {
  PutValue(v, f);
}
void PutInt16(int16_t v, FILE* f) {
  PutValue(v, f);
}
void PutInt32(int32_t v, FILE* f) {
  PutValue(v, f);
}
void PutSingle(float v, FILE* f) {
  PutValue(v, f);
}

void PutString(const std::string& s, FILE* f) {
  if (!f) return WriteString(s);
  size_t n = s.size() > 255 ? 255 : s.size();
  fputc(int(n), f);
  fwrite(s.data(), 1, n, f);
}

uint8_t SecondsByte(uint16_t ticks) {
  // Zero ticks stay 0; otherwise each 60 ticks count as one second, plus one: 59 ticks give 1 and
  // 60 give 2. The guard keeps a count whose byte wraps to 0, such as 15300 ticks, from reading as
  // no time.
  if (ticks == 0) return 0;
  uint8_t s = uint8_t(ticks / 60 + 1);
  return s ? s : 1;
}

void PutSeconds(uint16_t ticks, FILE* f) {
  PutByte(SecondsByte(ticks), f);
}

uint8_t GetByte(FILE* f, uint8_t def) {
  return GetValue<uint8_t>(f, def);
}
uint16_t GetWord(FILE* f, uint16_t def) {
  return GetValue<uint16_t>(f, def);
}
int16_t GetInt16(FILE* f, int16_t def) {
  return GetValue<int16_t>(f, def);
}
int32_t GetInt32(FILE* f, int32_t def) {
  return GetValue<int32_t>(f, def);
}
float GetSingle(FILE* f, float def) {
  return GetValue<float>(f, def);
}

std::string GetString(FILE* f) {
  if (!f) return ReadString();
  int len = fgetc(f);
  // A missing length byte yields an empty string; a missing character inside the string yields a
  // zero character.
  if (len == EOF) return "";
  std::string s;
  for (int i = 0; i < len; i++) {
    int c = fgetc(f);
    s += char(c == EOF ? 0 : c);
  }
  return s;
}

uint16_t GetSeconds(FILE* f) {
  uint8_t s = GetByte(f, 0);
  // Inverts SecondsByte to the top of its range: 2 gives 119 ticks, which SecondsByte turns back
  // into 2.
  return s > 0 ? uint16_t(s * 60 - 1) : 0;
}

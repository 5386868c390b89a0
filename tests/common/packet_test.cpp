/*
 * Checks the packet codec. Writers append little-endian fields with no padding to PacketBuffer at
 * PacketCursor, and readers take bytes from SetReceivedData through that same cursor. All tests
 * share the buffer, the cursor and the PacketShort flag, so each starts with BeginPacket or
 * SetReceivedData. Further cases cover short reads, writes capped at PacketSize, overwriting a
 * byte behind the cursor, the seconds byte, and the FILE-based Put/Get functions. The last two
 * open a UDP socket and send a datagram to a second SDL_net socket on loopback.
 */
#include "common/net/packet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {
void Receive(const std::vector<uint8_t>& bytes) {
  SetReceivedData(bytes.data(), int32_t(bytes.size()));
}
}  // namespace

TEST(Packet, FieldsAreLittleEndianWithoutPadding) {
  SetReceivedData(nullptr, 0);
  BeginPacket();
  WriteByte(7);
  WriteInt16(-2);
  WriteWord(0x1234);
  WriteInt32(0x01020304);
  WriteSingle(1.5f);
  WriteString("hi");
  // The four numbers take 1 + 2 + 2 + 4 + 4 bytes, and "hi" takes a length byte plus its two
  // characters.
  ASSERT_EQ(PacketCursor, 1 + 2 + 2 + 4 + 4 + 3);
  std::vector<uint8_t> sent(PacketBuffer->data, PacketBuffer->data + PacketCursor);
  // -2 is stored as 0xFE 0xFF and 0x1234 as 0x34 0x12, each lowest byte first. The string is
  // stored as its length, 2, followed by its bytes.
  std::vector<uint8_t> expected = {7, 0xFE, 0xFF, 0x34, 0x12, 4, 3,   2,
                                   1, 0,    0,    0xC0, 0x3F, 2, 'h', 'i'};
  EXPECT_EQ(sent, expected);

  Receive(sent);
  EXPECT_EQ(ReadByte(), 7);
  EXPECT_EQ(ReadInt16(), -2);
  EXPECT_EQ(ReadWord(), 0x1234);
  EXPECT_EQ(ReadInt32(), 0x01020304);
  EXPECT_EQ(ReadSingle(), 1.5f);
  EXPECT_EQ(ReadString(), "hi");
  EXPECT_FALSE(PacketShort);
}

TEST(Packet, ShortReadYieldsZeroAndKeepsCursor) {
  Receive({1, 2, 3});
  // Four bytes are asked for but only three exist. The whole read fails: it returns 0, leaves the
  // cursor at 0 and sets PacketShort. The smaller reads that follow still succeed because they
  // fit.
  EXPECT_EQ(ReadInt32(), 0);
  EXPECT_EQ(PacketCursor, 0);
  EXPECT_TRUE(PacketShort);
  EXPECT_EQ(ReadByte(), 1);
  EXPECT_EQ(ReadWord(), 0x0302);
  // The cursor now sits at 3, the end of the data, so a byte read yields 0.
  EXPECT_EQ(ReadByte(), 0);
}

TEST(Packet, StringLongerThanDataReadsZeros) {
  std::vector<uint8_t> bytes = {50};
  for (int i = 0; i < 10; i++) bytes.push_back(uint8_t('a' + i));
  Receive(bytes);
  std::string s = ReadString();
  // The length byte says 50 but only 10 characters follow, so the result is still 50 long, padded
  // with zero bytes.
  ASSERT_EQ(s.size(), 50u);
  EXPECT_EQ(s.substr(0, 10), "abcdefghij");
  EXPECT_EQ(s.substr(10), std::string(40, '\0'));
}

TEST(Packet, ComposingPastTheLimitIsCut) {
  BeginPacket();
  // Writing 100 bytes past the limit stops the cursor at PacketSize, and a later multi-byte write
  // adds nothing.
  for (int i = 0; i < PacketSize + 100; i++) WriteByte(uint8_t(i));
  EXPECT_EQ(PacketCursor, PacketSize);
  WriteInt32(5);
  EXPECT_EQ(PacketCursor, PacketSize);
  // A string near the end keeps its full length byte but only the bytes that fit.
  PacketCursor = PacketSize - 3;
  WriteString("abcdef");
  EXPECT_EQ(PacketCursor, PacketSize);
  // The length byte 6 goes at PacketSize - 3, and only 'a' and 'b' fit after it.
  EXPECT_EQ(PacketBuffer->data[PacketSize - 3], 6);
}

TEST(Packet, PatchingACountAfterTheFact) {
  BeginPacket();
  WriteByte(9);
  // The position of the count byte is remembered so it can be overwritten once the items are
  // written. The cursor then returns to 8 = 1 + 1 + 3 * 2.
  int32_t countAt = PacketCursor;
  WriteByte(0);
  for (int i = 0; i < 3; i++) WriteWord(uint16_t(i));
  int32_t end = PacketCursor;
  PacketCursor = countAt;
  WriteByte(3);
  PacketCursor = end;
  EXPECT_EQ(PacketBuffer->data[1], 3);
  EXPECT_EQ(PacketCursor, 8);
}

TEST(Packet, SecondsRoundUpForDisplay) {
  // Each case pairs a tick count with its expected seconds byte. The last cases show what happens
  // once the result passes 255.
  struct {
    uint16_t ticks;
    uint8_t seconds;
  } cases[] = {{0, 0},     {1, 1},      {60, 2},      {119, 2},
               {3540, 60}, {65535, 69}, {15299, 255}, {15300, 1}};
  for (auto& c : cases) EXPECT_EQ(SecondsByte(c.ticks), c.seconds) << c.ticks;
  BeginPacket();
  PutSeconds(60);
  EXPECT_EQ(PacketBuffer->data[0], 2);
}

TEST(Packet, SinkWritersAndSourceReadersUseTheSameBytesInAFile) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  PutByte(200, f);
  PutWord(513, f);
  PutInt16(-3, f);
  PutInt32(-70000, f);
  PutString("demo", f);
  PutSeconds(61, f);
  rewind(f);
  EXPECT_EQ(GetByte(f), 200);
  EXPECT_EQ(GetWord(f), 513);
  EXPECT_EQ(GetInt16(f), -3);
  EXPECT_EQ(GetInt32(f), -70000);
  EXPECT_EQ(GetString(f), "demo");
  // Only the seconds byte is stored, so 61 ticks read back as 119.
  EXPECT_EQ(GetSeconds(f), 119);
  EXPECT_EQ(GetInt32(f, 42), 42);  // past the end: the default
  fclose(f);

  BeginPacket();
  // Without a FILE argument PutString writes into the packet: one length byte plus four characters
  // makes 5.
  PutString("demo");
  EXPECT_EQ(PacketCursor, 5);
}

TEST(Packet, SocketReopensOnlyWhenForced) {
  ASSERT_TRUE(InitNet());
  ASSERT_TRUE(OpenSocket(0, true));
  // Without force, an already open socket is kept and the call still reports success.
  EXPECT_TRUE(OpenSocket(0, false));
  EXPECT_TRUE(SocketOpen());
  EXPECT_TRUE(OpenSocket(0, true));
  CloseSocket();
  EXPECT_FALSE(SocketOpen());
}

TEST(Packet, LoopbackRoundTrip) {
  ASSERT_TRUE(InitNet());
  ASSERT_TRUE(OpenSocket(0, true));
  IPaddress self{};
  UDPsocket probe = SDLNet_UDP_Open(0);
  ASSERT_NE(probe, nullptr);
  // Channel -1 gives the socket's own address. Its port is in network order, so it is swapped
  // before ResolveHost.
  IPaddress* bound = SDLNet_UDP_GetPeerAddress(probe, -1);
  ASSERT_NE(bound, nullptr);
  SDLNet_ResolveHost(&self, "127.0.0.1", SDL_SwapBE16(bound->port));
  BeginPacket();
  WriteString("ping");
  SendPacket(self.host, self.port);
  UDPpacket* in = SDLNet_AllocPacket(64);
  int got = 0;
  // The datagram may not have arrived yet, so this polls up to 200 times, 5 ms apart.
  for (int i = 0; i < 200 && got == 0; i++) {
    got = SDLNet_UDP_Recv(probe, in);
    if (!got) SDL_Delay(5);
  }
  ASSERT_EQ(got, 1);
  // One length byte plus the four characters of "ping".
  EXPECT_EQ(in->len, 5);
  SDLNet_FreePacket(in);
  SDLNet_UDP_Close(probe);
  CloseSocket();
}

// The handshake, the dispatcher and the per-client bookkeeping of the server's
// network loop, driven through its real socket inside the test process.
#include <gtest/gtest.h>

#include <cmath>

#include "common/net/server_throttle.h"
#include "server/net_fixture.h"

namespace {
using netfix::NetTest;
using nettest::Bytes;

// Time the fake clock reports: PingsBothWays installs FakeClock through SetPacerClock and moves
// this value, so 5000 and then 7000 make a probe 2000 old; TearDown removes the clock again.
uint32_t fakeNow = 1000;
uint32_t FakeClock() {
  return fakeNow;
}
// Second hook handed to SetPacerClock; it ignores its argument and returns at once, so the test
// never waits.
void NoDelay(uint32_t) {}

// Every line the server prints while Hooks.Print points at CapturePrint; the rcon test clears it
// first and inspects only the last line.
std::vector<std::string> printed;
void CapturePrint(const std::string& line) {
  printed.push_back(line);
}

// Each case makes one more field valid than the one before, so the reply shows which check runs
// first. Version 9 with a bad room and a long name still answers WrongVersion. Room 1 is refused
// with one room, so valid indexes lie below the room count. A name of 21 characters is refused and
// one of 20 is accepted.
TEST_F(NetTest, ConnectRefusalsInTheirOrder) {
  simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  struct Case {
    uint8_t version, room;
    std::string name;
    uint8_t reply;
  } cases[] = {
      {9, 5, std::string(30, 'x'), MsgWrongVersion},  // version checked first
      {10, 1, std::string(30, 'x'), MsgWrongRoom},    // room index = room count
      {10, 0, std::string(21, 'x'), MsgBadName},
      {10, 0, std::string(20, 'x'), MsgAccepted},
  };
  for (const Case& k : cases) {
    ComposeConnect(k.version, k.room, k.name, "");
    Deliver(c);
    Bytes b;
    // The expected reply id is streamed, so a failed wait shows which case it was.
    ASSERT_TRUE(Next(c, b)) << int(k.reply);
    EXPECT_EQ(b[0], k.reply);
    // A refusal is a single id byte and never takes a slot in the room.
    if (k.reply != MsgAccepted) {
      EXPECT_EQ(b.size(), 1u);
      EXPECT_EQ(Rooms[0].ClientCount, 0);
    }
  }
}

// Joins once, then sends the same connect again from the same address and port; the second
// Accepted is decoded field by field.
TEST_F(NetTest, AcceptedCarriesRoomInfoAndRepeatsForTheSameSender) {
  TRoom& room = simfix::AddRoom(netfix::TestRows(), rfTeams | rfVotes, "arena");
  room.RoomName = "Main hall";
  room.FragLimit = 25;
  // One line is logged before the join, so the log count already includes it when countBefore is
  // taken.
  RoomMessage(room, 1, "before");
  const uint16_t countBefore = room.LogCount;
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "Ann");
  ASSERT_NE(slot, 0);
  ComposeConnect(ProtocolVersion, 0, "Ann", "");
  Deliver(c);
  Bytes b;
  ASSERT_TRUE(NextId(c, MsgAccepted, b));
  nettest::LoadReceived(b);
  TRoomInfo info = GetRoomInfo();
  EXPECT_EQ(info.RoomName, "Main hall");
  EXPECT_EQ(info.MapName, "arena");
  EXPECT_EQ(info.Flags, uint32_t(rfTeams | rfVotes));
  EXPECT_EQ(info.FragLimit, 25);
  EXPECT_EQ(info.ClientCount, 1);
  // The word after the room info is the log position the client starts from. It equals the count
  // taken before Join, so older lines are left out while the join's own line, logged after that
  // count, is still sent.
  EXPECT_EQ(ReadWord(), countBefore);  // no older lines, but its own connect line
  // PacketShort stays false only if no read ran past the end of the datagram.
  EXPECT_FALSE(PacketShort);
  EXPECT_EQ(room.ClientCount, 1);  // the repeated request took no second slot
}

// With MaxClients at 2, the third connect is answered with the one-byte RoomFull and gets no slot.
TEST_F(NetTest, RoomFullWhenMaxClientsReached) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  room.MaxClients = 2;
  auto& a = NewClient();
  auto& b = NewClient();
  auto& c = NewClient();
  EXPECT_NE(Join(a, 0, "a"), 0);
  EXPECT_NE(Join(b, 0, "b"), 0);
  ComposeConnect(ProtocolVersion, 0, "c", "");
  Deliver(c);
  Bytes r;
  ASSERT_TRUE(Next(c, r));
  EXPECT_EQ(r, Bytes{MsgRoomFull});
}

TEST_F(NetTest, MessagesThatNeedAConnectionFromStrangers) {
  simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  // Each of these ids needs a joined sender. From an address with no slot, each one is answered
  // with a single NotConnected byte.
  const Bytes needing[] = {{MsgInput, 0, 0, 0, 0}, {MsgInputMove},     {MsgChat, 1, 'x'},
                           {MsgCommand, 1, 'x'},   {MsgMapRequest, 0}, {MsgPing, 1, 2, 3, 4},
                           {MsgPong, 1, 2, 3, 4}};
  for (const Bytes& m : needing) {
    DeliverBytes(c, m);
    Bytes r;
    ASSERT_TRUE(Next(c, r)) << int(m[0]);
    EXPECT_EQ(r, Bytes{MsgNotConnected});
  }
  // Leave, the unknown id 77, the server-to-client Accepted and an empty datagram get no reply at
  // all. A 20 ms wait is enough on loopback.
  for (const Bytes& m : {Bytes{MsgLeave}, Bytes{77}, Bytes{MsgAccepted}, Bytes{}}) {
    DeliverBytes(c, m);
    Bytes r;
    EXPECT_FALSE(nettest::Receive(c, r, 20)) << "no answer expected";
  }
}

// The leave is handled inside DeliverBytes' ServerReceive, so the freed slot and the lower count
// can be seen at once. LogPos indexes the newest log line.
TEST_F(NetTest, LeaveFreesTheSlotWithItsAnnouncement) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "Bo");
  ASSERT_NE(slot, 0);
  DeliverBytes(c, {MsgLeave});
  EXPECT_EQ(Players[slot].State, psFree);
  EXPECT_EQ(room.ClientCount, 0);
  EXPECT_EQ(room.Log[room.LogPos].Text, "Bo disconnected!");
}

// A query with version 9 gets the one-byte WrongVersion. Then eight valid queries are sent with
// different stamps. Only InfoQueriesPerAddress of them are answered; the rest go unanswered, and
// the 50 ms wait runs out. Each answer holds the server name, the echoed stamp, the room count 2
// and one room block per room, in order.
TEST_F(NetTest, InfoQueryAnswersAndIsRateLimitedPerAddress) {
  simfix::AddRoom(netfix::TestRows(), 0, "one");
  simfix::AddRoom(netfix::TestRows(), 0, "two");
  auto& c = NewClient();
  DeliverBytes(c, {MsgQueryInfo, 9, 0, 0, 0, 0});
  Bytes r;
  ASSERT_TRUE(Next(c, r));
  EXPECT_EQ(r, Bytes{MsgWrongVersion});

  int answered = 0;
  for (int i = 0; i < 8; i++) {
    ComposeQueryInfo(ProtocolVersion, 0xA1B2C3D4u + i);
    Deliver(c);
    if (!nettest::Receive(c, r, 50)) continue;
    answered++;
    nettest::LoadReceived(r);
    EXPECT_EQ(ReadString(), "TestServer");
    EXPECT_EQ(uint32_t(ReadInt32()), 0xA1B2C3D4u + i);
    ASSERT_EQ(ReadByte(), 2);
    EXPECT_EQ(GetRoomInfo().MapName, "one");
    EXPECT_EQ(GetRoomInfo().MapName, "two");
    EXPECT_FALSE(PacketShort);
  }
  EXPECT_EQ(answered, InfoQueriesPerAddress);
  // Once these ticks have run, the per-address allowance starts again, and a new query is
  // answered.
  for (int t = 0; t < 60; t++) ThrottleTick();  // one second later
  ComposeQueryInfo(ProtocolVersion, 1);
  Deliver(c);
  EXPECT_TRUE(Next(c, r));
}

// MaxRooms rooms, each with a 200-character name, cannot all fit in one PacketSize datagram.
// ComposeInfo keeps only whole room blocks, so the count falls between 10 and MaxRooms. Reading
// exactly that many blocks ends at the packet's last byte.
TEST_F(NetTest, RoomListHoldsOnlyWholeRoomBlocks) {
  for (int i = 0; i < MaxRooms; i++) {
    TRoom& room = simfix::AddRoom(netfix::TestRows());
    room.RoomName = std::string(200, char('a' + i % 26));
  }
  ComposeInfo("S", 7);
  Bytes b = nettest::ComposedBytes();
  ASSERT_LE(b.size(), size_t(PacketSize));
  nettest::LoadReceived(b);
  ReadString();
  ReadInt32();
  int count = ReadByte();
  EXPECT_GT(count, 10);
  EXPECT_LT(count, MaxRooms);
  for (int i = 0; i < count; i++) EXPECT_EQ(GetRoomInfo().RoomName, Rooms[i].RoomName);
  EXPECT_FALSE(PacketShort);
  EXPECT_EQ(PacketCursor, PacketLength());
}

// 100 addresses each use their full allowance. After that, the fresh address 0x0B000001 is
// refused, although it never asked before. The ticks then free it again, which shows a cap over
// all addresses, separate from the per-address one.
TEST_F(NetTest, InfoQueriesAreCappedInAll) {
  for (int i = 0; i < 100; i++) {
    uint32_t address = 0x0A000000u + uint32_t(i);
    for (int k = 0; k < InfoQueriesPerAddress; k++) InfoQueryAllowed(address);
  }
  EXPECT_FALSE(InfoQueryAllowed(0x0B000001u));
  for (int t = 0; t < 60; t++) ThrottleTick();
  EXPECT_TRUE(InfoQueryAllowed(0x0B000001u));
}

TEST_F(NetTest, RconPasswordAtConnectAndItsLockout) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  // Prints are captured so the lockout message can be checked.
  Hooks.Print = CapturePrint;
  printed.clear();
  RconPassword = "s3cret";
  auto& admin = NewClient();
  uint8_t a = Join(admin, 0, "Admin", "s3cret");
  ASSERT_NE(a, 0);
  // A connect whose password matches RconPassword sets RconGranted and logs the grant in the room.
  EXPECT_EQ(Players[a].RconGranted, 1);
  EXPECT_EQ(room.Log[room.LogPos].Text, "SERVER: Admin: rcon access granted!");

  auto& plain = NewClient();
  uint8_t p = Join(plain, 0, "Plain");  // no password offered: no attempt counted
  EXPECT_EQ(Players[p].RconGranted, 0);

  // Three wrong guesses lock the address out; the right password then waits too.
  for (int i = 0; i < RconAttemptsAllowed; i++)
    EXPECT_FALSE(CheckRconPassword(77, "guess", "s3cret"));
  // After RconAttemptsAllowed wrong guesses, address 77 is locked out. The printed warning names
  // the wrong passwords but never holds the password itself.
  EXPECT_TRUE(RconLockedOut(77));
  ASSERT_FALSE(printed.empty());
  EXPECT_NE(printed.back().find("wrong passwords"), std::string::npos);
  EXPECT_EQ(printed.back().find("s3cret"), std::string::npos);  // never in clear
  EXPECT_FALSE(CheckRconPassword(77, "s3cret", "s3cret"));
  // The loop runs RconLockoutTicks + 1 ticks, from t = 0 to RconLockoutTicks inclusive. After that
  // the correct password is accepted again.
  for (uint32_t t = 0; t <= RconLockoutTicks; t++) ThrottleTick();
  EXPECT_TRUE(CheckRconPassword(77, "s3cret", "s3cret"));
  // Other addresses were never affected; an empty server password grants nothing.
  EXPECT_TRUE(CheckRconPassword(78, "s3cret", "s3cret"));
  // An empty offer against an empty server password is refused.
  EXPECT_FALSE(CheckRconPassword(78, "", ""));
}

// AcknowledgeLog decides the new LogCursor from the acknowledgement and the room's LogCount. An
// ack behind the count is taken, even when it lies behind the old cursor. An ack ahead of the
// count is clamped to the count. A cursor already past the count is reset to the count. The fields
// are uint16_t, so count - 5 and similar values wrap rather than go negative.
TEST_F(NetTest, AcknowledgementMovesTheLogCursor) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "C");
  for (int i = 0; i < 10; i++) RoomMessage(room, 1, "line");
  uint16_t count = room.LogCount;
  struct Case {
    uint16_t cursor, ack, expected;
  } cases[] = {
      {uint16_t(count - 2), uint16_t(count - 5), uint16_t(count - 5)},  // client behind
      {uint16_t(count - 5), uint16_t(count - 2), uint16_t(count - 2)},  // batch acknowledged
      {uint16_t(count - 5), uint16_t(count + 9), count},                // never past the room
      {uint16_t(count + 3), 0, count},                                  // log was cleared
      {count, count, count},
  };
  // After 65535 lines the counts wrap around and the rule still holds (count 3).
  struct Case wrapped[] = {
      {65530, 65533, 65533},
      {65530, 2, 2},
      {65530, 9, 3},
      {65534, 65500, 65500},
  };
  for (const Case& k : cases) {
    Players[slot].LogCursor = k.cursor;
    AcknowledgeLog(slot, k.ack);
    EXPECT_EQ(Players[slot].LogCursor, k.expected) << k.cursor << " " << k.ack;
  }
  // Setting LogCount to 3 directly stands for a log that has passed 65535. With count 3, ack 65533
  // lies 6 behind after wrapping and is taken; ack 9 lies 6 ahead and is clamped to 3.
  room.LogCount = 3;
  for (const Case& k : wrapped) {
    Players[slot].LogCursor = k.cursor;
    AcknowledgeLog(slot, k.ack);
    EXPECT_EQ(Players[slot].LogCursor, k.expected) << k.cursor << " " << k.ack;
  }
}

// A nonzero ResetTimer marks the pause. During it, the input still sets the FullRate and LagComp
// flags from its flag bits, but the reported position and angle are dropped, and no cooldown
// starts.
TEST_F(NetTest, InputDuringThePauseKeepsOnlyAckAndFlags) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "P");
  TPlayer& p = Players[slot];
  ASSERT_TRUE(SpawnPlayer(p, true));
  float x = p.X, y = p.Y;
  room.ResetTimer = 100;
  ComposeInputMove(room.LogCount, InputFullRate | InputLagComp, 13, 45, 4.5f, 4.5f);
  Deliver(c);
  EXPECT_TRUE(p.FullRate);
  EXPECT_TRUE(p.LagComp);
  EXPECT_FALSE(p.AutoSwitch);
  EXPECT_EQ(p.X, x);
  EXPECT_EQ(p.Y, y);
  EXPECT_EQ(p.Cooldown, 0);  // no shot

  // With the pause over, the same message applies the position and the angle. The flags are
  // replaced as a whole, so FullRate clears because its bit is absent.
  room.ResetTimer = 0;
  ComposeInputMove(room.LogCount, InputAutoSwitch, 0, 45, 4.5f, 4.5f);
  Deliver(c);
  EXPECT_TRUE(p.AutoSwitch);
  EXPECT_FALSE(p.FullRate);
  EXPECT_FLOAT_EQ(p.X, 4.5f);
  EXPECT_FLOAT_EQ(p.Angle, 45);
}

// A NaN angle is dropped while the position in the same message is applied. An infinite X drops
// the whole position, so Y also stays 4.5, while angle 90 is still taken. The last message is
// finite, but the walls stop it, so the player stays inside the 10x10 box.
TEST_F(NetTest, ReportedPositionsThatAreNotNumbersAreIgnored) {
  simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "N");
  TPlayer& p = Players[slot];
  ASSERT_TRUE(SpawnPlayer(p, true));
  p.X = 3.5f;
  p.Y = 3.5f;
  p.Angle = 10;
  const float nan = std::nanf(""), inf = INFINITY;
  ComposeInputMove(0, 0, 0, nan, 4.5f, 4.5f);
  Deliver(c);
  EXPECT_FLOAT_EQ(p.X, 4.5f);
  EXPECT_FLOAT_EQ(p.Angle, 10);
  ComposeInputMove(0, 0, 0, 90, inf, 3.5f);
  Deliver(c);
  EXPECT_FLOAT_EQ(p.X, 4.5f);
  EXPECT_FLOAT_EQ(p.Y, 4.5f);
  EXPECT_FLOAT_EQ(p.Angle, 90);
  ComposeInputMove(0, 0, 0, 1e30f, 1e30f, -1e30f);  // finite but far: the walls refuse it
  Deliver(c);
  EXPECT_TRUE(std::isfinite(p.X) && p.X < 10 && p.Y < 10);
}

// From the spawn at (3.5, 3.5), a move to X 5.0 is open floor and is applied. X 7.5 falls in the
// wall block at column 7, so X stays 5.0.
TEST_F(NetTest, ReportedPositionsStopAtWalls) {
  simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "W");
  TPlayer& p = Players[slot];
  ASSERT_TRUE(SpawnPlayer(p, true));
  ComposeInputMove(0, 0, 0, 0, 5.0f, 3.5f);
  Deliver(c);
  EXPECT_FLOAT_EQ(p.X, 5.0f);
  ComposeInputMove(0, 0, 0, 0, 7.5f, 3.5f);  // inside the wall block
  Deliver(c);
  EXPECT_FLOAT_EQ(p.X, 5.0f);
}

TEST_F(NetTest, ChatIsCutDeliveredAndFloodControlled) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "Cy");
  // say reports whether the line was accepted, which shows as the room's LogCount growing.
  auto say = [&](const std::string& text) {
    uint16_t before = room.LogCount;
    ComposeText(MsgChat, text);
    Deliver(c);
    return room.LogCount != before;
  };
  // wait clears IdleTicks before each pass, so the client is never treated as silent or timed out
  // while the test waits.
  auto wait = [&](int ticks) {
    for (int t = 0; t < ticks; t++) {
      Players[slot].IdleTicks = 0;
      Pass();
    }
  };
  // 250 characters are cut to 200 after the "Cy: " prefix, and chat lines use color 2.
  ASSERT_TRUE(say(std::string(250, 'z')));
  EXPECT_EQ(room.Log[room.LogPos].Text, "Cy: " + std::string(200, 'z'));
  EXPECT_EQ(room.Log[room.LogPos].Color, 2);
  EXPECT_TRUE(say("two"));
  wait(100);
  // Three lines within about 100 ticks pass; the fourth is refused and mutes the sender. A line
  // sent while muted extends the mute, so the one after another 100 ticks is still refused, and
  // only after 300 more ticks is a line accepted.
  EXPECT_TRUE(say("three"));
  EXPECT_FALSE(say("four within two seconds"));
  EXPECT_FALSE(say("five, still muted"));
  wait(100);
  EXPECT_FALSE(say("muted a little longer by the line before"));
  wait(300);
  EXPECT_TRUE(say("after a pause"));

  // Somebody typing a line every second for a minute loses nothing.
  wait(300);
  // One line every 60 ticks for 60 lines stays under the flood limit, so every line is accepted.
  int accepted = 0;
  for (int line = 0; line < 60; line++) {
    accepted += say("line " + std::to_string(line));
    wait(60);
  }
  EXPECT_EQ(accepted, 60);

  Players[slot].RconGranted = 1;  // administrators are never held back
  for (int line = 0; line < 10; line++) EXPECT_TRUE(say("admin"));
}

// The map text is filled with the pattern i * 7 + 3, so any byte placed at the wrong offset breaks
// the final comparison.
TEST_F(NetTest, MapPartsRebuildTheMapTextByteForByte) {
  TRoom& room = simfix::AddRoom(netfix::TestRows(), 0, "bytes");
  for (int i = 0; i < MapTextSize; i++) Maps[room.MapIndex].Text[i] = char(i * 7 + 3);
  auto& c = NewClient();
  Join(c, 0, "M");
  std::vector<char> rebuilt(MapTextSize, 0);
  // Parts 0 to 7 are each answered with a MapPart; part 8 gets no reply.
  for (int part = 0; part <= 8; part++) {
    ComposeMapRequest(uint8_t(part));
    Deliver(c);
    Bytes r;
    if (part == 8) {
      EXPECT_FALSE(nettest::Receive(c, r, 20));
      continue;
    }
    ASSERT_TRUE(NextId(c, MsgMapPart, r));
    nettest::LoadReceived(r);
    EXPECT_EQ(ReadByte(), part);
    // Only part 0 carries the map name, ahead of its bytes.
    if (part == 0) {
      EXPECT_EQ(ReadString(), "bytes");
    }
    int first = MapPartFirst(part), last = MapPartLast(part);
    // Parts 0 to 5 carry 594 map bytes, part 6 carries 550 and part 7 carries none: 6 × 594 + 550
    // = 4114 bytes in all. MapPartFirst counts from 1, hence rebuilt[i - 1].
    int expected = part < 6 ? 594 : (part == 6 ? 550 : 0);
    EXPECT_EQ(PacketLength() - PacketCursor, expected) << part;
    for (int i = first; i <= last; i++) rebuilt[i - 1] = char(ReadByte());
  }
  EXPECT_EQ(memcmp(rebuilt.data(), Maps[room.MapIndex].Text, MapTextSize), 0);
}

// FakeClock makes every stamp predictable.
TEST_F(NetTest, PingsBothWays) {
  SetPacerClock(FakeClock, NoDelay);
  simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "Pi");
  TPlayer& p = Players[slot];
  // The client's probe is echoed at once.
  ComposeStamp(MsgPing, 0x12345678);
  Deliver(c);
  Bytes r;
  ASSERT_TRUE(NextId(c, MsgPong, r));
  // The client's stamp comes back unchanged, written least significant byte first: 0x12345678 as
  // 78 56 34 12.
  EXPECT_EQ(r, (Bytes{MsgPong, 0x78, 0x56, 0x34, 0x12}));

  // The server's probe: unanswered, the next probe adds the waiting time.
  fakeNow = 5000;
  // Zeroing PingTimer makes the next ServerSend send a probe, stamped with the fake time 5000.
  p.PingTimer = 0;
  ServerSend();
  ASSERT_TRUE(NextId(c, MsgPing, r));
  EXPECT_EQ(p.PingStamp, 5000u);
  fakeNow = 7000;
  p.PingTimer = 0;
  ServerSend();
  // The probe at 5000 was not answered, so sending the next one at 7000 sets Ping to 7000 - 5000 =
  // 2000.
  EXPECT_EQ(p.Ping, 2000);
  ASSERT_TRUE(NextId(c, MsgPing, r));
  fakeNow = 7040;
  ComposeStamp(MsgPong, 1234);  // a stale stamp changes nothing
  Deliver(c);
  EXPECT_EQ(p.Ping, 2000);
  // Only a Pong carrying the latest stamp counts: 7040 - 7000 = 40, and the probe is marked as
  // answered.
  ComposeStamp(MsgPong, 7000);
  Deliver(c);
  EXPECT_EQ(p.Ping, 40);
  EXPECT_EQ(p.PingAnswered, 1);
}

TEST_F(NetTest, UpdatesAtThirtyAndSixtyPerSecondWithTheRecipientSlot) {
  simfix::AddRoom(netfix::TestRows());
  auto& slow = NewClient();
  auto& fast = NewClient();
  uint8_t s1 = Join(slow, 0, "slow");
  uint8_t s2 = Join(fast, 0, "fast");
  // Only the fast client sets InputFullRate. Zeroing both SendTimers starts both clients on the
  // same tick, so in 60 passes the fast one gets 60 updates and the slow one 30.
  ComposeInput(0, InputFullRate, 0);
  Deliver(fast);
  Players[s1].SendTimer = Players[s2].SendTimer = 0;
  for (int tick = 0; tick < 60; tick++) {
    Players[s1].IdleTicks = 0;
    Players[s2].IdleTicks = 0;
    Pass();
  }
  auto count = [](const nettest::TUdpClient& c, uint8_t slot) {
    int n = 0;
    Bytes r;
    while (nettest::Receive(c, r, 0)) {
      if (r[0] != MsgUpdate) continue;
      n++;
      nettest::LoadReceived(r);
      TRoom decoded;
      TUpdateResult res = ApplyUpdate(decoded, TUpdateHooks{});
      EXPECT_EQ(res.ownSlot, slot);
    }
    return n;
  };
  // The decoding inside count works on the same process-wide Players as the server, so they are
  // copied before counting and put back after.
  TPlayer saved[MaxSlots];
  std::copy(std::begin(Players), std::end(Players), saved);
  int fastCount = count(fast, s2), slowCount = count(slow, s1);
  std::copy(std::begin(saved), std::end(saved), Players);
  EXPECT_EQ(fastCount, 60);
  EXPECT_EQ(slowCount, 30);
}

// With IdleTicks at 61, the client counts as silent. It still gets a ping, but no update follows.
TEST_F(NetTest, SilentClientsGetPingsButNoUpdatesAndBotOnlyRoomsNothing) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "quiet");
  Players[slot].IdleTicks = 61;
  Players[slot].PingTimer = 0;
  Players[slot].SendTimer = 0;
  ServerSend();
  Bytes r;
  ASSERT_TRUE(Next(c, r));
  EXPECT_EQ(r[0], MsgPing);
  EXPECT_FALSE(nettest::Receive(c, r, 20));

  // Once the only human slot is freed, a room holding just a bot sends nothing to the old client.
  SetPlayerState(Players[slot], psFree, false);
  simfix::Connect(room, "bot", 0, true);
  ServerSend();
  EXPECT_FALSE(nettest::Receive(c, r, 20));
}

TEST_F(NetTest, TimeOutAfterThirtySilentSeconds) {
  TRoom& room = simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  uint8_t slot = Join(c, 0, "gone");
  // 1800 PlayerTick calls with no input free the slot and log the time-out. Later input from the
  // same address then gets NotConnected.
  for (int t = 0; t < 1800; t++) PlayerTick(Players[slot]);
  EXPECT_EQ(Players[slot].State, psFree);
  EXPECT_EQ(room.Log[room.LogPos].Text, "gone time out!");
  ComposeInput(0, 0, 0);
  Deliver(c);
  Bytes r;
  ASSERT_TRUE(Next(c, r));
  EXPECT_EQ(r, Bytes{MsgNotConnected});
}

TEST_F(NetTest, BannedAddressesGetNoAnswerAtAll) {
  simfix::AddRoom(netfix::TestRows());
  auto& c = NewClient();
  // The banned sender gets no reply to either the query or the connect.
  AddBan(nettest::LoopbackHost, 3, "x");
  ComposeQueryInfo(ProtocolVersion, 1);
  Deliver(c);
  ComposeConnect(ProtocolVersion, 0, "x", "");
  Deliver(c);
  Bytes r;
  EXPECT_FALSE(nettest::Receive(c, r, 20));
  // The ban's length is counted down by receive passes. These two, after the two inside Deliver,
  // leave it expired, so the next query is answered.
  ServerReceive();
  ServerReceive();  // the ban has run out
  ComposeQueryInfo(ProtocolVersion, 1);
  Deliver(c);
  EXPECT_TRUE(Next(c, r));
}

// Advertise is called once per tick. With LocalAdvertise on, the listener gets the one-byte
// MsgAdvert at ticks 0, 121 and 242.
TEST_F(NetTest, AdvertisementEveryHundredAndTwentyOneTicks) {
  auto& listener = NewClient();
  LocalAdvertise = true;
  AdvertAddress = nettest::LoopbackHost;
  AdvertPort = htons(listener.localPort);
  std::vector<int> sentAt;
  for (int tick = 0; tick < 250; tick++) {
    Advertise();
    Bytes r;
    if (nettest::Receive(listener, r, 0)) {
      EXPECT_EQ(r, Bytes{MsgAdvert});
      sentAt.push_back(tick);
    }
  }
  EXPECT_EQ(sentAt, (std::vector<int>{0, 121, 242}));
  // Even with AdvertDelay at 0, turning LocalAdvertise off stops the advertisement.
  LocalAdvertise = false;
  AdvertDelay = 0;
  Advertise();
  Bytes r;
  EXPECT_FALSE(nettest::Receive(listener, r, 20));
}

}  // namespace

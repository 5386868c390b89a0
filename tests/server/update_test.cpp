// The world update: its layout field by field, the sections shared with demos, and
// the client's decoder reading back what the server wrote.
#include "common/net/update.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_loop.h"
#include "common/sim/rooms.h"
#include "common/sim_fixture.h"
#include "server/udp_client.h"

namespace {
using nettest::Bytes;

// The server's world of a test, set aside while the decoder fills the same
// Players table as the client would, and put back afterwards.
struct TWorldSwap {
  // A copy of every Players slot, taken before the table is blanked.
  TPlayer saved[MaxSlots];
  TWorldSwap() {
    std::copy(std::begin(Players), std::end(Players), saved);
    // Each slot is cleared but keeps its own index as Slot, so the decoder starts from an empty
    // table as a fresh client would.
    for (int i = 0; i < MaxSlots; i++) {
      Players[i] = TPlayer{};
      Players[i].Slot = uint8_t(i);
    }
  }
  // Restores the server's players when the scope ends, so later steps that use them see the values
  // from before the swap.
  ~TWorldSwap() { std::copy(std::begin(saved), std::end(saved), Players); }
};

// Filled by LogLine with each (color, text) pair the decoder delivers, and cleared in SetUp.
std::vector<std::pair<uint8_t, std::string>> logged;
void LogLine(TRoom&, uint8_t color, const std::string& text) {
  logged.emplace_back(color, text);
}
// Only the third hook is set; LogLine is the only one a test observes.
const TUpdateHooks hooks{nullptr, nullptr, LogLine, nullptr, nullptr};

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitNet());
    simfix::ResetAll();
    DeriveStartupTables();
    logged.clear();
  }
  TRoom& Room(uint32_t flags = 0) {
    return simfix::AddRoom(simfix::BoxRows(12, {"", " . .  .  ."}), flags);
  }
  // The update one recipient would get now.
  Bytes Encode(TRoom& room, TPlayer& recipient) {
    // Writes the part every recipient shares, patches the recipient slot at the offset it returns,
    // then appends the part for this recipient only. The result is what ComposedBytes holds at
    // that point.
    int32_t at = PutUpdateShared(room);
    PatchRecipient(at, recipient.Slot);
    PutUpdateTail(room, recipient);
    return nettest::ComposedBytes();
  }
  TUpdateResult Decode(TRoom& client, const Bytes& b) {
    EXPECT_EQ(nettest::LoadReceived(b), MsgUpdate);
    return ApplyUpdate(client, hooks);
  }
};

TEST_F(UpdateTest, QuantisersAndFiringThresholds) {
  // Positions are multiplied by 500 (10.25 gives 5125), but 100 gives 32500 where 100 * 500 would
  // be 50000. QuantPos1000 maps NaN to 0, and angles are multiplied by 90, so -90 gives -8100.
  EXPECT_EQ(QuantPos500(10.25f), 5125);
  EXPECT_EQ(QuantPos500(100), 32500);
  EXPECT_EQ(QuantPos1000(64.5f), 64500);
  EXPECT_EQ(QuantPos1000(NAN), 0);
  EXPECT_EQ(QuantAngle90(-90), uint16_t(-8100));
  EXPECT_FLOAT_EQ(DequantAngle90(QuantAngle90(-90)), -90);
  EXPECT_FLOAT_EQ(DequantPos1000(QuantPos1000(12.345f)), 12.345f);
  // One expected value per weapon, in weapon order.
  const uint8_t expected[WeaponCount] = {18, 18, 0, 0, 48, 0, 48, 18};
  for (int w = 0; w < WeaponCount; w++) EXPECT_EQ(FireShowThreshold[w], expected[w]) << w;
}

TEST_F(UpdateTest, StatusByteStates) {
  TPlayer p;
  p.State = psAlive;
  p.Weapon = wpRifle;
  p.Team = 2;
  p.Cooldown = Weapons[wpRifle].Refire - 5;
  // State is in the low three bits, team from bit 3 and weapon from bit 5. An alive player shows 4
  // while the cooldown is close to Refire (Refire - 5) and 3 once it has dropped further (Refire -
  // 20).
  EXPECT_EQ(MakeStatusByte(p), 4 | 2 << 3 | wpRifle << 5);
  p.Cooldown = Weapons[wpRifle].Refire - 20;
  EXPECT_EQ(MakeStatusByte(p), 3 | 2 << 3 | wpRifle << 5);
  p.State = psDead;
  p.Gibbed = true;
  // A gibbed dead player gives 5 with no weapon bits, and a spectator gives 1 with even the team
  // bits empty although Team is still 2.
  EXPECT_EQ(MakeStatusByte(p), 5 | 2 << 3);
  p.State = psSpectator;
  EXPECT_EQ(MakeStatusByte(p), 1);
}

TEST_F(UpdateTest, SharedPartWithAndWithoutAVote) {
  TRoom& room = Room();
  TPlayer& a = simfix::Connect(room, "a");
  room.Minutes = 3;
  room.Seconds = 7;
  room.VoteTimer = 1800;  // 30 s left
  room.VoteCommand = "map";
  room.VoteArg = "dm2";
  Bytes b = Encode(room, a);
  nettest::LoadReceived(b);
  EXPECT_EQ(ReadByte(), 3);
  EXPECT_EQ(ReadByte(), 7);
  EXPECT_EQ(ReadByte(), 0);
  EXPECT_EQ(ReadByte(), 31);
  EXPECT_EQ(ReadString(), "map");
  EXPECT_EQ(ReadString(), "dm2");
  EXPECT_EQ(ReadByte(), a.Slot);
  EXPECT_EQ(ReadByte(), 1);  // only the recipient
  // Without a vote the byte at index 4 is 0 instead of 31 and the vote strings are left out, so
  // the recipient slot moves up to index 5.
  room.VoteTimer = 0;
  b = Encode(room, a);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[5], a.Slot);
}

TEST_F(UpdateTest, RoundTripThroughTheDecoder) {
  TRoom& room = Room(rfTeams);
  TPlayer& me = simfix::Spawned(room, "me", 1);
  TPlayer& other = simfix::Spawned(room, "other", 2);
  TPlayer& watcher = simfix::Connect(room, "watcher");
  me.X = 5.25f;
  me.Y = 3.5f;
  me.Angle = 123.5f;
  // Health is limited when sent, so 150 decodes as 100. In the same way, ammo of 300 decodes as
  // AmmoMax[1].
  me.Health = 150;  // sent clamped
  me.Armor = 42;
  me.Ammo[1] = 300;
  me.Ammo[4] = 7;
  me.Weapons = 0x55;
  other.Frags = 4;
  other.Ping = 77;
  // Only the first 255 missile slots go out, so the client ends up with exactly 255 entries and
  // slot 300 never reaches it.
  room.Missiles.resize(400);
  room.Missiles[3].Kind = 1;
  room.Missiles[3].X = 10.25f;
  room.Missiles[3].Y = 2;
  room.Missiles[300].Kind = 2;  // beyond the 255 sent slots
  RoomMessage(room, 2, "hello");

  std::vector<Bytes> updates;
  for (int i = 0; i < 4; i++) {
    me.LogWait = 0;  // each update offers the line again, as after a lost acknowledgement
    updates.push_back(Encode(room, me));
  }
  // The swap below blanks the Players table, so the values sent and the watcher's slot are copied
  // first.
  const TPlayer meSent = me, otherSent = other;
  const uint8_t watcherSlot = watcher.Slot;

  TWorldSwap swap;
  TRoom client;
  client.Flags = rfTeams;  // from the connect answer
  // Starting the client's log count at the recipient's log cursor makes the "hello" line the next
  // one the client expects.
  client.LogCount = meSent.LogCursor;
  TUpdateResult r{};
  // All four updates are decoded and only the last result is checked.
  for (const Bytes& b : updates) r = Decode(client, b);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.ownSlot, meSent.Slot);
  const TPlayer& m = Players[meSent.Slot];
  EXPECT_EQ(m.State, psAlive);
  EXPECT_FLOAT_EQ(m.X, 5.25f);
  EXPECT_FLOAT_EQ(m.Angle, 123.5f);
  EXPECT_EQ(m.Health, 100);
  EXPECT_EQ(m.Armor, 42);
  EXPECT_EQ(m.Ammo[1], AmmoMax[1]);
  EXPECT_EQ(m.Ammo[4], 7);
  EXPECT_EQ(m.Weapons, 0x55);
  EXPECT_EQ(m.Team, 1);
  const TPlayer& o = Players[otherSent.Slot];
  EXPECT_EQ(o.Team, 2);
  // For players other than the recipient the decoder fills in Weapons 0xFF and an Ammo[1] of 1,
  // whatever the server holds.
  EXPECT_EQ(o.Weapons, 0xFF);  // other players' stocks are unknown
  EXPECT_EQ(o.Ammo[1], 1);
  EXPECT_FLOAT_EQ(o.DrawX, otherSent.X);  // snapped on first sight
  EXPECT_EQ(Players[watcherSlot].State, psSpectator);
  // ClientCount includes the spectator, while PlayerCount covers only the two spawned players.
  EXPECT_EQ(client.ClientCount, 3);
  EXPECT_EQ(client.PlayerCount, 2);
  // The details entries walked through every player of the room.
  EXPECT_EQ(o.Name, "other");
  EXPECT_EQ(o.Frags, 4);
  EXPECT_EQ(o.Ping, 77);
  EXPECT_EQ(Players[watcherSlot].Name, "watcher");
  // Team 2's score equals other's 4 frags.
  EXPECT_EQ(client.TeamScore[2], 4);
  // Missiles: the flame in slot 3, nothing from slot 300.
  ASSERT_EQ(client.Missiles.size(), 255u);
  EXPECT_EQ(client.Missiles[3].Kind, 1);
  EXPECT_FLOAT_EQ(client.Missiles[3].X, 10.25f);
  int active = 0;
  for (const TMissile& mi : client.Missiles) active += mi.Kind != 0;
  EXPECT_EQ(active, 1);
  // The chat line came once although four updates offered it.
  int hellos = 0;
  // A duplicate would show up here as a second "hello" with color 2.
  for (auto& [color, text] : logged) hellos += text == "hello" && color == 2;
  EXPECT_EQ(hellos, 1);
}

TEST_F(UpdateTest, MissileAndItemSectionBytes) {
  TRoom& room = Room();
  room.Missiles.assign(10, TMissile{});
  room.Missiles[2].Kind = 1;
  room.Missiles[2].X = 10.25f;
  room.Missiles[2].Y = 3;
  BeginPacket();
  PutMissileSection(room);
  // One active missile out of ten: a count byte, its slot 2, then the two words.
  EXPECT_EQ(nettest::ComposedBytes(), (Bytes{1, 2, 0x05, 0x94, 0xDC, 0x05}));  // 37893, 1500

  room.Items.clear();
  room.ItemCount = 0;
  BeginPacket();
  uint16_t cursor = 0;
  PutItemSection(room, cursor);
  // With no items nothing at all is written, not even the cursor word.
  EXPECT_EQ(PacketCursor, 0);  // no items: not even the cursor

  room.Items.assign(3, TItem{});
  room.ItemCount = 3;
  room.Items[1].Timer = 50;
  BeginPacket();
  PutItemSection(room, cursor);
  // Cursor 0, then bits for items 1,2,0,1,2,0,1,2 ...: present unless taken.
  EXPECT_EQ(nettest::ComposedBytes(),
            (Bytes{0, 0, 0b10110110, 0b01101101, 0b11011011, 0b10110110}));
  // Each call sends 32 item bits, so the cursor moves from 0 to 32 % 3 = 2 for the next update.
  EXPECT_EQ(cursor, 32 % 3);
}

TEST_F(UpdateTest, NewestTwoHundredFiftyOfManyLines) {
  TRoom& room = Room();
  for (int i = 0; i < 300; i++) RoomMessage(room, 1, "l" + std::to_string(i));
  // The cursor is 251 lines behind, but a section carries at most the 250 newest lines. So 250 is
  // sent and the first line is l50 (300 - 250), with 0x80 set on its color byte.
  uint16_t cursor = uint16_t(room.LogCount - 251);
  BeginPacket();
  PutLogSection(room, cursor, nullptr);
  Bytes b = nettest::ComposedBytes();
  SetReceivedData(b.data(), int32_t(b.size()));
  EXPECT_EQ(ReadByte(), 250);
  EXPECT_EQ(ReadWord(), room.LogCount);
  EXPECT_EQ(ReadByte(), 1 | 0x80);
  EXPECT_EQ(ReadString(), "l50");
}

TEST_F(UpdateTest, LogCountsWrapAroundAfter65535Lines) {
  TRoom& room = Room();
  room.LogCount = 65533;
  for (int i = 0; i < 5; i++) RoomMessage(room, 1, "w" + std::to_string(i));
  // The 16-bit count wraps: 65533 + 5 = 65538, which is 2 after 65536.
  ASSERT_EQ(room.LogCount, 2);
  uint16_t cursor = 65533;
  BeginPacket();
  PutLogSection(room, cursor, nullptr);
  Bytes b = nettest::ComposedBytes();
  TRoom client;
  client.LogCount = 65533;
  SetReceivedData(b.data(), int32_t(b.size()));
  // The client starts at 65533 and reaches 2 across the wrap, delivering all five lines in order.
  GetLogSection(client, nullptr, hooks);
  EXPECT_EQ(client.LogCount, 2);
  ASSERT_EQ(logged.size(), 5u);
  EXPECT_EQ(logged[4].second, "w4");
}

TEST_F(UpdateTest, LongLogBatchesFitTheDatagramAndArriveOnceInOrder) {
  TRoom& room = Room();
  TPlayer& me = simfix::Spawned(room, "me");
  simfix::Spawned(room, "x");
  me.LogCursor = room.LogCount;
  const uint16_t start = room.LogCount;
  // 240 lines of about 243 characters are far more than one datagram can hold, so they must arrive
  // over several updates.
  for (int i = 0; i < 240; i++) RoomMessage(room, 2, std::to_string(i) + std::string(240, '.'));
  TRoom client;
  client.LogCount = start;
  std::vector<std::string> received;
  // Each round sends one update, decodes it as the client, and acknowledges the client's new log
  // count. The loop stops once the recipient's cursor reaches LogCount, or after 100 rounds.
  for (int round = 0; round < 100 && me.LogCursor != room.LogCount; round++) {
    me.LogWait = 0;
    Bytes b = Encode(room, me);
    ASSERT_LE(b.size(), size_t(PacketSize));
    // Kept because the swap blanks the table that me lives in.
    uint8_t serverSlot = me.Slot;
    {
      TWorldSwap swap;
      Decode(client, b);
      EXPECT_FALSE(PacketShort);  // the sections after the log survived
    }
    // The acknowledgement is sent after the swap has ended, so it updates the server's own copy of
    // the player.
    AcknowledgeLog(serverSlot, client.LogCount);
  }
  for (auto& [color, text] : logged) received.push_back(text);
  ASSERT_EQ(received.size(), 240u);
  // Each line starts with its number before the dots, so this checks both the count and the order
  // of arrival.
  for (int i = 0; i < 240; i++)
    EXPECT_EQ(received[i].substr(0, received[i].find('.')), std::to_string(i));
}

TEST_F(UpdateTest, CorruptUpdatesStopTheDecodingSafely) {
  TWorldSwap swap;
  TRoom client;
  const Bytes cases[] = {
      {MsgUpdate, 0, 0, 0, 0, 200, 1},            // recipient above 128
      {MsgUpdate, 0, 0, 0, 0, 1, 2, 1, 1, 0, 0},  // slot 0 ends the blocks
      {MsgUpdate, 0, 0, 0, 0, 1, 1, 1, 7},        // wire state 7
      {MsgUpdate, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 255, 0, 0, 0, 0},  // missile 255
  };
  // Each byte list stops the decoder before the end, so complete stays false.
  for (const Bytes& b : cases) EXPECT_FALSE(Decode(client, b).complete);
  // An alive player whose position is not a number keeps the old one.
  Players[1].X = 2.5f;
  // Three floats follow the state byte: NaN and infinity for the position, then the angle, then a
  // health byte.
  Bytes b{MsgUpdate, 0, 0, 0, 0, 1, 1, 1, 3};
  auto put = [&](float f) {
    uint8_t raw[4];
    // The floats are copied in host byte order.
    memcpy(raw, &f, 4);
    b.insert(b.end(), raw, raw + 4);
  };
  put(NAN);
  put(INFINITY);
  put(45);
  b.push_back(80);
  Decode(client, b);
  // The non-finite position is dropped and X keeps 2.5, while the angle and health from the same
  // block are still applied.
  EXPECT_FLOAT_EQ(Players[1].X, 2.5f);
  EXPECT_FLOAT_EQ(Players[1].Angle, 45);
  EXPECT_EQ(Players[1].Health, 80);
}

}  // namespace

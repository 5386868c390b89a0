/*
 * Encodes and decodes the per-room world update. The server writes the shared part once with
 * PutUpdateShared, then for each recipient patches the recipient byte and appends the tail: own
 * block, details entry, log lines, missiles and items. The same section writers also write to a
 * demo file when given one, where some sections take a shorter form. ApplyUpdate reads the fields
 * in the same order into the room and Players, stops at the first corrupt field and reports
 * whether it reached the end.
 */
#include "common/net/update.h"

#include <cmath>

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/sim/movement.h"

// Per weapon, a cooldown above refire minus max(refire/5, 12) shows the player as firing; refire
// 100 gives 80, and a refire of 12 or less gives 0.
uint8_t FireShowThreshold[WeaponCount];

namespace {
constexpr int SentMissileSlots = 255;
constexpr int MaxLogBatch = 250;

bool InRoom(const TPlayer& p, const TRoom& room) {
  return p.Room == &room && p.State >= psSpectator;
}

uint16_t RingBack(uint16_t pos, int steps) {
  // Index steps entries before pos in the log ring; callers then step forward, so with LogPos 5
  // and 3 lines, ring is 2 and the lines read are 3, 4 and 5.
  return uint16_t((pos + LogSize * 2 - steps % LogSize) % LogSize);
}

int32_t LogLineSize(const TLogMessage& line) {
  size_t n = line.Text.size() > 255 ? 255 : line.Text.size();
  // A line without text is its colour byte alone; otherwise the colour byte, one more byte and at
  // most 255 text bytes are counted.
  return line.Text.empty() ? 1 : int32_t(2 + n);
}

void PutLogLine(const TLogMessage& line, FILE* f) {
  PutByte(uint8_t(line.Color | (line.Text.empty() ? 0 : 0x80)), f);
  if (!line.Text.empty()) PutString(line.Text, f);
}

// How many of the n lines after ring index ring fit in budget bytes with the
// batch's count byte and count word.
int LinesThatFit(const TRoom& room, uint16_t ring, int n, int32_t budget) {
  // Example: budget 20 and lines of 7 bytes each: 3+7=10, then 17, then 24 breaks the loop, so 2
  // lines fit.
  int32_t used = 3;
  int fit = 0;
  for (; fit < n; fit++) {
    ring = uint16_t((ring + 1) % LogSize);
    used += LogLineSize(room.Log[ring]);
    if (used > budget) break;
  }
  return fit;
}

void PutPlayerBlock(uint8_t slot, const TPlayer& p) {
  WriteByte(slot);
  WriteByte(MakeStatusByte(p));
  if (p.State != psAlive) return;
  WriteSingle(p.X);
  WriteSingle(p.Y);
  WriteSingle(p.Angle);
  WriteByte(uint8_t(ClampRange(p.Health, 100)));
}

void FreeSlot(TPlayer& p, TRoom& room, const TUpdateHooks& hooks) {
  if (p.State != psFree) {
    if (hooks.SetState)
      hooks.SetState(p, psFree);
    else
      p.State = psFree;
  }
  p.Room = &room;
}

void FreeSlots(int from, int to, TRoom& room, const TUpdateHooks& hooks) {
  for (int s = from; s <= to && s < MaxSlots; s++)
    if (s >= 1) FreeSlot(Players[s], room, hooks);
}

// A decoded float replaces the old value only when it is a real number.
void TakeFinite(float& field, float v) {
  if (std::isfinite(v)) field = v;
}

// One player block; false when the data is corrupt.
bool GetPlayerBlock(TRoom& room, uint8_t ownSlot, uint8_t& counted, uint8_t& inGame,
                    const TUpdateHooks& hooks, uint8_t slot) {
  TPlayer& p = Players[slot];
  p.Room = &room;
  p.RoomIndex = 0;
  p.Slot = slot;
  uint8_t status = ReadByte();
  uint8_t wire = status & 7;
  // Bits 0-2 hold the wire state, 3-4 the team and 5-7 the weapon; wire 5 becomes a gibbed dead
  // player, and any other value is kept as the state, so firing stays 4.
  if (wire > 5) return false;
  uint8_t state = wire == 5 ? uint8_t(psDead) : wire;
  p.Gibbed = wire == 5;
  uint8_t stateBefore = p.State, weaponBefore = p.Weapon;
  if (state >= psDead) p.Team = (status >> 3) & 3;
  if (state >= psAlive) {
    p.Weapon = status >> 5;
    TakeFinite(p.X, ReadSingle());
    TakeFinite(p.Y, ReadSingle());
    TakeFinite(p.Angle, ReadSingle());
    p.Health = ReadByte();
    if (slot == ownSlot && hooks.OwnPosition) {
      hooks.OwnPosition(p, stateBefore, weaponBefore);
    } else if (slot == ownSlot || stateBefore < psAlive) {
      p.DrawX = p.X;
      p.DrawY = p.Y;
      p.DrawAngle = p.Angle;
    }
  }
  if (hooks.SetState)
    hooks.SetState(p, state);
  else
    p.State = state;
  if (state >= psSpectator) counted++;
  if (state >= psDead) inGame++;
  // Armour, ammunition and weapon bits are not in the block, so every player gets no armour, one
  // of each ammunition and all weapon bits; ApplyUpdate then reads the real ones for an alive
  // recipient.
  p.Armor = 0;
  for (int t = 1; t < AmmoTypes; t++) p.Ammo[t] = 1;
  p.WantedWeapon = p.Weapon;
  p.Weapons = 0xFF;
  return true;
}

// The player blocks; false when the decoding has to end.
bool GetPlayerBlocks(TRoom& room, uint8_t ownSlot, uint8_t count, const TUpdateHooks& hooks) {
  uint8_t counted = 0, inGame = 0;
  int previous = 0;
  bool ok = true;
  for (int i = 0; i < count && ok; i++) {
    uint8_t slot = ReadByte();
    if (slot == 0 || slot >= MaxSlots) {
      ok = false;
      break;
    }
    // Slots skipped between blocks are freed: blocks for 2 and 5 free slot 1, then slots 3 and 4,
    // and after the loop every slot above 5; blocks out of order free nothing between them, since
    // previous keeps the highest slot.
    FreeSlots(previous + 1, slot - 1, room, hooks);
    ok = GetPlayerBlock(room, ownSlot, counted, inGame, hooks, slot);
    previous = slot > previous ? slot : previous;
  }
  // After a corrupt block the higher slots keep their old state, but both counts are still stored.
  if (ok) FreeSlots(previous + 1, MaxSlots - 1, room, hooks);
  room.ClientCount = counted;
  room.PlayerCount = inGame;
  return ok;
}

bool GetDetailsEntry(const TUpdateHooks& hooks) {
  uint8_t slot = ReadByte();
  if (slot == 0 || slot >= MaxSlots) return false;
  TPlayer& p = Players[slot];
  p.Ping = ReadWord();
  if (p.State >= psDead) {
    int16_t frags = ReadInt16();
    if (frags > p.Frags && hooks.FragsRose) hooks.FragsRose(slot);
    p.Frags = frags;
  }
  p.Name = ReadString();
  return true;
}

void RecountTeamScores(TRoom& room) {
  if (!RoomHasFlag(room, rfTeams)) return;
  for (int t = 0; t < TeamCount; t++) room.TeamScore[t] = 0;
  for (int s = 1; s < MaxSlots; s++) {
    const TPlayer& p = Players[s];
    if (p.Room == &room && p.State >= psDead)
      room.TeamScore[p.Team & 3] = int16_t(room.TeamScore[p.Team & 3] + p.Frags);
  }
}
}  // namespace

void DeriveFireShowThreshold() {
  for (int w = 0; w < WeaponCount; w++) {
    int refire = Weapons[w].Refire;
    int a = refire / 5 > 12 ? refire / 5 : 12;
    FireShowThreshold[w] = uint8_t(refire > a ? refire - a : 0);
  }
}

uint16_t QuantPos1000(float v) {
  // Positions go as thousandths, capped at 65000: 12.3456 becomes 12346 and decodes as 12.346. The
  // 500 form caps at 32500, which leaves bit 15 free for the missile kind.
  return ClampWord(0, uint16_t(RoundInt(double(v) * 1000)), 65000);
}
uint16_t QuantPos500(float v) {
  return ClampWord(0, uint16_t(RoundInt(double(v) * 500)), 32500);
}
uint16_t QuantAngle90(float v) {
  return uint16_t(RoundInt(double(v) * 90));
}
float DequantPos1000(uint16_t v) {
  return float(v) / 1000;
}
float DequantPos500(uint16_t v) {
  return float(v) / 500;
}
float DequantAngle90(uint16_t v) {
  // The word is read back as signed, so negative angles survive: -10 goes out as 64636 and returns
  // as -900/90 = -10.
  return float(int16_t(v)) / 90;
}

uint8_t WireState(const TPlayer& p) {
  if (p.State == psAlive && p.Cooldown > FireShowThreshold[p.Weapon & 7]) return 4;
  if (p.State == psDead && p.Gibbed) return 5;
  return p.State > 5 ? 0 : p.State;
}

uint8_t MakeStatusByte(const TPlayer& p) {
  uint8_t b = WireState(p);
  if (p.State >= psDead) b |= uint8_t((p.Team & 3) << 3);
  if (p.State == psAlive) b |= uint8_t((p.Weapon & 7) << 5);
  return b;
}

uint8_t OccupiedSlotCount(const TRoom& room) {
  int n = 0;
  for (int s = 1; s < MaxSlots; s++)
    if (InRoom(Players[s], room)) n++;
  return uint8_t(n > 255 ? 255 : n);
}

int32_t PutUpdateShared(const TRoom& room) {
  BeginPacket();
  WriteByte(MsgUpdate);
  WriteByte(uint8_t(room.Minutes));
  WriteByte(uint8_t(room.Seconds));
  PutSeconds(room.ResetTimer);
  uint8_t vote = SecondsByte(room.VoteTimer);
  WriteByte(vote);
  if (vote != 0) {
    WriteString(room.VoteCommand);
    WriteString(room.VoteArg);
  }
  // A 0 is written for the recipient slot; PatchRecipient overwrites it for each recipient, so the
  // shared part is built only once.
  int32_t recipientOffset = PacketCursor;
  WriteByte(0);
  WriteByte(OccupiedSlotCount(room));
  for (int s = 1; s < MaxSlots; s++)
    if (InRoom(Players[s], room)) PutPlayerBlock(uint8_t(s), Players[s]);
  return recipientOffset;
}

void PatchRecipient(int32_t offset, uint8_t slot) {
  int32_t end = PacketCursor;
  PacketCursor = offset;
  WriteByte(slot);
  PacketCursor = end;
}

void PutUpdateTail(const TRoom& room, TPlayer& recipient) {
  if (recipient.State == psAlive) PutOwnBlock(recipient);
  PutDetailsEntry(room, recipient.InfoCursor);
  // Space for the missile and item sections is taken from the log's budget; a negative result
  // becomes 0, which lets no log line through. The recipient then waits Ping/17 + 5 ticks before
  // its next batch, which is 15 for a ping of 170.
  int32_t budget = PacketSize - PacketCursor - MissileSectionSize(room) - ItemSectionSize(room);
  PutLogSection(room, recipient.LogCursor, &recipient.LogWait, nullptr,
                uint16_t(recipient.Ping / 17 + 5), budget < 0 ? 0 : budget);
  PutMissileSection(room);
  PutItemSection(room, recipient.ItemCursor);
}

void PutOwnBlock(const TPlayer& p, FILE* f) {
  PutByte(uint8_t(ClampRange(p.Armor, 100)), f);
  for (int t = 1; t < AmmoTypes; t++) PutByte(uint8_t(ClampRange(p.Ammo[t], AmmoMax[t])), f);
  PutByte(p.Weapons, f);
}

void PutDetailsEntry(const TRoom& room, uint8_t& cursor, FILE* f) {
  // The cursor walks 1..128 and then 0 to the next slot in the room; with players at 2 and 7,
  // cursor 3 picks 7, and the next call wraps round to 2. If no slot qualifies, the walk stops
  // back at start.
  uint8_t start = cursor > 128 ? 0 : cursor;
  uint8_t s = start;
  do {
    s = s >= 128 ? 0 : uint8_t(s + 1);
  } while (s != start && !(s >= 1 && InRoom(Players[s], room)));
  cursor = s;
  const TPlayer& p = Players[s];
  PutByte(s, f);
  PutWord(p.Ping, f);
  if (p.State >= psDead) PutInt16(p.Frags, f);
  PutString(p.Name, f);
}

void PutLogSection(const TRoom& room, uint16_t& cursor, uint16_t* wait, FILE* f, uint16_t waitTicks,
                   int32_t budget) {
  // Modulo 2^16, like the client's count: a long-running room keeps counting past 65535.
  int n = uint16_t(room.LogCount - cursor);
  // A difference of 0x8000 or more means the cursor is ahead of the log, so nothing is sent.
  if ((wait && *wait > 0) || n == 0 || n >= 0x8000) return PutByte(0, f);
  if (n > MaxLogBatch) n = MaxLogBatch;
  // Example: LogCount 1000 and cursor 990 give 10 lines with firstCount 990; if 6 fit, the packet
  // carries 996, the count after its last line.
  uint16_t firstCount = uint16_t(room.LogCount - n);
  uint16_t ring = RingBack(room.LogPos, n);
  if (!f) {
    n = LinesThatFit(room, ring, n, budget < 0 ? PacketSize - PacketCursor : budget);
    if (n == 0) return PutByte(0, f);
  }
  PutByte(uint8_t(n), f);
  // Only a file batch moves the cursor here; a packet batch leaves it unchanged.
  if (f)
    cursor = uint16_t(cursor + n);
  else
    PutWord(uint16_t(firstCount + n));
  for (int k = 0; k < n; k++) {
    ring = uint16_t((ring + 1) % LogSize);
    PutLogLine(room.Log[ring], f);
  }
  if (wait) *wait = waitTicks;
}

int32_t ItemSectionSize(const TRoom& room) {
  return room.ItemCount > 0 ? 6 : 0;
}

int32_t MissileSectionSize(const TRoom& room) {
  int32_t n = 0;
  int limit = room.Missiles.size() < size_t(SentMissileSlots) ? int(room.Missiles.size())
                                                              : SentMissileSlots;
  for (int i = 0; i < limit; i++)
    if (room.Missiles[i].Kind > 0) n++;
  return 1 + n * 5;
}

void PutItemSection(const TRoom& room, uint16_t& cursor, FILE* f) {
  int count = room.ItemCount < room.Items.size() ? room.ItemCount : int(room.Items.size());
  if (room.ItemCount == 0) return;
  if (!f) PutWord(cursor);
  // Example: with 10 items and cursor 0, the 32 bits cover items 1..9, 0, 1 and onwards in turn,
  // and the cursor ends at 2 for the next packet; indexes beyond Items are sent as absent.
  int bytes = f ? 1 : 4;
  for (int b = 0; b < bytes; b++) {
    uint8_t bits = 0;
    for (int i = 0; i < 8; i++) {
      cursor = uint16_t((cursor + 1) % room.ItemCount);
      if (cursor < count && room.Items[cursor].Timer == 0) bits |= uint8_t(1 << i);
    }
    PutByte(bits, f);
  }
}

void PutMissileSection(const TRoom& room, FILE* f) {
  int limit = room.Missiles.size() < size_t(SentMissileSlots) ? int(room.Missiles.size())
                                                              : SentMissileSlots;
  int count = 0;
  for (int i = 0; i < limit; i++)
    if (room.Missiles[i].Kind > 0) count++;
  PutByte(uint8_t(count), f);
  for (int i = 0; i < limit; i++) {
    const TMissile& m = room.Missiles[i];
    if (m.Kind == 0) continue;
    PutByte(uint8_t(i), f);
    // Bit 15 of the X word marks kind 1; the reader decodes every other kind as 2.
    PutWord(uint16_t(QuantPos500(m.X) | (m.Kind == 1 ? 0x8000 : 0)), f);
    PutWord(QuantPos500(m.Y), f);
  }
}

TUpdateResult ApplyUpdate(TRoom& room, const TUpdateHooks& hooks) {
  TUpdateResult result;
  room.ClientCount = 0;
  room.PlayerCount = 0;
  room.Minutes = ReadByte();
  room.Seconds = ReadByte();
  // At 60 ticks per second, 2 minutes 30 seconds give 9000.
  room.MatchTicks = room.Minutes * 3600 + room.Seconds * 60;
  room.ResetTimer = GetSeconds();
  uint8_t vote = ReadByte();
  room.VoteTimer = vote > 0 ? uint16_t(vote * 60 - 1) : 0;
  room.VoteCommand = vote ? ReadString() : "";
  room.VoteArg = vote ? ReadString() : "";
  uint8_t own = ReadByte();
  uint8_t count = ReadByte();
  if (own >= MaxSlots || count >= MaxSlots) return result;
  result.ownSlot = own;
  if (!GetPlayerBlocks(room, own, count, hooks)) return result;
  TPlayer& me = Players[own];
  if (own > 0) {
    me.Room = &room;
    me.RoomIndex = 0;
    me.Slot = own;
  }
  if (me.State >= psAlive) {
    me.Armor = ReadByte();
    for (int t = 1; t < AmmoTypes; t++) me.Ammo[t] = ReadByte();
    me.Weapons = ReadByte();
  }
  if (!GetDetailsEntry(hooks)) return result;
  GetLogSection(room, nullptr, hooks);
  if (!GetMissileSection(room, nullptr, hooks)) return result;
  uint16_t unused = 0;
  GetItemSection(room, nullptr, unused);
  RecountTeamScores(room);
  result.complete = true;
  return result;
}

void GetLogSection(TRoom& room, FILE* f, const TUpdateHooks& hooks) {
  uint8_t n = GetByte(f);
  if (n == 0) return;
  uint16_t count = f ? 0 : GetWord(f);
  // Lines this client already holds (a batch offered again before the
  // acknowledgement arrived) are passed over, so none is shown twice.
  int skip = 0;
  if (!f) {
    // count is the log count after the batch's last line. Example: the client holds 993 and a
    // 6-line batch ends at 996, so stale wraps to 65533, fresh is 3 and the first 3 lines are
    // skipped; a batch ending at 993 or earlier is skipped whole.
    uint16_t fresh = uint16_t(count - room.LogCount);
    uint16_t stale = uint16_t(room.LogCount - count);
    if (stale < 0x8000)
      skip = n;
    else if (fresh < n)
      skip = n - fresh;
  }
  for (int i = 0; i < n; i++) {
    uint8_t color = GetByte(f);
    std::string text = (color & 0x80) ? GetString(f) : std::string();
    if (i >= skip && hooks.LogLine) hooks.LogLine(room, color & 0x7F, text);
  }
  if (!f && skip < n) room.LogCount = count;
}

void GetItemSection(TRoom& room, FILE* f, uint16_t& fileCursor) {
  if (room.ItemCount == 0) return;
  uint16_t cursor = f ? fileCursor : GetWord(f);
  int bytes = f ? 1 : 4;
  size_t present = room.Items.size();
  for (int b = 0; b < bytes; b++) {
    uint8_t bits = GetByte(f);
    for (int i = 0; i < 8; i++) {
      cursor = uint16_t((cursor + 1) % room.ItemCount);
      // A set bit marks an item as present (Timer 0); a clear bit sets Timer to 1.
      if (cursor < present) room.Items[cursor].Timer = (bits >> i) & 1 ? 0 : 1;
    }
  }
  if (f) fileCursor = cursor;
}

void ClearMissile(TRoom& room, int index, const TUpdateHooks& hooks) {
  if (index < 0 || size_t(index) >= room.Missiles.size()) return;
  TMissile& m = room.Missiles[index];
  bool wasActive = m.Kind != 0;
  m.Kind = 0;
  // Angle -1 means the missile has no known heading; the hook fires only for a slot that was
  // occupied.
  m.Angle = -1;
  if (wasActive && hooks.MissileGone) hooks.MissileGone(room, index);
}

bool GetMissileSection(TRoom& room, FILE* f, const TUpdateHooks& hooks) {
  if (room.Missiles.size() != size_t(SentMissileSlots)) {
    room.Missiles.assign(SentMissileSlots, TMissile{});
    for (TMissile& m : room.Missiles) m.Angle = -1;
  }
  uint8_t count = GetByte(f);
  int next = 0;
  for (int e = 0; e < count; e++) {
    uint8_t index = GetByte(f);
    if (index >= SentMissileSlots) return false;
    // Slots passed over between listed indexes, and every slot after the last one, are emptied, so
    // a missile left out of the section disappears.
    for (; next < index; next++) ClearMissile(room, next, hooks);
    uint16_t xw = GetWord(f), yw = GetWord(f);
    uint8_t kind = (xw & 0x8000) ? 1 : 2;
    float x = DequantPos500(xw & 0x7FFF), y = DequantPos500(yw);
    TMissile& m = room.Missiles[index];
    // A slot that changed kind is cleared first so the hook sees the old missile go; a missile
    // seen again gets its heading from its old position to its new one.
    if (m.Kind != 0 && m.Kind != kind) ClearMissile(room, index, hooks);
    if (m.Kind == kind) {
      m.Angle = AngleTo(m.X, m.Y, x, y);
    } else {
      m.Angle = -1;
      if (kind == 1) m.Scale = 0.1f;
    }
    m.Kind = kind;
    m.X = x;
    m.Y = y;
    if (index + 1 > next) next = index + 1;
  }
  for (; next < SentMissileSlots; next++) ClearMissile(room, next, hooks);
  return true;
}

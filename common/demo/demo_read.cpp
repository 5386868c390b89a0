/*
 * Reads a recorded demo into a room. OpenDemo attaches the file and marks the header as due.
 * ReadDemoHeader checks version 10 and loads room info, clock and map text. ReadDemoFrame is then
 * called once per tick and reads frame data on every second call: player entries, then log, item
 * and missile sections. Hooks set through SetDemoReadHooks receive state changes, frag rises and
 * log lines, and log lines go into the room's ring when no writer is set. AddDemoPos stores seek
 * points every 300 ticks, SeekDemo rewinds to one of them, and LoadDemoMap installs the header's
 * map.
 */
#include "common/demo/demo_read.h"

#include <cstring>

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"

namespace {
constexpr uint8_t NameRecord = 6;
constexpr uint8_t PingRecord = 7;
// A status record with low bits 5 marks a gibbed player, who is read as dead.
constexpr uint8_t WireGibbed = 5;
// When this top bit of the ping word is set, a frag count follows; the low 15 bits hold the ping.
constexpr uint16_t FragsFollow = 0x8000;
constexpr uint32_t SeekPointTicks = 300;

TUpdateHooks readHooks{};

// Without a program log writer the lines go straight into the room's ring.
void AppendToRing(TRoom& room, uint8_t color, const std::string& text) {
  // Advances before writing, so LogPos always indexes the newest line.
  room.LogCount++;
  room.LogPos = uint16_t((room.LogPos + 1) % LogSize);
  room.Log[room.LogPos].Color = color;
  room.Log[room.LogPos].Text = Cut255(text);
}

TUpdateHooks EffectiveHooks() {
  TUpdateHooks hooks = readHooks;
  if (!hooks.LogLine) hooks.LogLine = AppendToRing;
  return hooks;
}

void SetState(TPlayer& p, uint8_t state, const TUpdateHooks& hooks) {
  if (hooks.SetState)
    hooks.SetState(p, state);
  else
    p.State = state;
}

// Frees slots from up to, but not including, to; the state hook runs only for slots not already
// free, but Room is always set.
void FreeSlots(TRoom& room, int from, int to, const TUpdateHooks& hooks) {
  for (int s = from; s < to; s++) {
    TPlayer& p = Players[s];
    if (p.State != psFree) SetState(p, psFree, hooks);
    p.Room = &room;
  }
}

// Record bits 0 to 2 give the state, bits 3 and 4 the team, bits 5 to 7 the weapon: 0xAB reads as
// state 3, team 1, weapon 5.
void ReadStatus(TPlayer& p, uint8_t record, FILE* f, const TUpdateHooks& hooks) {
  uint8_t low = record & 7;
  uint8_t state = low == WireGibbed ? uint8_t(psDead) : low;
  if (state >= psDead) p.Team = (record >> 3) & 3;
  if (state >= psAlive) {
    p.Weapon = record >> 5;
    p.X = DequantPos1000(GetWord(f));
    p.Y = DequantPos1000(GetWord(f));
    p.Angle = DequantAngle90(GetWord(f));
    p.Health = GetByte(f);
    // A player who was below alive snaps the drawn position to the read one instead of carrying
    // the old drawn position.
    if (p.State < psAlive) {
      p.DrawX = p.X;
      p.DrawY = p.Y;
      p.DrawAngle = p.Angle;
    }
  }
  SetState(p, state, hooks);
}

void ReadEntry(TRoom& room, TPlayer& p, uint8_t slot, FILE* f, const TUpdateHooks& hooks) {
  p.RoomIndex = room.Number;
  p.Room = &room;
  p.Slot = slot;
  uint8_t record = GetByte(f);
  uint8_t low = record & 7;
  // Every entry resets Gibbed, including name and ping records.
  p.Gibbed = low == WireGibbed;
  if (low == NameRecord) {
    p.Name = GetString(f);
  } else if (low == PingRecord) {
    uint16_t value = GetWord(f);
    if (value & FragsFollow) {
      const int16_t frags = GetInt16(f);
      // Compared against the old count before storing, so the hook fires only when frags rise.
      if (frags > p.Frags && hooks.FragsRose) hooks.FragsRose(slot);
      p.Frags = frags;
    }
    p.Ping = value & 0x7FFF;
  } else {
    ReadStatus(p, record, f, hooks);
  }
}

void RecountRoom(TRoom& room) {
  int clients = 0, players = 0;
  // Slot 0 is skipped; spectators and above count as clients, dead and above as players.
  for (int s = 1; s < MaxSlots; s++) {
    const TPlayer& p = Players[s];
    if (p.Room != &room) continue;
    if (p.State >= psSpectator) clients++;
    if (p.State >= psDead) players++;
  }
  room.ClientCount = uint8_t(clients);
  room.PlayerCount = uint8_t(players);
}
}  // namespace

uint8_t DemoSeekTicks = 0;

std::string DemoResultText(TDemoResult result) {
  switch (result) {
    case drOk:
      return "";
    case drEnd:
      return "demo end";
    case drWrongVersion:
      return "wrong version";
    case drWrongData:
      return "wrong game data";
    case drIoError:
      return "ds_read";
  }
  return "";
}

void SetDemoReadHooks(const TUpdateHooks& hooks) {
  readHooks = hooks;
}

TDemoResult OpenDemo(TRoom& room, const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return drIoError;
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  if (size < 0 || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return drIoError;
  }
  if (room.DemoFile) fclose(room.DemoFile);
  room.DemoFile = f;
  // Files larger than 4 GiB record a size clamped to UINT32_MAX.
  room.DemoSize = uint32_t(size > long(UINT32_MAX) ? UINT32_MAX : size);
  room.DemoHeaderDue = true;
  room.DemoMode = 2;
  room.DemoFrameToggle = 0;
  return drOk;
}

TDemoResult ReadDemoHeader(TRoom& room, TDemoHeader& header) {
  FILE* f = room.DemoFile;
  if (!f) return drIoError;
  int version = fgetc(f);
  // EOF without a read error means the demo ended normally.
  if (version == EOF) return ferror(f) ? drIoError : drEnd;
  header.Version = uint8_t(version);
  if (header.Version != 10) return drWrongVersion;
  TRoomInfo info = GetRoomInfo(f);
  ApplyRoomInfo(room, info);
  header.MapName = info.MapName;
  header.Minutes = GetByte(f);
  header.Seconds = GetByte(f);
  // Ticks run at 60 per second: a 2:30 header gives 9000.
  room.MatchTicks = uint32_t(header.Minutes) * 3600 + uint32_t(header.Seconds) * 60;
  UpdateClock(room);
  memset(header.MapText, 0, sizeof header.MapText);
  size_t got = fread(header.MapText, 1, MapTextSize, f);
  // A short read without error is accepted, and the missing map text stays zero.
  if (got < size_t(MapTextSize) && ferror(f)) return drIoError;
  room.DemoItemCursor = 0;
  room.DemoHeaderDue = false;
  return drOk;
}

TDemoResult ReadDemoFrameData(TRoom& room) {
  FILE* f = room.DemoFile;
  if (!f) return drIoError;
  const TUpdateHooks hooks = EffectiveHooks();
  int count = fgetc(f);
  if (count == EOF) return ferror(f) ? drIoError : drEnd;
  if (count > 128) return drWrongData;
  int next = 1;
  for (int e = 0; e < count; e++) {
    uint8_t slot = GetByte(f);
    if (slot == 0 || slot > 128) return drWrongData;
    // next is one past the highest slot read so far, so skipped slots are freed. Entries for slots
    // 3 and 7 free 1 to 2, 4 to 6, then 8 upward. A lower or repeated slot frees nothing.
    FreeSlots(room, next, slot, hooks);
    ReadEntry(room, Players[slot], slot, f, hooks);
    if (slot + 1 > next) next = slot + 1;
  }
  FreeSlots(room, next, MaxSlots, hooks);
  RecountRoom(room);
  GetLogSection(room, f, hooks);
  GetItemSection(room, f, room.DemoItemCursor);
  if (!GetMissileSection(room, f, hooks)) return drWrongData;
  return ferror(f) ? drIoError : drOk;
}

TDemoResult ReadDemoFrame(TRoom& room) {
  // Ticks count every call, including calls that read no data.
  room.DemoTicks++;
  if (room.DemoTicks % SeekPointTicks == 0) AddDemoPos(room);
  // Counts are zeroed on every call and refilled only by data calls. The clock therefore gains 2
  // on the call after a data read and nothing on the next one, an average of 1 per call.
  if (room.ResetTimer == 0 && room.PlayerCount > 0) {
    room.MatchTicks += 2;
    UpdateClock(room);
  }
  room.ClientCount = 0;
  room.PlayerCount = 0;
  room.DemoFrameToggle ^= 1;
  // The toggle starts at 0 after OpenDemo, so the first call reads nothing and the second reads
  // data.
  if (room.DemoFrameToggle != 0) return drOk;
  return ReadDemoFrameData(room);
}

void CloseDemo(TRoom& room) {
  if (room.DemoFile) fclose(room.DemoFile);
  room.DemoFile = nullptr;
  room.DemoMode = 0;
  room.DemoIndex.clear();
  room.DemoPosCount = 0;
  DemoSeekTicks = 0;
}

void AddDemoPos(TRoom& room) {
  if (!room.DemoFile) return;
  long pos = ftell(room.DemoFile);
  if (pos < 0) return;
  uint32_t p = uint32_t(pos);
  // Keeps file positions strictly increasing, so a point is never stored twice after a seek back.
  if (!room.DemoIndex.empty() && room.DemoIndex.back().FilePos >= p) return;
  room.DemoIndex.push_back(
      TDemoPos{room.DemoTicks, room.MatchTicks, p, room.DemoItemCursor, room.ResetTimer});
  room.DemoPosCount = uint32_t(room.DemoIndex.size());
}

void SeekDemo(TRoom& room, uint32_t targetTicks) {
  if (room.DemoIndex.empty() || !room.DemoFile) return;
  // Takes the last point at or before the target, or the first point when every point is later.
  const TDemoPos* best = &room.DemoIndex.front();
  for (const TDemoPos& pos : room.DemoIndex)
    if (pos.Ticks <= targetTicks) best = &pos;
  TDemoPos point = *best;
  room.MatchTicks = point.MatchTicks;
  UpdateClock(room);
  room.ResetTimer = point.ResetTimer;
  room.DemoItemCursor = point.ItemCursor;
  room.DemoTicks = point.Ticks;
  fseek(room.DemoFile, long(point.FilePos), SEEK_SET);
  DemoSeekTicks = 2;
}

int LoadDemoMap(TRoom& room, const TDemoHeader& header) {
  // The name becomes maps/<name>.krvm when saved, so only a plain name gets an entry.
  bool safe = IsSafeBaseName(header.MapName);
  int index = safe ? FindMap(header.MapName) : -1;
  if (index < 0 && safe) index = AddMapEntry(header.MapName);
  if (index < 0) index = 0;
  if (Maps.empty()) return -1;
  TMap& map = Maps[index];
  memcpy(map.Text, header.MapText, MapTextSize);
  map.Name = Cut255(header.MapName);
  LoadMapIntoRoom(room, index);
  // Entry 0 is never saved to a file; the default map is installed instead.
  if (index != 0)
    SaveMapFile(index);
  else
    InstallDefaultMap();
  return index;
}

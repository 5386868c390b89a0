// Demo recording and reading: the file layout byte by byte, a recorded match read
// back to its end, corrupt files, and names that must stay inside demos/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/demo/demo_read.h"
#include "common/demo/demo_record.h"
#include "common/net/messages.h"
#include "common/net/update.h"
#include "common/sim_fixture.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Frames written into memory so their bytes can be compared.
struct TMemFile {
  // Buffer and size are maintained by open_memstream and are current only after a flush.
  char* data = nullptr;
  size_t size = 0;
  FILE* f = nullptr;
  TMemFile() { f = open_memstream(&data, &size); }
  // The stream is closed before the buffer is freed, since open_memstream leaves the buffer to the
  // caller.
  ~TMemFile() {
    if (f) fclose(f);
    free(data);
  }
  // Returns everything written so far, not only the latest part; callers cut off what they already
  // saw.
  Bytes Take() {
    fflush(f);
    return Bytes(data, data + size);
  }
};

// Little-endian word: 0x1234 becomes {0x34, 0x12}.
Bytes Word(uint16_t v) {
  return {uint8_t(v & 0xFF), uint8_t(v >> 8)};
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Returns an empty vector when the file cannot be opened.
Bytes ReadFile(const fs::path& path) {
  Bytes b;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back(uint8_t(c));
  fclose(f);
  return b;
}

void WriteFile(const fs::path& path, const Bytes& b) {
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

// Each test runs in a fresh temporary working directory, so relative paths such as "demos/",
// "maps/" and "out.txt" land inside it.
class DemoTest : public ::testing::Test {
 protected:
  std::optional<TempWorkDir> work;
  fs::path dir;
  std::vector<std::string> console;

  void SetUp() override {
    simfix::ResetAll(3);
    DeriveFireShowThreshold();
    SetDemoReadHooks(TUpdateHooks{});
    // The hooks are given captureless lambdas, so they reach this test's console through a static
    // pointer that is set again in every SetUp.
    static std::vector<std::string>* sink;
    sink = &console;
    Hooks.Print = [](const std::string& line) { sink->push_back(line); };
    Hooks.RoomLine = [](TRoom&, uint8_t, const std::string& text) { sink->push_back(text); };
    work.emplace("corvane_demo");
    ASSERT_FALSE(work->Path().empty());
    dir = work->Path();
    fs::create_directories(dir / "demos");
    fs::create_directories(dir / "maps");
    DemoFolder = "demos/";
  }
  void TearDown() override {
    // Demo state is cleared in every room before the work directory is removed, and the folder
    // setting is restored for later tests.
    for (TRoom& r : Rooms) ResetDemoState(r);
    work.reset();
    DemoFolder = "demos/";
  }

  // A room with items, record-demos flag, and two players: one alive, one watching.
  TRoom& Arena() {
    // Alice is spawned at (3.25, 4.5) facing 90, values that the frame tests later expect in
    // quantized form. Bob is connected but not spawned.
    TRoom& room =
        simfix::AddRoom(simfix::BoxRows(12, {"", "  1  9", "", "   8"}), rfRecordDemos, "arena");
    TPlayer& a = simfix::Spawned(room, "Alice");
    a.X = 3.25f;
    a.Y = 4.5f;
    a.Angle = 90;
    simfix::Connect(room, "Bob");
    return room;
  }

  // Runs the recorder for `ticks` ticks with the room wanting a recording.
  void Record(TRoom& room, int ticks) {
    for (int i = 0; i < ticks; i++) {
      room.DemoWanted = 1;
      DemoStep(room);
    }
  }

  bool ConsoleHas(const std::string& part) {
    for (const std::string& line : console)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DemoTest, FileNameCarriesRoomStampAndASafeMapName) {
  TRoom room;
  room.Number = 2;
  room.MapName = "dm1";
  // The room number is stored from 0 and shown from 1, so Number 2 gives "SR3_". Client names
  // start with "C_" instead.
  EXPECT_EQ(ServerDemoName(room, "2026_5_3 14-7-9-120"), "SR3_2026_5_3 14-7-9-120_dm1.krvd");
  EXPECT_EQ(ClientDemoName(room, "2026_5_3 14-7-9-120"), "C_2026_5_3 14-7-9-120_dm1.krvd");
  for (const char* evil : {"../../etc/passwd", "a/b\\c", "..", "x\ny"}) {
    room.MapName = evil;
    std::string name = ServerDemoName(room, "s");
    EXPECT_EQ(name.find('/'), std::string::npos) << evil;
    EXPECT_EQ(name.find('\\'), std::string::npos) << evil;
    EXPECT_EQ(name.find(".."), std::string::npos) << evil;
    EXPECT_TRUE(IsSafeBaseName(name)) << evil;
  }
  // A 250-character map name must still give a file name of at most 255 bytes.
  room.MapName = std::string(250, 'm');
  EXPECT_LE(ServerDemoName(room, DateTimeStamp()).size(), 255u);
}

TEST_F(DemoTest, RecordingStartsWritesHeaderAndStopsWithItsLines) {
  TRoom& room = Arena();
  RoomMessage(room, 2, "before the recording");
  // The first step with recording wanted opens the file and writes the header.
  Record(room, 1);
  ASSERT_EQ(room.DemoMode, 1);
  std::string path = room.DemoFileName;
  EXPECT_EQ(path.rfind("demos/SR1_", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 11), "_arena.krvd");
  EXPECT_TRUE(ConsoleHas("SERVER: demo: start record (" + path + ")"));

  // Clearing the request stops recording on the next step, closes the file and starts the restart
  // pause.
  room.DemoWanted = 0;
  DemoStep(room);
  EXPECT_EQ(room.DemoMode, 0);
  EXPECT_EQ(room.DemoFile, nullptr);
  EXPECT_EQ(room.DemoPause, DemoRestartPause);
  EXPECT_TRUE(ConsoleHas("SERVER: demo: stop record [" + path + "]"));

  // Header: version, RoomInfo, clock, the whole map text; then one empty-toggle tick.
  Bytes file = ReadFile(dir / path);
  // The expected header: version byte, PutRoomInfo bytes, minutes, seconds, then all MapTextSize
  // bytes of map text.
  Bytes expect{DemoVersion};
  {
    TMemFile m;
    PutRoomInfo(room, m.f);
    Append(expect, m.Take());
  }
  expect.push_back(uint8_t(room.Minutes));
  expect.push_back(uint8_t(room.Seconds));
  const TMap& map = Maps[room.MapIndex];
  expect.insert(expect.end(), map.Text, map.Text + MapTextSize);
  ASSERT_GE(file.size(), expect.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + expect.size()), expect);
  // The toggle flips on the first tick, so no frame is written yet.
  EXPECT_EQ(file.size(), expect.size());
}

TEST_F(DemoTest, FrameRecordsNameThenStatusThenPingOncePerSecond) {
  TRoom& room = Arena();
  TPlayer& alice = Players[1];
  TPlayer& bob = Players[2];
  // Alice's health of 150 must be written as 100.
  alice.Health = 150;  // recorded clamped to 100
  alice.Ping = 40;
  alice.Frags = 0;
  TMemFile m;
  room.DemoFile = m.f;
  room.DemoLogCursor = room.LogCount;
  // Frames are written only on ticks where this toggle flips, so it is set to 1 before each direct
  // call.
  room.DemoFrameToggle = 1;  // next call writes
  room.DemoSecondCounter = 0;

  WriteDemoFrame(room);  // first frame: the name cache is empty, so names only
  Bytes first = m.Take();
  // Player section: record count 2, then for each record the slot, kind 6, name length and name.
  // The log section is empty (0), followed by the item section and a missile count of 0.
  Bytes expect{2, 1, 6, 5, 'A', 'l', 'i', 'c', 'e', 2, 6, 3, 'B', 'o', 'b', 0};
  uint16_t itemCursor = 0;
  {
    TMemFile items;
    PutItemSection(room, itemCursor, items.f);
    Append(expect, items.Take());
  }
  expect.push_back(0);  // no missiles
  EXPECT_EQ(first, expect);

  room.DemoFrameToggle = 1;
  WriteDemoFrame(room);  // second frame: status records
  Bytes second = m.Take();
  second.erase(second.begin(), second.begin() + first.size());
  // Alive Alice gets slot, status byte, x, y and angle as words, and health clamped to 100. Bob,
  // who is not in the game, gets only slot and status byte.
  Bytes status{2, 1, MakeStatusByte(alice)};
  Append(status, Word(QuantPos1000(3.25f)));
  Append(status, Word(QuantPos1000(4.5f)));
  Append(status, Word(QuantAngle90(90)));
  status.push_back(100);
  status.push_back(2);
  status.push_back(MakeStatusByte(bob));
  EXPECT_EQ(Bytes(second.begin(), second.begin() + status.size()), status);

  // Frame 30 of the second: ping records; Alice's frags changed, Bob is not in the game.
  alice.Frags = 3;
  bob.Ping = 0x9000;  // kept to 15 bits so it cannot fake the frags flag
  // The frame moves the counter from 29 to 30, which makes it a ping frame. Each record is slot,
  // kind 7 and ping word. Bit 15 marks a frags change and is followed by the frags word. Bob's
  // 0x9000 is written as 0x7FFF.
  room.DemoSecondCounter = 29;
  room.DemoFrameToggle = 1;
  size_t before = m.Take().size();
  WriteDemoFrame(room);
  Bytes third = m.Take();
  third.erase(third.begin(), third.begin() + before);
  Bytes ping{2, 1, 7};
  Append(ping, Word(0x8000 | 40));
  Append(ping, Word(3));
  ping.insert(ping.end(), {2, 7});
  Append(ping, Word(0x7FFF));
  EXPECT_EQ(Bytes(third.begin(), third.begin() + ping.size()), ping);

  // A second later the frags did not change: bit 15 clear and no frags value.
  room.DemoSecondCounter = 29;
  room.DemoFrameToggle = 1;
  before = m.Take().size();
  WriteDemoFrame(room);
  Bytes fourth = m.Take();
  fourth.erase(fourth.begin(), fourth.begin() + before);
  Bytes again{2, 1, 7};
  Append(again, Word(40));
  EXPECT_EQ(Bytes(fourth.begin(), fourth.begin() + again.size()), again);
  room.DemoFile = nullptr;
}

TEST_F(DemoTest, FrameOfSixteenAlivePlayersStaysSmall) {
  TRoom& room = simfix::AddRoom(simfix::BoxRows(20), rfRecordDemos, "big");
  for (int i = 0; i < 16; i++) simfix::Spawned(room, "P" + std::to_string(i));
  TMemFile m;
  room.DemoFile = m.f;
  room.DemoLogCursor = room.LogCount;
  room.DemoSecondCounter = 5;
  // The name cache is filled first, and the counter of 5 is not a ping frame, so each player gives
  // exactly one status record: 1 + 16 × 9 + 1 + 1 = 147 bytes.
  for (int s = 1; s <= 16; s++) room.DemoNames[s - 1] = Players[s].Name;
  room.DemoFrameToggle = 1;
  WriteDemoFrame(room);
  // count, 16 x (slot, status, x, y, angle, health), empty log and missile sections
  EXPECT_EQ(m.Take().size(), 1u + 16u * 9u + 1u + 1u);
  room.DemoFile = nullptr;
}

// What the reader must reproduce for one slot.
struct TSeen {
  // Values are stored in the recorder's quantized forms, so the comparison after playback ignores
  // precision lost in the file.
  std::string name;
  uint8_t state;
  uint16_t x, y, angle;
  int16_t health, frags;
  uint16_t ping;
};

TEST_F(DemoTest, RecordedMatchIsReadBackToItsEnd) {
  TRoom& room = Arena();
  TPlayer& alice = Players[1];
  TPlayer& bob = Players[2];
  Record(room, 1);
  std::string path = room.DemoFileName;
  RoomMessage(room, 2, "Alice: hello");
  int frames = 0;
  // 200 ticks of play: Alice walks, Bob joins and is renamed, a rocket flies, an item goes.
  for (int t = 1; t < 200; t++) {
    alice.X = 3.25f + t * 0.01f;
    alice.Angle = float(t);
    if (t == 50) {
      SpawnPlayer(bob, true);
      bob.X = 6.5f;
      bob.Y = 6.5f;
    }
    if (t == 80) bob.Name = "Bobby";
    if (t == 90) alice.Frags = 2;
    if (t == 100) RoomMessage(room, 7, "half time");
    if (t == 120) {
      room.Missiles.resize(4);
      room.Missiles[3].Kind = 2;
      room.Missiles[3].X = 5.5f;
      room.Missiles[3].Y = 7.25f;
    }
    if (t == 150 && room.ItemCount > 0) room.Items[0].Timer = 600;
    room.DemoWanted = 1;
    DemoStep(room);
    // The toggle reads 0 after each step that wrote a frame, which happens every second tick.
    if (room.DemoFrameToggle == 0) frames++;
  }
  ASSERT_EQ(room.DemoMode, 1);
  std::vector<TSeen> seen;
  for (int s : {1, 2}) {
    const TPlayer& p = Players[s];
    seen.push_back({p.Name, p.State, QuantPos1000(p.X), QuantPos1000(p.Y), QuantAngle90(p.Angle),
                    ClampRange(p.Health, 100), p.Frags, p.Ping});
  }
  std::vector<bool> itemPresent;
  for (const TItem& it : room.Items) itemPresent.push_back(it.Timer == 0);
  StopDemo(room, "", true);

  // Read into a fresh room, as a client would after the world was reset.
  for (int s = 1; s < MaxSlots; s++) Players[s] = TPlayer{};
  static TRoom playback;
  playback = TRoom{};
  ASSERT_EQ(OpenDemo(playback, path), drOk);
  // Opening the file records its full size.
  EXPECT_EQ(playback.DemoSize, fs::file_size(path));
  TDemoHeader header;
  ASSERT_EQ(ReadDemoHeader(playback, header), drOk);
  EXPECT_EQ(header.MapName, "arena");
  EXPECT_EQ(playback.Flags, uint32_t(rfRecordDemos));
  // Loading the header's map must return the same entry that the name "arena" finds.
  EXPECT_EQ(LoadDemoMap(playback, header), FindMap("arena"));
  EXPECT_EQ(playback.ItemCount, room.ItemCount);
  uint16_t logBefore = playback.LogCount;
  int read = 0;
  TDemoResult r;
  while ((r = ReadDemoFrameData(playback)) == drOk && read < 10000) read++;
  EXPECT_EQ(r, drEnd);
  EXPECT_EQ(read, frames);
  for (int i = 0; i < 2; i++) {
    const TPlayer& p = Players[i + 1];
    EXPECT_EQ(p.Name, seen[i].name);
    EXPECT_EQ(p.State, seen[i].state);
    EXPECT_EQ(QuantPos1000(p.X), seen[i].x);
    EXPECT_EQ(QuantPos1000(p.Y), seen[i].y);
    EXPECT_EQ(QuantAngle90(p.Angle), seen[i].angle);
    EXPECT_EQ(p.Health, seen[i].health);
    EXPECT_EQ(p.Frags, seen[i].frags);
    EXPECT_EQ(p.Room, &playback);
  }
  EXPECT_EQ(playback.ClientCount, 2);
  EXPECT_EQ(playback.PlayerCount, 2);
  // The line sent after recording began comes first. The message of kind 7 shows up with a
  // "SERVER: " prefix.
  std::vector<std::string> lines = simfix::LinesSince(playback, logBefore);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Alice: hello");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SERVER: half time"), lines.end());
  ASSERT_EQ(playback.Items.size(), itemPresent.size());
  for (size_t i = 0; i < itemPresent.size(); i++)
    EXPECT_EQ(playback.Items[i].Timer == 0, itemPresent[i]) << "item " << i;
  ASSERT_GE(playback.Missiles.size(), 4u);
  EXPECT_EQ(playback.Missiles[3].Kind, 2);
  EXPECT_FLOAT_EQ(playback.Missiles[3].Y, 7.25f);
  CloseDemo(playback);
}

TEST_F(DemoTest, ReaderRefusesCorruptFilesByResult) {
  TRoom& room = Arena();
  // Three steps give the header and one frame.
  Record(room, 3);  // header and one frame
  std::string path = room.DemoFileName;
  StopDemo(room, "", true);
  Bytes good = ReadFile(path);
  // Find the end of the header by writing one to memory.
  size_t headerSize;
  {
    TMemFile m;
    WriteDemoHeader(room, m.f);
    headerSize = m.Take().size();
  }
  ASSERT_GT(good.size(), headerSize);

  struct TCase {
    const char* what;
    Bytes frame;
    TDemoResult header, first, second;
  };
  // Each case is the recorded header followed by hand-made frame bytes, with the result expected
  // from the header read and from the first and second frame reads. A cut-short frame is read as
  // zeros once and then ends.
  const TCase cases[] = {
      {"count above 128", {129}, drOk, drWrongData, drWrongData},
      {"slot 0", {1, 0, 1}, drOk, drWrongData, drWrongData},
      {"slot above 128", {1, 129, 1}, drOk, drWrongData, drWrongData},
      {"missile index 255", {0, 0, 0, 1, 255, 0, 0, 0, 0}, drOk, drWrongData, drWrongData},
      {"truncated frame reads zeros, then ends", {1, 1}, drOk, drOk, drEnd},
      {"no frame at all", {}, drOk, drEnd, drEnd},
  };
  for (const TCase& c : cases) {
    Bytes file(good.begin(), good.begin() + headerSize);
    Append(file, c.frame);
    WriteFile("demos/case.krvd", file);
    TRoom pb;
    ASSERT_EQ(OpenDemo(pb, "demos/case.krvd"), drOk);
    TDemoHeader h;
    EXPECT_EQ(ReadDemoHeader(pb, h), c.header) << c.what;
    LoadDemoMap(pb, h);
    EXPECT_EQ(ReadDemoFrameData(pb), c.first) << c.what;
    if (c.first == drOk) {
      EXPECT_EQ(ReadDemoFrameData(pb), c.second) << c.what;
    }
    CloseDemo(pb);
  }
  Bytes wrongVersion = good;
  // Any first byte other than DemoVersion must be refused at the header.
  wrongVersion[0] = 9;
  WriteFile("demos/v9.krvd", wrongVersion);
  TRoom pb;
  ASSERT_EQ(OpenDemo(pb, "demos/v9.krvd"), drOk);
  TDemoHeader h;
  EXPECT_EQ(ReadDemoHeader(pb, h), drWrongVersion);
  CloseDemo(pb);
  EXPECT_EQ(OpenDemo(pb, "demos/missing.krvd"), drIoError);
  EXPECT_EQ(DemoResultText(drWrongData), "wrong game data");
}

TEST_F(DemoTest, UnwritableFolderIsReportedOnceAndRetried) {
  TRoom& room = Arena();
  // A missing folder makes the file open fail, so recording stays off and the restart pause
  // begins.
  DemoFolder = "no_such_folder/";
  Record(room, 1);
  EXPECT_EQ(room.DemoMode, 0);
  EXPECT_EQ(room.DemoFile, nullptr);
  EXPECT_EQ(room.DemoPause, DemoRestartPause);
  EXPECT_TRUE(ConsoleHas("demo processing break [no_such_folder/SR1_"));
  EXPECT_TRUE(ConsoleHas("(ds_write,ioresult=2)"));
  Bytes log = ReadFile("out.txt");
  std::string logText(log.begin(), log.end());
  EXPECT_NE(logText.find("demo processing break [no_such_folder/SR1_"), std::string::npos);
  // The next try a second later fails the same way; out.txt gets no second line.
  Record(room, int(DemoRestartPause) + 1);
  Bytes later = ReadFile("out.txt");
  EXPECT_EQ(std::string(later.begin(), later.end()), logText);
  // Once the folder is there, recording starts.
  DemoFolder = "demos/";
  Record(room, int(DemoRestartPause) + 1);
  EXPECT_EQ(room.DemoMode, 1);
}

TEST_F(DemoTest, ActivityChangesAndResetsStopTheRecording) {
  TRoom& room = Arena();
  Record(room, 1);
  ASSERT_EQ(room.DemoMode, 1);
  std::string path = room.DemoFileName;
  // Asking for playback while recording stops the recording but keeps the new request.
  room.DemoWanted = 2;  // playback wanted while recording: the recording ends first
  DemoStep(room);
  EXPECT_EQ(room.DemoMode, 0);
  EXPECT_TRUE(ConsoleHas("SERVER: demo: stop record [" + path + "]"));
  EXPECT_EQ(room.DemoWanted, 2);

  Record(room, int(DemoRestartPause) + 1);
  ASSERT_EQ(room.DemoMode, 1);
  path = room.DemoFileName;
  // Passing false keeps the recording request, and the reason is appended to the stop line in
  // parentheses.
  StopDemo(room, "room reset", false);
  EXPECT_TRUE(ConsoleHas("SERVER: demo: stop record [" + path + "] (room reset)"));
  EXPECT_EQ(room.DemoWanted, 1);
  // Clearing the demo state drops the pause and the file name and makes a header due again.
  ResetDemoState(room);
  EXPECT_EQ(room.DemoPause, 0);
  EXPECT_TRUE(room.DemoHeaderDue);
  EXPECT_TRUE(room.DemoFileName.empty());
}

TEST_F(DemoTest, SeekPointsGoBackToTheFirstWithinFiveSeconds) {
  TRoom& room = Arena();
  // 1201 recording ticks: the header on the first tick, then 600 frames.
  Record(room, 2 * 600 + 1);
  std::string path = room.DemoFileName;
  StopDemo(room, "", true);
  static TRoom pb;
  pb = TRoom{};
  ASSERT_EQ(OpenDemo(pb, path), drOk);
  TDemoHeader h;
  ASSERT_EQ(ReadDemoHeader(pb, h), drOk);
  LoadDemoMap(pb, h);
  // The start position is added by hand, and then playback adds one seek point every 300 ticks.
  AddDemoPos(pb);
  for (int i = 0; i < 700; i++) ASSERT_EQ(ReadDemoFrame(pb), drOk);
  EXPECT_EQ(pb.DemoPosCount, 3u);  // start, 300, 600
  // Seeking goes to the last point at or before the target: 100 goes back to tick 0 and its file
  // position, and 650 goes back to 600.
  SeekDemo(pb, 100);
  EXPECT_EQ(pb.DemoTicks, 0u);
  EXPECT_EQ(uint32_t(ftell(pb.DemoFile)), pb.DemoIndex[0].FilePos);
  SeekDemo(pb, 650);
  EXPECT_EQ(pb.DemoTicks, 600u);
  CloseDemo(pb);
}

TEST_F(DemoTest, UnsafeMapNameFromADemoNeverBecomesAFile) {
  TDemoHeader h;
  h.MapName = "../escape";
  memcpy(h.MapText, "FCFCFC707070", 12);
  TRoom pb;
  // A map name with a path in it gets entry 0 and no file, and entry 0 is reset to the built-in
  // map.
  EXPECT_EQ(LoadDemoMap(pb, h), 0);
  EXPECT_FALSE(fs::exists(dir / "escape.krvm"));
  EXPECT_EQ(Maps[0].Name, DefaultMapName);  // entry 0 gets the built-in map back
  h.MapName = "fromdemo";
  // A plain name is added as a new entry, and its map is saved under maps/.
  int index = LoadDemoMap(pb, h);
  EXPECT_GT(index, 0);
  EXPECT_TRUE(fs::exists(dir / "maps" / "fromdemo.krvm"));
}

}  // namespace

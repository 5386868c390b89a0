/*
 * Checks the map table and what loading a map does to a room. Map text is built from lines: a
 * 12-character colour header, then rows of at most 64 cells, each ended by '\r' unless full.
 * Loading puts that text into the room's grid and takes the spawn points and items out of it;
 * CellClass and StepClass then query the grid, and a room's map list switches between maps.
 * MapsTest resets the shared tables and gives every test one fresh room, with the built-in default
 * map as entry 0, and MapFilesTest adds an empty maps/ folder for scanning, saving and loading
 * files. The last tests load every shipped map and check that it is closed, reachable and holds
 * sixteen players.
 */
#include "common/sim/maps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "file_text.h"
#include "sim_fixture.h"
#include "temp_dir.h"

using namespace simfix;
namespace fs = std::filesystem;

namespace {

// The map text of a table entry up to its #0.
std::string TextOf(int index) {
  // strnlen with MapTextSize is needed because a text filled to its last byte, as sixty-four full
  // rows do, has no terminating zero.
  return std::string(Maps[index].Text, strnlen(Maps[index].Text, MapTextSize));
}

char Cell(const TRoom& room, int column, int row) {
  return room.Grid[GridIndex(column, row)];
}

class MapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ResetAll runs first, so the map table holds only the default entry. The room is then
    // appended and RoomCount set to match before RoomInit.
    ResetAll();
    Rooms.emplace_back();
    RoomCount = 1;
    RoomInit(Rooms[0]);
  }
  void TearDown() override { ResetHooks(); }
  TRoom& room() { return Rooms[0]; }
  TRoom& Load(const std::vector<std::string>& lines) {
    LoadMapIntoRoom(room(), AddMapFromLines("m", lines));
    return room();
  }
};

// Runs a test inside a fresh working folder with an empty maps/ beside it.
class MapFilesTest : public MapsTest {
 protected:
  void SetUp() override {
    MapsTest::SetUp();
    work.emplace("corvane_maps");
    // An empty path means the working folder could not be made. Stopping here keeps maps/ from
    // being created relative to wherever the process happens to run.
    ASSERT_FALSE(work->Path().empty());
    dir = work->Path();
    fs::create_directory(dir / "maps");
  }
  void TearDown() override {
    work.reset();
    MapsTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / "maps" / name, std::ios::binary) << bytes;
  }
  std::optional<TempWorkDir> work;
  fs::path dir;
};

TEST_F(MapsTest, DefaultMapIsEntryZeroAndLoads) {
  ASSERT_EQ(MapCount, 1);
  EXPECT_EQ(Maps[0].Name, "sd1.default");
  const std::string text = TextOf(0);
  EXPECT_EQ(text.substr(0, 13), "FCFCFC707070 ");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 29);  // every row but the last
  EXPECT_EQ(text.substr(text.size() - 11), "i         i");
  LoadMapIntoRoom(room(), 0);
  EXPECT_EQ(room().MapName, "sd1.default");
  EXPECT_EQ(RoomLogLine(room(), room().LogCount).Text, "map: sd1.default");
  EXPECT_EQ(RoomLogLine(room(), room().LogCount).Color, lcMap);
  EXPECT_EQ(Cell(room(), 2, 1), 'v');
  EXPECT_EQ(Cell(room(), 1, 1), 0);
  EXPECT_EQ(Cell(room(), 25, 1), 'I');
  EXPECT_EQ(Cell(room(), 19, 30), 'i');
  // The first spawn point is the '.' in row 2, column 24, facing down the map.
  ASSERT_GE(room().SpawnCount, 1);
  EXPECT_FLOAT_EQ(room().Spawns[0].X, 24.5f);
  EXPECT_FLOAT_EQ(room().Spawns[0].Y, 2.5f);
  EXPECT_FLOAT_EQ(room().Spawns[0].Angle, 90.0f);
  EXPECT_GT(room().ItemCount, 20);
  EXPECT_EQ(room().ItemCount, room().Items.size());
  EXPECT_EQ(room().Items[0].Letter, '6');  // row 2, columns 18..20
  EXPECT_FLOAT_EQ(room().Items[0].X, 18.5f);
  // Changing the entry and installing the default again restores it.
  Maps[0].Text[20] = 'Q';
  InstallDefaultMap();
  EXPECT_EQ(TextOf(0), text);
}

TEST_F(MapsTest, HeaderIsCutOrPaddedAndGivesColours) {
  // The header is padded with '0' to 12 characters, so "FF0000" becomes "FF0000000000". The first
  // six digits give a red ceiling and the last six a black floor, whose alpha is 255.
  AddMapFromLines("short", {"FF0000", "AB"});
  EXPECT_EQ(TextOf(1), "FF0000000000AB\r");
  const TColor ceiling = MapHeaderColor(Maps[1].Text, false);
  const TColor floor = MapHeaderColor(Maps[1].Text, true);
  EXPECT_EQ(ceiling.R, 255);
  EXPECT_EQ(ceiling.G, 0);
  EXPECT_EQ(floor.R + floor.G + floor.B, 0);
  EXPECT_EQ(floor.A, 255);
  // A long header keeps its first 12 characters and drops the rest of that line, so "708090" is
  // lost and "A" starts the first row.
  AddMapFromLines("long", {"102030405060708090", "A"});
  EXPECT_EQ(TextOf(2), "102030405060A\r");
  const TColor c = MapHeaderColor(Maps[2].Text, false);
  EXPECT_EQ(c.R, 0x10);
  EXPECT_EQ(c.G, 0x20);
  EXPECT_EQ(c.B, 0x30);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('G'), 0);
}

TEST_F(MapsTest, RowsAreCutAt64CellsAndFullRowsHaveNoRowEnd) {
  // A 70-character row keeps its first 64 cells and drops the six 'C's. Full rows get no '\r', so
  // the expected text runs row64 straight on after the 64 'B's.
  const std::string row70 = std::string(64, 'B') + "CCCCCC";
  const std::string row64 = "D" + std::string(62, ' ') + "E";
  TRoom& r = Load({"000000000000", row70, row64, "F"});
  EXPECT_EQ(TextOf(1), "000000000000" + std::string(64, 'B') + row64 + "F\r");
  EXPECT_EQ(Cell(r, 64, 1), 'B');
  EXPECT_EQ(Cell(r, 1, 2), 'D');   // the row after a full row starts at column 1
  EXPECT_EQ(Cell(r, 64, 2), 'E');  // and a full row keeps its last cell
  EXPECT_EQ(Cell(r, 1, 3), 'F');
  EXPECT_EQ(Cell(r, 65, 1), 0);
  for (int c = 2; c <= 64; c++) EXPECT_EQ(Cell(r, c, 3), 0);
}

TEST_F(MapsTest, SixtyFourFullRowsFillTheTextExactly) {
  std::vector<std::string> lines{"000000000000"};
  // Seventy full rows give more than fit. After the 12 header characters, 64 full rows take 4096
  // more, and the test expects that total to be exactly MapTextSize.
  for (int i = 0; i < 70; i++) lines.push_back(std::string(64, char('A' + i % 26)));
  EXPECT_EQ(BuildMapText(lines, Maps[0].Text), MapTextSize);
  TRoom& r = Load(lines);
  // Row 64 comes from i = 63, so its letter is 'A' + 63 % 26 = 'L', and row 65 is never loaded.
  EXPECT_EQ(Cell(r, 64, 64), 'A' + 63 % 26);
  EXPECT_EQ(Cell(r, 1, 65), 0);
  // Short rows each take a row end as well, so fewer rows fit; rows past 64 are ignored.
  std::vector<std::string> shortRows{"000000000000"};
  // Each "G" row needs two characters with its '\r'. All 80 fit in the text, yet only 64 become
  // grid rows, and column 2 stays empty because the row end is no cell.
  for (int i = 0; i < 80; i++) shortRows.push_back("G");
  TRoom& s = Load(shortRows);
  EXPECT_EQ(Cell(s, 1, 64), 'G');
  EXPECT_EQ(Cell(s, 1, 65), 0);
  EXPECT_EQ(Cell(s, 2, 1), 0);
}

TEST_F(MapsTest, SpawnFacingsAndItemOrder) {
  TRoom& r = Load(MapLines({"@.<", ">^@", " 9@"}));
  // Fixed letters give fixed facings: '.' 90, '<' 180, '>' 0, '^' 270. Each '@' faces 45 times
  // (its spawn index + 1): index 0 gives 45, index 5 gives 270 and index 6 gives 315.
  const float expected[] = {45, 90, 180, 0, 270, 270, 315};
  ASSERT_EQ(r.SpawnCount, 7);
  for (int i = 0; i < 7; i++) EXPECT_FLOAT_EQ(r.Spawns[i].Angle, expected[i]) << i;
  EXPECT_FLOAT_EQ(r.Spawns[6].X, 3.5f);
  EXPECT_FLOAT_EQ(r.Spawns[6].Y, 3.5f);
  ASSERT_EQ(r.ItemCount, 1);
  EXPECT_EQ(r.Items[0].Letter, '9');
  EXPECT_EQ(Cell(r, 2, 3), 0);  // spawn and item cells stay empty in the grid
  EXPECT_EQ(Cell(r, 1, 1), 0);
  // Far more "@" than a circle holds keep their facing inside [0, 360).
  TRoom& many = Load(MapLines({"@@@@@@@@@@"}));
  // Index 7 gives 8 * 45 = 360, brought back to 0; index 8 gives 405, brought back to 45.
  EXPECT_FLOAT_EQ(many.Spawns[7].Angle, 0.0f);
  EXPECT_FLOAT_EQ(many.Spawns[8].Angle, 45.0f);
}

TEST_F(MapsTest, LoadingReplacesThePreviousMap) {
  TRoom& r = Load(MapLines({"A.1"}));
  r.Missiles.resize(3);
  r.MissileCount = 3;
  Load(MapLines({" B"}));
  EXPECT_EQ(Cell(r, 1, 1), 0);
  EXPECT_EQ(Cell(r, 2, 1), 'B');
  EXPECT_EQ(r.SpawnCount, 0);
  EXPECT_EQ(r.ItemCount, 0);
  EXPECT_EQ(r.MissileCount, 0);
  const uint16_t count = r.LogCount;
  LoadMapIntoRoom(r, MapCount);  // no such entry: nothing happens
  EXPECT_EQ(r.LogCount, count);
  EXPECT_EQ(Cell(r, 2, 1), 'B');
}

TEST_F(MapsTest, CellClasses) {
  // The table gives the class at each cell centre along row 1. Column 12 lies past the 11 letters
  // and reads as class 0.
  TRoom& r = Load(MapLines({"Ax?#aevwyz$"}));
  const struct {
    float x;
    int cls;
  } cases[] = {{1.5f, 2}, {2.5f, 0}, {3.5f, 3}, {4.5f, 0},  {5.5f, 0},  {6.5f, 1},
               {7.5f, 0}, {8.5f, 1}, {9.5f, 0}, {10.5f, 1}, {11.5f, 0}, {12.5f, 0}};
  for (const auto& c : cases) EXPECT_EQ(CellClass(r, c.x, 1.5f), c.cls) << c.x;
  // Coordinates below 1, coordinates from 65 on, and every non-finite value give class 4 on either
  // axis, while 64.9 is still inside.
  const float outside[] = {0.99f,
                           -0.5f,
                           65.0f,
                           1e30f,
                           -1e30f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
  for (float v : outside) {
    EXPECT_EQ(CellClass(r, v, 1.5f), 4) << v;
    EXPECT_EQ(CellClass(r, 1.5f, v), 4) << v;
  }
  EXPECT_EQ(CellClass(r, 64.9f, 64.9f), 0);
}

TEST_F(MapsTest, DiagonalStepBetweenTwoWallsIsBlocked) {
  TRoom& r = Load(MapLines({" A", "A "}));
  // Going from (1,1) to (2,2) passes between the walls at (2,1) and (1,2), so the step takes class
  // 2 in either direction although both end cells are free.
  EXPECT_EQ(StepClass(r, 1.5f, 1.5f, 2.5f, 2.5f), 2);
  EXPECT_EQ(StepClass(r, 2.5f, 2.5f, 1.5f, 1.5f), 2);
  EXPECT_EQ(StepClass(r, 1.5f, 1.5f, 1.7f, 1.9f), 0);
  TRoom& open = Load(MapLines({" e", "  "}));
  // With 'e' at (2,1), the diagonal step reports that side cell's class 1.
  EXPECT_EQ(StepClass(open, 1.5f, 1.5f, 2.5f, 2.5f), 1);
  EXPECT_EQ(StepClass(open, 1.5f, 2.5f, 2.5f, 2.5f), 0);  // straight step: only the target
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A non-finite or huge start is not judged and gives 0, while a non-finite target gives the
  // outside class 4.
  EXPECT_EQ(StepClass(r, nan, 1e30f, 1.5f, 1.5f), 0);
  EXPECT_EQ(StepClass(r, -1e30f, 1e30f, 2.5f, 2.5f), 0);
  EXPECT_EQ(StepClass(r, 1.5f, 1.5f, nan, 2.5f), 4);
}

TEST_F(MapsTest, MapListAndMapChanges) {
  AddMapFromLines("one", MapLines({"A"}));
  AddMapFromLines("two", MapLines({"B"}));
  TRoom& r = room();
  r.MapList = {0};
  r.MapListCount = 1;
  MapListAdd(r, "missing");
  EXPECT_EQ(r.MapListCount, 1);
  MapListAdd(r, "two");  // replaces the default placeholder
  EXPECT_EQ(r.MapList, (std::vector<uint16_t>{2}));
  MapListAdd(r, "one");
  EXPECT_EQ(r.MapList, (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(r.MapListCount, 2);
  EXPECT_EQ(FindMap("ONE"), -1);
  EXPECT_EQ(FindMap("one"), 1);

  TPlayer& p = Spawned(r, "Pat", 0, true);
  ChangeMapByName(r, "nowhere");
  EXPECT_EQ(RoomLogLine(r, r.LogCount).Text, "SERVER: there is map named  nowhere");
  EXPECT_EQ(p.State, psAlive);
  ChangeMapByName(r, "one");
  EXPECT_EQ(r.MapName, "one");
  // ChangeMapByName sets MapListPos to 0 although position 0 holds "two". The first NextMap then
  // goes to position 1, "one", and the second wraps back to position 0.
  EXPECT_EQ(r.MapListPos, 0);
  EXPECT_EQ(p.State, psFree);
  NextMap(r);
  EXPECT_EQ(r.MapName, "one");  // position 0 -> 1
  NextMap(r);
  EXPECT_EQ(r.MapName, "two");  // wraps to the first

  // A one-entry list reloads the same map and frees the slots.
  r.MapList = {1};
  r.MapListCount = 1;
  r.MapListPos = 0;
  TPlayer& q = Spawned(r, "Quin", 0, true);
  NextMap(r);
  EXPECT_EQ(r.MapName, "one");
  EXPECT_EQ(q.State, psFree);
  // With flag M every pick stays inside the list.
  r.MapList = {1, 2, 0};
  r.MapListCount = 3;
  r.Flags = rfRandomMap;
  for (int i = 0; i < 30; i++) {
    NextMap(r);
    EXPECT_LT(r.MapListPos, 3);
    EXPECT_EQ(r.MapIndex, r.MapList[r.MapListPos]);
  }
}

TEST_F(MapsTest, ClientLoadKeepsDecorationsAndSpectators) {
  Hooks.isClient = true;
  TRoom& r = Load(MapLines({"aB z", " ."}));
  ASSERT_EQ(r.DecorCount, 2);
  EXPECT_EQ(r.Decors[1].Letter, 'z');
  EXPECT_FLOAT_EQ(r.Decors[1].X, 4.5f);
  EXPECT_EQ(r.CeilingColor.R, 0xFC);
  EXPECT_EQ(r.FloorColor.G, 0x70);
  TPlayer& p = Spawned(r, "Local", 0, true);
  NextMap(r);  // empty list: only the reset, and the client keeps its players
  EXPECT_EQ(p.State, psSpectator);
}

TEST_F(MapFilesTest, ScanReadsFilesSortedAndSkipsOthers) {
  // Only names ending in lower-case ".krvm" are read, in name order after the default entry, each
  // named without its extension.
  Write("b.krvm", "00FF00000000\r\nAB\r\n C");
  Write("a.krvm", "FFFFFF000000\n.\n");
  Write("c.KRVM", "000000000000\nA\n");
  Write("notes.txt", "000000000000\nA\n");
  ScanMaps();
  ASSERT_EQ(MapCount, 3);
  EXPECT_EQ(Maps[0].Name, "sd1.default");
  EXPECT_EQ(Maps[1].Name, "a");
  EXPECT_EQ(Maps[2].Name, "b");
  EXPECT_EQ(TextOf(1), "FFFFFF000000.\r");
  EXPECT_EQ(TextOf(2), "00FF00000000AB\r C\r");  // CRLF line breaks read like LF
  EXPECT_EQ(LoadMapFile("missing.krvm"), -1);
  EXPECT_EQ(MapCount, 3);
  EXPECT_EQ(LoadMapFile("b.krvm"), 3);  // a second load is a second entry
}

TEST_F(MapFilesTest, SavedMapReadsBackTheSame) {
  // The 64-cell row, the empty row and the row with spaces each come back as their own line when
  // saved.
  std::vector<std::string> lines{"123456ABCDEF", std::string(64, 'Q'), "", " a.b", "W"};
  const int index = AddMapFromLines("saved", lines);
  ASSERT_TRUE(SaveMapFile(index));
  const std::string bytes = ReadFile(dir / "maps" / "saved.krvm");
  EXPECT_EQ(bytes, "123456ABCDEF\n" + std::string(64, 'Q') + "\n\n a.b\nW\n");
  const int again = LoadMapFile("saved.krvm");
  ASSERT_GT(again, index);
  EXPECT_EQ(TextOf(again), TextOf(index));
  // The default map too: its last row has no row end in the text.
  Maps[0].Name = "copy";
  ASSERT_TRUE(SaveMapFile(0));
  EXPECT_EQ(TextOf(LoadMapFile("copy.krvm")).substr(0, strlen(DefaultMapText)),
            std::string(DefaultMapText));
}

TEST_F(MapFilesTest, NamesFromOutsideCannotLeaveTheMapsFolder) {
  // A name that climbs out with "..", holds a '/', or is empty is refused before any file is
  // written.
  for (const char* name : {"../escape", "a/b", "", ".."}) {
    const int index = AddMapFromLines(name, MapLines({"A"}));
    EXPECT_FALSE(SaveMapFile(index)) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "escape.krvm"));
  EXPECT_FALSE(SaveMapFile(MapCount));
}

}  // namespace

namespace {

// The shipped maps, read from the source tree so the test does not depend on
// the run folder being filled.
std::vector<fs::path> ShippedMaps() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(CORVANE_SOURCE_DIR) / "data" / "maps"))
    if (e.path().extension() == ".krvm") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> FileLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  // Reading stops at 100 lines, well past a header and 64 rows, so an odd file cannot grow the
  // list without bound.
  for (std::string line; std::getline(in, line) && lines.size() < 100;) lines.push_back(line);
  return lines;
}

bool Walkable(const TRoom& r, int c, int row) {
  return CellClass(r, c + 0.5f, row + 0.5f) == 0;
}

// The grid is 66 wide, so c ± 1 and r ± 1 stay inside it for cells 1 to 64.
int OpenNeighbours(const std::vector<std::vector<char>>& open, int c, int r) {
  return open[c - 1][r] + open[c + 1][r] + open[c][r - 1] + open[c][r + 1];
}

TEST_F(MapsTest, ShippedMapsArePlayable) {
  const std::vector<fs::path> files = ShippedMaps();
  ASSERT_GE(files.size(), 3u);
  std::string itemKinds;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<std::string> lines = FileLines(file);
    ASSERT_GE(lines.size(), 31u);
    size_t width = 0;
    for (size_t i = 1; i < lines.size(); i++) width = std::max(width, lines[i].size());
    EXPECT_GE(width, 30u);
    EXPECT_LE(width, 64u);
    EXPECT_LE(lines.size() - 1, 64u);
    TRoom& r = Load(lines);
    EXPECT_GE(r.SpawnCount, 16);
    std::string walls, decor;
    int doors = 0;
    for (int c = 1; c <= 64; c++)
      for (int row = 1; row <= 64; row++) {
        const char ch = Cell(r, c, row);
        if (ch >= 'A' && ch <= 'Z' && walls.find(ch) == std::string::npos) walls += ch;
        if (ch >= 'a' && ch <= 'z') decor += ch;
        doors += ch == '#';
      }
    EXPECT_GE(walls.size(), 3u);
    EXPECT_FALSE(decor.empty());
    EXPECT_GE(doors, 1);
    for (const TItem& item : r.Items)
      if (itemKinds.find(item.Letter) == std::string::npos) itemKinds += item.Letter;

    // Everything a player can reach from the first spawn point lies inside
    // the drawn walls, every spawn point and item is among it, and dead ends
    // are at most three cells deep.
    std::vector<std::vector<char>> open(66, std::vector<char>(66, 0));
    // A depth-first flood fill runs over walkable cells from the first spawn point's cell. open
    // marks each cell once, so no cell is pushed twice.
    std::vector<std::pair<int, int>> stack{{TruncInt(r.Spawns[0].X), TruncInt(r.Spawns[0].Y)}};
    open[stack[0].first][stack[0].second] = 1;
    while (!stack.empty()) {
      auto [c, row] = stack.back();
      stack.pop_back();
      // A reached cell on the first or last drawn row or column means the walls leave a gap to the
      // map's edge.
      ASSERT_TRUE(c > 1 && c < int(width) && row > 1 && row < int(lines.size()) - 1)
          << "open edge at " << c << "," << row;
      const int next[4][2] = {{c + 1, row}, {c - 1, row}, {c, row + 1}, {c, row - 1}};
      for (const auto& n : next)
        if (!open[n[0]][n[1]] && Walkable(r, n[0], n[1])) {
          open[n[0]][n[1]] = 1;
          stack.push_back({n[0], n[1]});
        }
    }
    for (const TSpawn& s : r.Spawns) EXPECT_TRUE(open[TruncInt(s.X)][TruncInt(s.Y)]) << s.X;
    for (const TItem& item : r.Items) EXPECT_TRUE(open[TruncInt(item.X)][TruncInt(item.Y)]);
    int rounds = 0;
    // Each round removes every open cell with at most one open neighbour, so a dead end k cells
    // deep takes k rounds. 64 rounds bound the loop, and more than 3 fails the map.
    for (bool peeled = true; peeled && rounds < 64;) {
      std::vector<std::pair<int, int>> dead;
      for (int c = 1; c <= 64; c++)
        for (int row = 1; row <= 64; row++)
          if (open[c][row] && OpenNeighbours(open, c, row) <= 1) dead.push_back({c, row});
      for (auto [c, row] : dead) open[c][row] = 0;
      peeled = !dead.empty();
      rounds += peeled;
    }
    EXPECT_LE(rounds, 3);
  }
  std::sort(itemKinds.begin(), itemKinds.end());
  // Together the shipped maps must hold all 17 letters the item table accepts.
  EXPECT_EQ(itemKinds, "$%(*+0123456789:=");
}

TEST_F(MapsTest, SixteenPlayersSpawnOnEveryShippedMap) {
  for (const fs::path& file : ShippedMaps()) {
    SCOPED_TRACE(file.filename().string());
    ResetAll();
    TRoom& r = AddRoom({}, 0, "shipped");
    LoadMapIntoRoom(r, AddMapFromLines(file.stem().string(), FileLines(file)));
    for (int i = 0; i < 16; i++) {
      TPlayer& p = Spawned(r, "p" + std::to_string(i), uint8_t(i % 4), true);
      ASSERT_EQ(p.State, psAlive);
      EXPECT_EQ(CellClass(r, p.X, p.Y), 0);
    }
    Ticks(120);
    EXPECT_EQ(r.PlayerCount, 16);
  }
}

TEST_F(MapsTest, ScanFindsTheShippedMapsInTheRunFolder) {
  const fs::path oldDir = fs::current_path();
  // The scan reads maps/ relative to the current folder. The test therefore moves into the run
  // folder and moves back right after the scan, before any assertion can end the test elsewhere.
  fs::current_path(CORVANE_RUN_DIR);
  ScanMaps();
  fs::current_path(oldDir);
  EXPECT_EQ(FindMap("sd1.default"), 0);
  for (const fs::path& file : ShippedMaps()) {
    const int index = FindMap(file.stem().string());
    ASSERT_GE(index, 1) << file;
    ChangeMapByName(room(), file.stem().string());
    EXPECT_EQ(room().MapIndex, index);
    EXPECT_GE(room().SpawnCount, 16);
  }
}

}  // namespace

/*
 * Checks the map editor through its global state: reading a map's text into colours and grid, zoom
 * and scroll limits, mouse positions turned into cells or toolbar slots, wheel column rotation,
 * brush cycling and picking, and a save that is read back. SetUp gives map 1 a text of 12 hex
 * digits for the ceiling and floor colours, then rows each ended by a carriage return: "A#B", an
 * empty row and "  c".
 */
#include "client/render/editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "client/input.h"
#include "client/render/video.h"
#include "common/sim/world.h"
#include "file_text.h"
#include "temp_dir.h"

namespace {
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    ResetEditor();
    ResetInput();
    VidW = 640;
    VidH = 480;
    Maps.resize(2);
    MapCount = 2;
    Maps[1].Name = "edtest";
    std::string text = "102030405060A#B\r\r  c\r";
    memcpy(Maps[1].Text, text.data(), text.size());
  }
  // The grid is stored column by column, so Cell(1, 0) is the second character of row 0.
  char& Cell(int c, int r) { return EditGrid[c * EditSide + r]; }
};
}  // namespace

TEST_F(EditorTest, LoadReadsColoursAndCells) {
  EditorLoadMap(1);
  EXPECT_EQ(EditCeilingColor.R, 0x10);
  EXPECT_EQ(EditCeilingColor.B, 0x30);
  EXPECT_EQ(EditFloorColor.B, 0x60);
  EXPECT_EQ(Cell(0, 0), 'A');
  EXPECT_EQ(Cell(1, 0), '#');
  EXPECT_EQ(Cell(2, 0), 'B');
  EXPECT_EQ(Cell(2, 2), 'c');
  EXPECT_EQ(Cell(0, 1), ' ');
  EditorLoadMap(7);  // beyond the list: ignored
  EXPECT_EQ(EditMapIndex, 1);
}

TEST_F(EditorTest, ZoomStopsAtItsLimits) {
  int sizes = 0;
  for (int i = 0; i < 40; i++) {
    EditorZoom(-1);
    sizes++;
  }
  // Forty steps down stop at 10 pixels and one step up gives 12, so a zoom step is 2 pixels; 64 is
  // the top stop.
  EXPECT_EQ(CellSize, 10);
  EXPECT_EQ(HalfCell, 5);
  EditorZoom(1);
  EXPECT_EQ(CellSize, 12);
  for (int i = 0; i < 40; i++) EditorZoom(1);
  EXPECT_EQ(CellSize, 64);
}

TEST_F(EditorTest, ScrollRangeAtFullZoom) {
  EditScrollX = 30000;
  EditScrollY = 30000;
  EditorClampScroll();
  // With 64-pixel cells the map is 64 * 64 = 4096 pixels; horizontally the range grows by the 33
  // pixels at which the cells start.
  EXPECT_EQ(EditScrollX, 4096 - 640 + 33);
  EXPECT_EQ(EditScrollY, 4096 - 480);
  EditScrollX = -5;
  EditorClampScroll();
  EXPECT_EQ(EditScrollX, 0);
}

TEST_F(EditorTest, MouseCellsAndToolbarSlots) {
  // (166 - 33) / 64 = 2 and 65 / 64 = 1; at x = 10, left of the cells, 234 / 33 gives slot 7 and
  // (10 - 33) / 64 floors to -1.
  EditorMouseMoved(33 + 64 * 2 + 5, 64 + 1);
  EXPECT_EQ(CellX, 2);
  EXPECT_EQ(CellY, 1);
  EXPECT_EQ(ToolSlot, -1);
  EditorMouseMoved(10, 33 * 7 + 3);
  EXPECT_EQ(ToolSlot, 7);
  EXPECT_EQ(CellX, -1);  // left of the map rounds down
}

TEST_F(EditorTest, WheelOverShiftSlotWrapsColumns) {
  EditorLoadMap(1);
  Cell(63, 5) = 'Z';
  EditorMouseMoved(10, 33 * 7 + 3);
  // A wheel step over slot 7 moves every column one to the right, and column 63 wraps round to
  // column 0.
  ActionState[acEdWheelDown] = 1;
  EditorInput();
  EXPECT_EQ(Cell(0, 5), 'Z');
  EXPECT_EQ(Cell(1, 0), 'A');
  EXPECT_EQ(Cell(2, 0), '#');
}

TEST_F(EditorTest, BrushCyclingAndPicking) {
  EXPECT_EQ(CycleBrush(bgItem, '+', true), '0');
  EXPECT_EQ(CycleBrush(bgItem, '=', true), '$');
  EXPECT_EQ(CycleBrush(bgItem, '$', false), '=');
  EXPECT_EQ(CycleBrush(bgWall, 'Z', true), '?');
  EXPECT_EQ(CycleBrush(bgSpawn, '^', true), '.');
  EditorLoadMap(1);
  EditorMouseMoved(33 + 64 + 3, 3);  // the '#' cell
  ActionState[acEdMouseMiddle] = 1;
  EditorInput();
  EXPECT_EQ(CurrentBrush, '#');
  EXPECT_EQ(WallBrush, 'A');
  EditorMouseMoved(33 + 128 + 3, 128 + 3);  // the 'c' cell
  EditorInput();
  EXPECT_EQ(CurrentBrush, 'c');
  EXPECT_EQ(DecorBrush, 'c');
}

TEST_F(EditorTest, SaveDropsTrailingRowsAndLoadsBackIdentical) {
  TempWorkDir dir("corvane-ed");
  ASSERT_FALSE(dir.Path().empty());
  mkdir("maps", 0755);
  EditorLoadMap(1);
  memset(EditGrid, ' ', sizeof EditGrid);
  for (int c = 0; c < 64; c++) Cell(c, 0) = 'W';  // a full row: no carriage return in memory
  Cell(10, 39) = 'Q';
  ASSERT_TRUE(EditorSaveMap());
  std::string file = ReadFile("maps/edtest.krvm");
  int lines = 0;
  for (size_t p = 0; (p = file.find("\r\n", p)) != std::string::npos; p += 2) lines++;
  EXPECT_EQ(lines, 1 + 40);  // header and rows 0..39
  EXPECT_EQ(file.substr(0, 14), "102030405060\r\n");
  // Rows in memory end in a bare carriage return with trailing spaces cut; the full row 0 gets
  // none, so the one at 12 + 64 = 76 ends row 1.
  std::string memory = Maps[1].Text;
  EXPECT_EQ(memory.substr(12, 64), std::string(64, 'W'));
  EXPECT_EQ(memory[76], '\r');  // the empty row 1 right after the full row
  EXPECT_EQ(memory.substr(memory.size() - 12), "          Q\r");

  char saved[EditSide * EditSide];
  memcpy(saved, EditGrid, sizeof saved);
  EditorLoadMap(0);
  EditorLoadMap(1);
  EXPECT_EQ(memcmp(saved, EditGrid, sizeof saved), 0);
  EXPECT_EQ(access("maps/edtest.krvm.tmp", F_OK), -1);

  Maps[1].Name = "../escape";
  EXPECT_FALSE(EditorSaveMap());
}

/*
 * Keeps one 64 by 64 map in EditGrid, stored column by column, and lets the user paint it with the
 * mouse, showing tile pictures at a zoomable cell size under a scroll offset. EditorLoadMap fills
 * the grid and the two header colours from a map's text, and EditorMapText turns them back into
 * text, which EditorSaveMap writes to disk first and then into the in-memory map table.
 * EditorMouseMoved turns the mouse position into a cell and a toolbar slot, and EditorInput uses
 * those to paint, erase, pick, zoom or run toolbar actions. Scroll and zoom changes recompute them
 * through EditorRelayout or EditorMouseMoved. DrawEditor draws the cells first and the toolbar
 * over their left edge.
 */
#include "client/render/editor.h"

#include <cstdio>
#include <cstring>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/input.h"
#include "client/render/draw.h"
#include "client/render/video.h"
#include "common/sim/maps.h"

char EditGrid[EditSide * EditSide];
uint16_t EditMapIndex = 0, BrowseMapIndex = 0;
TColor EditCeilingColor, EditFloorColor;
int16_t EditScrollX = 0, EditScrollY = 0;
// Pixel edge of one cell, kept within 10..64 by EditorZoom; its half is used to centre tile
// pictures; ScrollStep is the pixel step per frame while a scroll key is held.
int16_t CellSize = 64, HalfCell = 32, ScrollStep = 15;
int16_t EditMouseX = 0, EditMouseY = 0;
// Map cell under the mouse. It can be negative, or 64 and above, when the mouse is off the map, so
// writers check MouseCellInMap first.
int16_t CellX = 0, CellY = 0;
// Toolbar row under the mouse (y / ToolbarW), or -1 when the mouse is over the map area.
int16_t ToolSlot = -1;
// One remembered brush per group, so selecting a group slot restores its last choice; CurrentBrush
// is what the left button paints.
char WallBrush = 'A', DecorBrush = 'a', ItemBrush = '1', SpawnBrush = '<', CurrentBrush = 'A';
bool ShowGridLines = true;

namespace {
// Map characters of the item and spawn groups, searched by InBrushGroup.
const char* const ItemChars = "$%(*+0123456789:=";
const char* const SpawnChars = ".<>@^";

// The header colour as the game reads it, with its screen pixel filled in.
TColor HeaderColor(const char* text) {
  TColor c = MapHeaderColor(text, false);
  // SetColor forces alpha to 255 and recomputes the packed value from the bytes.
  SetColor(c, c.R, c.G, c.B, 255);
  return c;
}

std::string HexByte(uint8_t v) {
  char buf[4];
  // Two uppercase hex digits, e.g. 10 gives "0A"; the buffer holds them plus the terminator.
  snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

// Twelve-character map header: ceiling R, G, B, then floor R, G, B, the layout EditorLoadMap reads
// back from offsets 0 and 6.
std::string HeaderText() {
  return HexByte(EditCeilingColor.R) + HexByte(EditCeilingColor.G) + HexByte(EditCeilingColor.B) +
         HexByte(EditFloorColor.R) + HexByte(EditFloorColor.G) + HexByte(EditFloorColor.B);
}

char& Cell(int c, int r) {
  return EditGrid[c * EditSide + r];
}

// One map row across all columns with trailing blanks removed; an all-blank row gives "", which
// EditorMapText uses to find the last used row.
std::string RowText(int r) {
  std::string row;
  for (int c = 0; c < EditSide; c++) row += Cell(c, r);
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? "" : row.substr(0, end + 1);
}

// Full map edge in pixels at the current zoom, e.g. 64 * 64 = 4096 at the largest cell size.
int MapPixels() {
  return CellSize * EditSide;
}

// Tile picture of a map character, with its mirror flag; null when none.
const TRCImage* TileImage(char ch, bool& mirror) {
  // '>' reuses the '<' picture mirrored; ' ' and any unlisted character give null, so empty cells
  // draw nothing.
  mirror = false;
  if (ch == '?') return &OutsideTileTex;
  if (ch >= 'A' && ch <= 'Z') return &WallTex[ch - 'A'];
  if (ch == '#') return &DoorTileTex;
  if (ch >= 'a' && ch <= 'z') return &DecorTex[ch - 'a'];
  if (ch >= '0' && ch <= '9') return &ItemTex[ch - '0'];
  switch (ch) {
    case ':':
      return &ItemTex[10];
    case '=':
      return &ItemTex[11];
    case '+':
      return &ItemTex[12];
    case '%':
      return &ItemTex[13];
    case '$':
      return &ItemTex[14];
    case '*':
      return &ItemTex[15];
    case '(':
      return &ItemTex[16];
    case '<':
      return &SkinTex[0][8];
    case '>':
      mirror = true;
      return &SkinTex[0][8];
    case '^':
      return &SkinTex[0][0];
    case '.':
      return &SkinTex[0][16];
    case '@':
      return &SkinTex[1][5];
    default:
      return nullptr;
  }
}

// Shrinks an oversized picture to fit size along its longer side, keeping its aspect, e.g. 128x64
// into 64 gives 64x32; smaller pictures keep their size. The picture is centred on (x + offset, y
// + offset), and highlight adds a two-pixel lime frame.
void DrawTile(int x, int y, int size, const TRCImage* pic, bool mirror, bool highlight,
              int offset) {
  if (pic && pic->Tex) {
    float a = float(pic->W) / float(pic->H);
    int w = pic->W, h = pic->H;
    if (pic->W > pic->H && pic->W > size) {
      w = size;
      h = int(float(size) / a);
    } else if (pic->W <= pic->H && pic->H > size) {
      w = int(float(size) * a);
      h = size;
    }
    CopyTexEx(x + offset - w / 2, y + offset - h / 2, w, h, pic->Tex, 0, mirror, false);
  }
  if (highlight) {
    DrawFrame(x, y, x + size, y + size, ColLime);
    DrawFrame(x + 1, y + 1, x + size - 1, y + size - 1, ColLime);
  }
}

// Returns a reference to a group's remembered brush so callers can read or replace it; every value
// other than wall, decor and item lands on SpawnBrush.
char& BrushOfGroup(uint8_t group) {
  switch (group) {
    case bgWall:
      return WallBrush;
    case bgDecor:
      return DecorBrush;
    case bgItem:
      return ItemBrush;
    default:
      return SpawnBrush;
  }
}

// Toolbar slots 11-13 are the ceiling R, G, B and slots 15-17 the floor R, G, B; callers pass only
// those slots.
uint8_t& ColorChannel(int slot) {
  TColor& c = slot <= 13 ? EditCeilingColor : EditFloorColor;
  int channel = slot <= 13 ? slot - 11 : slot - 15;
  return channel == 0 ? c.R : channel == 1 ? c.G : c.B;
}

// The wheel column of the toolbar: notch is +1 for wheel down, -1 for wheel up.
void ToolbarWheel(int slot, int notch) {
  bool down = notch > 0;
  // Browsing wraps both ways, e.g. with 5 maps, wheel up from 0 gives (0 + 5 - 1) % 5 = 4; the
  // MapCount test keeps the modulo from running with zero maps.
  if (slot == 0 && MapCount > 0) {
    BrowseMapIndex = uint16_t((BrowseMapIndex + MapCount + (down ? 1 : -1)) % MapCount);
  } else if (slot >= 3 && slot <= 6) {
    uint8_t group = uint8_t(slot - 3);
    char& brush = BrushOfGroup(group);
    brush = CycleBrush(group, brush, down);
    CurrentBrush = brush;
  } else if (slot == 7) {
    EditorShift(down ? -1 : 1, 0);
  } else if (slot == 8) {
    EditorShift(0, down ? -1 : 1);
  } else if ((slot >= 11 && slot <= 13) || (slot >= 15 && slot <= 17)) {
    uint8_t& v = ColorChannel(slot);
    // Steps of 5 wrap through uint8_t, e.g. 2 - 5 gives 253; SetColor then refreshes the packed
    // value.
    v = uint8_t(v + (down ? -5 : 5));
    TColor& c = slot <= 13 ? EditCeilingColor : EditFloorColor;
    SetColor(c, c.R, c.G, c.B, 255);
  }
}

// Slot 0 loads the map chosen by wheeling, 1 saves, 2 toggles grid lines, and 3-6 make that
// group's remembered brush current.
void ToolbarClick(int slot) {
  if (slot == 0)
    EditorLoadMap(BrowseMapIndex);
  else if (slot == 1)
    EditorSaveMap();
  else if (slot == 2)
    ShowGridLines = !ShowGridLines;
  else if (slot >= 3 && slot <= 6)
    CurrentBrush = BrushOfGroup(uint8_t(slot - 3));
}

bool MouseCellInMap() {
  return CellX >= 0 && CellX < EditSide && CellY >= 0 && CellY < EditSide;
}

// Eyedropper: copies the cell's character into the current brush and its group's slot. '#' has no
// group, so it becomes current without changing any slot.
void PickCell() {
  char ch = Cell(CellX, CellY);
  if (ch == ' ') return;
  CurrentBrush = ch;
  uint8_t group = BrushGroupOf(ch);
  if (group != bgNone) BrushOfGroup(group) = ch;
}

// Scrolling changes which cell lies under a still mouse, so the cell and slot are recomputed after
// clamping.
void ScrollBy(int dx, int dy) {
  EditScrollX = int16_t(EditScrollX + dx);
  EditScrollY = int16_t(EditScrollY + dy);
  EditorClampScroll();
  EditorMouseMoved(EditMouseX, EditMouseY);
}

// Acts only when the action state is positive. Over the toolbar it adjusts that slot; over the map
// a wheel-down notch (+1) zooms out by one step.
void WheelNotches(int16_t state, int notch) {
  if (state <= 0) return;
  if (ToolSlot >= 0)
    ToolbarWheel(ToolSlot, notch);
  else
    EditorZoom(-notch);
}

// Division rounding toward negative infinity for b > 0, e.g. FloorDiv(-1, 64) = -1 where -1 / 64
// is 0, so mouse positions left of or above the map give negative cells rather than cell 0.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

// Checks the groups in order and returns the first one that holds c.
uint8_t BrushGroupOf(char c) {
  for (uint8_t g = bgWall; g <= bgSpawn; g++)
    if (InBrushGroup(g, c)) return g;
  return bgNone;
}

bool InBrushGroup(uint8_t group, char c) {
  switch (group) {
    case bgWall:
      return c == '?' || (c >= 'A' && c <= 'Z');
    case bgDecor:
      return c >= 'a' && c <= 'z';
    case bgItem:
      // The c != 0 test matters because strchr would match the string's terminator.
      return c != 0 && strchr(ItemChars, c) != nullptr;
    case bgSpawn:
      return c != 0 && strchr(SpawnChars, c) != nullptr;
    default:
      return false;
  }
}

// Wraps through all byte values, e.g. decor 'z' stepping forward passes 255 and 0 before reaching
// 'a'. After 256 steps with no match, the brush is back where it started.
char CycleBrush(uint8_t group, char brush, bool forward) {
  for (int i = 0; i < 256; i++) {
    brush = char(uint8_t(brush) + (forward ? 1 : -1));
    if (InBrushGroup(group, brush)) break;
  }
  return brush;
}

void ResetEditor() {
  memset(EditGrid, ' ', sizeof EditGrid);
  EditMapIndex = BrowseMapIndex = 0;
  EditScrollX = EditScrollY = 0;
  CellSize = 64;
  HalfCell = 32;
  ScrollStep = 15;
  EditMouseX = EditMouseY = 0;
  CellX = CellY = 0;
  ToolSlot = -1;
  WallBrush = 'A';
  DecorBrush = 'a';
  ItemBrush = '1';
  SpawnBrush = '<';
  CurrentBrush = 'A';
  ShowGridLines = true;
  SetColor(EditCeilingColor, 0, 0, 0, 255);
  SetColor(EditFloorColor, 0, 0, 0, 255);
}

// Zoom is reset before EditorRelayout because clamping depends on CellSize; the current map is
// then reloaded, replacing the grid.
void EditorInit() {
  EditScrollX = EditScrollY = 0;
  CellSize = 64;
  HalfCell = 32;
  EditorRelayout();
  ScrollStep = 15;
  EditorLoadMap(EditMapIndex);
}

void EditorLoadMap(uint16_t index) {
  // Out-of-range indexes leave the grid and both indexes unchanged.
  if (index >= MapCount || index >= Maps.size()) return;
  EditMapIndex = BrowseMapIndex = index;
  memset(EditGrid, ' ', sizeof EditGrid);
  const char* text = Maps[index].Text;
  EditCeilingColor = HeaderColor(text);
  EditFloorColor = HeaderColor(text + 6);
  // Cells start after the 12-character header. '\r' ends a row, and a row also ends after EditSide
  // characters without one, matching the memory form EditorMapText writes. Other characters stay
  // blank but still take a column. Reading stops at a zero byte or after row 63.
  int c = 0, r = 0;
  for (int i = 12; i < MapTextSize; i++) {
    char ch = text[i];
    if (ch == 0 || r > 63) break;
    if (ch == '#' || BrushGroupOf(ch) != bgNone) Cell(c, r) = ch;
    c++;
    if (ch == '\r' || c == EditSide) {
      c = 0;
      r++;
    }
  }
}

std::string EditorMapText(bool fileForm) {
  // Rows after the last non-blank one are left out; blank rows before it still appear as empty
  // strings.
  int last = -1;
  for (int r = 0; r < EditSide; r++)
    if (!RowText(r).empty()) last = r;
  std::string text = HeaderText() + (fileForm ? "\r\n" : "");
  for (int r = 0; r <= last; r++) {
    std::string row = RowText(r);
    // The file form ends every row with CR LF. The memory form ends a row with '\r' only when it
    // is shorter than EditSide, so a full row runs straight into the next, as EditorLoadMap
    // expects.
    if (fileForm)
      text += row + "\r\n";
    else
      text += row + (row.size() == EditSide ? "" : "\r");
  }
  return text;
}

bool EditorSaveMap() {
  // Saves the map being edited (EditMapIndex), not the browsed one.
  if (EditMapIndex >= Maps.size()) return false;
  TMap& map = Maps[EditMapIndex];
  if (!IsSafeBaseName(map.Name)) return false;
  // A failed write leaves the old map file untouched.
  if (!WriteFileReplacing("maps/" + map.Name + ".krvm", EditorMapText(true))) return false;
  std::string memory = EditorMapText(false);
  // Copies at most MapTextSize - 1 bytes after zeroing, so the stored text always ends in a zero
  // byte; longer text is cut.
  size_t n = memory.size() < size_t(MapTextSize - 1) ? memory.size() : size_t(MapTextSize - 1);
  memset(map.Text, 0, sizeof map.Text);
  memcpy(map.Text, memory.data(), n);
  return true;
}

void EditorClampScroll() {
  // The largest scroll puts the map's last column at the right edge of the area beside the
  // toolbar, e.g. cells of 64 on VidW 640 give 4096 - 640 + 33 = 3489. The lower bound is applied
  // last, so a map smaller than the screen keeps scroll 0.
  int maxX = MapPixels() - VidW + ToolbarW;
  int maxY = MapPixels() - VidH;
  if (EditScrollX > maxX) EditScrollX = int16_t(maxX);
  if (EditScrollX < 0) EditScrollX = 0;
  if (EditScrollY > maxY) EditScrollY = int16_t(maxY);
  if (EditScrollY < 0) EditScrollY = 0;
}

// Brings the scroll and the mouse-derived cell and slot in line after the screen size or cell size
// changes.
void EditorRelayout() {
  EditorClampScroll();
  EditorMouseMoved(EditMouseX, EditMouseY);
}

void EditorMouseMoved(int x, int y) {
  EditMouseX = int16_t(x);
  EditMouseY = int16_t(y);
  // Example: scroll 100, x 200 and cells of 64 give FloorDiv(267, 64) = 4. The toolbar row is y /
  // ToolbarW only while x is within 0..ToolbarW and y within the screen.
  CellX = int16_t(FloorDiv(EditScrollX + x - ToolbarW, CellSize));
  CellY = int16_t(FloorDiv(EditScrollY + y, CellSize));
  ToolSlot = (x >= 0 && x <= ToolbarW && y >= 0 && y <= VidH) ? int16_t(y / ToolbarW) : -1;
}

// Copies the grid first so writes don't affect later reads. Cell (c, r) takes old cell (c + dx, r
// + dy) with wrap-around, so dx = 1 moves the content one column left and column 0 wraps to 63.
void EditorShift(int dx, int dy) {
  char old[EditSide * EditSide];
  memcpy(old, EditGrid, sizeof old);
  for (int c = 0; c < EditSide; c++)
    for (int r = 0; r < EditSide; r++)
      Cell(c, r) =
          old[((c + dx + EditSide) % EditSide) * EditSide + (r + dy + EditSide) % EditSide];
}

// Cell size changes by two pixels per notch, kept within 10..64. The scroll moves by the size
// change times the screen size over the new size, e.g. 62 to 64 on VidW 640 adds round(2 * 640 /
// 64) = 20; EditorRelayout then clamps and re-reads the mouse cell.
void EditorZoom(int direction) {
  int old = CellSize;
  int size = CellSize + 2 * direction;
  CellSize = int16_t(size < 10 ? 10 : size > 64 ? 64 : size);
  HalfCell = int16_t(CellSize / 2);
  int d = old - CellSize;
  EditScrollX = int16_t(EditScrollX - RoundInt(double(d) * VidW / CellSize));
  EditScrollY = int16_t(EditScrollY - RoundInt(double(d) * VidH / CellSize));
  EditorRelayout();
}

void EditorInput() {
  // Escape returns to the menu and skips all other input for this frame.
  if (JustPressed(acEscape)) {
    ClientMode = cmMenu;
    return;
  }
  if (Held(acEdLeft)) ScrollBy(-ScrollStep, 0);
  if (Held(acEdRight)) ScrollBy(ScrollStep, 0);
  if (Held(acEdUp)) ScrollBy(0, -ScrollStep);
  if (Held(acEdDown)) ScrollBy(0, ScrollStep);
  WheelNotches(ActionState[acEdWheelDown], 1);
  WheelNotches(ActionState[acEdWheelUp], -1);
  // Painting repeats while the button is held, but a toolbar action runs only on the press frame,
  // so a held button doesn't keep toggling.
  if (Held(acEdMouseLeft)) {
    if (ToolSlot < 0 && MouseCellInMap())
      Cell(CellX, CellY) = CurrentBrush;
    else if (ToolSlot >= 0 && JustPressed(acEdMouseLeft))
      ToolbarClick(ToolSlot);
  }
  if (Held(acEdMouseRight) && ToolSlot < 0 && MouseCellInMap()) Cell(CellX, CellY) = ' ';
  if (Held(acEdMouseMiddle) && ToolSlot < 0 && MouseCellInMap()) PickCell();
}

namespace {
void DrawCells() {
  // Starts at the partly hidden left cell: scroll 100 with cells of 64 gives x = 33 - 36 = -3 for
  // column 1. Cells near the left edge can reach under the toolbar, which is drawn over them
  // afterwards.
  for (int x = ToolbarW - EditScrollX % CellSize; x < VidW; x += CellSize) {
    int c = (EditScrollX + x - ToolbarW) / CellSize;
    for (int y = -(EditScrollY % CellSize); y < VidH; y += CellSize) {
      int r = (EditScrollY + y) / CellSize;
      if (c < 0 || c >= EditSide || r < 0 || r >= EditSide) continue;
      bool mirror = false;
      const TRCImage* pic = TileImage(Cell(c, r), mirror);
      if (pic) DrawTile(x, y, CellSize, pic, mirror, false, HalfCell);
      // The cell under the mouse gets a lime outline instead of grid lines. Grid lines draw only
      // each cell's top and left edges, and neighbouring cells supply the rest.
      if (c == CellX && r == CellY) {
        DrawFrame(x, y, x + CellSize - 1, y + CellSize - 1, ColLime);
      } else if (ShowGridLines) {
        DrawLine(x, y, x + CellSize, y, ColGrey);
        DrawLine(x, y, x, y + CellSize, ColGrey);
      }
    }
  }
}

// Draws a brush tile in toolbar row slot, centred 16 pixels into its ToolbarW-pixel box.
void DrawBrushSlot(int slot, char brush, bool highlight) {
  bool mirror = false;
  const TRCImage* pic = TileImage(brush, mirror);
  DrawTile(0, slot * ToolbarW + 1, ToolbarW, pic, mirror, highlight, 16);
}

// Draws the swatch in slot first and the three channel values as hex in the next three slots, the
// slots ToolbarWheel adjusts.
void DrawColorSlots(int first, const TColor& color) {
  int y = first * ToolbarW + 1;
  FillBox(1, y, 32, y + 32, color, blNone);
  const uint8_t channels[3] = {color.R, color.G, color.B};
  for (int i = 0; i < 3; i++)
    DrawText(16, (first + 1 + i) * ToolbarW + 1 + CharH, HexByte(channels[i]), 1, alCenter,
             &ColWhite, nullptr);
}

// Slot order matches ToolbarClick and ToolbarWheel: 0 browse, 1 save, 2 grid (lime frame when on),
// 3-6 brushes, 7-8 shifts, 10-13 ceiling colour, 14-17 floor colour.
void DrawToolbar() {
  FillBox(0, 0, 34, VidH, ColBlack, blNone);
  DrawImg(1, 0 * ToolbarW + 1, EditorIcon[0], nullptr, false, 1, 1);
  DrawImg(1, 1 * ToolbarW + 1, EditorIcon[1], nullptr, false, 1, 1);
  DrawImg(1, 2 * ToolbarW + 1, EditorIcon[4], nullptr, false, 1, 1);
  if (ShowGridLines) {
    int y = 2 * ToolbarW + 1;
    DrawFrame(0, y, 33, y + 33, ColLime);
    DrawFrame(1, y + 1, 32, y + 32, ColLime);
  }
  uint8_t current = BrushGroupOf(CurrentBrush);
  // '#' has no brush group, so a door brush lights the wall slot.
  DrawBrushSlot(3, WallBrush, current == bgWall || CurrentBrush == '#');
  DrawBrushSlot(4, DecorBrush, current == bgDecor);
  DrawBrushSlot(5, ItemBrush, current == bgItem);
  DrawBrushSlot(6, SpawnBrush, current == bgSpawn);
  DrawImg(1, 7 * ToolbarW + 1, EditorIcon[2], nullptr, false, 1, 1);
  DrawImg(1, 8 * ToolbarW + 1, EditorIcon[3], nullptr, false, 1, 1);
  DrawLine(34, 0, 34, VidH, ColLightGrey);
  for (int y = ToolbarW; y < VidH; y += ToolbarW) DrawLine(0, y, 34, y, ColLightGrey);
  DrawColorSlots(10, EditCeilingColor);
  DrawColorSlots(14, EditFloorColor);
}

std::string MapNameAt(uint16_t index) {
  return index < Maps.size() ? Maps[index].Name : "";
}
}  // namespace

// Order matters: cells first, then the toolbar over their left edge, then text and the mouse
// cursor on top. The browsed map name shows only while the mouse is over slot 0.
void DrawEditor() {
  DrawCells();
  DrawToolbar();
  if (ToolSlot == 0) DrawText(36, 0, MapNameAt(BrowseMapIndex), 1, alLeft, &ColWhite, &ColBlack);
  DrawText(36, VidH - LineH, std::to_string(CellX) + ":" + std::to_string(CellY), 1, alLeft,
           &ColWhite, &ColBlack);
  DrawText(36, VidH - 3 * LineH, MapNameAt(EditMapIndex), 2, alLeft, &ColWhite, &ColBlack);
  DrawLine(EditMouseX, EditMouseY, EditMouseX + 10, EditMouseY + 10, ColWhite);
  DrawCircle(EditMouseX, EditMouseY, 5, ColWhite);
}

void InstallEditorHooks() {
  ClientHooks.EditorInput = EditorInput;
  ClientHooks.EditorMouseMoved = EditorMouseMoved;
  ClientHooks.EditorInit = EditorInit;
  ClientHooks.RenderEditor = DrawEditor;
}

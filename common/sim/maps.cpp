/*
 * Holds the global map table and turns map texts into room contents. ResetMaps puts the built-in
 * map in entry 0, and ScanMaps appends the folder's map files in sorted order. Each file is read
 * line by line and packed by BuildMapText into a fixed text: a 12-character header with the
 * ceiling and floor colours as hex pairs, then rows of at most 64 cells, each shorter row ended by
 * CR. LoadMapIntoRoom unpacks that text into the room's grid, spawns, items and client
 * decorations, and SaveMapFile writes it back as lines. CharClass, CellClass and StepClass read
 * the grid for collision.
 */
#include "common/sim/maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/items.h"
#include "common/sim/rooms.h"

const char* const DefaultMapName = "sd1.default";
const char* const MapFolder = "maps/";

// clang-format off
const char* const DefaultMapText =
    "FCFCFC707070"
    " vvvvvvvvvv      IIIIIIII\r"
    " vJjWjXjWjKIIJIII666U  .I\r"
    " vjb3a   a       bS b S I\r"
    " vW383       b         1J\r"
    " vj 3b QQ  RQ1QR S T%TbSI\r"
    " vX      a QQ^QQ        I\r"
    " vj  Q     QQtQQ  U 7 U I\r"
    " vW  Q ab  QQRQQ    S   J\r"
    " vj a   a  RQQQQ    2   I\r"
    " vK       b4QQQQ bYYYY  I\r"
    "  I  RQQQR4b4RQQ  YZZY  I\r"
    "  I  QQQQQQ4b     YZZY  J\r"
    "  K b1<mRQQR   b%4YZZY  I\r"
    "  I  QQQQQRQ  YYYYYi>1b I  a\r"
    "  I  RQQQQfQ  1<gZZZZY  I\r"
    "  I     7Q.Q  YZZZZZZY  J\r"
    "  I      Q1Q  YYYYYYYY  n a ha\r"
    "  M  MM   b             V\r"
    " LL  MM4                n\r"
    " M%b tMMMMMM  J         V a\r"
    " L   MLtLMLM  s      c3 n   i\r"
    " M69          L      303V    a\r"
    " L66   b     4s4      3cn a\r"
    " MMMLML1LMLMLMJnVnVnVnVnO      i\r"
    "      M^M                    h\r"
    "      MeM           a    a\r"
    "       J     a  a  h        a\r"
    "              a       a  h\r"
    "             i    a\r"
    "                  i         i";
// clang-format on

namespace {
constexpr const char* MapExtension = ".krvm";

bool IsSpawnChar(char c) {
  return c == '.' || c == '<' || c == '>' || c == '^' || c == '@';
}

bool IsGridChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '?' || c == '#';
}

// '@' spreads its facings by the number of spawns so far: the first spawn gets 45, the second 90,
// the eighth 0.
float SpawnFacing(char c, int spawnCountWithIt) {
  switch (c) {
    case '.':
      return 90;
    case '<':
      return 180;
    case '>':
      return 0;
    case '^':
      return 270;
    default:
      return float((spawnCountWithIt * 45) % 360);
  }
}

void AddSpawn(TRoom& room, int column, int row, char c) {
  TSpawn s;
  s.X = float(column) + 0.5f;
  s.Y = float(row) + 0.5f;
  s.Angle = SpawnFacing(c, room.SpawnCount + 1);
  room.Spawns.push_back(s);
  room.SpawnCount = uint16_t(room.Spawns.size());
}

void AddDecor(TRoom& room, int column, int row, char c) {
  TDecor d;
  d.X = float(column) + 0.5f;
  d.Y = float(row) + 0.5f;
  d.Letter = c;
  room.Decors.push_back(d);
  room.DecorCount = uint16_t(room.Decors.size());
}

// Letters, '?' and '#' go into the grid, and lower case letters also become a client decoration.
// Spawn characters and item letters are tried next. Anything else, such as a space, leaves the
// cell 0, which CharClass treats as free.
void PlaceCell(TRoom& room, int column, int row, char c) {
  if (IsGridChar(c)) {
    room.Grid[GridIndex(column, row)] = c;
    if (Hooks.isClient && c >= 'a' && c <= 'z') AddDecor(room, column, row, c);
  } else if (IsSpawnChar(c)) {
    AddSpawn(room, column, row, c);
  } else if (IsItemLetter(c)) {
    AddItem(room, column, row, c);
  }
}

// Decorations are only ever added on the client, so only the client clears them.
void ClearRoomMap(TRoom& room) {
  memset(room.Grid, 0, sizeof room.Grid);
  room.Items.clear();
  room.ItemCount = 0;
  room.Spawns.clear();
  room.SpawnCount = 0;
  room.Missiles.clear();
  room.MissileCount = 0;
  if (Hooks.isClient) {
    room.Decors.clear();
    room.DecorCount = 0;
  }
}

// Files on disk may come from any system: drop a CR left by a CRLF line break.
bool ReadLine(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool HasMapExtension(const std::string& name) {
  const size_t n = strlen(MapExtension);
  // The name must be longer than the extension, so a file named only ".krvm" is not taken.
  return name.size() > n && name.compare(name.size() - n, n, MapExtension) == 0;
}
}  // namespace

void ResetMaps() {
  Maps.clear();
  MapCount = 0;
  AddMapEntry(DefaultMapName);
  InstallDefaultMap();
}

void InstallDefaultMap() {
  if (Maps.empty()) return;
  TMap& map = Maps[0];
  map.Name = DefaultMapName;
  memset(map.Text, 0, sizeof map.Text);
  memcpy(map.Text, DefaultMapText, std::min(strlen(DefaultMapText), size_t(MapTextSize)));
}

void ScanMaps() {
  // The default map keeps index 0 and file maps follow from 1. The error_code overloads make a
  // missing or unreadable folder just end the scan.
  ResetMaps();
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(MapFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (HasMapExtension(name)) names.push_back(name);
  }
  // Directory order differs between systems; a sorted table gives every
  // program the same map indices.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (MapCount >= MaxMapEntries) break;
    LoadMapFile(name);
  }
}

int BuildMapText(const std::vector<std::string>& lines, char* text) {
  // The buffer is zeroed first, so the first 0 marks the end of the text for LoadMapIntoRoom and
  // SaveMapFile.
  memset(text, 0, MapTextSize);
  int stored = 0;
  for (size_t i = 0; i < lines.size() && stored < MapTextSize; i++) {
    std::string line = lines[i];
    if (i == 0) {
      // The header is padded with '0' or cut to exactly 12 characters, so rows always start at the
      // same offset.
      line.resize(MapHeaderSize, '0');
    } else if (line.size() >= size_t(MapRowCells)) {
      // A full row of 64 cells gets no CR, because LoadMapIntoRoom already wraps after column 64
      // and an added CR would start an extra empty row. A shorter row such as "ab" is stored as
      // "ab" plus CR, three characters.
      line.resize(MapRowCells);
    } else {
      line += MapRowEnd;
    }
    for (size_t k = 0; k < line.size() && stored < MapTextSize; k++) text[stored++] = line[k];
  }
  return stored;
}

int AddMapEntry(const Str255& name) {
  if (MapCount >= MaxMapEntries) return -1;
  Maps.emplace_back();
  Maps.back().Name = Cut255(name);
  MapCount = uint16_t(Maps.size());
  return MapCount - 1;
}

int AddMapFromLines(const Str255& name, const std::vector<std::string>& lines) {
  const int index = AddMapEntry(name);
  if (index >= 0) BuildMapText(lines, Maps[index].Text);
  return index;
}

int LoadMapFile(const std::string& fileName) {
  std::ifstream in(std::string(MapFolder) + fileName, std::ios::binary);
  if (!in) return -1;
  std::vector<std::string> lines;
  std::string line;
  // 4108 characters hold at most 4097 lines (a header and one CR per row).
  while (lines.size() <= size_t(MapTextSize) && ReadLine(in, line)) lines.push_back(line);
  return AddMapFromLines(StripExt5(fileName), lines);
}

int FindMap(const Str255& name) {
  for (int i = 0; i < int(MapCount); i++)
    if (Maps[i].Name == name) return i;
  return -1;
}

int HexDigitValue(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

TColor MapHeaderColor(const char* text, bool floor) {
  // Ceiling digits are header characters 0..5 and floor digits 6..11, two per channel; for example
  // "3A" gives 3 * 16 + 10 = 58.
  const char* h = text + (floor ? 6 : 0);
  TColor color;
  color.R = uint8_t(HexDigitValue(h[0]) * 16 + HexDigitValue(h[1]));
  color.G = uint8_t(HexDigitValue(h[2]) * 16 + HexDigitValue(h[3]));
  color.B = uint8_t(HexDigitValue(h[4]) * 16 + HexDigitValue(h[5]));
  color.A = 255;
  return color;
}

void LoadMapIntoRoom(TRoom& room, int index) {
  if (index < 0 || index >= int(MapCount)) return;
  const TMap& map = Maps[index];
  room.MapName = map.Name;
  room.MapIndex = uint16_t(index);
  RoomMessage(room, lcMap, "map: " + map.Name);
  ClearRoomMap(room);
  if (Hooks.isClient) {
    room.CeilingColor = MapHeaderColor(map.Text, false);
    room.FloorColor = MapHeaderColor(map.Text, true);
  }
  // The hook runs after the room is emptied and before any cell is placed.
  if (Hooks.RoomCleared) Hooks.RoomCleared(room);
  // Placement starts at column 1, row 1. A CR or reaching column 65 moves to the next row, and the
  // scan stops at the first 0 or after row 64. For example "ab" plus CR puts a in column 1 and b
  // in column 2, then moves down one row.
  int column = 1, row = 1;
  for (int pos = MapHeaderSize; pos < MapTextSize; pos++) {
    const char c = map.Text[pos];
    if (c == 0 || row >= 65) break;
    if (c != MapRowEnd) PlaceCell(room, column, row, c);
    column++;
    if (c == MapRowEnd || column >= 65) {
      column = 1;
      row++;
    }
  }
}

void ChangeMapByName(TRoom& room, const Str255& name) {
  const int index = FindMap(name);
  if (index < 0) {
    RoomMessage(room, lcServer, "there is map named  " + name);
    return;
  }
  LoadMapIntoRoom(room, index);
  RoomReset(room, !Hooks.isClient);
}

void NextMap(TRoom& room) {
  const uint16_t count = room.MapListCount;
  if (count > 0) {
    if (count > 1) {
      // For example three maps at position 2 advance to position 0.
      if (RoomHasFlag(room, rfRandomMap))
        room.MapListPos = uint16_t(RandomInt(count));
      else
        room.MapListPos = uint16_t((room.MapListPos + 1) % count);
    }
    // A position left over from a longer list is set back to 0 before it indexes MapList. With an
    // empty list no map is loaded and the room is only reset.
    if (room.MapListPos >= count) room.MapListPos = 0;
    LoadMapIntoRoom(room, room.MapList[room.MapListPos]);
  }
  RoomReset(room, !Hooks.isClient);
}

void MapListAdd(TRoom& room, const Str255& name) {
  const int index = FindMap(name);
  if (index < 0) return;
  // A list holding only map 0 is treated as the unset default and replaced rather than extended.
  if (room.MapListCount == 1 && room.MapList[0] == 0) {
    room.MapList[0] = uint16_t(index);
    return;
  }
  if (room.MapListCount >= 65535) return;
  room.MapList.push_back(uint16_t(index));
  room.MapListCount = uint16_t(room.MapList.size());
}

bool SaveMapFile(int index) {
  if (index < 0 || index >= int(MapCount)) return false;
  const TMap& map = Maps[index];
  // The name may come from a server or a demo: it must stay a plain file name.
  if (!IsSafeBaseName(map.Name)) return false;
  std::ofstream out(std::string(MapFolder) + map.Name + MapExtension,
                    std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::string data;
  int cells = 0;
  // Mirrors BuildMapText: the header becomes one line, then a CR or the 64th cell of a row ends a
  // line.
  for (int pos = 0; pos < MapTextSize && map.Text[pos] != 0; pos++) {
    const char c = map.Text[pos];
    if (pos < MapHeaderSize) {
      data += c;
      if (pos == MapHeaderSize - 1) data += '\n';
    } else if (c == MapRowEnd) {
      data += '\n';
      cells = 0;
    } else {
      data += c;
      if (++cells == MapRowCells) {
        data += '\n';
        cells = 0;
      }
    }
  }
  // Every line of a map file ends with a line break, the last one included.
  if (!data.empty() && data.back() != '\n') data += '\n';
  out.write(data.data(), std::streamsize(data.size()));
  return bool(out);
}

int CharClass(char c) {
  if (c >= 'A' && c <= 'Z') return 2;
  if (c == '?') return 3;
  // Lower case e to u, w and z block as decorations; other lower case letters, '#' and an empty
  // cell are free.
  if ((c >= 'e' && c <= 'u') || c == 'w' || c == 'z') return 1;
  return 0;
}

int CellClass(const TRoom& room, float x, float y) {
  const int column = TruncInt(x);
  const int row = TruncInt(y);
  if (column < 1 || column > 64 || row < 1 || row > 64) return 4;
  return CharClass(room.Grid[GridIndex(column, row)]);
}

int StepClass(const TRoom& room, float x0, float y0, float x1, float y1) {
  // A wall, void or off-map target is returned at once; only a free or decoration target needs the
  // corner check.
  const int target = CellClass(room, x1, y1);
  if (target >= 2) return target;
  // 64-bit differences: a far-off start point must not overflow.
  const int64_t dc = int64_t(TruncInt(x1)) - TruncInt(x0);
  const int64_t dr = int64_t(TruncInt(y1)) - TruncInt(y0);
  // For example a step from (3.9, 3.9) to (4.1, 4.1) is diagonal, so the cells under (3.9, 4.1)
  // and (4.1, 3.9) count too. A straight step, or a jump of two cells, tests the target alone.
  const bool diagonal = (dc == 1 || dc == -1) && (dr == 1 || dr == -1);
  if (!diagonal) return target;
  const int corners = std::max(CellClass(room, x0, y1), CellClass(room, x1, y0));
  return std::max(target, corners);
}

// Map files, the map table with its built-in default map, loading a map into
// a room, the room's map list and the choice of the next map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/sim/world.h"

constexpr uint16_t MaxMapEntries = 65534;
constexpr int MapHeaderSize = 12;
constexpr int MapRowCells = 64;
constexpr char MapRowEnd = '\r';
extern const char* const DefaultMapName;  // "sd1.default"
extern const char* const DefaultMapText;  // header + rows, each row but the last ended by CR
extern const char* const MapFolder;       // "maps/"

// Empties the table and installs the built-in default map as entry 0.
void ResetMaps();
// Puts the built-in default map back into entry 0.
void InstallDefaultMap();
// Rebuilds the table: the default map, then every maps/*.krvm sorted by name.
void ScanMaps();
// Reads maps/<fileName> into a new entry; its index, or -1 when nothing was added.
int LoadMapFile(const std::string& fileName);
// Builds a map text from the lines of a map file (header first) into text,
// which holds MapTextSize characters; returns the characters stored.
int BuildMapText(const std::vector<std::string>& lines, char* text);
// Appends an empty entry (text all #0); -1 when the table is full.
int AddMapEntry(const Str255& name);
// Adds an entry built from file lines; -1 when the table is full.
int AddMapFromLines(const Str255& name, const std::vector<std::string>& lines);
// Exact, case-sensitive name lookup; -1 when absent.
int FindMap(const Str255& name);

// Builds the room's grid, spawn points and items from a table entry.
void LoadMapIntoRoom(TRoom& room, int index);
// Map change by name; a notice when the name is unknown.
void ChangeMapByName(TRoom& room, const Str255& name);
// The next map of the room's list (random with flag M), then a room reset.
void NextMap(TRoom& room);
// Appends a map to the room's list (replacing the lone default placeholder).
void MapListAdd(TRoom& room, const Str255& name);
// Writes a table entry as maps/<Name>.krvm; false when it cannot be written.
bool SaveMapFile(int index);

// What blocks in a cell, by its map character: 0 free, 1 blocking decoration,
// 2 wall, 3 void.
int CharClass(char c);
// Class of the cell under (x, y); 4 outside columns and rows 1..64.
int CellClass(const TRoom& room, float x, float y);
// Class of the step from (x0, y0) into (x1, y1); a diagonal step also takes
// the two corner cells so nothing slips between two diagonal walls.
int StepClass(const TRoom& room, float x0, float y0, float x1, float y1);
// Value of one map header hex digit (anything else is 0).
int HexDigitValue(char c);
// Ceiling (first) or floor (second) colour of a map text's header.
TColor MapHeaderColor(const char* text, bool floor);

// The top-down map editor: a zoomable, scrollable grid of tile pictures, a
// toolbar of brushes, map selection, saving, grid lines, shifting and colours.
#pragma once
#include <cstdint>
#include <string>

#include "common/sim/world.h"

constexpr int EditSide = 64;
constexpr int ToolbarW = 33;

extern char EditGrid[EditSide * EditSide];  // index column * 64 + row; ' ' = empty
extern uint16_t EditMapIndex, BrowseMapIndex;
extern TColor EditCeilingColor, EditFloorColor;
extern int16_t EditScrollX, EditScrollY;
extern int16_t CellSize, HalfCell, ScrollStep;
extern int16_t EditMouseX, EditMouseY;
extern int16_t CellX, CellY;
extern int16_t ToolSlot;
extern char WallBrush, DecorBrush, ItemBrush, SpawnBrush, CurrentBrush;
extern bool ShowGridLines;

enum TBrushGroup : uint8_t { bgWall = 0, bgDecor = 1, bgItem = 2, bgSpawn = 3, bgNone = 255 };

// The brush group of a map character ('#' counts as no group here).
uint8_t BrushGroupOf(char c);
bool InBrushGroup(uint8_t group, char c);
// Steps the brush by one (wrapping 0..255) until it is in the group, at most 256 steps.
char CycleBrush(uint8_t group, char brush, bool forward);

void EditorInit();
void EditorLoadMap(uint16_t index);
// Writes maps/<name>.krvm through a temporary file and updates the map table;
// false when the name is not a safe file name or the file cannot be written.
bool EditorSaveMap();
// The map text (header + rows) as EditorSaveMap stores it in memory and on disk.
std::string EditorMapText(bool fileForm);
void EditorRelayout();
void EditorClampScroll();
void EditorMouseMoved(int x, int y);
void EditorShift(int dx, int dy);
// Zoom by one wheel notch over the map: -1 out, +1 in.
void EditorZoom(int direction);
void EditorInput();
void DrawEditor();
// Installs the editor's screen into the client's frame loop.
void InstallEditorHooks();
// Start-up values without loading a map (tests).
void ResetEditor();

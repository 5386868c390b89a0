// The menu screen: one scrolling list of every setting, action and live list
// (a server's rooms, the demos), rebuilt from the current values after every
// key it handles. Each line carries a caption, a value text and an item
// identifier that says how it is drawn and what Left, Right and Enter do.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TRoomInfo;

// Item identifiers the code refers to by name (the others appear only in the
// list builder and the action table).
enum TMenuId : uint8_t {
  miNone = 0,
  miQuit = 1,
  miInactive = 2,  // "Reset playback" while no demo plays
  miDisconnect = 4,
  miServerAddress = 5,
  miPlayerName = 7,
  miTeam = 8,
  miVolume = 9,
  miFullscreen = 10,
  miCameraHeight = 11,
  miMouseSpeed = 12,
  miStartBotmatch = 27,
  miMap = 28,
  miTeams = 29,
  miInstagib = 30,
  miFragLimit = 31,
  miTimeLimit = 32,
  miTeamBots0 = 33,  // .. 36
  miJoinedRoom = 37,
  miRoomRow = 38,
  miUpdateRooms = 41,
  miLocked = 42,
  miItemRespawn = 43,
  miWeaponStay = 44,
  miLockedAction = 45,
  miConnectionStatus = 46,
  miListHeader = 49,
  miServerName = 50,
  miPing = 51,
  miMapEditor = 54,
  miChatMessage1 = 61,  // 63, 65, 67, 69
  miRoomHelp = 73,
  miTeamDamage = 77,
  miDemoRow = 82,
  miResetPlayback = 83,
  miPlayingDemoRow = 86,
  miSearchLocal = 92,
  miBotSkill = 96,
  miWidth = 97,
  miHeight = 98,
  miApplyResolution = 99,
  miHudScale = 100,
  miHeader = 253,
  miSeparator = 254,
};

// The entry list, rebuilt by BuildMenu (three arrays of equal length).
extern std::vector<std::string> MenuCaptions;
extern std::vector<std::string> MenuValues;
extern std::vector<uint8_t> MenuIds;

extern int16_t MenuCount;
extern int16_t MenuCursor;     // kept across rebuilds
extern int16_t MenuTop;        // first visible entry
extern int16_t MenuEditIndex;  // entry being edited or captured, -1 = none
extern bool MenuRebuild;       // rebuild at the end of the next menu input step
extern int16_t RoomRowsStart;  // first room row, -1 = none
extern int16_t DemoRowsStart;  // first demo row, -1 = none
extern int16_t MenuVisibleLines;

// Screen geometry of the menu, from the font and the resolution.
struct TMenuLayout {
  int16_t MW = 0, MH = 0, ML = 0;  // glyph width and height at scale 1.4, line height
  int16_t CenterX = 0, ValueX = 0;
  int16_t PanelLeft = 0, PanelRight = 0, PanelTop = 0, PanelBottom = 0;
  int16_t Footer1Y = 0, Footer2Y = 0;
};
extern TMenuLayout MenuLayout;

constexpr float MenuTextScale = 1.4f;
constexpr int RoomLineWidth = 55;

void BuildMenu();
void LayoutMenu();
void MenuInput();
void DrawMenu();
void MenuMove(int16_t n);
void MenuAction(int16_t d);
void RequestMenuRebuild();

// Whether the cursor may rest on a line with this identifier.
bool MenuSelectable(uint8_t id);
// The room list's column header and one room's row, each 55 characters.
std::string RoomHeaderText();
std::string RoomRowText(int index, const TRoomInfo& room);
// The entry index whose caption is exactly text, or -1 (first match).
int MenuFind(const std::string& caption);

// Installs MenuInput, DrawMenu and the rebuild request into the frame loop.
void InstallMenuHooks();
// Empty list, cursor 1, no edit, layout back to its start-up values (tests).
void ResetMenu();

/*
 * Builds the options menu as three parallel vectors of ids, captions and values, regenerated from
 * the current settings every frame, and handles its keys. MenuInput takes one key from
 * MenuKeyPressed and routes it to navigation or, while MenuEditIndex points at a line, to
 * text-field editing or binding capture, then rebuilds. A line's id decides its behaviour: locked
 * substitutes, unselectable headers that MenuMove skips, MenuItemAction mapping ids to rebindable
 * actions, and FieldOf mapping ids to edited strings. RoomRowsStart and DemoRowsStart hold the
 * index of each list's first row, -1 when the list is absent.
 */
#include "client/menu.h"

#include <algorithm>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/render/video.h"
#include "common/net/client_discovery.h"
#include "common/net/client_session.h"
#include "common/net/packet.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

std::vector<std::string> MenuCaptions;
std::vector<std::string> MenuValues;
std::vector<uint8_t> MenuIds;
int16_t MenuCount = 0;
int16_t MenuCursor = 1;
int16_t MenuTop = 0;
int16_t MenuEditIndex = -1;
bool MenuRebuild = false;
int16_t RoomRowsStart = -1;
int16_t DemoRowsStart = -1;

namespace {

constexpr uint16_t LanSearchPort = 63123;
constexpr int MaxDemoRows = 65534;

const char* YesNo(bool on) {
  return on ? "YES" : "NO";
}

// All three vectors grow together, so index i always describes one line; caption and value pass
// through Cut255.
void Add(uint8_t id, const std::string& caption, const std::string& value = "") {
  MenuIds.push_back(id);
  MenuCaptions.push_back(Cut255(caption));
  MenuValues.push_back(Cut255(value));
}

// A setting line, or the locked substitute when the condition holds.
void AddSetting(uint8_t id, bool locked, const std::string& caption, const std::string& value) {
  // A locked line keeps its caption and value but carries miLocked instead of its own id.
  Add(locked ? uint8_t(miLocked) : id, caption, value);
}

void AddBinding(uint8_t id, const std::string& caption) {
  // The value column shows the name of the input bound to the action this id maps to.
  Add(id, caption, BindingName(MenuItemAction[id]));
}

// Writes text into line at a 1-based column, cut at width and at the line end.
void PutField(std::string& line, int column, int width, const std::string& text) {
  // Only replaces characters, never grows the line. Example: column 4, width 16, "NAME" overwrites
  // indices 3..6; a start at or past the line end writes nothing.
  const size_t start = size_t(column - 1);
  if (start >= line.size()) return;
  const size_t n = std::min({text.size(), size_t(width), line.size() - start});
  line.replace(start, n, text, 0, n);
}

void AddMultiplayer() {
  Add(miHeader, "Multiplayer");
  // Only selectable when the socket is on LanSearchPort.
  AddSetting(miSearchLocal, SocketPort() != LanSearchPort, "Search for local server",
             YesNo(SearchLocalServer));
  Add(miServerAddress, "Server address", ServerAddress);
  Add(miUpdateRooms, "Update rooms list");
  Add(miServerName, "Server name", ServerInfoName);
  Add(miPing, "Ping", ServerInfoPing);
  // Disconnect is disabled while ConnState is 0.
  Add(ConnState == 0 ? uint8_t(miLockedAction) : uint8_t(miDisconnect), "Disconnect");
  Add(miConnectionStatus, "Connection status", ConnectionStatus);
}

void AddRoomList() {
  // With no rooms, neither help, header nor rows appear and RoomRowsStart stays -1.
  if (RoomList.empty()) return;
  Add(miRoomHelp, "", "R - items respawn, W - weapon stay, I - instagib");
  Add(miRoomHelp, "", "T - teams, M - random map, V - votes enabled");
  Add(miRoomHelp, "", "O - record demos, S - save game results");
  Add(miListHeader, RoomHeaderText());
  // Row i of RoomList sits at RoomRowsStart + i; the joined room gets its own id.
  RoomRowsStart = int16_t(MenuIds.size());
  for (size_t i = 0; i < RoomList.size(); i++)
    Add(i == JoinRoom ? uint8_t(miJoinedRoom) : uint8_t(miRoomRow),
        RoomRowText(int(i), RoomList[i]));
}

std::string ChosenMapName() {
  const uint16_t i = LocalGameSettings.MapIndex;
  // Empty when the index is past MapCount or the loaded maps.
  return i < MapCount && i < Maps.size() ? Maps[i].Name : std::string();
}

void AddBotmatch() {
  const TLocalGameSettings& s = LocalGameSettings;
  const bool run = BotmatchRunning;
  Add(miHeader, "Botmatch");
  Add(miStartBotmatch, run ? "Stop botmatch" : "Start botmatch");
  Add(72, "Reload maps");
  AddSetting(miMap, run, "Map", ChosenMapName());
  AddSetting(miTeams, run, "Teams", YesNo(s.Teams));
  // Team damage is locked while teams are off.
  AddSetting(miTeamDamage, run || !s.Teams, "Team damage", YesNo(s.TeamDamage));
  AddSetting(miInstagib, run, "Instagib", YesNo(s.Instagib));
  AddSetting(miItemRespawn, run || s.Instagib, "Item respawn", YesNo(s.ItemRespawn));
  // Without item respawn the weapons have to stay, so the line shows it and is locked.
  AddSetting(miWeaponStay, run || s.Instagib || !s.ItemRespawn, "Weapon stay",
             YesNo(s.WeaponStay || !s.ItemRespawn));
  AddSetting(miFragLimit, run, "Fraglimit", std::to_string(s.FragLimit));
  AddSetting(miTimeLimit, run, "Timelimit", std::to_string(s.TimeLimit));
  AddSetting(miBotSkill, run, "Bot skill(1-100)", std::to_string(s.BotSkill));
  for (int t = 0; t < TeamCount; t++)
    AddSetting(uint8_t(miTeamBots0 + t), run, std::string(TeamNames[t]) + " bots",
               std::to_string(s.BotsPerTeam[t]));
  Add(run ? uint8_t(miLocked) : uint8_t(miSeparator), "");
}

void AddPlayerOptions() {
  Add(miHeader, "Player options");
  Add(miPlayerName, "Name", PlayerName);
  Add(miTeam, "Team/skin", TeamNames[PlayerTeam & 3]);
  Add(55, "Autoswitch to new weapon", YesNo(WeaponSwitch));
  Add(58, "Weapon unlag", YesNo(WeaponAntilag));
  Add(59, "Players move interpolation", YesNo(SmoothMovement));
  Add(79, "Show timer", YesNo(ShowTime));
  Add(80, "Scores screenshot", YesNo(SaveScores));
  Add(miSeparator, "");
  Add(miHeader, "Sound options");
  Add(miVolume, "Volume", std::to_string(SoundVolume));
  Add(60, "Chat sound", YesNo(ChatSound));
  Add(miSeparator, "");
}

void AddVideoOptions() {
  const bool sameSize = ResFieldW == std::to_string(VidW) && ResFieldH == std::to_string(VidH);
  Add(miHeader, "Video options");
  Add(miWidth, "Window resolution (width)", ResFieldW);
  Add(miHeight, "Window resolution (height)", ResFieldH);
  Add(sameSize ? uint8_t(miLockedAction) : uint8_t(miApplyResolution), "Apply window resolution");
  Add(76, "Raycasting resolution", std::to_string(RcW) + "x" + std::to_string(RcH));
  Add(miFullscreen, "Fullscreen", YesNo(Fullscreen));
  Add(miHudScale, "HUD scale(%)", std::to_string(HudScalePct));
  Add(miCameraHeight, "Camera height", CameraHeightNew ? "new" : "old");
  Add(71, "Show FPS", YesNo(ShowFps));
  Add(81, "Max corpses", std::to_string(MaxCorpses + 1));
  Add(74, "Additional graphics folder", CurrentGraphicsFolder());
  Add(75, "Reload graphics");
  Add(miSeparator, "");
  Add(miHeader, "Network options");
  Add(56, "Network update", NetFastUpdate ? "Every tick(60/sec)" : "Every 2nd tick(30/sec)");
  Add(miSeparator, "");
}

struct TBindingLine {
  uint8_t Id;
  const char* Caption;
};

const TBindingLine ControlLines[] = {
    {13, "Attack/Respawn"}, {14, "Move forward"}, {15, "Move backward"},   {16, "Strafe left"},
    {17, "Strafe right"},   {47, "Turn left"},    {48, "Turn right"},      {18, "Join/Spectate"},
    {19, "Chat"},           {39, "Next weapon"},  {40, "Previous weapon"}, {20, "Knife"},
    {21, "Pistol"},         {22, "MP40"},         {23, "Chaingun"},        {24, "Rifle"},
    {93, "Flamethrower"},   {94, "Panzerfaust"},  {95, "Teslagun"},        {25, "Show scores"},
    {26, "Screenshot"},
};

void AddControls() {
  Add(miHeader, "Player controls");
  Add(miMouseSpeed, "Mouse speed(1-500)", std::to_string(MouseSpeed));
  for (const TBindingLine& l : ControlLines) AddBinding(l.Id, l.Caption);
  // Each chat message uses two consecutive ids, the even offset for its text line and the odd one
  // for its key; FieldOf matches the even offsets.
  for (int i = 0; i < 5; i++) {
    const std::string n = std::to_string(i + 1);
    Add(uint8_t(miChatMessage1 + 2 * i), "Chat message " + n, ChatStr[i]);
    AddBinding(uint8_t(miChatMessage1 + 2 * i + 1), "Chat message " + n + " key");
  }
  AddBinding(90, "Vote yes");
  AddBinding(91, "Vote no");
  Add(miHeader, "Console controls");
  AddBinding(57, "Show console");
  AddBinding(52, "Scroll console down");
  AddBinding(53, "Scroll console up");
  Add(miHeader, "Demo playback controls");
  AddBinding(87, "Pause");
  AddBinding(89, "Skip backward");
  AddBinding(88, "Skip forward");
  Add(miSeparator, "");
}

void AddDemoList() {
  if (!ClientHooks.DemoListEntry) return;
  std::string name, size;
  // Without the hook or a first entry there is no header and DemoRowsStart stays -1; entry 0 is
  // added first, then entries are fetched until the hook returns false or MaxDemoRows rows exist.
  if (!ClientHooks.DemoListEntry(0, &name, &size)) return;
  Add(miListHeader, "NAME", "SIZE");
  DemoRowsStart = int16_t(MenuIds.size());
  const std::string& playing = ClientRoom().DemoFileName;
  for (int i = 1; i <= MaxDemoRows; i++) {
    // The file the room is playing gets its own id.
    Add(name == playing ? uint8_t(miPlayingDemoRow) : uint8_t(miDemoRow), name, size);
    if (!ClientHooks.DemoListEntry(i, &name, &size)) break;
  }
}

void AddDemosAndEnd() {
  Add(miHeader, "Demos");
  Add(85, "Record games", YesNo(DemoRecord));
  // Reset playback is active only while DemoWanted is 2.
  Add(ClientRoom().DemoWanted == 2 ? uint8_t(miResetPlayback) : uint8_t(miInactive),
      "Reset playback");
  Add(84, "Update list");
  AddDemoList();
  Add(miSeparator, "");
  // The map editor is locked while connected or during a botmatch.
  Add(ConnState > 0 || BotmatchRunning ? uint8_t(miLockedAction) : uint8_t(miMapEditor),
      "Map editor");
  Add(miSeparator, "");
  Add(miQuit, "Quit");
}

// ---- Editing ----

struct TTextField {
  std::string* Text;
  const TCharSet* Allowed;
  int MaxLength;
};

// A null Text tells EditInput the id is not a text field.
TTextField FieldOf(uint8_t id) {
  switch (id) {
    case miServerAddress:
      return {&ServerAddress, &PrintableChars, 128};
    case miPlayerName:
      return {&PlayerName, &PrintableChars, 20};
    case miChatMessage1:
    case miChatMessage1 + 2:
    case miChatMessage1 + 4:
    case miChatMessage1 + 6:
    case miChatMessage1 + 8:
      return {&ChatStr[(id - miChatMessage1) / 2], &PrintableChars, 20};
    case miWidth:
      return {&ResFieldW, &DigitChars, 6};
    case miHeight:
      return {&ResFieldH, &DigitChars, 6};
    default:
      return {nullptr, nullptr, 0};
  }
}

int ClampedField(const std::string& text, int lo, int hi) {
  // Clamped as int64_t so a huge parsed number cannot wrap. Example: width "2000" becomes 1024.
  return int(std::clamp<int64_t>(ParseDecimal(text), lo, hi));
}

// Committing either resolution field clamps both, e.g. width "500" becomes "640"; committing the
// address resolves the server.
void CommitField(uint8_t id) {
  if (id == miServerAddress) {
    ResolveServer();
  } else if (id == miWidth || id == miHeight) {
    ResFieldW = std::to_string(ClampedField(ResFieldW, 640, 1024));
    ResFieldH = std::to_string(ClampedField(ResFieldH, 400, 768));
  }
}

void EditFieldInput(uint8_t key, uint8_t id) {
  const TTextField f = FieldOf(id);
  // Key 0 (no menu key this frame) still edits, so plain typed text goes in; backspace and paste
  // are handled inside EditText.
  if (key == 0 || key == acMenuBack || key == acBackspace || key == acPasteV) {
    EditText(*f.Text, *f.Allowed, f.MaxLength);
    MenuRebuild = true;
  } else if (key == acEscape || key == acReturn || key == acMenuClick) {
    CommitField(id);
    MenuEditIndex = -1;
  }
}

void CaptureInput(uint8_t key, uint8_t action) {
  // The frame whose key is Escape cancels before capture, so that press is never bound; otherwise
  // the edit waits until CaptureBinding sees a fresh press.
  if (key == acEscape) {
    MenuEditIndex = -1;
  } else if (CaptureBinding(action)) {
    RemoveDuplicateBindings(action);
    MenuEditIndex = -1;
  }
}

void EditInput(uint8_t key) {
  // An edit index past the end reads as miNone.
  const uint8_t id = MenuEditIndex < MenuCount ? MenuIds[MenuEditIndex] : uint8_t(miNone);
  if (MenuItemAction[id] != 0)
    CaptureInput(key, MenuItemAction[id]);
  else if (FieldOf(id).Text)
    EditFieldInput(key, id);
  else
    MenuEditIndex = -1;  // the list changed under the edit: nothing left to edit
}

void NavigationInput(uint8_t key) {
  switch (key) {
    case acEscape:
    case acMenuBack:
      SetClientMode(cmToggle);
      break;
    case acMenuUp:
    case acMenuWheelUp:
      MenuMove(-1);
      break;
    case acMenuDown:
    case acMenuWheelDown:
      MenuMove(1);
      break;
    case acMenuLeft:
      MenuAction(-1);
      break;
    case acMenuRight:
      MenuAction(1);
      break;
    case acReturn:
    case acMenuClick:
      MenuAction(2);
      break;
    // Delete unbinds the action shown on the cursor's line.
    case acMenuDelete:
      if (MenuCursor >= 0 && MenuCursor < MenuCount && MenuItemAction[MenuIds[MenuCursor]] != 0)
        BindAction(MenuItemAction[MenuIds[MenuCursor]], dvNone, 0);
      break;
    case acMenuPageUp:
      MenuMove(int16_t(-MenuVisibleLines));
      break;
    case acMenuPageDown:
      MenuMove(MenuVisibleLines);
      break;
    case acMenuEnd:
      // End and Home jump straight to the list ends without skipping unselectable lines.
      MenuCursor = int16_t(MenuCount - 1);
      MenuTop = int16_t(std::max(0, MenuCursor - MenuVisibleLines));
      break;
    case acMenuHome:
      MenuCursor = 0;
      MenuTop = 0;
      break;
    default:
      break;
  }
}

}  // namespace

// Every id not listed, miLocked among them, can hold the cursor.
bool MenuSelectable(uint8_t id) {
  switch (id) {
    case miNone:
    case miLockedAction:
    case miConnectionStatus:
    case miListHeader:
    case miServerName:
    case miPing:
    case miRoomHelp:
    case miHeader:
    case miSeparator:
      return false;
    default:
      return true;
  }
}

std::string RoomHeaderText() {
  // Same columns as RoomRowText, so headings line up with the rows; fields past RoomLineWidth are
  // dropped.
  std::string line(RoomLineWidth, ' ');
  PutField(line, 1, 2, "#");
  PutField(line, 4, 16, "NAME");
  PutField(line, 21, 9, "MAP");
  PutField(line, 31, 7, "CLIENTS");
  PutField(line, 39, 7, "PLAYERS");
  PutField(line, 47, 8, "FLAGS");
  return line;
}

std::string RoomRowText(int index, const TRoomInfo& room) {
  std::string line(RoomLineWidth, ' ');
  // Rows are numbered from 1.
  PutField(line, 1, 2, std::to_string(index + 1));
  PutField(line, 4, 16, room.RoomName);
  PutField(line, 21, 9, room.MapName);
  PutField(line, 31, 7, std::to_string(room.ClientCount) + "/" + std::to_string(room.MaxClients));
  PutField(line, 39, 7, std::to_string(room.PlayerCount) + "/" + std::to_string(room.MaxPlayers));
  PutField(line, 47, 8, FlagsText(room.Flags));
  return line;
}

// Section order fixes the line indices, so RoomRowsStart and DemoRowsStart are reset and then set
// while their lists are added.
void BuildMenu() {
  MenuCaptions.clear();
  MenuValues.clear();
  MenuIds.clear();
  RoomRowsStart = -1;
  DemoRowsStart = -1;
  AddMultiplayer();
  AddRoomList();
  Add(miSeparator, "");
  AddBotmatch();
  AddPlayerOptions();
  AddVideoOptions();
  AddControls();
  AddDemosAndEnd();
  MenuCount = int16_t(MenuIds.size());
  // A list that got shorter (fewer rooms or demos) must not leave the cursor
  // or an edit pointing past its end.
  if (MenuCursor >= MenuCount) MenuCursor = int16_t(MenuCount - 1);
  if (MenuEditIndex >= MenuCount) MenuEditIndex = -1;
}

void MenuInput() {
  const uint8_t key = MenuKeyPressed();
  if (MenuEditIndex < 0)
    NavigationInput(key);
  else
    EditInput(key);
  // Rebuilt every frame, not only after a key or a request: live lines (ping,
  // rooms, connection state) then never lag behind a module that forgot to ask.
  MenuRebuild = false;
  BuildMenu();
}

void MenuMove(int16_t n) {
  if (n != 0) {
    const int s = n > 0 ? 1 : -1;
    int left = n;
    int pos = MenuCursor;
    int reached = MenuCursor;
    // Each pass moves one line, so the list length bounds the loop.
    for (int guard = 0; guard <= MenuCount + 1 && left != 0; guard++) {
      pos += s;
      if (pos < 0 || pos >= MenuCount) break;
      if (!MenuSelectable(MenuIds[pos])) continue;
      reached = pos;
      left -= s;
    }
    MenuCursor = int16_t(reached);
    if (MenuCursor - MenuTop > MenuVisibleLines) MenuTop = int16_t(MenuCursor - MenuVisibleLines);
    if (MenuCursor < MenuTop) MenuTop = MenuCursor;
  }
  if (ClientHooks.PlayListenerSound) ClientHooks.PlayListenerSound("snd_mmove");
}

// First line whose caption matches exactly; -1 when none.
int MenuFind(const std::string& caption) {
  for (int i = 0; i < MenuCount; i++)
    if (MenuCaptions[i] == caption) return i;
  return -1;
}

void RequestMenuRebuild() {
  MenuRebuild = true;
}

void InstallMenuHooks() {
  ClientHooks.MenuInput = MenuInput;
  ClientHooks.RenderMenu = DrawMenu;
  ClientHooks.RequestMenuRebuild = RequestMenuRebuild;
}

// The cursor starts at 1, MenuVisibleLines at 34 and the layout at its defaults.
void ResetMenu() {
  MenuCaptions.clear();
  MenuValues.clear();
  MenuIds.clear();
  MenuCount = 0;
  MenuCursor = 1;
  MenuTop = 0;
  MenuEditIndex = -1;
  MenuRebuild = false;
  RoomRowsStart = -1;
  DemoRowsStart = -1;
  MenuVisibleLines = 34;
  MenuLayout = TMenuLayout{};
}

// What Left (-1), Right (+1) and Enter (2) do on each kind of menu line.
#include <algorithm>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/menu.h"
#include "client/render/raycaster.h"
#include "client/render/video.h"
#include "common/net/client_discovery.h"
#include "common/net/client_session.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

namespace {

constexpr int16_t Enter = 2;

bool LeftRight(int16_t d) {
  return d == -1 || d == 1;
}

// value + sign(d), clamped to lo..hi (Left/Right only).
template <typename T>
void Step(T& value, int16_t d, int lo, int hi, int by = 1) {
  // Enter (2) leaves the value unchanged, and by scales the step. HudScalePct 95 with Right and by
  // 5 becomes 100, and another Right stays at 100.
  if (!LeftRight(d)) return;
  value = T(std::clamp(int(value) + d * by, lo, hi));
}

void Toggle(bool& flag) {
  flag = !flag;
}

void StartOrStopBotmatch() {
  // Any live connection is dropped before the local game is toggled.
  if (ConnState > 0) Disconnect();
  ToggleLocalGame();
  SetClientMode(cmToggle);
}

void CycleMap(int16_t d) {
  // With no maps the modulo below would divide by zero. Left from index 0 with five maps gives
  // (0+5-1)%5 = 4.
  if (!LeftRight(d) || MapCount == 0) return;
  uint16_t& i = LocalGameSettings.MapIndex;
  i = uint16_t(d > 0 ? (i + 1) % MapCount : (i + MapCount - 1) % MapCount);
}

// Rescans maps/ and keeps the chosen map by name (entry 0 when it is gone).
void ReloadMaps() {
  // The name is read before ScanMaps, because rescanning can reorder or drop entries and the old
  // index could then point at another map. An index past either count yields an empty name.
  const uint16_t i = LocalGameSettings.MapIndex;
  const Str255 chosen = i < MapCount && i < Maps.size() ? Maps[i].Name : Str255();
  ScanMaps();
  const int found = FindMap(chosen);
  LocalGameSettings.MapIndex = uint16_t(found < 0 ? 0 : found);
}

void ChangeMaxCorpses(int16_t d) {
  // This is checked here as well as in Step so that Enter neither clears the corpses nor resets
  // CorpsePos. Any real change empties every stored corpse. From 128, Left gives 123.
  if (!LeftRight(d)) return;
  Step(MaxCorpses, d, -1, 128, 5);
  for (TEffect& c : Corpses) c = TEffect{};
  CorpsePos = 0;
}

void ChangeHudScale(int16_t d) {
  // This guard keeps Enter from triggering a screen relayout.
  if (!LeftRight(d)) return;
  Step(HudScalePct, d, 50, 100, 5);
  LayoutScreen();
}

void ResetPlayback() {
  TRoom& room = ClientRoom();
  if (RoomSteps.StopDemo) RoomSteps.StopDemo(room, "menu reset", false);
  room.DemoWanted = 0;
}

void JoinListedRoom() {
  // The room index is the cursor's offset into the room rows. With rows starting at 20, cursor 22
  // joins room 2.
  Connect(uint8_t(MenuCursor - RoomRowsStart));
  SetClientMode(cmToggle);
}

void PlayListedDemo() {
  // The demo line's caption is passed as the demo's name.
  if (ClientHooks.PlayDemo) ClientHooks.PlayDemo(MenuCaptions[MenuCursor]);
}

bool IsLocalGameLine(uint8_t id) {
  return id == miMap || id == miTeams || id == miTeamDamage || id == miInstagib ||
         id == miItemRespawn || id == miWeaponStay || id == miFragLimit || id == miTimeLimit ||
         id == miBotSkill || (id >= miTeamBots0 && id <= miTeamBots0 + 3);
}

// The local-game lines: changed only while no local game runs.
bool LocalGameAction(uint8_t id, int16_t d) {
  if (!IsLocalGameLine(id)) return false;
  // While a botmatch runs, the line is still reported as handled, so it does not fall through to
  // the other tables.
  if (BotmatchRunning) return true;
  TLocalGameSettings& s = LocalGameSettings;
  switch (id) {
    case miMap:
      CycleMap(d);
      return true;
    case miTeams:
      Toggle(s.Teams);
      return true;
    case miTeamDamage:
      Toggle(s.TeamDamage);
      return true;
    case miInstagib:
      Toggle(s.Instagib);
      return true;
    case miItemRespawn:
      Toggle(s.ItemRespawn);
      return true;
    case miWeaponStay:
      Toggle(s.WeaponStay);
      return true;
    case miFragLimit:
      Step(s.FragLimit, d, 0, 1000);
      return true;
    case miTimeLimit:
      Step(s.TimeLimit, d, 0, 60);
      return true;
    case miBotSkill:
      Step(s.BotSkill, d, 1, 100);
      return true;
    default:
      // Only the four bot lines reach here: ids 33 to 36 map to BotsPerTeam[0..3].
      Step(s.BotsPerTeam[id - miTeamBots0], d, 0, 255);
      return true;
  }
}

// Plain on/off settings; false when id is not one of them.
bool ToggleAction(uint8_t id) {
  // Toggles ignore d, so Left, Right and Enter all flip the flag.
  switch (id) {
    case 55:
      Toggle(WeaponSwitch);
      return true;
    case 58:
      Toggle(WeaponAntilag);
      return true;
    case 59:
      Toggle(SmoothMovement);
      return true;
    case 60:
      Toggle(ChatSound);
      return true;
    case 71:
      Toggle(ShowFps);
      return true;
    case 79:
      Toggle(ShowTime);
      return true;
    case 80:
      Toggle(SaveScores);
      return true;
    case 85:
      Toggle(DemoRecord);
      return true;
    case 56:
      Toggle(NetFastUpdate);
      return true;
    case miSearchLocal:
      Toggle(SearchLocalServer);
      return true;
    default:
      return false;
  }
}

// Lines that act on Enter only.
void EnterAction(uint8_t id) {
  switch (id) {
    case miQuit:
      ClientRunning = false;
      break;
    case miDisconnect:
      Disconnect();
      break;
    case miStartBotmatch:
      StartOrStopBotmatch();
      break;
    case miRoomRow:
      JoinListedRoom();
      break;
    case miUpdateRooms:
      QueryServer();
      break;
    case miDemoRow:
      PlayListedDemo();
      break;
    case miResetPlayback:
      ResetPlayback();
      break;
    case miApplyResolution:
      ApplyWindowResolution();
      break;
    default:
      break;
  }
}

bool StartsEdit(uint8_t id) {
  return MenuItemAction[id] != 0 || id == miServerAddress || id == miPlayerName ||
         (id >= miChatMessage1 && id <= miChatMessage1 + 8 && (id - miChatMessage1) % 2 == 0) ||
         id == miWidth || id == miHeight;
}

void ApplyAction(uint8_t id, int16_t d) {
  // Starting an edit only records the cursor, and no other action runs for that key.
  if (d == Enter && StartsEdit(id)) {
    MenuEditIndex = MenuCursor;
    return;
  }
  // Enter still falls through to the tables below. Step ignores it, but toggle lines and lines
  // without a d check, such as fullscreen or reloading graphics, act on it too.
  if (d == Enter) EnterAction(id);
  if (LocalGameAction(id, d) || ToggleAction(id)) return;
  switch (id) {
    case miTeam:
      Step(PlayerTeam, d, 0, 3);
      break;
    case miVolume:
      Step(SoundVolume, d, 0, 100);
      // A volume of 75 gives a gain of 0.75.
      SoundGain = float(SoundVolume) / 100.0f;
      break;
    case miFullscreen:
      ToggleFullscreen();
      break;
    case miCameraHeight:
      Toggle(CameraHeightNew);
      CamH = CameraHeightNew ? 0.7f : 0.5f;
      break;
    case miMouseSpeed:
      Step(MouseSpeed, d, 1, 500);
      break;
    case miMapEditor:
      SetClientMode(cmEditor);
      break;
    case 72:
      ReloadMaps();
      break;
    case 74:
      // Any key other than Left, Enter included, cycles forward.
      CycleGraphicsFolder(d == -1 ? -1 : 1);
      break;
    case 75:
      LoadGraphics(true);
      break;
    case 76:
      CycleRaycastResolution(d == -1 ? -1 : 1);
      break;
    case 81:
      ChangeMaxCorpses(d);
      break;
    case 84:
      if (ClientHooks.ScanDemos) ClientHooks.ScanDemos();
      break;
    case miHudScale:
      ChangeHudScale(d);
      break;
    default:
      break;
  }
}

}  // namespace

void MenuAction(int16_t d) {
  // An out-of-range cursor, as with an empty list, does nothing, yet the move sound below still
  // plays.
  if (MenuCursor >= 0 && MenuCursor < MenuCount) ApplyAction(MenuIds[MenuCursor], d);
  if (ClientHooks.PlayListenerSound) ClientHooks.PlayListenerSound("snd_mmove");
}

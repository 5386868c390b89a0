// The client's frame loop calls the screens and services of other modules
// through this table, so each module installs itself with one registration
// line and the loop never depends on its headers. Every entry may be null:
// the loop then skips the step (or draws its own placeholder screen).
#pragma once
#include <cstdint>
#include <string>

struct TClientHooks {
  // Input step, by screen (called only when neither a hot key nor the console
  // took the frame's input).
  void (*ConsoleInput)();     // console open: height keys, completion, editing
  void (*GameScreenInput)();  // ClientMode cmGame
  void (*MenuInput)();        // ClientMode cmMenu
  void (*EditorInput)();      // ClientMode cmEditor
  void (*EditorMouseMoved)(int x, int y);

  // World step, in this order.
  void (*SessionStep)();          // network session: receive, send what is due
  void (*DemoStep)();             // demo record / playback as DemoWanted says
  void (*UpdateRemotePlayers)();  // online or playback: client-side player update
  void (*LocalGameTick)();        // local game on the game screen (default: SimulationTick)
  void (*UpdateView)();           // camera and HUD state from the viewed player
  void (*UpdateSound)();          // listener and source updates

  // Rendering. When RenderFrame is set it draws the whole frame and presents
  // it; otherwise the loop composes it: (scores shot), clear, the screen of
  // ClientMode, the FPS display, the console, present. The game screen is
  // RenderGame, RenderHud, the chat line while ChatOpen, then unless the
  // console is open the scoreboard (Show scores held or match over) and the
  // recent messages.
  void (*RenderFrame)();
  void (*RenderGame)();            // 3D view (cmGame)
  void (*RenderHud)();             // status panel, weapon, flashes, clock
  void (*RenderScoreboard)();      // scoreboard (also in the scores screenshot)
  void (*RenderMapOverlay)();      // map overlay of the scores screenshot
  void (*RenderRecentMessages)();  // newest log lines over the game screen
  void (*RenderMenu)();            // menu (cmMenu); null: the built-in start screen
  void (*RenderEditor)();          // map editor (cmEditor)
  void (*RenderConsole)();         // console overlay, drawn last
  // The chat line being typed (shown by the game screen while ChatOpen).
  const std::string* (*ChatText)();

  // Start-up and shutdown services of other modules.
  bool (*InitSound)();  // false ends start-up (non-zero exit)
  void (*ShutdownSound)();
  void (*ResolveServer)();        // after the config is loaded
  void (*Disconnect)();           // at shutdown when ConnState > 0
  void (*ClearConsoleHistory)();  // start-up step 8
  void (*BuildMoveTable)();       // start-up step 9
  void (*EditorInit)();           // start-up step 11
  void (*ResetDemoState)();       // start-up step 7 (client room)
  void (*ScanDemos)();            // start-up step 19
  // Demo playback requested from the menu (demos/<name>), and the list that
  // ScanDemos made: entry i's name and size text, false past the end.
  void (*PlayDemo)(const std::string& name);
  bool (*DemoListEntry)(int index, std::string* name, std::string* size);
  void (*ResetClientWorld)();           // start-up step 18
  void (*RequestMenuRebuild)();         // start-up step 15, fullscreen switch in the menu
  void (*LayoutHud)();                  // screen geometry changed (HUD top, gun positions)
  void (*RaycastResize)(int w, int h);  // the raycaster rebuilds its buffers

  // A named sound ("snd_chat", "snd_score") at the listener position ViewX, ViewY.
  void (*PlayListenerSound)(const char* name);

  // Connection state of the network session (0 none, 1 connecting, 2 joined),
  // and whether the map download of the joined room is complete.
  uint8_t (*ConnState)();
  bool (*MapDownloadDone)();
};

extern TClientHooks ClientHooks;

// Every entry null again (tests start clean).
void ResetClientHooks();

/*
 * Runs the client program. ClientMain installs the modules' hooks, then ClientStartup brings up
 * net, maps, config, video, sound and the socket in a fixed order. ClientFrame then repeats input,
 * world and render steps until ClientRunning goes false, and ClientShutdown tears everything down.
 * Most work goes through ClientHooks entries, each called only when set, and a few have built-in
 * fallbacks: the start screen, SimulationTick and the default world reset. Globals such as
 * ClientMode, ConsoleOpen and the room's DemoWanted decide which screen takes input, how the world
 * advances and what is drawn.
 */
#include "client/client_main.h"

#include <SDL2/SDL.h>

#include "client/client_hooks.h"
#include "client/client_modules.h"
#include "client/config.h"
#include "client/input.h"
#include "client/message_log.h"
#include "client/render/draw.h"
#include "client/render/raycaster.h"
#include "client/render/video.h"
#include "client/screenshot.h"
#include "client/start_screen.h"
#include "client/timedemo.h"
#include "common/hooks.h"
#include "common/net/packet.h"
#include "common/net/update.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "common/util.h"

bool ClientRunning = false;
uint8_t ClientMode = cmMenu;
bool BotmatchRunning = false;
bool ConsoleOpen = false;
bool ChatOpen = false;
bool NoSound = false;
std::string ConnectionStatus;
uint32_t FrameTime = 0;
uint8_t OwnSlot = 0;
uint8_t ViewSlot = 0;
uint32_t ClientTick = 0;
uint32_t FrameCounter = 0;

namespace {

// Tried first for browsing a local server; when it is taken OpenClientSocket logs a line and
// retries with port 0.
constexpr uint16_t LanPort = 63123;
SDL_Event Event;  // reused by every poll
bool SdlStarted = false;

uint8_t ConnState() {
  // Without a session hook the client counts as not connected.
  return ClientHooks.ConnState ? ClientHooks.ConnState() : 0;
}

void CallHook(void (*fn)()) {
  if (fn) fn();
}

void ClientAddLogMessage(TRoom& room, uint8_t color, const std::string& text) {
  AddLogMessage(room, color, text);
}

void ClientMatchTick(TRoom&) {
  ClientTick++;
}

void InstallProgramHooks() {
  Hooks.isClient = true;
  Hooks.AddLogMessage = ClientAddLogMessage;
  // Only installed when no other module has set a match tick.
  if (!Hooks.MatchTick) Hooks.MatchTick = ClientMatchTick;
}

void MakeClientRoom() {
  // Rebuilds Rooms with exactly one room and resets its demo state both in the shared room steps
  // and in the client hook.
  Rooms.clear();
  Rooms.reserve(MaxRooms);  // references into it must never move
  Rooms.emplace_back();
  RoomCount = 1;
  if (RoomSteps.ResetDemoState) RoomSteps.ResetDemoState(Rooms[0]);
  if (ClientHooks.ResetDemoState) ClientHooks.ResetDemoState();
}

void DefaultClientWorldReset() {
  TRoom& room = ClientRoom();
  // Each player record is emptied, given its own index as Slot and tied to the client room.
  for (int i = 0; i < MaxSlots; i++) {
    Players[i] = TPlayer{};
    Players[i].Slot = uint8_t(i);
    Players[i].Room = &room;
  }
  OwnSlot = 0;
  ViewSlot = 0;
}

bool StartVideo() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    ReportSdlError("SDL_Init");
    return false;
  }
  // Set before CreateVideo so ClientShutdown still calls SDL_Quit when window creation fails.
  SdlStarted = true;
  if (!CreateVideo()) return false;
  LoadGraphics(false);
  SDL_SetWindowGrab(Window, SDL_FALSE);
  SDL_ShowCursor(0);
  SDL_StartTextInput();
  return true;
}

bool OpenClientSocket() {
  if (OpenSocket(LanPort, true)) return true;
  AddLogMessage(ClientRoom(), 7, "Cannot use a port (63123) to browse the local server!");
  return OpenSocket(0, true);
}

bool IsClearingWindowEvent(uint8_t e) {
  // Visibility and focus changes clear every action state, so no action stays held across them.
  switch (e) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
      return true;
    default:
      return false;
  }
}

// Handles one polled event; true when the action states must be cleared.
bool HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      ClientRunning = false;
      return false;
    case SDL_WINDOWEVENT:
      // A resize updates the stored window size and viewport, then clears the action states too.
      if (e.window.event == SDL_WINDOWEVENT_RESIZED) {
        WindowW = int16_t(e.window.data1);
        WindowH = int16_t(e.window.data2);
        UpdateViewport(WindowW, WindowH);
        return true;
      }
      return IsClearingWindowEvent(e.window.event);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      InputPress(uint32_t(e.key.keysym.sym), e.type == SDL_KEYDOWN, dvKeyboard);
      return false;
    case SDL_TEXTINPUT:
      AppendTypedText(e.text.text);
      return false;
    case SDL_MOUSEMOTION:
      // Relative motion turns only on the game screen; the editor gets absolute coordinates.
      if (ClientMode == cmGame) AddTurn(int16_t(e.motion.xrel));
      if (ClientMode == cmEditor && ClientHooks.EditorMouseMoved)
        ClientHooks.EditorMouseMoved(e.motion.x, e.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      InputPress(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, dvMouse);
      return false;
    case SDL_MOUSEWHEEL:
      // Wheel up or zero maps to button 1 and wheel down to 2, fed as a press only.
      InputPress(e.wheel.y >= 0 ? 1 : 2, true, dvWheel);
      return false;
    default:
      return false;
  }
}

// The hot keys; true when one of them took this frame's input.
bool HotKeys() {
  // Checked in this order: Alt plus Return for fullscreen, screenshot only with the console
  // closed, console toggle, and an open console taking every remaining key. A true result keeps
  // ScreenInput from running this frame.
  if (ActionState[acLeftAlt] > 1 && JustPressed(acFullscreenReturn)) {
    ToggleFullscreen();
    ClearActionStates();
    return true;
  }
  if (!ConsoleOpen && JustPressed(acScreenshot)) {
    SaveScreenshot(ClientRoom().MapName);
    ClearActionStates();
    return true;
  }
  if (JustPressed(acConsole)) {
    ToggleConsole();
    return true;
  }
  if (ConsoleOpen) {
    CallHook(ClientHooks.ConsoleInput);
    return true;
  }
  return false;
}

void ScreenInput() {
  switch (ClientMode) {
    case cmGame:
      CallHook(ClientHooks.GameScreenInput);
      break;
    case cmMenu:
      CallHook(ClientHooks.MenuInput ? ClientHooks.MenuInput : StartScreenInput);
      break;
    case cmEditor:
      CallHook(ClientHooks.EditorInput);
      break;
  }
}

void AdvanceWorld(TRoom& room) {
  // A connection or demo playback (DemoWanted 2) updates remote players; otherwise only a running
  // botmatch on the game screen ticks, and the world stands still elsewhere.
  if (ConnState() > 0 || room.DemoWanted == 2) {
    CallHook(ClientHooks.UpdateRemotePlayers);
  } else if (ClientMode == cmGame && BotmatchRunning) {
    CallHook(ClientHooks.LocalGameTick ? ClientHooks.LocalGameTick : SimulationTick);
  }
}

// Counts frames modulo 30; BlinkOn holds for counts 16 to 29, 14 frames of each 30.
int BlinkCounter = 0;

void DrawGameScreen() {
  CallHook(ClientHooks.RenderGame);
  CallHook(ClientHooks.RenderHud);
  if (ChatOpen && ClientHooks.ChatText) {
    const std::string* chat = ClientHooks.ChatText();
    DrawChatInput(chat ? *chat : std::string());
  }
  // An open console hides the scoreboard and recent messages.
  if (ConsoleOpen) return;
  // A non-zero ResetTimer shows the scoreboard without the key.
  if (Held(acScores) || ClientRoom().ResetTimer != 0) CallHook(ClientHooks.RenderScoreboard);
  CallHook(ClientHooks.RenderRecentMessages);
}

// The scoreboard picture taken when a match result line arrived.
void TakeScoresShot() {
  // Drawn and saved before the frame's own ClearScreen, so the regular frame overwrites it before
  // presenting.
  ClearScreen(ColBlack);
  CallHook(ClientHooks.RenderMapOverlay);
  CallHook(ClientHooks.RenderScoreboard);
  DrawText(0, 4, ScoresShotText, 1.0f, alLeft, &ColYellow, &ColBlack);
  ScoresShotPending = false;
  ScoresShotText.clear();
  SaveScreenshot(ClientRoom().MapName);
}

void DrawFps() {
  // Frames per second at the top right, the last frame's milliseconds one row below.
  DrawText(VidW, 0, std::to_string(Fps()), 1.0f, alRight, &ColWhite, &ColBlack);
  DrawText(VidW, 10, std::to_string(FrameTime), 1.0f, alRight, &ColWhite, &ColBlack);
}

void ComposeFrame() {
  BlinkCounter = (BlinkCounter + 1) % 30;
  BlinkOn = BlinkCounter > 15;
  if (ScoresShotPending) TakeScoresShot();
  ClearScreen(ColBlack);
  switch (ClientMode) {
    case cmGame:
      DrawGameScreen();
      break;
    case cmMenu:
      CallHook(ClientHooks.RenderMenu ? ClientHooks.RenderMenu : DrawStartScreen);
      break;
    case cmEditor:
      CallHook(ClientHooks.RenderEditor);
      break;
  }
  if (ShowFps) DrawFps();
  if (ConsoleOpen) CallHook(ClientHooks.RenderConsole);
  SDL_RenderPresent(Renderer);
}

}  // namespace

TRoom& ClientRoom() {
  // Makes the room on first use, so callers before start-up still get a valid room.
  if (Rooms.empty()) MakeClientRoom();
  return Rooms[0];
}

void SetClientMode(uint8_t mode) {
  // Modes up to cmEditor are set directly. Any other value, such as cmToggle, leaves game or
  // editor for the menu, and leaves the menu for the game only when a botmatch, connection or demo
  // playback gives something to show. Otherwise the mode stays as it was.
  if (mode <= cmEditor) {
    ClientMode = mode;
  } else if (ClientMode == cmGame || ClientMode == cmEditor) {
    ClientMode = cmMenu;
  } else if (BotmatchRunning || ConnState() > 0 || ClientRoom().DemoWanted == 2) {
    ClientMode = cmGame;
  }
  UpdateMouseCapture();
}

void UpdateMouseCapture() {
  // The mouse is grabbed only on the game screen with the console closed.
  bool capture = ClientMode == cmGame && !ConsoleOpen;
  if (Window) SDL_SetWindowGrab(Window, capture ? SDL_TRUE : SDL_FALSE);
  if (SdlStarted) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

void ToggleConsole() {
  ConsoleOpen = !ConsoleOpen;
  // Opening or closing the console also closes chat and drops held actions.
  ChatOpen = false;
  ClearActionStates();
  UpdateMouseCapture();
}

void ScanClientCommandLine(int argc, char** argv) {
  // argv[i - 1] is the word checked and argv[i] the one after it. With argv {prog, -timedemo, d1}
  // and argc 3, i = 2 finds -timedemo and sets TimedemoName to d1; -timedemo as the last word
  // takes no name.
  for (int i = 1; i <= argc && argc > 0; i++) {
    std::string first = argv[i - 1] ? argv[i - 1] : "";
    if (first == "-nosound") NoSound = true;
    if (first == "-timedemo" && i < argc && argv[i]) TimedemoName = argv[i];
  }
}

bool ClientStartup(int argc, char** argv) {
  ClientRunning = false;
  ScanClientCommandLine(argc, argv);
  RandomSeed(SDL_GetTicks());
  InstallProgramHooks();
  // Each false return leaves ClientRunning false, so ClientMain skips the loop but still runs
  // ClientShutdown.
  if (!InitNet()) return false;
  ScanMaps();
  MakeClientRoom();
  CallHook(ClientHooks.ClearConsoleHistory);
  CallHook(ClientHooks.BuildMoveTable);
  // Defaults and bindings go in before LoadConfig so the file overrides them.
  ResetConfigDefaults();
  InstallDefaultBindings();
  CallHook(ClientHooks.EditorInit);
  LoadConfig();
  if (!StartVideo()) return false;
  // Sound comes after video; a failing sound hook ends start-up, while NoSound skips it.
  if (!NoSound && ClientHooks.InitSound && !ClientHooks.InitSound()) return false;
  CallHook(ClientHooks.RequestMenuRebuild);
  PlaneLen = 0.905f;
  CallHook(ClientHooks.ResetClientWorld ? ClientHooks.ResetClientWorld : DefaultClientWorldReset);
  CallHook(ClientHooks.ScanDemos);
  if (!OpenClientSocket()) return false;
  ConnectionStatus = "Not connected!";
  DeriveFireShowThreshold();
  DeriveAmmoTables();
  PacerReset();
  // Set only once every step succeeded.
  ClientRunning = true;
  return true;
}

void EventPump() {
  AdvanceActionStates();
  TurnAmount = 0;
  bool clear = false;
  // Bounded: a flood of events cannot keep one frame polling for ever.
  for (int n = 0; n < 100000 && SDL_PollEvent(&Event); n++) clear = HandleEvent(Event) || clear;
  ConvertTypedText();
  if (clear) ClearActionStates();
  // During playback the keyboard turn keys add nothing; otherwise the turn is right minus left.
  if (ClientRoom().DemoWanted != 2)
    AddTurn(int16_t(ActionState[acTurnRight] - ActionState[acTurnLeft]));
}

void InputStep() {
  EventPump();
  if (!HotKeys()) ScreenInput();
  // The frame's typed text is consumed once, by whichever input step ran.
  TypedText.clear();
}

void WorldStep() {
  TRoom& room = ClientRoom();
  CallHook(ClientHooks.SessionStep);
  // A client demo hook takes precedence over the shared room step.
  if (ClientHooks.DemoStep)
    ClientHooks.DemoStep();
  else if (RoomSteps.DemoStep)
    RoomSteps.DemoStep(room);
  // Outside playback DemoWanted is recomputed every frame: 1 while recording is on and the client
  // has joined with the map downloaded or a botmatch runs, otherwise 0.
  if (room.DemoWanted != 2) {
    room.DemoWanted = 0;
    bool joined = ConnState() == 2 && ClientHooks.MapDownloadDone && ClientHooks.MapDownloadDone();
    if (DemoRecord && (joined || BotmatchRunning)) room.DemoWanted = 1;
  }
  AdvanceWorld(room);
  CallHook(ClientHooks.UpdateView);
  CallHook(ClientHooks.UpdateSound);
}

void RenderClientFrame() {
  if (!Renderer) return;
  // A RenderFrame hook replaces the whole composed frame.
  if (ClientHooks.RenderFrame)
    ClientHooks.RenderFrame();
  else
    ComposeFrame();
}

void ClientFrame(bool pace) {
  uint32_t start = SDL_GetTicks();
  InputStep();
  WorldStep();
  RenderClientFrame();
  FrameCounter++;
  // Measured before the pacer wait, so it covers only the frame's work.
  FrameTime = SDL_GetTicks() - start;
  if (pace) PacerWait();
}

void ClientShutdown() {
  // Disconnect runs before the socket closes, and the config is written only when ConfigLoaded.
  if (ConnState() > 0) CallHook(ClientHooks.Disconnect);
  if (ConfigLoaded) SaveConfig();
  CallHook(ClientHooks.ShutdownSound);
  CloseSocket();
  FreeGraphics();
  DestroyVideo();
  if (SdlStarted) SDL_Quit();
  SdlStarted = false;
  ClientRunning = false;
}

int ClientMain(int argc, char** argv) {
  InstallClientModules();
  bool started = ClientStartup(argc, argv);
  // A timedemo run skips the frame loop and returns RunTimedemo's result as the exit status.
  if (started && !TimedemoName.empty()) return RunTimedemo();
  while (ClientRunning) ClientFrame(true);
  ClientShutdown();
  // A start-up that could not finish is a failure the caller must see.
  return started ? 0 : 1;
}

void ResetClientState() {
  ClientRunning = false;
  ClientMode = cmMenu;
  BotmatchRunning = false;
  ConsoleOpen = false;
  ChatOpen = false;
  NoSound = false;
  TimedemoName.clear();
  ConnectionStatus.clear();
  FrameTime = 0;
  OwnSlot = 0;
  ViewSlot = 0;
  ClientTick = 0;
  FrameCounter = 0;
}

// The client's start-up, frame loop and shutdown, and its top-level state.
#pragma once
#include <cstdint>
#include <string>

struct TRoom;

enum TClientMode : uint8_t { cmGame = 0, cmMenu = 1, cmEditor = 2 };
constexpr uint8_t cmToggle = 255;  // SetClientMode: the menu toggle

extern bool ClientRunning;
extern uint8_t ClientMode;
extern bool BotmatchRunning;
extern bool ConsoleOpen;
extern bool ChatOpen;
extern bool NoSound;
extern std::string ConnectionStatus;
extern uint32_t FrameTime;  // ms the last frame's work took (without the sleep)
extern uint8_t OwnSlot;
extern uint8_t ViewSlot;
extern uint32_t ClientTick;
extern uint32_t FrameCounter;  // frames run since start-up

// The client's single room (Rooms[0] once start-up has made it).
TRoom& ClientRoom();

void SetClientMode(uint8_t mode);
void UpdateMouseCapture();
void ToggleConsole();

// Reads "-nosound" from the command line (pairs as the server reads them).
void ScanClientCommandLine(int argc, char** argv);
// Start-up steps 1-24; false when start-up ended early (exit status non-zero).
bool ClientStartup(int argc, char** argv);
// One frame: input step, world step, render, pacer (pacer skipped when pace is false).
void ClientFrame(bool pace = true);
void InputStep();
void EventPump();
void WorldStep();
void RenderClientFrame();
// Disconnect, save the config when it was loaded, free video and SDL.
void ClientShutdown();
// The whole program: start-up, the loop, shutdown; returns the exit status.
int ClientMain(int argc, char** argv);
// Top-level state back to its initial values (tests).
void ResetClientState();

// Demo recording: one room's game written to demos/*.krvd, a header followed by
// one frame every second tick. The same bytes as the network update sections.
#pragma once
#include <cstdint>
#include <string>

#include "common/sim/world.h"

constexpr uint8_t DemoVersion = 10;
constexpr uint16_t DemoRestartPause = 60;

// Mode, wanted and pause 0, no file, empty name, header due, item cursor 0.
void ResetDemoState(TRoom& room);
// Once per tick per room: starts, stops or records as DemoWanted asks.
void DemoStep(TRoom& room);
// Closes the file with a room message, and holds the next start back a second.
void StopDemo(TRoom& room, const std::string& reason, bool clearWanted);

// File name of a server recording: "SR<room+1>_<stamp>_<map>.krvd", the map part
// made safe so no map name can lead outside demos/.
std::string ServerDemoName(const TRoom& room, const std::string& stamp);
// File name of a client recording: "C_<stamp>_<map>.krvd".
std::string ClientDemoName(const TRoom& room, const std::string& stamp);
// The folder demos are written to and read from, with its separator.
extern std::string DemoFolder;

// Hooks DemoStep, StopDemo and ResetDemoState into the room tick and room reset.
void InstallDemoSteps();

// Version, room description, clock and the whole map text of the room's map.
void WriteDemoHeader(TRoom& room, FILE* f);
// Flips the frame toggle and writes a frame on every second call.
void WriteDemoFrame(TRoom& room);

// The dedicated server's command line, start-up and 60-per-second main loop.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

extern uint16_t GamePort;
extern std::string RoomsCfgPath;
extern bool LocalAdvertise;
extern bool ServerRunning;
extern uint32_t AdvertAddress;
extern uint16_t AdvertPort;

// Back to the defaults before a command line is read (tests call it).
void ResetServerSettings();
// Examines every neighbouring pair of arguments; argv[0] is the program path.
void ScanServerCommandLine(const std::vector<std::string>& args);
// Runs start-up; false when it ended early (the reason is already reported).
bool ServerStartup(const std::vector<std::string>& args);
// One pass: receive, simulate, send, poll events, pace.
void ServerPass();
// Passes until a quit event.
void ServerLoop();

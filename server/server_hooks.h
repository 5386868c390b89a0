// The server's own hooks into the shared game core.
#pragma once
#include <string>

// Room log lines on the console as "Room #N: text", with control bytes escaped.
void InstallServerHooks();
// Bytes below 32 and 127 become "\xNN" so no player text can drive the admin's terminal.
std::string EscapeConsoleText(const std::string& text);

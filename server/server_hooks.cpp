/*
 * Sends room log lines to the console as "Room #N: text" with control bytes escaped, and installs
 * that hook and the results hook after resetting the shared hooks.
 */
#include "server/server_hooks.h"

#include <cstdio>

#include "common/hooks.h"
#include "common/sim/world.h"
#include "server/results.h"

namespace {
void PrintRoomLine(TRoom& room, uint8_t, const std::string& text) {
  ConsolePrint("Room #" + std::to_string(room.Number + 1) + ": " + EscapeConsoleText(text));
}
}  // namespace

std::string EscapeConsoleText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 || c == 127) {
      char buf[8];
      // Each control byte becomes four characters; byte 10 becomes "\x0A".
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}

void InstallServerHooks() {
  ResetHooks();
  Hooks.RoomLine = PrintRoomLine;
  Hooks.isClient = false;
  InstallResultsHook();
}

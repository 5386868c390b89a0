// The few places where the server and the client differ in shared code.
// Each program installs its own functions at start-up; tests may install theirs.
// Every hook may be null: shared code calls it through the helpers below.
#pragma once
#include <cstdint>
#include <string>

struct TRoom;
struct TPlayer;

struct TProgramHooks {
  // One complete console line (the server prints it to stdout).
  void (*Print)(const std::string& line);
  // A line was added to a room's log (server: printed as "Room #N: text").
  void (*RoomLine)(TRoom& room, uint8_t color, const std::string& text);
  // A visual effect at a world position (client: blood, puffs, explosions...).
  void (*Effect)(TRoom& room, int kind, float x, float y);
  // A sound at a world position; slot is the player it belongs to, or 0.
  void (*Sound)(TRoom& room, int sample, float x, float y, int slot);
  // Whether this program is the client (client-only rules of the shared core).
  bool isClient;
};

extern TProgramHooks Hooks;

// Back to the defaults: print to stdout, everything else does nothing.
void ResetHooks();

void ConsolePrint(const std::string& line);

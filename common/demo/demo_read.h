// Demo reading: parses a demo file header and its frames into a room and the
// player table. Used by playback in the client and by the tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/net/update.h"
#include "common/sim/world.h"

enum TDemoResult : uint8_t {
  drOk = 0,
  drEnd,           // the file has no further frame
  drWrongVersion,  // the header's version byte is not 10
  drWrongData,     // a slot or missile index out of range
  drIoError,       // the file could not be opened or read
};

// The text a stop reason uses for a result ("demo end", "wrong game data", ...).
std::string DemoResultText(TDemoResult result);

struct TDemoHeader {
  uint8_t Version = 0;
  uint8_t Minutes = 0;
  uint8_t Seconds = 0;
  Str255 MapName;
  char MapText[MapTextSize] = {};
};

// What playback needs from the program (state steps, log lines, missile effects);
// the same hooks as the update decoder. Default: all null.
void SetDemoReadHooks(const TUpdateHooks& hooks);

// Opens path for reading into room.DemoFile with DemoSize and the header due.
TDemoResult OpenDemo(TRoom& room, const std::string& path);
// Reads the header into the room (description, clock) and into `header` (the map,
// which the caller loads). Clears DemoHeaderDue.
TDemoResult ReadDemoHeader(TRoom& room, TDemoHeader& header);
// Reads exactly one frame from room.DemoFile into the room and Players.
TDemoResult ReadDemoFrameData(TRoom& room);
// Once per playback tick: the clock, the frame toggle, a frame every second call.
TDemoResult ReadDemoFrame(TRoom& room);
// Closes the file of a room being read (no message).
void CloseDemo(TRoom& room);

// Playback seek points: one every 300 playback ticks, and a jump back to one.
void AddDemoPos(TRoom& room);
void SeekDemo(TRoom& room, uint32_t targetTicks);
// Playback ticks a seek leaves pending (2: the frame at the seek point is read
// at once, even while paused); the player's step consumes and clears it.
extern uint8_t DemoSeekTicks;

// Loads a demo's map into the room through the map table: the entry of that name,
// else a new entry saved as maps/<name>.krvm, else entry 0 (which gets the built-in
// map back afterwards). A name that is not a plain file name only ever uses entry 0.
// Returns the table index used.
int LoadDemoMap(TRoom& room, const TDemoHeader& header);

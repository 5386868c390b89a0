// The client's demos: playback of demos/<name> into the client's room with the
// observer in slot 0, pause and skips; the recording of the watched game (the
// shared recorder, started by the world step); and the list of demo files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TRoom;

// One line of the demo list: the file name and its size in bytes as text.
struct TDemoListEntry {
  std::string Name;
  std::string Size;
};
extern std::vector<TDemoListEntry> DemoList;

// Why the last playback ended ("demo end", "wrong game data", ...); empty while
// one plays or none has run.
extern std::string PlaybackEndReason;

// Requests playback of demos/<name>; only while not connected and no local game runs.
void PlayDemo(const std::string& name);
// Fills DemoList from demos/*.krvd, sorted by name.
void ScanDemos();
bool DemoListEntry(int index, std::string* name, std::string* size);
// The world step's demo step for the client's room: record, stop or play back.
void ClientDemoStep();
// StopDemo as the client does it: a cleared request also takes it back to the menu.
void ClientStopDemo(TRoom& room, const std::string& reason, bool clearWanted);

// Installs the demo steps, the reader's hooks and the client hooks.
void InstallDemoPlayHooks();
// Back to the start-up state (tests).
void ResetDemoPlay();

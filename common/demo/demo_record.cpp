/*
 * Records one room's game into a demo file. The room tick reaches it through the RoomSteps
 * pointers that InstallDemoSteps sets. DemoStep first stops a run whose mode differs from
 * DemoWanted and counts down the restart pause. With DemoWanted 1 it hands over to RecordStep,
 * which opens the file when needed, writes the header once and then a frame on every second call.
 * Each frame holds per-slot entries, then the log, item and missile sections. Entries use the
 * room's name and frag caches so unchanged data is not repeated. StopDemo closes the file and sets
 * the restart pause, and the failing-room list keeps a repeated open failure from being reported
 * more than once per streak.
 */
#include "common/demo/demo_record.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/hooks.h"
#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/update.h"
#include "common/sim/rooms.h"

// StartRecording joins this directly to the generated name, so it must end in its separator.
std::string DemoFolder = "demos/";

namespace {
// Kind bytes written after the slot number for a name record and a ping record.
constexpr uint8_t NameRecord = 6;
constexpr uint8_t PingRecord = 7;
// Top bit of the ping word: set when a 16-bit frag count follows it.
constexpr uint16_t FragsFollow = 0x8000;
// Period of DemoSecondCounter: ping records go out once every 30 written frames, which is every 60
// ticks.
constexpr uint8_t FramesPerSecond = 30;
// The map part of a file name is cut so the whole name stays within the 255
// bytes a file system allows: prefix and stamp take at most ~40.
constexpr size_t MapPartLimit = 200;

// Rooms whose last start failed; the failure is reported once per streak so an
// unwritable folder does not flood out.txt every second.
std::vector<const TRoom*> failingRooms;

// Rooms are matched by address. Returns true only when the room was not listed yet, that is, on
// the first failure of a streak.
bool MarkFailing(const TRoom& room) {
  for (const TRoom* r : failingRooms)
    if (r == &room) return false;
  failingRooms.push_back(&room);
  return true;
}

// Ends the streak after a successful open or a reset, so the next failure is reported again.
void ClearFailing(const TRoom& room) {
  std::erase(failingRooms, &room);
}

// Example: IoReason("ds_write", 13) gives "ds_write,ioresult=13".
std::string IoReason(const char* what, int code) {
  return std::string(what) + ",ioresult=" + std::to_string(code);
}

// Failures go to the room log (and so the server console) and to out.txt.
void ReportDemoFailure(TRoom& room, const std::string& line) {
  RoomMessage(room, lcServer, line);
  AppendLog(line);
}

// The map name is cut to MapPartLimit bytes before SafeFilePart turns it into a file name part.
std::string MapPart(const TRoom& room) {
  return SafeFilePart(room.MapName.substr(0, MapPartLimit));
}

// Runs after each header. A non-empty player name then differs from the cleared cache, so each
// such slot sends its name record in the first frame.
void ResetRecordCaches(TRoom& room) {
  room.DemoItemCursor = 0;
  room.DemoSecondCounter = 0;
  // Cache index i belongs to slot i + 1, as WriteEntry uses slot - 1.
  for (int i = 0; i < 128; i++) {
    room.DemoFrags[i] = 0;
    room.DemoNames[i].clear();
  }
}

// Writes the slot number and one kind of payload. A changed name comes first; otherwise the frame
// where the counter wrapped to 0 writes a ping record; otherwise the status byte is written, plus
// the position for an alive player. A name change on the ping frame skips that slot's ping until
// the next round.
void WriteEntry(TRoom& room, int slot, FILE* f) {
  const TPlayer& p = Players[slot];
  int i = slot - 1;
  PutByte(uint8_t(slot), f);
  if (p.Name != room.DemoNames[i]) {
    PutByte(NameRecord, f);
    PutString(p.Name, f);
    room.DemoNames[i] = p.Name;
    return;
  }
  if (room.DemoSecondCounter == 0) {
    // Bit 15 flags the frags that follow, so the ping keeps to 15 bits.
    uint16_t value = p.Ping > 0x7FFF ? 0x7FFF : p.Ping;
    // Frags are sent only for states at or above psDead, and only when they differ from the last
    // value written for this slot.
    bool fragsChanged = p.State >= psDead && p.Frags != room.DemoFrags[i];
    if (fragsChanged) value |= FragsFollow;
    PutByte(PingRecord, f);
    PutWord(value, f);
    if (fragsChanged) {
      PutInt16(p.Frags, f);
      room.DemoFrags[i] = p.Frags;
    }
    return;
  }
  PutByte(MakeStatusByte(p), f);
  // Only psAlive adds position, angle and health, the health kept within 100 by ClampRange; other
  // states write just the status byte.
  if (p.State == psAlive) {
    PutWord(QuantPos1000(p.X), f);
    PutWord(QuantPos1000(p.Y), f);
    PutWord(QuantAngle90(p.Angle), f);
    PutByte(uint8_t(ClampRange(p.Health, 100)), f);
  }
}

// Creates the file; false (already reported) when it cannot be created.
bool StartRecording(TRoom& room) {
  std::string name = Hooks.isClient ? ClientDemoName(room, DateTimeStamp())
                                    : ServerDemoName(room, DateTimeStamp());
  // Cut255 keeps the whole path, folder included, within 255 characters.
  room.DemoFileName = Cut255(DemoFolder + name);
  RoomMessage(room, lcServer, "demo: start record (" + room.DemoFileName + ")");
  room.DemoFile = fopen(room.DemoFileName.c_str(), "wb");
  // errno is saved and the path copied because StopDemo clears DemoFileName. With no file open,
  // StopDemo prints nothing but sets the restart pause, so the next attempt comes DemoRestartPause
  // ticks later.
  if (!room.DemoFile) {
    int code = errno;
    std::string path = room.DemoFileName;
    StopDemo(room, "", false);
    // Only the first failure of a streak reaches the room log and out.txt.
    if (MarkFailing(room))
      ReportDemoFailure(
          room, "demo processing break [" + path + "] (" + IoReason("ds_write", code) + ")");
    return false;
  }
  ClearFailing(room);
  // Mode 1 marks recording. The header is due, so RecordStep writes it on this same step.
  room.DemoMode = 1;
  room.DemoHeaderDue = true;
  return true;
}

void RecordStep(TRoom& room) {
  // A failed open returns here after StartRecording has already reported it.
  if (!room.DemoFile && !StartRecording(room)) return;
  if (room.DemoMode != 1) return;
  if (room.DemoHeaderDue) {
    // The log cursor starts at the current count, so lines added before this point are left out of
    // the recording.
    room.DemoLogCursor = room.LogCount;
    WriteDemoHeader(room, room.DemoFile);
    room.DemoHeaderDue = false;
    ResetRecordCaches(room);
  }
  WriteDemoFrame(room);
  // A write error stops recording with the errno-based reason in the room message, and also logs
  // it to out.txt.
  if (ferror(room.DemoFile)) {
    int code = errno;
    std::string path = room.DemoFileName;
    StopDemo(room, IoReason("ds_write", code), false);
    AppendLog("demo: write failed [" + path + "] (" + IoReason("ds_write", code) + ")");
  }
}

}  // namespace

// Closes any file without a message or error check and returns every demo field to idle. Unlike
// StopDemo it leaves no restart pause.
void ResetDemoState(TRoom& room) {
  if (room.DemoFile) fclose(room.DemoFile);
  room.DemoFile = nullptr;
  room.DemoMode = 0;
  room.DemoWanted = 0;
  room.DemoPause = 0;
  room.DemoFileName.clear();
  room.DemoHeaderDue = true;
  room.DemoItemCursor = 0;
  room.DemoIndex.clear();
  room.DemoPosCount = 0;
  ClearFailing(room);
}

void DemoStep(TRoom& room) {
  // The mismatch is stopped first, so the pause that StopDemo sets also delays the switch to the
  // wanted mode.
  if (room.DemoMode != 0 && room.DemoWanted != 0 && room.DemoWanted != room.DemoMode)
    StopDemo(room, "", false);
  // While the pause counts down, one per call, nothing else happens.
  if (room.DemoPause > 0) {
    room.DemoPause--;
    return;
  }
  if (room.DemoWanted == 0) {
    // StopDemo clears the file and mode, so after its pause runs out this branch does nothing
    // more.
    if (room.DemoFile || room.DemoMode != 0) StopDemo(room, "", false);
    return;
  }
  if (room.DemoWanted == 1) RecordStep(room);
  // Playback (wanted 2) is driven by the client with the reader of demo_read.h.
}

// The message names the mode being left; a file open in mode 0 is reported as a processing break.
// The lines after the if run even without a file, so the call also resets the mode and sets the
// pause.
void StopDemo(TRoom& room, const std::string& reason, bool clearWanted) {
  if (room.DemoFile) {
    std::string text = room.DemoMode == 1   ? "demo: stop record"
                       : room.DemoMode == 2 ? "demo: stop play"
                                            : "demo processing break";
    text += " [" + room.DemoFileName + "]";
    if (!reason.empty()) text += " (" + reason + ")";
    RoomMessage(room, lcServer, text);
    room.DemoIndex.clear();
    room.DemoPosCount = 0;
    bool writing = room.DemoMode == 1;
    // fclose flushes buffered data, so a failed close while recording is logged as a write
    // failure. The pointer is cleared either way.
    bool failed = fclose(room.DemoFile) != 0;
    if (failed && writing)
      AppendLog("demo: write failed [" + room.DemoFileName + "] (" + IoReason("ds_write", errno) +
                ")");
  }
  if (clearWanted) room.DemoWanted = 0;
  room.DemoFile = nullptr;
  room.DemoFileName.clear();
  room.DemoMode = 0;
  room.DemoPause = DemoRestartPause;
}

std::string ServerDemoName(const TRoom& room, const std::string& stamp) {
  // room.Number is 0-based, so room 0 is written as "SR1".
  return "SR" + std::to_string(room.Number + 1) + "_" + SafeFilePart(stamp) + "_" + MapPart(room) +
         ".krvd";
}

std::string ClientDemoName(const TRoom& room, const std::string& stamp) {
  return "C_" + SafeFilePart(stamp) + "_" + MapPart(room) + ".krvd";
}

void WriteDemoHeader(TRoom& room, FILE* f) {
  PutByte(DemoVersion, f);
  PutRoomInfo(room, f);
  // Minutes and seconds are cut to one byte each. An out-of-range MapIndex writes MapTextSize zero
  // bytes, so the header length stays fixed.
  PutByte(uint8_t(room.Minutes), f);
  PutByte(uint8_t(room.Seconds), f);
  static const char noMap[MapTextSize] = {};
  const char* text = room.MapIndex < Maps.size() ? Maps[room.MapIndex].Text : noMap;
  fwrite(text, 1, MapTextSize, f);
}

void WriteDemoFrame(TRoom& room) {
  FILE* f = room.DemoFile;
  if (!f) return;
  // The toggle flips on every call, and only the call that returns it to 0 writes a frame. The
  // counter is then advanced before any entry is written.
  room.DemoFrameToggle ^= 1;
  if (room.DemoFrameToggle != 0) return;
  room.DemoSecondCounter = uint8_t((room.DemoSecondCounter + 1) % FramesPerSecond);
  uint8_t count = OccupiedSlotCount(room);
  PutByte(count, f);
  int written = 0;
  // Slot 0 is skipped, and the loop stops once count entries are written even if more slots
  // qualify.
  for (int s = 1; s < MaxSlots && written < count; s++) {
    const TPlayer& p = Players[s];
    if (p.Room != &room || p.State < psSpectator) continue;
    WriteEntry(room, s, f);
    written++;
  }
  // The sections follow the player entries in this fixed order.
  PutLogSection(room, room.DemoLogCursor, nullptr, f);
  PutItemSection(room, room.DemoItemCursor, f);
  PutMissileSection(room, f);
}

// Room code reaches recording only through these pointers; client_session checks
// RoomSteps.StopDemo before calling it.
void InstallDemoSteps() {
  RoomSteps.DemoStep = DemoStep;
  RoomSteps.StopDemo = StopDemo;
  RoomSteps.ResetDemoState = ResetDemoState;
}

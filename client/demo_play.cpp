#include "client/demo_play.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/game_view.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "common/demo/demo_read.h"
#include "common/demo/demo_record.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/net/update.h"
#include "common/random.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

std::vector<TDemoListEntry> DemoList;
std::string PlaybackEndReason;

namespace {

namespace fs = std::filesystem;

constexpr size_t MaxDemoListEntries = 65534;
constexpr const char* DemoExtension = ".krvd";
constexpr uint8_t StartPause = 2;

void RebuildMenu() {
  if (ClientHooks.RequestMenuRebuild) ClientHooks.RequestMenuRebuild();
}

void DemoLine(TRoom& room, const std::string& text) {
  RoomMessage(room, lcServer, text);
}

std::string ReadReason(int code) {
  return "ds_read,ioresult=" + std::to_string(code);
}

// The observer watches from slot 0, a spectator nobody hears about, standing
// on a random spawn point of the demo's map.
void PlaceObserver(TRoom& room) {
  TPlayer& p = Players[0];
  p.Room = &room;
  p.RoomIndex = room.Number;
  p.Slot = 0;
  p.Name = "Demo observer";
  ApplyDecodedState(p, psSpectator);
  const int spawns = std::min<int>(room.SpawnCount, int(room.Spawns.size()));
  if (spawns > 0) {
    const TSpawn& s = room.Spawns[RandomInt(spawns)];
    p.X = p.DrawX = p.PrevDrawX = s.X;
    p.Y = p.DrawY = p.PrevDrawY = s.Y;
    p.Angle = p.DrawAngle = s.Angle;
  }
  OwnSlot = 0;
  ViewSlot = 0;
}

// Opens demos/<DemoFileName>; false when playback could not start (reported).
bool StartPlayback(TRoom& room) {
  const std::string name = room.DemoFileName;
  const std::string path = DemoFolder + name;
  DemoLine(room, "demo: start play (" + path + ")");
  // A name that could leave the demos folder is treated like a missing file.
  std::error_code ec;
  if (!IsSafeBaseName(name) || !fs::is_regular_file(path, ec)) {
    room.DemoWanted = 0;
    PlaybackEndReason = "file not found";
    DemoLine(room, "demo: file don`t exists (" + path + ")");
    room.DemoFileName.clear();
    RebuildMenu();
    return false;
  }
  errno = 0;
  if (OpenDemo(room, path) != drOk) {
    const std::string reason = ReadReason(errno);
    DemoLine(room, "demo processing break [" + name + "] (" + reason + ")");
    PlaybackEndReason = reason;
    ClientStopDemo(room, reason, true);
    return false;
  }
  PlaybackEndReason.clear();
  ResetClientWorld();
  if (Hooks.RoomCleared) Hooks.RoomCleared(room);
  SetClientMode(cmGame);
  return true;
}

bool StartHeader(TRoom& room) {
  TDemoHeader header;
  errno = 0;
  const TDemoResult r = ReadDemoHeader(room, header);
  if (r != drOk) {
    PlaybackEndReason = r == drIoError ? ReadReason(errno) : "wrong version";
    room.DemoWanted = 0;
    ClientStopDemo(room, PlaybackEndReason, true);
    return false;
  }
  LoadDemoMap(room, header);
  PlaceObserver(room);
  room.DemoItemCursor = 0;
  room.DemoHeaderDue = false;
  DemoPaused = false;
  DemoSkip = 0;
  DemoSeekTicks = 0;
  AddDemoPos(room);
  RebuildMenu();
  return true;
}

void EndPlayback(TRoom& room, TDemoResult r) {
  if (r == drWrongData) {
    PlaybackEndReason = DemoResultText(r);
    ClientStopDemo(room, PlaybackEndReason, true);
    return;
  }
  // The end of the file, or a read that failed on the way: both end the show.
  PlaybackEndReason = "demo end";
  ClientStopDemo(room, PlaybackEndReason, false);
  room.DemoWanted = 0;
  RebuildMenu();
  SetClientMode(cmMenu);
}

// Ticks to read this frame: a pending skip or seek, else one unless paused.
int PendingTicks() {
  int pending = DemoSkip > 0 ? DemoSkip : DemoSeekTicks;
  if (pending == 0 && !DemoPaused) pending = 1;
  DemoSkip = 0;
  DemoSeekTicks = 0;
  return pending;
}

void PlaybackStep(TRoom& room) {
  if (!room.DemoFile && !StartPlayback(room)) return;
  if (room.DemoHeaderDue && !StartHeader(room)) return;
  // The demo stands still while the menu, the editor or another screen is up.
  if (ClientMode != cmGame) return;
  const int pending = PendingTicks();
  for (int i = 0; i < pending; i++) {
    const TDemoResult r = ReadDemoFrame(room);
    if (r != drOk) {
      EndPlayback(room, r);
      return;
    }
  }
}

void NoClientDemoState() {
  ResetDemoPlay();
}

}  // namespace

void PlayDemo(const std::string& name) {
  if (ConnState > 0 || BotmatchRunning) return;
  TRoom& room = ClientRoom();
  if (RoomSteps.StopDemo)
    RoomSteps.StopDemo(room, "", false);
  else
    StopDemo(room, "", false);
  room.DemoPause = StartPause;
  room.DemoFileName = Cut255(name);
  room.DemoWanted = 2;
}

void ScanDemos() {
  DemoList.clear();
  std::error_code ec;
  fs::directory_iterator it(DemoFolder, ec);
  if (ec) return;
  const fs::directory_iterator end;
  for (; it != end && DemoList.size() < MaxDemoListEntries; it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.empty() || path.extension() != DemoExtension) continue;
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(path, sizeError);
    if (sizeError) continue;
    DemoList.push_back({name, std::to_string(size)});
  }
  // Directory order is arbitrary; a sorted list keeps the menu stable.
  std::sort(DemoList.begin(), DemoList.end(),
            [](const TDemoListEntry& a, const TDemoListEntry& b) { return a.Name < b.Name; });
}

bool DemoListEntry(int index, std::string* name, std::string* size) {
  if (index < 0 || size_t(index) >= DemoList.size()) return false;
  if (name) *name = DemoList[size_t(index)].Name;
  if (size) *size = DemoList[size_t(index)].Size;
  return true;
}

void ClientDemoStep() {
  TRoom& room = ClientRoom();
  // The room belongs to the session or the local game then, never to a demo.
  if (room.DemoWanted == 2 && (ConnState > 0 || BotmatchRunning)) {
    ClientStopDemo(room, "", false);
    room.DemoWanted = 0;
  }
  // Recording, stopping and the pause before a start are the shared recorder's.
  if (room.DemoWanted != 2 || room.DemoPause > 0 || room.DemoMode == 1) {
    DemoStep(room);
    return;
  }
  PlaybackStep(room);
}

void ClientStopDemo(TRoom& room, const std::string& reason, bool clearWanted) {
  const bool playing = room.DemoMode == 2;
  StopDemo(room, reason, clearWanted);
  if (playing) {
    DemoPaused = false;
    DemoSkip = 0;
    DemoSeekTicks = 0;
  }
  if (!clearWanted) return;
  RebuildMenu();
  SetClientMode(cmMenu);
}

void InstallDemoPlayHooks() {
  InstallDemoSteps();
  RoomSteps.StopDemo = ClientStopDemo;
  TUpdateHooks hooks{};
  hooks.SetState = ApplyDecodedState;
  hooks.LogLine = AddLogMessage;
  hooks.FragsRose = [](uint8_t slot) { LastScorerSlot = slot; };
  SetDemoReadHooks(hooks);
  ClientHooks.DemoStep = ClientDemoStep;
  ClientHooks.ResetDemoState = NoClientDemoState;
  ClientHooks.ScanDemos = ScanDemos;
  ClientHooks.PlayDemo = PlayDemo;
  ClientHooks.DemoListEntry = DemoListEntry;
}

void ResetDemoPlay() {
  DemoList.clear();
  PlaybackEndReason.clear();
  DemoSeekTicks = 0;
}

/*
 * Reads the server settings text as one "key value" pair per line, applied in order. Server keys
 * act anywhere. "maxrooms" recreates the rooms while no room is selected, and "room N" selects
 * room N, so the room keys after it go to that room. Numeric room keys are limited through the
 * RoomNumberKeys table. Reading ends by unselecting; StartRooms then prints the summary and loads
 * each room's start map.
 */
#include "common/sim/settings.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/hooks.h"
#include "common/random.h"
#include "common/sim/bots.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/votes.h"
#include "common/sim/world.h"
#include "common/util.h"

std::string ServerName;
std::string RconPassword;

namespace {

int selectedRoom = -1;  // index into Rooms, -1 while no room is selected

// A room setting read as a number, limited, then stored.
struct TRoomNumberKey {
  const char* Key;
  bool Signed;  // read as a signed 16-bit number instead of a byte
  int Lo, Hi;
  void (*Store)(TRoom& room, int value);
};

// Values are clamped to Lo..Hi before Store: "maxplayers 1" stores 2 and "timelimit 90" stores 60.
// voteratio is a percentage, so 75 gives 0.75. resettime and deathtime are multiplied by 60, so
// "deathtime 10" stores 600 ticks. Keys must match exactly, case included.
const TRoomNumberKey RoomNumberKeys[] = {
    {"voteratio", false, 0, 100, [](TRoom& r, int v) { r.VoteRatio = float(v) / 100.0f; }},
    {"maxplayers", false, 2, 128, [](TRoom& r, int v) { r.MaxPlayers = uint8_t(v); }},
    {"maxclients", false, 2, 128, [](TRoom& r, int v) { r.MaxClients = uint8_t(v); }},
    {"timelimit", false, 0, 60, [](TRoom& r, int v) { r.TimeLimit = uint8_t(v); }},
    {"fraglimit", true, 0, 32000, [](TRoom& r, int v) { r.FragLimit = int16_t(v); }},
    {"resettime", false, 5, 59, [](TRoom& r, int v) { r.ResetTime = uint16_t(v * 60); }},
    {"deathtime", false, 0, 60, [](TRoom& r, int v) { r.DeathTime = uint16_t(v * 60); }},
    {"bot_skill", false, 1, 100, [](TRoom& r, int v) { r.BotSkill = uint8_t(v); }},
    {"bots_SS", false, 0, 128, [](TRoom& r, int v) { r.TeamBotsWanted[0] = uint8_t(v); }},
    {"bots_MU", false, 0, 128, [](TRoom& r, int v) { r.TeamBotsWanted[1] = uint8_t(v); }},
    {"bots_SO", false, 0, 128, [](TRoom& r, int v) { r.TeamBotsWanted[2] = uint8_t(v); }},
    {"bots_OF", false, 0, 128, [](TRoom& r, int v) { r.TeamBotsWanted[3] = uint8_t(v); }},
};

// Numbers in the file: leading spaces are skipped; anything else that is not
// part of the number (a trailing space too) reads as 0.
std::string NumberPart(const std::string& value) {
  const size_t start = value.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : value.substr(start);
}

int ReadNumber(const std::string& value, bool isSigned) {
  const std::string number = NumberPart(value);
  if (isSigned) return StrToSmallInt(number);
  // A leading minus on an unsigned key reads as 0 before StrToByte sees it.
  if (!number.empty() && number[0] == '-') return 0;
  return StrToByte(number);
}

void CreateRooms(int count) {
  // The count is clamped to 1..MaxRooms, and every earlier room setting is lost.
  RoomCount = uint8_t(std::clamp(count, 1, MaxRooms));
  Rooms.reserve(MaxRooms);  // players point into the array: it must never move
  Rooms.clear();
  Rooms.resize(RoomCount);
  for (int i = 0; i < RoomCount; i++) {
    RoomInit(Rooms[i]);
    Rooms[i].Number = uint8_t(i);
    if (RoomSteps.ResetDemoState) RoomSteps.ResetDemoState(Rooms[i]);
  }
  // The old selection may point past the new rooms, so it is dropped.
  selectedRoom = -1;
}

// Copies the rules, the map list and the bot wishes, but not DeathTime or BotSkill. Copying a room
// onto itself is skipped.
void CopyRoom(TRoom& to, const TRoom& from) {
  if (&to == &from) return;
  to.RoomName = from.RoomName;
  to.MaxPlayers = from.MaxPlayers;
  to.MaxClients = from.MaxClients;
  to.TimeLimit = from.TimeLimit;
  to.FragLimit = from.FragLimit;
  to.Flags = from.Flags;
  to.ResetTime = from.ResetTime;
  std::copy(std::begin(from.TeamBotsWanted), std::end(from.TeamBotsWanted), to.TeamBotsWanted);
  to.VoteRatio = from.VoteRatio;
  to.MapList = from.MapList;
  to.MapListCount = from.MapListCount;
}

bool ApplyServerKey(const std::string& key, const std::string& value) {
  if (key == "servername") {
    // Only the first servername line counts, cut to ServerNameLength characters.
    if (ServerName.empty()) ServerName = value.substr(0, ServerNameLength);
  } else if (key == "maxrooms") {
    // Ignored once a room is selected, so it cannot wipe a room being configured.
    if (selectedRoom < 0) CreateRooms(ReadNumber(value, false));
  } else if (key == "room") {
    const int n = ReadNumber(value, false);
    // Room numbers are 1-based. An out-of-range number deselects, so the room keys that follow are
    // dropped.
    selectedRoom = n >= 1 && n <= RoomCount ? n - 1 : -1;
  } else if (key == "rcon_password") {
    RconPassword = Cut255(value);
  } else {
    // Server keys report true even when ignored, so they never fall through to the room keys.
    return false;
  }
  return true;
}

void ApplyRoomKey(TRoom& room, const std::string& key, const std::string& value) {
  for (const TRoomNumberKey& k : RoomNumberKeys) {
    if (key != k.Key) continue;
    k.Store(room, std::clamp(ReadNumber(value, k.Signed), k.Lo, k.Hi));
    return;
  }
  if (key == "roomname") {
    room.RoomName = Cut255(value);
  } else if (key == "flags") {
    room.Flags = ParseFlags(value);
  } else if (key == "maplistadd") {
    MapListAdd(room, value);
  } else if (key == "copyfrom") {
    const int n = ReadNumber(value, false);
    // Copies whatever room n holds at this point of the file, so settings given for it further
    // down are not included.
    if (n >= 1 && n <= RoomCount) CopyRoom(room, Rooms[n - 1]);
  }
}

void ApplyLine(std::string line) {
  // A file written on another system may end its lines with CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The key ends at the first space, and the value is all the rest, further spaces included. A
  // line with no space is skipped.
  const size_t space = line.find(' ');
  if (space == std::string::npos) return;
  const std::string key = line.substr(0, space);
  const std::string value = line.substr(space + 1);
  if (ApplyServerKey(key, value)) return;
  if (selectedRoom >= 0) ApplyRoomKey(Rooms[selectedRoom], key, value);
}

// Each room's start map: the built-in map when its list is empty, else a
// random entry of its list.
void StartRooms() {
  ConsolePrint("Server: " + ServerName);
  ConsolePrint("Rooms count: " + std::to_string(RoomCount));
  for (int i = 0; i < RoomCount; i++) {
    TRoom& room = Rooms[i];
    if (room.MapList.empty()) room.MapList.assign(1, 0);
    // MapListCount is taken from the vector size, so the random pick below indexes within the
    // list.
    room.MapListCount = uint16_t(room.MapList.size());
    ConsolePrint("Room #" + std::to_string(i + 1) + ": clients:" + std::to_string(room.MaxClients) +
                 ", players: " + std::to_string(room.MaxPlayers) +
                 ", flags: " + FlagsText(room.Flags));
    room.MapListPos = uint16_t(RandomInt(room.MapListCount));
    LoadMapIntoRoom(room, room.MapList[room.MapListPos]);
  }
}

}  // namespace

void ResetServerSettingsFile() {
  ServerName.clear();
  RconPassword.clear();
  selectedRoom = -1;
}

void ReadRoomSettingsText(const std::string& text) {
  // Bot and vote steps are installed before the rooms exist. One room is created up front, so a
  // file without maxrooms still gets exactly one room.
  ResetServerSettingsFile();
  InstallBotSteps();
  InstallVoteSteps();
  CreateRooms(1);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) ApplyLine(line);
  selectedRoom = -1;
  StartRooms();
}

void ReadRoomSettings(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text;
  // An unreadable file gives empty text, which still creates one default room and starts it.
  if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  ReadRoomSettingsText(text);
}

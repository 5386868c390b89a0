/*
 * Builds the semicolon-separated results file of a finished room. ResultsFileName names it from
 * the room number, a stamp and the map, ResultsLines collects settings, result text, team scores,
 * player scores and spectators, and WriteResultsFile writes them. WriteResults is reached through
 * Hooks.WriteResults once InstallResultsHook has run, and it clears the room's pending mark and
 * result text whether or not the write succeeded.
 */
#include "server/results.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/hooks.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"

namespace {
// Keeps "r<n>_<stamp>_<map>.csv" within the 255 bytes of a file name.
constexpr size_t MapPartLimit = 200;

std::string TeamName(uint8_t team) {
  // An index outside the team table gives an empty name instead of reading past TeamNames.
  return team < TeamCount ? TeamNames[team] : "";
}

bool InRoom(const TPlayer& p, const TRoom& room) {
  // A player counts only while pointing at this room and not free.
  return p.Room == &room && p.State != psFree;
}
}  // namespace

std::string ResultsFileName(const TRoom& room, const std::string& stamp) {
  // Room numbers start at 0, so room 0 gives a name beginning "r1_".
  return "r" + std::to_string(room.Number + 1) + "_" + SafeFilePart(stamp) + "_" +
         SafeFilePart(room.MapName.substr(0, MapPartLimit)) + ".csv";
}

std::vector<std::string> ResultsLines(const TRoom& room) {
  bool teams = RoomHasFlag(room, rfTeams);
  std::vector<std::string> lines = {
      "servername;" + ServerName,
      "roomname;" + room.RoomName,
      "maxplayers;" + ByteToStr(room.MaxPlayers),
      "maxclients;" + ByteToStr(room.MaxClients),
      "timelimit;" + ByteToStr(room.TimeLimit),
      "fraglimit;" + SmallIntToStr(room.FragLimit),
      "flags;" + FlagsText(room.Flags),
      "TIME;" + std::to_string(room.Minutes) + ":" + std::to_string(room.Seconds),
      "",
      room.ResultText,
      "",
  };
  if (teams) {
    lines.push_back("TEAM;SCORE");
    for (int t = 0; t < TeamCount; t++)
      lines.push_back(std::string(TeamNames[t]) + ";" + SmallIntToStr(room.TeamScore[t]));
    lines.push_back("");
  }
  lines.push_back(teams ? "NAME;SCORE;TEAM" : "NAME;SCORE");
  for (const TPlayer& p : Players) {
    if (!InRoom(p, room) || p.State < psDead) continue;
    std::string line = p.Name + ";" + SmallIntToStr(p.Frags);
    if (teams) line += ";" + TeamName(p.Team);
    lines.push_back(line);
  }
  lines.push_back("");
  lines.push_back("SPECTATORS");
  for (const TPlayer& p : Players)
    if (InRoom(p, room) && p.State == psSpectator) lines.push_back(p.Name);
  return lines;
}

bool WriteResultsFile(const TRoom& room, const std::string& path) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  for (const std::string& line : ResultsLines(room)) {
    fwrite(line.data(), 1, line.size(), f);
    fputc('\n', f);
  }
  // The error flag must be read before fclose, which ends the stream; a failure reported by fclose
  // also makes the write fail.
  bool failed = ferror(f) != 0;
  return fclose(f) == 0 && !failed;
}

void WriteResults(TRoom& room) {
  if (room.ResultsPending == 0) return;
  std::string path = ResultsFileName(room, DateTimeStamp());
  // Cleared so the message shows the cause from this write and not an older one.
  errno = 0;
  if (!WriteResultsFile(room, path)) {
    std::string line = "results: cannot write " + path + " (" + strerror(errno) + ")";
    ConsolePrint(line);
    AppendLog(line);
  }
  room.ResultText.clear();
  room.ResultsPending = 0;
}

void InstallResultsHook() {
  Hooks.WriteResults = WriteResults;
}

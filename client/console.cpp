/*
 * Runs the console: each frame ConsoleInput scrolls, completes on Tab or edits the command line,
 * and Return hands the line to ExecuteConsoleLine. That tries the client's own commands, then the
 * server when connected, else logs a notice, and then stores the line in a ring of 251 history
 * entries. HistoryWritePos is the next slot to write and HistoryBrowsePos the slot being shown;
 * storing or editing a line sends browsing back to the write slot. Drawing turns room log entries
 * into fixed-width, password-masked pieces capped at LogLineLimit: the console shows the whole log
 * scrolled by ConsoleScroll, and the overlay shows the newest lines while MessageTimer runs.
 */
#include "client/console.h"

#include <algorithm>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/commands.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/message_log.h"
#include "client/render/draw.h"
#include "client/render/video.h"
#include "common/net/client_session.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

// clang-format off
const TCompletion Completions[CompletionCount] = {
    {"quit", ""},
    {"maplistshow", ""},
    {"callvote", "<vote option>"},
    {"callvote map", "<map name>"},
    {"callvote mapnext", ""},
    {"callvote matchend", ""},
    {"callvote matchreset", ""},
    {"yes", ""},
    {"no", ""},
    {"rcon", "<rcon command>"},
    {"rcon roomname", "<name>"},
    {"rcon maxplayers", "<2-128>"},
    {"rcon maxclients", "<2-128>"},
    {"rcon fraglimit", "<0-32000>"},
    {"rcon timelimit", "<0-59, minutes>"},
    {"rcon flags", "<ITRWDMV>"},
    {"rcon voteratio", "<0-100>"},
    {"rcon botadd", "[1-100] [ss,mu,so,of]"},
    {"rcon botkickall", ""},
    {"rcon resettime", "<5-60, seconds>"},
    {"rcon deathtime", "<0-60, seconds>"},
    {"rcon matchend", ""},
    {"rcon matchreset", ""},
    {"rcon map", "<map name>"},
    {"rcon maplistadd", "<map1 map2 map3 ...>"},
    {"rcon maplistclear", ""},
    {"rcon mapnext", ""},
    {"rcon banadd", "<player ID>"},
    {"rcon banremove", "<ban ID>"},
    {"rcon banshowall", ""},
    {"rcon kick", "<player ID>"},
    {"rcon cancelvote", ""},
    {"rcon_password", "<password>"},
    {"map", "<map name>"},
    {"mapnext", ""},
    {"matchreset", ""},
    {"matchend", ""},
    {"showplayersid", ""},
    {"botadd", "[1-100] [ss,mu,so,of]"},
    {"botkickall", ""},
    {"say", "<string>"},
    {"fraglimit", "<0-32000>"},
    {"timelimit", "<0-59, minutes>"},
    {"flags", "<ITRWDMVOS>"},
    {"resettime", "<5-60, seconds>"},
    {"deathtime", "<0-60, seconds>"},
    {"followkiller", ""},
    {"followleader", ""},
};
// clang-format on

std::string ConsoleLine;
// Ring of typed lines; an empty string marks an unused slot.
std::string ConsoleHistory[ConsoleHistorySize];
uint8_t HistoryWritePos = 0;
uint8_t HistoryBrowsePos = 0;
// Number of wrapped pieces skipped from the oldest end of the log; it stays within
// 0..ConsoleScrollMax.
int16_t ConsoleScroll = ConsoleScrollStart;

namespace {

constexpr int16_t ScrollStep = 10;
constexpr uint8_t LastHistoryPos = ConsoleHistorySize - 1;
constexpr const char* CompletionRule = "---------------";
constexpr const char* PasswordPrefix = "rcon_password ";

// Ring step backwards, so 0 wraps to 250.
uint8_t PrevPos(uint8_t pos) {
  return pos == 0 ? LastHistoryPos : uint8_t(pos - 1);
}

uint8_t NextPos(uint8_t pos) {
  return pos >= LastHistoryPos ? 0 : uint8_t(pos + 1);
}

void Notice(const std::string& text) {
  AddLogMessage(ClientRoom(), lcServer, text);
}

// Empty lines and an exact repeat of the newest entry are not stored. Once the ring is full the
// write slot holds the oldest line, which is overwritten. Browsing restarts at the new write slot,
// so the next Up shows this line.
void StoreInHistory(const std::string& line) {
  if (line.empty()) return;
  const std::string& previous = ConsoleHistory[PrevPos(HistoryWritePos)];
  if (line == previous && !previous.empty()) return;
  ConsoleHistory[HistoryWritePos] = line;
  HistoryWritePos = NextPos(HistoryWritePos);
  HistoryBrowsePos = HistoryWritePos;
}

// While either menu arrow is held, no text editing happens and only a fresh press steps the
// history. Any edit that EditText reports makes the next Up start from the newest line again.
void LineEditor() {
  if (JustPressed(acReturn)) {
    ExecuteConsoleLine();
    return;
  }
  if (ActionState[acMenuUp] != 0 || ActionState[acMenuDown] != 0) {
    if (JustPressed(acMenuUp))
      HistoryStep(true);
    else if (JustPressed(acMenuDown))
      HistoryStep(false);
    return;
  }
  if (EditText(ConsoleLine, PrintableChars, ConsoleLineMax)) HistoryBrowsePos = HistoryWritePos;
}

// Adds the wrapped pieces of one line; `count` runs over every piece seen.
void AddPieces(std::vector<TLogPiece>& list, const std::string& text, uint8_t color, int skip,
               int limit, int& count) {
  // count rises for every piece, including skipped ones and ones past the limit, so skip is
  // measured from the start of the walk.
  for (const std::string& piece : WrapLine(MaskPassword(text), LineChars)) {
    count++;
    if (count > skip && int(list.size()) < limit) list.push_back({piece, color});
  }
}

void DrawPieces(const std::vector<TLogPiece>& list) {
  if (list.empty()) return;
  // The translucent panel spans from the top of the screen to 4 pixels past the last piece.
  FillBox(0, 0, VidW, int(list.size()) * LineH + 4, ColPanel, blAlpha);
  int y = 4;
  for (const TLogPiece& p : list) {
    DrawText(0, y, p.Text, 1.0f, alLeft, &LogColor(p.Color), nullptr);
    y += LineH;
  }
}

const std::string* ChatText() {
  return &ChatLine;
}

}  // namespace

void ClearConsoleHistory() {
  for (std::string& line : ConsoleHistory) line.clear();
  HistoryWritePos = 0;
  HistoryBrowsePos = 0;
}

// Only one action runs per frame, in this priority: scroll down, scroll up, a fresh Tab, and
// editing only while Tab is not held. Scrolling moves 10 pieces per frame, within 0..250.
void ConsoleInput() {
  if (Held(acConsoleDown)) {
    ConsoleScroll = int16_t(std::min<int>(ConsoleScroll + ScrollStep, ConsoleScrollMax));
  } else if (Held(acConsoleUp)) {
    ConsoleScroll = int16_t(std::max<int>(ConsoleScroll - ScrollStep, 0));
  } else if (JustPressed(acTab)) {
    CompleteConsoleLine();
  } else if (!Held(acTab)) {
    LineEditor();
  }
}

void ExecuteConsoleLine() {
  // A copy, so the text sent and stored is the line as it stood when Return was pressed.
  const std::string line = ConsoleLine;
  if (!RunClientCommand(line)) {
    // From ConnState 2 upwards, lines the client does not handle go to the server. Unknown lines
    // are stored in the history too.
    if (ConnState >= 2)
      SendCommandLine(line);
    else
      Notice(UnknownCommandText);
  }
  StoreInHistory(line);
  ConsoleLine.clear();
}

// Makes at most one lap and stops at the first non-empty entry or at the write slot. With lines in
// slots 0 and 1 and the write slot at 2, Up shows slot 1, then slot 0. The next Up passes the
// empty slots 250 down to 3 and stops at 2, giving an empty line.
void HistoryStep(bool back) {
  for (int n = 0; n < ConsoleHistorySize; n++) {
    HistoryBrowsePos = back ? PrevPos(HistoryBrowsePos) : NextPos(HistoryBrowsePos);
    if (!ConsoleHistory[HistoryBrowsePos].empty() || HistoryBrowsePos == HistoryWritePos) break;
  }
  ConsoleLine = ConsoleHistory[HistoryBrowsePos];
}

std::vector<int> CompletionMatches(const std::string& text) {
  std::vector<int> matches;
  for (int i = 0; i < CompletionCount; i++) {
    const std::string name = Completions[i].Name;
    // A case-sensitive prefix match, and text longer than a name never matches it. "rcon" matches
    // "rcon", every "rcon ..." entry and "rcon_password".
    if (name.size() >= text.size() && name.compare(0, text.size(), text) == 0) matches.push_back(i);
  }
  return matches;
}

// With a single match that has no hint, the line becomes the name, so "qu" becomes "quit". With a
// hint, the rule and "name hint" are logged and the line becomes the name plus a space, ready for
// the argument. With several matches the candidates are logged in reverse table order and the line
// is left unchanged.
void CompleteConsoleLine() {
  if (ConsoleLine.empty()) return;
  const std::vector<int> matches = CompletionMatches(ConsoleLine);
  if (matches.empty()) return;
  if (matches.size() == 1) {
    const TCompletion& c = Completions[matches[0]];
    const std::string hint = c.Hint;
    if (hint.empty()) {
      ConsoleLine = c.Name;
      return;
    }
    Notice(CompletionRule);
    Notice(std::string(c.Name) + " " + hint);
    ConsoleLine = std::string(c.Name) + " ";
    return;
  }
  Notice(CompletionRule);
  for (size_t i = matches.size(); i-- > 0;) {
    const TCompletion& c = Completions[matches[i]];
    Notice(std::string(c.Name) + " " + c.Hint);
  }
}

// Only an exact "rcon_password " prefix, including the space, is masked, and the length is kept:
// "rcon_password abc" shows as "rcon_password ***".
std::string MaskPassword(const std::string& text) {
  const std::string prefix = PasswordPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return text;
  return prefix + std::string(text.size() - prefix.size(), '*');
}

// Cuts into fixed-width chunks with no word breaking; a 250-character line at width 100 gives
// pieces of 100, 100 and 50. A width below 1 is treated as 1.
std::vector<std::string> WrapLine(const std::string& text, int width) {
  if (width < 1) width = 1;
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size(); at += size_t(width))
    pieces.push_back(text.substr(at, width));
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

int LogLineLimit() {
  // Zero when LineH is not positive, so nothing is drawn then.
  return LineH > 0 ? HudTop / LineH - 1 : 0;
}

std::vector<TLogPiece> ConsolePieces(const TRoom& room, int skip) {
  std::vector<TLogPiece> list;
  const int limit = LogLineLimit();
  int count = 0;
  uint16_t pos = room.LogPos;
  for (int n = 0; n < LogSize; n++) {
    // Starting one past LogPos and making a full lap lists the log from the oldest entry and ends
    // with the entry at LogPos. Each empty entry still yields one empty piece that counts toward
    // skip.
    pos = pos >= LogSize - 1 ? 0 : uint16_t(pos + 1);
    AddPieces(list, room.Log[pos].Text, room.Log[pos].Color, skip, limit, count);
  }
  return list;
}

std::vector<TLogPiece> RecentPieces(const TRoom& room) {
  std::vector<TLogPiece> list;
  if (MessageTimer <= 0) return list;
  // Shows MessageTimer / 120 + 1 entries, so a timer of 250 shows 3. They are taken newest first,
  // stepping back from LogPos, and never more than LogSize.
  const int lines = std::min<int>(MessageTimer / 120 + 1, LogSize);
  const int limit = LogLineLimit();
  int count = 0;
  uint16_t pos = room.LogPos;
  for (int n = 0; n < lines; n++) {
    const TLogMessage& m = room.Log[pos % LogSize];
    AddPieces(list, m.Text, m.Color, 0, limit, count);
    pos = pos == 0 ? LogSize - 1 : uint16_t(pos - 1);
  }
  return list;
}

void DrawConsole() {
  std::vector<TLogPiece> list = ConsolePieces(ClientRoom(), ConsoleScroll);
  // The command line is always shown under the log, however far it is scrolled.
  for (const std::string& piece : WrapLine(MaskPassword(ConsoleLine) + CursorChar(), LineChars))
    list.push_back({piece, lcChat});
  DrawPieces(list);
}

void DrawRecentMessages() {
  if (MessageTimer <= 0) return;
  DrawPieces(RecentPieces(ClientRoom()));
  // Counting down once per drawn frame makes the overlay drop one line each time the timer falls
  // below a multiple of 120.
  MessageTimer--;
}

void InstallConsoleHooks() {
  ClientHooks.ConsoleInput = ConsoleInput;
  ClientHooks.RenderConsole = DrawConsole;
  ClientHooks.RenderRecentMessages = DrawRecentMessages;
  ClientHooks.ClearConsoleHistory = ClearConsoleHistory;
  ClientHooks.ChatText = ChatText;
  ChatLineInputHook = ChatLineInput;
  ChatKeysHook = ChatKeys;
}

void ResetConsole() {
  ConsoleLine.clear();
  ClearConsoleHistory();
  ConsoleScroll = ConsoleScrollStart;
  ResetCommands();
}

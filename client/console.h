// The console overlay: the command line with its history ring and name
// completion, the drawing of the room log (whole log in the console, the
// newest lines over the screen) and the masking of typed passwords.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TRoom;

constexpr int ConsoleLineMax = 200;      // characters of the command line and the chat line
constexpr int ConsoleHistorySize = 251;  // positions 0..250 of the history ring
constexpr int16_t ConsoleScrollMax = 250;
constexpr int16_t ConsoleScrollStart = 245;
constexpr int CompletionCount = 48;
constexpr const char* UnknownCommandText =
    "unknown command/command not allowed in current game state";

struct TCompletion {
  const char* Name;
  const char* Hint;
};
extern const TCompletion Completions[CompletionCount];

extern std::string ConsoleLine;
extern std::string ConsoleHistory[ConsoleHistorySize];
extern uint8_t HistoryWritePos;
extern uint8_t HistoryBrowsePos;
extern int16_t ConsoleScroll;

// One frame of console input (height keys, completion, editing, execution).
void ConsoleInput();
// Runs ConsoleLine (client command, else the server, else a notice), stores it
// in the history and empties it.
void ExecuteConsoleLine();
// Up (back) or Down (forward) through the history ring.
void HistoryStep(bool back);
// Tab: completes ConsoleLine or lists the candidates in the log.
void CompleteConsoleLine();
// Completion entries (indices, table order) whose name begins with text.
std::vector<int> CompletionMatches(const std::string& text);
// All 251 history lines empty, both positions 0.
void ClearConsoleHistory();

// A line beginning with "rcon_password " with everything after it shown as '*'.
std::string MaskPassword(const std::string& text);

// A display line of the console or the message overlay.
struct TLogPiece {
  std::string Text;
  uint8_t Color = 0;  // log colour index
};
// Pieces of at most width characters (an empty line gives one empty piece).
std::vector<std::string> WrapLine(const std::string& text, int width);
// Lines that fit above the HUD panel, minus one.
int LogLineLimit();
// The console's display lines: the log from the oldest position, pieces
// after the first `skip` ones, at most LogLineLimit of them.
std::vector<TLogPiece> ConsolePieces(const TRoom& room, int skip);
// The overlay's display lines: the newest (MessageTimer div 120) + 1 log lines.
std::vector<TLogPiece> RecentPieces(const TRoom& room);

void DrawConsole();
void DrawRecentMessages();

// Console, chat line, chat keys and command hooks into the client tables.
void InstallConsoleHooks();
// Console state back to its start-up values (tests).
void ResetConsole();

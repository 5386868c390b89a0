// The commands the client runs itself, Say, the chat line of the game screen
// and the chat message and vote keys.
#pragma once
#include <string>
#include <vector>

extern std::string ChatLine;  // the chat line being typed
extern bool ShowPlayerIds;    // the scoreboard shows slot numbers

// Chat text: into the local room's log in a local game, else to the server.
void Say(const std::string& text);
// A command the client handles itself; false when it is not one of them
// (or not allowed now), so the caller may pass it to the server.
bool RunClientCommand(const std::string& line);
// Words at spaces (runs of spaces are one separator, leading spaces dropped).
std::vector<std::string> SplitCommandWords(const std::string& line);
// One frame of the open chat line.
void ChatLineInput();
// The chat message keys (F1..F5) and the vote keys.
void ChatKeys();
// Commands state back to its start-up values (tests).
void ResetCommands();

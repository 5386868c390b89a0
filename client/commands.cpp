/*
 * Runs typed command lines and chat for the client. A line is split on spaces; the client commands
 * run everywhere, while the map, match, bot and limit commands apply only in a local botmatch with
 * no connection. Say writes chat straight to the local log in such a game and sends it otherwise.
 * RunClientCommand returns false for lines it leaves unhandled here, such as maplistshow or an
 * rcon password value.
 */
#include "client/commands.h"

#include <algorithm>

#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/message_log.h"
#include "common/net/client_session.h"
#include "common/sim/bots.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "common/util.h"

std::string ChatLine;
bool ShowPlayerIds = false;

namespace {

using Words = std::vector<std::string>;

// Longest chat line EditText lets the player type.
constexpr int ChatLineMax = 200;

bool LocalGame() {
  return BotmatchRunning && ConnState == 0;
}

std::string JoinFrom(const Words& w, size_t from) {
  std::string out;
  for (size_t i = from; i < w.size(); i++) {
    if (i > from) out += ' ';
    out += w[i];
  }
  return out;
}

// Low 8 bits of the number word, kept within lo..hi.
uint8_t ByteWord(const std::string& word, uint8_t lo, uint8_t hi) {
  return ClampByte(lo, StrToByte(word), hi);
}

void SetFollowMode(uint8_t mode) {
  // Closes the console so the followed view is visible.
  FollowMode = mode;
  if (ConsoleOpen) ToggleConsole();
}

// The local-game commands; false when the word is none of them.
bool RunLocalCommand(TRoom& room, const Words& w) {
  const std::string& cmd = w[0];
  const bool hasValue = w.size() >= 2;
  const std::string value = hasValue ? w[1] : "";
  if (cmd == "map") {
    if (hasValue) ChangeMapByName(room, value);
  } else if (cmd == "mapnext") {
    NextMap(room);
  } else if (cmd == "matchreset") {
    MatchReset(room);
  } else if (cmd == "matchend") {
    MatchEnd(room);
  } else if (cmd == "botadd") {
    // Skill defaults to the room's BotSkill; a third word is passed on as the name.
    const uint8_t skill = hasValue ? StrToByte(value) : room.BotSkill;
    BotAdd(room, skill, w.size() >= 3 ? w[2] : "");
  } else if (cmd == "botkickall") {
    BotKickAll(room, value);
  } else if (cmd == "fraglimit") {
    // Without a value the command is consumed with no change and no log line.
    if (!hasValue) return true;
    room.FragLimit = ClampInt16(0, StrToSmallInt(value), 32000);
    AddLogMessage(room, lcSetting, "fraglimit=" + SmallIntToStr(room.FragLimit));
  } else if (cmd == "timelimit") {
    if (!hasValue) return true;
    room.TimeLimit = ByteWord(value, 0, 60);
    AddLogMessage(room, lcSetting, "timelimit=" + ByteToStr(room.TimeLimit));
  } else if (cmd == "flags") {
    if (!hasValue) return true;
    room.Flags = ParseFlags(value);
    AddLogMessage(room, lcSetting, "flags=" + FlagsText(room.Flags));
  } else if (cmd == "resettime") {
    // Minutes become seconds: 10 gives 600, and 2 is raised to the minimum 5, giving 300.
    if (hasValue) room.ResetTime = uint16_t(ByteWord(value, 5, 60) * 60);
  } else if (cmd == "deathtime") {
    if (hasValue) room.DeathTime = uint16_t(ByteWord(value, 0, 60) * 60);
  } else {
    return false;
  }
  return true;
}

}  // namespace

Words SplitCommandWords(const std::string& line) {
  // Only the space separates words, so runs of spaces give no empty words: " map  dm1 " gives map
  // and dm1, while tabs stay inside a word.
  Words words;
  std::string word;
  for (char c : line) {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void Say(const std::string& text) {
  if (LocalGame()) {
    AddLogMessage(ClientRoom(), lcChat, text);
    return;
  }
  SendChat(text);
}

bool RunClientCommand(const std::string& line) {
  const Words w = SplitCommandWords(line);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  if (cmd == "say") {
    Say(JoinFrom(w, 1));
  } else if (cmd == "quit") {
    ClientRunning = false;
  } else if (cmd == "rcon_password") {
    // The password also goes to the server when joined, so this is never "handled".
    if (w.size() >= 2) OfferedRconPassword = Cut255(w[1]);
    return w.size() < 2;
  } else if (cmd == "maplistshow") {
    return false;
  } else if (cmd == "showplayersid") {
    ShowPlayerIds = !ShowPlayerIds;
  } else if (cmd == "followkiller") {
    SetFollowMode(1);
  } else if (cmd == "followleader") {
    SetFollowMode(2);
  } else {
    // Unknown words are handled only in a local game and only when RunLocalCommand knows them.
    return LocalGame() && RunLocalCommand(ClientRoom(), w);
  }
  return true;
}

void ChatLineInput() {
  // Return sends the line even when empty, then clears it and closes chat.
  if (JustPressed(acReturn)) {
    Say(ChatLine);
    ChatLine.clear();
    ChatOpen = false;
    return;
  }
  EditText(ChatLine, PrintableChars, ChatLineMax);
}

void ChatKeys() {
  // At most one quick message is sent per frame, the lowest numbered pressed one; vote yes wins
  // over vote no.
  for (int i = 0; i < 5; i++) {
    if (!JustPressed(uint8_t(acChatMessage1 + i))) continue;
    Say(ChatStr[i]);
    break;
  }
  if (JustPressed(acVoteYes))
    SendCommandLine("yes");
  else if (JustPressed(acVoteNo))
    SendCommandLine("no");
}

void ResetCommands() {
  ChatLine.clear();
  ShowPlayerIds = false;
}

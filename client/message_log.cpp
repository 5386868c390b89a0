/*
 * Writes a line into a room's circular log and reacts to the line's colour. The overlay timer
 * grows with each line. Colour 2 lines play the chat sound. Colour 4 lines play a sound and may
 * queue a scoreboard screenshot. Colour 8 lines are parsed as room settings. MessageTimer and the
 * screenshot request are globals shared with other code, and ResetMessageLog clears them.
 */
#include "client/message_log.h"

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "common/util.h"

int16_t MessageTimer = 0;
bool ScoresShotPending = false;
std::string ScoresShotText;

namespace {

constexpr int16_t MessageTimerStep = 119;
constexpr int16_t MessageTimerCap = 480;

void PlayLogSound(const char* name) {
  if (ClientHooks.PlayListenerSound) ClientHooks.PlayListenerSound(name);
}

}  // namespace

void ApplyRoomSettingLine(TRoom& room, const std::string& text) {
  size_t eq = text.find('=');
  // Lines without '=' are ignored. The key is the text before the first '=', the value is
  // everything after it, and unknown keys change nothing.
  if (eq == std::string::npos) return;
  std::string key = text.substr(0, eq);
  std::string value = text.substr(eq + 1);
  int64_t n = ParseDecimal(value);
  if (key == "roomname")
    room.RoomName = value;
  else if (key == "maxplayers")
    room.MaxPlayers = uint8_t(n & 0xFF);
  else if (key == "maxclients")
    room.MaxClients = uint8_t(n & 0xFF);
  else if (key == "timelimit")
    room.TimeLimit = uint8_t(n & 0xFF);
  else if (key == "fraglimit")
    room.FragLimit = int16_t(uint16_t(n & 0xFFFF));
  else if (key == "flags")
    room.Flags = ParseFlags(value);
}

void AddLogMessage(TRoom& room, uint8_t color, const std::string& rawText) {
  std::string text = Cut255(rawText);
  if (BotmatchRunning) room.LogCount++;
  // LogPos wraps from LogSize-1 back to 0, so each new line overwrites the oldest one.
  room.LogPos = room.LogPos >= LogSize - 1 ? 0 : room.LogPos + 1;
  room.Log[room.LogPos].Color = color;
  room.Log[room.LogPos].Text = text;
  if (SaveScores && color == 4) {
    ScoresShotPending = true;
    ScoresShotText = text;
  }
  MessageTimer = int16_t(MessageTimer + MessageTimerStep);
  // Each line adds 119 frames. Starting from 400, the sum 519 exceeds 480 and becomes 479.
  if (MessageTimer > MessageTimerCap) MessageTimer = MessageTimerCap - 1;
  if (color == 2 && ChatSound) PlayLogSound("snd_chat");
  if (color == 4) PlayLogSound("snd_score");
  if (color == 8) ApplyRoomSettingLine(room, text);
  // While DemoWanted is 2, colour 3 and 4 lines arm ResetTimer, and a colour 9 line clears it
  // together with MatchTicks.
  if (room.DemoWanted == 2) {
    if (color == 3 || color == 4) room.ResetTimer = 1;
    if (color == 9) {
      room.ResetTimer = 0;
      room.MatchTicks = 0;
    }
  }
}

void ResetMessageLog() {
  MessageTimer = 0;
  ScoresShotPending = false;
  ScoresShotText.clear();
}

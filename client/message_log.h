// The client's writer of room log lines: stores the line, starts the on-screen
// overlay, requests the scoreboard screenshot, plays chat and score sounds and
// applies room setting lines.
#pragma once
#include <cstdint>
#include <string>

struct TRoom;

extern int16_t MessageTimer;  // frames the newest lines stay on screen
extern bool ScoresShotPending;
extern std::string ScoresShotText;

void AddLogMessage(TRoom& room, uint8_t color, const std::string& text);
// A colour-8 line "key=value" applied to the client's room.
void ApplyRoomSettingLine(TRoom& room, const std::string& text);
void ResetMessageLog();

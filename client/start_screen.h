// The screen the client shows in the menu mode until the menu module installs
// its own: the title, the connection status, an editable player name, the
// newest log lines and a strip of loaded pictures.
#pragma once
#include <string>

void DrawStartScreen();
// Typing edits the player name; Escape ends the client.
void StartScreenInput();
// Display name of the input LastPress recorded (for the start screen).
std::string LastInputName();

// The server's room settings file and votes.
#pragma once
#include <string>

// Creates the rooms and the server-wide settings from the file at path.
void ReadRoomSettings(const std::string& path);

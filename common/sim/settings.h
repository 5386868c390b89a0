// The server's room settings file: server name, room count, rcon password
// and each room's rules, bots and map list.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t ServerNameLength = 20;

extern std::string ServerName;    // at most 20 characters; empty by default
extern std::string RconPassword;  // empty: remote administration refused

// Server name and password back to empty.
void ResetServerSettingsFile();
// Creates the rooms and the server-wide settings from the file at path (a
// missing or unreadable file leaves the defaults), prints the start-up lines
// and loads each room's start map.
void ReadRoomSettings(const std::string& path);
// The same from the file's contents.
void ReadRoomSettingsText(const std::string& text);

// Command lines sent by players: votes, the map list, the rcon login and the
// administration commands behind "rcon".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Words of a command line, split at runs of spaces.
std::vector<std::string> SplitWords(const std::string& text);
// Words from index `from` on, joined by single spaces; empty when there are none.
std::string JoinWords(const std::vector<std::string>& words, size_t from);

// Handles one command line from the player in `slot`.
void HandleCommand(const std::string& text, uint8_t slot);
// Drops a player from the server; a human is also banned for `ticks`.
void KickOrBan(uint8_t slot, uint32_t ticks, uint8_t requester, const std::string& reason);

// Replies to one player: the bans in force, and the map list of the player's room.
// Both lists are cut to what fits one datagram, with the count telling how many follow.
void SendBanList(uint8_t slot);
void SendMapList(uint8_t slot);

// LAN discovery, the client's side: while the search is on, the first server
// advertisement heard becomes the server and its room list is asked for.
#pragma once
#include <cstdint>

// The menu's "Search for local server" switch; off at start-up.
extern bool SearchLocalServer;

// An advertisement from address:port (both as the UDP layer keeps them).
void OnAdvert(uint32_t address, uint16_t port);

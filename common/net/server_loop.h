// The server's network loop: receiving and dispatching datagrams, sending updates.
#pragma once

// Tables derived once at start-up from the weapon and ammunition tables.
void DeriveStartupTables();
// Receives and handles every waiting datagram.
void ServerReceive();
// Pings, one update per room to each due client, the LAN advertisement.
void ServerSend();

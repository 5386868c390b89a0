// The server's network loop: receiving and dispatching datagrams, sending updates,
// pings and the LAN advertisement.
#pragma once
#include <cstdint>

struct TPlayer;

// Tables derived once at start-up from the weapon and ammunition tables.
void DeriveStartupTables();
// Receives and handles every waiting datagram (after ageing the bans).
void ServerReceive();
// Pings, one update per room to each due client, the LAN advertisement.
void ServerSend();
// Handles the one datagram in the packet buffer, as the receive step does.
void HandleDatagram();
// A slot that holds a connected human (a client of the network loop).
bool IsConnectedHuman(const TPlayer& p);
// The connected human player at this address and port (its idle count restarts); 0 when none.
uint8_t FindClient(uint32_t address, uint16_t port);
// The LAN advertisement: one byte to the broadcast address every 121 ticks.
extern int16_t AdvertDelay;
void Advertise();
// Forgets the loop's own state (advert delay, throttles) for a clean start.
void ResetServerLoop();

// Chat flood rule: true when a line from this player is accepted now (and charged).
bool AcceptChatLine(uint8_t slot);
// The acknowledgement rule of the log cursor for an input datagram.
void AcknowledgeLog(uint8_t slot, uint16_t ack);

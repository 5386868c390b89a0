// The world update (MsgUpdate) of one room: the section encoders, shared by the
// server's updates and the demo recorder, and the client-side decoder ApplyUpdate.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/sim/world.h"

// Ticks after a shot during which a player shows as firing, per weapon.
extern uint8_t FireShowThreshold[WeaponCount];
void DeriveFireShowThreshold();

uint16_t QuantPos1000(float v);
uint16_t QuantPos500(float v);
uint16_t QuantAngle90(float v);
float DequantPos1000(uint16_t v);
float DequantPos500(uint16_t v);
float DequantAngle90(uint16_t v);

// Wire state 0..5 (free, spectator, dead, alive, alive and firing, dead and gibbed).
uint8_t WireState(const TPlayer& p);
uint8_t MakeStatusByte(const TPlayer& p);

// Slots of the room with State >= psSpectator, at most 255.
uint8_t OccupiedSlotCount(const TRoom& room);

// The shared part of MsgUpdate (id to the player blocks). Returns the packet
// offset of the recipient byte, patched per recipient with PatchRecipient.
int32_t PutUpdateShared(const TRoom& room);
void PatchRecipient(int32_t offset, uint8_t slot);
// The per-recipient tail: own block, details entry, log, missiles, items.
void PutUpdateTail(const TRoom& room, TPlayer& recipient);

// Armour, ammunition 1..5 and weapon bits of the recipient.
void PutOwnBlock(const TPlayer& p, FILE* f = nullptr);
// One player's name, ping and frags; advances the rotating cursor.
void PutDetailsEntry(const TRoom& room, uint8_t& cursor, FILE* f = nullptr);
// Room log lines from cursor on. With wait given and above 0, or nothing new, a single 0.
// A packet batch holds only the oldest lines that fit in budget bytes, then the count
// after them; a file batch advances cursor. wait is reloaded with waitTicks after a batch.
// A negative budget means the room left in the packet (no limit for a file).
void PutLogSection(const TRoom& room, uint16_t& cursor, uint16_t* wait, FILE* f = nullptr,
                   uint16_t waitTicks = 0, int32_t budget = -1);
// Presence bits of 32 items (packet, after the cursor) or 8 items (file).
void PutItemSection(const TRoom& room, uint16_t& cursor, FILE* f = nullptr);
// Every active missile in slots 0..254.
void PutMissileSection(const TRoom& room, FILE* f = nullptr);
// Bytes the missile and item sections will take in a packet.
int32_t MissileSectionSize(const TRoom& room);
int32_t ItemSectionSize(const TRoom& room);

// What the decoder needs from the program that uses it; every hook may be null.
struct TUpdateHooks {
  // Moves a slot to a state without announcement (client: its SetPlayerState).
  // Null: the state is stored as it is.
  void (*SetState)(TPlayer& p, uint8_t state);
  // The own player's position arrived (the client's echo check and drawn position).
  // Null: the drawn position follows the server's.
  void (*OwnPosition)(TPlayer& p, uint8_t stateBefore, uint8_t weaponBefore);
  // One room log line (client: AddLogMessage).
  void (*LogLine)(TRoom& room, uint8_t color, const std::string& text);
  // A player's frags rose (the follow-the-killer spectator mode).
  void (*FragsRose)(uint8_t slot);
  // A missile slot was emptied (its effects go with it).
  void (*MissileGone)(TRoom& room, int index);
};

struct TUpdateResult {
  bool complete = false;  // decoded to its end without a corrupt field
  uint8_t ownSlot = 0;    // the recipient slot (field 8); 0 when not reached
};

// Decodes a MsgUpdate whose id byte has been read already, into room and Players.
TUpdateResult ApplyUpdate(TRoom& room, const TUpdateHooks& hooks);

// Section readers, from the packet or a demo file (playback).
// Log section: lines new to the client only, so a repeated batch is not shown twice.
void GetLogSection(TRoom& room, FILE* f, const TUpdateHooks& hooks);
// Items: a packet section carries its cursor; a file section uses and advances cursor.
void GetItemSection(TRoom& room, FILE* f, uint16_t& fileCursor);
// Missiles: false when a missile index of 255 (corrupt data) was met.
bool GetMissileSection(TRoom& room, FILE* f, const TUpdateHooks& hooks);
// Empties a client missile slot.
void ClearMissile(TRoom& room, int index, const TUpdateHooks& hooks);

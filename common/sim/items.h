// The item table, placing items, picking them up and their respawn timers.
#pragma once
#include "common/sim/world.h"

constexpr float PickupDistance = 0.45f;

// Whether a map character makes an item.
bool IsItemLetter(char letter);
// Appends the item of a map character at the centre of (column, row);
// characters that make no item are ignored.
void AddItem(TRoom& room, int column, int row, char letter);
// Gives ammunition (times multiplier), health and armor within the limits;
// true when anything changed.
bool GiveItem(TPlayer& p, const TItem& item, int multiplier);
// A living player takes what lies under him.
void PickUpItems(TPlayer& p);
// Counts down the timers of taken items (only with item respawn).
void ItemsTick(TRoom& room);
// Every item present again.
void ResetItems(TRoom& room);

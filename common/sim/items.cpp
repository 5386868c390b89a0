/*
 * Turns item letters of a map into room items and hands their contents to players who walk over
 * them. AddItem copies a row of the kind table into a room item, and PickUpItems lets PickUp
 * decide from the room's respawn and weapon-stay flags how much is given and whether the item
 * disappears. A taken item gets Timer = RespawnTime. ItemsTick counts that down only under item
 * respawn, and ResetItems brings every item back at once.
 */
#include "common/sim/items.h"

#include <cmath>

#include "common/hooks.h"

namespace {
struct TItemKind {
  char Letter;
  uint8_t Weapons;
  uint8_t AmmoType;
  int16_t Ammo;
  int16_t Health;
  int16_t Armor;
  uint16_t RespawnTime;
  uint8_t Sprite;
};

constexpr TItemKind ItemKinds[] = {
    {'0', 0, 0, 0, 0, 50, 1800, 0},   {'1', 4, 1, 15, 0, 0, 600, 1},
    {'2', 8, 1, 30, 0, 0, 1200, 2},   {'3', 0, 1, 5, 0, 0, 600, 3},
    {'4', 0, 1, 50, 0, 0, 1200, 4},   {'5', 0, 0, 0, 5, 0, 600, 5},
    {'6', 0, 0, 0, 10, 0, 900, 6},    {'7', 0, 0, 0, 20, 0, 1200, 7},
    {'8', 0, 0, 0, 100, 50, 1800, 8}, {'9', 16, 2, 5, 0, 0, 600, 9},
    {':', 32, 3, 30, 0, 0, 1200, 10}, {'=', 64, 4, 4, 0, 0, 1200, 11},
    {'+', 128, 5, 3, 0, 0, 1800, 12}, {'%', 0, 2, 5, 0, 0, 600, 13},
    {'$', 0, 3, 30, 0, 0, 1200, 14},  {'*', 0, 4, 5, 0, 0, 1200, 15},
    {'(', 0, 5, 3, 0, 0, 1800, 16},
};

const TItemKind* FindKind(char letter) {
  for (const TItemKind& k : ItemKinds)
    if (k.Letter == letter) return &k;
  return nullptr;
}

// Adds amount up to limit when something is missing; true when it changed.
bool GiveUpTo(int16_t& have, int amount, int16_t limit) {
  // For example have 90, amount 20, limit 100 gives 100 and true. Have 100 gives false, and a zero
  // amount, as for an item without that ammunition, never counts as a change.
  if (amount <= 0 || have >= limit) return false;
  int sum = have + amount;
  have = int16_t(sum < limit ? sum : limit);
  return true;
}

// Returns the highest weapon index whose bit is set, so auto-switch picks the best weapon the item
// brings; 0 when no bit matches.
int HighestWeapon(uint8_t bits) {
  for (int w = WeaponCount - 1; w >= 0; w--)
    if (bits & Weapons[w].Bit) return w;
  return 0;
}

void TakeItem(TItem& item) {
  item.Timer = item.RespawnTime;
}

void PickUp(TPlayer& p, TItem& item, bool respawn, bool weaponStay) {
  // Without item respawn a taken item stays gone, so it gives four times its ammunition; a weapon
  // that stays in place gives twice. usedUp is false under weapon stay and without respawn, so in
  // both cases weapon items are never taken.
  int m = !respawn ? 4 : (weaponStay && item.Weapons ? 2 : 1);
  const bool usedUp = respawn && !weaponStay;
  if (!item.Weapons) {
    if (GiveItem(p, item, m)) TakeItem(item);
    return;
  }
  // A new weapon is always granted and its ammunition offered. An owned weapon only hands out
  // ammunition when the item would be used up, and it is then taken only if something was given.
  if (item.Weapons & ~p.Weapons) {
    p.Weapons = uint8_t(p.Weapons | item.Weapons);
    if (p.AutoSwitch) p.WantedWeapon = uint8_t(HighestWeapon(item.Weapons));
    if (usedUp) TakeItem(item);
    GiveItem(p, item, m);
    return;
  }
  if (usedUp && GiveItem(p, item, m)) TakeItem(item);
}
}  // namespace

bool IsItemLetter(char letter) {
  return FindKind(letter) != nullptr;
}

void AddItem(TRoom& room, int column, int row, char letter) {
  const TItemKind* k = FindKind(letter);
  if (!k) return;
  TItem item;
  item.Ammo[k->AmmoType] = k->Ammo;
  item.Health = k->Health;
  item.Armor = k->Armor;
  item.Weapons = k->Weapons;
  item.X = float(column) + 0.5f;
  item.Y = float(row) + 0.5f;
  item.RespawnTime = k->RespawnTime;
  item.Letter = letter;
  if (Hooks.isClient) item.Sprite = k->Sprite;
  room.Items.push_back(item);
  room.ItemCount = uint16_t(room.Items.size());
}

bool GiveItem(TPlayer& p, const TItem& item, int multiplier) {
  bool given = false;
  for (int t = 0; t < AmmoTypes; t++)
    given |= GiveUpTo(p.Ammo[t], item.Ammo[t] * multiplier, AmmoMax[t]);
  given |= GiveUpTo(p.Health, item.Health, 100);
  given |= GiveUpTo(p.Armor, item.Armor, 100);
  return given;
}

void PickUpItems(TPlayer& p) {
  if (!p.Room || p.State != psAlive) return;
  TRoom& room = *p.Room;
  if (RoomHasFlag(room, rfInstagib)) return;
  const bool respawn = RoomHasFlag(room, rfItemRespawn);
  const bool weaponStay = RoomHasFlag(room, rfWeaponStay);
  for (TItem& item : room.Items) {
    if (item.Timer > 0) continue;
    // A square test, not a circle: a player near several items picks up each of them in the same
    // call.
    if (!(std::fabs(p.X - item.X) < PickupDistance && std::fabs(p.Y - item.Y) < PickupDistance))
      continue;
    PickUp(p, item, respawn, weaponStay);
  }
}

void ItemsTick(TRoom& room) {
  if (!RoomHasFlag(room, rfItemRespawn)) return;
  for (TItem& item : room.Items)
    if (item.Timer > 0) item.Timer--;
}

void ResetItems(TRoom& room) {
  for (TItem& item : room.Items) item.Timer = 0;
}

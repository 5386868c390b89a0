/*
 * Checks how items are picked up and come back. Each test builds a walled box with item letters,
 * places a player and runs the simulation through the arena helpers. An item counts as taken while
 * its Timer is above zero, and the room flags decide whether it is taken and whether the Timer
 * ever runs down. The pickup table pairs a setup hook, run while the player is out of reach, with
 * a check hook, run after the pickup tick.
 */
#include "common/sim/items.h"

#include <gtest/gtest.h>

#include <functional>

#include "sim_arena.h"

namespace {

// A box with one item at cell (3, 3), i.e. at (3.5, 3.5).
TRoom& RoomWithItem(char letter, uint32_t flags) {
  std::vector<std::string> rows = arena::Box(12);
  // Strings are indexed from zero while cells count from one, so rows[2][2] is the cell named in
  // the comment above.
  rows[2][2] = letter;
  return arena::SetUp(rows, flags);
}

// One pickup scenario: what labels failures, before adjusts the player while out of reach, check
// inspects the player after the pickup tick, and taken is compared with whether the item's Timer
// started.
struct PickupCase {
  const char* what;
  char letter;
  uint32_t flags;
  std::function<void(TPlayer&)> before;
  std::function<void(const TPlayer&)> check;
  bool taken;
};

TEST(Items, PickupsFollowTheRoomFlags) {
  const uint32_t R = rfItemRespawn, W = rfWeaponStay;
  const PickupCase cases[] = {
      {"bullets fill up to the limit", '4', R, [](TPlayer& p) { p.Ammo[1] = 240; },
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[1], 250); }, true},
      {"full bullets take nothing", '4', R, [](TPlayer& p) { p.Ammo[1] = 250; },
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[1], 250); }, false},
      {"mega health on full health gives armor", '8', R, [](TPlayer&) {},
       [](const TPlayer& p) {
         EXPECT_EQ(p.Health, 100);
         EXPECT_EQ(p.Armor, 50);
       },
       true},
      {"small health on full health", '5', R, [](TPlayer&) {},
       [](const TPlayer& p) { EXPECT_EQ(p.Health, 100); }, false},
      {"health up to 100", '7', R, [](TPlayer& p) { p.Health = 90; },
       [](const TPlayer& p) { EXPECT_EQ(p.Health, 100); }, true},
      {"armor up to 100", '0', 0, [](TPlayer& p) { p.Armor = 70; },
       [](const TPlayer& p) { EXPECT_EQ(p.Armor, 100); }, true},
      {"without R ammunition counts four times", '3', 0, [](TPlayer&) {},
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[1], 60 + 20); }, true},
      {"R and W: a weapon already owned", '1', R | W, [](TPlayer& p) { p.Weapons |= 4; },
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[1], 20); }, false},
      {"R and W: a new weapon, twice its ammunition", '1', R | W, [](TPlayer&) {},
       [](const TPlayer& p) {
         EXPECT_TRUE(p.Weapons & 4);
         EXPECT_EQ(p.Ammo[1], 20 + 30);
       },
       false},
      {"R only: an owned weapon for its ammunition", '2', R, [](TPlayer& p) { p.Weapons |= 8; },
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[1], 20 + 30); }, true},
      {"R only: an owned weapon with full ammunition", '2', R,
       [](TPlayer& p) {
         p.Weapons |= 8;
         p.Ammo[1] = 250;
       },
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[1], 250); }, false},
      {"R only: a new weapon", '=', R, [](TPlayer&) {},
       [](const TPlayer& p) {
         EXPECT_TRUE(p.Weapons & 64);
         EXPECT_EQ(p.Ammo[4], 4);
         EXPECT_EQ(p.WantedWeapon, wpPistol) << "no automatic switch asked for";
       },
       true},
      {"no R: a new weapon stays with four times its ammunition", '9', 0, [](TPlayer&) {},
       [](const TPlayer& p) {
         EXPECT_TRUE(p.Weapons & 16);
         EXPECT_EQ(p.Ammo[2], 20);
       },
       false},
      {"no R: an owned weapon gives nothing", '9', 0, [](TPlayer& p) { p.Weapons |= 16; },
       [](const TPlayer& p) { EXPECT_EQ(p.Ammo[2], 0); }, false},
      {"instagib: nothing is ever taken", '8', rfInstagib | R, [](TPlayer& p) { p.Health = 1; },
       [](const TPlayer& p) { EXPECT_EQ(p.Health, 1); }, false},
  };
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets up a new room, and the assertion below makes sure no item from an earlier
    // case is still in it.
    TRoom& room = RoomWithItem(c.letter, c.flags);
    ASSERT_EQ(room.ItemCount, 1);
    // The player starts at (6.5, 6.5), out of reach, so before can change health, ammunition or
    // weapons without a pickup happening first.
    TPlayer& p = arena::AddPlayer("Ant", 6.5f, 6.5f, 0);
    c.before(p);
    p.X = p.Y = 3.5f + 0.44f;  // just within the pickup distance
    arena::Ticks(1);
    c.check(p);
    // A started Timer marks the item as taken. In the weapon-stay cases the player can still gain
    // from an item whose Timer stays at zero.
    EXPECT_EQ(room.Items[0].Timer > 0, c.taken);
  }
}

TEST(Items, TakenItemsComeBackOnlyWithRespawn) {
  for (bool respawn : {true, false}) {
    TRoom& room = RoomWithItem('2', respawn ? uint32_t(rfItemRespawn) : 0u);
    TPlayer& p = arena::AddPlayer("Ant", 3.5f, 3.5f, 0);
    p.Weapons |= 8;
    p.Ammo[1] = 0;
    arena::Ticks(1);
    p.X = 8.5f;  // step away so the returning item is not taken at once
    EXPECT_EQ(room.Items[0].Timer, respawn ? 1200 : 0) << "without R an owned weapon stays";
    if (!respawn) continue;
    // The Timer is set to 1200 when a respawning item is taken and drops by one each tick. After
    // 1199 more ticks it is still positive, and the 1200th brings the item back.
    arena::Ticks(1199);
    EXPECT_GT(room.Items[0].Timer, 0);
    arena::Ticks(1);
    EXPECT_EQ(room.Items[0].Timer, 0);
  }
  // Without rfItemRespawn a taken item keeps its Timer at 600 however long the room runs, and only
  // ResetItems clears it.
  TRoom& room = RoomWithItem('3', 0);
  arena::AddPlayer("Ant", 3.5f, 3.5f, 0);
  arena::Ticks(3000);
  EXPECT_EQ(room.Items[0].Timer, 600) << "without R a taken item stays away";
  ResetItems(room);
  EXPECT_EQ(room.Items[0].Timer, 0);
}

// An offset of 0.45 along X is not taken but 0.449 is. The pickup table takes items from 0.44 on
// both axes, about 0.62 away in a straight line, so each axis is compared on its own against a
// bound between 0.449 and 0.45.
TEST(Items, PickupDistanceIsStrict) {
  TRoom& room = RoomWithItem('7', rfItemRespawn);
  TPlayer& p = arena::AddPlayer("Ant", 3.5f + 0.45f, 3.5f, 0);
  p.Health = 50;
  arena::Ticks(1);
  EXPECT_EQ(p.Health, 50);
  p.X = 3.5f - 0.449f;
  arena::Ticks(1);
  EXPECT_EQ(p.Health, 70);
  EXPECT_EQ(room.Items[0].Timer, 1200);
}

// The pickup sets WantedWeapon at once, but Weapon changes only when the Cooldown of 3 has run
// out: still the pistol after one tick, the rifle after two more.
TEST(Items, AutoSwitchSelectsThePickedWeaponOnceTheCooldownAllows) {
  RoomWithItem('9', rfItemRespawn);
  TPlayer& p = arena::AddPlayer("Ant", 3.5f, 3.5f, 0);
  p.AutoSwitch = true;
  p.Cooldown = 3;
  arena::Ticks(1);
  EXPECT_EQ(p.WantedWeapon, wpRifle);
  EXPECT_EQ(p.Weapon, wpPistol);
  arena::Ticks(2);
  EXPECT_EQ(p.Weapon, wpRifle);
}

TEST(Items, TableOfItems) {
  TRoom& room = arena::SetUp({});
  const char letters[] = "0123456789:=+%$*(";
  // Item i goes to column i + 1 of row 2 and sits at the cell centre, so index 12 ('+') lands at
  // (13.5, 2.5).
  for (int i = 0; letters[i]; i++) AddItem(room, i + 1, 2, letters[i]);
  AddItem(room, 30, 2, 'x');  // not an item
  ASSERT_EQ(room.ItemCount, 17);
  const TItem& plus = room.Items[12];
  EXPECT_EQ(plus.Weapons, 128);
  EXPECT_EQ(plus.Ammo[5], 3);
  EXPECT_EQ(plus.RespawnTime, 1800);
  EXPECT_FLOAT_EQ(plus.X, 13.5f);
  EXPECT_FLOAT_EQ(plus.Y, 2.5f);
  EXPECT_EQ(room.Items[8].Health, 100);
  EXPECT_EQ(room.Items[8].Armor, 50);
  EXPECT_EQ(room.Items[15].Ammo[4], 5);
  EXPECT_EQ(room.Items[6].RespawnTime, 900);
  EXPECT_TRUE(IsItemLetter('('));
  EXPECT_FALSE(IsItemLetter('.'));
}

}  // namespace

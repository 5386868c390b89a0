#include "client/game_view.h"

#include <gtest/gtest.h>

#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "client/render/raycaster.h"
#include "client_reset.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/sim/maps.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

namespace {

class GameViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClientSession();
    ResetInput();
    ResetHooks();
    ResetRaycaster();
    InstallPlayHooks();
    Hooks.AddLogMessage = AddLogMessage;
    ResetGameView();
    LocalGameSettings = TLocalGameSettings{};
    ResetClientWorld();
  }
  void TearDown() override {
    BotmatchRunning = false;
    ResetHooks();
  }
  // A player of the client's room in the given state.
  TPlayer& Put(int slot, uint8_t state, int16_t frags = 0) {
    TPlayer& p = Players[slot];
    p.Room = &ClientRoom();
    p.State = state;
    p.Frags = frags;
    return p;
  }
};

TEST_F(GameViewTest, MoveTableGivesDirectionsAndCancelsOppositeKeys) {
  struct Case {
    int f, b, l, r, d;
  };
  const Case cases[] = {{0, 0, 0, 0, -1},  {1, 0, 0, 0, 0},   {1, 0, 0, 1, 45},  {0, 0, 0, 1, 90},
                        {0, 1, 0, 1, 135}, {0, 1, 0, 0, 180}, {0, 1, 1, 0, 225}, {0, 0, 1, 0, 270},
                        {1, 0, 1, 0, 315}, {1, 1, 0, 0, -1},  {1, 1, 0, 1, 90},  {1, 1, 1, 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(MoveTable[c.f][c.b][c.l][c.r], c.d);
}

TEST_F(GameViewTest, WeaponKeyWinsOverHeldAttackAndWaitingCommandsStay) {
  OwnSlot = ViewSlot = 2;
  Put(2, psAlive);
  ActionState[acAttack] = 5;
  ControlOwnPlayer();
  EXPECT_EQ(PendingCommand, 13);
  PendingCommand = 0;
  ActionState[acWeapon0 + 2] = 1;
  ControlOwnPlayer();
  EXPECT_EQ(PendingCommand, 3);
  // A command not yet sent is not replaced.
  ActionState[acWeapon0 + 2] = 0;
  ActionState[acNextWeapon] = 1;
  ControlOwnPlayer();
  EXPECT_EQ(PendingCommand, 3);
  // Between matches nothing is chosen.
  PendingCommand = 0;
  ClientRoom().ResetTimer = 10;
  ControlOwnPlayer();
  EXPECT_EQ(PendingCommand, 0);
}

TEST_F(GameViewTest, SpectatorCyclesThroughPlayersInTheGame) {
  OwnSlot = ViewSlot = 2;
  Put(2, psSpectator);
  Put(3, psAlive);
  Put(5, psSpectator);
  Put(7, psDead);
  const uint8_t forward[] = {3, 7, 2, 3};
  for (uint8_t expect : forward) {
    CycleViewed(true);
    EXPECT_EQ(ViewSlot, expect);
  }
  CycleViewed(false);
  EXPECT_EQ(ViewSlot, 2);
  CycleViewed(false);
  EXPECT_EQ(ViewSlot, 7);
  // Nobody else plays: the view stays on the own slot.
  Players[3].State = Players[7].State = psSpectator;
  ViewSlot = 2;
  CycleViewed(true);
  EXPECT_EQ(ViewSlot, 2);
  // The wheel keys drive it from ControlOwnPlayer and end a follow mode.
  Players[3].State = psAlive;
  FollowMode = 2;
  ActionState[acNextWeapon] = 1;
  ControlOwnPlayer();
  EXPECT_EQ(ViewSlot, 3);
  EXPECT_EQ(FollowMode, 0);
}

TEST_F(GameViewTest, LeaderAndFollowModes) {
  EXPECT_EQ(LeaderSlot(9), 9);
  Put(4, psAlive, 3);
  Put(6, psDead, 3);
  Put(8, psSpectator, 10);
  EXPECT_EQ(LeaderSlot(0), 4);  // equal frags: the lower slot
  OwnSlot = ViewSlot = 2;
  Put(2, psSpectator);
  FollowMode = 2;
  ControlOwnPlayer();
  EXPECT_EQ(ViewSlot, 4);
  FollowMode = 1;
  LastScorerSlot = 6;
  ControlOwnPlayer();
  EXPECT_EQ(ViewSlot, 6);
  LastScorerSlot = 0;
  ControlOwnPlayer();
  EXPECT_EQ(FollowMode, 0);
  // Joining the game puts the view back on the own player.
  FollowMode = 1;
  Players[2].State = psAlive;
  ControlOwnPlayer();
  EXPECT_EQ(ViewSlot, 2);
  EXPECT_EQ(FollowMode, 0);
}

TEST_F(GameViewTest, RemotePlayersSinkWhenDeadAndReplayShots) {
  OwnSlot = 1;
  TPlayer& dead = Put(3, psDead);
  dead.Health = 40;
  dead.Angle = dead.DrawAngle = 100;
  UpdateRemotePlayers();
  EXPECT_EQ(dead.Health, -6);
  EXPECT_FLOAT_EQ(dead.DrawAngle, 98);
  for (int i = 0; i < 40; i++) UpdateRemotePlayers();
  EXPECT_LE(dead.Health, -128);
  EXPECT_GT(dead.Health, -128 - 6);
  const int16_t sunk = dead.Health;
  UpdateRemotePlayers();
  EXPECT_EQ(dead.Health, sunk);

  TPlayer& shooter = Put(4, 4);  // alive and just fired
  shooter.Weapon = wpPistol;
  shooter.Ammo[1] = 5;
  shooter.X = shooter.DrawX = 10;
  shooter.Y = shooter.DrawY = 10;
  const uint32_t tick = ClientTick;
  UpdateRemotePlayers();
  EXPECT_EQ(shooter.State, psAlive);
  EXPECT_GT(shooter.Cooldown, 0);  // the firing pose shows
  EXPECT_EQ(shooter.Ammo[1], 5);   // for show only
  EXPECT_EQ(ClientTick, tick + 1);
}

TEST_F(GameViewTest, CameraFollowsTheViewedPlayer) {
  OwnSlot = ViewSlot = 2;
  TPlayer& p = Put(2, psAlive);
  p.DrawX = 10;
  p.DrawY = 20;
  p.DrawAngle = 90;
  UpdateView();
  EXPECT_FLOAT_EQ(ViewX, 10);
  EXPECT_NEAR(CamY, 19.75f, 1e-5);
  EXPECT_NEAR(CamX, 10, 1e-5);
  NoAmmoDelay = 2;
  UpdateView();
  EXPECT_EQ(NoAmmoDelay, 1);
}

TEST_F(GameViewTest, LocalGameJoinsAtOnceWalksAndBotsPlay) {
  LocalGameSettings.BotsPerTeam[1] = 2;
  ASSERT_TRUE(StartLocalGame());
  ASSERT_TRUE(BotmatchRunning);
  ClientMode = cmGame;
  ASSERT_GT(OwnSlot, 0);
  TPlayer& me = Players[OwnSlot];
  EXPECT_EQ(me.State, psSpectator);
  EXPECT_EQ(ViewSlot, OwnSlot);
  // Join takes effect in the same frame as the key press.
  ActionState[acJoin] = 1;
  ControlOwnPlayer();
  ASSERT_EQ(me.State, psAlive);
  EXPECT_EQ(me.DrawX, me.X);
  EXPECT_EQ(PendingCommand, 0);
  ActionState[acJoin] = 0;
  // Walking moves the drawn and the simulated position together.
  const float x0 = me.DrawX, y0 = me.DrawY;
  ActionState[acForward] = 2;
  for (int turn = 0; turn < 4 && Dist(x0, y0, me.DrawX, me.DrawY) < 0.5f; turn++) {
    me.DrawAngle = float(turn * 90);
    for (int i = 0; i < 10; i++) {
      ControlOwnPlayer();
      LocalGameTick();
    }
  }
  EXPECT_GE(Dist(x0, y0, me.DrawX, me.DrawY), 0.5f);
  EXPECT_EQ(me.X, me.DrawX);
  ActionState[acForward] = 0;
  // Bots are topped up, join and move.
  int bots = 0;
  for (int i = 0; i < 600 && bots < 2; i++) {
    LocalGameTick();
    bots = 0;
    for (int s = 1; s < MaxSlots; s++) bots += Players[s].IsBot && Players[s].State >= psDead;
  }
  EXPECT_EQ(bots, 2);
  // A frag counted in the local game names the last scorer.
  for (int s = 1; s < MaxSlots; s++)
    if (Players[s].IsBot && Players[s].State >= psDead) {
      Players[s].Frags++;
      LocalPlayerTick(Players[s]);
      EXPECT_EQ(LastScorerSlot, s);
      break;
    }
  // Stopping the game: the next toggle resets the world.
  ToggleLocalGame();
  EXPECT_FALSE(BotmatchRunning);
  EXPECT_EQ(OwnSlot, 0);
}

}  // namespace

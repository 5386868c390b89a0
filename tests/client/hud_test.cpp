// The HUD: geometry by window size and HUD scale, the per-tick view update
// (flashes, pickup sounds, grin), face pictures, hint and vote lines, the
// clock text and the scoreboard order, drawn through SDL's software renderer.
#include "client/render/hud.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/message_log.h"
#include "client/render/draw.h"
#include "client/render/scoreboard.h"
#include "client/render/video.h"
#include "client_reset.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/sim/world.h"

namespace {

// Names passed to the listener-sound hook, in call order, so a test can compare the exact sequence
// of pickup sounds.
std::vector<std::string> SoundsPlayed;

void RecordSound(const char* name) {
  SoundsPlayed.push_back(name);
}

// SetUp points every slot at the client room, renders into an 800x600 RGBA surface through SDL's
// software renderer and lays out at 100 percent; TearDown frees the renderer before the surface it
// draws into.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClientShell();
    ResetSession();
    ResetGameView();
    ResetHud();
    InstallHudHooks();
    ClientHooks.PlayListenerSound = RecordSound;
    SoundsPlayed.clear();
    for (int i = 0; i < MaxSlots; i++) {
      Players[i].Slot = uint8_t(i);
      Players[i].Room = &ClientRoom();
    }
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGBA32);
    Renderer = SDL_CreateSoftwareRenderer(target_);
    SetupPalette();
    Layout(800, 600, 100);
  }
  void TearDown() override {
    SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
    SDL_FreeSurface(target_);
    ResetVideoState();
    ResetClientHooks();
  }
  void Layout(int w, int h, int pct) {
    VidW = int16_t(w);
    VidH = int16_t(h);
    HudScalePct = uint8_t(pct);
    CharW = 8;
    CharH = 8;
    LineH = 10;
    LayoutScreen();  // calls LayoutHud through the hook
  }
  // Red, green, blue of the rendered pixel.
  std::vector<int> Pixel(int x, int y) {
    // The renderer may batch draw calls, so they are flushed before the surface is read.
    SDL_RenderFlush(Renderer);
    // SDL_PIXELFORMAT_RGBA32 keeps red, green, blue and alpha as bytes in that order, 4 per pixel,
    // and pitch is the byte length of one row.
    const uint8_t* p = static_cast<const uint8_t*>(target_->pixels) + y * target_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  TPlayer& Alive(uint8_t slot) {
    TPlayer& p = Players[slot];
    p.State = psAlive;
    p.Health = 100;
    p.Weapons = 3;
    p.Weapon = 1;
    return p;
  }
  SDL_Surface* target_ = nullptr;
};

// At 100 percent the 800-pixel panel has scale 2.5 and HudTop = 600 - 80 = 520; at 50 percent the
// scale is 1.25 and the 400-pixel panel is centred at (800 - 400) / 2 = 200. Positions are
// truncated: NumberY = 560 + 14 * 1.25 = 577.5 becomes 577.
TEST_F(HudTest, GeometryAtFullAndHalfScale) {
  const THudLayout& L = HudLayout;
  EXPECT_FLOAT_EQ(HudScale, 2.5f);
  EXPECT_EQ(HudPanelW, 800);
  EXPECT_EQ(HudPanelH, 80);
  EXPECT_EQ(HudPanelX, 0);
  EXPECT_EQ(HudTop, 520);
  EXPECT_EQ(L.NumberY, 555);
  EXPECT_EQ(L.FragsX, 100);
  EXPECT_EQ(L.HealthX, 200);
  EXPECT_EQ(L.ArmorX, 320);
  EXPECT_EQ(L.FaceX, 365);
  EXPECT_EQ(L.FaceY, 526);
  EXPECT_EQ(L.AmmoX, 532);
  EXPECT_EQ(L.TeamIconX, 595);
  EXPECT_EQ(L.TeamIconY, 555);
  EXPECT_EQ(L.WeaponListX, 655);
  EXPECT_EQ(L.WeaponListY, 530);
  EXPECT_EQ(L.WeaponIconX, 665);
  EXPECT_EQ(L.WeaponIconY, 542);
  EXPECT_EQ(L.SmallStep, 18);
  EXPECT_FLOAT_EQ(L.NumScaleX, 3.25f);
  EXPECT_FLOAT_EQ(L.NumScaleY, 4.75f);
  EXPECT_EQ(L.HintRowY[0], 460);
  EXPECT_EQ(L.HintRowY[2], 500);
  EXPECT_EQ(L.ChatLineY, 512);
  EXPECT_EQ(L.ScoreboardBottom, 452);
  EXPECT_EQ(ScoreColumns.Pitch, 312);

  Layout(800, 600, 50);
  EXPECT_FLOAT_EQ(HudScale, 1.25f);
  EXPECT_EQ(HudPanelW, 400);
  EXPECT_EQ(HudPanelH, 40);
  EXPECT_EQ(HudPanelX, 200);
  EXPECT_EQ(HudTop, 560);
  EXPECT_EQ(L.FragsX, 250);
  EXPECT_EQ(L.NumberY, 577);
  EXPECT_EQ(L.FaceX, 382);
  EXPECT_EQ(L.FaceY, 563);
  EXPECT_EQ(L.AmmoX, 466);
  EXPECT_EQ(L.SmallStep, 9);
}

// Only at half scale do dark-blue strips fill the rows from HudTop down on both sides of the
// panel, x 0..199 and 600..799, while row 559 above them stays black.
TEST_F(HudTest, SideStripsOnlyWhenThePanelIsNarrower) {
  ClearScreen(ColBlack);
  DrawHud();
  EXPECT_EQ(Pixel(100, 580), (std::vector<int>{0, 0, 0}));
  Layout(800, 600, 50);
  ClearScreen(ColBlack);
  DrawHud();
  EXPECT_EQ(Pixel(0, 560), (std::vector<int>{0, 0, 128}));
  EXPECT_EQ(Pixel(199, 599), (std::vector<int>{0, 0, 128}));
  EXPECT_EQ(Pixel(600, 580), (std::vector<int>{0, 0, 128}));
  EXPECT_EQ(Pixel(799, 560), (std::vector<int>{0, 0, 128}));
  EXPECT_EQ(Pixel(100, 559), (std::vector<int>{0, 0, 0}));
}

TEST_F(HudTest, DamageFlashFadesPerDrawnFrame) {
  OwnSlot = ViewSlot = 1;
  TPlayer& p = Alive(1);
  UpdateViewHud(p);
  EXPECT_EQ(HudView.FlashTicks, 0);
  p.Health = 80;
  UpdateViewHud(p);
  // A 20-point loss gives 40 flash ticks and FlashAlpha(40) = 120, three alpha steps per tick;
  // DrawHud spends one tick per drawn frame, leaving 39 and alpha 117.
  EXPECT_EQ(HudView.FlashTicks, 40);
  EXPECT_EQ(FlashAlpha(HudView.FlashTicks), 120);
  EXPECT_EQ(HudView.FlashColor.R, 255);
  ClearScreen(ColBlack);
  DrawHud();
  EXPECT_EQ(HudView.FlashTicks, 39);
  const std::vector<int> px = Pixel(10, 10);
  EXPECT_NEAR(px[0], 120, 1);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(FlashAlpha(HudView.FlashTicks), 117);
  // A big loss is capped; the flash never exceeds full alpha.
  p.Health = 0;
  UpdateViewHud(p);
  // A loss of 100 would give 200 ticks but is capped at 75, and FlashAlpha of 100 ticks would be
  // 300, capped at 255.
  EXPECT_EQ(HudView.FlashTicks, 75);
  EXPECT_EQ(FlashAlpha(100), 255);
  EXPECT_EQ(FlashAlpha(0), 0);
  // Dead: the flash follows how far health fell below zero.
  p.State = psDead;
  p.Health = -50;
  UpdateViewHud(p);
  EXPECT_EQ(HudView.FlashTicks, 50);
  p.Health = -300;
  UpdateViewHud(p);
  // Minus 300 stops at 128 ticks, and a spectator state clears the flash.
  EXPECT_EQ(HudView.FlashTicks, 128);
  p.State = psSpectator;
  UpdateViewHud(p);
  EXPECT_EQ(HudView.FlashTicks, 0);
}

TEST_F(HudTest, PickupsFlashAndPlaySounds) {
  OwnSlot = ViewSlot = 1;
  TPlayer& p = Alive(1);
  p.Health = 50;
  // The update before the change records the values; rises in health, armor and ammo then each
  // play their sound in that order and set a 30-tick flash.
  UpdateViewHud(p);
  p.Health = 75;
  p.Armor = 10;
  p.Ammo[2] = 5;
  UpdateViewHud(p);
  EXPECT_EQ(SoundsPlayed, (std::vector<std::string>{"snd_health", "snd_armor", "snd_ammo"}));
  EXPECT_EQ(HudView.FlashTicks, 30);
  EXPECT_EQ(HudView.FlashColor.R, 255);  // the last rise wins: yellow
  EXPECT_EQ(HudView.FlashColor.G, 255);
  EXPECT_EQ(HudView.FlashColor.B, 0);

  SoundsPlayed.clear();
  p.Weapons |= Weapons[wpPanzerfaust].Bit;
  UpdateViewHud(p);
  EXPECT_EQ(SoundsPlayed, std::vector<std::string>{"snd_chain"});
  // Gaining the panzerfaust plays snd_chain and starts a 59-tick grin that each further update
  // counts down to 0, while the rifle plays snd_weapon without a grin.
  EXPECT_EQ(HudView.GrinTicks, 59);
  EXPECT_EQ(FacePicture(p.Health, HudView.GrinTicks, 0, false), FacePictureGrin);
  for (int i = 0; i < 59; i++) UpdateViewHud(p);
  EXPECT_EQ(HudView.GrinTicks, 0);

  SoundsPlayed.clear();
  p.Weapons |= Weapons[wpRifle].Bit;
  UpdateViewHud(p);
  EXPECT_EQ(SoundsPlayed, std::vector<std::string>{"snd_weapon"});
  EXPECT_EQ(HudView.GrinTicks, 0);

  // Someone else's weapons make no sound; the own player's tesla shot flashes blue.
  ViewSlot = 2;
  TPlayer& q = Alive(2);
  UpdateViewHud(q);
  SoundsPlayed.clear();
  q.Weapons |= Weapons[wpChaingun].Bit;
  q.Weapon = wpTeslagun;
  q.Cooldown = 29;
  UpdateViewHud(q);
  EXPECT_TRUE(SoundsPlayed.empty());
  EXPECT_EQ(HudView.FlashTicks, 30);
  EXPECT_EQ(HudView.FlashColor.B, 255);
  EXPECT_EQ(HudView.FlashColor.R, 128);
}

// Above zero health picks a band of three pictures: 90 and up starts at 0, 75..89 at 3, and each
// lower 15 points raise the start by 3, so 15 gives 15 and 1..14 start at 18. The tick adds tick /
// 60 (179 gives 2); zero or less gives 21, 500 stays in the top band, and instagib draws 30 health
// as the top band.
TEST_F(HudTest, FacePictureBands) {
  struct Case {
    int16_t health;
    uint32_t tick;
    bool instagib;
    int picture;
  };
  const Case cases[] = {
      {100, 0, false, 0}, {100, 60, false, 1}, {100, 179, false, 2}, {90, 0, false, 0},
      {89, 0, false, 3},  {89, 120, false, 5}, {75, 0, false, 3},    {74, 0, false, 6},
      {15, 0, false, 15}, {14, 0, false, 18},  {14, 130, false, 20}, {1, 60, false, 19},
      {0, 0, false, 21},  {-40, 0, false, 21}, {30, 60, true, 1},    {500, 0, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FacePicture(c.health, 0, c.tick, c.instagib), c.picture) << c.health << " " << c.tick;
  // A running grin replaces every picture shown here except the dead one.
  EXPECT_EQ(FacePicture(0, 10, 0, false), FacePictureDead);
  EXPECT_EQ(FacePicture(50, 10, 0, false), FacePictureGrin);
}

TEST_F(HudTest, ClockAndVoteTexts) {
  // Minutes and seconds are padded to two digits, and 120 minutes keep all three.
  EXPECT_EQ(FormatClock(5, 7), "05:07");
  EXPECT_EQ(FormatClock(120, 0), "120:00");
  EXPECT_EQ(FormatClock(0, 59), "00:59");
  EXPECT_EQ(FormatClock(10, 10), "10:10");
  TRoom& room = ClientRoom();
  EXPECT_EQ(VoteLine(room), "");
  room.VoteTimer = 125;
  room.VoteCommand = "map";
  room.VoteArg = "dm2";
  // The seconds shown are VoteTimer / 60 truncated, so 125 gives 2 and 59 gives 0; an empty
  // argument leaves no trailing space.
  EXPECT_EQ(VoteLine(room), "VOTE: map dm2 (2)");
  room.VoteArg.clear();
  room.VoteCommand = "matchreset";
  room.VoteTimer = 59;
  EXPECT_EQ(VoteLine(room), "VOTE: matchreset (0)");
}

TEST_F(HudTest, HintsNameTheBoundKeysInQuotes) {
  InstallDefaultBindings();
  std::string rows[3];
  OwnSlot = ViewSlot = 1;
  Players[1].State = psSpectator;
  HintTexts(rows);
  EXPECT_EQ(rows[0], "");  // neither connected nor in a local game
  EXPECT_EQ(rows[1], "Use \"Mouse wheel down\"/\"Mouse wheel up\" to cycle players");

  BotmatchRunning = true;
  ClientRoom().MaxPlayers = 4;
  ClientRoom().PlayerCount = 2;
  ViewSlot = 3;
  Players[3].Name = "BOT[50] SS #1";
  FollowMode = 2;
  HintTexts(rows);
  // A local game with a free place shows the join key; FollowMode 2 labels the followed player as
  // leader and 1 as last killer.
  EXPECT_EQ(rows[0], "Spectator mode. To join the game press \"G\"");
  EXPECT_EQ(rows[2], "Following(leader) BOT[50] SS #1");
  ClientRoom().PlayerCount = 4;
  FollowMode = 1;
  HintTexts(rows);
  EXPECT_EQ(rows[0], "Spectator mode. Can`t join: room is full. ");
  EXPECT_EQ(rows[2], "Following(last killer) BOT[50] SS #1");

  Players[1].State = psDead;
  Players[1].Health = -10;
  ViewSlot = 1;
  HintTexts(rows);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "To respawn press \"Mouse left button\"");
  EXPECT_EQ(rows[2], "");
}

TEST_F(HudTest, ScoreboardOrders) {
  for (uint8_t s : {3, 7, 9, 12}) Players[s].State = psAlive;
  Players[5].State = psSpectator;
  Players[3].Frags = 4;
  Players[7].Frags = 2;
  Players[9].Frags = 4;
  Players[12].Frags = -1;
  // Players sort by frags, highest first; slots 3 and 9, tied at 4, come out as 9 then 3, and the
  // spectator in slot 5 is listed apart.
  EXPECT_EQ(ScoreboardOrder(), (std::vector<uint8_t>{9, 3, 7, 12}));
  EXPECT_EQ(SpectatorSlots(), std::vector<uint8_t>{5});

  TRoom& room = ClientRoom();
  const int16_t scores[4] = {0, 2, 2, 1};
  for (int t = 0; t < 4; t++) room.TeamScore[t] = scores[t];
  // Teams also sort by score, highest first, but the tie between teams 1 and 2 keeps the lower
  // number first.
  EXPECT_EQ(TeamOrder(room), (std::vector<uint8_t>{1, 2, 3, 0}));
}

TEST_F(HudTest, ScoreboardDrawsAFullRoom) {
  TRoom& room = ClientRoom();
  room.Flags = rfTeams;
  OwnSlot = ViewSlot = 1;
  for (int s = 1; s < MaxSlots; s++) {
    // Every third slot is a spectator and teams cycle 0..3, so a team board gets both sections
    // with long names.
    Players[s].State = s % 3 == 0 ? psSpectator : psAlive;
    Players[s].Name = "Player with a long name " + std::to_string(s);
    Players[s].Team = uint8_t(s % 4);
  }
  ClearScreen(ColBlack);
  DrawScoreboard();
  DrawHud();
  // The shaded board covers the view down to the chat line.
  EXPECT_EQ(Pixel(799, HudLayout.ChatLineY - 1), (std::vector<int>{0, 0, 0}));
}

}  // namespace

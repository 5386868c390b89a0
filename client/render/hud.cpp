/*
 * Draws the status panel beneath the view and the overlays above it, and turns changes in the
 * viewed player into screen flashes, grins and pickup sounds. LayoutHud turns HudScale and the
 * panel origin into the pixel positions in HudLayout, which every drawing step reads.
 * UpdateViewHud compares the player with the values it saved in HudView on its previous call, then
 * replaces them. DrawFlash fades the resulting flash by one tick per draw. The install function
 * puts these into the client's hooks.
 */
#include "client/render/hud.h"

#include <algorithm>
#include <cstdio>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/input.h"
#include "client/render/draw.h"
#include "client/render/scoreboard.h"
#include "client/render/video.h"
#include "common/net/client_session.h"
#include "common/sim/rooms.h"
#include "common/util.h"

THudLayout HudLayout;
THudView HudView;

namespace {

// Flash lengths in ticks. FlashAlpha gives 3 alpha per tick, so a pickup flash starts at 90, the
// longest damage flash at 225, and a death flash caps at 255.
constexpr int16_t PickupFlash = 30;
constexpr int16_t MaxDamageFlash = 75;
constexpr int16_t MaxDeathFlash = 128;
// Ticks the grinning face is kept after gaining a big weapon.
constexpr uint8_t GrinLength = 60;
// Frames without server data before the "Awaiting server..." line appears.
constexpr uint32_t AwaitFrames = 120;
constexpr uint8_t MapDownloadedPart = 7;
constexpr int MaxSlot = MaxSlots - 1;
// The HUD number font has no ';' glyph: its minus sign stands for "no value".
constexpr const char* NoValue = "---";
// Gaining any of these weapons triggers the grin and its own sound.
constexpr uint8_t BigWeaponBits = (1 << wpChaingun) | (1 << wpPanzerfaust) | (1 << wpTeslagun);

int16_t Trunc16(double v) {
  return int16_t(TruncInt(v));
}

// Only one flash exists at a time: a later call in the same update replaces the length and colour
// of an earlier one.
void Flash(int16_t ticks, uint8_t r, uint8_t g, uint8_t b) {
  HudView.FlashTicks = ticks;
  HudView.FlashColor.R = r;
  HudView.FlashColor.G = g;
  HudView.FlashColor.B = b;
}

void PlaySound(const char* name) {
  if (ClientHooks.PlayListenerSound) ClientHooks.PlayListenerSound(name);
}

// Each weapon has two frames, and index 1 is used while firing. Each frame is centred horizontally
// and bottom-aligned to the panel top, e.g. width 100 at scale 2 on VidW 640 gives x = 320 - 100 =
// 220.
void LayoutGunPositions(float s) {
  for (int n = 0; n < WeaponCount; n++)
    for (int m = 0; m < 2; m++) {
      const TImg& g = HudGun[n][m];
      HudGunPos[n][m].X = int16_t(VidW / 2 - RoundInt(double(g.W) * s) / 2);
      HudGunPos[n][m].Y = int16_t(HudTop - TruncInt(double(g.H) * s));
    }
}

// Pickups and damage while the viewed player stays alive.
void AliveChanges(const TPlayer& p) {
  THudView& v = HudView;
  // A damage flash lasts two ticks per lost health point, up to MaxDamageFlash, e.g. losing 20
  // gives 40 ticks.
  if (p.Health < v.PrevHealth)
    Flash(int16_t(std::min(int(MaxDamageFlash), 2 * (v.PrevHealth - p.Health))), 255, 0, 0);
  if (p.Health > v.PrevHealth) {
    Flash(PickupFlash, 0, 0, 255);
    PlaySound("snd_health");
  }
  if (p.Armor > v.PrevArmor) {
    Flash(PickupFlash, 0, 255, 0);
    PlaySound("snd_armor");
  }
  // Each ammo type that rose plays the sound and re-arms the flash.
  for (int t = 0; t < AmmoTypes; t++) {
    if (p.Ammo[t] <= v.PrevAmmo[t]) continue;
    Flash(PickupFlash, 255, 255, 0);
    PlaySound("snd_ammo");
  }
  // Weapon sounds play only for the own player, alive before and now. Any change to the weapon
  // bits that gains no big weapon plays snd_weapon.
  if (v.PrevHealth > 0 && p.Health > 0 && ViewSlot == OwnSlot && p.Weapons != v.PrevWeapons) {
    const uint8_t gained = uint8_t(p.Weapons & ~v.PrevWeapons);
    if (gained & BigWeaponBits) {
      HudView.GrinTicks = GrinLength;
      PlaySound("snd_chain");
    } else {
      PlaySound("snd_weapon");
    }
  }
  // Light-blue flash when the tesla gun's cooldown is one below its refire value.
  if (p.Weapon == wpTeslagun && p.Cooldown + 1 == Weapons[wpTeslagun].Refire)
    Flash(PickupFlash, 128, 128, 255);
}

// Full values (ammo, armor, weapon list) are shown only for the own player and bots; others get
// dashes.
bool IsOwnOrBot(const TPlayer& p) {
  return p.Slot == OwnSlot || p.IsBot;
}

void DrawWeaponList(const TPlayer& p) {
  const THudLayout& L = HudLayout;
  // Weapon numbers 1..WeaponCount: yellow for the held weapon, green for owned ones, dark grey
  // otherwise.
  for (int i = 0; i < WeaponCount; i++) {
    const TColor* c = &ColDarkGrey;
    if (i == p.Weapon)
      c = &ColYellow;
    else if (p.Weapons & Weapons[i].Bit)
      c = &ColGreen;
    DrawText(L.WeaponListX + i * L.SmallStep, L.WeaponListY, std::to_string(i + 1), L.SmallScale,
             alLeft, c, nullptr);
  }
}

void DrawWeapon(const TPlayer& p) {
  const THudLayout& L = HudLayout;
  const uint8_t w = p.Weapon;
  const uint8_t ammoType = Weapons[w].AmmoType;
  // Ammo type 0 shows the dashes.
  if (IsOwnOrBot(p) && ammoType >= 1 && ammoType < AmmoTypes)
    DrawHudNumber(L.AmmoX, L.NumberY, SmallIntToStr(p.Ammo[ammoType]), L.NumScaleX, L.NumScaleY);
  else
    DrawHudNumber(L.AmmoX, L.NumberY, NoValue, L.NumScaleX, L.NumScaleY);
  // Frame 1 is shown while the cooldown is above the weapon's fire frames.
  const int f = p.Cooldown > FireFrames[w] ? 1 : 0;
  DrawImg(HudGunPos[w][f].X, HudGunPos[w][f].Y, HudGun[w][f], nullptr, true, HudScale, HudScale);
  DrawImg(L.WeaponIconX, L.WeaponIconY, HudWeaponIcon[w], nullptr, true, HudScale, HudScale);
}

void DrawPanelValues(const TPlayer& p, const TRoom& room) {
  const THudLayout& L = HudLayout;
  const float s = HudScale;
  DrawHudNumber(L.FragsX, L.NumberY, SmallIntToStr(p.Frags), L.NumScaleX, L.NumScaleY);
  DrawImg(L.TeamIconX, L.TeamIconY, HudTeamIcon[p.Team % TeamCount], nullptr, true, s, s);
  // States from psAlive up count as alive for drawing the weapon and the weapon list.
  const bool alive = p.State >= psAlive;
  if (p.Weapon < WeaponCount && alive) DrawWeapon(p);
  // Health and armor are shown clamped to 0..100.
  const int16_t health = ClampInt16(0, p.Health, 100);
  DrawHudNumber(L.HealthX, L.NumberY, SmallIntToStr(health), L.NumScaleX, L.NumScaleY);
  if (IsOwnOrBot(p)) {
    const int16_t armor = ClampInt16(0, p.Armor, 100);
    DrawHudNumber(L.ArmorX, L.NumberY, SmallIntToStr(armor), L.NumScaleX, L.NumScaleY);
    if (alive) DrawWeaponList(p);
  } else {
    DrawHudNumber(L.ArmorX, L.NumberY, NoValue, L.NumScaleX, L.NumScaleY);
  }
  const int face =
      FacePicture(p.Health, HudView.GrinTicks, ClientTick, RoomHasFlag(room, rfInstagib));
  DrawImg(L.FaceX, L.FaceY, HudPic[face], nullptr, true, s, s);
}

void DrawFlash() {
  // Each draw lowers the tick count by one, so alpha falls by 3 per draw, e.g. 30 ticks go from 90
  // down to 3. Only the view above the panel is tinted.
  if (HudView.FlashTicks <= 0) return;
  TColor c = HudView.FlashColor;
  SetColor(c, c.R, c.G, c.B, FlashAlpha(HudView.FlashTicks));
  HudView.FlashTicks--;
  FillBox(0, 0, VidW, HudTop, c, blAlpha);
}

void DrawStatusLines(TRoom& room) {
  const uint8_t conn = ConnState;
  std::string status;
  // The awaiting line takes precedence over downloading; the download line needs ConnState 2 and
  // MapPartNext at most MapDownloadedPart.
  if (conn > 0 && FramesSinceServer > AwaitFrames)
    status = "Awaiting server...";
  else if (conn == 2 && MapPartNext <= MapDownloadedPart)
    status = "Downloading map...";
  if (!status.empty()) DrawText(VidW / 2, VidH / 2, status, 1.4f, alCenter, &ColWhite, nullptr);
  // Sudden death: the time limit is reached, no reset is pending, and FindLeader reports no
  // leader.
  const bool timeUp = room.TimeLimit != 0 && room.Minutes >= room.TimeLimit;
  if (timeUp && room.ResetTimer == 0 && !FindLeader(room))
    DrawText(VidW / 2, VidH / 10, "SUDDEN DEATH!", 2.0f, alCenter, &ColDarkRed, nullptr);
  const std::string vote = VoteLine(room);
  if (!vote.empty()) DrawText(VidW / 2, VidH / 6, vote, 1.4f, alCenter, &ColWhite, nullptr);
}

void DrawHints() {
  std::string rows[3];
  HintTexts(rows);
  for (int i = 0; i < 3; i++)
    if (!rows[i].empty())
      DrawText(VidW / 2, HudLayout.HintRowY[i], rows[i], 1.4f, alCenter, &ColWhite, &ColBlack);
}

void DrawDemoBar(const TRoom& room) {
  // Shown only for DemoWanted 2 with an open file of known size. The bar width is the read
  // position's share of the screen, e.g. position 500 of 1000 on VidW 640 gives 320; a negative
  // ftell result skips the bar.
  if (room.DemoWanted != 2 || !room.DemoFile || room.DemoSize == 0) return;
  const long pos = std::ftell(room.DemoFile);
  if (pos < 0) return;
  const int right = RoundInt(double(pos) * VidW / double(room.DemoSize));
  FillBox(0, VidH - CharH / 2, right, VidH, ColYellow, blNone);
}

std::string Quoted(uint8_t action) {
  return "\"" + BindingName(action) + "\"";
}

}  // namespace

void LayoutHud() {
  const double s = HudScale;
  const int16_t top = HudTop, px = HudPanelX;
  THudLayout& L = HudLayout;
  // All offsets are panel-relative positions multiplied by the scale. SmallStep is the weapon-list
  // digit spacing, e.g. scale 2 gives round(14.06) = 14.
  L.NumScaleX = float(1.3 * s);
  L.NumScaleY = float(1.9 * s);
  L.SmallScale = float(0.74 * s);
  L.SmallStep = int16_t(RoundInt(0.74 * s * 9.5));
  L.NumberY = int16_t(top + Trunc16(14 * s));
  L.FragsX = int16_t(px + Trunc16(40 * s));
  L.HealthX = int16_t(px + Trunc16(80 * s));
  L.ArmorX = int16_t(px + Trunc16(128 * s));
  L.FaceX = int16_t(px + Trunc16(146 * s));
  L.FaceY = int16_t(top + Trunc16(2 * s) + 1);
  L.AmmoX = int16_t(px + Trunc16(213 * s));
  L.TeamIconX = int16_t(px + Trunc16(238 * s));
  L.TeamIconY = int16_t(top + Trunc16(14 * s));
  L.WeaponListX = int16_t(px + Trunc16(262 * s));
  L.WeaponListY = int16_t(top + Trunc16(4 * s));
  L.WeaponIconX = int16_t(px + Trunc16(266 * s));
  L.WeaponIconY = int16_t(top + Trunc16(9 * s));
  // Hint rows sit 60, 40 and 20 pixels above the panel. The chat line sits one character height
  // above it, and the scoreboard ends six lines above the chat line.
  L.HintRowY[0] = int16_t(top - 60);
  L.HintRowY[1] = int16_t(top - 40);
  L.HintRowY[2] = int16_t(top - 20);
  L.ChatLineY = int16_t(top - CharH);
  L.ScoreboardBottom = int16_t(L.ChatLineY - 6 * LineH);
  LayoutGunPositions(HudScale);
  LayoutScoreColumns();
}

void UpdateViewHud(const TPlayer& p) {
  THudView& v = HudView;
  // Pickups and damage are compared only while the state is unchanged and above psDead, so a
  // respawn or other state change isn't read as a pickup. While dead, the red flash is re-armed on
  // every call with a length equal to the negative health, clamped to 0..MaxDeathFlash, e.g.
  // health -40 gives 40 ticks. Any other state clears the flash.
  if (p.State == v.PrevState && p.State > psDead)
    AliveChanges(p);
  else if (p.State == psDead)
    Flash(ClampInt16(0, int16_t(-p.Health), MaxDeathFlash), 255, 0, 0);
  else
    v.FlashTicks = 0;
  // Saved for the next call's comparison; GrinTicks counts down by one per call.
  v.PrevHealth = p.Health;
  v.PrevArmor = p.Armor;
  v.PrevWeapons = p.Weapons;
  for (int t = 0; t < AmmoTypes; t++) v.PrevAmmo[t] = p.Ammo[t];
  v.PrevState = p.State;
  if (v.GrinTicks > 0) v.GrinTicks--;
}

// Three alpha per tick, capped at 255: 30 gives 90 and 100 gives 255; zero or negative gives fully
// transparent.
uint8_t FlashAlpha(int16_t flashTicks) {
  if (flashTicks <= 0) return 0;
  return uint8_t(std::min(255, 3 * flashTicks));
}

int FacePicture(int16_t health, uint8_t grinTicks, uint32_t tick, bool instagib) {
  if (health <= 0) return FacePictureDead;
  if (grinTicks > 0) return FacePictureGrin;
  // look cycles through 0, 1 and 2, each lasting 60 ticks of a 180-tick cycle. Instagib always
  // uses the first row. Otherwise the row is 6 minus health / 15 clamped to 0..6, e.g. health 100
  // gives row 0 (pictures 0..2) and health 10 gives row 6 (pictures 18..20).
  const int look = int((tick % 180) / 60);
  if (instagib) return look;
  return look + 3 * (6 - std::clamp(health / 15, 0, 6));
}

// Clears all three rows first and fills none when OwnSlot is out of range. The join and respawn
// prompts need a connection or a running botmatch; the follow line needs a valid viewed slot other
// than the player's own.
void HintTexts(std::string rows[3]) {
  for (int i = 0; i < 3; i++) rows[i].clear();
  if (OwnSlot > MaxSlot) return;
  const TPlayer& me = Players[OwnSlot];
  const bool playing = ConnState > 0 || BotmatchRunning;
  if (me.State == psSpectator) {
    const TRoom& room = ClientRoom();
    if (playing && room.PlayerCount >= room.MaxPlayers)
      rows[0] = "Spectator mode. Can`t join: room is full. ";
    else if (playing)
      rows[0] = "Spectator mode. To join the game press " + Quoted(acJoin);
    rows[1] = "Use " + Quoted(acNextWeapon) + "/" + Quoted(acPrevWeapon) + " to cycle players";
    if (ViewSlot != OwnSlot && ViewSlot <= MaxSlot) {
      const char* prefix = FollowMode == 1   ? "Following(last killer) "
                           : FollowMode == 2 ? "Following(leader) "
                                             : "Following ";
      rows[2] = prefix + Players[ViewSlot].Name;
    }
  } else if (me.State == psDead && ViewSlot == OwnSlot && me.Health <= 0 && playing) {
    rows[1] = "To respawn press " + Quoted(acAttack);
  }
}

std::string VoteLine(const TRoom& room) {
  if (room.VoteTimer == 0) return "";
  std::string line = "VOTE: " + room.VoteCommand;
  if (!room.VoteArg.empty()) line += " " + room.VoteArg;
  // Shows the remaining vote time divided by 60, e.g. 250 shows 4; the whole line goes through
  // Cut255.
  return Cut255(line + " (" + std::to_string(room.VoteTimer / 60) + ")");
}

// Zero-pads values below 10, e.g. (5, 7) gives "05:07"; values of 100 or more give three digits.
std::string FormatClock(uint32_t minutes, uint32_t seconds) {
  auto two = [](uint32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(minutes) + ":" + two(seconds);
}

void DrawHud() {
  TRoom& room = ClientRoom();
  // When the panel doesn't start at the left edge, navy bars fill the space on both sides of it.
  if (HudPanelX > 0) {
    FillBox(0, HudTop, HudPanelX, VidH, ColNavy, blNone);
    FillBox(HudPanelX + HudPanelW, HudTop, VidW, VidH, ColNavy, blNone);
  }
  DrawImg(HudPanelX, HudTop, HudPanel, nullptr, false, HudScale, HudScale);
  // An out-of-range ViewSlot falls back to slot 0; values are drawn only for states above
  // psSpectator.
  const TPlayer& p = Players[ViewSlot <= MaxSlot ? ViewSlot : 0];
  if (p.State > psSpectator) DrawPanelValues(p, room);
  // The flash is drawn after the panel values but covers only the area above HudTop.
  DrawFlash();
  DrawStatusLines(room);
  DrawHints();
  DrawDemoBar(room);
  if (ShowTime)
    DrawText(VidW / 2, VidH - CharH, FormatClock(room.Minutes, room.Seconds), 1.0f, alCenter,
             &ColWhite, &ColBlack);
}

void InstallHudHooks() {
  ClientHooks.LayoutHud = LayoutHud;
  ClientHooks.RenderHud = DrawHud;
  ClientHooks.RenderScoreboard = DrawScoreboard;
  // UpdateViewHud is hooked through its own variable rather than ClientHooks.
  UpdateViewHudHook = UpdateViewHud;
}

// Value-initialises the layout and view state, clearing any flash, any grin and the saved previous
// values.
void ResetHud() {
  HudLayout = THudLayout{};
  HudView = THudView{};
}

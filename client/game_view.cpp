/*
 * Plays the game screen on the client. GameScreenInput sends keys to the chat line, the demo
 * controls or ControlOwnPlayer. ControlOwnPlayer picks the viewed slot, turns key presses into a
 * one-byte PendingCommand and moves the own player's drawn position through MoveTable. In a local
 * botmatch the command is applied at once; online it stays pending, and a hitscan or tesla shot is
 * shown early from the drawn position. UpdateRemotePlayers advances every occupied slot each tick,
 * UpdateView points the camera at the viewed slot, and InstallPlayHooks plugs these into the
 * shared Hooks and the ClientHooks table.
 */
#include "client/game_view.h"

#include <cmath>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/local_game.h"
#include "client/render/raycaster.h"
#include "common/demo/demo_read.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/sim/bots.h"
#include "common/sim/movement.h"
#include "common/sim/rooms.h"
#include "common/sim/weapons.h"
#include "common/sim/world.h"

// Command byte: 0 none, 1..WeaponCount selects a weapon, 10 next weapon, 11 previous weapon, 12
// join, 13 fire. A new command is chosen only while this is 0.
uint8_t PendingCommand = 0;
// Frames left before the empty-weapon click may sound again; it counts down in UpdateView.
int16_t NoAmmoDelay = 0;
uint8_t LastScorerSlot = 0;
bool DemoPaused = false;
int16_t DemoSkip = 0;
// Indexed by held forward, backward, strafe left and strafe right (each 0 or 1); each entry is a
// direction in degrees relative to the view, or -1 for no movement.
int16_t MoveTable[2][2][2][2];
// 0 means manual viewing, 1 follows LastScorerSlot and 2 follows the frag leader; any manual
// cycling sets it back to 0.
uint8_t FollowMode = 0;
void (*ChatLineInputHook)() = nullptr;
void (*ChatKeysHook)() = nullptr;
void (*UpdateViewHudHook)(const TPlayer& viewed) = nullptr;

namespace {

constexpr int MaxSlot = MaxSlots - 1;
constexpr uint8_t CmdJoin = 12;
constexpr uint8_t CmdFire = 13;

bool DemoPlaying() {
  return ClientRoom().DemoWanted == 2;
}

bool ShownAtOnce(const TPlayer& p) {
  // The weapon index is masked to 0..7 before the table lookup.
  const uint8_t kind = Weapons[p.Weapon & 7].Kind;
  return kind == wkHitscan || kind == wkTesla;
}

// Later checks override earlier ones: a weapon number key beats next or previous weapon, which
// beat a held attack. Fire needs only a held key, while the others need a fresh press.
uint8_t ChooseCommand(TPlayer& p) {
  uint8_t cmd = 0;
  if (Held(acAttack)) cmd = CmdFire;
  if (JustPressed(acNextWeapon)) cmd = 10;
  if (JustPressed(acPrevWeapon)) cmd = 11;
  for (int w = 0; w < WeaponCount; w++)
    if (JustPressed(uint8_t(acWeapon0 + w))) cmd = uint8_t(w + 1);
  (void)p;
  return cmd;
}

// Players who are in play always watch their own slot and stop following. Only spectators choose:
// the next and previous weapon keys cycle the view, otherwise the follow target is taken. A target
// of 0 or out of range ends following, and a target in game becomes the view. A target that has
// left the game while being watched moves the view on.
void ChooseView(TPlayer& p) {
  if (p.State == psFree) return;
  if (p.State > psSpectator) {
    ViewSlot = OwnSlot;
    FollowMode = 0;
    return;
  }
  if (JustPressed(acNextWeapon)) {
    CycleViewed(true);
  } else if (JustPressed(acPrevWeapon)) {
    CycleViewed(false);
  } else if (FollowMode == 1 || FollowMode == 2) {
    const uint8_t target = FollowMode == 1 ? LastScorerSlot : LeaderSlot(ViewSlot);
    if (target == 0 || target > MaxSlot) {
      FollowMode = 0;
    } else if (InGame(Players[target])) {
      ViewSlot = target;
    } else if (target == ViewSlot) {
      CycleViewed(true);
    }
  }
}

void EmptyWeaponClick(const TPlayer& p) {
  // Sounds only for a living player with fire pending, no click delay and no cooldown, when the
  // ammo of the weapon's type is below its per-shot cost. The sound plays at the camera position,
  // then 30 frames pass before the next click.
  if (p.State < psAlive || PendingCommand != CmdFire || NoAmmoDelay != 0 || p.Cooldown != 0) return;
  const TWeaponInfo& w = Weapons[p.Weapon & 7];
  if (p.Ammo[w.AmmoType % AmmoTypes] >= w.AmmoPerShot) return;
  NoAmmoDelay = 30;
  if (p.Room && Hooks.Sound) Hooks.Sound(*p.Room, hsNoAmmo, ViewX, ViewY, 0);
}

// PlayerCommand works on X, Y and Angle, so the drawn, predicted position is copied in first and
// copied back afterwards to keep both equal. The command is then cleared because it has been used.
void ApplyLocalCommand(TPlayer& p) {
  p.X = p.DrawX;
  p.Y = p.DrawY;
  p.Angle = p.DrawAngle;
  p.AutoSwitch = WeaponSwitch;
  PlayerCommand(p, PendingCommand);
  p.DrawX = p.X;
  p.DrawY = p.Y;
  p.DrawAngle = p.Angle;
  PendingCommand = 0;
}

// Online, a hitscan or tesla shot is shown at once from the predicted
// position; the command still goes to the server, in this very frame.
void ShowOwnShot(TPlayer& p) {
  if (!WeaponAntilag || p.State < psAlive || p.Cooldown != 0 || PendingCommand != CmdFire ||
      !ShownAtOnce(p))
    return;
  // The server-side position is saved and restored around FireRequest, so the early shot starts
  // from where the player is drawn without moving the simulated player.
  const float x = p.X, y = p.Y, a = p.Angle;
  p.X = p.DrawX;
  p.Y = p.DrawY;
  p.Angle = p.DrawAngle;
  FireRequest(p, true);
  p.X = x;
  p.Y = y;
  p.Angle = a;
  SendToggle = 0;
}

void RemotePlayerTick(TPlayer& p) {
  // Smoothing is turned off during a local botmatch.
  SmoothOthers(p, OwnSlot, SmoothMovement && !BotmatchRunning, p.State > psAlive);
  if (p.Cooldown > 0) p.Cooldown--;
  if (p.FireDelay > 0) p.FireDelay--;
  if (p.ShockTimer > 0) p.ShockTimer--;
  // A state above psAlive marks a decoded shot. The state is set to alive before FireWeapon so the
  // shot is fired as a living player, and it stays alive afterwards. The own hitscan or tesla shot
  // is skipped under antilag because ShowOwnShot already showed it.
  if (p.State > psAlive) {
    const bool shownAlready = p.Slot == OwnSlot && WeaponAntilag && ShownAtOnce(p);
    if (!shownAlready) {
      // The decoded shot is replayed for show: from the server's position.
      p.State = psAlive;
      FireWeapon(p, true);
    }
    p.State = psAlive;
  } else if (p.State == psDead) {
    if (p.Health > 0) p.Health = 0;
    if (p.Health > -128) {
      p.Health = int16_t(p.Health - 6);
      p.Angle -= 2;
      p.DrawAngle -= 2;
    }
  }
}

// ---- Hooks of the shared rules as the client plays them ----

void EffectHook(TRoom&, int kind, float x, float y) {
  // Flame ends and explosions both use effect 3, at scales 1.15 and 1.75. Other kinds from 0 to
  // heRocketTrail are spawned as themselves at scale 1, and anything else is dropped.
  switch (kind) {
    case heFlameEnd:
      SpawnEffect(3, x, y, 0, 1.15f);
      break;
    case heExplosion:
      SpawnEffect(3, x, y, 0, 1.75f);
      break;
    default:
      if (kind >= 0 && kind <= heRocketTrail) SpawnEffect(kind, x, y, 0, 1);
      break;
  }
}

void PlayerDiedHook(TPlayer& p) {
  // A gibbed player leaves corpse colour 255, others their team colour. The own death clears the
  // sent positions.
  AddCorpse(p.Gibbed ? 255 : uint8_t(p.Team & 3), p.DrawX, p.DrawY);
  if (p.Slot == OwnSlot) ClearSentPositions();
  if (!p.Room || !Hooks.Sound) return;
  // The team sample is two apart per team, so team 2 gives hsTeamDeath0 + 4. The own death and
  // gibbing override it.
  int sample = hsTeamDeath0 + 2 * (p.Team & 3);
  if (p.Slot == OwnSlot)
    sample = hsDeath;
  else if (p.Gibbed)
    sample = hsMeat;
  Hooks.Sound(*p.Room, sample, p.DrawX, p.DrawY, p.Slot);
}

void RoomClearedHook(TRoom&) {
  ClearEffects();
}

uint8_t SessionState() {
  return ConnState;
}

}  // namespace

bool InGame(const TPlayer& p) {
  // Relies on the state order: psDead and every state above it count as in the game.
  return p.State >= psDead;
}

void BuildMoveTable() {
  for (int f = 0; f < 2; f++)
    for (int b = 0; b < 2; b++)
      for (int l = 0; l < 2; l++)
        for (int r = 0; r < 2; r++) {
          // The angle is atan2(right, ahead) in degrees, moved into 0..359 and rounded. Forward
          // alone gives 0, right 90, back 180, left 270, and forward with right 45. Opposite keys
          // cancel, so all four held gives -1.
          const int ahead = f - b, right = r - l;
          int16_t d = -1;
          if (ahead != 0 || right != 0) {
            double a = std::atan2(double(right), double(ahead)) * 180 / M_PI;
            if (a < 0) a += 360;
            d = int16_t(std::lround(a));
          }
          MoveTable[f][b][l][r] = d;
        }
}

// Escape first closes an open chat, otherwise toggles the mode. An open chat line takes all input,
// and a held left Alt blocks the chat keys. Backward seeks 300 ticks back (or to 0), and forward
// skips 300 ticks, or 2 when paused. Both return before the player is controlled, and none of
// these keys checks whether a demo is playing.
void GameScreenInput() {
  if (JustPressed(acEscape)) {
    if (ChatOpen)
      ChatOpen = false;
    else
      SetClientMode(cmToggle);
    return;
  }
  if (ChatOpen) {
    if (ChatLineInputHook) ChatLineInputHook();
    return;
  }
  if (JustPressed(acChat)) {
    ChatOpen = true;
    return;
  }
  if (ActionState[acLeftAlt] == 0 && ChatKeysHook) ChatKeysHook();
  if (JustPressed(acDemoPause)) DemoPaused = !DemoPaused;
  if (JustPressed(acDemoBackward)) {
    TRoom& room = ClientRoom();
    SeekDemo(room, room.DemoTicks > 300 ? room.DemoTicks - 300 : 0);
    return;
  }
  if (JustPressed(acDemoForward)) {
    DemoSkip = DemoPaused ? 2 : 300;
    return;
  }
  ControlOwnPlayer();
}

void ControlOwnPlayer() {
  if (OwnSlot > MaxSlot) return;
  TPlayer& p = Players[OwnSlot];
  if (!p.Room) return;
  TRoom& room = *p.Room;
  ChooseView(p);
  // While the room's reset timer runs, only the view may change.
  if (room.ResetTimer > 0) return;
  // A command still pending blocks a new one, and demo playback never chooses commands.
  if (PendingCommand == 0 && !DemoPlaying()) {
    PendingCommand = ChooseCommand(p);
    if (JustPressed(acJoin)) {
      // A local botmatch joins at once, and a player who comes in alive has the drawn position
      // synced to the new spawn.
      if (BotmatchRunning) {
        PendingCommand = 0;
        PlayerCommand(p, CmdJoin);
        if (p.State >= psAlive) {
          p.DrawX = p.X;
          p.DrawY = p.Y;
          p.DrawAngle = p.Angle;
        }
        return;
      }
      PendingCommand = CmdJoin;
    }
  }
  // Watching another slot freezes the own player; in a local botmatch the chosen command is also
  // dropped.
  if (ViewSlot != OwnSlot) {
    if (BotmatchRunning) PendingCommand = 0;
    return;
  }
  if (p.State == psSpectator || p.State >= psAlive) {
    p.DrawAngle = NormAngle(p.DrawAngle + TurnAmount);
    const int16_t d =
        MoveTable[Held(acForward)][Held(acBackward)][Held(acStrafeLeft)][Held(acStrafeRight)];
    if (d != -1)
      Move(room, p.DrawX, p.DrawY, p.DrawAngle + d, PlayerRadius, p.State == psSpectator ? 1 : 0);
  }
  if (DemoPlaying()) return;
  EmptyWeaponClick(p);
  // A local botmatch with no connection applies the command here. Online it stays in
  // PendingCommand, and only the early shot is shown.
  if (BotmatchRunning && ConnState == 0) {
    ApplyLocalCommand(p);
    return;
  }
  ShowOwnShot(p);
}

// Wraps through the slots and stops at the own slot or at the first slot in game. Stepping back
// from an out-of-range slot starts at MaxSlot. After a full lap with nothing found, the view
// returns to the own slot.
void CycleViewed(bool forward) {
  FollowMode = 0;
  for (int n = 0; n < MaxSlots; n++) {
    if (forward)
      ViewSlot = ViewSlot >= MaxSlot ? 0 : uint8_t(ViewSlot + 1);
    else
      ViewSlot = ViewSlot == 0 || ViewSlot > MaxSlot ? uint8_t(MaxSlot) : uint8_t(ViewSlot - 1);
    if (ViewSlot == OwnSlot || InGame(Players[ViewSlot])) return;
  }
  ViewSlot = OwnSlot;
}

uint8_t LeaderSlot(uint8_t def) {
  int best = -1;
  // Slot 0 is never a candidate, ties keep the lower slot, and def is returned when nobody is in
  // game.
  for (int s = 1; s <= MaxSlot; s++) {
    const TPlayer& p = Players[s];
    if (InGame(p) && (best < 0 || p.Frags > Players[best].Frags)) best = s;
  }
  return best < 0 ? def : uint8_t(best);
}

void UpdateRemotePlayers() {
  // Every occupied slot, the own one included, is ticked.
  for (int s = 0; s <= MaxSlot; s++)
    if (Players[s].State != psFree) RemotePlayerTick(Players[s]);
  // ClientTick stands still while the room's reset timer runs.
  if (ClientRoom().ResetTimer == 0) ClientTick++;
}

void UpdateView() {
  // An out-of-range ViewSlot falls back to the own slot, or to 0.
  if (ViewSlot > MaxSlot) ViewSlot = OwnSlot <= MaxSlot ? OwnSlot : 0;
  const TPlayer& v = Players[ViewSlot];
  SetCamera(v.DrawX, v.DrawY, v.DrawAngle);
  if (UpdateViewHudHook) UpdateViewHudHook(v);
  if (NoAmmoDelay > 0) NoAmmoDelay--;
}

void InstallPlayHooks() {
  Hooks.isClient = true;
  Hooks.Effect = EffectHook;
  Hooks.PlayerDied = PlayerDiedHook;
  Hooks.RoomCleared = RoomClearedHook;
  Hooks.ClientPlayerTick = LocalPlayerTick;
  InstallBotSteps();
  ClientHooks.GameScreenInput = GameScreenInput;
  ClientHooks.SessionStep = SessionStep;
  ClientHooks.UpdateRemotePlayers = UpdateRemotePlayers;
  ClientHooks.LocalGameTick = LocalGameTick;
  ClientHooks.UpdateView = UpdateView;
  ClientHooks.RenderGame = RenderView;
  ClientHooks.RenderMapOverlay = DrawMapOverlay;
  ClientHooks.ResolveServer = ResolveServer;
  ClientHooks.Disconnect = Disconnect;
  ClientHooks.BuildMoveTable = BuildMoveTable;
  ClientHooks.ResetClientWorld = ResetClientWorld;
  ClientHooks.RaycastResize = RaycastResize;
  ClientHooks.ConnState = SessionState;
  ClientHooks.MapDownloadDone = MapDownloadDone;
}

void ResetGameView() {
  PendingCommand = 0;
  NoAmmoDelay = 0;
  LastScorerSlot = 0;
  DemoPaused = false;
  DemoSkip = 0;
  FollowMode = 0;
  // The table is rebuilt so a reset always leaves it filled.
  BuildMoveTable();
}

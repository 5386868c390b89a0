/*
 * Registers every client module's hooks in one call, which ClientMain makes before start-up so
 * each hook is set when used.
 */
#include "client/client_modules.h"

#include "client/audio/sound.h"
#include "client/console.h"
#include "client/demo_play.h"
#include "client/game_view.h"
#include "client/menu.h"
#include "client/render/editor.h"
#include "client/render/hud.h"

void InstallClientModules() {
  InstallPlayHooks();
  InstallEditorHooks();
  InstallSoundHooks();
  InstallDemoPlayHooks();
  InstallMenuHooks();
  InstallConsoleHooks();
  InstallHudHooks();
}

#include "client/client_modules.h"

#include "client/audio/sound.h"
#include "client/demo_play.h"
#include "client/game_view.h"
#include "client/render/editor.h"

void InstallClientModules() {
  InstallPlayHooks();
  InstallEditorHooks();
  InstallSoundHooks();
  InstallDemoPlayHooks();
}

// The client's shell modules back to a fresh program's state, so each test
// starts from the same hooks, config, input, log, world and video settings.
#pragma once
#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/message_log.h"
#include "client/render/video.h"
#include "common/hooks.h"
#include "common/net/client_session.h"
#include "common/sim/maps.h"
#include "common/sim/world.h"

inline void ResetClientShell() {
  ResetClientState();
  ResetInput();
  ResetConfigDefaults();
  ResetMessageLog();
  ResetClientHooks();
  ResetHooks();
  ResetWorld();
  ResetVideoState();
}

// The world, maps, config, client state, message log and network session of a
// fresh client, for tests that play, join or watch a game.
inline void ResetClientSession() {
  ResetWorld();
  ResetMaps();
  ResetConfigDefaults();
  ResetClientState();
  ResetMessageLog();
  ResetSession();
}

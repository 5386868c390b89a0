// The world the fuzz targets run in: rooms from a small settings file, bots and
// votes switched on, the console silenced, and no socket (replies go nowhere).
#pragma once
#include <cstdio>
#include <string>

#include "common/hooks.h"
#include "common/net/packet.h"
#include "common/net/server_loop.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/settings.h"
#include "common/sim/world.h"

inline void SetUpFuzzWorld() {
  InitNet();
  ResetHooks();
  Hooks.Print = [](const std::string&) {};
  RandomSeed(1);
  ResetWorld();
  ResetMaps();
  ResetServerLoop();
  const char* path = "/tmp/corvane_fuzz_rooms.cfg";
  if (FILE* f = fopen(path, "w")) {
    fputs("maxrooms 2\nrcon_password pw\nroom 1\nflags VT\nbots_SS 2\nroom 2\nflags I\nbots_MU 1\n",
          f);
    fclose(f);
  }
  ReadRoomSettings(path);
  DeriveStartupTables();
}

/*
 * Reads the command line, brings up SDL events, networking, maps and room settings, opens the UDP
 * port, then runs passes until an SDL quit event clears ServerRunning. ServerStartup must succeed
 * before ServerLoop, because it sets ServerRunning only at its very end. Each pass receives,
 * simulates, sends, polls events and waits for the pacer.
 */
#include "server/server_main.h"

#include <SDL.h>

#include <ctime>

#include "common/hooks.h"
#include "common/net/packet.h"
#include "common/net/server_loop.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "common/sim/world.h"
#include "common/util.h"
#include "server/server_hooks.h"

uint16_t GamePort = 35700;
std::string RoomsCfgPath = "rooms.cfg";
bool LocalAdvertise = true;
bool ServerRunning = false;
uint32_t AdvertAddress = 0;
uint16_t AdvertPort = 0;

namespace {
SDL_Event* eventRecord = nullptr;

void ApplyOption(const std::string& option, const std::string& value) {
  if (option == "-port")
    GamePort = StrToWord(value);
  else if (option == "-roomscfg")
    RoomsCfgPath = Cut255(value);
  else if (option == "-localadvertise")
    LocalAdvertise = StrToLongInt(value) != 0;
}

void PollEvents() {
  while (SDL_PollEvent(eventRecord))
    if (eventRecord->type == SDL_QUIT) ServerRunning = false;
}
}  // namespace

void ResetServerSettings() {
  GamePort = 35700;
  RoomsCfgPath = "rooms.cfg";
  LocalAdvertise = true;
  ServerRunning = false;
}

void ScanServerCommandLine(const std::vector<std::string>& args) {
  // Each argument is tried as an option with the following argument as its value: "-port 4000"
  // sets GamePort to 4000, while the pair starting at "4000" matches no option and is ignored.
  for (size_t i = 1; i < args.size(); i++) ApplyOption(args[i - 1], args[i]);
  // The last argument has no successor, so it is applied with an empty value.
  if (!args.empty()) ApplyOption(args.back(), "");
}

bool ServerStartup(const std::vector<std::string>& args) {
  ServerRunning = false;
  ScanServerCommandLine(args);
  InstallServerHooks();
  RandomSeed(SDL_GetTicks() ^ uint32_t(time(nullptr)));
  // SDL turns SIGINT and SIGTERM into a quit event once its event queue is up.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) < 0) {
    ReportSdlError("SDL_Init");
    return false;
  }
  // Static, so the record that eventRecord points at stays valid after start-up returns and
  // PollEvents can fill it.
  static SDL_Event event;
  eventRecord = &event;
  if (!InitNet()) return false;
  ResetWorld();
  ScanMaps();
  ConsolePrint("Corvane 3D (v2.38) UDP port: " + std::to_string(GamePort));
  if (!OpenSocket(GamePort, true)) return false;
  AdvertAddress = TextToIPv4("255.255.255.255");
  // The advertising port is stored in network byte order.
  AdvertPort = SDL_SwapBE16(63123);
  if (LocalAdvertise) EnableBroadcast();
  ReadRoomSettings(RoomsCfgPath);
  DeriveStartupTables();
  PacerReset();
  ServerRunning = true;
  return true;
}

void ServerPass() {
  ServerReceive();
  SimulationTick();
  ServerSend();
  PollEvents();
  PacerWait();
}

void ServerLoop() {
  while (ServerRunning) ServerPass();
}

/*
 * Adopts the first LAN advertisement heard while searching as the server: ends the search,
 * rebuilds the menu, resolves the address and queries it.
 */
#include "common/net/client_discovery.h"

#include <SDL_net.h>

#include "client/client_hooks.h"
#include "client/config.h"
#include "common/net/client_session.h"
#include "common/util.h"

bool SearchLocalServer = false;

void OnAdvert(uint32_t address, uint16_t port) {
  // The search ends with the first server heard.
  SearchLocalServer = false;
  if (ClientHooks.RequestMenuRebuild) ClientHooks.RequestMenuRebuild();
  ServerAddress = IPv4ToText(address) + ":" + WordToStr(SDL_SwapBE16(port));
  ResolveServer();
  QueryServer();
}

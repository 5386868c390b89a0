/*
 * Holds the client's single hook table and empties it on request.
 */
#include "client/client_hooks.h"

TClientHooks ClientHooks{};

void ResetClientHooks() {
  ClientHooks = TClientHooks{};
}

#include "common/net/server_loop.h"

#include "common/sim/world.h"

void DeriveStartupTables() {
  DeriveAmmoTables();
}
void ServerReceive() {}
void ServerSend() {}

#include "client/client_main.h"

int ClientMain(int, char**) {
  return 0;
}

/*
 * Runs start-up, then the server loop; a failed start-up exits with 1.
 */
#include <string>
#include <vector>

#include "server/server_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (!ServerStartup(args)) return 1;
  ServerLoop();
  return 0;
}

/*
 * Hands the command line to ClientMain and returns its exit code.
 */
#include "client/client_main.h"

int main(int argc, char** argv) {
  return ClientMain(argc, argv);
}

/*
 * A single hook table for the program, with only Print set, to a stdout writer; ResetHooks
 * restores that.
 */
#include "common/hooks.h"

#include <cstdio>

namespace {
void StdoutPrint(const std::string& line) {
  fwrite(line.data(), 1, line.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}
}  // namespace

namespace {
TProgramHooks DefaultHooks() {
  TProgramHooks hooks{};
  hooks.Print = StdoutPrint;
  return hooks;
}
}  // namespace

TProgramHooks Hooks = DefaultHooks();

void ResetHooks() {
  Hooks = DefaultHooks();
}

// A null Print drops the line.
void ConsolePrint(const std::string& line) {
  if (Hooks.Print) Hooks.Print(line);
}

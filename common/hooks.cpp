#include "common/hooks.h"

#include <cstdio>

namespace {
void StdoutPrint(const std::string& line) {
  fwrite(line.data(), 1, line.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}
}  // namespace

TProgramHooks Hooks{StdoutPrint, nullptr, nullptr, nullptr, false};

void ResetHooks() {
  Hooks = TProgramHooks{StdoutPrint, nullptr, nullptr, nullptr, false};
}

void ConsolePrint(const std::string& line) {
  if (Hooks.Print) Hooks.Print(line);
}

// libFuzzer target: the client's config file. One input is the file's text, loaded
// as at start-up; the file written back from it must load to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/client_hooks.h"
#include "client/config.h"
#include "client/input.h"

namespace {
const char* const FilePath = "fuzz_config";

void WriteFile(const void* data, size_t size) {
  if (FILE* f = fopen(FilePath, "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
}

// Defaults, default bindings and no resolver (a host name must not reach DNS).
void FreshSettings() {
  ResetClientHooks();
  ResetConfigDefaults();
  ResetInput();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshSettings();
  WriteFile(data, size);
  LoadConfig(FilePath);
  const std::string written = ConfigText();
  FreshSettings();
  WriteFile(written.data(), written.size());
  LoadConfig(FilePath);
  if (ConfigText() != written) {
    fprintf(stderr, "config does not read back as written:\n%s\n---\n%s\n", written.c_str(),
            ConfigText().c_str());
    abort();
  }
  return 0;
}

// libFuzzer target: byte strings as the body of a world update for the client's decoder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/net/update.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRoom* client = nullptr;
  if (!client) {
    SetUpFuzzWorld();
    client = new TRoom;
    client->Flags = rfTeams;
    client->ItemCount = 9;
    client->Items.resize(4);  // fewer than the count says
  }
  SetReceivedData(data, int32_t(size > 4120 ? 4120 : size));
  TUpdateHooks hooks{nullptr, nullptr, nullptr, nullptr, nullptr};
  ApplyUpdate(*client, hooks);
  for (const TPlayer& p : Players)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Angle) || p.State > 4)
      abort();
  if (!client->Missiles.empty() && client->Missiles.size() != 255) abort();
  return 0;
}

// libFuzzer target: the client's world update decoder. The first byte stands where
// the message id is (already read by the caller) and picks the room's rules; the
// rest is the update body, applied to a room with the built-in map loaded.
#include <cstddef>
#include <cstdint>

#include "common/net/update.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitNet();
  DeriveFireShowThreshold();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietWorld();
  static TRoom room;
  room = TRoom{};
  SetReceivedData(data, int32_t(size > size_t(PacketSize) ? PacketSize : size));
  const uint8_t rules = ReadByte();
  room.Flags = rules & (rfTeams | rfInstagib);
  // Half the inputs meet a room with a map (items, spawn points), half an empty one.
  if (rules & 0x80) LoadMapIntoRoom(room, 0);
  ApplyUpdate(room, TUpdateHooks{});
  return 0;
}

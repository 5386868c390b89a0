// What the fuzz targets share: a quiet, clean world before every input, and the
// framing that turns one input into a run of datagrams.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/net/packet.h"
#include "common/random.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

namespace fuzz {

// Every input starts from the same state, so a crash replays from its input alone.
inline void QuietWorld(uint32_t seed = 1) {
  ResetHooks();
  ResetRoomSteps();
  Hooks.Print = [](const std::string&) {};
  RandomSeed(seed);
  ResetWorld();
  ResetMaps();
}

// Each datagram: one control byte (the caller's: sender, state), a little-endian
// 16-bit length and that many payload bytes (fewer at the end of the input).
template <class Deliver>
void ForEachDatagram(const uint8_t* data, size_t size, Deliver deliver) {
  for (size_t at = 0; at + 3 <= size;) {
    const uint8_t control = data[at];
    size_t length = size_t(data[at + 1] | data[at + 2] << 8);
    at += 3;
    if (length > size - at) length = size - at;
    if (length > size_t(PacketSize)) length = PacketSize;
    deliver(control, data + at, length);
    at += length;
  }
}

// Appends one framed datagram (what the seed writer and the tests use).
inline void AppendDatagram(std::vector<uint8_t>& out, uint8_t control, const uint8_t* bytes,
                           size_t length) {
  out.push_back(control);
  out.push_back(uint8_t(length & 0xFF));
  out.push_back(uint8_t(length >> 8));
  out.insert(out.end(), bytes, bytes + length);
}

// The bytes composed into the packet buffer so far.
inline std::vector<uint8_t> ComposedBytes() {
  return std::vector<uint8_t>(PacketBuffer->data, PacketBuffer->data + PacketCursor);
}

}  // namespace fuzz

/*
 * Keeps the program's one PCG32 state; RandomSeed resets it so that the same seed replays the same
 * sequence.
 */
#include "common/random.h"

namespace {
uint64_t state = 0x853c49e6748fea9bULL;

// PCG32: small, fast and the same sequence on every machine.
uint32_t Next() {
  uint64_t old = state;
  state = old * 6364136223846793005ULL + 1442695040888963407ULL;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}
}  // namespace

void RandomSeed(uint32_t seed) {
  state = 0;
  Next();
  state += 0x853c49e6748fea9bULL ^ seed;
  Next();
}

uint32_t RandomInt(uint32_t n) {
  // Multiplies the 32-bit draw by n and keeps the high half, so no division is needed: n 6 and a
  // draw of 2^31 give 3.
  return n ? uint32_t((uint64_t(Next()) * n) >> 32) : 0;
}

float RandomFloat() {
  return float(Next() >> 8) * (1.0f / 16777216.0f);
}

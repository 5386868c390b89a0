// The one random generator of the program; tests seed it to replay a game.
#pragma once
#include <cstdint>

void RandomSeed(uint32_t seed);
// A whole number in [0, n); 0 when n is 0.
uint32_t RandomInt(uint32_t n);
// A float in [0, 1).
float RandomFloat();

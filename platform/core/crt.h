// The pieces of the console's C library that the programs' behaviour depends on.
#pragma once

#include <cstdint>

namespace ee {

// The console's rand: a 64-bit state starting at 1, state := state * 6364136223846793005 + 1,
// result (state >> 32) & 0x7fffffff. Never the host's generator.
int Rand();
void Srand(unsigned seed);
uint64_t RandState();
void SetRandState(uint64_t state);

}  // namespace ee

// The racer's one random generator: MT19937, seeded once at start-up with 0x5963.
#pragma once

#include <cstdint>

constexpr int32_t kQdxRandWords = 624;
constexpr uint32_t kQdxRandSeed = 0x5963;

struct QdxRandState {
  uint32_t state[kQdxRandWords];
  uint32_t* next;  // next state word to hand out
  int16_t left;    // words left before a regeneration; 1 before the first seeding
  int16_t seeded;  // 0 until the first seeding
};

extern QdxRandState QdxRand;

// Seeds the generator (MT19937's 32-bit seeding); the next draw regenerates the state.
void QdxRand_Seed(uint32_t seed);
// The next tempered 32-bit output.
uint32_t QdxRand_Next();
// The next output shifted right by one (0 to 2^31 - 1); the same sequence as QdxRand_Next.
int32_t QdxRand_Next31();
// Regenerates the 624 state words (seeding with 5489 first when never seeded).
void QdxRand_Refill();

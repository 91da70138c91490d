// MT19937 random numbers.
#include "racer/qdx/qdx_rand.h"

// `left` starts at 1 so that the first draw counts down to 0 and refills, which also sets `next`.
QdxRandState QdxRand = {{}, nullptr, 1, 0};

namespace {

constexpr int32_t kMiddle = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;

uint32_t Twist(uint32_t upper_of, uint32_t lower_of, uint32_t far) {
  const uint32_t y = (upper_of & kUpper) | (lower_of & kLower);
  return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

}  // namespace

void QdxRand_Seed(uint32_t seed) {
  uint32_t* s = QdxRand.state;
  s[0] = seed;
  for (int32_t i = 1; i < kQdxRandWords; ++i) {
    s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + uint32_t(i);
  }
  QdxRand.left = 1;
  QdxRand.seeded = 1;
}

void QdxRand_Refill() {
  if (!QdxRand.seeded) QdxRand_Seed(5489);
  QdxRand.left = kQdxRandWords;
  QdxRand.next = QdxRand.state;
  uint32_t* s = QdxRand.state;
  for (int32_t i = 0; i < kQdxRandWords; ++i) {
    // The state is regenerated in place, so later words mix in new ones: from i = 227 on, (i +
    // 397) % 624 lands on words already replaced. The loop has to run upwards.
    s[i] = Twist(s[i], s[(i + 1) % kQdxRandWords], s[(i + kMiddle) % kQdxRandWords]);
  }
}

uint32_t QdxRand_Next() {
  // A refill sets `left` to 624 and this draw uses the first word, so the next refill comes 624
  // draws later.
  if (--QdxRand.left == 0) QdxRand_Refill();
  uint32_t y = *QdxRand.next++;
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

int32_t QdxRand_Next31() { return int32_t(QdxRand_Next() >> 1); }

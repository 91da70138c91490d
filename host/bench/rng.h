// The benchmark's small fixed generator (xorshift): every build draws the same frames.
#pragma once

#include <cstdint>

namespace bench {

struct Rng {
  uint64_t s = 0x9e3779b97f4a7c15ull;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % uint32_t(hi - lo + 1)); }
  float Unit() { return static_cast<float>(Next() & 0xffff) / 65536.0f; }
};

}  // namespace bench

/*
 * Keeps one 64-bit generator state for all callers; saving and restoring it replays the same
 * sequence.
 */
#include "platform/core/crt.h"

namespace ee {
namespace {
uint64_t g_state = 1;
}

int Rand() {
  g_state = g_state * 6364136223846793005ull + 1;
  return int((g_state >> 32) & 0x7fffffff);
}
void Srand(unsigned seed) { g_state = seed; }
uint64_t RandState() { return g_state; }
void SetRandState(uint64_t state) { g_state = state; }

}  // namespace ee

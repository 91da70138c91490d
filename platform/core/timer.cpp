/*
 * Derives timer 0's count from virtual time instead of ticking it: a mode write stores the mode
 * and the moment, and a read scales the time elapsed since then by the clock the mode selects.
 */
#include "platform/core/timer.h"

#include "platform/core/hardware.h"
#include "platform/core/machine.h"

namespace ee {

namespace {

constexpr int64_t kBusClock = 147'456'000;
constexpr int64_t kHblankRate = 15'734;

struct TimerState {
  uint32_t mode = 0;
  platform::Ticks since = 0;  // when the mode was written
};
TimerState g_timer;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { g_timer = TimerState{}; });

// Counts a second at the mode's clock.
int64_t CountsPerSecond(uint32_t mode) {
  switch (mode & kT0ModeClockMask) {
    case 0: return kBusClock;
    case 1: return kBusClock / 16;
    case 2: return kBusClock / 256;
    default: return kHblankRate;
  }
}

}  // namespace

void SetT0Mode(uint32_t mode) {
  g_timer.mode = mode;
  g_timer.since = platform::Now();
}

uint32_t T0Mode() { return g_timer.mode; }

uint32_t T0Count() {
  if ((g_timer.mode & kT0ModeCountEnable) == 0) return 0;
  // 128 bits keep the product of ticks and rate from overflowing. With clock select 2 the rate is
  // 147456000 / 256 = 576000, so half a second gives 288000 counts, which read as 288000 - 4 *
  // 65536 = 25856.
  const __int128 elapsed = platform::Now() - g_timer.since;
  const __int128 counts = elapsed * CountsPerSecond(g_timer.mode) / platform::kTicksPerSecond;
  return uint32_t(counts & 0xFFFF);
}

}  // namespace ee

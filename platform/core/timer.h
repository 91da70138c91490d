// The main CPU's timer 0: its mode register and the count it keeps. The count runs while the
// mode's count-enable bit (0x80) is set, at the bus clock (147.456 MHz) divided by the mode's
// clock select (bits 0-1: 0 by 1, 1 by 16, 2 by 256, 3 once a horizontal blank, 15734 Hz), and
// wraps at 16 bits. Writing the mode register clears the count. At the start of a run the mode
// is 0 and the count stopped at 0.
#pragma once

#include <cstdint>

namespace ee {

constexpr uint32_t kT0ModeCountEnable = 0x80;
constexpr uint32_t kT0ModeClockMask = 0x3;
constexpr uint32_t kT0ModeBusBy256 = 0x2;

// The mode register (T0_MODE): the value last written.
void SetT0Mode(uint32_t mode);
uint32_t T0Mode();
// The count register (T0_COUNT) as it stands now in virtual time.
uint32_t T0Count();

}  // namespace ee

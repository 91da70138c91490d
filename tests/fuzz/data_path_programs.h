// The two microprogram images the data-path harness registers for VU1, so that its inputs (and
// the seeds that upload them by MPG) can start programs that kick GIF packets out of VU1 data
// memory: the first kicks the packet at ITOP, the second the one at TOP.
#pragma once

#include <cstdint>

namespace fuzz {

constexpr uint32_t kKickItopImage[4] = {0x8000033c, 0x000002ff, 0x400002ff, 0x11000000};
constexpr uint32_t kKickTopImage[4] = {0x8000033c, 0x000006ff, 0x400002ff, 0x22000000};

}  // namespace fuzz

// A small machine for the render library's tests: clean memory and data path, the GIF wired to
// the machine's GS, the graphics library's path sync, and the shooter's ring in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/hardware.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/library.h"
#include "platform/dma/vu.h"
#include "platform/gs/graph.h"
#include "platform/gs/gs.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlsys.h"

namespace tavtest {

constexpr uint32_t kRing = 0x380000;
constexpr uint32_t kRingSize = 0x10000;
constexpr uint32_t kSpr = 0x70002000;
constexpr uint32_t kSprSize = 0x2000;

inline int PathSync(int mode, int timeout) { return sceGsSyncPath(mode, uint16_t(timeout)); }

class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    platform::ResetEvents();
    dma::ResetHardware();
    sceGsResetPath();  // as the shooter's start-up does before the library starts
    gs::Get().PowerOn();
    gif::Unit().SetReceiver(&gs::Get());
    gif::SetReceiverIdleHook(nullptr);
    gs::SetPathSync(PathSync);
    ee::StaticAt(kRing, kRingSize);
    g_tavMFifo = TavMFifo{};
    g_tavRand.seed = 1;
  }
  void TearDown() override { gif::Unit().SetReceiver(nullptr); }

  // The shooter's start-up call.
  void Init() { ASSERT_EQ(nlSysInit(8, 0, 2, 0x30, 1, kRing, kRingSize, kSpr, kSprSize, 1), 0); }

  gs::Gs& Gs() { return gs::Get(); }
  // A pixel of frame buffer `fb` (0 or 1) in the shooter's layout (640 wide, PSMCT32).
  uint32_t Pixel(int fb, int x, int y) {
    return Gs().memory().ReadPixel(gs::kPSMCT32, uint32_t(fb) * 70 * 32, 10, uint32_t(x),
                                   uint32_t(y));
  }
  uint32_t Depth(int x, int y) {
    return Gs().memory().ReadPixel(gs::kPSMZ32, 140 * 32, 10, uint32_t(x), uint32_t(y));
  }
};

}  // namespace tavtest

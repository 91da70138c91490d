// Set-up of the 2D, screen and frame tests: the texture tests' machine (RHM's render state,
// screen block and draw list at their start values, as every module's), and helpers for render
// targets.
#pragma once

#include <cstring>

#include "platform/dav/gs_service.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/tests/rhm_fixture.h"

namespace rhmtest {

class RhmGfxTest : public RhmTest {
 protected:
  // A resident, locked render target of the format and size.
  RhmTexture* Target(int32_t psm, uint16_t w, uint16_t h) {
    RhmTexture* t = nullptr;
    EXPECT_EQ(RhmTex_Create(&t, psm, w, h, nullptr, kRhmSurfTarget), 0);
    EXPECT_EQ(RhmTex_LockTarget(t, 1), 0);
    EXPECT_EQ(RhmTex_Bind(t, 0), 0);
    return t;
  }
  static uint32_t Pixel(const RhmTexture* t, uint32_t x, uint32_t y) {
    const RhmSurface* s = t->base;
    return gs::Get().memory().ReadPixel(uint32_t(s->psm), s->block->word / 64,
                                        RhmSurf_BufferWidth(s), x, y);
  }
  // Bytes the open chain grew by while `f` ran.
  template <typename F>
  uint32_t Grows(F f) {
    const uint32_t before = dav::ChainUsed();
    f();
    return dav::ChainUsed() - before;
  }
};

inline uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

}  // namespace rhmtest

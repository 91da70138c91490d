#include "racer/qdx/rhm/rhm_screen.h"

#include <cstring>

#include "platform/dav/gs_service.h"
#include "platform/gs/graph.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_surf.h"

constinit RhmScreenInfo RhmScreen = kRhmScreenInitial;

namespace {

constexpr uint64_t kTestColourOnly = 0x31001;
constexpr uint64_t kTestDepthOnly = 0x32001;
constexpr uint64_t kTestBoth = 0x30003;
constexpr uint64_t kTestAfterClear = 0x50003;
constexpr uint64_t kZbufNoWrite = 0x100000000ull;

uint64_t Scissor(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return uint64_t(uint32_t(x0) & 0x7ff) | uint64_t(uint32_t(x1) & 0x7ff) << 16 |
         uint64_t(uint32_t(y0) & 0x7ff) << 32 | uint64_t(uint32_t(y1) & 0x7ff) << 48;
}
uint64_t XyOffset(uint32_t ofx, uint32_t ofy) {
  return uint64_t(ofx & 0xffff) | uint64_t(ofy & 0xffff) << 32;
}

void StoreViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  RhmScreen.viewportX = x;
  RhmScreen.viewportY = y;
  RhmScreen.viewportWidth = w;
  RhmScreen.viewportHeight = h;
}

// The frame-ending sequence of the set-up: false when its frame begin failed.
bool FinishPending() { return RhmFrame_Sync() == QDX_OK; }

}  // namespace

int32_t RhmScreen_Log2(int32_t value) {
  int32_t n = 31;
  while (n > 0 && !((uint32_t(value) >> n) & 1)) --n;
  if (int32_t(uint32_t{1} << n) < value) ++n;
  return n;
}

int32_t RhmScreen_Setup(int32_t width, int32_t height, int32_t pixelFormat, int32_t depthFormat,
                        int32_t flags) {
  RhmScreen.width = width;
  RhmScreen.height = height;
  RhmScreen.log2Width = RhmScreen_Log2(width);
  RhmScreen.log2Height = RhmScreen_Log2(height);
  RhmScreen.pixelFormat = pixelFormat;
  RhmScreen.depthFormat = depthFormat;
  RhmScreen.flags = flags;

  uint32_t pixelBits;
  switch (pixelFormat) {
    case 0: pixelBits = 0x00; break;
    case 1: pixelBits = 0x20; break;
    case 2: pixelBits = 0x40; break;
    case 10: pixelBits = 0x60; break;
    default: return QDX_ERR_BAD_ARG;
  }
  uint32_t depthBits;
  switch (depthFormat) {
    case 0x30: depthBits = 0x100; break;
    case 0x31: depthBits = 0x200; break;
    case 0x32: depthBits = 0x300; break;
    case 0x3a: depthBits = 0x400; break;
    case kRhmNoDepth: depthBits = 0; break;
    default: return QDX_ERR_BAD_ARG;
  }
  uint32_t mode;
  if (flags & kRhmScreenPal) {
    mode = (flags & kRhmScreenProgressive) ? 2 : (flags & kRhmScreenField) ? 5 : 3;
  } else {
    mode = (flags & kRhmScreenProgressive) ? 0 : (flags & kRhmScreenField) ? 4 : 1;
  }

  FinishPending();
  RhmSurf_Purge();
  gs::SyncV(0);

  if (dav::GsSetDisplayMode(mode | pixelBits | depthBits) != 0) return QDX_ERR_LOAD;
  if (dav::GsSetFrameSize(width, height) != 0) return QDX_ERR_LOAD;
  if (dav::GsSetClearColor(0, 0, 0, 128) != 0) return QDX_ERR_LOAD;
  if (dav::GsSetClearDepth(0) != 0) return QDX_ERR_LOAD;
  // Colour and depth written: alpha test always passes, depth test always passes.
  if (dav::GsSetClearTest(0x30003) != 0) return QDX_ERR_LOAD;

  static const struct {
    uint8_t reg;
    uint64_t value;
  } kEnv[] = {
      {0x3d, 0xffffffull},                            // FOGCOL 255, 255, 255
      {0x42, 0x44ull},                                // ALPHA_1 Cs, Cd, As, Cd, FIX 0
      {0x47, uint64_t{1} << 16 | uint64_t{3} << 17},  // TEST_1 ZTE, ZTST greater
      {0x08, 0},                                      // CLAMP_1 repeat
      {0x1a, 1},                                      // PRMODECONT AC 1
      {0x3b, 128ull | 128ull << 32},                  // TEXA TA0 128, TA1 128
      {0x14, 1ull << 5 | 1ull << 6},                  // TEX1_1 MMAG, MMIN linear
      {0x1b, 0x08 | 0x10 | 0x20 | 0x40 | 0x80},       // PRMODE IIP, TME, FGE, ABE, AA1
  };
  for (const auto& e : kEnv) {
    if (dav::GsSetEnvReg(e.reg, e.value) != 0) return QDX_ERR_LOAD;
  }
  if (dav::GsBuildDrawPacket() != 0) return QDX_ERR_LOAD;
  if (dav::GsBuildGeneralPacket() != 0) return QDX_ERR_LOAD;
  if (dav::GsSendGeneralPacket() != 0) return QDX_ERR_LOAD;

  // The derived projection values follow the new size (near, then far, as their setters do).
  RhmProj_Derive();
  RhmProj_Derive();

  if (!FinishPending()) return QDX_OK;
  return QDX_OK;
}

int32_t RhmScreen_GetInfo(RhmScreenInfo* out) {
  if (!out) return QDX_ERR_BAD_ARG;
  *out = RhmScreen;
  return QDX_OK;
}

int32_t RhmScreen_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  const RhmQw regs[2] = {
      RhmGif_Reg(Scissor(x, x + width - 1, y, y + height - 1), kRhmRegScissor1),
      RhmGif_Reg(XyOffset(uint32_t(2048 - width / 2 - x) * 16, uint32_t(2048 - height / 2 - y) * 16),
                 kRhmRegXyOffset1),
  };
  if (RhmGif_Send(regs, 2) != QDX_OK) return QDX_ERR_DMA;
  StoreViewport(x, y, width, height);
  return QDX_OK;
}

int32_t RhmScreen_SetClearColor(const uint8_t rgba[4]) {
  if (!rgba) return QDX_ERR_LOAD;
  std::memcpy(RhmScreen.clearColour, rgba, 4);
  return dav::GsSetClearColor(rgba[0], rgba[1], rgba[2], rgba[3]) == 0 ? QDX_OK : QDX_ERR_LOAD;
}

int32_t RhmScreen_Clear(const uint8_t rgba[4], uint32_t depth, int32_t mode) {
  uint64_t test;
  switch (mode) {
    case 1: test = kTestColourOnly; break;
    case 2: test = kTestDepthOnly; break;
    case 3: test = kTestBoth; break;
    default: return QDX_ERR_BAD_ARG;
  }
  if (!rgba) return QDX_ERR_BAD_ARG;
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);

  if (RhmState.blendMode != 4) RhmState_SetBlend(4);  // a failed send is let go
  const uint32_t x0 = uint32_t(RhmGif_Origin(w)), y0 = uint32_t(RhmGif_Origin(h));
  const RhmQw regs[6] = {
      RhmGif_Reg(test, kRhmRegTest1),
      RhmGif_Reg(6, kRhmRegPrim),
      RhmGif_Reg(RhmGif_Rgbaq(rgba), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Xyz(x0, y0, depth), kRhmRegXyz2),
      RhmGif_Reg(RhmGif_Xyz(x0 + uint32_t(w) * 16, y0 + uint32_t(h) * 16, depth), kRhmRegXyz2),
      RhmGif_Reg(kTestAfterClear, kRhmRegTest1),
  };
  if (RhmGif_Send(regs, 6) != QDX_OK) return QDX_ERR_DMA;
  if (RhmState.blendMode != 0) RhmState_SetBlend(0);
  return QDX_OK;
}

int32_t RhmTarget_Set(RhmTexture* colour, RhmTexture* depth) {
  if (!colour || !colour->base || !(colour->base->flags & kRhmSurfTarget) ||
      !colour->base->block) {
    return QDX_ERR_BAD_ARG;
  }
  if (depth && (!depth->base || !depth->base->block)) return QDX_ERR_BAD_ARG;
  const RhmSurface* s = colour->base;
  const int32_t w = s->width, h = s->height;
  StoreViewport(0, 0, w, h);

  if (!depth) {
    const RhmQw test = RhmGif_Reg(kTestColourOnly, kRhmRegTest1);
    if (RhmGif_Send(&test, 1) != QDX_OK) return QDX_ERR_DMA;
  }
  const uint64_t frame = uint64_t(s->block->word / 2048) | uint64_t(uint32_t(w) / 64) << 16 |
                         uint64_t(uint32_t(s->psm) & 0x3f) << 24;
  uint64_t zbuf = kZbufNoWrite;
  if (depth) {
    const RhmSurface* z = depth->base;
    zbuf = uint64_t(z->block->word / 2048) | uint64_t(uint32_t(z->psm) & 0x3f) << 24;
  }
  const RhmQw regs[5] = {
      RhmGif_Reg(1, kRhmRegTexFlush),
      RhmGif_Reg(frame, kRhmRegFrame1),
      RhmGif_Reg(zbuf, kRhmRegZbuf1),
      RhmGif_Reg(Scissor(0, w - 1, 0, h - 1), kRhmRegScissor1),
      RhmGif_Reg(XyOffset(uint32_t(32768 - 8 * w), uint32_t(32768 - 8 * h)), kRhmRegXyOffset1),
  };
  if (RhmGif_Send(regs, 5) != QDX_OK) return QDX_ERR_DMA;
  RhmState.colourTarget = colour;
  RhmState.depthTarget = depth;
  return QDX_OK;
}

int32_t RhmTarget_Reset() {
  StoreViewport(0, 0, RhmScreen.width, RhmScreen.height);
  const dav::GsDrawRegs d = dav::GsChainDrawRegs();
  const RhmQw regs[5] = {
      RhmGif_Reg(1, kRhmRegTexFlush),
      RhmGif_Reg(d.frame, kRhmRegFrame1),
      RhmGif_Reg(d.zbuf, kRhmRegZbuf1),
      RhmGif_Reg(d.scissor, kRhmRegScissor1),
      RhmGif_Reg(d.xyoffset, kRhmRegXyOffset1),
  };
  if (RhmGif_Send(regs, 5) != QDX_OK) return QDX_ERR_DMA;
  RhmState.colourTarget = nullptr;
  RhmState.depthTarget = nullptr;
  return QDX_OK;
}

/*
 * Holds the screen record RhmScreen and turns changes to it into GS settings. Set-up lays out the
 * buffers through the GS service, while the viewport, clears and target changes go out as small
 * register packets through RhmGif_Send. Clears and target changes also share RhmState: its blend
 * cache and its current targets have to match what was sent to the GS. RhmTarget_Set and
 * RhmTarget_Reset form a pair that moves drawing to a texture and back to the display's draw
 * buffer.
 */
#include "racer/qdx/rhm/rhm_screen.h"

#include <cstring>

#include "platform/core/machine.h"
#include "platform/dav/gs_service.h"
#include "platform/gs/graph.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_surf.h"

constinit RhmScreenInfo RhmScreen = kRhmScreenInitial;

namespace {

// The variable exists so that the hook is registered during static initialisation; a machine reset
// then restores the start values.
[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { RhmScreen = kRhmScreenInitial; });

// TEST_1 of the clears: the alpha test fails always and what a failed pixel writes is kept (colour
// only: the frame and not the depth; depth only: the depth and not the frame), or it passes
// always (both); the depth test always passes. After a clear: the depth test of drawing
// (greater or equal).
constexpr uint64_t kTestColourOnly = gs::MakeTest(1, 0, 0, 1, 0, 0, 1, 1);
constexpr uint64_t kTestDepthOnly = gs::MakeTest(1, 0, 0, 2, 0, 0, 1, 1);
constexpr uint64_t kTestBoth = gs::MakeTest(1, 1, 0, 0, 0, 0, 1, 1);
constexpr uint64_t kTestAfterClear = gs::MakeTest(1, 1, 0, 0, 0, 0, 1, 2);
// The set mask bit stops depth writes, so nothing is written at the base page 0 named here.
constexpr uint64_t kZbufNoWrite = gs::MakeZbuf(0, 0, true);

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
  // Finds the highest set bit, then adds one if that power of two is below the value: 640 has bit
  // 9 (512), so 10; 64 is exact and stays 6.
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

  // The three parts use separate bits and can be joined with OR: pixel format 1 (0x20), depth
  // format 0x31 (0x200) and no flags (mode 1) give 0x221.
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
  // Progressive is tested before field, so it wins when both flags are set.
  uint32_t mode;
  if (flags & kRhmScreenPal) {
    mode = (flags & kRhmScreenProgressive) ? 2 : (flags & kRhmScreenField) ? 5 : 3;
  } else {
    mode = (flags & kRhmScreenProgressive) ? 0 : (flags & kRhmScreenField) ? 4 : 1;
  }

  // The order matters: the pending frame ends first, then unlocked surfaces give back their GS
  // blocks, and only after the vertical sync does the layout change.
  FinishPending();
  RhmSurf_Purge();
  gs::SyncV(0);

  // The first failing call ends the set-up; the steps before it are not undone.
  if (dav::GsSetDisplayMode(mode | pixelBits | depthBits) != 0) return QDX_ERR_LOAD;
  if (dav::GsSetFrameSize(width, height) != 0) return QDX_ERR_LOAD;
  if (dav::GsSetClearColor(0, 0, 0, 128) != 0) return QDX_ERR_LOAD;
  if (dav::GsSetClearDepth(0) != 0) return QDX_ERR_LOAD;
  // Colour and depth written: alpha test always passes, depth test always passes.
  if (dav::GsSetClearTest(kTestBoth) != 0) return QDX_ERR_LOAD;

  // PRMODECONT 1 makes the GS take the drawing flags from PRIM, so the PRMODE value has an effect
  // only once PRMODECONT is set to 0.
  static const struct {
    uint8_t reg;
    uint64_t value;
  } kEnv[] = {
      {gs::kFOGCOL, 0xffffffull},                                  // 255, 255, 255
      {gs::kALPHA_1, gs::MakeAlpha(0, 1, 0, 1, 0)},                 // Cs, Cd, As, Cd, FIX 0
      {gs::kTEST_1, gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 3)},          // ZTE, ZTST greater
      {gs::kCLAMP_1, gs::MakeClamp(0, 0)},                          // repeat
      {gs::kPRMODECONT, 1},                                         // AC 1
      {gs::kTEXA, gs::MakeTexa(128, false, 128)},                   // TA0 128, TA1 128
      {gs::kTEX1_1, gs::MakeTex1(0, 0, 1, 1, 0)},                   // MMAG, MMIN linear
      // PRMODE (PRIM's flags without a type): IIP, TME, FGE, ABE, AA1.
      {gs::kPRMODE, gs::MakePrim(0, true, true, true, true, true, false, false)},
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
  // Scissor edges are inclusive, hence the - 1. Offsets count sixteenths of a pixel: width 640 at
  // x 0 gives (2048 - 320) x 16 = 27648, so a vertex at 2048 lands on pixel 320, the middle.
  const RhmQw regs[2] = {
      RhmGif_Reg(gs::MakeScissor(uint32_t(x), uint32_t(x + width - 1), uint32_t(y),
                                 uint32_t(y + height - 1)),
                 gs::kSCISSOR_1),
      RhmGif_Reg(gs::MakeXyoffset(uint32_t(2048 - width / 2 - x) * 16,
                                  uint32_t(2048 - height / 2 - y) * 16),
                 gs::kXYOFFSET_1),
  };
  if (RhmGif_Send(regs, 2) != QDX_OK) return QDX_ERR_DMA;
  // Stored after the send, so a failed send keeps the old rectangle in the record.
  StoreViewport(x, y, width, height);
  return QDX_OK;
}

int32_t RhmScreen_SetClearColor(const uint8_t rgba[4]) {
  if (!rgba) return QDX_ERR_LOAD;
  // The record takes the colour before the service is asked, and keeps it if the service fails.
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
  // Mode and colour are both checked before any state changes, so a refused call leaves the blend
  // mode alone.
  if (!rgba) return QDX_ERR_BAD_ARG;
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);

  // Mode 4 is (0 - 0) x FIX + Cs, the plain source colour, so old pixels do not show through.
  if (RhmState.blendMode != 4) RhmState_SetBlend(4);  // a failed send is let go
  // The sprite covers the whole draw size rather than the viewport, but the scissor still cuts it.
  // Coordinates are in sixteenths: a width of 640 spans 10240 units.
  const uint32_t x0 = uint32_t(RhmGif_Origin(w)), y0 = uint32_t(RhmGif_Origin(h));
  // The GS takes these in order: the test must precede the vertices, the second XYZ2 draws the
  // sprite, and the last TEST_1 then affects later drawing only.
  const RhmQw regs[6] = {
      RhmGif_Reg(test, gs::kTEST_1),
      RhmGif_Reg(gs::MakePrim(gs::kSprite, false, false, false, false, false, false, false),
                 gs::kPRIM),
      RhmGif_Reg(RhmGif_Rgbaq(rgba), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeXyz(x0, y0, depth), gs::kXYZ2),
      RhmGif_Reg(gs::MakeXyz(x0 + uint32_t(w) * 16, y0 + uint32_t(h) * 16, depth), gs::kXYZ2),
      RhmGif_Reg(kTestAfterClear, gs::kTEST_1),
  };
  if (RhmGif_Send(regs, 6) != QDX_OK) return QDX_ERR_DMA;
  if (RhmState.blendMode != 0) RhmState_SetBlend(0);
  return QDX_OK;
}

int32_t RhmTarget_Set(RhmTexture* colour, RhmTexture* depth) {
  // Both textures are checked before anything is stored or sent. The colour surface needs the
  // target flag and a block, the depth surface just a block.
  if (!colour || !colour->base || !(colour->base->flags & kRhmSurfTarget) ||
      !colour->base->block) {
    return QDX_ERR_BAD_ARG;
  }
  if (depth && (!depth->base || !depth->base->block)) return QDX_ERR_BAD_ARG;
  const RhmSurface* s = colour->base;
  const int32_t w = s->width, h = s->height;
  StoreViewport(0, 0, w, h);

  // Without a depth surface the result must not hang on old depth memory, so this test passes
  // every depth and writes the frame only. It stays in force until TEST_1 is sent again.
  if (!depth) {
    const RhmQw test = RhmGif_Reg(kTestColourOnly, gs::kTEST_1);
    if (RhmGif_Send(&test, 1) != QDX_OK) return QDX_ERR_DMA;
  }
  // FRAME counts its base in pages of 2048 words and its width in units of 64 pixels: word 286720
  // is page 140, width 256 is 4. The page alignment set by RhmSurf_Create for targets keeps the
  // division exact.
  const uint64_t frame = gs::MakeFrame(s->block->word / 2048, uint32_t(w) / 64, uint32_t(s->psm));
  uint64_t zbuf = kZbufNoWrite;
  if (depth) {
    const RhmSurface* z = depth->base;
    zbuf = gs::MakeZbuf(z->block->word / 2048, uint32_t(z->psm), false);
  }
  // TEXFLUSH comes first so that earlier drawing is finished before the target moves. The offset
  // puts the centre at 2048: width 256 gives 32768 - 2048 = 30720, which is 1920 x 16.
  const RhmQw regs[5] = {
      RhmGif_Reg(1, gs::kTEXFLUSH),
      RhmGif_Reg(frame, gs::kFRAME_1),
      RhmGif_Reg(zbuf, gs::kZBUF_1),
      RhmGif_Reg(gs::MakeScissor(0, uint32_t(w - 1), 0, uint32_t(h - 1)), gs::kSCISSOR_1),
      RhmGif_Reg(gs::MakeXyoffset(uint32_t(32768 - 8 * w), uint32_t(32768 - 8 * h)),
                 gs::kXYOFFSET_1),
  };
  if (RhmGif_Send(regs, 5) != QDX_OK) return QDX_ERR_DMA;
  // Recorded once the GS has the packet. The clip values still belong to the old size until
  // RhmProj_Derive runs.
  RhmState.colourTarget = colour;
  RhmState.depthTarget = depth;
  return QDX_OK;
}

int32_t RhmTarget_Reset() {
  StoreViewport(0, 0, RhmScreen.width, RhmScreen.height);
  // Asked for at each call rather than kept, because the GS service owns the display's draw
  // buffers.
  const dav::GsDrawRegs d = dav::GsChainDrawRegs();
  const RhmQw regs[5] = {
      RhmGif_Reg(1, gs::kTEXFLUSH),
      RhmGif_Reg(d.frame, gs::kFRAME_1),
      RhmGif_Reg(d.zbuf, gs::kZBUF_1),
      RhmGif_Reg(d.scissor, gs::kSCISSOR_1),
      RhmGif_Reg(d.xyoffset, gs::kXYOFFSET_1),
  };
  if (RhmGif_Send(regs, 5) != QDX_OK) return QDX_ERR_DMA;
  RhmState.colourTarget = nullptr;
  RhmState.depthTarget = nullptr;
  return QDX_OK;
}

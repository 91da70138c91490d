/*
 * Starts the graphics system, keeps the default drawing environment and paces the frames.
 * nlSysInit turns a video mode into a configuration for nlGraphInit, which resets the GS, starts
 * the DMA ring and sends the first registers through it. In each frame nlSceneBegin loads an
 * environment for the current frame number, and nlSysFlip shows a finished frame once the ring is
 * off. The frame number ties these together, since its parity picks the buffer. nlSysWaitVSync
 * relies on nlSysVBlankStart being called while it spins, as only that advances the counter it
 * watches.
 */
#include "shooter/tav/nlsys.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/registers.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/gs.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/nlvu1.h"

TavScreenConfig g_tavConfig;
TavScreenLayout g_tavLayout;
TavScreenSize g_tavScreenSize;
TavFrameState g_tavFrame;
TavTimerRegs g_tavTimers;

namespace {

TavDrawEnv g_defaultEnv;
const TavDrawEnv* g_currentEnv = nullptr;

constexpr uint64_t kDimx = 0x6071243571603524ull;

bool Is16(int psm) {
  return psm == gs::kPSMCT16 || psm == gs::kPSMCT16S || psm == gs::kPSMZ16 || psm == gs::kPSMZ16S;
}

// Rounds up to whole GS pages, 64 x 32 pixels for 32-bit formats and 64 x 64 for 16-bit ones. For
// 640 x 224 that gives 573440 bytes at 32 bits, and at 16 bits the height grows to 256, giving
// 327680 bytes.
uint32_t BufferBytes(int psm, int width, int height) {
  uint32_t w = (uint32_t(width) + 63) & ~63u;
  uint32_t rows = Is16(psm) ? 64 : 32;
  uint32_t h = (uint32_t(height) + rows - 1) / rows * rows;
  return w * h * (Is16(psm) ? 2 : 4);
}

// The default environment has one register set per buffer, chosen by the frame's parity when
// double buffering is on. Other environments have a single set, used for every frame.
const gs::DrawEnv& DrawFor(const TavDrawEnv* env, uint32_t frame) {
  if (env == &g_defaultEnv) {
    int i = (g_tavConfig.flags & kTavFlagDoubleBuffer) ? int(frame & 1) : 0;
    return env->db.draw[i];
  }
  return env->regs;
}

void SendAdList(const std::vector<TavAdWrite>& regs) {
  nlDmaSendAd(regs.data(), uint32_t(regs.size()));
}

// The viewport of the whole drawing area.
void FullViewport(int width, int height) {
  int ff = nlSysFieldFactor();
  // GS drawing space is centred on 2048, so a width of 640 starts at 1728. Height is in full-frame
  // lines, so the vertical centre doubles with the field factor: 448 lines start at 1824, or at
  // 3872 with factor 2.
  nlViewSetViewport(float(2048 - width / 2), float(2048 * ff - height / 2), float(width),
                    float(height));
}

}  // namespace

int nlSysFieldFactor() { return g_tavConfig.first.frameMode ? 2 : 1; }

// Lays the two frame buffers and the depth buffer end to end from address 0. For 640 x 448 in
// frame mode with 32-bit formats, 224 lines are drawn, the second buffer starts at 573440 and
// depth at 1146880.
TavScreenLayout nlGsCalcLayout(const TavScreenHalf& half) {
  TavScreenLayout l{};
  l.fieldFactor = half.frameMode ? 2 : 1;
  l.drawWidth = half.width;
  l.drawHeight = int16_t(half.height / l.fieldFactor);
  l.fb0Addr = 0;
  l.fb0Size = BufferBytes(half.fbFormat, l.drawWidth, l.drawHeight);
  l.fb1Addr = l.fb0Addr + l.fb0Size;
  l.fb1Size = l.fb0Size;
  l.zAddr = l.fb1Addr + l.fb1Size;
  l.zSize = BufferBytes(half.zFormat, l.drawWidth, l.drawHeight);
  return l;
}

int nlSysInit(int mode, int fbFormat, int zTest, int zFormat, int spare, uint32_t ringBase,
              uint32_t ringSize, uint32_t sprBuffer, uint32_t sprSize, int vblanksPerFrame) {
  int16_t standard, height;
  switch (mode) {
    case 8: case 9: standard = gs::kVideoNtsc; height = 448; break;
    case 18: case 19: standard = gs::kVideoNtsc; height = 512; break;
    case 28: case 29: standard = gs::kVideoPal; height = 448; break;
    case 38: case 39: standard = gs::kVideoPal; height = 512; break;
    // An unknown mode returns before anything has been changed.
    default: return -1;
  }
  TavScreenConfig c{};
  c.first = TavScreenHalf{640, height, int16_t(fbFormat), int16_t(zTest), int16_t(zFormat),
                          int16_t(spare), 1};
  c.second = c.first;
  c.flags = kTavFlagDoubleBuffer;
  c.standard = standard;
  c.vblanksPerFrame = uint32_t(vblanksPerFrame);
  nlGraphInit(&c, ringBase, ringSize, sprBuffer, sprSize);
  return 0;
}

// The order matters: the GS reset fills the layout that nlGsInitRegs reads, and the ring must be
// running before the register calls, which send through it.
int nlGraphInit(const TavScreenConfig* config, uint32_t ringBase, uint32_t ringSize,
                uint32_t sprBuffer, uint32_t sprSize) {
  g_tavConfig = *config;
  // Double buffering uses one format for both buffers, so whatever the caller put in the second
  // half is replaced.
  if (config->flags & kTavFlagDoubleBuffer) g_tavConfig.second = g_tavConfig.first;
  nlGsReset(&g_tavConfig.first, &g_tavConfig.second, g_tavConfig.standard,
            int(g_tavConfig.vblanksPerFrame));

  constexpr uint32_t kCh1 = dma::kChannelBase[dma::kVif1];
  // Tag transfer passes the upper half of each DMA tag to the VIF. Packets keep their DIRECTHL
  // code there, so without this bit their data would not reach the GS. The other bits of the
  // register are kept.
  dma::WriteRegister(kCh1 + dma::kChcr, dma::ReadRegister(kCh1 + dma::kChcr) | dma::kChcrTte);

  nlVu1Setup();
  nlVu1LoadData(kTavVu1Consts * 16, nlVu1ConstAddr(), 16);
  nlVu0LoadTrigConsts();
  nlDmaInitMFifo(ringBase, ringSize, sprBuffer, sprSize);
  nlDmaStartMFifo();
  nlGsInitRegs();
  nlVu1LoadProgram(0);
  FullViewport(g_tavConfig.first.width, g_tavConfig.first.height);
  nlGsSetFba(0, 0);
  nlGsSetFba(512, 0);
  nlDmaStopMFifo(nullptr, nullptr);
  nlViewSetZRange(0.3f, 300.0f);
  // Must come before the two assignments below, because it clears every timer register.
  nlTimerReset();
  g_tavTimers.mode[1] = 0x2 | 0x80;  // bus clock / 256, counting
  g_tavTimers.count[1] = 0;

  // The CPU writes the markers straight into VU1 data memory, each filling all four words of its
  // quadword, after the ring has been stopped.
  for (uint32_t qw : kTavVu1Markers) {
    uint32_t* w = reinterpret_cast<uint32_t*>(vu::Translate(vu::kVu1DataAddr + qw * 16, 16));
    for (int i = 0; i < 4; ++i) w[i] = kTavVu1Marker;
  }
  return 0;
}

int nlGsReset(const TavScreenHalf* first, const TavScreenHalf* /*second*/, int standard,
              int vblanksPerFrame) {
  gs::ResetGraph(0, 1, standard, first->frameMode ? 1 : 0);
  g_tavLayout = nlGsCalcLayout(*first);
  std::memset(&g_defaultEnv, 0, sizeof g_defaultEnv);
  g_defaultEnv.kind = 1;
  // Width and height keep the full screen size; the halved height of frame mode is only in the
  // layout and the register sets.
  g_defaultEnv.width = first->width;
  g_defaultEnv.height = first->height;
  gs::SetDefDBuff(&g_defaultEnv.db, first->fbFormat, g_tavLayout.drawWidth,
                  g_tavLayout.drawHeight, first->zTest, first->zFormat, 0);
  g_defaultEnv.regs = g_defaultEnv.db.draw[0];
  gs::PutDispEnv(&g_defaultEnv.db.disp[0]);
  gs::PutDrawEnv(&g_defaultEnv.db.draw[0]);
  g_currentEnv = nullptr;
  TavFrameState f{};
  f.interval = uint32_t(vblanksPerFrame);
  // Frame and lastFlipped start equal, so nlSysFlip does nothing until nlSysCountFrame has run.
  // The idle callback is cleared as well, so it has to be set after initialisation.
  g_tavFrame.frame = 0;
  g_tavFrame.vblank = 0;
  g_tavFrame.vblankEnd = 0;
  g_tavFrame.lastVblank = 0;
  g_tavFrame.lastFlipped = 0;
  g_tavFrame.field = 0;
  g_tavFrame.idle = nullptr;
  g_tavFrame.interval = f.interval;
  nlScreenInit();
  return 0;
}

void nlGsInitRegs() {
  const int w = g_tavLayout.drawWidth, h = g_tavLayout.drawHeight;
  // Scissor limits are inclusive, hence the minus one: 640 x 224 gives 0 to 639 and 0 to 223.
  uint64_t sc = gs::MakeScissor(0, uint32_t(w - 1), 0, uint32_t(h - 1));
  uint64_t texa = gs::MakeTexa(0x80, true, 0x80);
  uint64_t tex1 = gs::MakeTex1(1, 0, 1, 1, 0);  // LOD by K, bilinear both ways
  TavAdWrite regs[] = {{1, gs::kCOLCLAMP}, {sc, gs::kSCISSOR_1}, {sc, gs::kSCISSOR_2},
                       {1, gs::kPRMODECONT}, {texa, gs::kTEXA}, {tex1, gs::kTEX1_1},
                       {0xc8c8c8, gs::kFOGCOL}};
  nlDmaSendAd(regs, uint32_t(std::size(regs)), vif::Code(vif::kStcycl, 0, 0x0404));
}

void nlGsSetFba(int context, int value) {
  TavAdWrite r = {uint64_t(uint32_t(value)), context == 0 ? gs::kFBA_1 : gs::kFBA_2};
  nlDmaSendAd(&r, 1);
}

void nlGsSetDither(int dthe) {
  TavAdWrite regs[] = {{uint64_t(uint32_t(dthe)), gs::kDTHE}, {kDimx, gs::kDIMX}};
  nlDmaSendAd(regs, 2);
}

// A null environment means the default one; another environment must have kind 1 or nlStop is
// called. Both drawing contexts receive the same values, and the viewport is reset to the whole
// area, so a smaller viewport must be set after this call.
int nlSceneBegin(const TavDrawEnv* env, int zMask) {
  if (!env) env = &g_defaultEnv;
  if (env != &g_defaultEnv && env->kind != 1) nlStop("nlSceneBegin");
  nlDmaWaitSpr();
  const gs::DrawEnv& d = DrawFor(env, g_tavFrame.frame);
  // Bit 32 of ZBUF masks depth writes. The argument replaces the environment's own setting.
  uint64_t zbuf = (d.zbuf.value & ~(uint64_t(1) << 32)) | uint64_t(zMask ? 1 : 0) << 32;
  std::vector<TavAdWrite> regs = {
      {d.frame.value, d.frame.addr},           {zbuf, d.zbuf.addr},
      {d.xyoffset.value, d.xyoffset.addr},     {d.scissor.value, d.scissor.addr},
      {d.prmodecont.value, d.prmodecont.addr}, {d.colclamp.value, d.colclamp.addr},
      {d.dthe.value, d.dthe.addr},             {d.test.value, d.test.addr},
      {d.frame.value, gs::kFRAME_2},           {zbuf, gs::kZBUF_2},
      {d.xyoffset.value, gs::kXYOFFSET_2},     {d.scissor.value, gs::kSCISSOR_2},
      {d.test.value, gs::kTEST_2},             {kDimx, gs::kDIMX}};
  SendAdList(regs);
  g_currentEnv = env;
  FullViewport(env->width, env->height);
  return 0;
}

// Draws a shaded rectangle at depth 0 with the test "greater or equal", so it colours only pixels
// whose stored depth is 0. Depth must therefore be cleared first for it to fill the screen. The
// fourth corner is the bitwise OR of two others: 0x00ff0000 and 0x000000ff give 0x00ff00ff.
void nlSceneClear(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft) {
  const TavViewport& v = g_tavViewport;
  uint32_t x0 = uint32_t(v.x) << 4, y0 = uint32_t(v.y) << 4;
  uint32_t x1 = uint32_t(v.x + v.width) << 4, y1 = uint32_t(v.y + v.height) << 4;
  auto rgba = [](uint32_t c) { return gs::MakeRgbaq(c, c >> 8, c >> 16, c >> 24); };
  std::vector<TavAdWrite> regs = {
      {gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 2), gs::kTEST_1},
      {gs::MakePrim(gs::kTriangleStrip, true, false, false, false, false, false, false), gs::kPRIM},
      {rgba(topLeft), gs::kRGBAQ},
      {gs::MakeXyz(x0, y0, 0), gs::kXYZ2},
      {rgba(topRight), gs::kRGBAQ},
      {gs::MakeXyz(x1, y0, 0), gs::kXYZ2},
      {rgba(bottomLeft), gs::kRGBAQ},
      {gs::MakeXyz(x0, y1, 0), gs::kXYZ2},
      {rgba(topRight | bottomLeft), gs::kRGBAQ},
      {gs::MakeXyz(x1, y1, 0), gs::kXYZ2}};
  SendAdList(regs);
}

// Writes depth 0, the farthest value, over the viewport with the test always passing. The blend
// works out to the existing colour, so the picture is kept. It has no effect in a scene begun with
// the depth mask set.
void nlSceneClearZ() {
  const TavViewport& v = g_tavViewport;
  uint32_t x0 = uint32_t(v.x) << 4, y0 = uint32_t(v.y) << 4;
  uint32_t x1 = uint32_t(v.x + v.width) << 4, y1 = uint32_t(v.y + v.height) << 4;
  std::vector<TavAdWrite> regs = {
      {gs::MakeAlpha(2, 2, 2, 1, 0), gs::kALPHA_1},
      {gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 1), gs::kTEST_1},
      {gs::MakePrim(gs::kSprite, false, false, false, true, false, false, false), gs::kPRIM},
      {gs::MakeRgbaq(0, 0, 0, 0x80), gs::kRGBAQ},
      {gs::MakeXyz(x0, y0, 0), gs::kXYZ2},
      {gs::MakeXyz(x1, y1, 0), gs::kXYZ2}};
  SendAdList(regs);
}

int nlSceneEnd() { return 0; }

// Changes the parity that selects the drawing buffer and lets nlSysFlip act again, so call it once
// per frame, outside a scene.
void nlSysCountFrame() { g_tavFrame.frame = g_tavFrame.frame + 1; }
uint32_t nlSysGetFrame() { return g_tavFrame.frame; }
uint32_t nlSysGetField() { return g_tavFrame.field; }

int nlSysVBlankStart() {
  g_tavFrame.vblank = g_tavFrame.vblank + 1;
  bool field = (gs::Get().ReadPrivileged(gs::kCSR) & gs::kCsrField) != 0;
  // Keeps the counter's parity tied to the video field: when the field bit is set the count never
  // stays odd. From 4 it goes to 5 and then straight to 6. The odd-vsync wait depends on this.
  if (field && (g_tavFrame.vblank & 1)) g_tavFrame.vblank = g_tavFrame.vblank + 1;
  return 0;
}

int nlSysVBlankEnd() {
  g_tavFrame.vblankEnd = g_tavFrame.vblankEnd + 1;
  return 0;
}

void nlSysSetIdle(void (*idle)()) { g_tavFrame.idle = idle; }

// Waits for at least one new vertical blank, then until the interval since the last return has
// passed. With interval 2 and last return at 10 it ends at 12 or later; a caller arriving late at
// 15 leaves at 16. The difference is taken as signed so that it survives the counter wrapping.
int nlSysWaitVSync() {
  auto wait_once = [] {
    if (g_tavFrame.idle) g_tavFrame.idle();
    platform::Spin();
  };
  uint32_t start = g_tavFrame.vblank;
  while (g_tavFrame.vblank == start) wait_once();
  while (int32_t(g_tavFrame.vblank - (g_tavFrame.lastVblank + g_tavFrame.interval)) < 0) wait_once();
  if ((g_tavConfig.flags & kTavFlagOddVSync) && (g_tavFrame.vblank & 1) == 0) {
    uint32_t at = g_tavFrame.vblank;
    while (g_tavFrame.vblank == at) wait_once();
  }
  // Recorded after the optional odd-field wait, so the next interval is counted from the real
  // return.
  g_tavFrame.lastVblank = g_tavFrame.vblank;
  return 0;
}

int nlSysFlip() {
  // While the ring is still on, lastFlipped is left alone, so the same frame can be tried again
  // later; once flipped, further calls do nothing until the frame number changes.
  if (g_tavFrame.frame == g_tavFrame.lastFlipped || nlDmaIsMFifoOn()) return 0;
  uint32_t frame = g_tavFrame.frame;
  g_tavFrame.lastFlipped = frame;
  bool csr_field = (gs::Get().ReadPrivileged(gs::kCSR) & gs::kCsrField) != 0;
  g_tavFrame.field = csr_field ? 0 : 1;
  gs::DBuff& db = g_defaultEnv.db;
  if (g_tavConfig.flags & kTavFlagDoubleBuffer) {
    if (g_tavConfig.first.frameMode) {
      gs::SetHalfOffset(&db.draw[frame & 1], 2048, 2048, int(g_tavFrame.field));
    }
    // Writes the data cache back, so that the offsets just changed are in memory before the swap
    // sends them by DMA.
    ee::FlushCache(0);
    gs::SwapDBuff(&db, int(frame));
    return 0;
  }
  // The weight differs from 1 only when the second half alone is in frame mode; it then follows
  // the field, and 0 leaves the picture as it is.
  float weight = 1.0f;
  if (g_tavConfig.first.frameMode) {
    gs::SetHalfOffset(&db.draw[0], 2048, 2048, int(g_tavFrame.field));
  } else if (g_tavConfig.second.frameMode) {
    weight = g_tavFrame.field ? 1.0f : 0.0f;
  }
  gs::PutDrawEnv(&db.draw[0]);
  nlSysSetFieldOffset(int(g_tavConfig.flags & kTavFlagFieldBlend), weight, 1.0f, 1.0f);
  gs::PutDispEnv(&db.disp[0]);
  return 0;
}

void nlSysSetFieldOffset(int variant, float weightA, float weightB, float weightC) {
  // Weights are held to 0..1 and become a blend factor of 0 to 128; only the first is used.
  auto scale = [](float w) { return uint32_t(std::clamp(w, 0.0f, 1.0f) * 128.0f); };
  uint32_t a = scale(weightA);
  (void)scale(weightB);
  (void)scale(weightC);
  // Redraw the frame buffer onto itself one line down, blended by weight A.
  const gs::DrawEnv& d = g_defaultEnv.db.draw[0];
  uint32_t fbp = gs::Bits(d.frame.value, 0, 9), fbw = gs::Bits(d.frame.value, 16, 6);
  uint32_t psm = gs::Bits(d.frame.value, 24, 6);
  uint32_t w = uint32_t(g_tavLayout.drawWidth), h = uint32_t(g_tavLayout.drawHeight);
  uint32_t ofx = gs::Bits(d.xyoffset.value, 0, 16), ofy = gs::Bits(d.xyoffset.value, 32, 16);
  // In sixteenths of a line: 16 moves the copy down a full line, 8 half a line. The same amount is
  // taken off the bottom texture coordinate, so the copy is shifted and not stretched.
  uint32_t line = variant ? 8u : 16u;
  struct alignas(16) Packet {
    uint64_t tag[2];
    gs::AdReg r[8];
  } p{};
  const gif::Tag tag = gif::MakeAdTag(8);
  p.tag[0] = tag.lo;
  p.tag[1] = tag.hi;
  // The texture is the frame buffer itself, in decal mode, so the packet needs no vertex colour.
  p.r[0] = {gs::MakeTex0(fbp * 32, fbw, psm, 10, 10, 0, 1), gs::kTEX0_1};
  p.r[1] = {gs::MakeAlpha(0, 1, 2, 1, a), gs::kALPHA_1};
  p.r[2] = {gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 1), gs::kTEST_1};
  p.r[3] = {gs::MakePrim(gs::kSprite, false, true, false, true, false, true, false), gs::kPRIM};
  p.r[4] = {gs::MakeUv(0, 0), gs::kUV};
  p.r[5] = {gs::MakeXyz(ofx, ofy + line, 0), gs::kXYZ2};
  p.r[6] = {gs::MakeUv(w << 4, (h << 4) - line), gs::kUV};
  p.r[7] = {gs::MakeXyz(ofx + (w << 4), ofy + (h << 4), 0), gs::kXYZ2};
  gs::SendAdPacket(&p);
}

TavDrawEnv* nlEnvGetDefault() { return &g_defaultEnv; }
const TavDrawEnv* nlEnvGetCurrent() { return g_currentEnv; }

uint64_t nlEnvGetFrame(uint32_t frame) { return DrawFor(&g_defaultEnv, frame).frame.value; }
uint64_t nlEnvGetOtherFrame(uint32_t frame) { return nlEnvGetFrame(frame + 1); }

void nlScreenInit() {
  // The third and fourth values are the reciprocals of 640 and 448 and must change with them.
  g_tavScreenSize = TavScreenSize{640.0f, 448.0f, 0.0015625f, 0.0022321429f, 0.0f, 0.0f};
}

void nlScreenGetSize(float* w, float* h) {
  if (w) *w = g_tavScreenSize.width;
  if (h) *h = g_tavScreenSize.height;
}

void nlScreenGetOrigin(float* x, float* y) {
  if (x) *x = g_tavScreenSize.originX;
  if (y) *y = g_tavScreenSize.originY;
}

void nlTimerReset() { g_tavTimers = TavTimerRegs{}; }

// Start-up and frame control: video modes, the buffer layout, flips, vertical-sync waits and
// the scene clears read back from GS memory.
#include <gtest/gtest.h>

#include "platform/gs/regs.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/tests/fixture.h"

namespace tavtest {
namespace {

// These tests check the buffer arithmetic alone, then nlSysInit for a table of mode codes, then
// frame control on an initialised machine. The Frames tests call Init, drive the counters in
// g_tavFrame or send scene packets, and read back GS registers and memory. Scene packets need the
// ring running and their results are read after it stops, while a flip takes effect only with the
// ring off.
TEST(Layout, BufferLayoutOfTheShooter) {
  TavScreenHalf half{640, 448, gs::kPSMCT32, 2, gs::kPSMZ32, 1, 1};
  TavScreenLayout l = nlGsCalcLayout(half);
  // Each buffer holds one field: 640 x 224 x 4 = 573440 bytes. Two colour buffers and the depth
  // buffer follow one another, ending at 3 x 573440 = 0x1a4000.
  EXPECT_EQ(l.fb0Size, 573440u);
  EXPECT_EQ(l.fb1Addr, 573440u);
  EXPECT_EQ(l.zAddr, 2 * 573440u);
  EXPECT_EQ(l.zAddr + l.zSize, 0x1a4000u);
  EXPECT_EQ(l.drawHeight, 224);
  EXPECT_EQ(l.fieldFactor, 2);
  // 16-bit formats round their height to 64 rows and take two bytes a pixel.
  TavScreenHalf h16{640, 448, gs::kPSMCT16, 2, gs::kPSMZ16, 0, 1};
  TavScreenLayout l16 = nlGsCalcLayout(h16);
  // 224 lines round up to 256, so a buffer takes 640 x 256 x 2 = 327680 bytes, and the depth
  // buffer takes the same.
  EXPECT_EQ(l16.fb0Size, 640u * 256 * 2);
  EXPECT_EQ(l16.zAddr + l16.zSize, 3 * 640u * 256 * 2);
}

struct ModeCase {
  int mode;
  // The value nlSysInit must return. When it is not 0, the standard and height of the case are not
  // compared.
  int result;
  int standard;
  int height;
};

class Modes : public Machine, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Modes, ModeCodes) {
  const ModeCase& c = GetParam();
  // Cleared first, so that a width still 0 after a refused mode shows that the configuration was
  // not written.
  g_tavConfig = TavScreenConfig{};
  EXPECT_EQ(nlSysInit(c.mode, 0, 2, 0x30, 1, kRing, kRingSize, kSpr, kSprSize, 1), c.result);
  if (c.result != 0) {
    EXPECT_EQ(g_tavConfig.first.width, 0);  // nothing done
    return;
  }
  EXPECT_EQ(g_tavConfig.standard, c.standard);
  EXPECT_EQ(g_tavConfig.first.width, 640);
  EXPECT_EQ(g_tavConfig.first.height, c.height);
  EXPECT_EQ(g_tavConfig.flags, 4u);
  EXPECT_EQ(g_tavConfig.first.frameMode, 1);
  EXPECT_EQ(gs::VideoStandard(), c.standard);
  EXPECT_FALSE(nlDmaIsMFifoOn());
  EXPECT_EQ(nlSysGetFrame(), 0u);
}

// Each accepted pair of neighbouring codes shares one standard and height. Code 10, just past the
// first pair, and code 0 are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    ::testing::Values(ModeCase{8, 0, 2, 448}, ModeCase{9, 0, 2, 448}, ModeCase{18, 0, 2, 512},
                      ModeCase{19, 0, 2, 512}, ModeCase{28, 0, 3, 448}, ModeCase{29, 0, 3, 448},
                      ModeCase{38, 0, 3, 512}, ModeCase{39, 0, 3, 512}, ModeCase{10, -1, 0, 0},
                      ModeCase{0, -1, 0, 0}));

class Frames : public Machine {
 protected:
  // Buffer addresses are in units of 8192 bytes, so the second buffer at 573440 reads as 70. This
  // is the buffer drawn to; ShownFbp gives the one on display.
  uint32_t DrawFbp() const { return gs::Bits(gs::Get().regs().ctx[0].frame, 0, 9); }
  uint32_t ShownFbp() const { return gs::Bits(gs::Get().priv().dispfb2, 0, 9); }
};

TEST_F(Frames, FlipSwapsOncePerFrameAndNeverWhileTheRingRuns) {
  Init();
  EXPECT_EQ(DrawFbp(), 0u);
  nlSysFlip();  // frame 0 counts as flipped already
  EXPECT_EQ(DrawFbp(), 0u);
  nlSysCountFrame();
  nlSysFlip();
  EXPECT_EQ(DrawFbp(), 70u);  // frame 1 draws buffer 1 and shows buffer 0
  EXPECT_EQ(ShownFbp(), 0u);
  // The half-pixel offset of the field went into the environment that was put.
  uint32_t ofy = gs::Bits(gs::Get().regs().ctx[0].xyoffset, 32, 16);
  // The offset is in sixteenths of a line: 2048 - 112 = 1936 centres the 224 lines, and 8 more is
  // half a line for the other field.
  EXPECT_EQ(ofy, ((2048u - 112) << 4) + (nlSysGetField() ? 8u : 0u));
  // Page 33 belongs to neither buffer (0 or 70), so it survives only while no flip writes the
  // register.
  gs::Get().WriteRegister(gs::kFRAME_1, gs::MakeFrame(33, 10, 0));
  nlSysFlip();  // same frame: nothing
  EXPECT_EQ(DrawFbp(), 33u);
  nlSysCountFrame();
  nlDmaStartMFifo();
  nlSysFlip();  // ring on: nothing
  EXPECT_EQ(DrawFbp(), 33u);
  nlDmaStopMFifo(nullptr, nullptr);
  // The flip refused while the ring ran is still due, and happens now for frame 2: back to drawing
  // buffer 0 and showing buffer 1.
  nlSysFlip();
  EXPECT_EQ(DrawFbp(), 0u);
  EXPECT_EQ(ShownFbp(), 70u);
}

// Vertical blanks arrive as events, one every 100 ticks, each calling the handler.
void ScheduleVBlanks(int count) {
  for (int i = 1; i <= count; ++i) platform::ScheduleAt(100 * i, [] { nlSysVBlankStart(); }, "vb");
}

TEST_F(Frames, WaitVSyncCountsOneBlankPerFrame) {
  Init();
  platform::ResetEvents();
  // Ten blanks are more than the waits need, so a wait that runs too long shows up as a higher
  // count.
  ScheduleVBlanks(10);
  nlSysWaitVSync();
  EXPECT_EQ(g_tavFrame.vblank, 1u);
  nlSysWaitVSync();
  EXPECT_EQ(g_tavFrame.vblank, 2u);
  EXPECT_EQ(g_tavFrame.lastVblank, 2u);
}

TEST_F(Frames, OddVSyncFlagEndsOneBlankLaterOnAnEvenCount) {
  Init();
  g_tavConfig.flags |= kTavFlagOddVSync;
  platform::ResetEvents();
  ScheduleVBlanks(10);
  nlSysWaitVSync();
  EXPECT_EQ(g_tavFrame.vblank, 1u);
  nlSysWaitVSync();
  // The second wait starts at 1; blank 2 makes the count even, so it goes on to 3. The first wait
  // ended at 1 because that is already odd.
  EXPECT_EQ(g_tavFrame.vblank, 3u);
}

TEST_F(Frames, VBlankStartCountsTwiceOnAnOddCountInTheOddField) {
  Init();
  gs::Get().VBlank(true);  // FIELD toggles to 1
  ASSERT_TRUE(gs::Get().priv().csr & gs::kCsrField);
  nlSysVBlankStart();
  // In field 1 a count that comes out odd is stepped again: 0 to 1 to 2 here, then 2 to 3 to 4 on
  // the next call.
  EXPECT_EQ(g_tavFrame.vblank, 2u);
  nlSysVBlankStart();
  EXPECT_EQ(g_tavFrame.vblank, 3u + 1u);
  nlSysVBlankEnd();
  EXPECT_EQ(g_tavFrame.vblankEnd, 1u);
}

TEST_F(Frames, ClearFillsTheViewportAndItsCornerIsTheOrOfTwo) {
  Init();
  nlDmaStartMFifo();
  nlSceneBegin(nullptr, 0);
  nlSceneClear(0x80102030, 0x80102030, 0x80102030);
  nlDmaStopMFifo(nullptr, nullptr);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 223}, {639, 223}, {320, 100}})
    EXPECT_EQ(Pixel(0, x, y), 0x80102030u) << x << "," << y;
  EXPECT_EQ(Pixel(1, 320, 100), 0u);  // the other buffer is untouched

  const uint32_t a = 0x80000010, b = 0x80002000, c = 0x80400000;
  nlDmaStartMFifo();
  // The corner opposite a gets b | c = 0x80402000. The last pixel lies just short of that corner,
  // hence the tolerance of 1 below.
  nlSceneClear(a, b, c);
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(Pixel(0, 0, 0), a);
  uint32_t br = Pixel(0, 639, 223);  // Gouraud towards b | c
  EXPECT_NEAR(double(br & 0xff), 0, 1);
  EXPECT_NEAR(double((br >> 8) & 0xff), 0x20, 1);
  EXPECT_NEAR(double((br >> 16) & 0xff), 0x40, 1);
}

TEST_F(Frames, ClearZResetsDepthAndKeepsColour) {
  Init();
  // The depth buffer starts after two colour buffers of 70 pages; at 32 blocks a page, that is
  // block 140 x 32. Writing memory directly leaves nonzero depths for the clear to remove.
  for (int x = 0; x < 640; x += 100) Gs().memory().WritePixel(gs::kPSMZ32, 140 * 32, 10, x, 50, 12345);
  Gs().memory().WritePixel(gs::kPSMCT32, 0, 10, 100, 50, 0x80aabbcc);
  nlDmaStartMFifo();
  nlSceneBegin(nullptr, 0);
  nlSceneClearZ();
  nlDmaStopMFifo(nullptr, nullptr);
  for (int x = 0; x < 640; x += 100) EXPECT_EQ(Depth(x, 50), 0u) << x;
  EXPECT_EQ(Pixel(0, 100, 50), 0x80aabbccu);
}

TEST_F(Frames, SceneBeginSendsBothContexts) {
  Init();
  nlDmaStartMFifo();
  // The second argument 1 must set the depth write mask, bit 32 of ZBUF, without moving the buffer
  // from page 140.
  nlSceneBegin(nullptr, 1);
  nlDmaStopMFifo(nullptr, nullptr);
  const gs::GeneralRegs& r = Gs().regs();
  EXPECT_EQ(r.ctx[1].frame, r.ctx[0].frame);
  EXPECT_EQ(r.ctx[1].zbuf, r.ctx[0].zbuf);
  EXPECT_EQ(r.ctx[0].zbuf >> 32 & 1, 1u);  // zMask
  EXPECT_EQ(r.ctx[1].xyoffset, r.ctx[0].xyoffset);
  EXPECT_EQ(r.ctx[1].test, r.ctx[0].test);
  EXPECT_EQ(r.dimx, 0x6071243571603524ull);
  EXPECT_EQ(gs::Bits(r.ctx[0].zbuf, 0, 9), 140u);
}

TEST_F(Frames, CallerEnvironmentWithAWrongKindStops) {
  Init();
  static TavDrawEnv env;
  env.kind = 2;
  // With the ring running, the stop can be put down to the environment's kind and not to sending
  // while the ring is off.
  nlDmaStartMFifo();
  EXPECT_DEATH(nlSceneBegin(&env, 0), "nlSceneBegin");
}

TEST_F(Frames, InitLeavesRegistersMarkersAndTimers) {
  Init();
  const gs::GeneralRegs& r = Gs().regs();
  EXPECT_EQ(r.colclamp, 1u);
  EXPECT_EQ(r.ctx[0].tex1, 0x61u);
  EXPECT_EQ(r.fogcol, 0xc8c8c8u);
  EXPECT_EQ(r.texa, 0x80u | 1u << 15 | uint64_t(0x80) << 32);
  EXPECT_EQ(r.ctx[1].scissor, gs::MakeScissor(0, 639, 0, 223));
  // Start-up must leave the pattern in all four words of each of these quadwords, so data it loads
  // into VU1 memory has to keep off them.
  for (uint32_t qw : {0xffu, 0x13fu, 0x1bfu, 0x1ffu, 0x2bfu, 0x37fu})
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vu::Vu1().Words(qw)[i], 0xa5a5a5a5u) << qw;
  EXPECT_EQ(g_tavTimers.count[0], 0u);
  float w, h;
  nlScreenGetSize(&w, &h);
  // The reported size is the full 640 x 448 space in which sprites are placed, although a buffer
  // holds only 224 lines.
  EXPECT_EQ(w, 640.0f);
  EXPECT_EQ(h, 448.0f);
}

}  // namespace
}  // namespace tavtest

/*
 * Checks the screen fade at two levels: the numbers held in ScreenFade after each call, and the
 * pixels left once the queued drawing has run. A test sets a colour, enables the fade where it
 * needs drawing, and may start a timed change that Fade_Update advances one step per call.
 * DrawFrame only queues work, so pixels must be read after Run, which Shown calls itself.
 */
#include "racer/core/fade.h"

#include <gtest/gtest.h>

#include <vector>

#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"

namespace {

using rhmtest::Rgba;

// The fade drawn over a 64 x 64 render target filled with grey, read back from GS memory.
class FadeTest : public rhmtest::RhmGfxTest {
 protected:
  void SetUp() override {
    RhmGfxTest::SetUp();
    // The screen's drawing environment clamps colours (an alpha above 0x80 darkens to black).
    gs::Get().WriteRegister(gs::kCOLCLAMP, 1);
    // ScreenFade is global and outlives a test, so each one has to begin from the reset state.
    Fade_Reset();
    target_ = Target(kRhmPsmCt32, 64, 64);
    ASSERT_EQ(RhmTarget_Set(target_, nullptr), 0);
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x80};
    ASSERT_EQ(RhmScreen_Clear(grey, 0, 1), 0);
  }
  // Draws one frame's fade; whether anything was queued.
  bool DrawFrame() { return Grows([] { Fade_Draw(); }) > 0; }
  uint32_t Shown(uint32_t x = 10, uint32_t y = 10) {
    Run();
    return Pixel(target_, x, y);
  }
  RhmTexture* target_ = nullptr;
};

TEST_F(FadeTest, ResetIsInvisibleAndIdleOnThe224LineField) {
  // The colour is opaque, so the missing Fade_Enable is the only thing that keeps the next draw
  // from showing.
  Fade_SetColor(0, 0, 0, 0xff);
  EXPECT_FALSE(DrawFrame());  // not enabled
  EXPECT_EQ(Fade_IsBusy(), 0);
  EXPECT_EQ(ScreenFade.width, 640.0f);
  EXPECT_EQ(ScreenFade.height, 224.0f);
  Fade_SetRect448();
  EXPECT_EQ(ScreenFade.height, 448.0f);
  Fade_Reset();
  EXPECT_EQ(ScreenFade.height, 224.0f);
  EXPECT_EQ(ScreenFade.bytes[3], 0);
  EXPECT_EQ(Shown(), Rgba(0x80, 0x80, 0x80, 0x80));
}

TEST_F(FadeTest, OpaqueBlackCoversTheFrameWithTestsThatAlwaysPass) {
  Fade_SetColor(0, 0, 0, 0xff);
  Fade_Enable();
  ASSERT_TRUE(DrawFrame());
  Run();
  // Alpha test on, always passing, frame buffer only on failure, depth test always passing.
  const std::vector<uint64_t> tests = gs_.Values(gs::kTEST_1);
  ASSERT_FALSE(tests.empty());
  EXPECT_EQ(tests.back(), 0x31003u);
  const std::vector<uint64_t> blends = gs_.Values(gs::kALPHA_1);
  ASSERT_FALSE(blends.empty());
  EXPECT_EQ(blends.back(), RhmBlendTable[0]);
  // Alpha 0x80 is full weight, so 0xff leaves the grey 0x80 * (0x80 - 0xff) / 0x80 = -127, which
  // clamping turns into 0. The mask drops the target's own alpha, and opposite corners show that
  // the whole target is covered.
  EXPECT_EQ(Pixel(target_, 0, 0) & 0xffffff, 0u);
  EXPECT_EQ(Pixel(target_, 63, 63) & 0xffffff, 0u);
}

TEST_F(FadeTest, HalfAlphaBlendsAndRgbIsDoubled) {
  Fade_SetColor(0, 0, 0, 0x40);
  Fade_Enable();
  ASSERT_TRUE(DrawFrame());
  EXPECT_EQ(Shown() & 0xffffff, Rgba(0x40, 0x40, 0x40, 0));
  // Over the 0x40 grey left by the first draw: RGB 0x20, 0, 0x7f are drawn as 0x40, 0, 0xfe.
  Fade_SetColor(0x20, 0, 0x7f, 0x40);
  ASSERT_TRUE(DrawFrame());
  uint32_t p = Shown();
  // Alpha 0x40 is half weight, so each channel is the mean of the drawn and the existing value:
  // 0x40, 0x20 and 0x9f.
  EXPECT_EQ(p & 0xff, (0x40u + 0x40u) / 2);
  EXPECT_EQ((p >> 8) & 0xff, 0x20u);
  EXPECT_EQ((p >> 16) & 0xff, (0x40u + 0xfeu) / 2);
}

TEST_F(FadeTest, TwelveFrameFadeInReachesAlphaZeroOnTheTwelfthUpdate) {
  Fade_SetColor(0, 0, 0, 0xff);
  Fade_Enable();
  Fade_Start(12, 0, 0, 0, 0);
  std::vector<int> alphas;
  for (int frame = 1; frame <= 12; ++frame) {
    EXPECT_NE(Fade_IsBusy(), 0) << frame;
    Fade_Update();
    alphas.push_back(ScreenFade.bytes[3]);
    // The twelfth update brings alpha to 0, and the draw then queues nothing although the fade is
    // still enabled.
    EXPECT_EQ(DrawFrame(), frame < 12) << frame;
  }
  // Each step is -255 / 12 = -21.25. The fraction is carried between updates and cut off only in
  // the byte: 233.75 gives 233, then 212.5 gives 212.
  EXPECT_EQ(alphas, (std::vector<int>{233, 212, 191, 170, 148, 127, 106, 85, 63, 42, 21, 0}));
  EXPECT_EQ(Fade_IsBusy(), 0);
  Fade_Update();  // idle: nothing moves
  EXPECT_EQ(ScreenFade.bytes[3], 0);
  EXPECT_FALSE(DrawFrame());
}

TEST_F(FadeTest, ANewStartReplacesTheRunningFadeFromTheBytesReached) {
  Fade_SetColor(0, 0, 0, 0);
  Fade_Enable();
  Fade_Start(24, 0, 0, 0, 0xff);
  for (int i = 0; i < 10; ++i) Fade_Update();
  EXPECT_EQ(ScreenFade.bytes[3], 106);  // 10 x 10.625
  Fade_Start(4, 0x40, 0, 0, 0);
  EXPECT_EQ(ScreenFade.frames, 4);
  // The new fade starts from the byte 106, not from the 106.25 reached, so the step is -26.5.
  EXPECT_FLOAT_EQ(ScreenFade.step[3], -106.0f / 4);
  EXPECT_FLOAT_EQ(ScreenFade.step[0], 16.0f);
  for (int i = 0; i < 3; ++i) Fade_Update();
  EXPECT_NE(Fade_IsBusy(), 0);
  Fade_Update();
  EXPECT_EQ(Fade_IsBusy(), 0);
  EXPECT_EQ(ScreenFade.bytes[0], 0x40);
  EXPECT_EQ(ScreenFade.bytes[3], 0);
}

// Steps such as 127 / 7 have no exact float form, so a plain sum could end just short of the
// target and be cut to one less. The fade is not enabled here, which shows that updates do not
// depend on it.
TEST_F(FadeTest, EveryStepCountEndsExactlyOnTheTarget) {
  for (int frames : {1, 3, 7, 12, 24, 48, 100}) {
    SCOPED_TRACE(frames);
    Fade_SetColor(0x7f, 3, 0, 0x80);
    Fade_Start(frames, 0, 0x7f, 0x33, 0xff);
    for (int i = 0; i < frames; ++i) Fade_Update();
    EXPECT_EQ(Fade_IsBusy(), 0);
    EXPECT_EQ(ScreenFade.bytes[0], 0);
    EXPECT_EQ(ScreenFade.bytes[1], 0x7f);
    EXPECT_EQ(ScreenFade.bytes[2], 0x33);
    EXPECT_EQ(ScreenFade.bytes[3], 0xff);
  }
}

TEST_F(FadeTest, NoFramesSetsTheTargetAtOnce) {
  Fade_SetColor(0, 0, 0, 0);
  // A negative count, and 0x10000 whose low 16 bits are zero, are expected to act like 0.
  for (int frames : {0, 0x10000, -5}) {
    SCOPED_TRACE(frames);
    Fade_Start(frames, 0, 0, 0, 0x80);
    EXPECT_EQ(Fade_IsBusy(), 0);
    EXPECT_EQ(ScreenFade.bytes[3], 0x80);
    // Clears the alpha again, so the next round cannot pass on the 0x80 left by this one.
    Fade_SetColor(0, 0, 0, 0);
  }
}

TEST_F(FadeTest, VisibleWithAlphaZeroDrawsNothingAndColourBytesTakeTheLowBits) {
  Fade_Enable();
  Fade_SetColor(0x7f, 0x7f, 0x7f, 0);
  EXPECT_FALSE(DrawFrame());
  EXPECT_EQ(Shown(), Rgba(0x80, 0x80, 0x80, 0x80));
  // The float keeps the full value while the byte keeps the low eight bits: 0x110 becomes 0x10,
  // 0x100 becomes 0 and alpha 0x180 becomes 0x80. At that full weight no grey remains, and red
  // 0x10 is doubled to 0x20.
  Fade_SetColor(0x110, 0x100, 0, 0x180);
  EXPECT_EQ(ScreenFade.color[0], float(0x110));
  EXPECT_EQ(ScreenFade.bytes[0], 0x10);
  EXPECT_EQ(ScreenFade.bytes[3], 0x80);
  ASSERT_TRUE(DrawFrame());
  EXPECT_EQ(Shown() & 0xffffff, Rgba(0x20, 0, 0, 0));
}

}  // namespace

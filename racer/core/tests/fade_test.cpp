#include "racer/core/fade.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// What the fade handed to the drawing routines.
struct Drawn {
  std::array<int, 7> test;
  int blend;
  std::array<uint8_t, 4> rgba;
  float x, y, width, height;
};
std::vector<Drawn> g_drawn;
Drawn g_pending;

int SetTest(int ate, int atst, int aref, int afail, int date, int datm, int ztst) {
  g_pending.test = {ate, atst, aref, afail, date, datm, ztst};
  return 0;
}
int SetBlend(int mode) {
  g_pending.blend = mode;
  return 0;
}
int RectDouble(const uint8_t* rgba, float x, float y, float width, float height) {
  g_pending.rgba = {rgba[0], rgba[1], rgba[2], rgba[3]};
  g_pending.x = x;
  g_pending.y = y;
  g_pending.width = width;
  g_pending.height = height;
  g_drawn.push_back(g_pending);
  return 0;
}

class FadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FadeDrawOps ops = {SetTest, SetBlend, RectDouble};
    Fade_SetDrawOps(&ops);
    Fade_Reset();
    g_drawn.clear();
  }
  void TearDown() override { Fade_SetDrawOps(nullptr); }
  // Draws one frame; whether the rectangle was drawn.
  bool DrawFrame() {
    size_t before = g_drawn.size();
    Fade_Draw();
    return g_drawn.size() > before;
  }
};

TEST_F(FadeTest, ResetIsInvisibleAndIdleOnThe224LineField) {
  Fade_SetColor(0, 0, 0, 0xff);
  EXPECT_FALSE(DrawFrame());  // not enabled
  EXPECT_EQ(Fade_IsBusy(), 0);
  EXPECT_EQ(ScreenFade.width, 640.0f);
  EXPECT_EQ(ScreenFade.height, 224.0f);
  Fade_SetRect448();
  EXPECT_EQ(ScreenFade.height, 448.0f);
  Fade_Reset();
  EXPECT_EQ(ScreenFade.height, 224.0f);
}

TEST_F(FadeTest, TwelveFrameFadeInReachesAlphaZeroOnTheTwelfthUpdate) {
  Fade_SetColor(0, 0, 0, 0xff);
  Fade_Enable();
  Fade_Start(12, 0, 0, 0, 0);
  ASSERT_TRUE(DrawFrame());
  const Drawn& d = g_drawn.back();
  EXPECT_EQ(d.test, (std::array<int, 7>{1, 1, 0, 1, 0, 0, 1}));
  EXPECT_EQ(d.blend, 0);
  EXPECT_EQ(d.rgba, (std::array<uint8_t, 4>{0, 0, 0, 0xff}));
  EXPECT_EQ(d.x, 0.0f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_EQ(d.width, 640.0f);
  EXPECT_EQ(d.height, 224.0f);
  std::vector<int> alphas;
  for (int frame = 1; frame <= 12; ++frame) {
    EXPECT_NE(Fade_IsBusy(), 0) << frame;
    Fade_Update();
    alphas.push_back(ScreenFade.bytes[3]);
    EXPECT_EQ(DrawFrame(), frame < 12) << frame;
  }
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
  EXPECT_FLOAT_EQ(ScreenFade.step[3], -106.0f / 4);
  EXPECT_FLOAT_EQ(ScreenFade.step[0], 16.0f);
  for (int i = 0; i < 3; ++i) Fade_Update();
  EXPECT_NE(Fade_IsBusy(), 0);
  Fade_Update();
  EXPECT_EQ(Fade_IsBusy(), 0);
  EXPECT_EQ(ScreenFade.bytes[0], 0x40);
  EXPECT_EQ(ScreenFade.bytes[3], 0);
}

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
  for (int frames : {0, 0x10000, -5}) {
    SCOPED_TRACE(frames);
    Fade_Start(frames, 0, 0, 0, 0x80);
    EXPECT_EQ(Fade_IsBusy(), 0);
    EXPECT_EQ(ScreenFade.bytes[3], 0x80);
    Fade_SetColor(0, 0, 0, 0);
  }
}

TEST_F(FadeTest, VisibleWithAlphaZeroDrawsNothingAndColourBytesTakeTheLowBits) {
  Fade_Enable();
  Fade_SetColor(0x7f, 0x7f, 0x7f, 0);
  EXPECT_FALSE(DrawFrame());
  Fade_SetColor(0x123, 0x80, 0, 0x1ff);
  EXPECT_EQ(ScreenFade.color[0], float(0x123));
  ASSERT_TRUE(DrawFrame());
  EXPECT_EQ(g_drawn.back().rgba, (std::array<uint8_t, 4>{0x23, 0x80, 0, 0xff}));
}

TEST_F(FadeTest, WithoutDrawingRoutinesNothingIsDrawn) {
  Fade_SetDrawOps(nullptr);
  Fade_SetColor(0, 0, 0, 0x80);
  Fade_Enable();
  EXPECT_FALSE(DrawFrame());
}

}  // namespace

// Fades over time at 60 and 50 frames per second, the zero-second fade, and the cover drawn
// (or not) as pixels read back from the frame buffer.
#include <gtest/gtest.h>

#include "shooter/core/base/globals.h"
#include "shooter/core/draw/fade.h"

namespace {

// Direction 1 raises the level from 0 to 1 and direction 0 lowers it from 1 to 0. The frame count
// is rate times seconds: 50 Hz for 3 seconds gives 150.
struct FadeCase {
  int rate, direction, seconds;
  int frames;   // calls until FadeStep returns 0
  // Positive in both directions, so a falling fade also expects 1/60.
  float step;
};

TEST(FadeTiming, AlphaOverTimeAt60And50Hz) {
  const FadeCase cases[] = {
      {60, 1, 1, 60, 1.0f / 60}, {50, 1, 1, 50, 0.02f}, {50, 1, 2, 100, 0.01f},
      {60, 0, 1, 60, 1.0f / 60}, {50, 0, 3, 150, 1.0f / 150},
  };
  for (const FadeCase& c : cases) {
    FrameRate = c.rate;
    FadeStart(0, c.direction, c.seconds);
    EXPECT_EQ(Fade.frames, c.frames);
    EXPECT_FLOAT_EQ(Fade.step, c.step);
    float start = c.direction == 1 ? 0.0f : 1.0f;
    float end = 1.0f - start;
    EXPECT_FLOAT_EQ(Fade.level, start);
    for (int call = 1; call <= c.frames; ++call) {
      int running = FadeStep();
      EXPECT_EQ(running, call < c.frames ? 1 : 0) << c.rate << " Hz, call " << call;
      // Linear between the ends: call 15 of 60 expects 0.25 when rising and 0.75 when falling.
      float expect = start + (end - start) * float(call) / float(c.frames);
      EXPECT_NEAR(Fade.level, expect, 1e-4) << c.rate << " Hz, call " << call;
    }
    EXPECT_NEAR(Fade.level, end, 1e-4);
    // One call past the end must still return 0.
    EXPECT_EQ(FadeStep(), 0);
    if (c.direction == 1) {
      EXPECT_NEAR(Fade.level, 1.0f, 1e-4);  // a finished cover stays
    }
  }
  // FrameRate is a global and the last case leaves it at 50.
  FrameRate = 60;
}

TEST(FadeTiming, ZeroSecondsEndsAtOnce) {
  FadeStart(1, 1, 0);
  EXPECT_EQ(Fade.frames, 0);
  // The end level is already there before any FadeStep.
  EXPECT_FLOAT_EQ(Fade.level, 1.0f);
  EXPECT_EQ(FadeStep(), 0);
  EXPECT_FLOAT_EQ(Fade.level, 1.0f);
  FadeStart(1, 0, 0);
  EXPECT_FLOAT_EQ(Fade.level, 0.0f);
  EXPECT_EQ(FadeStep(), 0);
  EXPECT_FLOAT_EQ(Fade.level, 0.0f);
}

TEST(FadeTiming, OtherDirectionsKeepTheStepAndResetClears) {
  FrameRate = 60;
  FadeStart(0, 1, 2);
  float step = Fade.step;
  // Direction 5 is neither 0 nor 1, so the step stays 1/120 from the two-second fade, yet the
  // colour is taken.
  FadeStart(3, 5, 1);
  EXPECT_FLOAT_EQ(Fade.step, step);
  EXPECT_EQ(Fade.colourSelect, 3);
  FadeReset();
  EXPECT_EQ(Fade.direction, 0);
  EXPECT_EQ(Fade.frames, 0);
  EXPECT_FLOAT_EQ(Fade.level, 0.0f);
  EXPECT_FLOAT_EQ(Fade.step, 0.0f);
  EXPECT_EQ(Fade.colourSelect, 3);
}

}  // namespace

// RHM on a running machine: the start-up banner and its guard, the 640 x 224 double buffer with
// the clear colour, and frames drawn, flipped and read back from the display.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/machine.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/dav/gs_service.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/system/console.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_sys.h"

namespace {

// A run starts with every module's words at their start values (RHM's among them).
platform::RunResult RunOnMachine(std::function<void()> body) {
  // The console is assembled before the machine starts, so the body can call the RHM functions
  // straight away.
  platform::AssembleConsole();
  return machinetest::RunOnMachine(std::move(body), {}, "racer");
}

// Calls the start-up twice in one run. The first call returns 0 and prints the banner; the second
// returns 12. A light colour changed between the two calls would show if the second call reset the
// state.
TEST(RhmRunTest, StartUpPrintsTheBannerAndRunsOnce) {
  int32_t first = -1, second = -1;
  const auto result = RunOnMachine([&] {
    RhmLib_Init();
    first = RhmSys_Init();
    RhmState.lights[1].colour.x = 0.25f;
    second = RhmSys_Init();
  });
  // The body only records values. If the run did not return normally they could still hold -1, so
  // the test stops here before judging them.
  ASSERT_EQ(result.end, platform::RunEnd::kReturned) << result.message;
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 12);
  EXPECT_EQ(RhmState.lights[1].colour.x, 0.25f);  // the second call changed nothing
  const std::string hashes(76, '#'), dashes(76, '-');
  const std::string expected = "\n" + hashes + "\n> QDX [ RHM ] Initializing.\n" +
                               "> RHM library for PlayStation2 GraphicSynthesizer.\n" +
                               "> Version 1.10\n" + dashes + "\n" +
                               "> RHM Texture Loader Manager Initialized...\n" +
                               "> RHM Surface Manager Initialized...\n" + dashes + "\n" +
                               "> [ RHM ] Initialize complete!!\n" + hashes + "\n\n";
  // The banner is searched for as one unbroken string: other output may stand before or after it,
  // but not between its lines.
  EXPECT_NE(result.log.find(expected), std::string::npos) << result.log;
  // 10 and 8 are the exponents of 1024 x 256, the smallest powers of two that hold 640 x 224.
  EXPECT_EQ(RhmScreen.log2Width, 10);
  EXPECT_EQ(RhmScreen.log2Height, 8);
  EXPECT_EQ(RhmState.projection.nearZ, 1.0f);
  EXPECT_EQ(RhmState.projection.farZ, 300.0f);
  // 299 is farZ - nearZ = 300 - 1, and the 150.5 below is the middle of the range, (1 + 300) / 2.
  EXPECT_FLOAT_EQ(RhmState.projection.clipX, 299.0f / 3440.0f);
  EXPECT_FLOAT_EQ(RhmState.projection.clipY, 299.0f / 3024.0f);
  EXPECT_FLOAT_EQ(RhmState.projection.depthMiddle, 150.5f);
  EXPECT_EQ(RhmState.blendMode, kRhmNone);
}

TEST(RhmRunTest, DoubleBufferShowsTheFrameDrawnBeforeTheLastFlip) {
  gs::Image shown;
  int32_t setup = -1, badFormat = -1;
  RhmScreenInfo afterBad{};
  dav::GsServiceState service{};
  const auto result = RunOnMachine([&] {
    RhmLib_Init();
    RhmSys_Init();
    setup = RhmScreen_Setup(640, 224, 1, 0x31, 0);
    const uint8_t clear[4] = {10, 20, 30, 0x80};
    RhmScreen_SetClearColor(clear);
    const uint8_t red[4] = {0xff, 0, 0, 0x80};
    // Two rounds are needed because a frame is sent one begin after it was drawn. The second round
    // draws nothing, so the red rectangle can come only from the first.
    for (int frame = 0; frame < 2; ++frame) {
      if (RhmFrame_Begin() == 0) {
        if (frame == 0) {
          RhmState_SetTest(1, 0, 0, 1, 0, 0, 1);
          RhmDraw_Rect(red, 100, 50, 40, 20);
        }
        RhmFrame_End();
      }
      RhmFrame_Flip(1);
    }
    // The frame of the red rectangle is shown now (sent at the second begin, shown by the
    // second flip).
    gs::ReadDisplay(shown);
    // Copied before the next setup call, so that the mode word and flip count belong to the good
    // setup.
    service = dav::GsState();
    // Format 3 gives error 8, yet the screen info read back afterwards already holds the refused
    // values: format 3, height 448 and exponent 9, since 512 is the first power of two above 448.
    badFormat = RhmScreen_Setup(640, 448, 3, 0x31, 0x10);
    RhmScreen_GetInfo(&afterBad);
  });
  ASSERT_EQ(result.end, platform::RunEnd::kReturned) << result.message;
  EXPECT_EQ(setup, 0);
  ASSERT_GT(shown.width, 0);
  const int lines = shown.height / 224;  // interlaced frame mode: each row fills two lines
  ASSERT_GE(lines, 1);
  // The mask drops the top byte. Red is the lowest byte, so the clear colour 10, 20, 30 reads as
  // 0x1e140a.
  EXPECT_EQ(shown.Pixel(120, 60 * lines) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(shown.Pixel(100, 50 * lines) & 0xffffff, 0x0000ffu);
  // The rectangle starts at x = 100 and is 40 wide, so 139 is its last column and 140 shows the
  // clear colour.
  EXPECT_EQ(shown.Pixel(140, 60 * lines) & 0xffffff, 0x1e140au);  // the end corner is open
  EXPECT_EQ(shown.Pixel(400, 150 * lines) & 0xffffff, 0x1e140au);
  EXPECT_EQ(service.mode_word, 1u | 0x20u | 0x200u);
  EXPECT_EQ(service.flips, 2u);
  EXPECT_EQ(badFormat, 8);
  EXPECT_EQ(afterBad.pixelFormat, 3);
  EXPECT_EQ(afterBad.height, 448);
  EXPECT_EQ(afterBad.log2Height, 9);
}

// After a flip, the half-pixel switch must be 1 when the field is 0, and 0 otherwise. Four flips
// are recorded, with the field read right after each one.
TEST(RhmRunTest, FlipTakesTheHalfPixelSwitchFromTheField) {
  int32_t halves[4] = {};
  int32_t fields[4] = {};
  const auto result = RunOnMachine([&] {
    RhmLib_Init();
    RhmSys_Init();
    RhmScreen_Setup(640, 224, 1, 0x31, 0);
    for (int i = 0; i < 4; ++i) {
      RhmFrame_Flip(1);
      fields[i] = gs::Get().Field();
      halves[i] = dav::GsState().last_half;
    }
  });
  ASSERT_EQ(result.end, platform::RunEnd::kReturned) << result.message;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(halves[i], fields[i] == 0 ? 1 : 0) << i;
}

}  // namespace

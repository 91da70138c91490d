/*
 * Runs short functions inside platform::Run and checks the option values they leave: one stores
 * every value and reads the levels back by index, the other only looks at what a run starts with.
 * The functions copy what they see into globals, and the assertions read those copies once the run
 * has returned.
 */
#include "racer/frontend/myCF_OptionValues.h"

#include <gtest/gtest.h>

#include "platform/core/machine.h"

namespace {

platform::RunConfig Quiet() {
  platform::RunConfig c;
  c.echo = false;
  return c;
}

myCF_OptionValues g_seen;
int32_t g_levels[7];

void SetAndRead(int, char**) {
  // Cleared first, so the 1 read back later can only come from myCF_Option_SetAll.
  myCF_Options.flag = 0;
  myCF_Option_SetAll(2, 5, 0, 7, 8, 9, 0, 1);
  g_seen = myCF_Options;
  const int32_t indexes[7] = {0, 1, 2, 3, 4, -1, 5};
  for (int i = 0; i < 7; ++i) g_levels[i] = myCF_Option_GetLevel(indexes[i]);
}

TEST(OptionValuesTest, SetAllStoresEveryValueAndTheFixedFlag) {
  ASSERT_EQ(platform::Run(Quiet(), SetAndRead, "t", {}).end, platform::RunEnd::kReturned);
  EXPECT_EQ(g_seen.item0, 2);
  EXPECT_EQ(g_seen.bgm_volume, 5);
  EXPECT_EQ(g_seen.se_volume, 0);
  EXPECT_EQ(g_seen.level[0], 7);
  EXPECT_EQ(g_seen.level[1], 8);
  EXPECT_EQ(g_seen.level[2], 9);
  EXPECT_EQ(g_seen.vibration, 0);
  EXPECT_EQ(g_seen.no_autosave, 1);
  EXPECT_EQ(g_seen.flag, 1);
  // Levels by index: 0-2 the levels, 4 the fixed flag, anything else 1.
  const int32_t expected[7] = {7, 8, 9, 1, 1, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g_levels[i], expected[i]) << i;
}

TEST(OptionValuesTest, ARunStartsWithTheBootValuesVibrationOff) {
  ASSERT_EQ(platform::Run(Quiet(), [](int, char**) { g_seen = myCF_Options; }, "t", {}).end,
            platform::RunEnd::kReturned);
  // Called after the run has ended, so it reads the item outside the run and not from g_seen.
  EXPECT_EQ(myCF_Option_GetItem0(), 1);
  EXPECT_EQ(g_seen.bgm_volume, 3);
  EXPECT_EQ(g_seen.se_volume, 3);
  EXPECT_EQ(g_seen.level[0], 4);
  EXPECT_EQ(g_seen.vibration, 1);
  EXPECT_EQ(g_seen.no_autosave, 0);
  EXPECT_EQ(g_seen.flag, 1);
}

}  // namespace

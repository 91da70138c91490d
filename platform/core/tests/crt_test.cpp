#include "platform/core/crt.h"

#include <gtest/gtest.h>

TEST(CrtTest, RandFollowsTheConsoleGenerator) {
  ee::SetRandState(1);
  uint64_t s = 1;
  for (int i = 0; i < 5; ++i) {
    s = s * 6364136223846793005ull + 1;
    EXPECT_EQ(ee::Rand(), int((s >> 32) & 0x7fffffff));
  }
  ee::Srand(1);
  EXPECT_EQ(ee::RandState(), 1u);
  // The first value from the initial state, worked out by hand: (6364136223846793006 >> 32).
  EXPECT_EQ(ee::Rand(), int((6364136223846793006ull >> 32) & 0x7fffffff));
}

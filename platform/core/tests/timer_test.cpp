/*
 * Runs small programs on the emulated machine to check timer 0's mode and count. The entry
 * routines leave their readings in g_readings, and the tests compare them once Run has returned.
 * Time is measured in video fields, so the expected counts follow from the field rate.
 */
#include "platform/core/timer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/hardware.h"
#include "platform/core/machine.h"

namespace {

struct Reading {
  uint32_t mode;
  uint32_t count_after_two_fields;
};
Reading g_readings[5];
// The low two bits pick the clock and 0x80 enables counting; the last mode picks a clock but
// leaves the timer stopped.
const uint32_t kModes[5] = {0x80, 0x81, 0x82, 0x83, 0x02};

void WaitFields(int fields) {
  const int64_t target = platform::FieldCount() + fields;
  while (platform::FieldCount() < target) platform::Spin();
}

// Each mode written on a field start, read two fields later.
void ReadModes(int, char**) {
  // Lines the first mode write up with a field start; otherwise its two-field wait would cover a
  // partial field.
  WaitFields(1);
  for (int i = 0; i < 5; ++i) {
    ee::SetT0Mode(kModes[i]);
    WaitFields(2);
    g_readings[i] = {ee::T0Mode(), ee::T0Count()};
  }
}

platform::RunConfig Quiet() {
  platform::RunConfig c;
  c.echo = false;
  return c;
}

TEST(TimerTest, CountsAtTheSelectedClockOnlyWhileEnabled) {
  ASSERT_EQ(platform::Run(Quiet(), ReadModes, "t", {}).end, platform::RunEnd::kReturned);
  // Two NTSC fields are 2002/60000 s.
  const uint32_t expected[5] = {
      uint32_t(147'456'000LL * 2002 / 60000 % 65536),        // bus clock, wrapped at 16 bits
      uint32_t(147'456'000LL / 16 * 2002 / 60000 % 65536),   // bus / 16, wrapped
      uint32_t(147'456'000LL / 256 * 2002 / 60000),          // bus / 256: 19219
      uint32_t(15'734LL * 2002 / 60000),                     // horizontal blanks: 524
      0,                                                     // not enabled
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kModes[i]);
    EXPECT_EQ(g_readings[i].mode, kModes[i]);
    EXPECT_EQ(g_readings[i].count_after_two_fields, expected[i]);
  }
}

void WriteAndReadAtOnce(int, char**) {
  ee::SetT0Mode(0x82);
  WaitFields(3);
  // Rewriting the same mode must still clear the count, which has been running for up to three
  // fields.
  ee::SetT0Mode(0x82);
  g_readings[0] = {ee::T0Mode(), ee::T0Count()};
}

TEST(TimerTest, WritingTheModeClearsTheCountAndARunStartsStopped) {
  ASSERT_EQ(platform::Run(Quiet(), WriteAndReadAtOnce, "t", {}).end, platform::RunEnd::kReturned);
  EXPECT_EQ(g_readings[0].count_after_two_fields, 0u);
  // The previous run ended with the timer enabled in mode 0x82, so zeros here show that a new run
  // resets it.
  ASSERT_EQ(platform::Run(Quiet(), [](int, char**) {
              g_readings[1] = {ee::T0Mode(), ee::T0Count()};
            }, "t", {}).end,
            platform::RunEnd::kReturned);
  EXPECT_EQ(g_readings[1].mode, 0u);
  EXPECT_EQ(g_readings[1].count_after_two_fields, 0u);
}

}  // namespace

/*
 * Exercises the scripted wheel library through its public calls and checks the results with the
 * helpers in namespace wheel. Tests plug devices first, then pass a lambda to RunOnMachine, which
 * starts the library, opens a handle and drives it. Devices outlive a run while handles and
 * effects do not, so each test has to call lgDevInit and lgDevOpen again. An ASSERT that fails
 * inside a lambda leaves only that lambda, so the run's end is checked separately afterwards.
 */
#include "platform/wheel/lgdev.h"

#include <gtest/gtest.h>

#include "platform/core/hardware.h"
#include "platform/core/tests/machine_fixture.h"

namespace {

using machinetest::RunOnMachine;

class LgDevTest : public ::testing::Test {
 protected:
  // Plugged devices and the init fault are not part of a run's own state, so leftovers from
  // another test would shift the indices or make lgDevInit fail here.
  void SetUp() override {
    wheel::UnplugAll();
    wheel::SetInitFails(false);
  }
  void TearDown() override { wheel::UnplugAll(); }
};

TEST_F(LgDevTest, NoWheelByDefault) {
  auto r = RunOnMachine([] {
    ASSERT_EQ(lgDevInit(), kLgOk);
    EXPECT_EQ(lgDevEnumHint(), 0);
    LgDevDescription d;
    EXPECT_EQ(lgDevEnumerate(0, &d), kLgErrNoDevice);
    int h = -1;
    EXPECT_EQ(lgDevOpen(0, &h), kLgErrNoDevice);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// Calls are refused both before any lgDevInit and after one that failed; only a successful start
// lets the waiting hint through, and it is handed out once.
TEST_F(LgDevTest, CallsBeforeInitAndFailedInitAreRefused) {
  wheel::Plug();
  auto r = RunOnMachine([] {
    EXPECT_EQ(lgDevEnumHint(), kLgErrNotInit);
    int h = -1;
    EXPECT_EQ(lgDevOpen(0, &h), kLgErrNotInit);
    EXPECT_EQ(lgDevAEnumHint(), kLgErrNotInit);
    wheel::SetInitFails(true);
    EXPECT_EQ(lgDevInit(), kLgErrFailed);
    EXPECT_EQ(lgDevEnumHint(), kLgErrNotInit);
    wheel::SetInitFails(false);
    EXPECT_EQ(lgDevInit(), kLgOk);
    EXPECT_EQ(lgDevEnumHint(), 1);  // the wheel was there when the library started
    EXPECT_EQ(lgDevEnumHint(), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(LgDevTest, EnumerateOpenReadAndUnplug) {
  wheel::Plug(kLgDevTypeWheel2);
  // Flags 0 make this a device without force effects; being second, it gets index 1.
  wheel::Plug(kLgDevTypeJoystick, 0);
  auto r = RunOnMachine([] {
    ASSERT_EQ(lgDevInit(), kLgOk);
    LgDevDescription d;
    ASSERT_EQ(lgDevEnumerate(0, &d), kLgOk);
    EXPECT_EQ(d.type, kLgDevTypeWheel2);
    EXPECT_EQ(d.flags & kLgDevFlagForce, kLgDevFlagForce);
    EXPECT_EQ(d.handle, -1);
    ASSERT_EQ(lgDevEnumerate(1, &d), kLgOk);
    EXPECT_EQ(d.type, kLgDevTypeJoystick);
    EXPECT_EQ(lgDevEnumerate(2, &d), kLgErrNoDevice);

    int h = -1;
    ASSERT_EQ(lgDevOpen(0, &h), kLgOk);
    EXPECT_EQ(h, 0);
    int again = -1;
    EXPECT_EQ(lgDevOpen(0, &again), kLgErrInUse);
    ASSERT_EQ(lgDevEnumerate(0, &d), kLgOk);
    EXPECT_EQ(d.handle, h);

    // The buttons value has a different number in each byte, so a wrong byte order would show:
    // 0x10203 must read as 03, 02, 01, 00 from byte 12 on.
    wheel::SetControls(0, {.steering = 20, .accelerator = 200, .brake = 31, .buttons = 0x10203});
    uint8_t reading[kLgReadingSize];
    EXPECT_EQ(lgDevRead(h, 2, reading), kLgErrBadArg);
    ASSERT_EQ(lgDevRead(h, kLgReadFormat, reading), kLgOk);
    EXPECT_EQ(reading[0], 0);
    EXPECT_EQ(reading[1], 20);
    EXPECT_EQ(reading[7], 200);
    EXPECT_EQ(reading[8], 31);
    EXPECT_EQ(reading[12], 0x03);
    EXPECT_EQ(reading[13], 0x02);
    EXPECT_EQ(reading[14], 0x01);
    EXPECT_EQ(reading[15], 0x00);

    int v = -1;
    ASSERT_EQ(lgDevGetDeviceProperty(h, kLgPropAutoCenter, &v), kLgOk);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(lgDevSetDeviceProperty(h, kLgPropAutoCenter, 0), kLgOk);
    EXPECT_EQ(wheel::Property(0, kLgPropAutoCenter), 0);
    EXPECT_EQ(lgDevSetDeviceProperty(h, 7, 0), kLgErrBadArg);

    // This hint is still the one from startup, since nothing asked for it earlier. It has to be
    // taken before the unplug, or the next check could not tell the two apart.
    EXPECT_EQ(lgDevEnumHint(), 1);
    wheel::Unplug(0);
    EXPECT_EQ(lgDevEnumHint(), 1);
    EXPECT_EQ(lgDevRead(h, kLgReadFormat, reading), kLgErrGone);
    // The joystick moved up to index 0.
    ASSERT_EQ(lgDevEnumerate(0, &d), kLgOk);
    EXPECT_EQ(d.type, kLgDevTypeJoystick);
    // The handle outlives its device: the read above fails with kLgErrGone, yet the first close
    // succeeds and frees it, so the second finds no open handle.
    EXPECT_EQ(lgDevClose(h), kLgOk);
    EXPECT_EQ(lgDevClose(h), kLgErrBadHandle);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(LgDevTest, EffectsPlayForTheirDurationAndStopWhenAsked) {
  wheel::Plug();
  auto r = RunOnMachine([] {
    ASSERT_EQ(lgDevInit(), kLgOk);
    int h = -1;
    ASSERT_EQ(lgDevOpen(0, &h), kLgOk);
    LgForceEffect rumble;
    rumble.kind = 2;
    rumble.word[0] = 100;  // ms
    int a = -1, b = -1;
    ASSERT_EQ(lgDevDownloadForceEffect(h, &a, &rumble), kLgOk);
    // A default record has duration 0, so this effect plays until stopped, in contrast to the 100
    // ms rumble.
    const LgForceEffect quiet;
    ASSERT_EQ(lgDevDownloadForceEffect(h, &b, &quiet), kLgOk);
    EXPECT_NE(a, b);
    EXPECT_EQ(wheel::EffectCount(0), 2);

    // An asynchronous start acts when it finishes; a second call meanwhile is refused.
    const int ids[] = {a, b};
    ASSERT_EQ(lgDevAStartForceEffectMulti(2, ids), kLgOk);
    EXPECT_EQ(lgDevAStopForceEffect(a), kLgErrBusy);
    EXPECT_FALSE(wheel::Playing(a));
    // Starts at 1, which is not kLgOk, so the later comparison proves that lgDevSync wrote the
    // result.
    int result = 1;
    EXPECT_EQ(lgDevSync(kLgSyncNoWait, &result), 0);
    EXPECT_EQ(lgDevSync(kLgSyncWait, &result), 1);
    EXPECT_EQ(result, kLgOk);
    // Collecting the result used up the pending call, so even a waiting sync returns -1 at once.
    EXPECT_EQ(lgDevSync(kLgSyncWait, &result), -1);
    EXPECT_TRUE(wheel::Playing(a));
    EXPECT_TRUE(wheel::Playing(b));
    int playing[4];
    EXPECT_EQ(wheel::PlayingEffects(0, playing, 4), 2);

    // The rumble ends by itself after 100 ms; the effect without a duration plays on.
    platform::Ticks until = platform::Now() + 120'000 * platform::kTicksPerMicrosecond;
    // The wait is 120 ms, 20 more than the rumble's 100, so the check does not sit on the exact
    // tick where it ends.
    platform::ScheduleAt(until, [] {}, "test");
    while (platform::Now() < until) platform::Spin();
    EXPECT_FALSE(wheel::Playing(a));
    EXPECT_TRUE(wheel::Playing(b));
    ASSERT_EQ(lgDevAStopForceEffect(b), kLgOk);
    ASSERT_EQ(lgDevSync(kLgSyncWait, &result), 1);
    EXPECT_FALSE(wheel::Playing(b));

    // An update replaces the record; closing the device drops its effects.
    rumble.word[3] = 270;
    // Effect a has run out by now but still holds its record, so it can be updated without
    // playing.
    ASSERT_EQ(lgDevAUpdateForceEffect(a, &rumble), kLgOk);
    ASSERT_EQ(lgDevSync(kLgSyncWait, &result), 1);
    LgForceEffect kept;
    ASSERT_TRUE(wheel::EffectRecord(a, &kept));
    EXPECT_EQ(kept.word[3], 270);
    EXPECT_EQ(lgDevDestroyForceEffect(b), kLgOk);
    EXPECT_EQ(lgDevDestroyForceEffect(b), kLgErrBadArg);
    EXPECT_EQ(lgDevClose(h), kLgOk);
    EXPECT_FALSE(wheel::EffectRecord(a, &kept));
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(LgDevTest, EffectsOfAnUnpluggedWheelFallSilent) {
  wheel::Plug();
  auto r = RunOnMachine([] {
    ASSERT_EQ(lgDevInit(), kLgOk);
    int h = -1, id = -1;
    ASSERT_EQ(lgDevOpen(0, &h), kLgOk);
    // With duration 0 the effect cannot run out by itself, so the silence checked below must come
    // from the unplug.
    const LgForceEffect quiet;
    ASSERT_EQ(lgDevDownloadForceEffect(h, &id, &quiet), kLgOk);
    ASSERT_EQ(lgDevAStartForceEffect(id), kLgOk);
    int result = 0;
    ASSERT_EQ(lgDevSync(kLgSyncWait, &result), 1);
    EXPECT_TRUE(wheel::Playing(id));
    wheel::Unplug(0);
    EXPECT_FALSE(wheel::Playing(id));
    // The stop is still accepted for a device that is gone; the error appears only in the result
    // that lgDevSync collects.
    ASSERT_EQ(lgDevAStopForceEffect(id), kLgOk);
    ASSERT_EQ(lgDevSync(kLgSyncWait, &result), 1);
    EXPECT_EQ(result, kLgErrGone);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace

// The wheel controller and the player input layer on scripted pads and wheels.
#include "racer/core/input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/machine.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/gs/graph.h"
#include "platform/pad/pad.h"
#include "platform/system/console.h"
#include "platform/wheel/lgdev.h"
#include "racer/core/padctrl.h"
#include "racer/core/wheel.h"

namespace {

// A sound service whose music stream needs three updates to stop.
struct FakeSound {
  int flushes = 0, stops = 0, updates = 0;
} g_sound;

void InstallFakeSound() {
  WheelLinks.flush_all = [] { ++g_sound.flushes; };
  WheelLinks.bgm_stop = [] { ++g_sound.stops; };
  WheelLinks.bgm_status = [] { return g_sound.updates < 3 ? 1 : 0; };
  WheelLinks.update = [] { ++g_sound.updates; };
}

// The boot check's screen work, counted; a flip waits for the vertical sync as the real one does.
struct FakeScreen {
  int clears = 0, begins = 0, unbinds = 0, ends = 0, flips = 0, syncs = 0;
} g_screen;

void InstallFakeScreen() {
  InputLinks.clear = [] { ++g_screen.clears; };
  InputLinks.frame_begin = [] { return ++g_screen.begins, 0; };
  InputLinks.unbind_texture = [] { ++g_screen.unbinds; };
  InputLinks.frame_end = [] { return ++g_screen.ends, 0; };
  InputLinks.flip = [](int) { return ++g_screen.flips, gs::SyncV(0); };
  InputLinks.sync = [] { return ++g_screen.syncs, 0; };
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AssembleConsole();
    wheel::UnplugAll();
    wheel::SetInitFails(false);
    g_sound = FakeSound{};
    g_screen = FakeScreen{};
    InstallFakeSound();
    InstallFakeScreen();
    SetPads("");
  }
  void TearDown() override {
    wheel::UnplugAll();
    SetPads("");
    WheelLinks = {};
    InputLinks = {};
  }
  static void SetPads(const std::string& text) {
    pad::Script script;
    std::string error;
    ASSERT_TRUE(pad::Script::Parse(text, &script, &error)) << error;
    pad::SetScript(script);
  }
  // Runs `body` on the machine after the pads and the input layer have started.
  static void Run(std::function<void()> body) {
    auto r = machinetest::RunOnMachine([&] {
      PadCtrl_Init();
      Input_Init();
      body();
    });
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  }
};

// One frame of the main loop's input.
InputState Poll(int player = 0) {
  Input_Poll();
  gs::SyncV(0);
  InputState s;
  Input_GetState(player, &s);
  return s;
}

// Polls until port 0's pressure-sensitive controller is ready.
void WaitForPad() {
  for (int i = 0; i < 120 && !(Poll().device_bits & kInputDevPressurePad); ++i) {
  }
  ASSERT_TRUE(Poll().device_bits & kInputDevPressurePad);
}

// Polls until frame `frame` of the run has begun.
void PollUntil(int64_t frame) {
  while (platform::FieldCount() < frame) Poll();
}

wheel::Controls Idle() { return wheel::Controls{}; }

TEST_F(InputTest, NoWheelByDefault) {
  Run([] {
    Input_DisableWheel();
    Input_CheckWheelAtBoot();
    Input_EnableWheel();
    WaitForPad();
    InputState s = Poll();
    EXPECT_EQ(s.device_bits, kInputDevPressurePad);
    EXPECT_EQ(s.source, kInputSourceNone);
    EXPECT_EQ(Wheel_IsConnected(0), 0);
    EXPECT_EQ(wheel::CallCount("lgDevOpen"), 0);
    EXPECT_EQ(g_sound.stops, 0);
    // The screen is cleared; without a wheel no frame is drawn.
    EXPECT_EQ(g_screen.clears, 1);
    EXPECT_EQ(g_screen.flips, 0);
    EXPECT_EQ(g_screen.syncs, 0);
  });
}

TEST_F(InputTest, BootCheckOpensTheWheelAfterQuietingTheSoundAndTheForceSweep) {
  wheel::Plug();
  Run([] {
    Input_DisableWheel();
    int64_t start = platform::FieldCount();
    Input_CheckWheelAtBoot();
    Input_EnableWheel();
    // The sweep: three directions of 60 frames and 60 settle frames, within the 12 boot frames.
    EXPECT_GE(platform::FieldCount() - start, 240);
    EXPECT_GE(g_sound.stops, 1);
    EXPECT_GE(g_sound.updates, 3);
    EXPECT_EQ(wheel::CallCount("lgDevAStartForceEffect"), 3);
    EXPECT_EQ(wheel::CallCount("lgDevAStopForceEffect"), 2);
    EXPECT_EQ(wheel::CallCount("lgDevDownloadForceEffect"), 6);
    EXPECT_EQ(wheel::EffectCount(0), 5);  // the sweep's own effect is gone
    EXPECT_EQ(wheel::Property(0, kLgPropAutoCenter), 1);
    EXPECT_EQ(wheel::CallCount("lgDevOpen"), 1);  // opened once, read afterwards
    EXPECT_EQ(Wheel_IsConnected(0), 1);
    EXPECT_EQ(Wheel_IsConnected(1), 0);
    // Twelve empty frames, each begun, unbound, ended and flipped; one sync at the end.
    EXPECT_EQ(g_screen.clears, 1);
    EXPECT_EQ(g_screen.begins, 12);
    EXPECT_EQ(g_screen.unbinds, 12);
    EXPECT_EQ(g_screen.ends, 12);
    EXPECT_EQ(g_screen.flips, 12);
    EXPECT_EQ(g_screen.syncs, 1);

    wheel::SetControls(0, {.steering = 28, .accelerator = 255, .brake = 0, .buttons = 0});
    InputState s = Poll();
    EXPECT_EQ(s.source, kInputSourceWheel);
    EXPECT_EQ(s.device_bits & kInputDevWheel, kInputDevWheel);
    EXPECT_EQ(s.steering, -100);
    EXPECT_EQ(s.accelerator, 127);
    EXPECT_EQ(s.held, kVbLeft | kVbCircle | kVbDecide | kVbAccelerate);
  });
}

// The wheel's controls reaching the InputState.
struct WheelCase {
  const char* name;
  wheel::Controls controls;
  int32_t source;
  uint32_t held;
  uint8_t accelerator, brake;
  int16_t steering;
};

TEST_F(InputTest, WheelControlsReachTheInputState) {
  const WheelCase cases[] = {
      {"pedal 31: no value, no button, but input", {128, 31, 0, 0}, kInputSourceWheel, 0, 0, 0, 0},
      {"pedal 32: value 0 and its buttons",
       {128, 32, 0, 0},
       kInputSourceWheel,
       kVbCircle | kVbDecide | kVbAccelerate,
       0, 0, 0},
      {"brake floored", {128, 0, 255, 0}, kInputSourceWheel,
       kVbCross | kVbBack | kVbBrake, 0, 127, 0},
      {"steering -59 is no button", {69, 0, 0, 0}, kInputSourceWheel, 0, 0, 0, -59},
      {"steering -60 is left", {68, 0, 0, 0}, kInputSourceWheel, kVbLeft, 0, 0, -60},
      {"steering 60 is right", {188, 0, 0, 0}, kInputSourceWheel, kVbRight, 0, 0, 60},
      {"steering 8 is no input", {136, 0, 0, 0}, kInputSourceNone, 0, 0, 0, 0},
      {"right paddle", {128, 0, 0, 0x2}, kInputSourceWheel, kVbUp | kVbR1 | kVbShiftUp, 0, 0, 0},
      {"left paddle", {128, 0, 0, 0x1}, kInputSourceWheel, kVbDown | kVbL1 | kVbShiftDown, 0, 0, 0},
      {"both paddles pause",
       {128, 0, 0, 0x3},
       kInputSourceWheel,
       kVbUp | kVbDown | kVbL1 | kVbR1 | kVbShiftUp | kVbShiftDown | kVbStart | kVbPause,
       0, 0, 0},
      {"view buttons", {128, 0, 0, 0x3c}, kInputSourceWheel,
       kVbView1 | kVbView2 | kVbView3 | kVbView4, 0, 0, 0},
  };
  wheel::Plug();
  Run([&] {
    WaitForPad();
    Poll();  // opens the wheel
    ASSERT_EQ(Wheel_IsConnected(0), 1);
    for (const auto& c : cases) {
      wheel::SetControls(0, Idle());
      Poll();
      wheel::SetControls(0, c.controls);
      InputState s = Poll();
      EXPECT_EQ(s.source, c.source) << c.name;
      EXPECT_EQ(s.held, c.held) << c.name;
      EXPECT_EQ(s.pressed, c.held) << c.name;
      EXPECT_EQ(s.accelerator, c.accelerator) << c.name;
      EXPECT_EQ(s.brake, c.brake) << c.name;
      if (c.source == kInputSourceWheel) {
        EXPECT_EQ(s.steering, c.steering) << c.name;
      }
    }
  });
}

TEST_F(InputTest, AnIdleWheelLeavesThePadInCharge) {
  // The wheel opens at the first poll (about 245 frames); the pad's cross is held after that.
  SetPads("400-420 p0 CROSS lx=20\n430-440 p0 RIGHT\n");
  wheel::Plug();
  Run([] {
    WaitForPad();
    Poll();
    ASSERT_EQ(Wheel_IsConnected(0), 1);
    ASSERT_LT(platform::FieldCount(), 400);
    PollUntil(405);
    InputState s = Poll();
    EXPECT_EQ(s.source, kInputSourcePad);
    EXPECT_EQ(s.device_bits, kInputDevWheel | kInputDevPressurePad);
    EXPECT_EQ(s.held, kVbCross | kVbDecide | kVbAccelerate);
    EXPECT_EQ(s.accelerator, 127);
    EXPECT_EQ(s.steering, 20 - 128);
    // The wheel takes over the frame it shows input.
    wheel::SetControls(0, {.steering = 128, .accelerator = 0, .brake = 200, .buttons = 0});
    s = Poll();
    EXPECT_EQ(s.source, kInputSourceWheel);
    EXPECT_EQ(s.held, kVbCross | kVbBack | kVbBrake);
    EXPECT_EQ(s.left_x, 20 - 128);  // the sticks stay as the pad left them
    wheel::SetControls(0, Idle());
    PollUntil(432);
    s = Poll();
    EXPECT_EQ(s.source, kInputSourcePad);
    EXPECT_EQ(s.steering, 127);
  });
}

TEST_F(InputTest, UnpluggingFreesTheSlotAndThePlayerFallsBackToThePad) {
  wheel::Plug();
  wheel::Plug();
  Run([] {
    WaitForPad();
    Poll();  // opens both
    ASSERT_EQ(Wheel_IsConnected(1), 1);
    EXPECT_EQ(Wheel_DeviceOf(0), 0);
    EXPECT_EQ(Wheel_DeviceOf(1), 1);
    // The first wheel goes: the one left (slot 1) serves player 0.
    wheel::Unplug(0);
    Poll();
    EXPECT_EQ(Wheel.handle[0], -1);
    EXPECT_EQ(Wheel_IsConnected(0), 1);
    EXPECT_EQ(Wheel_IsConnected(1), 0);
    EXPECT_EQ(Wheel_DeviceOf(0), 1);
    wheel::SetControls(0, {.steering = 255, .accelerator = 0, .brake = 0, .buttons = 0});
    InputState s = Poll();
    EXPECT_EQ(s.source, kInputSourceWheel);
    EXPECT_EQ(s.steering, 127);
    wheel::Unplug(0);
    s = Poll();
    EXPECT_EQ(Wheel_IsConnected(0), 0);
    EXPECT_EQ(s.device_bits, kInputDevPressurePad);
    EXPECT_NE(s.source, kInputSourceWheel);
  });
}

TEST_F(InputTest, WheelForceStartsAndStops) {
  wheel::Plug();
  Run([] {
    WaitForPad();
    Poll();
    Input_EnableVibration(1);
    wheel::SetControls(0, {.steering = 0, .accelerator = 0, .brake = 0, .buttons = 0});
    ASSERT_EQ(Poll().source, kInputSourceWheel);
    Input_Vibrate(0, kInputVibCurrent, 0, 30, 100);
    EXPECT_EQ(Input_IsVibrating(0), 1);
    int result = 0;
    lgDevSync(kLgSyncWait, &result);
    int ids[8];
    EXPECT_EQ(wheel::PlayingEffects(0, ids, 8), 5);
    LgForceEffect rumble;
    ASSERT_TRUE(wheel::EffectRecord(Wheel.effect_id[0][1], &rumble));
    EXPECT_EQ(rumble.kind, 2);
    EXPECT_EQ(rumble.word[0], 900);
    EXPECT_EQ(rumble.word[7], 90000);
    EXPECT_GE(rumble.word[3], 90);
    EXPECT_LE(rumble.word[3], 270);
    // The pattern runs out after 30 frames and the wheel falls silent.
    for (int i = 0; i < 31; ++i) Poll();
    EXPECT_EQ(Input_IsVibrating(0), 0);
    EXPECT_EQ(wheel::PlayingEffects(0, ids, 8), 0);
    // Stopping all vibration silences a running rumble at once.
    Input_Vibrate(0, kInputVibWheel, 0, 300, 100);
    lgDevSync(kLgSyncWait, &result);
    ASSERT_EQ(wheel::PlayingEffects(0, ids, 8), 5);
    Input_StopAllVibration();
    EXPECT_EQ(wheel::PlayingEffects(0, ids, 8), 0);
    EXPECT_EQ(Input_IsVibrating(0), 0);
  });
}

TEST_F(InputTest, PadPatternsPreemptByNumberAndNothingWhileDisabled) {
  SetPads("60- p0 CROSS\n");
  Run([] {
    WaitForPad();
    PollUntil(62);
    ASSERT_EQ(Poll().source, kInputSourcePad);
    Input_Vibrate(0, kInputVibCurrent, 3, 20, 0);  // disabled: nothing
    EXPECT_EQ(Input_IsVibrating(0), 0);
    Input_EnableVibration(1);
    Input_Vibrate(0, kInputVibCurrent, 2, 20, 0);
    Poll();
    EXPECT_EQ(pad::Motors(0)[2], 0xFF);
    EXPECT_EQ(pad::Motors(0)[3], 0);
    Input_Vibrate(0, kInputVibPad, 3, 20, 0);  // a higher pattern replaces it at once
    Poll();
    EXPECT_EQ(pad::Motors(0)[3], 0xFF);
    Input_Vibrate(0, kInputVibPad, 2, 20, 0);  // a lower one while 3 runs is ignored
    Poll();
    EXPECT_EQ(Input.player[0].vib_pattern, 3);
    EXPECT_EQ(pad::Motors(0)[3], 0xFF);
    Input_EnableVibration(0);
    Input_Vibrate(0, kInputVibPad, -1, 0, 0);  // disabled: even a stop does nothing
    EXPECT_EQ(Input.player[0].vib_pattern, 3);
  });
}

TEST_F(InputTest, KeyRepeatEveryTenFramesAndStickActivity) {
  SetPads("100-125 p0 SQUARE\n140-150 p0 rx=90\n160-170 p0 ly=164\n");
  Run([] {
    WaitForPad();
    ASSERT_LT(platform::FieldCount(), 100);
    PollUntil(100);
    int64_t first = -1;
    std::vector<int64_t> repeats;
    for (int i = 0; i < 26; ++i) {
      int64_t frame = platform::FieldCount();
      InputState s = Poll();
      if (!(s.held & kVbSquare)) continue;
      if (first < 0) first = frame;
      if (s.repeat & kVbSquare) repeats.push_back(frame - first);
      EXPECT_EQ(s.held, kVbSquare | kVbBrake);
      EXPECT_EQ(s.brake, 127);
    }
    EXPECT_EQ(repeats, (std::vector<int64_t>{0, 10, 20}));
    // Sticks count from 37 away from the centre, either way.
    PollUntil(142);
    InputState s = Poll();
    EXPECT_EQ(s.right_x, 90 - 128);
    EXPECT_EQ(s.source, kInputSourcePad);
    PollUntil(162);
    s = Poll();
    EXPECT_EQ(s.left_y, 36);
    EXPECT_EQ(s.source, kInputSourceNone);
  });
}

TEST_F(InputTest, OnlyPressurePadsAndWheelsGiveInput) {
  SetPads("0 p0 connect dualshock\n0- p0 CROSS\n0 p1 connect dualshock2\n0- p1 CIRCLE\n");
  Run([] {
    for (int i = 0; i < 60; ++i) Poll();
    InputState s0 = Poll(0), s1;
    Input_GetState(1, &s1);
    EXPECT_EQ(s0.source, kInputSourceNone);
    EXPECT_EQ(s0.held, 0u);
    EXPECT_EQ(s0.device_bits, 0);
    EXPECT_EQ(s1.source, kInputSourcePad);
    EXPECT_EQ(s1.held, kVbCircle | kVbView1);
    EXPECT_EQ(Input_AnyDevice(), 1);
    // A player that is not enabled gets a cleared state with its device bits.
    Input.player[1].enabled = 0;
    Poll();
    Input_GetState(1, &s1);
    EXPECT_EQ(s1.held, 0u);
    EXPECT_EQ(s1.device_bits, kInputDevPressurePad);
    Input_EnableAll();
    Poll();
    Input_GetState(1, &s1);
    EXPECT_EQ(s1.held, kVbCircle | kVbView1);
  });
}

}  // namespace

/*
 * Runs the controller layer on a simulated machine whose pads follow a text script of frames,
 * ports, buttons and stick values. In each frame the detection step runs first, then the read, and
 * the state of both ports is stored under the frame number. Detection takes a port from kind 0
 * through digital (4) and analog (7) to pressure (16), and input is reported once it has settled.
 * The tests look up frames in the stored trace after the run has returned.
 */
#include "racer/core/padctrl.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/pad/pad.h"

namespace {

using machinetest::RunOnMachine;

// Pins the layout of PadState. The pressures start at 28 and new_data at 40, which leaves exactly
// 12 bytes for indexes 0 to 11.
static_assert(offsetof(PadState, held) == 4);
static_assert(offsetof(PadState, left_x) == 20);
static_assert(offsetof(PadState, right_y) == 26);
static_assert(offsetof(PadState, pressure) == 28);
static_assert(offsetof(PadState, new_data) == 40);

// A script that does not parse marks the test as failed but does not stop it, since a function
// that returns a value cannot use the ASSERT macros.
pad::Script Parse(const char* text) {
  pad::Script s;
  std::string error;
  EXPECT_TRUE(pad::Script::Parse(text, &s, &error)) << error;
  return s;
}

// The states of both ports seen after each frame's detection step and read, by frame.
struct Trace {
  std::map<int64_t, PadState> port[2];
};

// Runs the controller frame by frame up to and including `last`.
void RunFrames(int64_t last, Trace* trace) {
  // Starts from the current frame, so a second call carries on where the first stopped: after
  // RunFrames(109) the next frame handled is 110. The inner wait keeps one frame from being
  // handled twice.
  while (platform::FieldCount() <= last) {
    int64_t frame = platform::FieldCount();
    PadCtrl_CheckKind();
    PadCtrl_Read();
    for (int p = 0; p < 2; ++p) PadCtrl_GetState(p, &trace->port[p][frame]);
    while (platform::FieldCount() == frame) platform::Spin();
  }
}

// The kinds a port went through, without repeats.
std::vector<int> Kinds(const std::map<int64_t, PadState>& states) {
  std::vector<int> kinds;
  for (const auto& [frame, s] : states) {
    // Only neighbours are compared, so a kind that comes back later is listed again, as in 0, 4,
    // 0.
    if (kinds.empty() || kinds.back() != s.kind) kinds.push_back(s.kind);
  }
  return kinds;
}

// The first frame whose held mask is not 0, or -1.
int64_t FirstHeld(const std::map<int64_t, PadState>& states, int64_t from = 0) {
  // The map is sorted by frame, so the first match is the earliest.
  for (const auto& [frame, s] : states) {
    if (frame >= from && s.held != 0) return frame;
  }
  return -1;
}

int64_t FirstKind(const std::map<int64_t, PadState>& states, int kind, int64_t from = 0) {
  for (const auto& [frame, s] : states) {
    if (frame >= from && s.kind == kind) return frame;
  }
  return -1;
}

class PadCtrlTest : public ::testing::Test {
 protected:
  // The script is set outside the machine run, so it is emptied here. Tests that set none rely on
  // the controller that port 0 then has by default.
  void TearDown() override { pad::SetScript(pad::Script()); }
};

TEST_F(PadCtrlTest, ControllerPluggedInIsSwitchedToLockedAnalogWithPressuresAndSettles) {
  pad::SetScript(Parse(R"(
0 p0 disconnect
20 p0 connect dualshock2
20- p0 CROSS R2=77 lx=0 ry=255
)"));
  Trace t;
  auto r = RunOnMachine([&] {
    ASSERT_EQ(PadCtrl_Init(), 1);
    RunFrames(100, &t);
    // Locked, so the player cannot leave analog mode with the button on the controller.
    EXPECT_TRUE(pad::ModeLocked(0));
    // The first motor goes to byte 0 and the second to byte 1; 0xff marks the slots without a
    // motor.
    const uint8_t align[6] = {0, 1, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(std::vector<uint8_t>(pad::ActAlign(0), pad::ActAlign(0) + 6),
              std::vector<uint8_t>(align, align + 6));
    PadCtrl_End();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // Identified as digital, switched to analog, then pressure mode.
  EXPECT_EQ(Kinds(t.port[0]), (std::vector<int>{0, 4, 7, 16}));
  EXPECT_EQ(Kinds(t.port[1]), std::vector<int>{0});
  int64_t pressure = FirstKind(t.port[0], kPadKindPressure);
  int64_t first = FirstHeld(t.port[0]);
  ASSERT_GT(pressure, 20);
  ASSERT_GT(first, 0);
  // Actuators (one frame), then 11 settle frames before the first data.
  EXPECT_GE(first - pressure, 12);
  const PadState& s = t.port[0][first];
  // Stick values have 128 taken off: lx=0 becomes -128 and ry=255 becomes 127. Both lie beyond 96,
  // so they also appear as direction bits beside the two buttons.
  EXPECT_EQ(s.held, kPadCtrlCross | kPadCtrlR2 | kPadCtrlLStickLeft | kPadCtrlRStickDown);
  // Nothing was held before the first data, so the whole mask counts as newly pressed.
  EXPECT_EQ(s.pressed, s.held);
  EXPECT_EQ(s.repeat, s.held);
  EXPECT_EQ(s.left_x, -128);
  EXPECT_EQ(s.left_y, 0);
  EXPECT_EQ(s.right_x, 0);
  EXPECT_EQ(s.right_y, 127);
  // CROSS has no value in the script and gets full pressure, while R2 keeps its 77.
  EXPECT_EQ(s.pressure[6], 255);  // cross
  EXPECT_EQ(s.pressure[11], 77);  // R2
  EXPECT_EQ(s.new_data, 1);
  const PadState& next = t.port[0][first + 1];
  EXPECT_EQ(next.held, s.held);
  EXPECT_EQ(next.pressed, 0u);
  // Printed once for the digital mode and once again in analog mode.
  const std::string& log = r.log;
  size_t at = log.find("Check pad kind of port 0\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(log.find("Check pad kind of port 0\n", at + 1), std::string::npos);
  EXPECT_EQ(log.find("Check pad kind of port 1\n"), std::string::npos);
}

// The controller is recognised as digital and then dropped back to kind 0, because it never
// reaches analog mode. Its buttons are held from frame 0 but never show up. Port 0 is disconnected
// in the script so that its default controller stays out of the way.
TEST_F(PadCtrlTest, DigitalControllerEndsWithNothingUsable) {
  pad::SetScript(Parse(R"(
0 p0 disconnect
0 p1 connect digital
0- p1 CROSS START
)"));
  Trace t;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    RunFrames(60, &t);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(Kinds(t.port[1]), (std::vector<int>{0, 4, 0}));
  EXPECT_EQ(FirstHeld(t.port[1]), -1);
  EXPECT_EQ(Kinds(t.port[0]), std::vector<int>{0});
}

TEST_F(PadCtrlTest, LeavingAnalogModeRestartsDetection) {
  pad::SetScript(Parse(R"(
0- p0 SQUARE
)"));
  Trace t;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    RunFrames(80, &t);
    ASSERT_EQ(t.port[0][80].kind, kPadKindPressure);
    ASSERT_NE(t.port[0][80].held, 0u);
    // Unlock the mode button behind the controller's back, then press it.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeUnlock), 1);
    RunFrames(90, &t);
    pad::PressAnalogButton(0);
    RunFrames(200, &t);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // The search starts after the frames checked above, so the kind 0 from the first detection is
  // not found again. The loss must come after frame 90, when the button was pressed.
  int64_t lost = FirstKind(t.port[0], kPadKindNone, 81);
  ASSERT_GT(lost, 90);
  EXPECT_EQ(t.port[0][lost].held, 0u);
  EXPECT_EQ(t.port[0][lost].left_x, 0);
  int64_t back = FirstHeld(t.port[0], lost);
  ASSERT_GT(back, lost);
  EXPECT_EQ(t.port[0][back].kind, kPadKindPressure);
  EXPECT_EQ(t.port[0][back].held, kPadCtrlSquare);
  // The previous held mask survives the restart: a button held throughout is not pressed anew.
  EXPECT_EQ(t.port[0][back].pressed, 0u);
}

// L1 is held through the whole script, so a zero held mask comes from the layer clearing its
// input. The disconnect shows in the very frame it happens, 60, while a new controller needs time
// for detection; the checks at 160 and 260 are therefore 70 and 80 frames after the connects.
TEST_F(PadCtrlTest, DisconnectClearsInputAndReconnectDetectsAgain) {
  pad::SetScript(Parse(R"(
0- p0 L1
60 p0 disconnect
90 p0 connect dualshock
170 p0 error
180 p0 connect dualshock2
)"));
  Trace t;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    RunFrames(260, &t);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(t.port[0][59].held, kPadCtrlL1);
  EXPECT_EQ(t.port[0][59].kind, kPadKindPressure);
  EXPECT_EQ(t.port[0][60].kind, kPadKindNone);
  EXPECT_EQ(t.port[0][60].held, 0u);
  EXPECT_EQ(t.port[0][60].pressed, 0u);
  // A controller without pressure mode ends as analog.
  EXPECT_EQ(t.port[0][160].kind, kPadKindAnalog);
  EXPECT_EQ(t.port[0][160].held, kPadCtrlL1);
  // A port error drops the controller until it is found again.
  EXPECT_EQ(t.port[0][170].kind, kPadKindNone);
  EXPECT_EQ(t.port[0][179].held, 0u);
  EXPECT_EQ(t.port[0][260].kind, kPadKindPressure);
  EXPECT_EQ(t.port[0][260].held, kPadCtrlL1);
}

// The first run has no refusals and gives the normal timing. The second run has two refused
// requests, each costing at least pad::kRequestFrames, so pressure mode must come that much later.
// The kinds passed through are the same in spite of the retries.
TEST_F(PadCtrlTest, RefusedModeAndPressureRequestsAreMadeAgain) {
  Trace plain;
  auto first = RunOnMachine([&] {
    PadCtrl_Init();
    RunFrames(60, &plain);
  });
  ASSERT_EQ(first.end, platform::RunEnd::kReturned) << first.message;
  Trace t;
  int failed = 0;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    pad::FailNextRequest(0);  // the switch to analog mode
    bool analog_seen = false;
    while (platform::FieldCount() <= 120) {
      // Handles exactly one frame, so that the loop can look at the newest state before going on.
      RunFrames(platform::FieldCount(), &t);
      const PadState& s = t.port[0].rbegin()->second;
      // A refusal hits the next request, whichever that is. The second one is therefore set up
      // once analog mode has been reached, and just once, or the pressure request would go on
      // failing.
      if (s.kind == kPadKindAnalog && !analog_seen) {
        analog_seen = true;
        pad::FailNextRequest(0);  // the pressure mode
        ++failed;
      }
    }
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(Kinds(t.port[0]), (std::vector<int>{0, 4, 7, 16}));
  EXPECT_EQ(t.port[0][120].kind, kPadKindPressure);
  // Each refused request ran once more.
  EXPECT_GE(FirstKind(t.port[0], kPadKindPressure),
            FirstKind(plain.port[0], kPadKindPressure) + 2 * pad::kRequestFrames);
}

// CROSS is held from frame 100 to 175. Counted from the press, repeats come at 0, 30, 45, 60 and
// 75; the next would be at 90, after the release at 76.
TEST_F(PadCtrlTest, HeldButtonRepeatsAfter30ThenEvery15Frames) {
  pad::SetScript(Parse(R"(
100-175 p0 CROSS
)"));
  Trace t;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    RunFrames(180, &t);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // Detection must be over before frame 100, or the press would be seen late and the offsets would
  // shift.
  ASSERT_EQ(t.port[0][99].kind, kPadKindPressure);
  std::vector<int64_t> repeats, pressed, released;
  for (const auto& [frame, s] : t.port[0]) {
    if (s.repeat & kPadCtrlCross) repeats.push_back(frame - 100);
    if (s.pressed & kPadCtrlCross) pressed.push_back(frame - 100);
    if (s.released & kPadCtrlCross) released.push_back(frame - 100);
  }
  EXPECT_EQ(repeats, (std::vector<int64_t>{0, 30, 45, 60, 75}));
  EXPECT_EQ(pressed, std::vector<int64_t>{0});
  EXPECT_EQ(released, std::vector<int64_t>{76});
}

// The limit itself is not a direction: 31 gives -97 and counts as left, 32 gives -96 and does not;
// likewise 224 gives 96 and 225 gives 97. With the option on, the left stick also sets the D-pad
// bits, under the same limit. The right stick in frame 115 sets none.
TEST_F(PadCtrlTest, StickDirectionsBeyond96AndStickToDpad) {
  // Frames 100-109 with stick-to-D-pad off, 110-119 with it on.
  pad::SetScript(Parse(R"(
100 p0 lx=31
101 p0 lx=32
102 p0 lx=224
103 p0 lx=225
104 p0 ly=31
105 p0 ly=225
106 p0 rx=31
107 p0 rx=225
108 p0 ry=31
109 p0 ry=32
110 p0 lx=0
111 p0 lx=32
112 p0 lx=255
113 p0 ly=0
114 p0 ly=255
115 p0 rx=0 ry=255
)"));
  Trace t;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    RunFrames(109, &t);
    // Frame 109 is finished by now, so the option takes effect exactly from frame 110.
    PadCtrl_StickDpadOn();
    RunFrames(115, &t);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  const uint32_t expected[] = {
      kPadCtrlLStickLeft, 0, 0, kPadCtrlLStickRight, kPadCtrlLStickUp, kPadCtrlLStickDown,
      kPadCtrlRStickLeft, kPadCtrlRStickRight, kPadCtrlRStickUp, 0,
      kPadCtrlLStickLeft | kPadCtrlLeft, 0, kPadCtrlLStickRight | kPadCtrlRight,
      kPadCtrlLStickUp | kPadCtrlUp, kPadCtrlLStickDown | kPadCtrlDown,
      kPadCtrlRStickLeft | kPadCtrlRStickDown};
  // Entry i belongs to frame 100 + i, in the order of the script.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.port[0][100 + i].held, expected[i]) << "frame " << 100 + i;
  EXPECT_EQ(t.port[0][100].left_x, -97);
  EXPECT_EQ(t.port[0][101].left_x, -96);
  EXPECT_EQ(t.port[0][102].left_x, 96);
}

// Vibration is on after PadCtrl_Init without being asked for. Motor values given before the
// controller is detected are kept and sent later. Switching vibration off sends zeros within two
// frames, so the motors do not keep running.
TEST_F(PadCtrlTest, MotorBytesAreSentOnlyWithVibrationOn) {
  Trace t;
  std::vector<uint8_t> on, off;
  auto r = RunOnMachine([&] {
    PadCtrl_Init();
    const uint8_t motors[6] = {1, 200, 0, 0, 0, 0};
    PadCtrl_SetMotor(0, motors);
    PadCtrl_SetMotor(2, motors);  // ignored
    RunFrames(60, &t);
    // Copied here, because the bytes change after vibration is switched off.
    on.assign(pad::Motors(0), pad::Motors(0) + 2);
    PadCtrl_SetVibration(0);
    RunFrames(62, &t);
    off.assign(pad::Motors(0), pad::Motors(0) + 2);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(on, (std::vector<uint8_t>{1, 200}));
  EXPECT_EQ(off, (std::vector<uint8_t>{0, 0}));
}

TEST_F(PadCtrlTest, PortThatDoesNotOpenIsIgnoredAndGetStateClearsNewData) {
  Trace t;
  PadState before{}, after{};
  auto r = RunOnMachine([&] {
    scePadInit(0);
    // Opening the port first makes PadCtrl_Init fail on it. Init still returns 1, and port 0 then
    // reports kind -1, which differs from the 0 of an open port without a controller.
    ASSERT_EQ(scePadPortOpen(0, 0, ee::Static(kPadDmaBufferSize, 64)), 1);  // taken already
    EXPECT_EQ(PadCtrl_Init(), 1);
    RunFrames(60, &t);
    // RunFrames has already fetched the last state and with it cleared the flag. This extra read
    // sets it again, so the first fetch below sees 1 and the second 0.
    PadCtrl_Read();
    PadCtrl_GetState(1, &before);
    PadCtrl_GetState(1, &after);
    // A port out of range is turned away before the pointer is used, so null does no harm here.
    PadCtrl_GetState(2, nullptr);
    PadCtrl_GetState(-1, &after);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_NE(r.log.find("PadCtrl_Init : Can't open padport 0\n"), std::string::npos);
  EXPECT_EQ(Kinds(t.port[0]), std::vector<int>{-1});
  EXPECT_EQ(FirstHeld(t.port[0]), -1);
  EXPECT_EQ(before.new_data, 1);
  EXPECT_EQ(after.new_data, 0);
}

}  // namespace

// The pads: the stick's direction thresholds, edges, and on the machine's scripted pads the
// set-up phases, reading and the latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/kernel.h"
#include "platform/disc/drive.h"
#include "platform/pad/pad.h"
#include "platform/pad/script.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/tests/fixture/machine_fixture.h"

namespace {

// held has a 1 for a pressed direction, while MapStickToDpad returns bits in which 0 means
// pressed; the check below therefore compares with the complement.
struct StickCase {
  uint8_t x, y;
  uint16_t held;  // active-high directions
};

TEST(PadStick, DeadZoneAndThresholdsInRawBytes) {
  // From 48 to 208 an axis is neutral; 47 is already left or up and 209 right or down. The axes
  // are judged apart, so two extremes give two directions.
  const StickCase cases[] = {
      {128, 128, 0},
      {0, 128, kPadLeft},      {47, 128, kPadLeft},    {48, 128, 0},
      {208, 128, 0},           {209, 128, kPadRight},  {255, 128, kPadRight},
      {128, 0, kPadUp},        {128, 47, kPadUp},      {128, 48, 0},
      {128, 208, 0},           {128, 209, kPadDown},   {128, 255, kPadDown},
      {0, 0, kPadLeft | kPadUp},                       {255, 255, kPadRight | kPadDown},
      {96, 160, 0},            {95, 161, 0},
  };
  for (const StickCase& c : cases) {
    uint8_t stick[2] = {c.x, c.y};
    // The cast cuts the complement, an int, back to 16 bits: for no direction the expected value
    // is 0xffff and not -1.
    EXPECT_EQ(MapStickToDpad(stick), uint16_t(~c.held)) << int(c.x) << "," << int(c.y);
  }
}

TEST(PadEdges, PressedOnTheFirstFrameReleasedOnTheFrameLetGo) {
  PadRecord r[kPadRecords] = {};
  // In the fourth frame Cross is still held and Up is new, so just Up counts as pressed; in the
  // fifth just Cross counts as released.
  const uint16_t frames[] = {0, kPadCross, kPadCross, kPadCross | kPadUp, kPadUp, 0, 0};
  const uint16_t pressed[] = {0, kPadCross, 0, kPadUp, 0, 0, 0};
  const uint16_t released[] = {0, 0, 0, 0, kPadCross, kPadUp, 0};
  for (size_t i = 0; i < std::size(frames); ++i) {
    // Must run before current is overwritten: it keeps the last frame's buttons, against which
    // UpdatePadEdges finds the changes.
    SavePadHistory(r);
    r[0].current = frames[i];
    // The second record gets the same pattern shifted by one bit, so edges taken from the wrong
    // record show up.
    r[1].current = uint16_t(frames[i] << 1);
    UpdatePadEdges(r);
    EXPECT_EQ(r[0].pressed, pressed[i]) << i;
    EXPECT_EQ(r[0].released, released[i]) << i;
    EXPECT_EQ(r[1].pressed, uint16_t(pressed[i] << 1)) << i;
    EXPECT_EQ(r[1].released, uint16_t(released[i] << 1)) << i;
    EXPECT_EQ(r[2].pressed | r[2].released, 0) << i;
  }
}

// ---- On the machine's scripted pads ---------------------------------------------------------

using coretest::RunOnMachine;
using coretest::WaitFrame;

class PadMachineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // InitPads halts the machine when this module is missing; the filler bytes only have to be
    // there.
    coretest::MountDisc("pads", {{"MODULES/PADMAN.IRX", std::vector<uint8_t>(64, 1)}});
  }
  static void UseScript(const char* text) {
    pad::Script script;
    std::string error;
    ASSERT_TRUE(pad::Script::Parse(text, &script, &error)) << error;
    pad::SetScript(script);
  }
  void TearDown() override { pad::SetScript(pad::Script()); }
};

// ReadPads leaves the pads alone until PadsReady is 1, so a test that wants input starts here and
// not with InitPads alone.
void StartPads() {
  InitPads();
  PadsReady = 1;
}

struct SetupCase {
  const char* script;
  std::vector<int> phases;  // port 0's phases, repeats left out
  bool locked;
  int id;
};

TEST_F(PadMachineTest, EachKindOfPadGoesThroughItsSetUpPhases) {
  const SetupCase cases[] = {
      // Starts digital with an extended id: switched to analog and locked, detected again,
      // then its pressure mode is entered.
      {"0 p0 connect dualshock2\n", {0, 40, 41, 42, 0, 70, 71, 72, 99}, true, 7},
      // No pressure mode: the actuators are aligned instead.
      {"0 p0 connect dualshock\n", {0, 40, 41, 42, 0, 70, 73, 74, 99}, true, 7},
      // A digital pad has no extended id and is used as it is.
      {"0 p0 connect digital\n", {0, 40, 99}, false, 4},
  };
  for (const SetupCase& c : cases) {
    UseScript(c.script);
    // Static so that the captureless body can reach them; they outlive a case and are therefore
    // emptied before each run.
    static std::vector<int> phases;
    static std::vector<int> readable;
    phases.clear();
    readable.clear();
    platform::RunResult r = RunOnMachine([] {
      StartPads();
      phases.push_back(PadPhase[0]);
      for (int frame = 0; frame < 40; ++frame) {
        WaitFrame();
        ReadPads();
        if (phases.back() != PadPhase[0]) phases.push_back(PadPhase[0]);
      }
      readable.push_back(UpdatePadPort(0, 0));
    });
    ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    EXPECT_EQ(phases, c.phases) << c.script;
    EXPECT_EQ(pad::ModeLocked(0), c.locked) << c.script;
    EXPECT_EQ(readable.back(), 1) << c.script;
    if (std::find(c.phases.begin(), c.phases.end(), 73) != c.phases.end()) {
      // Byte 0 of the motor data drives actuator 0 and byte 1 drives actuator 1; 0xff leaves a
      // byte unassigned.
      const uint8_t align[6] = {0, 1, 0xff, 0xff, 0xff, 0xff};
      EXPECT_EQ(0, std::memcmp(pad::ActAlign(0), align, 6));
    }
  }
}

// Frame-by-frame record of port 0 after ReadPads (and of the game copy after the latch).
struct Frame {
  int64_t field;
  PadRecord live;
  PadRecord game;
  int phase;
};
std::vector<Frame> g_frames;

// The frame loop's pad steps: read both pads; latch them unless a loader-thread body runs.
// The loader-busy word is 1 over frames [busy_from, busy_to).
int64_t g_busy_from = -1, g_busy_to = -1;
void PadFrames(int count) {
  StartPads();
  g_frames.clear();
  for (int i = 0; i < count; ++i) {
    WaitFrame();
    // Read after WaitFrame, so the record carries the number the script lines use: a button
    // scripted for 40 is looked up with At(40).
    int64_t field = platform::FieldCount();
    // With 42 and 55 the word is 1 for fields 42 to 54 and the latch resumes at 55; with both at
    // -1 it stays 0.
    LoaderBusy = field >= g_busy_from && field < g_busy_to ? 1 : 0;
    ReadPads();
    if (LoaderBusy == 0) LatchPads();
    g_frames.push_back({field, LivePads[0], GamePads[0], PadPhase[0]});
  }
  LoaderBusy = 0;
}

const Frame& At(int64_t field) {
  for (const Frame& f : g_frames) {
    if (f.field == field) return f;
  }
  // A missing field fails the test but still returns a valid reference to an empty frame, so the
  // caller's checks can go on.
  static Frame none{};
  ADD_FAILURE() << "no frame " << field;
  return none;
}

TEST_F(PadMachineTest, HeldButtonsShowTheirEdgesOnceAndTheStickActsAsTheDpad) {
  UseScript(
      "40-44 p0 CROSS\n"
      "42-43 p0 lx=0\n"
      "46 p0 lx=48\n"
      "47 p0 lx=255 ly=0 SQUARE\n");
  g_busy_from = g_busy_to = -1;
  platform::RunResult r = RunOnMachine([] { PadFrames(60); });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // Set-up must be over by field 39, or the presses scripted from 40 on would be lost.
  ASSERT_EQ(At(39).phase, 99);
  int pressed = 0, released = 0;
  for (const Frame& f : g_frames) {
    if (f.field < 39) continue;
    bool held = f.field >= 40 && f.field <= 44;
    EXPECT_EQ((f.live.current & kPadCross) != 0, held) << f.field;
    // Edges are summed over the frames: five frames of holding have to add up to one press and one
    // release.
    pressed += (f.live.pressed & kPadCross) != 0;
    released += (f.live.released & kPadCross) != 0;
  }
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
  EXPECT_NE(At(40).live.pressed & kPadCross, 0);
  EXPECT_NE(At(45).live.released & kPadCross, 0);
  EXPECT_EQ(At(41).live.current & kPadLeft, 0);
  EXPECT_NE(At(42).live.current & kPadLeft, 0);
  EXPECT_NE(At(42).live.pressed & kPadLeft, 0);
  EXPECT_NE(At(44).live.released & kPadLeft, 0);
  EXPECT_EQ(At(46).live.current, 0);  // raw x 48: no direction
  EXPECT_EQ(At(47).live.current, kPadRight | kPadUp | kPadSquare);
  // The game copy follows the live set frame by frame while nothing loads.
  for (const Frame& f : g_frames) {
    EXPECT_EQ(std::memcmp(&f.game, &f.live, offsetof(PadRecord, extra)), 0) << f.field;
  }
}

TEST_F(PadMachineTest, TheGameCopyStaysFrozenWhileTheLoaderRuns) {
  UseScript(
      "40-59 p0 CIRCLE\n"
      "45-49 p0 CROSS\n"
      "52 p0 START\n");
  g_busy_from = 42;
  g_busy_to = 55;
  platform::RunResult r = RunOnMachine([] { PadFrames(60); });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // Field 41 is the last one before the busy word is set at 42, so its copy is what the game sees
  // through field 54.
  const Frame& last_latch = At(41);
  EXPECT_EQ(last_latch.game.current, kPadCircle);
  for (int64_t field = 42; field < 55; ++field) {
    const Frame& f = At(field);
    EXPECT_EQ(std::memcmp(&f.game, &last_latch.game, sizeof(PadRecord)), 0) << field;
  }
  EXPECT_NE(At(45).live.pressed & kPadCross, 0);  // the live set goes on
  EXPECT_NE(At(52).live.pressed & kPadStart, 0);
  // The first latch after the load sees the change since the last latch.
  EXPECT_EQ(At(55).game.current, kPadCircle);
  // CROSS and START came and went during the load. The latch compares with its own last copy,
  // which held CIRCLE as now, so nothing counts as pressed.
  EXPECT_EQ(At(55).game.pressed, 0);
  EXPECT_EQ(At(60).game.released, kPadCircle);
}

TEST_F(PadMachineTest, ThePulledOutPadReadsAsNoButtonsUntilItIsSetUpAgain) {
  // CROSS has no end field, so the script holds it while the pad is out and after it is back; the
  // zeros in between come from the missing pad and its set-up.
  UseScript(
      "30- p0 CROSS\n"
      "45 p0 disconnect\n"
      "50 p0 connect dualshock2\n");
  g_busy_from = g_busy_to = -1;
  platform::RunResult r = RunOnMachine([] { PadFrames(90); });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(At(44).live.current, kPadCross);
  EXPECT_EQ(At(45).live.current, 0);
  EXPECT_EQ(At(45).live.released, kPadCross);
  EXPECT_EQ(At(46).phase, 0);
  EXPECT_EQ(At(55).live.current, 0);  // being set up again
  EXPECT_EQ(At(89).live.current, kPadCross);
  EXPECT_EQ(At(89).phase, 99);
}

TEST_F(PadMachineTest, TheLatchRestoresTheVerticalBlankCauseAndStopsTheMotorsOnce) {
  UseScript("");
  static int enabled_after = -1, disabled_after = -1;
  static std::vector<uint8_t> motors;
  platform::RunResult r = RunOnMachine([] {
    StartPads();
    for (int i = 0; i < 30; ++i) {
      WaitFrame();
      ReadPads();
    }
    const uint8_t on[6] = {1, 0xff, 0xff, 0xff, 0xff, 0xff};
    scePadSetActDirect(0, 0, on);
    ee::EnableIntc(ee::kIntcVBlankStart);
    LatchPads();
    // The call reports the old state and also turns the cause off, which prepares the second half,
    // where the latch must leave it off.
    enabled_after = ee::DisableIntc(ee::kIntcVBlankStart);  // still enabled: 1
    motors.assign(pad::Motors(0), pad::Motors(0) + 6);
    scePadSetActDirect(0, 0, on);
    LatchPads();
    disabled_after = ee::EnableIntc(ee::kIntcVBlankStart);  // stayed disabled: 0
    EXPECT_EQ(pad::Motors(0)[1], 0xff);  // the second latch sends nothing
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(enabled_after, 1);
  EXPECT_EQ(disabled_after, 0);
  EXPECT_EQ(motors, (std::vector<uint8_t>{0, 0, 0xff, 0xff, 0xff, 0xff}));
}

TEST_F(PadMachineTest, WithoutThePadModuleTheProgramEnds) {
  disc::HideFile("\\MODULES\\PADMAN.IRX");
  platform::RunResult r = RunOnMachine([] { InitPads(); });
  // Cleared right after the run, so that later tests find the module again.
  disc::ClearFaults();
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("PADMAN.IRX"), std::string::npos) << r.message;
}

TEST_F(PadMachineTest, NothingIsReadBeforeThePadsAreReady) {
  UseScript("0- p0 CROSS\n");
  platform::RunResult r = RunOnMachine([] {
    // PadsReady is not set to 1 here: CROSS is held from field 0, yet no button and no phase
    // change may appear.
    InitPads();
    for (int i = 0; i < 30; ++i) {
      WaitFrame();
      ReadPads();
    }
    EXPECT_EQ(LivePads[0].current, 0);
    EXPECT_EQ(PadPhase[0], 0);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace

// Live input (a player's keyboard or controller) reaching the pad data, and the run's pad input
// recorded as a script that replays to the same data frame by frame.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/pad/pad.h"

namespace {

using machinetest::RunOnMachine;
using Frame = std::array<uint8_t, 64>;  // both ports' data

constexpr int64_t kFrames = 90;

// Reads both ports every frame, the way a game polls them; port 0 goes analog with pressures.
std::vector<Frame> ReadEveryFrame() {
  std::vector<Frame> frames;
  RunOnMachine([&] {
    auto* buf = static_cast<uint8_t*>(ee::Memalign(64, 2 * kPadDmaBufferSize));
    scePadInit(0);
    scePadPortOpen(0, 0, buf);
    scePadPortOpen(1, 0, buf + kPadDmaBufferSize);
    bool asked = false, pressure = false;
    for (int64_t f = 1; f <= kFrames; ++f) {
      while (platform::FieldCount() < f) platform::Spin();
      if (!asked && scePadGetState(0, 0) == kPadStateStable)
        asked = scePadSetMainMode(0, 0, 1, kPadModeLock) == 1;
      if (asked && !pressure && scePadGetState(0, 0) == kPadStateStable)
        pressure = scePadEnterPressMode(0, 0) == 1;
      Frame data{};
      scePadRead(0, 0, data.data());
      scePadRead(1, 0, data.data() + 32);
      frames.push_back(data);
    }
  });
  return frames;
}

// What a player does, frame by frame: changing buttons, sticks and pressures on both ports,
// port 1 plugged in and the analog button pressed.
int g_live_hook = -1;
void PlayFrom(int64_t field) {
  if (field == 20) pad::Connect(1, pad::Kind::kDualShock);
  if (field == 40) pad::PressAnalogButton(1);
  pad::Input in;
  if (field % 7 < 3) in.buttons |= pad::kCross;
  if (field % 11 < 5) in.buttons |= pad::kR2;
  in.pressure[6] = (in.buttons & pad::kCross) ? uint8_t(field * 3) : 0;
  in.pressure[11] = (in.buttons & pad::kR2) ? 255 : 0;
  in.lx = uint8_t(field * 5);
  in.ry = field > 60 ? 0 : 128;
  pad::SetLiveInput(0, in);
  pad::Input other;
  other.buttons = field > 45 ? pad::kStart | pad::kLeft : 0;
  if (other.buttons) other.pressure[1] = 255;
  pad::SetLiveInput(1, other);
}

class PadRecordTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (g_live_hook >= 0) platform::RemoveHook(g_live_hook);
    g_live_hook = -1;
    pad::SetScript(pad::Script());
  }
};

TEST_F(PadRecordTest, RecordedLiveInputReplaysToTheSameData) {
  g_live_hook = platform::AddFrameHook(PlayFrom);
  std::vector<Frame> played = ReadEveryFrame();
  std::string recorded = pad::RecordedScript(kFrames);
  platform::RemoveHook(g_live_hook);
  g_live_hook = -1;

  // The live input reached the data: cross on frame 7, the stick, port 1 once plugged in.
  EXPECT_EQ(played[6][3] & 0x40, 0) << "cross held (active low)";
  EXPECT_EQ(played[5][3] & 0x40, 0x40);
  EXPECT_EQ(played[50][32 + 2] & 0x08, 0) << "start on port 1";
  EXPECT_EQ(played[10][32], 0xff) << "port 1 empty before frame 20";

  pad::Script script;
  std::string error;
  ASSERT_TRUE(pad::Script::Parse(recorded, &script, &error)) << error << "\n" << recorded;
  pad::SetScript(script);
  std::vector<Frame> replayed = ReadEveryFrame();
  ASSERT_EQ(replayed.size(), played.size());
  for (size_t f = 0; f < played.size(); ++f) EXPECT_EQ(replayed[f], played[f]) << "frame " << f + 1;
}

// A script played with live input on top: the recording holds both, and the script's events.
TEST_F(PadRecordTest, ScriptAndLiveInputCombine) {
  pad::Script script;
  std::string error;
  ASSERT_TRUE(pad::Script::Parse("0 p1 connect digital\n10-30 p0 SQUARE lx=0\n", &script, &error));
  pad::SetScript(script);
  g_live_hook = platform::AddFrameHook([](int64_t field) {
    pad::Input in;
    if (field >= 20) in.buttons = pad::kTriangle;
    if (field >= 25) in.lx = 255;
    pad::SetLiveInput(0, in);
  });
  std::vector<Frame> played = ReadEveryFrame();
  std::string recorded = pad::RecordedScript(kFrames);
  EXPECT_NE(recorded.find("0 p1 connect digital\n"), std::string::npos) << recorded;
  // Frame 22: square from the script, triangle from the player; frame 26: the player's stick.
  EXPECT_EQ(played[21][3] & 0x90, 0);
  EXPECT_EQ(played[25][6], 255);
  EXPECT_EQ(played[21][6], 0);
  pad::Script again;
  ASSERT_TRUE(pad::Script::Parse(recorded, &again, &error)) << error;
  pad::SetScript(again);
  EXPECT_EQ(ReadEveryFrame(), played);
}

TEST(PadScriptFormat, LinesReadBackToTheSameInput) {
  pad::Input a;
  a.buttons = pad::kCross | pad::kSelect | pad::kL2;
  a.pressure[6] = 17;
  a.pressure[10] = 0;
  a.lx = 0;
  a.ry = 255;
  pad::Input b;
  b.buttons = pad::kUp;
  b.pressure[2] = 255;
  const struct {
    int64_t first, last;
    int port;
    pad::Input input;
  } cases[] = {{5, 5, 0, a}, {3, 9, 1, a}, {7, -1, 0, b}, {0, 0, 1, b}};
  for (const auto& c : cases) {
    std::string line = pad::FormatInput(c.first, c.last, c.port, c.input);
    pad::Script s;
    std::string error;
    ASSERT_TRUE(pad::Script::Parse(line, &s, &error)) << error << ": " << line;
    EXPECT_EQ(s.InputAt(c.port, c.first), c.input) << line;
    EXPECT_EQ(s.InputAt(c.port, c.first + 1000), c.last < 0 ? c.input : pad::Input{}) << line;
    EXPECT_EQ(s.InputAt(1 - c.port, c.first), pad::Input{}) << line;
  }
  EXPECT_EQ(pad::FormatInput(1, 2, 0, pad::Input{}), "");
  const pad::Event events[] = {{4, 1, pad::Event::kConnect, pad::Kind::kDualShock},
                               {9, 0, pad::Event::kAnalogButton, pad::Kind::kNone},
                               {12, 1, pad::Event::kDisconnect, pad::Kind::kNone}};
  std::string text;
  for (const auto& e : events) text += pad::FormatEvent(e);
  pad::Script s;
  std::string error;
  ASSERT_TRUE(pad::Script::Parse(text, &s, &error)) << error;
  ASSERT_EQ(s.Events().size(), 4u);  // with the default controller of port 0
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(s.Events()[k + 1].frame, events[k].frame);
    EXPECT_EQ(s.Events()[k + 1].type, events[k].type);
    EXPECT_EQ(s.Events()[k + 1].kind, events[k].kind);
  }
}

}  // namespace

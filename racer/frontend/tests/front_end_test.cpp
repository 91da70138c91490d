// The front-end defaults and the menus' pad state.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "racer/core/input.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Scenes.h"

namespace {

// ---- Pad state ----

class PadTest : public ::testing::Test {
 protected:
  // The input store, the block flag and the pad player are globals, so each test starts from an
  // empty store with player 0 unblocked.
  void SetUp() override {
    Input = {};
    myCF_Pad_SetBlock(0);
    myCF_Pad_SetPlayer(0);
  }
  void TearDown() override {
    myCF_Pad_SetBlock(0);
    myCF_Pad_SetPlayer(0);
  }
  // Writes just the three button masks; whatever a test has put in the other fields of the state
  // stays.
  static void Put(int player, uint32_t held, uint32_t pressed, uint32_t repeat) {
    InputState& s = Input.player[player].state;
    s.held = held;
    s.pressed = pressed;
    s.repeat = repeat;
  }
};

// RIGHT beats LEFT, UP beats DOWN and L1 beats R1, while a lone direction or an unpaired button
// passes through. Each case puts the same bits in all three masks, so one expected value serves
// for held, pressed and repeat.
TEST_F(PadTest, OppositeDirectionsKeepTheFirstOfEachPair) {
  struct Case {
    uint32_t in, out;
  } cases[] = {
      {kVbLeft | kVbRight, kVbRight},
      {kVbUp | kVbDown, kVbUp},
      {kVbL1 | kVbR1, kVbL1},
      {kVbLeft | kVbRight | kVbUp | kVbDown | kVbL1 | kVbR1 | kVbCross, kVbRight | kVbUp | kVbL1 | kVbCross},
      {kVbLeft | kVbDown | kVbR1, kVbLeft | kVbDown | kVbR1},
      {kVbR1 | kVbR2, kVbR1 | kVbR2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Put(0, c.in, c.in, c.in);
    InputState s{};
    myCF_Pad_Read(&s);
    EXPECT_EQ(s.held, c.out);
    EXPECT_EQ(s.pressed, c.out);
    EXPECT_EQ(s.repeat, c.out);
  }
  // Only what is held decides: a pressed LEFT stays while RIGHT is not held.
  Put(0, kVbLeft, kVbLeft | kVbRight, kVbRight);
  InputState s{};
  myCF_Pad_Read(&s);
  // Held LEFT alone strikes RIGHT out of the other masks too: pressed LEFT and RIGHT becomes LEFT,
  // and repeat RIGHT becomes 0.
  EXPECT_EQ(s.pressed, kVbLeft);
  EXPECT_EQ(s.repeat, 0u);
  EXPECT_EQ(Input.player[0].state.pressed, kVbLeft | kVbRight);  // the store is not changed
  EXPECT_EQ(Input.player[0].enabled, 1);
}

TEST_F(PadTest, TheBlockFlagEmptiesAllButTheDevices) {
  InputState& in = Input.player[1].state;
  in.device_bits = kInputDevWheel | kInputDevPressurePad;
  in.source = kInputSourceWheel;
  in.accelerator = 90;
  in.brake = 30;
  in.steering = -77;
  in.left_x = 12;
  in.right_y = -40;
  // Non-zero so that the byte comparison below also proves the reserved part is emptied.
  in.reserved[11] = 5;
  Put(1, kVbCross, kVbCross, kVbCross);
  myCF_Pad_SetPlayer(1);
  myCF_Pad_SetBlock(1);
  InputState s{};
  myCF_Pad_Read(&s);
  InputState want{};
  want.device_bits = in.device_bits;
  want.source = in.source;
  // Compares the whole structure, so a single axis, pedal or button let through by the block flag
  // fails here.
  EXPECT_EQ(std::memcmp(&s, &want, sizeof(s)), 0);
  // The flag hides the input without erasing it: once it is off, the same store reads in full.
  myCF_Pad_SetBlock(0);
  myCF_Pad_Read(&s);
  EXPECT_EQ(s.held, kVbCross);
  EXPECT_EQ(s.steering, -77);
  // Player 0 is not read while player 1 is the pad player.
  Put(0, kVbStart, kVbStart, 0);
  myCF_Pad_Read(&s);
  EXPECT_EQ(s.held, kVbCross);
}

// Either device bit is enough to count as a device; the two players are judged separately.
TEST_F(PadTest, NoDeviceMeansNeitherWheelNorPad) {
  Input.player[0].state.device_bits = 0;
  Input.player[1].state.device_bits = kInputDevPressurePad;
  EXPECT_EQ(myCF_Pad_HasNoDevice(0), 1);
  EXPECT_EQ(myCF_Pad_HasNoDevice(1), 0);
  Input.player[1].state.device_bits = kInputDevWheel;
  EXPECT_EQ(myCF_Pad_HasNoDevice(1), 0);
}

// ---- Front-end defaults ----

std::vector<std::string> g_calls;
// The recorders below stand in for the linked routines. Each appends its name and arguments to
// g_calls, so one vector comparison checks the calls, their arguments and their order.
void Progress() { g_calls.push_back("progress"); }
void Options(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
  // The arguments are joined without separators, which stays readable only while each is a single
  // digit: 1, 3, 3, 4, 4, 4, 1, 0 becomes "options 13344410".
  g_calls.push_back("options " + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                    std::to_string(d) + std::to_string(e) + std::to_string(f) + std::to_string(g) +
                    std::to_string(h));
}
void LapTable() { g_calls.push_back("laps"); }
void RaceTable() { g_calls.push_back("races"); }
void SetUpDefaults() { g_calls.push_back("setup"); }
void Course(uint8_t c) { g_calls.push_back("course " + std::to_string(c)); }
void Player(int32_t p) { g_calls.push_back("player " + std::to_string(p)); }
void Car(uint8_t c) { g_calls.push_back("car " + std::to_string(c)); }
void Colour(uint8_t c) { g_calls.push_back("colour " + std::to_string(c)); }

TEST(FrontEndDefaultsTest, SetInOrder) {
  myCF_FrontEndLinkTable s;
  s.progress_reset = Progress;
  s.option_set_all = Options;
  s.record_init_lap_table = LapTable;
  s.record_init_race_table = RaceTable;
  s.setup_defaults = SetUpDefaults;
  s.set_course = Course;
  s.set_player = Player;
  s.set_car = Car;
  s.set_colour = Colour;
  myCF_FrontEndLinks = s;
  g_calls.clear();
  // Block, pad player and both scenes start away from the values expected at the end, so the last
  // checks pass only if the call really resets them.
  myCF_Pad_SetBlock(1);
  myCF_Pad_SetPlayer(1);
  myCF_Manager.current = 6;
  myCF_Manager.next = 4;
  myCF_InitFrontEnd();
  // Emptied before the checks, so the recorders do not stay linked for later tests even when a
  // check fails.
  myCF_FrontEndLinks = {};
  // The course is set once, while car and colour are set for each player in turn, right after that
  // player is chosen.
  const std::vector<std::string> want = {"progress", "options 13344410", "laps", "races", "setup",
                                         "course 0", "player 0", "car 0", "colour 0", "player 1",
                                         "car 0", "colour 0"};
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(myCF_Pad_GetBlock(), 0);
  // The pad player ends at 0 although the last linked player call was for 1; the two are separate
  // settings.
  EXPECT_EQ(myCF_Pad_GetPlayer(), 0);
  EXPECT_EQ(myCF_Manager_GetScene(), -1);
  EXPECT_EQ(myCF_Manager_GetNextScene(), -1);
}

}  // namespace

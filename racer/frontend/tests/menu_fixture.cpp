/*
 * Gives every player a pad and swaps the sound and path speed links for recorders, so a test can
 * drive a menu frame by frame and check what it requested.
 */
#include "racer/frontend/tests/menu_fixture.h"

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_SetUp.h"
#include "racer/frontend/myCF_Scenes.h"

namespace menutest {

// Static because the free functions below have no fixture object to write to; the contents outlive
// a test, so SetUp empties them.
std::vector<int32_t> MenuTest::effects;
std::vector<float> MenuTest::path_speeds;

namespace {
void PlaySe(int32_t effect) { MenuTest::effects.push_back(effect); }
void StopAll() { MenuTest::effects.push_back(-1); }
void StopEffects() { MenuTest::effects.push_back(-2); }
void PathSpeed(float k) { MenuTest::path_speeds.push_back(k); }
}  // namespace

void MenuTest::SetUp() {
  Front2dTest::SetUp();
  Settings_Init();
  Input = {};
  for (InputPlayer& p : Input.player) {
    p.state.device_bits = kInputDevPressurePad;
    p.state.source = kInputSourcePad;
  }
  myCF_Pad_SetPlayer(0);
  myCF_Pad_SetBlock(0);
  effects.clear();
  path_speeds.clear();
  myCF_AccessLinks.play_se = PlaySe;
  myCF_AccessLinks.stop_all_se = StopEffects;
  myCF_AccessLinks.stop_all_sound = StopAll;
  myCF_SetUpLinks.set_path_speed_scale = PathSpeed;
}

void MenuTest::TearDown() {
  myCF_AccessLinks = {};
  myCF_SetUpLinks = {};
  Front2dTest::TearDown();
}

// Holding 0x1, then 0x3, gives pressed 0x2; 0x3 again gives 0. A key needs a call without it
// before it can count as pressed again.
void MenuTest::Hold(uint32_t held, int16_t steering) {
  InputState& s = Input.player[0].state;
  s.held = held;
  s.pressed = held & ~previous_held_;
  s.repeat = s.pressed;
  s.steering = steering;
  previous_held_ = held;
}

void MenuTest::UseWheel() {
  Input.player[0].state.device_bits = kInputDevWheel;
  Input.player[0].state.source = kInputSourceWheel;
}

// Must follow SetUp, which gives this player a pad too.
void MenuTest::UnplugSecondPlayer() { Input.player[1].state.device_bits = 0; }

}  // namespace menutest

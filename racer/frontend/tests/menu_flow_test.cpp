// A pad script through the menus on the scene machine: mode select, course select and the race
// set-up with their own routines, from the single race choice to the race task entered with the
// one-player layer, the Settings as the menus left them; and back from each menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racer/core/input.h"
#include "racer/core/modectrl.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_SetUp.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/scene_fixture.h"

namespace scenetest {
namespace {

std::vector<int32_t> g_effects;
std::vector<float> g_speeds;

class MenuFlowTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (myCF_SceneId s : {kSceneCourseSelect, kSceneModeSelect, kSceneSetUp}) myCF_SceneTable[s] = saved_[s];
    myCF_AccessLinks.play_se = [](int32_t e) { g_effects.push_back(e); };
    myCF_AccessLinks.stop_all_se = [] { g_effects.push_back(-1); };
    myCF_AccessLinks.stop_all_sound = [] { g_effects.push_back(-2); };
    myCF_SetUpLinks.set_path_speed_scale = [](float k) { g_speeds.push_back(k); };
    g_effects.clear();
    g_speeds.clear();
    Input = {};
    Input.player[0].state.device_bits = Input.player[1].state.device_bits = kInputDevPressurePad;
    Input.player[0].state.source = kInputSourcePad;
    myCF_SetUp_Defaults();
    EnterMenu(kSceneModeSelect, kPlayAttract);
  }
  void TearDown() override {
    myCF_AccessLinks = {};
    myCF_SetUpLinks = {};
    SceneTest::TearDown();
  }
  // One frame of the running mode with these buttons held (pressed when newly held).
  void Frame(uint32_t held) {
    InputState& s = Input.player[0].state;
    s.pressed = s.repeat = held & ~s.held;
    s.held = held;
    RunMode();
  }
  void Tap(uint32_t key) {
    Frame(key);
    Frame(0);
  }
  // Frames with nothing held until the current scene is `scene` and its fade-in is over.
  void WaitFor(myCF_SceneId scene) {
    for (int i = 0; i < 400 && !(myCF_Manager.current == scene && myCF_Manager.fade == 0.0f); ++i) Frame(0);
    ASSERT_EQ(myCF_Manager.current, scene);
    ASSERT_EQ(myCF_Manager.fade, 0.0f);
  }
  static int SettingsInt(int i) {
    Settings s;
    Settings_Get(&s);
    return s.ints[i];
  }
};

TEST_F(MenuFlowTest, SingleRaceFromModeSelectToTheRaceTask) {
  WaitFor(kSceneModeSelect);
  Tap(kVbDecide);  // single race
  WaitFor(kSceneCourseSelect);
  EXPECT_EQ(SettingsInt(kSetPlayMode), kPlaySingle);
  Tap(kVbRight);
  Frame(kVbStart);
  Frame(kVbStart | kVbDecide);  // course 1, manual
  WaitFor(kSceneSetUp);
  Tap(kVbUp);  // difficulty
  Tap(kVbRight);
  const size_t mark = g_trace.size();
  Tap(kVbDecide);
  for (int i = 0; i < 40 && ModeCtrl_Current() != kModeRace; ++i) Frame(0);
  EXPECT_EQ(ModeCtrl_Current(), kModeRace);
  EXPECT_TRUE(Has(Since(mark), "enter0"));
  EXPECT_TRUE(Has(Since(mark), "i1"));  // the one-player layer of the race
  EXPECT_EQ(myCF_Manager.current, kSceneRace);
  EXPECT_EQ(SettingsInt(kSetPlayMode), kPlaySingle);
  EXPECT_EQ(SettingsInt(kSetCourse), 1);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 0);
  EXPECT_EQ(SettingsInt(kSetDifficulty), 2);
  EXPECT_EQ(SettingsInt(kSetLaps), 4);
  EXPECT_EQ(g_speeds, std::vector<float>{1.0f});
  // Confirm on mode select; course select stops the effects on entry and exit; one click for the
  // set-up's cursor (the value's, two frames later, falls in the cool-down); confirm to race.
  EXPECT_EQ(g_effects, (std::vector<int32_t>{kMenuSeConfirm, -1, -1, kMenuSeCursor, kMenuSeConfirm}));
}

TEST_F(MenuFlowTest, BackFromEachMenu) {
  WaitFor(kSceneModeSelect);
  Tap(kVbDecide);
  WaitFor(kSceneCourseSelect);
  Tap(kVbBack);
  WaitFor(kSceneModeSelect);
  Tap(kVbDecide);
  WaitFor(kSceneCourseSelect);
  Tap(kVbDecide);
  WaitFor(kSceneSetUp);
  Tap(kVbBack);
  WaitFor(kSceneCourseSelect);
  EXPECT_EQ(g_speeds.size(), 1u);  // going back writes the set-up too
  Tap(kVbBack);
  WaitFor(kSceneModeSelect);
  Tap(kVbBack);
  for (int i = 0; i < 40 && ModeCtrl_Current() != kModeRace; ++i) Frame(0);
  EXPECT_EQ(ModeCtrl_Current(), kModeRace);
  EXPECT_EQ(SettingsInt(kSetPlayMode), kPlayAttract);
  EXPECT_EQ(myCF_Manager.current, kSceneTitleDemo);
}

}  // namespace
}  // namespace scenetest

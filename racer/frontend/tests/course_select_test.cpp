// Course select: the countdown running out, the cues, the cursor and its bounds, a wheel's
// steering, confirm and back, the car option under START, the Settings written, and the screen
// read back as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_CourseSelect.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/menu_fixture.h"

namespace menutest {
namespace {

class CourseSelectTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    FillEmptyLinks(myCF_ModelLayerLinks);  // the models load as nothing
    Enter(4);
    Settings s;
    Settings_Get(&s);
    s.ints[kSetCourse] = 5;
    s.ints[kSetTransmission0] = 1;
    Settings_Put(&s);
    myCF_CourseSelect_Init();
  }
  void TearDown() override {
    myCF_CourseSelect_Exit();
    myCF_ModelLayerLinks = {};
    MenuTest::TearDown();
  }
  int Frame(uint32_t held, int16_t steering = 0) {
    Hold(held, steering);
    return myCF_CourseSelect_Update(0);
  }
  // Frames until a result, nothing held (at most 2000).
  int Run(int* frames) {
    *frames = 0;
    int result = -1;
    while (result == -1 && *frames < 2000) {
      result = Frame(0);
      ++*frames;
    }
    return result;
  }
  static int SettingsInt(int i) {
    Settings s;
    Settings_Get(&s);
    return s.ints[i];
  }
};

TEST_F(CourseSelectTest, EnteringStopsTheEffectsAndStartsOnCourseZeroWithBothModelsShown) {
  EXPECT_EQ(effects, std::vector<int32_t>{-2});  // the effects, not the music
  EXPECT_EQ(SettingsInt(kSetCourse), 0);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 0);
  EXPECT_EQ(myCF_3D_Slots[0].update, myCF_3D_Classes[kMyCF3D_Accel].update);
  EXPECT_EQ(myCF_3D_Slots[1].update, myCF_3D_Classes[kMyCF3D_Hundle].update);
  EXPECT_EQ(myCF_3D_GetShown(0), 1);
  EXPECT_EQ(myCF_3D_GetShown(1), 1);
}

TEST_F(CourseSelectTest, DoingNothingRunsOutAfter18SecondsAndThen90Frames) {
  effects.clear();
  std::vector<int> cue_frames;
  int frames = 0, result = -1;
  while (result == -1 && frames < 2000) {
    result = Frame(0);
    ++frames;
    if (effects.size() > cue_frames.size()) cue_frames.push_back(frames);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(frames, 18 * 59 + 89);  // the frame the time runs out is the first of the 90
  EXPECT_EQ(effects, (std::vector<int32_t>{50, 60, 55}));
  EXPECT_EQ(cue_frames, (std::vector<int>{60, 360, 660}));
  EXPECT_EQ(SettingsInt(kSetCourse), 0);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 1);
  // Once decided the models are hidden.
  EXPECT_EQ(myCF_3D_GetShown(0), 0);
  EXPECT_EQ(myCF_3D_GetShown(1), 0);
}

TEST_F(CourseSelectTest, TheCursorStaysWithinTheThreeCourses) {
  struct Step {
    uint32_t key;
    int course;
  } steps[] = {{kVbLeft, 0}, {kVbRight, 1}, {kVbRight, 2}, {kVbRight, 2}, {kVbLeft, 1}};
  for (const Step& s : steps) {
    Frame(s.key);
    Frame(0);
    EXPECT_EQ(SettingsInt(kSetCourse), s.course);
  }
}

TEST_F(CourseSelectTest, AWheelPicksTheCourseBySteering) {
  UseWheel();
  const int cases[][2] = {{-100, 0}, {29, 0}, {30, 1}, {49, 1}, {50, 2}, {127, 2}};
  for (const auto& c : cases) {
    Frame(0, int16_t(c[0]));
    EXPECT_EQ(SettingsInt(kSetCourse), c[1]) << c[0];
  }
}

TEST_F(CourseSelectTest, ConfirmingRunsTheLastSecondsOutInAFewFrames) {
  for (int i = 0; i < 8 * 59; ++i) Frame(0);  // 10 seconds left
  Frame(kVbRight);
  Frame(kVbDecide);
  EXPECT_LE(myCF_CourseSelect_State()->seconds_left, 3);
  int frames = 0;
  EXPECT_EQ(Run(&frames), 0);
  EXPECT_GE(frames, 90);
  EXPECT_LE(frames, 95);
  EXPECT_EQ(SettingsInt(kSetCourse), 1);
}

TEST_F(CourseSelectTest, BackLeavesOneFrameAfterThePress) {
  EXPECT_EQ(Frame(kVbBack), -1);
  EXPECT_EQ(Frame(0), 1);
}

TEST_F(CourseSelectTest, TheCarOptionFollowsStartUntilTheDecision) {
  Frame(kVbStart);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 0);
  Frame(0);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 1);
  Frame(kVbStart);
  Frame(kVbStart | kVbDecide);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 0);
  Frame(0);
  EXPECT_EQ(SettingsInt(kSetTransmission0), 0);  // decided: START no longer counts
}

TEST_F(CourseSelectTest, TheScreenShowsPanelsCaptionsAndTheSeconds) {
  Frame(kVbRight);  // course 1
  DrawFrame([] { myCF_CourseSelect_Draw(); });
  // Panel of course 0 (item 157 at 40, 150: slot 2 from 0, 210).
  const auto panel = At(40 + 20, 150 + 20);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->tag, 2);
  EXPECT_EQ(panel->u, 20);
  EXPECT_EQ(panel->v, 210 + 19);
  // Course 1's caption (item 152 at 240, 256, frame 1: slot 3 from 168, 316).
  const auto caption = At(240 + 10, 256 + 10);
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->u, 168 + 10);
  EXPECT_GE(caption->v, 316);
  EXPECT_LT(caption->v, 316 + 24);
  // 18 seconds: item 167 shows a 1 and item 168 an 8 (the shared digits of slot 0).
  const auto tens = At(560 + 5, 40 + 10), units = At(578 + 5, 40 + 10);
  ASSERT_TRUE(tens && units);
  EXPECT_EQ(tens->tag, 1);
  EXPECT_EQ(tens->u, 3 + 18 * 1 + 5);
  EXPECT_EQ(units->u, 3 + 18 * 8 + 5);
  // Once the time is up the other courses show their second captions (slot 3 from u 336).
  Frame(kVbDecide);
  for (int i = 0; i < 5; ++i) Frame(0);
  ASSERT_EQ(myCF_CourseSelect_State()->seconds_left, 0);
  DrawFrame([] { myCF_CourseSelect_Draw(); });
  const auto other = At(40 + 10, 256 + 10), chosen = At(240 + 10, 256 + 10);
  ASSERT_TRUE(other && chosen);
  EXPECT_EQ(other->u, 336 + 10);
  EXPECT_EQ(chosen->u, 168 + 10);
}

}  // namespace
}  // namespace menutest

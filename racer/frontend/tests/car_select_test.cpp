// Car select's pages: cars within the limit and their wrap, the wheel's bands, the second
// player's colours, the confirm page's yes and no, the blocked start, and the 3D model from a
// page's second frame.
#include <gtest/gtest.h>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_CarSelect.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/front2d_fixture.h"
#include "racer/qdx/rhm/rhm_tex.h"

namespace front2dtest {
namespace {

class CarSelectTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    NoModelFiles();
    Input = {};
    Settings s{};
    Settings_Put(&s);
    myCF_Progress = {};
    Enter(12);
  }
  void TearDown() override {
    myCF_CarSelect_Exit();
    myCF_Pad_SetBlock(0);
    Front2dTest::TearDown();
  }
  // Enters the scene in a play mode with a car limit and lets the fade-in pass.
  void Start(int mode, int32_t limit) {
    Settings_SetPlayMode(mode);
    myCF_Progress.car_limit = myCF_Progress.car_limit_shown = limit;
    myCF_CarSelect_Init();
    ASSERT_NE(myCF_CarSelect_State(), nullptr);
    for (int i = 0; i < 101; ++i) Frame();
  }
  int32_t Frame(uint32_t buttons = 0, int pad = 0, int source = kInputSourcePad,
                int steering = 0) {
    for (int p = 0; p < 2; ++p) Input.player[p].state = InputState{};
    SetPad(pad, buttons, source, steering);
    return myCF_CarSelect_Update(0);
  }
  // Decides and lets the page change (and any veil) pass.
  int32_t Decide(int pad = 0) {
    int32_t r = Frame(kVbDecide, pad);
    for (int i = 0; i < 40 && r == -1; ++i) r = Frame(0, pad);
    return r;
  }
  int32_t Car(int player) {
    myCF_SetPlayer(player);
    return myCF_GetCar();
  }
};

TEST_F(CarSelectTest, CarsStayWithinTheLimitAndWrap) {
  Start(kPlayStage, 0);
  Frame(kVbRight);
  EXPECT_EQ(Car(0), 0);  // a limit of 0: only car 0
  myCF_CarSelect_Exit();
  Start(kPlayStage, 4);
  myCF_SetPlayer(0);
  myCF_SetCar(0);
  Frame(kVbLeft);
  EXPECT_EQ(Car(0), 4);
  Frame(kVbRight);
  EXPECT_EQ(Car(0), 0);
  // The wheel by bands of 96 / 4.
  struct Case {
    int steering, car;
  } const cases[] = {{-128, 0}, {23, 0}, {24, 1}, {47, 1}, {48, 2}, {72, 3}, {95, 3}, {96, 4}};
  for (const Case& c : cases) {
    Frame(0, 0, kInputSourceWheel, c.steering);
    EXPECT_EQ(Car(0), c.car) << c.steering;
  }
}

TEST_F(CarSelectTest, ANewlyFreeCarIsOfferedFirst) {
  Settings_SetPlayMode(kPlayStage);
  myCF_Progress.car_limit = 3;
  myCF_Progress.car_limit_shown = 1;
  myCF_CarSelect_Init();
  EXPECT_EQ(Car(0), 3);
  EXPECT_EQ(Car(1), 3);
  Frame();
  EXPECT_EQ(myCF_CarSelect_State()->new_car, 1);
  myCF_CarSelect_Exit();
  EXPECT_EQ(myCF_Progress.car_limit_shown, 3);  // presented now
}

TEST_F(CarSelectTest, NothingReactsDuringTheFadeIn) {
  Settings_SetPlayMode(kPlayStage);
  myCF_Progress.car_limit = myCF_Progress.car_limit_shown = 4;
  myCF_CarSelect_Init();
  myCF_SetPlayer(0);
  myCF_SetCar(1);
  for (int i = 0; i < 100; ++i) Frame(kVbRight);
  EXPECT_EQ(Car(0), 1);
  // The fade-in's last step leaves a float's rounding behind, gone one frame later.
  Frame();
  Frame();
  Frame(kVbRight);
  EXPECT_EQ(Car(0), 2);
}

TEST_F(CarSelectTest, TheSecondPlayerNeverTakesTheFirstPlayersColour) {
  Start(kPlayTwoPlayer, 4);
  EXPECT_EQ(Decide(), -1);  // course page -> first player's car page
  myCF_SetPlayer(0);
  myCF_SetColour(3);
  EXPECT_EQ(Decide(), -1);  // transmission
  EXPECT_EQ(Decide(), -1);  // confirm
  EXPECT_EQ(Decide(), -1);  // the second player's car page, read from pad 1
  EXPECT_EQ(myCF_CarSelectPage, 4);
  myCF_SetPlayer(1);
  myCF_SetColour(2);
  Frame(kVbR1, 1);
  myCF_SetPlayer(1);
  EXPECT_EQ(myCF_GetColour(), 4);  // over 3
  myCF_SetColour(4);
  Frame(kVbL1, 1);
  myCF_SetPlayer(1);
  EXPECT_EQ(myCF_GetColour(), 2);  // back over 3
  // Pad 0 moves nothing on the second player's page.
  Frame(kVbR1, 0);
  myCF_SetPlayer(1);
  EXPECT_EQ(myCF_GetColour(), 2);
}

TEST_F(CarSelectTest, NoOnTheConfirmPageGoesBackAndYesGoesOnWithTheCourse) {
  Start(kPlayOneCar, 2);
  myCF_SetCoursePos(1);  // course 4
  EXPECT_EQ(Decide(), -1);
  EXPECT_EQ(Decide(), -1);
  EXPECT_EQ(Decide(), -1);
  EXPECT_EQ(myCF_CarSelectPage, 3);
  Frame(kVbRight);  // no
  EXPECT_EQ(Decide(), -1);
  EXPECT_EQ(myCF_CarSelectPage, 2);  // back to the transmission
  EXPECT_EQ(Decide(), -1);
  EXPECT_EQ(myCF_CarSelect_State()->confirm, 1);  // yes again on arrival
  EXPECT_EQ(Decide(), 0);
  EXPECT_EQ(myCF_GetCourse(), 4);
  // Back from the first page leaves for the mode select.
  myCF_CarSelect_Exit();
  Start(kPlayOneCar, 2);
  int32_t r = Frame(kVbBack);
  for (int i = 0; i < 5 && r == -1; ++i) r = Frame();
  EXPECT_EQ(r, 1);
  EXPECT_EQ(myCF_CarSelectPage, -1);
}

TEST_F(CarSelectTest, APagesModelShowsFromItsSecondFrame) {
  Settings_SetPlayMode(kPlayOneCar);
  myCF_CarSelect_Init();
  Frame();
  EXPECT_EQ(myCF_3D_GetShown(0), 0);  // the course page's first frame
  Frame();
  EXPECT_EQ(myCF_3D_GetShown(0), 1);
  for (int i = 0; i < 100; ++i) Frame();
  Decide();
  EXPECT_EQ(myCF_CarSelectPage, 1);
  EXPECT_EQ(myCF_3D_GetShown(0), 0);
  EXPECT_EQ(myCF_3D_GetShown(1), 1);
}

}  // namespace
}  // namespace front2dtest

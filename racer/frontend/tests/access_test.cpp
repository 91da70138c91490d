/*
 * Checks the menu accessors: setters must reach the right Settings entries for the player
 * selected, course numbers and display positions must convert both ways, and angles must wrap into
 * one turn around zero. The first test starts from zeroed Settings, writes through the accessors
 * and reads the result back with Settings_Get.
 */
#include "racer/frontend/myCF_Access.h"

#include <gtest/gtest.h>

#include "racer/core/settings.h"

namespace {

TEST(AccessTest, PerPlayerSettersWriteTheCurrentPlayersInts) {
  Settings s{};
  Settings_Put(&s);
  myCF_SetPlayer(myCF_GetFirstPlayer());
  myCF_SetCar(7);
  myCF_SetColour(2);
  myCF_SetPlayer(myCF_GetSecondPlayer());
  myCF_SetCar(5);
  myCF_SetTransmission(1);
  myCF_SetCourse(4);
  myCF_SetStartPos(3);
  Settings_Get(&s);
  EXPECT_EQ(s.ints[kSetCar0], 7);
  EXPECT_EQ(s.ints[kSetColour0], 2);
  EXPECT_EQ(s.ints[kSetCar1], 5);
  EXPECT_EQ(s.ints[kSetTransmission1], 1);
  EXPECT_EQ(s.ints[kSetCourse], 4);
  EXPECT_EQ(s.ints[kSetStartPos], 3);
  // The second player is still selected, so the getter must give 5 and not the first player's 7.
  EXPECT_EQ(myCF_GetCar(), 5);
  EXPECT_EQ(myCF_GetPlayer(), 1);
  // The selected player outlasts this test, so it is put back to the first.
  myCF_SetPlayer(0);
}

TEST(AccessTest, CourseDisplayOrderAndClasses) {
  const int32_t position[6] = {0, 2, 4, 3, 1, 5};
  const int32_t course_class[6] = {0, 1, 2, 1, 0, 2};
  for (int32_t c = 0; c < 6; ++c) {
    EXPECT_EQ(myCF_CourseToPosition(c), position[c]) << c;
    EXPECT_EQ(myCF_PositionToCourse(position[c]), c) << c;
    EXPECT_EQ(myCF_CourseClass(c), course_class[c]) << c;
  }
  EXPECT_EQ(myCF_CourseToPosition(6), -1);
  EXPECT_EQ(myCF_PositionToCourse(-1), -1);
  EXPECT_EQ(myCF_CourseClass(7), 255);
  // 0x104 has the low byte 4, and course 4 is in class 0.
  EXPECT_EQ(myCF_CourseClass(0x104), 0);  // only the low byte counts
}

TEST(AccessTest, AnglesWrapIntoMinusPiToPi) {
  struct Case {
    // One full turn, about 6.2831853, is taken off or added: 7.0 becomes 0.7168147 and 3.2 becomes
    // -3.0831853.
    float in, out;
  } const cases[] = {{7.0f, 0.7168147f}, {-7.0f, -0.7168147f}, {3.2f, -3.0831853f},
                     {1.0f, 1.0f},       {0.0f, 0.0f},         {-3.0f, -3.0f}};
  for (const Case& c : cases) {
    float a = c.in;
    myCF_WrapAngle(&a);
    EXPECT_NEAR(a, c.out, 2e-6f) << c.in;
  }
  float three[3] = {7.0f, 0.5f, -7.0f};
  myCF_WrapAngles(three);
  EXPECT_NEAR(three[0], 0.7168147f, 2e-6f);
  EXPECT_FLOAT_EQ(three[1], 0.5f);
  EXPECT_NEAR(three[2], -0.7168147f, 2e-6f);
  float huge = 1e30f;
  myCF_WrapAngle(&huge);  // no overflow in the fixed-point step
  EXPECT_FLOAT_EQ(huge, 0.0f);
}

}  // namespace

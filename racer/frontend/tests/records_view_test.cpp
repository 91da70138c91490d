// The course records view: the course cursor by pad and wheel, leaving, and the fastest-lap rows
// drawn with their capped lap times, read back as pixels.
#include <gtest/gtest.h>

#include "racer/core/input.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/front2d_fixture.h"

namespace front2dtest {
namespace {

class RecordsViewTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    Input = {};
    Enter(10);
    myCF_RecordsView = {0, 0, 0.0f, 1};
  }
  int32_t Frame(uint32_t buttons = 0, int source = kInputSourcePad, int steering = 0) {
    SetPad(0, buttons, source, steering);
    return myCF_Progress_RecordsUpdate(0);
  }
  // The small digit (slot 0) drawn with its top left at (x, y), -1 when none is there.
  int DigitAt(int x, int y) {
    const auto t = At(x + 2, y + 1);
    if (!t || t->tag != 1 || t->v != 30 || (t->u - 5) % 18 != 0) return -1;
    return (t->u - 5) / 18;
  }
};

TEST_F(RecordsViewTest, TheCursorWrapsWithThePadAndFollowsTheWheel) {
  Frame(kVbLeft);
  EXPECT_EQ(myCF_RecordsView.cursor, 5);
  Frame(kVbRight);
  EXPECT_EQ(myCF_RecordsView.cursor, 0);
  struct Case {
    int steering, cursor;
  } const cases[] = {{-128, 0}, {0, 0}, {15, 0}, {16, 1}, {47, 2}, {79, 4}, {80, 5}, {127, 5}};
  for (const Case& c : cases) {
    Frame(0, kInputSourceWheel, c.steering);
    EXPECT_EQ(myCF_RecordsView.cursor, c.cursor) << c.steering;
  }
  EXPECT_EQ(Frame(), -1);
  EXPECT_EQ(Frame(kVbBack), 0);
  EXPECT_EQ(myCF_RecordsView.done, 1);
  EXPECT_EQ(Frame(), 0);  // stays done until the scene is left
}

TEST_F(RecordsViewTest, LapTimesShowCappedMinutesAndOneDigitUnderTen) {
  myCF_Record_InitLapTable();
  const int8_t name[3] = {0, 1, 2};
  // Course 4 is the second course shown (cursor 1): places 1 and 2.
  myCF_Record_InsertLap(1, 4, 100 * 60000 + 5670, name, 0);
  myCF_Record_InsertLap(2, 4, 9 * 60000 + 31240, name, 1);
  myCF_RecordsView.cursor = 1;
  Clear();
  RhmPktList* list = OverlayList();
  myCF_Progress_RecordsDraw();
  Show(list);
  struct Case {
    int place;
    int digits[7];  // at x 252, 272, 312, 332, 372, 392 (-1 none)
  } const cases[] = {{1, {9, 9, 0, 5, 6, 7}}, {2, {-1, 9, 3, 1, 2, 4}}};
  const int xs[6] = {252, 272, 312, 332, 372, 392};
  for (const Case& c : cases) {
    const int y = 38 * c.place + 64;
    EXPECT_EQ(DigitAt(75, y), c.place);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(DigitAt(xs[i], y), c.digits[i]) << c.place << " " << xs[i];
  }
}

}  // namespace
}  // namespace front2dtest

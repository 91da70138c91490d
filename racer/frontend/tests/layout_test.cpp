// Layout items, numbers, positions and times drawn from a scene's tables, read back as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/tests/front2d_fixture.h"

namespace front2dtest {
namespace {

constexpr uint8_t kNeutral[4] = {0x80, 0x80, 0x80, 0x80};

// Tables of the mode select scene (6, a menu scene without offset) and of the one-player race
// layer (1, race-side, dy -4): sprite 0..9 digits of slot 3 (12 x 20 at u = 10 + 16k, v 100),
// sprites 10 and 11 the time marks, 12 a plate of slot 0, 13..16 four position marks.
const LayoutSprite kSprites[] = {
    {3, 10, 100, 12, 20},  {3, 26, 100, 12, 20},  {3, 42, 100, 12, 20},  {3, 58, 100, 12, 20},
    {3, 74, 100, 12, 20},  {3, 90, 100, 12, 20},  {3, 106, 100, 12, 20}, {3, 122, 100, 12, 20},
    {3, 138, 100, 12, 20}, {3, 154, 100, 12, 20}, {3, 170, 100, 6, 20},  {3, 180, 100, 6, 20},
    {0, 300, 200, 40, 30}, {3, 0, 300, 20, 20},   {3, 30, 300, 20, 20},  {3, 60, 300, 20, 20},
    {3, 90, 300, 20, 20},
};
// Items 0..7 a time at y 50 (x 100, 114, 128, 136, 150, 164, 172, 186); 8..10 a number's
// hundreds, tens and units at y 150; 11 the plate at (200, 120); 12 a position at (400, 300).
const LayoutPlacement kPlacements[] = {
    {0, 100, 50}, {0, 114, 50}, {0, 128, 50}, {0, 136, 50}, {0, 150, 50}, {0, 164, 50},
    {0, 172, 50}, {0, 186, 50}, {0, 100, 150}, {0, 114, 150}, {0, 128, 150}, {12, 200, 120},
    {13, 400, 300},
};
constexpr int kTime = 0, kHundreds = 8, kTens = 9, kUnits = 10, kPlate = 11, kPosition = 12;

class LayoutTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    for (int s : {1, 6}) {
      saved_[s] = LayoutSceneTables[s];
      LayoutSceneTables[s] = {kSprites, 17, kPlacements, 13};
    }
  }
  void TearDown() override {
    for (int s : {1, 6}) LayoutSceneTables[s] = saved_[s];
    Front2dTest::TearDown();
  }
  // The digit shown at an item's place of a menu scene (-1 none, 10 and 11 the marks).
  int DigitAt(int x, int y) {
    const auto t = At(x + 3, y + 5);
    if (!t || t->tag != 2 || t->v < 100 || t->v >= 120) return -1;
    return t->u >= 170 ? (t->u >= 180 ? 11 : 10) : (t->u - 10) / 16;
  }
  LayoutTables saved_[16];
};

// A quad's texel (u + i, v + j) lands at (x + i, y + 1 + j): x less 0.2, y plus 0.75, one more
// column and two more rows than the sprite.
TEST_F(LayoutTest, ItemsLandAtTheirPlaceAndRaceLayersHalveThem) {
  Enter(6);
  ASSERT_EQ(Layout_DrawItem(kPlate, 0, &LayoutFullRect, kNeutral, 0, 0, 1, 1), 0);
  Show();
  EXPECT_EQ(At(200, 121), (Texel{1, 300, 200, 0}));
  EXPECT_EQ(At(215, 125), (Texel{1, 315, 204, 0}));
  EXPECT_EQ(RowsDrawn(210, 100, 200), std::make_pair(121, 152));
  EXPECT_EQ(ColumnsDrawnInRow(130, 150, 300), 41);
  EXPECT_FALSE(At(199, 130));

  // Shifted by dx, dy; the right half of the sprite only.
  Clear();
  const LayoutRect right{0.5f, 0.0f, 1.0f, 1.0f};
  ASSERT_EQ(Layout_DrawItem(kPlate, 0, &right, kNeutral, 10, 20, 1, 1), 0);
  Show();
  EXPECT_EQ(At(230, 141), (Texel{1, 320, 200, 0}));
  EXPECT_FALSE(At(228, 150));

  // The race layer: y 120 with dy -4, halved, then 0.75 down; 32 rows become 16.
  Clear();
  Enter(1);
  ASSERT_EQ(Layout_DrawItem(kPlate, 0, &LayoutFullRect, kNeutral, 0, 0, 1, 1), 0);
  Show();
  EXPECT_EQ(RowsDrawn(210, 0, 200), std::make_pair(59, 74));
  EXPECT_EQ(At(200, 59)->v, 200);
  EXPECT_EQ(At(200, 61)->v, 204);
}

TEST_F(LayoutTest, NumbersDropLeadingZeros) {
  Enter(6);
  struct Case {
    int value, hundreds, tens, units;
  } cases[] = {{7, -1, -1, 7}, {42, -1, 4, 2}, {105, 1, 0, 5}, {999, 9, 9, 9}, {0, -1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Clear();
    ASSERT_EQ(Layout_DrawNumber(c.value, kHundreds, kTens, kUnits, 0, 0, kNeutral), 0);
    Show();
    EXPECT_EQ(DigitAt(100, 150), c.hundreds);
    EXPECT_EQ(DigitAt(114, 150), c.tens);
    EXPECT_EQ(DigitAt(128, 150), c.units);
  }
  // An item of -1 draws nothing.
  Clear();
  ASSERT_EQ(Layout_DrawNumber(345, -1, kTens, -1, 0, 0, kNeutral), 0);
  Show();
  EXPECT_EQ(DigitAt(100, 150), -1);
  EXPECT_EQ(DigitAt(114, 150), 4);
  EXPECT_EQ(DigitAt(128, 150), -1);
}

TEST_F(LayoutTest, TimesShowMinutesSecondsAndHundredths) {
  Enter(6);
  struct Case {
    uint32_t ms;
    int digits[8];  // items 0..7 at x 100, 114, 128, 136, 150, 164, 172, 186
  } cases[] = {
      {9 * 60000 + 5000 + 300, {-1, 9, 10, 0, 5, 11, 3, 0}},
      {59 * 60000 + 59990, {5, 9, 10, 5, 9, 11, 9, 9}},
      {100 * 60000 + 1234, {9, 9, 10, 0, 1, 11, 2, 3}},
      {0, {-1, 0, 10, 0, 0, 11, 0, 0}},
  };
  const int xs[8] = {100, 114, 128, 136, 150, 164, 172, 186};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    Clear();
    ASSERT_EQ(Layout_DrawTime(kTime, c.ms, kNeutral, 0, 0), 0);
    Show();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(DigitAt(xs[i], 50), c.digits[i]) << "item " << i;
  }
  struct Split {
    uint32_t ms;
    TimeParts want;
  } splits[] = {{0, {0, 0, 0}},
                {545300, {9, 5, 30}},
                {3599990, {59, 59, 99}},
                {6001234, {100, 1, 23}},
                {4294967295u, {71582, 47, 29}}};
  for (const Split& s : splits) {
    TimeParts t{};
    Time_Split(&t, s.ms);
    EXPECT_EQ(t.minutes, s.want.minutes) << s.ms;
    EXPECT_EQ(t.seconds, s.want.seconds) << s.ms;
    EXPECT_EQ(t.centiseconds, s.want.centiseconds) << s.ms;
  }
}

TEST_F(LayoutTest, PositionsOutsideTheFirstThreeUseTheFourthSprite) {
  Enter(6);
  const std::pair<int, int> cases[] = {{1, 0}, {2, 30}, {3, 60}, {0, 90}, {4, 90}, {8, 90}, {-1, 90}};
  for (const auto& [position, u] : cases) {
    Clear();
    ASSERT_EQ(Layout_DrawPosition(kPosition, position, 0, 0, kNeutral), 0);
    Show();
    ASSERT_TRUE(At(400, 301)) << position;
    EXPECT_EQ(At(400, 301)->u, u) << position;
  }
}

TEST_F(LayoutTest, ScaledAndFadedItems) {
  Enter(6);
  // Half size about the centre, alpha 0x80 times 0.75.
  ASSERT_EQ(Layout_DrawItemFading(kPlate, 1, 0x80808080u, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f), 0);
  Show();
  EXPECT_EQ(RowsDrawn(215, 100, 200), std::make_pair(129, 145));
  EXPECT_EQ(ColumnsDrawnInRow(135, 150, 300), 21);
  EXPECT_TRUE(At(210, 135));
  EXPECT_EQ(At(210, 135)->alpha, 96);
  // Alpha clamps to 0..1.
  Clear();
  ASSERT_EQ(Layout_DrawItemFading(kPlate, 0, 0x80808080u, 1.0f, 1, 1, 1, 1, 0.0f, 3.0f), 0);
  Show();
  EXPECT_EQ(At(200, 121)->alpha, 0x80);
  // Moving all the way: centred on the target.
  Clear();
  ASSERT_EQ(Layout_DrawItemMoving(kPlate, 0, 0x80808080u, 400, 300, 1.0f, 1, 1, 1, 1, 1, 1), 0);
  Show();
  EXPECT_EQ(At(380, 286), (Texel{1, 300, 200, 0}));
  EXPECT_FALSE(At(200, 130));
  // Item -1 draws nothing.
  EXPECT_EQ(Layout_DrawItemFading(-1, 0, 0x80808080u, 0, 1, 1, 1, 1, 1, 1), 0);
  EXPECT_EQ(Layout_DrawItemMoving(-1, 0, 0x80808080u, 0, 0, 0, 1, 1, 1, 1, 1, 1), 0);
}

TEST_F(LayoutTest, OverlayListsHoldTheItemsUntilTheyAreFlushed) {
  Enter(6);
  RhmPktList* list = OverlayList();
  myCF_Manager_SetOverlay(1);
  ASSERT_EQ(Layout_DrawItem(kPlate, 0, &LayoutFullRect, kNeutral, 0, 0, 1, 1), 0);
  ASSERT_EQ(Layout_DrawNumber(42, kHundreds, kTens, kUnits, 0, 0, kNeutral), 0);
  Run();
  EXPECT_FALSE(At(200, 121));
  EXPECT_EQ(DigitAt(114, 150), -1);
  Show(list);
  EXPECT_EQ(At(200, 121), (Texel{1, 300, 200, 0}));
  EXPECT_EQ(DigitAt(114, 150), 4);
  EXPECT_EQ(DigitAt(128, 150), 2);
}

TEST_F(LayoutTest, LookUpsOfTheSceneTables) {
  Enter(15);
  EXPECT_EQ(Layout_GetPlacement(4, 1), 0);
  EXPECT_EQ(Layout_GetSprite(0, 3), 0);
  // The shared tables' fixed rows, seen from the course select scene.
  LayoutSceneTables[6] = saved_[6];
  Enter(4);
  EXPECT_EQ(Layout_GetPlacement(4, 0), 98);
  EXPECT_EQ(Layout_GetPlacement(4, 1), 174);
  EXPECT_EQ(Layout_GetPlacement(4, 2), 164);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Layout_GetSprite(k, 0), 0);
    EXPECT_EQ(Layout_GetSprite(k, 1), 3 + 18 * k);
    EXPECT_EQ(Layout_GetSprite(k, 2), 2);
    EXPECT_EQ(Layout_GetSprite(k, 3), 15);
    EXPECT_EQ(Layout_GetSprite(k, 4), 24);
  }
  // Rows past a table's end and unknown fields read 0.
  EXPECT_EQ(Layout_GetPlacement(648, 1), 0);
  EXPECT_EQ(Layout_GetSprite(163, 3), 0);
  EXPECT_EQ(Layout_GetSprite(1, 5), 0);
  EXPECT_EQ(Layout_TablesOf(-3).sprite_count, 0);
  struct Count {
    int scene, sprites, placements;
  } counts[] = {{0, 163, 648}, {3, 163, 648}, {11, 163, 648}, {2, 209, 178}, {5, 46, 56},
                {10, 20, 1},   {12, 76, 72},  {13, 102, 96},  {14, 107, 90}, {15, 0, 0}};
  for (const Count& c : counts) {
    EXPECT_EQ(Layout_TablesOf(c.scene).sprite_count, c.sprites) << c.scene;
    EXPECT_EQ(Layout_TablesOf(c.scene).placement_count, c.placements) << c.scene;
  }
  EXPECT_EQ(Layout_OffsetOf(2).dx, -1.2f);
  EXPECT_EQ(Layout_OffsetOf(1).dy, -4.0f);
  EXPECT_EQ(Layout_OffsetOf(7).dy, 0.0f);
}

}  // namespace
}  // namespace front2dtest

// The front-end sprites: slot sprites, digit fonts and text, the framed box, the backdrop, the
// button guide, the stage points board and captions, read back as pixels of a render target.
#include <gtest/gtest.h>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/frontend/tests/front2d_fixture.h"

namespace front2dtest {
namespace {

constexpr uint8_t kNeutral[4] = {0x80, 0x80, 0x80, 0x80};

using FrontSpriteTest = Front2dTest;

// A slot sprite's texel (u + i, v + j) lands at (x + i, y + 1 + j): a quarter pixel down.
TEST_F(FrontSpriteTest, SlotSpritesMoveDownAQuarterAndHalveInRaceScenes) {
  const FrontSpriteRect texels{100, 50, 30, 40};
  const FrontSpriteRect screen{60, 100, 30, 40};
  Enter(6);
  myCF_DrawSprite(3, &texels, &screen, kNeutral);
  Show();
  EXPECT_EQ(RowsDrawn(70, 0, 447), std::make_pair(101, 140));
  EXPECT_EQ(At(60, 101), (Texel{2, 100, 50, 0}));
  EXPECT_EQ(ColumnsDrawnInRow(120, 0, 639), 30);
  EXPECT_EQ(context_.bound_slot, -1);
  // Race-side: y 50.125, height 20; the texture slot 0 this time.
  Clear();
  Enter(1);
  myCF_DrawSprite(0, &texels, &screen, kNeutral);
  Show();
  EXPECT_EQ(RowsDrawn(70, 0, 447), std::make_pair(51, 70));
  EXPECT_EQ(At(60, 51)->tag, 1);
  // Into the overlay list: nothing until the flush.
  Clear();
  RhmPktList* list = OverlayList();
  myCF_Manager_SetOverlay(1);
  myCF_DrawSprite(3, &texels, &screen, kNeutral);
  Run();
  EXPECT_FALSE(At(60, 60));
  Show(list);
  EXPECT_EQ(RowsDrawn(70, 0, 447), std::make_pair(51, 70));
  EXPECT_EQ(At(60, 51)->tag, 2);
}

TEST_F(FrontSpriteTest, DigitFontsDrawTheValueModTen) {
  Enter(6);
  struct Case {
    void (*draw)(int32_t, int32_t, int32_t, const uint8_t*);
    int value;
    Texel top_left;
    int width, height;
  } cases[] = {
      {myCF_Sprite_DrawDigitLarge, 7, {2, 244, 139, 0}, 30, 40},
      {myCF_Sprite_DrawDigitLarge, 19, {2, 310, 139, 0}, 33, 40},
      {myCF_Sprite_DrawDigitMedium, 12, {2, 233, 82, 0}, 20, 30},
      {myCF_Sprite_DrawDigitSmall, 3, {1, 57, 30, 0}, 15, 24},
      {myCF_Sprite_DrawDigitSmall, 40, {1, 3, 30, 0}, 15, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Clear();
    c.draw(c.value, 50, 200, kNeutral);
    Show();
    EXPECT_EQ(At(50, 201), c.top_left);
    EXPECT_EQ(ColumnsDrawnInRow(210, 0, 639), c.width);
    EXPECT_EQ(RowsDrawn(55, 0, 447), std::make_pair(201, 200 + c.height));
  }
}

TEST_F(FrontSpriteTest, TextCentresAndAdvancesByGlyph) {
  Enter(6);
  // "ON" centred on 400: 44 wide, so O at 378 and N at 400.
  myCF_Sprite_DrawText("ON", 400, 100, kNeutral, 1);
  Show();
  EXPECT_FALSE(At(377, 110));
  EXPECT_EQ(At(378, 101), (Texel{2, 210 + 23 * 5, 49, 0}));
  EXPECT_EQ(At(400, 101), (Texel{2, 210 + 23 * 4, 49, 0}));
  EXPECT_FALSE(At(420, 110));
  EXPECT_EQ(myCF_Sprite_TextWidth("ON"), 44);
  EXPECT_EQ(myCF_Sprite_TextWidth("I"), 16);
  EXPECT_EQ(myCF_Sprite_TextWidth(" LAPS"), 12 + 4 * 22);
  EXPECT_EQ(myCF_Sprite_TextWidth(""), 0);
  // "A I W": a space moves 12, "I" is 14 wide and moves 16; W lies on the second font row.
  Clear();
  myCF_Sprite_DrawText("A I W", 10, 300, kNeutral, 0);
  Show();
  EXPECT_EQ(At(10, 301), (Texel{2, 3, 49, 0}));
  EXPECT_EQ(At(44, 301), (Texel{2, 190, 49, 0}));
  EXPECT_EQ(ColumnsDrawnInRow(310, 40, 70), 14);
  EXPECT_EQ(At(72, 301), (Texel{2, 3, 82, 0}));
  // Spaces only, an empty string and characters outside the font draw nothing.
  Clear();
  myCF_Sprite_DrawText("   ", 10, 300, kNeutral, 1);
  myCF_Sprite_DrawText("", 10, 300, kNeutral, 0);
  myCF_Sprite_DrawText("a1?", 10, 300, kNeutral, 0);
  myCF_Sprite_DrawText(nullptr, 10, 300, kNeutral, 0);
  Show();
  EXPECT_EQ(ColumnsDrawnInRow(310, 0, 639), 0);
}

TEST_F(FrontSpriteTest, FramedBoxStretchesItsMiddleRow) {
  Enter(6);
  // n 20: bottom row at 196, middle strips at 180 and 176, top row 166..176 last.
  myCF_Sprite_DrawFramedBox(slots_[5], 0, 0, 20, 20);
  Show();
  EXPECT_EQ(At(199, 170), (Texel{2, 7, 354, 0}));
  EXPECT_EQ(At(199, 178)->v, 362);  // the strip at 176, drawn over the one at 180
  EXPECT_EQ(At(199, 185)->v, 369);
  EXPECT_EQ(At(199, 193)->v, 373);  // what shows of the strip at 180
  EXPECT_EQ(At(199, 198)->v, 391);  // the bottom row
  EXPECT_FALSE(At(199, 205));
  EXPECT_EQ(At(194 + 40, 185)->u, 128);  // the right column after two columns of 20
  EXPECT_EQ(ColumnsDrawnInRow(185, 0, 639), 20 + 20 + 126);
  EXPECT_EQ(context_.bound_slot, -1);
  // n 0: one strip at 176 over the bottom row; moved by (x, y).
  Clear();
  myCF_Sprite_DrawFramedBox(slots_[5], 100, 10, 20, 0);
  Show();
  EXPECT_EQ(At(299, 190)->v, 364);
  EXPECT_EQ(At(299, 201)->v, 375);
  EXPECT_FALSE(At(299, 202));
}

TEST_F(FrontSpriteTest, BackdropTilesTheScreenWhateverTheOverlay) {
  Enter(1);  // race-side: the tiles are neither moved nor halved
  RhmPktList* list = OverlayList();
  myCF_Manager_SetOverlay(1);
  const int32_t used = list->used;
  myCF_Sprite_DrawBackdrop();
  EXPECT_EQ(myCF_Manager_GetOverlay(), 1);
  EXPECT_EQ(list->used, used);
  Show();
  EXPECT_EQ(At(0, 447), (Texel{2, 201, 437, 0}));
  EXPECT_EQ(At(639, 0), (Texel{2, 266, 430, 0}));
  // Each row is drawn over the two top lines of the row below it.
  EXPECT_EQ(At(100, 336), (Texel{2, 219, 436, 0}));
  EXPECT_EQ(At(100, 337)->v, 437);
  EXPECT_EQ(At(100, 338)->v, 328);
}

TEST_F(FrontSpriteTest, ButtonGuideCaptionsByStyle) {
  Enter(6);
  RhmPktList* list = OverlayList();
  const int a = 254, b = 295, c = 394;
  const int want[4][2] = {{a, b}, {a, c}, {a, a}, {c, c}};
  for (int style = 0; style < 4; ++style) {
    SCOPED_TRACE(style);
    Clear();
    myCF_Manager_SetOverlay(2);
    myCF_Sprite_DrawButtonGuide(style, kNeutral);
    EXPECT_EQ(myCF_Manager_GetOverlay(), 2);
    Show(list);
    EXPECT_EQ(At(395, 410), (Texel{2, 182, 200, 0}));
    EXPECT_EQ(At(496, 409), (Texel{2, 230, 200, 0}));
    EXPECT_EQ(At(422, 409), (Texel{2, want[style][0], 200, 0}));
    EXPECT_EQ(At(521, 409), (Texel{2, want[style][1], 200, 0}));
  }
}

int32_t g_round = 0, g_total = 0;
int32_t Round(int32_t) { return g_round; }
int32_t Total(int32_t) { return g_total; }

class StagePointsTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    Settings_Init();
    myCF_FrontEndLinks.round_points = Round;
    myCF_FrontEndLinks.sum_stage_rounds = Total;
  }
  void TearDown() override {
    myCF_FrontEndLinks = {};
    Front2dTest::TearDown();
  }
  // The small digit at (x, y), -1 none.
  int DigitAt(int x, int y) {
    const auto t = At(x + 2, y + 6);
    if (!t || t->tag != 1 || t->v < 30 || t->v >= 54) return -1;
    return (t->u - 3) / 18;
  }
};

TEST_F(StagePointsTest, RoundPointsShowTwoDigitsAndTheTotalThree) {
  Enter(6);
  Settings_SetPlayMode(kPlayStage);
  struct Case {
    int round, total;
    int round_digits[2];  // at x 64, 85 (y 260)
    int total_digits[3];  // at x 43, 64, 85 (y 320)
  } cases[] = {
      {7, 105, {-1, 7}, {1, 0, 5}},
      {12, 5, {1, 2}, {-1, -1, 5}},
      {123, 42, {2, 3}, {-1, 4, 2}},
      {0, 1234, {-1, 0}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.round);
    g_round = c.round;
    g_total = c.total;
    Clear();
    myCF_Manager_SetOverlay(1);
    myCF_Sprite_DrawStagePoints();
    EXPECT_EQ(myCF_Manager_GetOverlay(), 1);
    Show();
    EXPECT_EQ(DigitAt(64, 260), c.round_digits[0]);
    EXPECT_EQ(DigitAt(85, 260), c.round_digits[1]);
    EXPECT_EQ(DigitAt(43, 320), c.total_digits[0]);
    EXPECT_EQ(DigitAt(64, 320), c.total_digits[1]);
    EXPECT_EQ(DigitAt(85, 320), c.total_digits[2]);
    EXPECT_EQ(At(40, 241), (Texel{1, 357, 344, 0}));
    EXPECT_EQ(At(110, 325), (Texel{1, 368, 386, 0}));
  }
  // Outside stage mode: nothing, and the overlay choice untouched.
  Settings_SetPlayMode(kPlaySingle);
  Clear();
  myCF_Manager_SetOverlay(2);
  myCF_Sprite_DrawStagePoints();
  EXPECT_EQ(myCF_Manager_GetOverlay(), 2);
  Show();
  EXPECT_FALSE(At(40, 241));
  EXPECT_EQ(DigitAt(85, 260), -1);
}

TEST_F(FrontSpriteTest, CarSelectCaptionsAreCentred) {
  Enter(6);
  myCF_Sprite_DrawCarSelectCaption(2, kNeutral);
  Show();
  EXPECT_FALSE(At(243, 120));
  EXPECT_EQ(At(244, 115), (Texel{2, 215, 436, 0}));       // 320 - 75.5
  EXPECT_EQ(At(273, 137), (Texel{2, 205, 458, 0}));       // 248 + 25
  EXPECT_EQ(At(314, 137), (Texel{2, 437, 458, 0}));
  EXPECT_EQ(RowsDrawn(330, 136, 160), std::make_pair(137, 149));  // 13 high
  Clear();
  myCF_Sprite_DrawCarSelectCaption(0, kNeutral);
  myCF_Sprite_DrawCarSelectCaption(5, kNeutral);
  myCF_Sprite_DrawOptionHelp(1, kNeutral);
  Show();
  EXPECT_EQ(At(300, 115), (Texel{2, 3, 208, 0}));
  EXPECT_EQ(At(280, 137), (Texel{2, 325, 477, 0}));
  EXPECT_FALSE(At(360, 140));
  EXPECT_FALSE(At(100, 375));  // option row 1 has no help
  Clear();
  myCF_Sprite_DrawOptionHelp(3, kNeutral);
  Show();
  EXPECT_EQ(At(88, 369), (Texel{2, 0, 72, 0}));
  EXPECT_EQ(ColumnsDrawnInRow(375, 0, 639), 456);
}

TEST_F(FrontSpriteTest, RankingFramePlatesAreHalvedAndBandsShade) {
  Enter(3);
  RhmPktList* list = OverlayList();
  myCF_Sprite_DrawRankingFrame(kNeutral);
  EXPECT_EQ(myCF_Manager_GetOverlay(), 0);
  Show(list);
  EXPECT_EQ(At(15, 23), (Texel{2, 3, 177, 0}));    // y 45.25 halved
  EXPECT_EQ(At(401, 196), (Texel{2, 187, 151, 0}));  // y 391.25 halved
  EXPECT_EQ(At(470, 199), (Texel{2, 182, 202, 0}));
  // The header band: 25 lines from 16, opaque at the left, clear at the right.
  ASSERT_TRUE(At(1, 20));
  EXPECT_EQ(At(1, 20)->tag, 0);
  EXPECT_GT(At(1, 20)->alpha, 0x70);
  EXPECT_FALSE(At(1, 41));
}

}  // namespace
}  // namespace front2dtest

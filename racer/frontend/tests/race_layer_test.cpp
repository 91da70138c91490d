// The in-race result display, the stage intro banner and the course map, drawn into the overlay
// lists of the one-player layer's scene and read back as pixels: the layer's items on a grid
// layout (layer_grid.h) tell which sprite each item drew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_2DCar.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Race.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_StageBanner.h"
#include "racer/frontend/tests/front2d_fixture.h"
#include "racer/frontend/tests/layer_grid.h"
#include "racer/qdx/qdx_math.h"

namespace front2dtest {
namespace {

using layergrid::ItemX;
using layergrid::ItemY;

class RaceLayerTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    QdxMath_InitSin();
    saved_ = LayoutSceneTables[kSceneRace];
    LayoutSceneTables[kSceneRace] = layergrid::Tables();
    Enter(kSceneRace);
    for (RhmPktList*& list : myCF_Manager.overlay) ASSERT_EQ(RhmPkt_Create(&list, 8192), 0);
    myCF_Manager.overlay_choice = 1;
    myCF_Manager.overlay_flush[0] = myCF_Manager.overlay_flush[1] = 1;
    myCF_RaceLayer_ResetContext(&ctx_);
    myCF_RaceLayerContext = &ctx_;
    myCF_RaceLayer_ResetState(&state_);
    myCF_SetLayerMode(kLayerOnePlayer);
    Settings s{};
    s.ints[kSetPlayMode] = kPlaySingle;
    s.ints[kSetCourse] = 1;
    s.ints[kSetLaps] = 3;
    s.ints[kSetTimeLimitOn] = 1;
    Settings_Put(&s);
    record_ = ResultRecord{};
    record_.position = 1;
    record_.car_count = 16;
    record_.time_limit = 0xFFFFFFFFu;
    record_.transmission = 1;
  }
  void TearDown() override {
    for (RhmPktList*& list : myCF_Manager.overlay) {
      if (list) RhmPkt_Free(list);
      list = nullptr;
    }
    myCF_RaceLayerContext = nullptr;
    myCF_SetLayerMode(kLayerOnePlayer);
    myCF_Progress_SetScriptPos(0);
    LayoutSceneTables[kSceneRace] = saved_;
    Front2dTest::TearDown();
  }
  static void SetPlayMode(int mode) {
    Settings s;
    Settings_Get(&s);
    s.ints[kSetPlayMode] = mode;
    Settings_Put(&s);
  }
  static void SetLaps(int laps) {
    Settings s;
    Settings_Get(&s);
    s.ints[kSetLaps] = laps;
    Settings_Put(&s);
  }
  // One frame: the target cleared, `draw` into the overlay lists, both lists sent.
  template <typename F>
  void Frame(F draw) {
    Clear();
    draw();
    myCF_Manager_FlushOverlays();
    Run();
  }
  // `n` frames drawn but not shown: the per-frame list is emptied after each.
  template <typename F>
  void Unseen(int n, F draw) {
    for (int i = 0; i < n; ++i) {
      draw();
      RhmPkt_Reset(myCF_Manager.overlay[0]);
    }
  }
  void UnseenResults(int n) {
    Unseen(n, [&] { myCF_RaceLayer_DrawResult(&record_, &state_); });
  }
  void ResultFrame() {
    Frame([&] { myCF_RaceLayer_DrawResult(&record_, &state_); });
  }
  int SpriteAt(int32_t item, int dx = 0) const { return Grid().SpriteAt(item, dx); }
  int NumberAt(int32_t hundreds, int32_t tens, int32_t units) const { return Grid().NumberAt(hundreds, tens, units); }
  std::string TimeAt(int32_t first, int dx = 0) const { return Grid().TimeAt(first, dx); }
  layergrid::GridReader Grid() const {
    return {[this](int x, int y) { return Pixel(target_, uint32_t(x), uint32_t(y)); }};
  }
  // The raw colour at an item's spot.
  uint32_t ColourAt(int32_t item) const { return Pixel(target_, uint32_t(ItemX(item)), uint32_t(ItemY(item))); }

  LayoutTables saved_{};
  myCF_RaceLayerCtx ctx_{};
  myCF_ResultState state_{};
  ResultRecord record_{};
};

// The countdown 3, 2, 1 and the start mark (while the blink flag is on), by layer mode.
TEST_F(RaceLayerTest, CountdownNumbersAndTheBlinkingStartMark) {
  struct Case {
    int8_t mode;
    int32_t countdown, blink, item, sprite;  // item -1: nothing anywhere
  } cases[] = {
      {kLayerOnePlayer, 3, 1, 237, 0}, {kLayerOnePlayer, 2, 1, 238, 1}, {kLayerOnePlayer, 1, 0, 239, 2},
      {kLayerOnePlayer, 0, 1, 240, 0}, {kLayerOnePlayer, 0, 0, -1, 0},  {kLayerOnePlayer, -1, 1, -1, 0},
      {kLayerFirstOfTwo, 3, 1, 94, 0}, {kLayerSecondOfTwo, 0, 1, 93, 0}, {kLayerOneCar, 3, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " countdown " << c.countdown);
    myCF_SetLayerMode(c.mode);
    ctx_.blink = c.blink;
    Frame([&] { myCF_RaceLayer_DrawCountdown(c.countdown); });
    for (int32_t item : {237, 238, 239, 240, 93, 94, 95, 96}) {
      EXPECT_EQ(SpriteAt(item), item == c.item ? c.sprite : -1) << "item " << item;
    }
  }
}

TEST_F(RaceLayerTest, GaugesShowPositionCarsRemainingTimeSpeedAndGear) {
  record_.position = 3;
  record_.car_count = 16;
  record_.time_limit = 75500;
  record_.speed = 187;
  record_.transmission = 0;
  record_.gear = 4;
  ResultFrame();
  EXPECT_EQ(NumberAt(-1, 208, 209), 3);
  EXPECT_EQ(SpriteAt(203), 2) << "rd";
  EXPECT_EQ(NumberAt(-1, 211, 212), 16);
  EXPECT_EQ(NumberAt(213, 214, 215), 75);
  EXPECT_EQ(NumberAt(224, 225, 226), 187);
  EXPECT_EQ(SpriteAt(197), 0);
  EXPECT_EQ(SpriteAt(202), 0);
  EXPECT_NE(ColourAt(227) >> 24, 0u) << "the gear, in the gear colour";

  // The remaining time is hidden without a limit, from 1000 seconds on, and in the one-car race
  // with the limit off; an automatic shows no gear; positions from 4 on take the fourth suffix.
  struct Case {
    uint32_t limit;
    int play_mode, limit_on, shown;
  } cases[] = {{0xFFFFFFFFu, kPlaySingle, 1, -1}, {1000000, kPlaySingle, 1, -1}, {999999, kPlaySingle, 1, 999},
               {30000, kPlayOneCar, 0, -1},       {30000, kPlayOneCar, 1, 30}};
  record_.transmission = 1;
  record_.position = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    record_.time_limit = c.limit;
    SetPlayMode(c.play_mode);
    myCF_SetTimeLimitOn(c.limit_on);
    ResultFrame();
    EXPECT_EQ(NumberAt(213, 214, 215), c.shown);
    EXPECT_EQ(SpriteAt(227), -1);
    EXPECT_EQ(SpriteAt(203), 3);
  }
}

// Mode 0 lists the laps: a lap that no longer changes is drawn once into the persistent list,
// the best lap every frame in its colour, the lap in progress every frame.
TEST_F(RaceLayerTest, LapListKeepsFinishedLapsAndRedrawsTheBestOne) {
  const auto lap_time = [](int lap) { return 8 * lap + 25; };
  const auto lap_number = [](int lap) { return lap + 1; };
  LapList_Add(&record_.lap_list, 65000);  // 1'05"00
  LapList_Add(&record_.lap_list, 62500);  // 1'02"50, the best
  record_.lap_time = 12340;
  ResultFrame();
  EXPECT_EQ(TimeAt(lap_time(1)), "1'05\"00");
  EXPECT_EQ(SpriteAt(lap_number(1)), -1) << "lap numbers are drawn in their colour";
  EXPECT_NE(ColourAt(lap_number(1)) >> 24, 0u);
  EXPECT_EQ(TimeAt(lap_time(3)), "0'12\"34") << "the lap in progress";
  EXPECT_EQ(state_.lap_marks[0], 0);
  EXPECT_EQ(state_.lap_marks[1], 1);
  EXPECT_EQ(state_.lap_marks[2], -1);
  const uint32_t best_colour = ColourAt(lap_time(2) + 1);

  // The next frame draws only the best lap and the running one anew; lap 1 comes from the
  // persistent list.
  RhmPktList* persistent = myCF_Manager.overlay[1];
  const int32_t used = persistent->used;
  record_.lap_time = 20000;
  ResultFrame();
  EXPECT_EQ(persistent->used, used);
  EXPECT_EQ(TimeAt(lap_time(1)), "1'05\"00");
  EXPECT_EQ(ColourAt(lap_time(2) + 1), best_colour);
  EXPECT_EQ(TimeAt(lap_time(3)), "0'20\"00");

  // A faster third lap: lap 2 loses the mark and is drawn once more, neutral, into the
  // persistent list. The race has three laps, so nothing runs after it.
  LapList_Add(&record_.lap_list, 61000);
  ResultFrame();
  EXPECT_GT(persistent->used, used);
  EXPECT_EQ(TimeAt(lap_time(2)), "1'02\"50");
  EXPECT_EQ(ColourAt(lap_time(3) + 1), best_colour);
  EXPECT_NE(ColourAt(lap_time(2) + 1), best_colour);
  EXPECT_EQ(SpriteAt(lap_time(4) + 1), -1);
}

TEST_F(RaceLayerTest, LapListStopsAtTwentyLapsAndAtTheRaceLaps) {
  struct Case {
    int race_laps, listed;
  } cases[] = {{25, 20}, {3, 3}, {30, 20}, {21, 20}, {19, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.race_laps);
    SetLaps(c.race_laps);
    record_.lap_list = LapList{};
    for (int i = 0; i < 22; ++i) LapList_Add(&record_.lap_list, uint32_t(70000 + i * 100));
    myCF_RaceLayer_ResetState(&state_);
    ResultFrame();
    int drawn = 0;
    for (int i = 0; i < kResultLapMarks; ++i) drawn += state_.lap_marks[i] != -1 ? 1 : 0;
    EXPECT_EQ(drawn, c.listed);
    myCF_Manager_SetOverlayFlush(2, 0);
    myCF_Manager_FlushOverlays();
    myCF_Manager_SetOverlayFlush(2, 1);
  }
  // Two laps of a three-lap race: the third runs.
  SetLaps(3);
  record_.lap_list = LapList{};
  LapList_Add(&record_.lap_list, 70000);
  LapList_Add(&record_.lap_list, 71000);
  record_.lap_time = 5000;
  myCF_RaceLayer_ResetState(&state_);
  ResultFrame();
  EXPECT_EQ(TimeAt(8 * 3 + 25), "0'05\"00");
}

TEST_F(RaceLayerTest, MessagesBlinkWhileTheirTimersRun) {
  // Time extended: 160 frames from the flag, drawn only while the blink flag is on.
  record_.flags = kResultTimeExtended;
  ctx_.blink = 0;
  ResultFrame();
  EXPECT_EQ(state_.time_extended_timer, kTimeExtendedFrames - 1);
  EXPECT_EQ(SpriteAt(229), -1);
  record_.flags = 0;
  ctx_.blink = 1;
  ResultFrame();
  EXPECT_EQ(state_.time_extended_timer, kTimeExtendedFrames - 2);
  EXPECT_EQ(SpriteAt(229), 0);
  state_.time_extended_timer = 1;
  ResultFrame();
  ResultFrame();
  EXPECT_EQ(SpriteAt(229), -1);

  // In the pit while the flag holds; wrong way centred on x 320 (item 228 stands at x 448).
  record_.flags = kResultInPit | kResultBelowZero;
  ResultFrame();
  EXPECT_EQ(SpriteAt(207), 0);
  EXPECT_EQ(SpriteAt(228), -1);
  const int32_t wrong_way_dx = 320 - 16 * (228 % 40) - 6;
  EXPECT_EQ(SpriteAt(228, wrong_way_dx), 0);

  // The lap message: the best label after a best lap, else the two lap labels, with the time.
  struct Case {
    uint32_t times[2];
    int best_label, label_a;
  } cases[] = {{{65000, 64000}, 0, -1}, {{64000, 65000}, -1, 0}};
  for (const Case& c : cases) {
    record_ = ResultRecord{};
    record_.time_limit = 0xFFFFFFFFu;
    record_.transmission = 1;
    record_.flags = kResultLap;
    for (uint32_t t : c.times) LapList_Add(&record_.lap_list, t);
    myCF_RaceLayer_ResetState(&state_);
    ResultFrame();
    EXPECT_EQ(state_.lap_timer, kLapMessageFrames - 1);
    EXPECT_EQ(SpriteAt(201), c.best_label);
    EXPECT_EQ(SpriteAt(194), c.label_a);
    EXPECT_EQ(SpriteAt(196), c.label_a);
    EXPECT_EQ(TimeAt(216), c.times[1] == 64000 ? "1'04\"00" : "1'05\"00");
  }
}

// The goal page shows the gauges and the total time for 360 frames, then its flag is set; an end
// event takes over: the end page alone, the position sliding in from 575 pixels right.
TEST_F(RaceLayerTest, GoalPageThenEndPageWithTheSlidingPosition) {
  LapList_Add(&record_.lap_list, 61000);
  LapList_Add(&record_.lap_list, 60500);
  record_.lap_time = 1500;
  record_.position = 2;
  record_.speed = 95;
  record_.flags = kResultGoal;
  ResultFrame();
  record_.flags = 0;
  EXPECT_EQ(state_.goal_timer, kGoalPageFrames - 1);
  EXPECT_EQ(TimeAt(529), "2'03\"00");
  EXPECT_EQ(SpriteAt(537), 0);
  EXPECT_EQ(NumberAt(224, 225, 226), 95);
  UnseenResults(kGoalPageFrames - 2);
  EXPECT_EQ(myCF_RaceLayer_IsGoalShown(), 0);
  ResultFrame();
  EXPECT_EQ(myCF_RaceLayer_IsGoalShown(), 1);
  ResultFrame();
  EXPECT_EQ(TimeAt(529), "2'03\"00") << "the page stays up";
  // A second goal event starts the page again.
  record_.flags = kResultGoal;
  ResultFrame();
  EXPECT_EQ(state_.goal_timer, kGoalPageFrames - 1);

  record_.flags = kResultTimeOver;
  ResultFrame();
  record_.flags = 0;
  EXPECT_EQ(state_.time_over_timer, kEndPageFrames - 1);
  EXPECT_EQ(NumberAt(224, 225, 226), -1) << "no gauges on the end page";
  EXPECT_EQ(SpriteAt(537), -1);
  EXPECT_EQ(SpriteAt(246), 0);
  EXPECT_EQ(SpriteAt(247), 0);
  EXPECT_EQ(TimeAt(249), "2'03\"00");
  EXPECT_NE(ColourAt(257 + 1) >> 24, 0u) << "the best lap in the best-time colour";
  // Item 241 stands at x 16: 575 pixels right it is at 591; item 243 (the units, x 48) off the
  // screen.
  EXPECT_EQ(SpriteAt(241), -1);
  EXPECT_EQ(SpriteAt(241, 575), 0);
  UnseenResults(kEndPageFrames - 231);
  ResultFrame();
  EXPECT_EQ(state_.time_over_timer, 229);
  EXPECT_EQ(SpriteAt(241), 0) << "at rest from frame 230 of the page";
  EXPECT_EQ(SpriteAt(243), 2);
  EXPECT_EQ(SpriteAt(244), 1) << "nd";
  UnseenResults(228);
  EXPECT_EQ(myCF_RaceLayer_IsTimeOverShown(), 0);
  ResultFrame();
  EXPECT_EQ(myCF_RaceLayer_IsTimeOverShown(), 1);
  EXPECT_LT(state_.time_over_timer, 1);
}

TEST_F(RaceLayerTest, FixedFrameGoesOnceIntoThePersistentList) {
  Clear();
  const int32_t per_frame = myCF_Manager.overlay[0]->used;
  myCF_RaceLayer_DrawFrame(&record_);
  EXPECT_EQ(myCF_Manager_GetOverlay(), 1) << "the overlay choice comes back";
  EXPECT_EQ(myCF_Manager.overlay[0]->used, per_frame) << "nothing in the per-frame list";
  for (int f = 0; f < 2; ++f) {
    Frame([] {});
    for (int32_t item : {198, 199, 200, 193, 195, 233, 234}) EXPECT_EQ(SpriteAt(item), 0) << item;
    EXPECT_EQ(SpriteAt(231), 1) << "course 1 is of class 1";
    EXPECT_EQ(SpriteAt(230), -1);
    EXPECT_EQ(SpriteAt(210, 3), 12);
  }
  // Cleared flush flag: the list is emptied and nothing more is sent.
  myCF_Manager_SetOverlayFlush(2, 0);
  Frame([] {});
  EXPECT_EQ(SpriteAt(198), -1);

  // The one-car race with the time limit off leaves out item 9 (234).
  myCF_Manager_SetOverlayFlush(2, 1);
  SetPlayMode(kPlayOneCar);
  myCF_SetTimeLimitOn(0);
  Frame([&] { myCF_RaceLayer_DrawFrame(&record_); });
  EXPECT_EQ(SpriteAt(233), 0);
  EXPECT_EQ(SpriteAt(234), -1);
}

TEST_F(RaceLayerTest, AccessorsWithoutAContextChangeNothing) {
  myCF_RaceLayerContext = nullptr;
  EXPECT_EQ(myCF_RaceLayer_SetCountdown(2), 1);
  EXPECT_EQ(myCF_RaceLayer_IsGoalShown(), 0);
  EXPECT_EQ(myCF_RaceLayer_IsTimeOverShown(), 0);
  myCF_RaceLayerContext = &ctx_;
  EXPECT_EQ(ctx_.countdown, -1);
  myCF_RaceLayer_SetCountdown(2);
  EXPECT_EQ(ctx_.countdown, 2);
  // The blink flag toggles every 10 updates.
  std::string flags;
  for (int i = 0; i < 25; ++i) {
    myCF_RaceLayer_Blink(&ctx_);
    flags += char('0' + ctx_.blink);
  }
  EXPECT_EQ(flags, "1111111110000000000111111");
}

// An item's row of a scene's tables: a cut-out of "race.tm2" or "rank_2.tm2" (slot 14 or 16)
// inside its 512-texel picture, placed between lines `top` and `bottom` of the screen.
void ExpectItemRow(const LayoutTables& t, int32_t item, int top, int bottom) {
  if (item < 0) return;
  ASSERT_LT(item, t.placement_count);
  const LayoutPlacement& p = t.placements[item];
  ASSERT_LT(p.sprite, t.sprite_count) << "item " << item;
  const LayoutSprite& sp = t.sprites[p.sprite];
  EXPECT_TRUE(sp.slot == 14 || sp.slot == 16) << "item " << item;
  EXPECT_GT(sp.width, 0) << "item " << item;
  EXPECT_LE(sp.u + sp.width, 512) << "item " << item;
  EXPECT_TRUE(p.x >= 0 && p.x + sp.width <= 640 && p.y >= top && p.y + sp.height <= bottom) << "item " << item;
}

// Every item the one-player and one-car layouts name (and the lap list's) has a row of the
// scene's own tables with a cut-out of "race.tm2" or "rank_2.tm2" on the screen.
TEST(RaceLayerRows, EveryItemTheLayerDrawsHasARowOnTheScreen) {
  const LayoutTables t = LayoutSceneTables[kSceneRace];
  std::vector<int32_t> items;
  for (int mode : {kLayerOnePlayer, kLayerOneCar}) {
    const myCF_RaceLayerItems& row = myCF_RaceLayerTable[size_t(mode)];
    const int32_t* all = reinterpret_cast<const int32_t*>(&row);
    for (size_t i = 0; i < sizeof(row) / sizeof(int32_t); ++i) items.push_back(all[i]);
  }
  for (int32_t c = 1; c < 3; ++c) items.push_back(230 + c);  // the course class badges
  for (int32_t item = 2; item <= 8 * 20 + 25 + 7; ++item) items.push_back(item);  // the lap list
  for (int32_t item : items) ExpectItemRow(t, item, 0, 448);
  for (int32_t s : {kCourseMapNeedleSprite, kCourseMapArrowSprite, kCourseMapDotSprite}) EXPECT_GT(t.sprites[s].width, 0);
}

// Every item the two-player layout names has a row of scene 2's tables with a cut-out of
// "race.tm2" or "rank_2.tm2": the first player's on the upper half of the screen, the second
// player's on the lower half (a time's eight items with it), the shared countdown on the screen.
TEST(RaceLayerRows, EachPlayerOfTwoHasEveryItemOnTheirOwnHalf) {
  const LayoutTables t = LayoutSceneTables[kSceneVsRace];
  const auto check = [&t](int32_t item, int top, int bottom) { ExpectItemRow(t, item, top, bottom); };
  for (int mode : {kLayerFirstOfTwo, kLayerSecondOfTwo}) {
    const int top = mode == kLayerFirstOfTwo ? 0 : 224;
    myCF_RaceLayerItems row = myCF_RaceLayerTable[size_t(mode)];
    for (int32_t& c : row.countdown) {
      check(c, 0, 448);
      c = -1;
    }
    for (int32_t first : {row.lap_time, row.total_time, row.best_time, row.current_time, row.end_page[2], row.end_page[5]})
      for (int32_t i = 1; first >= 0 && i < 8; ++i) check(first + i, top, top + 224);
    const int32_t* all = reinterpret_cast<const int32_t*>(&row);
    for (size_t i = 0; i < sizeof(row) / sizeof(int32_t); ++i) check(all[i], top, top + 224);
  }
}

// ---- Stage intro banner ---------------------------------------------------------------------

int32_t StepOf(int32_t race) {
  for (int32_t i = 0; i < kStageSteps; ++i)
    if (myCF_StageScript[size_t(i)].kind == kStepRace && myCF_StageScript[size_t(i)].race == race) return i;
  return -1;
}

TEST_F(RaceLayerTest, StageBannerShowsRaceAndRoundFor160FramesFading) {
  const auto texel_at = [&](int32_t row) {
    const myCF_StageBannerRow& r = myCF_StageBannerTable[size_t(row)];
    return At(r.screen.x + 2, r.screen.y / 2 + 2);
  };
  SetPlayMode(kPlayStage);
  const int32_t step = StepOf(3);
  ASSERT_GE(step, 0);
  myCF_Progress_SetScriptPos(step);
  myCF_StageBanner_Start();
  EXPECT_EQ(myCF_StageBanner_Timer(), kStageBannerFrames);
  Frame([] { myCF_StageBanner_Draw(); });
  for (int32_t row : {0, 3, 7}) {
    const auto t = texel_at(row);
    ASSERT_TRUE(t) << "row " << row;
    EXPECT_EQ(t->u, myCF_StageBannerTable[size_t(row)].uv.x + 2) << "row " << row;
  }
  EXPECT_TRUE(texel_at(7 + myCF_StageScript[size_t(step)].round)) << "the round numeral";
  EXPECT_FALSE(texel_at(6));
  const uint8_t full = texel_at(0)->alpha;
  EXPECT_EQ(myCF_StageBanner_Timer(), kStageBannerFrames - 1);
  Unseen(kStageBannerFrames - 11, [] { myCF_StageBanner_Draw(); });
  Frame([] { myCF_StageBanner_Draw(); });  // t = 10: half the opacity
  EXPECT_LT(texel_at(0)->alpha, full);
  Unseen(9, [] { myCF_StageBanner_Draw(); });
  EXPECT_EQ(myCF_StageBanner_Timer(), 0);
  Frame([] { myCF_StageBanner_Draw(); });
  EXPECT_FALSE(texel_at(0));

  // The sixth race: the wide caption and no numeral.
  myCF_Progress_SetScriptPos(StepOf(6));
  myCF_StageBanner_Start();
  Frame([] { myCF_StageBanner_Draw(); });
  EXPECT_EQ(texel_at(6)->u, myCF_StageBannerTable[6].uv.x + 2);
  for (int32_t row = 1; row <= 5; ++row) EXPECT_FALSE(texel_at(row)) << "no race numeral, row " << row;

  // A step without a race shows nothing and the timer stands; outside the stage mode the
  // banner never starts.
  myCF_Progress_SetScriptPos(0);
  myCF_StageBanner_Start();
  Frame([] { myCF_StageBanner_Draw(); });
  EXPECT_EQ(myCF_StageBanner_Timer(), kStageBannerFrames);
  EXPECT_FALSE(texel_at(7));
  SetPlayMode(kPlaySingle);
  myCF_Progress_SetScriptPos(step);
  myCF_StageBanner_Start();
  EXPECT_EQ(myCF_StageBanner_Timer(), 0);
}

// ---- The page models of the one-player layer ---------------------------------------------

// Outside the stage mode every end page shows the game-over model; in the stage mode a time over
// shows the time-over model in the sixth race of a round and the next-stage model before it.
TEST_F(RaceLayerTest, PageModelByPlayModeRemainingTimeAndRace) {
  struct Case {
    int play_mode;
    uint32_t limit_ms;
    int32_t race, goal_timer, end_timer, goal_shown, end_shown, slot;
  } cases[] = {
      {kPlaySingle, 0, 0, 0, 0, 0, 0, -1},
      {kPlaySingle, 50000, 0, 12, 0, 0, 0, kRaceSlotGoal},
      {kPlaySingle, 50000, 0, 0, 0, 1, 0, kRaceSlotGoal},
      {kPlaySingle, 0, 0, 0, 7, 0, 0, kRaceSlotGameover},
      {kPlaySingle, 50000, 0, 0, -3, 1, 0, kRaceSlotGameover},
      {kPlayOneCar, 0, 0, 0, 0, 0, 1, kRaceSlotGameover},
      {kPlayStage, 0, 6, 0, 7, 0, 0, kRaceSlotTimeover},
      {kPlayStage, 999, 3, 0, 7, 0, 0, kRaceSlotNextStage},
      {kPlayStage, 0, 1, 0, 0, 1, 1, kRaceSlotNextStage},
      {kPlayStage, 4000, 6, 0, 7, 0, 0, kRaceSlotGameover},
      {kPlayStage, 30000, 2, 5, 0, 0, 0, kRaceSlotGoal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.play_mode << " limit " << c.limit_ms << " race " << c.race);
    SetPlayMode(c.play_mode);
    myCF_Progress_SetScriptPos(c.race ? StepOf(c.race) : 0);
    ResultRecord r{};
    r.time_limit = c.limit_ms;
    Results_Put(0, &r);
    myCF_ResultStates[0].goal_timer = c.goal_timer;
    myCF_ResultStates[0].time_over_timer = c.end_timer;
    ctx_.goal_shown = c.goal_shown;
    ctx_.time_over_shown = c.end_shown;
    EXPECT_EQ(myCF_Race_PageSlot(), c.slot);
  }
  myCF_ResultStates[0] = myCF_ResultState{};
}

// ---- Course map -----------------------------------------------------------------------------

TEST_F(RaceLayerTest, CourseMapNeedleAnglesAndTrackPlaces) {
  const float kQuarter = 3.1415925f / 4.0f;
  struct Needle {
    float rpm, angle;
  } needles[] = {{0.0f, 0.0f}, {6000.0f, 0.0f}, {12000.0f, kQuarter}, {18000.0f, 2 * kQuarter}};
  for (const Needle& n : needles) EXPECT_NEAR(myCF_2DCar_NeedleAngle(n.rpm), n.angle, 1e-5f) << n.rpm;

  struct Signed {
    float a[2], b[2], angle;
  } angles[] = {{{1, 0}, {0, 1}, 2 * kQuarter}, {{1, 0}, {0, -1}, -2 * kQuarter}, {{0, -1}, {0, -1}, 0.0f},
                {{0, -1}, {0, 3}, 4 * kQuarter}, {{2, 2}, {-1, 1}, 2 * kQuarter}};
  for (const Signed& s : angles) EXPECT_NEAR(std::fabs(Vec2_SignedAngle(s.a, s.b)), std::fabs(s.angle), 1e-3f);
  for (const Signed& s : angles) {
    if (std::fabs(std::fabs(s.angle) - 4 * kQuarter) > 1e-3f) {
      EXPECT_NEAR(Vec2_SignedAngle(s.a, s.b), s.angle, 1e-3f);
    }
  }

  // Equal progress: marker 1 first, marker 0 over it.
  struct Ranks {
    float progress[3];
    int n, rank[3];
  } ranks[] = {{{5, 5, 0}, 2, {1, 0, 0}}, {{1, 9, 0}, 2, {0, 1, 0}}, {{9, 1, 0}, 2, {1, 0, 0}}, {{4, 4, 4}, 3, {1, 2, 0}}};
  for (const Ranks& r : ranks) {
    int32_t got[3] = {};
    myCF_2DCar_Ranks(r.progress, r.n, got);
    for (int i = 0; i < r.n; ++i) EXPECT_EQ(got[i], r.rank[i]) << i;
  }

  // The marker runs along 596 pixels a lap and wraps.
  RaceView_SetCourseLength(1000.0f);
  myCF_2DCar_CreateTrack(2);
  myCF_2DCar_SetMarker(0, 3, 1);
  myCF_2DCar_SetMarker(1, 0, 4);
  struct Track {
    float progress, x;
  } track[] = {{0.0f, 0.0f}, {1500.0f, 298.0f}, {999.0f, 595.0f}, {2000.0f, 0.0f}};
  for (const Track& t : track) {
    RaceView_SetCar(1, 0, nullptr, nullptr, t.progress);
    myCF_2DCar_UpdateTrack();
    int32_t count = 0;
    const TrackMarker* m = myCF_2DCar_Markers(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(m[1].x, t.x) << t.progress;
    EXPECT_EQ(m[1].car, 4);
  }
  myCF_2DCar_FreeTrack();
  int32_t count = 1;
  EXPECT_EQ(myCF_2DCar_Markers(&count), nullptr);
  EXPECT_EQ(count, 0);
  myCF_2DCar_UpdateTrack();  // nothing without markers
}

class CourseMapTest : public RaceLayerTest {
 protected:
  // Plain textures: the map picture dark green, the sheet mid grey (128 in every byte), so a
  // drawn sprite's pixels are its vertex colour.
  void SetUp() override {
    RaceLayerTest::SetUp();
    for (int t = 0; t < 2; ++t) {
      ASSERT_EQ(RhmTex_Create(&plain_[t], kRhmPsmCt32, 512, 512, nullptr, 0), 0);
      uint8_t* image = plain_[t]->base->image;
      for (int i = 0; i < 512 * 512; ++i) {
        const uint8_t texel[4] = {uint8_t(t ? 0x80 : 0), uint8_t(t ? 0x80 : 0x40), uint8_t(t ? 0x80 : 0), 0x80};
        std::memcpy(image + 4 * i, texel, 4);
      }
    }
    CourseMap = CourseMapState{};
    CourseMap.course = 1;
    CourseMap.picture = plain_[0];
    CourseMap.sheet = plain_[1];
  }
  void TearDown() override {
    CourseMap.picture = CourseMap.sheet = nullptr;
    for (RhmTexture* t : plain_) RhmTex_Free(t);
    RaceLayerTest::TearDown();
  }
  // The centre of the pixels of a colour in the field around the map centre.
  std::optional<std::pair<float, float>> CentreOf(const std::array<uint8_t, 4>& rgb) const {
    float sx = 0, sy = 0;
    int n = 0;
    for (int y = 40; y < 190; ++y)
      for (int x = 380; x < 580; ++x) {
        const uint32_t p = Pixel(target_, uint32_t(x), uint32_t(y));
        if ((p & 0xFF) == rgb[0] && ((p >> 8) & 0xFF) == rgb[1] && ((p >> 16) & 0xFF) == rgb[2]) {
          sx += float(x);
          sy += float(y);
          ++n;
        }
      }
    if (n == 0) return std::nullopt;
    return std::make_pair(sx / float(n), sy / float(n));
  }
  RhmTexture* plain_[2] = {};
};

// Whatever way the player's car heads, a car ahead of it shows above the player's arrow and a
// car behind it below, as far away as the course's scale says; the map picture turns about the
// player's place.
TEST_F(CourseMapTest, CarsAheadShowAboveThePlayerWhicheverWayItHeads) {
  const CourseMapCourse& course = CourseMapCourses[1];
  struct Case {
    float hx, hz, ahead;
  } cases[] = {{0, 1, 100}, {0, 1, -100}, {1, 0, 100}, {-1, 0, 100}, {0.6f, 0.8f, 100}, {0, -1, 100}, {0.6f, -0.8f, -150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading (" << c.hx << ", " << c.hz << ") ahead " << c.ahead);
    const float origin[4] = {30, 0, -40, 1};
    const float heading[4] = {c.hx, 0, c.hz, 0};
    // The nose points along the negative heading row.
    const float other[4] = {origin[0] - c.ahead * c.hx, 0, origin[2] - c.ahead * c.hz, 1};
    myCF_2DCar_SetCar(0, origin, heading, 3);
    myCF_2DCar_SetCar(1, other, heading, 0);
    CourseMap.car_count = 2;
    CourseMap.engine_speed = 0;
    Frame([] { myCF_2DCar_Draw(); });
    const auto dot = CentreOf({150, 1, 2});
    const auto player = CentreOf({60, 150, 16});
    ASSERT_TRUE(dot);
    ASSERT_TRUE(player);
    // Field lines are half pixels: 0.1 x distance x sy pixels above, halved.
    const float lines = 0.1f * c.ahead * course.sy / 2.0f;
    EXPECT_NEAR(dot->first, kCourseMapCentreX, 1.0f);
    EXPECT_NEAR(dot->second, kCourseMapCentreY - lines + 0.5f, 1.0f);
    EXPECT_NEAR(player->first, kCourseMapCentreX - 0.83f + 2.0f, 1.5f);
    EXPECT_LT(std::fabs(player->second - kCourseMapCentreY), 3.0f);
  }
  // Liveries 8 and above: smaller purple dots.
  const float origin[4] = {0, 0, 0, 1};
  const float heading[4] = {0, 0, 1, 0};
  const float ahead[4] = {0, 0, -100, 1};
  myCF_2DCar_SetCar(1, ahead, heading, 11);
  EXPECT_EQ(CourseMap.cars[1].small, 1);
  myCF_2DCar_SetCar(0, origin, heading, 0);
  Frame([] { myCF_2DCar_Draw(); });
  EXPECT_TRUE(CentreOf({65, 38, 90}));
}

}  // namespace
}  // namespace front2dtest

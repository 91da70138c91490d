// The ranking screen of the replay run: the banner and the four pages in their frames, ranks
// shared by equal times on lines of their own, cars without a time left out, and the game-over
// model by the round rank at the sixth race; read back as pixels on a layout of our own.
#include <gtest/gtest.h>

#include <vector>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Ranking.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/front2d_fixture.h"

namespace front2dtest {
namespace {

constexpr int kItems = 580;
constexpr int kSpriteCount = 720;

// Sprite s: a 4 x 6 cut of slot 3 at u = 4 (s % 128), v = 8 (s / 128), so a texel read back
// names its sprite. Every item starts off the screen; the cases place the ones they look at.
std::vector<LayoutSprite> Sprites() {
  std::vector<LayoutSprite> s;
  for (int i = 0; i < kSpriteCount; ++i)
    s.push_back({3, int16_t(4 * (i % 128)), int16_t(8 * (i / 128)), 4, 6});
  return s;
}

class RankingScreenTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    for (int i = 0; i < kItems; ++i) placements_.push_back({int16_t(i), 700, 600});
    saved_ = LayoutSceneTables[3];
    Use();
    myCF_RankingLinks.create_map_obj = [] { ++creates; };
    // No model files here: the game-over model's part stays empty.
    NoModelFiles();
    Settings s{};
    Settings_Put(&s);
    Settings_SetPlayMode(1);
    myCF_SetCourse(4);  // position 1
    myCF_Progress = {};
    myCF_Progress.script_pos = 9;  // round 1, race 2
    Enter(3);
  }
  void TearDown() override {
    myCF_3D_ReleaseAll();
    LayoutSceneTables[3] = saved_;
    myCF_RankingLinks = {};
    Front2dTest::TearDown();
  }
  void Use() {
    LayoutSceneTables[3] = {sprites_.data(), int32_t(sprites_.size()), placements_.data(),
                            int32_t(placements_.size())};
  }
  void Place(int item, int x, int y, int sprite) {
    placements_[size_t(item)] = {int16_t(sprite), int16_t(x), int16_t(y)};
  }
  // The sprites met going down a column, in order, each once per run of rows.
  std::vector<int> SpritesDown(int x, int y0 = 0, int y1 = 447) {
    std::vector<int> found;
    int last = -1;
    for (int y = y0; y <= y1; ++y) {
      const auto t = At(x, y);
      const int s = t ? (t->v / 8) * 128 + t->u / 4 : -1;
      if (s != last && s >= 0) found.push_back(s);
      last = s;
    }
    return found;
  }
  void Draw() {
    Clear();
    myCF_Ranking_Draw();
    Show(OverlayList());
  }
  void SetRow(int row, uint8_t time_rank, uint8_t time_rank_broken, int32_t time) {
    myCF_StageScore s{};
    myCF_Record_GetStageScore(row, &s);
    s.timeRank[1] = time_rank;
    s.timeRankBroken[1] = time_rank_broken;
    s.raceTime[1] = time;
    myCF_Record_SetStageScore(row, &s);
  }

  // Row 1 first; rows 2 and 3 tie for second on lines 2 and 3; row 4 has no time; rows 5-7 on
  // lines 4-6; the player (row 0) last, on line 7.
  void SetRows() {
    SetRow(1, 1, 1, 60000);
    SetRow(2, 2, 2, 61000);
    SetRow(3, 2, 3, 61000);
    SetRow(4, 0, 0, 0);
    SetRow(5, 4, 4, 62000);
    SetRow(6, 5, 5, 63000);
    SetRow(7, 6, 6, 64000);
    SetRow(0, 7, 7, 65000);
  }

  static inline int creates = 0;
  std::vector<LayoutSprite> sprites_ = Sprites();
  std::vector<LayoutPlacement> placements_;
  LayoutTables saved_{};
};

TEST_F(RankingScreenTest, TheBannerThenFourPagesOf300FramesEach) {
  // Below the banner's header, at 150 on the race's half-height field.
  Place(299, 20, 300, 600);  // race result
  Place(447, 40, 300, 601);  // best laps
  Place(569, 60, 300, 602);  // round standings
  Place(184, 80, 300, 603);  // player's round
  Use();
  myCF_Ranking_Init();
  EXPECT_EQ(creates, 1);  // the course objects are made again for the replay
  struct Case {
    int frame;
    int shows;  // the item's sprite, or -1 for the banner
  } const cases[] = {{1, -1},    {599, -1},   {600, 600},  {899, 600}, {900, 601},
                     {1199, 601}, {1200, 602}, {1500, 603}, {1799, 603}, {1800, -1}, {1801, -1}};
  for (const Case& c : cases) {
    myCF_RankingScreen.page_timer = c.frame - 1;
    Draw();
    const int pages[4] = {600, 601, 602, 603};
    for (int i = 0; i < 4; ++i) {
      const bool drawn = !SpritesDown(20 * (i + 1) + 1, 140, 170).empty();
      EXPECT_EQ(drawn, c.shows == pages[i]) << "frame " << c.frame << " page " << i;
    }
  }
  // In the one-car race only the banner, and the timer stands still.
  Settings_SetPlayMode(4);
  myCF_RankingScreen.page_timer = 700;
  Draw();
  EXPECT_TRUE(SpritesDown(21, 140, 170).empty());
  EXPECT_EQ(myCF_RankingScreen.page_timer, 700);
}

TEST_F(RankingScreenTest, EqualTimesShareARankOnLinesOfTheirOwnAndCarsWithoutATimeAreLeftOut) {
  Place(305, 100, 100, 10);  // the rank's units digit: sprites 10..19, lines 32 (16) apart
  Use();
  myCF_Record_ClearStage();
  SetRow(0, 1, 1, 60000);
  SetRow(1, 2, 2, 61000);
  SetRow(2, 2, 3, 61000);
  SetRow(3, 0, 0, 0);  // no time
  for (int row = 4; row < 8; ++row) SetRow(row, uint8_t(row), uint8_t(row), 62000 + row);
  myCF_Ranking_Init();
  myCF_RankingScreen.page_timer = 600;  // the race result's first frame is next
  // Init stored the race's times again from the results: put the case's ranks back.
  SetRows();
  Draw();
  // Lines 1-6 show ranks 1, 2, 2, 4, 5, 6 (row 4 has no time and no line); the player's line,
  // the seventh, is in the player's red, so its texels read back tinted.
  const std::vector<int> down = SpritesDown(101, 40, 200);
  ASSERT_EQ(down.size(), 7u);
  EXPECT_EQ(std::vector<int>(down.begin(), down.begin() + 6),
            (std::vector<int>{11, 12, 12, 14, 15, 16}));
  EXPECT_NE(down[6], 17);
}

TEST_F(RankingScreenTest, TheGameOverModelShowsAtTheSixthRaceOnlyWhenTheRoundIsLost) {
  myCF_Ranking_Init();
  myCF_Progress.script_pos = 21;  // round 1, race 6: required rank 3
  for (uint8_t rank : {uint8_t(4), uint8_t(3)}) {
    myCF_StageScore s{};
    myCF_Record_GetStageScore(0, &s);
    s.roundRank[1] = rank;
    myCF_Record_SetStageScore(0, &s);
    myCF_RankingScreen.page_timer = 10;
    myCF_Ranking_Draw();
    EXPECT_EQ(myCF_3D_GetShown(0), rank > 3 ? 1 : 0) << int(rank);
  }
  myCF_Progress.script_pos = 18;  // race 5: never
  myCF_StageScore s{};
  myCF_Record_GetStageScore(0, &s);
  s.roundRank[1] = 8;
  myCF_Record_SetStageScore(0, &s);
  myCF_Ranking_Draw();
  EXPECT_EQ(myCF_3D_GetShown(0), 0);
}

}  // namespace
}  // namespace front2dtest

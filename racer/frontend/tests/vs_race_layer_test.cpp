// The two-player race layer: both halves' goal models by the shared page flags, the end page
// dropping the persistent frames, each player's own result state, and the countdown once.
#include <gtest/gtest.h>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/front2d_fixture.h"
#include "racer/frontend/tests/layer_grid.h"
#include "racer/qdx/rhm/rhm_tex.h"

namespace front2dtest {
namespace {

constexpr int32_t kSceneVsRace = 2;

class VsRaceLayerTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    NoModelFiles();
    saved_ = LayoutSceneTables[kSceneVsRace];
    LayoutSceneTables[kSceneVsRace] = layergrid::Tables();
    Enter(kSceneVsRace);
    for (RhmPktList*& list : myCF_Manager.overlay) ASSERT_EQ(RhmPkt_Create(&list, 8192), 0);
    myCF_Manager.overlay_choice = 1;
    myCF_Manager.overlay_flush[0] = myCF_Manager.overlay_flush[1] = 1;
    Settings s{};
    s.ints[kSetPlayMode] = kPlayTwoPlayer;
    s.ints[kSetLaps] = 3;
    s.ints[kSetColour0] = 2;
    s.ints[kSetColour1] = 5;
    Settings_Put(&s);
    Results_Clear();
    RaceView_SetCarCount(2);
    myCF_VS_Race_Init();
    ASSERT_NE(myCF_RaceLayerContext, nullptr);
  }
  void TearDown() override {
    myCF_VS_Race_Exit();
    for (RhmPktList*& list : myCF_Manager.overlay) {
      if (list) RhmPkt_Free(list);
      list = nullptr;
    }
    myCF_SetLayerMode(kLayerOnePlayer);
    LayoutSceneTables[kSceneVsRace] = saved_;
    Front2dTest::TearDown();
  }
  void Frame() {
    Clear();
    myCF_VS_Race_Update(0);
    myCF_VS_Race_Draw();
    myCF_Manager_FlushOverlays();
    Run();
  }
  LayoutTables saved_{};
};

TEST_F(VsRaceLayerTest, GoalModelsFollowTheSharedFlagsAndTheEndPageShowsNone) {
  Frame();
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(myCF_3D_GetShown(slot), 0) << slot;
  // Either player's goal page run out: both halves show their goal model.
  myCF_RaceLayerContext->goal_shown = 1;
  Frame();
  EXPECT_EQ(myCF_3D_GetShown(1), 1);
  EXPECT_EQ(myCF_3D_GetShown(3), 1);
  EXPECT_EQ(myCF_3D_GetShown(0), 0);
  EXPECT_EQ(myCF_3D_GetShown(2), 0);
  // The end page: no model, and the persistent frames are dropped.
  myCF_RaceLayerContext->time_over_shown = 1;
  Frame();
  EXPECT_EQ(myCF_3D_GetShown(1), 0);
  EXPECT_EQ(myCF_3D_GetShown(3), 0);
  EXPECT_EQ(myCF_Manager.overlay_flush[1], 0);
}

TEST_F(VsRaceLayerTest, EachPlayerRunsItsOwnResultStateAndOnlyTheFirstShowsTheTimeLeft) {
  // Blocks 1 and 2 are the two players'; one player's goal page does not start the other's.
  myCF_ResultStates[1].goal_timer = 100;
  Frame();
  EXPECT_EQ(myCF_3D_GetShown(1), 1);
  EXPECT_EQ(myCF_3D_GetShown(3), 0);
  EXPECT_EQ(myCF_ResultStates[2].goal_timer, 0);
  EXPECT_NE(myCF_RaceLayerTable[kLayerFirstOfTwo].remaining_units, -1);
  EXPECT_EQ(myCF_RaceLayerTable[kLayerSecondOfTwo].remaining_units, -1);
  // The draw leaves the second player's layer mode in force for the countdown.
  EXPECT_EQ(myCF_GetLayerMode(), kLayerSecondOfTwo);
  // A restart resets both players' states and keeps the models bound.
  myCF_VS_Race_Restart();
  EXPECT_EQ(myCF_ResultStates[1].goal_timer, 0);
  EXPECT_EQ(myCF_RaceLayerContext->countdown, -1);
}

}  // namespace
}  // namespace front2dtest

// The scene flow after a race or the movie: the pending code performed as a scene request or a
// mode request, from a race-side scene in the running race task.
#include "racer/frontend/SceneFlow.h"
#include "racer/frontend/tests/scene_fixture.h"

namespace scenetest {
namespace {

class SceneFlowTest : public SceneTest {
 protected:
  // A one-player race running with its layer.
  void StartRace(int mode = 0) {
    Settings_SetPlayMode(mode);
    myCF_Manager.current = kSceneRace;
    ModeCtrl_Request(kModeRace);
    RunMode();
    ASSERT_EQ(ModeCtrl_Current(), kModeRace);
    ASSERT_EQ(myCF_Manager_GetScene(), mode == kPlayAttract ? kSceneTitleDemo : kSceneRace);
  }
};

TEST_F(SceneFlowTest, CodesLeadToTheirScenesThroughTheFrontEndTask) {
  struct Case {
    int8_t code;
    myCF_SceneId scene;
  };
  const Case cases[] = {{2, kSceneCourseSelect}, {3, kSceneModeSelect}, {4, kSceneCarSelect},
                        {7, kSceneNameEntry},    {8, kSceneRecords},    {9, kSceneProgress}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    ModeCtrl_Reset();
    myCF_Manager_ResetState();
    StartRace();
    SceneFlow_SetNext(c.code);
    const size_t mark = g_trace.size();
    SceneFlow_Dispatch();
    EXPECT_EQ(SceneFlow_Code, kFlowNone);
    // The layer is left at once; the race task is torn down by the mode change.
    EXPECT_TRUE(Has(Since(mark), "x1"));
    EXPECT_EQ(myCF_Manager_GetScene(), c.scene);
    EXPECT_EQ(myCF_Manager_GetPrevScene(), kSceneRace);
    RunMode();
    EXPECT_EQ(ModeCtrl_Current(), kModeFrontEnd);
    const std::vector<std::string> after = Since(mark);
    EXPECT_TRUE(Has(after, "leave0"));
    EXPECT_TRUE(Has(after, "enter1"));
    EXPECT_TRUE(Has(after, "i" + std::to_string(c.scene)));
    EXPECT_EQ(Tasks.states[0], kTaskFree);
    myCF_Manager_ExitCurrent();
  }
}

TEST_F(SceneFlowTest, AttractCodesRestartTheRaceTaskInPlayModeFive) {
  for (int8_t code : {0, 1}) {
    ModeCtrl_Reset();
    myCF_Manager_ResetState();
    StartRace();
    SceneFlow_SetNext(code);
    SceneFlow_Dispatch();
    EXPECT_EQ(SceneFlow_Code, kFlowNone);
    EXPECT_EQ(Settings_GetPlayMode(), kPlayAttract);
    const size_t mark = g_trace.size();
    RunMode();
    const std::vector<std::string> want = {"leave0", "x1", "enter0", "i0", "u0:0"};
    EXPECT_EQ(Since(mark), want);
    EXPECT_EQ(ModeCtrl_Current(), kModeRace);
    EXPECT_EQ(myCF_Manager_GetScene(), kSceneTitleDemo);
    ModeCtrl_Reset();
    Task_Reset();
    myCF_Manager_ExitCurrent();
  }
}

TEST_F(SceneFlowTest, NothingCodesAndRepeatedDispatches) {
  StartRace();
  const size_t mark = g_trace.size();
  SceneFlow_Dispatch();  // nothing pending
  SceneFlow_SetNext(5);
  SceneFlow_Dispatch();
  EXPECT_EQ(SceneFlow_Code, kFlowNone);
  SceneFlow_SetNext(10);  // outside the table: kept, nothing done
  SceneFlow_Dispatch();
  EXPECT_EQ(SceneFlow_Code, 10);
  SceneFlow_Reset();
  EXPECT_EQ(SceneFlow_Code, kFlowNone);
  SceneFlow_SetNext(int8_t(-7));
  EXPECT_EQ(SceneFlow_Code, -7);  // sign-extended
  SceneFlow_Dispatch();
  RunMode();
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneRace);
  EXPECT_EQ(ModeCtrl_Current(), kModeRace);
  EXPECT_FALSE(Has(Since(mark), "x1"));
  // A code performed once is not performed again.
  SceneFlow_SetNext(kFlowCourseSelect);
  SceneFlow_Dispatch();
  RunMode();
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneCourseSelect);
  const size_t again = g_trace.size();
  SceneFlow_Dispatch();
  RunMode();
  EXPECT_FALSE(Has(Since(again), "x4"));
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneCourseSelect);
}

TEST_F(SceneFlowTest, TheMovieCodeAndAfterTheMovieAlwaysModeSelect) {
  StartRace();
  SceneFlow_SetNext(kFlowMovie);
  SceneFlow_Dispatch();
  RunMode();
  EXPECT_EQ(ModeCtrl_Current(), kModeMovie);
  EXPECT_TRUE(Has(g_trace, "enter2"));
  // Whatever the race left, the movie's end leads to mode select in the front-end task.
  SceneFlow_SetNext(kFlowCarSelect);
  SceneFlow_AfterMovie();
  EXPECT_EQ(SceneFlow_Code, kFlowNone);
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneModeSelect);
  RunMode();
  EXPECT_EQ(ModeCtrl_Current(), kModeFrontEnd);
  EXPECT_TRUE(Has(g_trace, "i6"));
}

}  // namespace
}  // namespace scenetest

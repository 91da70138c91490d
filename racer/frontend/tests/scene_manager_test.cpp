// The scene manager: results mapped to scenes, the fade between menu scenes, music, texture
// sets, and the hand-over to the race task and the movie.
#include <algorithm>
#include <string>

#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/scene_fixture.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

namespace scenetest {
namespace {

// A row reads from left to right: {6, 5, 1, 11, 1} means that scene 6 in play mode 5, returning 1,
// requests scene 11 and changes the play mode to 1.
struct MapCase {
  myCF_SceneId scene;
  int mode;
  int8_t result;
  myCF_SceneId next;  // -1: nothing requested
  int mode_after;
};

// Every row of the result table, plus results that pick nothing.
const MapCase kMapCases[] = {
    {4, 0, 0, 15, 0},   {4, 0, 1, 6, 0},    {4, 0, 2, -1, 0},   {5, 6, 0, 6, 6},    {5, 6, 7, 6, 6},
    {6, 5, 0, 4, 0},    {6, 5, 1, 11, 1},   {6, 5, 2, 12, 2},   {6, 5, 3, 10, 3},   {6, 5, 4, 12, 4},
    {6, 0, 5, 5, 6},    {6, 0, 6, 0, 5},    {6, 0, 7, -1, 0},   {7, 5, 3, 0, 5},    {8, 0, 1, 6, 0},
    {10, 3, 0, 6, 3},   {11, 1, 0, 15, 1},  {11, 1, 1, 12, 1},  {11, 1, 2, 13, 1},  {11, 1, 3, 9, 1},
    {11, 1, 4, 6, 1},   {11, 1, 5, 6, 1},   {11, 1, 20, 6, 1},  {12, 1, 0, 11, 1},  {12, 1, 1, 6, 1},
    {12, 0, 0, 15, 0},  {12, 2, 0, 15, 2},  {12, 4, 1, 6, 4},   {13, 1, 0, 11, 1},  {13, 1, 1, 6, 1},
    {14, 0, 0, 6, 5},   {14, 4, 9, 6, 5},   {15, 0, 0, 1, 0},   {15, 1, 0, 1, 1},   {15, 4, 0, 1, 4},
    {15, 2, 0, 2, 2},   {15, 5, 0, 0, 5},   {15, 0, 1, 4, 0},   {15, 2, 1, 12, 2},  {15, 4, 1, 12, 4},
    {15, 1, 1, 6, 1},   {15, 5, 1, 6, 5},
};

// MapResult returns 0 even for a result that picks nothing, such as {4, 0, 2, -1, 0}, so the
// return value alone does not tell whether a switch was requested. Scene 15 with result 0 depends
// on the play mode: modes 0, 1 and 4 lead to scene 1, mode 2 to scene 2 and mode 5 to scene 0.
TEST_F(SceneTest, ResultsMapToTheNextSceneAndPlayMode) {
  for (const MapCase& c : kMapCases) {
    SCOPED_TRACE("scene " + std::to_string(c.scene) + " mode " + std::to_string(c.mode) +
                 " result " + std::to_string(c.result));
    // Clears the request of the previous row; otherwise a row that expects -1 would still see the
    // old next scene.
    myCF_Manager_ResetState();
    myCF_Manager.current = c.scene;
    Settings_SetPlayMode(c.mode);
    EXPECT_EQ(myCF_Manager_MapResult(c.result), 0);
    EXPECT_EQ(myCF_Manager_GetNextScene(), c.next);
    EXPECT_EQ(myCF_Manager_IsSwitchPending(), c.next == -1 ? 0 : 1);
    // Checked only for a real request, because TaskRowOf(-1) gives the front-end mode and not -1.
    if (c.next != -1) {
      EXPECT_EQ(myCF_Manager.pending_row, myCF_Manager_TaskRowOf(c.next));
    }
    EXPECT_EQ(Settings_GetPlayMode(), c.mode_after);
  }
}

// Result -1 means stay and is the case that returns 1. Scenes 0 to 3 accept a result but have no
// successor in this mapping; they are changed by an explicit ChangeScene or by the scene flow.
TEST_F(SceneTest, StayingAndRaceSideScenesRequestNothing) {
  myCF_Manager.current = kSceneModeSelect;
  EXPECT_EQ(myCF_Manager_MapResult(-1), 1);
  EXPECT_EQ(myCF_Manager_GetNextScene(), -1);
  for (myCF_SceneId scene : {0, 1, 2, 3}) {
    myCF_Manager.current = scene;
    EXPECT_EQ(myCF_Manager_MapResult(0), 0);
    EXPECT_EQ(myCF_Manager_GetNextScene(), -1);
  }
}

TEST_F(SceneTest, GroupsModesAndTextureSetsOfTheTable) {
  EXPECT_EQ(myCF_Manager_GroupOf(-1), kGroupNone);
  EXPECT_EQ(myCF_Manager_TaskRowOf(-1), kModeFrontEnd);
  EXPECT_EQ(myCF_Manager_TaskRowOf(kSceneRanking), kModeRace);
  EXPECT_EQ(myCF_Manager_TaskRowOf(kSceneMovie), kModeMovie);
  EXPECT_EQ(myCF_Manager_TaskRowOf(kSceneCardBoot), kModeFrontEnd);
  EXPECT_EQ(myCF_Manager_PackSetOf(-1), -1);
  EXPECT_EQ(myCF_Manager_MusicOf(kSceneSetUp), kSceneMusicKeep);
  // {scene, play mode, resolved set, first slot name}
  struct Want {
    myCF_SceneId scene;
    int mode;
    int set;
    const char* first;
  };
  // The set depends on both scene and play mode: scene 1 uses set 2 in mode 0 but set 3 in modes 1
  // and 4. For the indices 0, 6 and 999 the name lookup must give null, 999 included, although it
  // is far above the other indices.
  const Want wants[] = {{1, 0, 2, "race.tm2"},   {1, 1, 3, "OP1_J.TM2"}, {2, 2, 4, "op2_j.tm2"},
                        {1, 4, 3, "OP1_J.TM2"},  {0, 5, 1, "OP1_J.TM2"}, {3, 3, 1, "OP1_J.TM2"},
                        {15, 0, 5, "OP1_J.TM2"}, {15, 1, 0, nullptr},   {15, 5, 0, nullptr},
                        {15, 3, 999, nullptr},   {7, 0, 6, nullptr},    {4, 1, 5, "OP1_J.TM2"}};
  for (const Want& w : wants) {
    myCF_Manager.current = w.scene;
    Settings_SetPlayMode(w.mode);
    EXPECT_EQ(myCF_Manager_TextureSetIndex(), w.set) << int(w.scene) << " " << w.mode;
    const char* first = myCF_Manager_TextureName(0);
    EXPECT_EQ(first ? std::string(first) : "", w.first ? std::string(w.first) : "");
  }
  // Slot counts of the sets: the leading names, which scenes address by number.
  Settings_SetPlayMode(0);
  // Slot 20 is the last name and slot 21 is null, so mode select has 21 textures. The race scene
  // ends at slot 16 in the same way, which gives the 17 textures its context loads. Slots -1 and
  // 30 check that the lookup rejects numbers outside a set.
  myCF_Manager.current = kSceneModeSelect;
  EXPECT_STREQ(myCF_Manager_TextureName(20), "pad.tm2");
  EXPECT_EQ(myCF_Manager_TextureName(21), nullptr);
  myCF_Manager.current = kSceneRace;
  EXPECT_STREQ(myCF_Manager_TextureName(14), "race.tm2");
  EXPECT_STREQ(myCF_Manager_TextureName(16), "rank_2.tm2");
  EXPECT_EQ(myCF_Manager_TextureName(17), nullptr);
  EXPECT_EQ(myCF_Manager_TextureName(-1), nullptr);
  EXPECT_EQ(myCF_Manager_TextureName(30), nullptr);
}

// The fade moves by 1/16 per update, where 1 is black and 0 is fully visible. EnterMenu already
// includes one update, hence 1 - 0.0625 = 0.9375 right after entering. Sixteenths are exact in a
// float, so the fade-in loop ends at exactly 0.
TEST_F(SceneTest, MenuToMenuFadesOutSixteenFramesThenInWhileTheNewSceneRuns) {
  EnterMenu(kSceneModeSelect, 0);
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneModeSelect);
  ASSERT_EQ(ModeCtrl_Current(), kModeFrontEnd);
  EXPECT_TRUE(Has(g_trace, "i6"));
  EXPECT_TRUE(Has(g_trace, "play:cdrom0:\\ZEPT\\SOUND\\IVB\\ZP24S.IVB loop"));
  // Entered from black; the first update already fades in.
  EXPECT_FLOAT_EQ(myCF_Manager.fade, 0.9375f);
  while (myCF_Manager.fade > 0.0f) myCF_Manager_SceneUpdate();

  // Starting from a fade of 0 makes the count exact: fifteen updates reach 0.9375 and the
  // sixteenth reaches 1 and switches.
  myCF_Manager_ChangeScene(kSceneOption);
  myCF_Manager_ChangeScene(kSceneCourseSelect);  // the last request wins
  const size_t mark = g_trace.size();
  for (int frame = 1; frame < 16; ++frame) {
    myCF_Manager_SceneUpdate();
    // The old scene still runs while it fades out, told so by the flag 1, and the pad is blocked
    // meanwhile.
    EXPECT_EQ(g_trace.back(), "u6:1");
    EXPECT_EQ(myCF_Pad_GetBlock(), 1);
  }
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneModeSelect);
  EXPECT_EQ(myCF_Manager_SceneUpdate(), 1);  // the sixteenth frame switches
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneCourseSelect);
  EXPECT_EQ(myCF_Manager_GetPrevScene(), kSceneModeSelect);
  EXPECT_EQ(myCF_Manager_GetReturnScene(), kSceneModeSelect);
  EXPECT_EQ(myCF_Manager_IsSwitchPending(), 0);
  const std::vector<std::string> after = Since(mark);
  // The old scene's music is stopped, the new one's track started; no mode change.
  const std::vector<std::string> want = {"stop", "x6", "play:cdrom0:\\ZEPT\\SOUND\\IVB\\ZP01S.IVB once",
                                         "i4"};
  // Only the tail is compared, since the updates of the fade-out come before it. The order is part
  // of the check: music stops before the old scene's exit, and the new track starts before the new
  // scene's init.
  EXPECT_EQ(std::vector<std::string>(after.end() - 4, after.end()), want);
  EXPECT_FALSE(Has(after, "i5"));
  EXPECT_FALSE(Has(after, "leave1"));
  EXPECT_FLOAT_EQ(myCF_Manager.fade, 1.0f);
  // The switch left the screen black; the new scene gets its first update one frame later, with
  // the fade flag still set.
  myCF_Manager_SceneUpdate();
  EXPECT_EQ(g_trace.back(), "u4:1");
  EXPECT_FLOAT_EQ(myCF_Manager.fade, 0.9375f);
}

// Three rules are checked in turn: a track that plays once is started again when it ends, a scene
// marked as keeping the music neither stops nor starts anything, and a looping track is left alone
// even when the stream reports idle.
TEST_F(SceneTest, SceneMusicKeepStopAndRestart) {
  EnterMenu(kSceneCourseSelect, 0);
  // Track 0 plays once: when the stream has ended, the scene starts it again.
  g_music_idle = true;
  size_t mark = g_trace.size();
  myCF_Manager_SceneUpdate();
  EXPECT_TRUE(Has(Since(mark), "play:cdrom0:\\ZEPT\\SOUND\\IVB\\ZP01S.IVB once"));
  // Set-up keeps what plays.
  g_results[kSceneCourseSelect] = 0;
  // The restart above set g_music_idle back to false, so course select adds no play entry of its
  // own during the fade-out and the count below can be zero.
  mark = g_trace.size();
  ASSERT_GT(UpdateUntilSwitched(), 0);
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneSetUp);
  EXPECT_FALSE(Has(Since(mark), "stop"));
  const std::vector<std::string> kept = Since(mark);
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const std::string& s) { return s.starts_with("play:"); }),
            0);
  // A looping track that is idle is not restarted by the scene.
  EnterMenu(kSceneModeSelect, 0);
  // Pretends that the stream ended, as for course select above, but this track's record is marked
  // as looping.
  g_music_idle = true;
  mark = g_trace.size();
  myCF_Manager_SceneUpdate();
  EXPECT_FALSE(Has(Since(mark), "play:cdrom0:\\ZEPT\\SOUND\\IVB\\ZP24S.IVB loop"));
}

// Follows the hand-over in two steps: the scene switch in the manager, then the mode change in the
// next RunMode. Between them the current scene is already the race layer, but its init has not run
// and there is no context.
TEST_F(SceneTest, SetUpGoHandsOverToTheRaceTaskWithThePlayModesLayer) {
  struct Case {
    int mode;
    myCF_SceneId layer;
  };
  for (const Case c : {Case{0, kSceneRace}, Case{2, kSceneVsRace}, Case{4, kSceneRace}}) {
    SCOPED_TRACE(c.mode);
    myCF_Manager_ResetState();
    EnterMenu(kSceneSetUp, c.mode);
    ASSERT_EQ(ModeCtrl_Current(), kModeFrontEnd);
    // Result 0 of set-up picks the layer by play mode: scene 2 for mode 2, scene 1 for modes 0 and
    // 4.
    g_results[kSceneSetUp] = 0;
    const size_t mark = g_trace.size();
    ASSERT_GT(UpdateUntilSwitched(), 0);
    // The scene is left at once; the mode change waits for the mode manager.
    EXPECT_TRUE(Has(Since(mark), "x15"));
    EXPECT_EQ(myCF_Manager_GetContext(), nullptr);
    EXPECT_EQ(ModeCtrl_Current(), kModeFrontEnd);
    RunMode();
    EXPECT_EQ(ModeCtrl_Current(), kModeRace);
    EXPECT_EQ(myCF_Manager_GetScene(), c.layer);
    const std::vector<std::string> after = Since(mark);
    EXPECT_TRUE(Has(after, "leave1"));
    EXPECT_TRUE(Has(after, "enter0"));
    EXPECT_TRUE(Has(after, "i" + std::to_string(c.layer)));
    // The layer runs as a process of the race task, without a fade.
    ASSERT_NE(myCF_Manager_GetContext(), nullptr);
    EXPECT_EQ(myCF_Manager_GetContext()->group, kGroupRace);
    EXPECT_EQ(Tasks.states[0], kTaskRun);
    EXPECT_EQ(g_trace.back(), "u" + std::to_string(c.layer) + ":0");
    // Both overlay lists exist for a race layer, unlike on the ranking screen, which has only the
    // first.
    EXPECT_EQ(myCF_Manager.overlay[0] != nullptr, true);
    EXPECT_EQ(myCF_Manager.overlay[1] != nullptr, true);
    // Resets the mode and the tasks and leaves the layer, so that the next case enters set-up from
    // the front end again.
    ModeCtrl_Reset();
    Task_Reset();
    myCF_Manager_ExitCurrent();
  }
}

// Both scenes belong to the race mode's row, so the switch happens inside the running task, with
// no leave0 in the trace.
TEST_F(SceneTest, RankingSwitchesInsideTheRaceTaskAndKeepsItsPackSet) {
  Settings_SetPlayMode(0);
  myCF_Manager.current = kSceneRace;
  ModeCtrl_Request(kModeRace);
  RunMode();
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneRace);
  // Kept for comparison after the switch: the same pointer then shows that the pack set was not
  // released and loaded again.
  RhmTexture* const* scene_textures = mCF_PackSet.scene_textures;
  ASSERT_NE(scene_textures, nullptr);
  myCF_Manager_ChangeScene(kSceneRanking);
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneRace);  // performed at the next scene update
  const size_t mark = g_trace.size();
  // A single run is enough, because this switch has no sixteen-frame fade-out as between menu
  // scenes.
  RunMode();
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneRanking);
  EXPECT_EQ(ModeCtrl_Current(), kModeRace);
  EXPECT_FALSE(Has(Since(mark), "leave0"));
  EXPECT_TRUE(Has(Since(mark), "x1"));
  EXPECT_TRUE(Has(Since(mark), "i3"));
  EXPECT_EQ(mCF_PackSet.scene_textures, scene_textures);
  EXPECT_EQ(myCF_Manager_GetReturnScene(), kSceneRace);
  // The ranking screen's list 1 is the large one, and it has no list 2.
  EXPECT_EQ(myCF_Manager_OverlaySize(kSceneRanking, 1), 3000);
  EXPECT_EQ(myCF_Manager.overlay[1], nullptr);
}

TEST_F(SceneTest, TheMovieSceneHasNoContextAndReleasesThePackSet) {
  EnterMenu(kSceneCourseSelect, 1);
  ASSERT_NE(mCF_PackSet.common_textures, nullptr);
  myCF_Manager_ChangeScene(kSceneProgress);  // stage progress keeps the menu set
  ASSERT_GT(UpdateUntilSwitched(), 0);
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneProgress);
  ASSERT_NE(mCF_PackSet.common_textures, nullptr);
  // Result 3 of stage progress requests the movie. The manager makes it the current scene at the
  // end of the fade, while the mode itself changes only in the RunMode below.
  g_results[kSceneProgress] = 3;
  ASSERT_GT(UpdateUntilSwitched(), 0);
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneMovie);
  EXPECT_EQ(mCF_PackSet.common_textures, nullptr);
  EXPECT_EQ(mCF_PackSet.scene_textures, nullptr);
  // An empty bank shows that the textures themselves were released, not just the pointers to them
  // cleared.
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
  RunMode();
  EXPECT_EQ(ModeCtrl_Current(), kModeMovie);
  EXPECT_TRUE(Has(g_trace, "enter2"));
  EXPECT_EQ(myCF_Manager_GetContext(), nullptr);
}

TEST_F(SceneTest, TheSceneContextSharesOneTextureForRepeatedNames) {
  Settings_SetPlayMode(0);
  myCF_Manager.current = kSceneRace;
  ModeCtrl_Request(kModeRace);
  RunMode();
  myCF_SceneContext* context = myCF_Manager_GetContext();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->texture_count, 17);
  // Slots 0 to 14 all name race.tm2, so they must hold one and the same handle; slot 15 is the
  // first with another name.
  for (int i = 1; i < 15; ++i) EXPECT_EQ(context->textures[i], context->textures[0]);
  ASSERT_NE(context->textures[0], nullptr);
  EXPECT_NE(context->textures[15], context->textures[0]);
  // Race-side scenes draw unfiltered.
  EXPECT_EQ(context->textures[0]->filter, 0);
  // Three different names fill the 17 slots: one for slots 0 to 14, one for slot 15 and one for
  // slot 16. The course map makes four; without sharing, the bank would hold 18.
  EXPECT_EQ(RhmTexMgr.banks[0].count, 4);  // with the course map
}

}  // namespace
}  // namespace scenetest

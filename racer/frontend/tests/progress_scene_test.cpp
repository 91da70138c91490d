// Stage mode's progress scene over its script: where each visit sends the game, the runs of steps
// one update passes, the round end's rank check, car unlocks by points, the opponents' names,
// the stage races' outcomes and the new stage after the ending.
#include <gtest/gtest.h>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"

namespace {

// Results of the scene by where they send the game.
constexpr int32_t kToRace = 0, kToCarSelect = 1, kToNameInput = 2, kToEnding = 3,
                  kToModeSelect = 8;

class ProgressSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_links_ = myCF_ModelLayerLinks;
    myCF_ModelLayerLinks.cur_pack_open = [](const char*) { return int32_t(-1); };
    Settings s{};
    Settings_Put(&s);
    Settings_SetPlayMode(1);
    myCF_Options.no_autosave = 1;  // the card is not part of these cases
    myCF_Progress = {};
    myCF_Progress_Reset();
  }
  void TearDown() override {
    myCF_Options.no_autosave = 0;
    myCF_ModelLayerLinks = saved_links_;
  }
  // One visit of scene 11: enter, the update that answers, leave.
  int32_t Visit() { return Visit(1); }
  // A visit with more updates after the answer, as the scene manager makes while it fades the
  // scene out: each gives the same answer.
  int32_t Visit(int updates) {
    myCF_Progress_StageInit();
    const int32_t result = myCF_Progress_StageUpdate(0);
    for (int u = 1; u < updates; ++u) EXPECT_EQ(myCF_Progress_StageUpdate(1), result) << "update " << u;
    myCF_Progress_StageExit();
    return result;
  }
  uint8_t Kind() const { return myCF_StageScript[size_t(myCF_Progress.script_pos)].kind; }
  void SetRoundRank(int32_t round, uint8_t rank) {
    myCF_StageScore s{};
    myCF_Record_GetStageScore(0, &s);
    s.roundRank[round] = rank;
    myCF_Record_SetStageScore(0, &s);
  }
  void SetPointsTotal(uint16_t total) {
    myCF_StageScore s{};
    myCF_Record_GetStageScore(0, &s);
    for (uint16_t& p : s.roundPoints) p = 0;
    s.roundPoints[1] = total;
    myCF_Record_SetStageScore(0, &s);
  }
  myCF_ModelLayerLinkTable saved_links_{};
};

TEST_F(ProgressSceneTest, ANewStageNamesThePlayerPicksACarAndRacesTheRoundsCourses) {
  EXPECT_EQ(Visit(), kToNameInput);  // the skip row passes in the same frame
  EXPECT_EQ(myCF_Progress.script_pos, 1);
  myCF_Record_SetStageName(0, 3, 4, 5);
  myCF_Progress_MarkHandled();  // the name input ended with 0
  EXPECT_EQ(Visit(), kToCarSelect);
  // The seven opponents: glyph k - 1, a dash, a letter A-W, never the player's name.
  for (int32_t k = 1; k < 8; ++k) {
    int8_t name[3];
    myCF_Record_GetStageName(name, k);
    EXPECT_EQ(name[0], k - 1);
    EXPECT_EQ(name[1], 26);
    EXPECT_GE(name[2], 0);
    EXPECT_LT(name[2], 23);
  }
  myCF_SetPlayer(0);
  myCF_SetCar(3);
  myCF_SetColour(2);
  myCF_SetTransmission(1);
  myCF_Progress_MarkHandled();
  EXPECT_EQ(Visit(), kToRace);
  EXPECT_EQ(myCF_Progress.stage_car, 3);
  EXPECT_EQ(myCF_GetCourse(), 0);
  // Each finished race passes its continue and autosave steps and returns to mode select; the
  // next visit races the next course, with the remembered car put back.
  const uint8_t courses[6] = {0, 4, 1, 3, 2, 5};
  for (int race = 0; race < 6; ++race) {
    SCOPED_TRACE(race);
    EXPECT_EQ(myCF_GetCourse(), courses[race]);
    EXPECT_EQ(myCF_Progress_GetRace(), race + 1);
    myCF_SetCar(0);
    myCF_Progress_RegisterFinish();
    EXPECT_EQ(Visit(17), kToModeSelect);  // through the fade to mode select
    EXPECT_EQ(Kind(), kStepAutoSave);
    if (race < 5) {
      EXPECT_EQ(Visit(), kToRace);
      EXPECT_EQ(myCF_GetCar(), 3);
    }
  }
}

TEST_F(ProgressSceneTest, TheRoundEndSendsABadRankBackToTheRoundStart) {
  myCF_Progress.script_pos = 24;  // round 1's end
  SetRoundRank(1, 4);
  EXPECT_EQ(Visit(17), kToModeSelect);
  EXPECT_EQ(Kind(), kStepRoundStart);
  EXPECT_EQ(myCF_Progress.script_pos, 3);
  // Coming back clears the round and opens car select.
  SetRoundRank(1, 4);
  EXPECT_EQ(Visit(), kToCarSelect);
  myCF_StageScore s{};
  myCF_Record_GetStageScore(0, &s);
  EXPECT_EQ(s.roundRank[1], 0);
  // Third place passes rounds 1 and 2; round 2 opens with its car unlock.
  myCF_Progress.script_pos = 24;
  myCF_Progress.handled = 0;
  SetRoundRank(1, 3);
  EXPECT_EQ(Visit(), kToCarSelect);
  EXPECT_EQ(myCF_Progress_GetRound(), 2);
}

TEST_F(ProgressSceneTest, CarUnlocksFollowThePointsAndNeverGoDown) {
  struct Case {
    uint16_t total;
    int32_t limit;
  } const cases[] = {{0, 0}, {50, 0}, {51, 1}, {120, 1}, {121, 2}, {181, 3}, {251, 4}};
  for (const Case& c : cases) {
    myCF_Progress.car_limit = myCF_Progress.car_limit_shown = 0;
    myCF_Progress.script_pos = 25;  // round 2's car unlock
    myCF_Progress.handled = 0;
    SetPointsTotal(c.total);
    Visit();
    EXPECT_EQ(myCF_Progress.car_limit, c.limit) << c.total;
    EXPECT_EQ(myCF_Progress.car_limit_shown, 0) << c.total;  // car select presents the new cars
  }
  myCF_Progress.car_limit = 4;
  myCF_Progress.script_pos = 25;
  SetPointsTotal(10);
  Visit();
  EXPECT_EQ(myCF_Progress.car_limit, 4);
}

TEST_F(ProgressSceneTest, AQuitRaceIsRunAgainAndATimeOverCountsAsRun) {
  myCF_Progress.script_pos = 6;  // round 1, race 1
  EXPECT_EQ(Visit(), kToRace);
  myCF_Progress_RegisterQuit();
  EXPECT_EQ(Visit(), kToRace);
  EXPECT_EQ(myCF_Progress.script_pos, 6);
  myCF_Progress_RegisterTimeOver();
  EXPECT_EQ(Visit(), kToModeSelect);
  EXPECT_EQ(Visit(), kToRace);
  EXPECT_EQ(myCF_Progress.script_pos, 9);
  // Outside stage mode the outcomes change nothing.
  Settings_SetPlayMode(0);
  myCF_Progress_RegisterTimeOver();
  myCF_Progress_RegisterFinish();
  EXPECT_EQ(myCF_Progress.handled, 0);
}

TEST_F(ProgressSceneTest, AFinishedStageRaceEntersTheRankingsUnderTheStageName) {
  myCF_Record_InitRaceTable();
  myCF_Record_InitLapTable();
  myCF_Record_SetStageName(0, 7, 8, 9);
  myCF_SetCourse(2);
  Results_Clear();
  myCF_SetPlayer(0);
  // No laps and a zero lap timer: the fastest possible time (below equal ones already there).
  const int32_t race_place = myCF_Record_FindRaceRank(2, 0);
  const int32_t lap_place = myCF_Record_FindLapRank(2, 0);
  ASSERT_GT(race_place, 0);
  ASSERT_GT(lap_place, 0);
  myCF_Progress_RegisterFinish();
  EXPECT_EQ(myCF_Progress.handled, 1);
  EXPECT_EQ(myCF_Record_GetRaceName(2, race_place, 0), 7);
  EXPECT_EQ(myCF_Record_GetRaceTime(2, race_place), 0);
  uint8_t row[12];
  myCF_Record_GetLapRow(row, 2, lap_place);
  EXPECT_EQ(row[0], 7);
  EXPECT_EQ(row[8], 1);  // the play mode
}

TEST_F(ProgressSceneTest, AfterTheEndingANewStageStartsAndTheCarsStayUnlocked) {
  myCF_Progress.script_pos = 117;  // round 6's car unlock, then the ending
  myCF_Progress.car_limit = myCF_Progress.car_limit_shown = 4;
  myCF_Progress.stage_car = 2;
  EXPECT_EQ(Visit(), kToEnding);
  // Back from the movie: the reset, the skip row, and the name input of a new stage.
  EXPECT_EQ(Visit(), kToNameInput);
  EXPECT_EQ(myCF_Progress.script_pos, 1);
  EXPECT_EQ(myCF_Progress.stage_car, 0);
  EXPECT_EQ(myCF_Progress.car_limit, 4);
  // A damaged save's position starts the stage over.
  myCF_Progress.script_pos = 5000;
  EXPECT_EQ(Visit(), kToNameInput);
}

}  // namespace

/*
 * Checks the race and lap record tables, the stage standings, the stage script and the
 * current-player accessors by writing through their setters and reading back through their
 * getters. The tables are global state, so each case begins after an empty machine run and builds
 * what it needs from there. The standings cases follow one path: scores are put in each row, a
 * race column is ranked, and points and round totals are read for the round that the script
 * position selects. Play mode and script position must therefore be set before standings are
 * computed.
 */
#include "racer/frontend/myCF_Records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Progress.h"

namespace {

// Each test starts from unfilled tables, as a run does.
class RecordsTest : public ::testing::Test {
 protected:
  // The empty program does no work of its own; running it is what returns the tables to their
  // unfilled state. No test fills them by hand, so the default times appear on first use.
  void SetUp() override {
    platform::RunConfig c;
    c.echo = false;
    platform::Run(c, [](int, char**) {}, "t", {});
  }
};

// Three raw bytes with no terminator, stored as they are.
const int8_t kName[3] = {1, 2, 3};

TEST_F(RecordsTest, FreshTablesPlaceTimesBelowEqualOnes) {
  const struct {
    int32_t course;
    uint32_t time;
    int32_t place;
  } cases[] = {
      {0, 239999, 1}, {0, 240000, 2}, {0, 354999, 24}, {0, 355000, 0},
      {1, 299999, 1}, {1, 300000, 2}, {1, 415000, 0}, {5, 414999, 24}, {4, 240001, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(myCF_Record_FindRaceRank(c.course, c.time), c.place) << c.course << " " << c.time;
  // The default lap times are all alike, so one unit less than 599000 takes first place and an
  // equal time finds none.
  EXPECT_EQ(myCF_Record_FindLapRank(2, 598999), 1);
  EXPECT_EQ(myCF_Record_FindLapRank(2, 599000), 0);
}

TEST_F(RecordsTest, RaceInsertionPushesPlace24IntoTheSpareRowAndASecondLosesIt) {
  const int32_t place24 = myCF_Record_GetRaceTime(0, 24);
  myCF_Record_InsertRace(1, 0, 1000, kName, 3);
  EXPECT_EQ(myCF_Record_GetRaceTime(0, 1), 1000);
  EXPECT_EQ(myCF_Record_GetRaceCar(0, 1), 3);
  EXPECT_EQ(myCF_Record_GetRaceName(0, 1, 2), 3);
  EXPECT_EQ(myCF_Record_GetRaceTime(0, 2), 240000);
  EXPECT_EQ(myCF_Record_GetRaceTime(0, 25), place24);
  myCF_Record_InsertRace(1, 0, 900, kName, 3);
  // Row 25 now holds the default of place 23, 350000, moved down twice; the 355000 that was there
  // is gone.
  EXPECT_EQ(myCF_Record_GetRaceTime(0, 25), place24 - 5000);
  // Other courses are untouched; course 1 lives at its own position.
  EXPECT_EQ(myCF_Record_GetRaceTime(4, 1), 240000);
  EXPECT_EQ(myCF_Record_GetRaceTime(1, 1), 300000);
}

TEST_F(RecordsTest, LapInsertionAtPlace8ReplacesItAndKeepsTheRest) {
  myCF_Record_InsertLap(8, 3, 1234, kName, 4);
  uint8_t row[12];
  myCF_Record_GetLapRow(row, 3, 8);
  // Name bytes, a zero, the time 1234 (0x04D2) as four bytes with the lowest first, then the car
  // and three zeros.
  const uint8_t expected[12] = {1, 2, 3, 0, 0xD2, 0x04, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(row, expected, 12), 0);
  myCF_Record_GetLapRow(row, 3, 7);
  // Three bytes are enough here, as 599000 is below 2 to the 24th.
  EXPECT_EQ(row[4] | row[5] << 8 | row[6] << 16, 599000);
  EXPECT_EQ(row[8], 1);
}

TEST_F(RecordsTest, ClearingTheStageKeepsTheNames) {
  myCF_StageScore s{};
  s.name[0] = 5;
  s.roundPoints[0] = 10;
  s.roundPoints[6] = 4;
  myCF_Record_SetStageScore(3, &s);
  // The sum runs over the rounds of one row: 10 from index 0 and 4 from index 6.
  EXPECT_EQ(myCF_Record_SumStageRounds(3), 14);
  myCF_Record_ClearStage();
  myCF_StageScore out{};
  myCF_Record_GetStageScore(3, &out);
  EXPECT_EQ(out.name[0], 5);
  EXPECT_EQ(myCF_Record_SumStageRounds(3), 0);
  EXPECT_EQ(myCF_Record_SumStageRounds(8), 0);  // outside the rows
}

// Stage mode on the first race step of round `round`'s block (so the standings total that round).
void EnterStageRound(int32_t round) {
  Settings_SetPlayMode(1);
  for (int32_t pos = 0; pos < kStageSteps; ++pos) {
    if (myCF_StageScript[size_t(pos)].kind == kStepRace && myCF_StageScript[size_t(pos)].round == round) {
      myCF_Progress_SetScriptPos(pos);
      return;
    }
  }
}

void SetTimes(int32_t race, const int32_t (&times)[kStageRows], const int32_t (&laps)[kStageRows]) {
  for (int32_t k = 0; k < kStageRows; ++k) {
    myCF_StageScore s{};
    // Reading the row first keeps its name, round points and other races; only column `race`
    // changes.
    myCF_Record_GetStageScore(k, &s);
    s.raceTime[race] = times[k];
    s.bestLap[race] = laps[k];
    myCF_Record_SetStageScore(k, &s);
  }
}

std::vector<int32_t> Column(int32_t (*get)(int32_t, int32_t), int32_t race) {
  std::vector<int32_t> v;
  for (int32_t k = 0; k < kStageRows; ++k) v.push_back(get(race, k));
  return v;
}

TEST_F(RecordsTest, StandingsRankTiesSharedAndBrokenAndGivePointsByTheSharedRank) {
  EnterStageRound(2);
  ASSERT_EQ(myCF_Progress_GetRound(), 2);
  SetTimes(0, {100000, 100000, 0, 120000, 120000, 120000, 120000, 120000},
           {30000, 0, 0, 31000, 29000, 29000, 40000, 41000});
  myCF_Record_ComputeStandings(0);
  using V = std::vector<int32_t>;
  // Two rows share rank 1, so the next time ranks 3, not 2. Row 2 has time 0, which counts as no
  // time and ranks last.
  EXPECT_EQ(Column(myCF_Record_GetTimeRank, 0), (V{1, 1, 8, 3, 3, 3, 3, 3}));
  // Ties are broken by row order, not by best lap: row 3 stays ahead of row 4 although its lap is
  // slower.
  EXPECT_EQ(Column(myCF_Record_GetTimeRankBroken, 0), (V{1, 2, 8, 3, 4, 5, 6, 7}));
  // Points follow the shared rank: 10 for rank 1, 4 for rank 3 and none for rank 8, so tied rows
  // earn the same.
  EXPECT_EQ(Column(myCF_Record_GetStagePoints, 0), (V{10, 10, 0, 4, 4, 4, 4, 4}));
  // A missing best lap ranks after every real one; the two missing ones tie.
  EXPECT_EQ(Column(myCF_Record_GetLapRank, 0), (V{3, 7, 7, 4, 1, 1, 5, 6}));
  EXPECT_EQ(Column(myCF_Record_GetLapRankBroken, 0), (V{3, 7, 8, 4, 1, 2, 5, 6}));
  // The round's totals: rows 0 and 1 share first place; the broken rank puts row 0 first.
  std::vector<int32_t> points, shared, broken;
  for (int32_t k = 0; k < kStageRows; ++k) {
    points.push_back(myCF_Record_GetRoundPoints(k));
    shared.push_back(myCF_Record_GetRoundRankShared(k));
    broken.push_back(myCF_Record_GetRoundRank(k));
  }
  EXPECT_EQ(points, (V{10, 10, 0, 4, 4, 4, 4, 4}));
  EXPECT_EQ(shared, (V{1, 1, 8, 3, 3, 3, 3, 3}));
  EXPECT_EQ(broken, (V{1, 2, 8, 3, 4, 5, 6, 7}));
  EXPECT_EQ(myCF_Record_SumStageRounds(0), 10);
  // A second race adds to the same round; clearing the round leaves the races.
  SetTimes(1, {90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000}, {1, 1, 1, 1, 1, 1, 1, 1});
  myCF_Record_ComputeStandings(1);
  // Row 7 is fastest in the second race and adds 10 to its 4; row 0 is slowest and adds nothing.
  EXPECT_EQ(myCF_Record_GetRoundPoints(7), 4 + 10);
  EXPECT_EQ(myCF_Record_GetRoundPoints(0), 10 + 0);
  myCF_Record_ClearStageRound(2);
  EXPECT_EQ(myCF_Record_GetRoundPoints(7), 0);
  EXPECT_EQ(myCF_Record_GetStageTime(1, 7), 20000);
  myCF_Record_ClearStageRaces();
  EXPECT_EQ(myCF_Record_GetStageTime(1, 7), 0);
}

TEST_F(RecordsTest, AStoredRaceTakesEachCarsTotalAndBestLapFromItsResult) {
  for (int32_t k = 0; k < kStageRows; ++k) {
    ResultRecord r{};
    // The second lap is the shorter one, so the best lap cannot simply be the first in the list.
    LapList_Add(&r.lap_list, uint32_t(60000 + k));
    LapList_Add(&r.lap_list, uint32_t(50000 + k));
    r.lap_time = 700;
    Results_Put(k, &r);
  }
  myCF_Record_StoreStageRace(3);
  // The total is the running lap time plus the listed laps: 700 + 60000 + 50000 = 110700.
  EXPECT_EQ(myCF_Record_GetStageTime(3, 0), 700 + 60000 + 50000);
  EXPECT_EQ(myCF_Record_GetStageTime(3, 7), 700 + 60007 + 50007);
  EXPECT_EQ(myCF_Record_GetStageLap(3, 5), 50005);
}

TEST_F(RecordsTest, TheScriptPositionSavedAfterAnAutosaveIsTheNextStep) {
  // The script's blocks: a race, its continue and its autosave step carry the race number.
  const struct {
    int32_t pos;
    uint8_t kind;
    int32_t round, race, required;
    int32_t saved;
  } cases[] = {
      {0, kStepSkip, 0, 0, 0, 0},          {1, kStepNameInput, 0, 0, 0, 1},
      {3, kStepRoundStart, 1, 0, 3, 3},    {6, kStepRace, 1, 1, 3, 6},
      {8, kStepAutoSave, 1, 1, 3, 9},      {25, kStepCarUnlock, 2, 0, 3, 25},
      {72, kStepRoundStart, 4, 0, 2, 72},  {115, kStepAutoSave, 5, 6, 1, 116},
      {117, kStepCarUnlock, 6, 0, 0, 117}, {119, kStepReset, 6, 0, 0, 119},
  };
  Settings_SetPlayMode(1);
  for (const auto& c : cases) {
    myCF_Progress_SetScriptPos(c.pos);
    EXPECT_EQ(myCF_StageScript[size_t(c.pos)].kind, c.kind) << c.pos;
    EXPECT_EQ(myCF_Progress_GetRound(), c.round) << c.pos;
    EXPECT_EQ(myCF_Progress_GetRace(), c.race) << c.pos;
    EXPECT_EQ(myCF_Progress_GetRequiredRank(), c.required) << c.pos;
    // Only the autosave steps save a different position, one further on: 8 gives 9 and 115 gives
    // 116.
    EXPECT_EQ(myCF_Progress_GetScriptPosForSave(), c.saved) << c.pos;
  }
  EXPECT_EQ(myCF_StageScript[6].course, 0);
  EXPECT_EQ(myCF_StageScript[9].course, 4);
  EXPECT_EQ(myCF_StageScript[7].course, kStepNoCourse);
  // Outside stage mode the step's numbers read 0.
  Settings_SetPlayMode(0);
  // Step 6 read round 1 and rank 3 in stage mode, so the zeros below come from the mode alone.
  myCF_Progress_SetScriptPos(6);
  EXPECT_EQ(myCF_Progress_GetRound(), 0);
  EXPECT_EQ(myCF_Progress_GetRequiredRank(), 0);
}

TEST_F(RecordsTest, ThePlayerAccessorsReadTheCurrentPlayersResultAndView) {
  ResultRecord r{};
  r.car_byte = 3;
  r.speed = 212;
  r.lap_time = 4567;
  LapList_Add(&r.lap_list, 61000);
  Results_Put(1, &r);
  const float pos[4] = {1, 2, 3, 1}, dir[4] = {0, 0, -1, 0};
  RaceView_SetCar(1, 9, pos, dir, 0.5f);
  RaceView_SetCarCount(2);
  // The player accessors take no index; they read whichever slot was selected last, here the one
  // filled above.
  myCF_SetPlayer(1);
  EXPECT_EQ(myCF_GetPlayerCarByte(), 3);
  EXPECT_EQ(myCF_GetPlayerSpeed(), 212u);
  EXPECT_EQ(myCF_GetPlayerLapTimer(), 4567u);
  LapList laps{};
  myCF_GetPlayerLapList(&laps);
  EXPECT_EQ(laps.count, 1u);
  float got[4] = {};
  myCF_GetPlayerCarPos(got);
  EXPECT_EQ(got[2], 3.0f);
  myCF_GetPlayerCarDir(got);
  EXPECT_EQ(got[2], -1.0f);
  EXPECT_EQ(myCF_GetPlayerViewInt(), 9);
  EXPECT_EQ(myCF_GetPlayerViewFloat(), 0.5f);
  EXPECT_EQ(myCF_GetViewCarCount(), 2);
  myCF_SetCar(4);
  // The radius follows the car set here, since the player's result record is unchanged between the
  // two reads.
  EXPECT_EQ(myCF_GetPlayerCarRadius(), 2.0f);
  myCF_SetCar(5);
  EXPECT_EQ(myCF_GetPlayerCarRadius(), 0.0f);
  myCF_SetPlayer(0);
  // Nothing was stored for slot 0, so a zero speed shows that the accessor follows the selection.
  EXPECT_EQ(myCF_GetPlayerSpeed(), 0u);
}

}  // namespace

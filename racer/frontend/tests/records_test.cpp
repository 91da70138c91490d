#include "racer/frontend/myCF_Records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/machine.h"

namespace {

// Each test starts from unfilled tables, as a run does.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunConfig c;
    c.echo = false;
    platform::Run(c, [](int, char**) {}, "t", {});
  }
};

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
  EXPECT_EQ(myCF_Record_GetRaceTime(0, 25), place24 - 5000);
  // Other courses are untouched; course 1 lives at its own position.
  EXPECT_EQ(myCF_Record_GetRaceTime(4, 1), 240000);
  EXPECT_EQ(myCF_Record_GetRaceTime(1, 1), 300000);
}

TEST_F(RecordsTest, LapInsertionAtPlace8ReplacesItAndKeepsTheRest) {
  myCF_Record_InsertLap(8, 3, 1234, kName, 4);
  uint8_t row[12];
  myCF_Record_GetLapRow(row, 3, 8);
  const uint8_t expected[12] = {1, 2, 3, 0, 0xD2, 0x04, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(row, expected, 12), 0);
  myCF_Record_GetLapRow(row, 3, 7);
  EXPECT_EQ(row[4] | row[5] << 8 | row[6] << 16, 599000);
  EXPECT_EQ(row[8], 1);
}

TEST_F(RecordsTest, ClearingTheStageKeepsTheNames) {
  myCF_StageScore s{};
  s.name[0] = 5;
  s.roundPoints[0] = 10;
  s.roundPoints[6] = 4;
  myCF_Record_SetStageScore(3, &s);
  EXPECT_EQ(myCF_Record_SumStageRounds(3), 14);
  myCF_Record_ClearStage();
  myCF_StageScore out{};
  myCF_Record_GetStageScore(3, &out);
  EXPECT_EQ(out.name[0], 5);
  EXPECT_EQ(myCF_Record_SumStageRounds(3), 0);
  EXPECT_EQ(myCF_Record_SumStageRounds(8), 0);  // outside the rows
}

}  // namespace

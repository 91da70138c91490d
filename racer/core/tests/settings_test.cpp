/*
 * Checks the racer's small state modules: the settings block, the race results with the race view,
 * the lap list and the rule tables. Settings and results live in the modules and are copied in and
 * out whole, so their tests start with Settings_Init or Results_Clear. A lap list belongs to the
 * caller, and the rules work from their arguments alone.
 */
#include "racer/core/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SettingsTest, BootValuesAndWholeCopies) {
  Settings_Init();
  Settings s;
  // The fill shows that Settings_Get writes the values itself.
  std::memset(&s, 0x5a, sizeof s);
  Settings_Get(&s);
  const int32_t expected[kSettingsInts] = {5, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 2, 2,
                                           2, 2, 2, 2, 0, 1, 2, 3, 4, 5, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::memcmp(s.ints, expected, sizeof expected), 0);
  for (int i = 0; i < kSettingsInts; ++i) s.ints[i] = 1000 + i;
  Settings_Put(&s);
  Settings back = {};
  Settings_Get(&back);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
  // Play mode is the first integer of the block. Settings_Put stores it without the range test
  // that Settings_SetPlayMode makes, so 1000 gets in here.
  EXPECT_EQ(Settings_GetPlayMode(), 1000);
  // Null is ignored both ways, and the stored block stays as it was.
  Settings_Put(nullptr);
  Settings_Get(nullptr);
  Settings_Get(&back);
  EXPECT_EQ(back.ints[31], 1031);
}

TEST(SettingsTest, PlayModeOutsideZeroToSixIsIgnored) {
  Settings_Init();
  Settings_SetPlayMode(kPlayStage);
  EXPECT_EQ(Settings_GetPlayMode(), kPlayStage);
  for (int bad : {7, -1, 100}) {
    Settings_SetPlayMode(bad);
    EXPECT_EQ(Settings_GetPlayMode(), kPlayStage);
  }
  Settings_SetPlayMode(kPlayOptions);
  EXPECT_EQ(Settings_GetPlayMode(), kPlayOptions);
}

TEST(ResultsTest, RecordsCopyInAndOutWholeAndClear) {
  Results_Clear();
  ResultRecord r;
  // Clearing the whole record also sets any padding, which the memcmp below would compare.
  std::memset(&r, 0, sizeof r);
  r.position = 3;
  r.flags = kResultGoal | kResultLap;
  LapList_Add(&r.lap_list, 61000);
  // Valid indices are 0 to 15; the puts at 16 and -1 must change nothing.
  for (int i : {0, 15}) Results_Put(i, &r);
  Results_Put(16, &r);
  Results_Put(-1, &r);
  ResultRecord out;
  std::memset(&out, 0xee, sizeof out);
  Results_Get(15, &out);
  EXPECT_EQ(std::memcmp(&out, &r, sizeof r), 0);
  std::memset(&out, 0xee, sizeof out);
  Results_Get(16, &out);  // out of range: untouched
  EXPECT_EQ(out.position, int16_t(0xeeee));
  Results_Get(1, &out);
  EXPECT_EQ(out.position, 0);

  const float pos[4] = {1, 2, 3, 4}, vec[4] = {5, 6, 7, 8};
  RaceView_SetCar(15, 9, pos, vec, 0.5f);
  RaceView_SetCar(16, 9, pos, vec, 0.5f);
  RaceView_SetCarCount(6);
  // A negative count is dropped and the 6 stays.
  RaceView_SetCarCount(-2);
  RaceView_SetCourseLength(1234.5f);
  RaceView_SetCamera(vec);
  RaceView view;
  RaceView_Get(&view);
  EXPECT_EQ(view.cars[15].value, 9);
  EXPECT_EQ(view.cars[15].position[3], 4.0f);
  EXPECT_EQ(view.cars[15].vector[0], 5.0f);
  EXPECT_EQ(view.car_count, 6);
  EXPECT_EQ(view.course_length, 1234.5f);
  EXPECT_EQ(view.camera[2], 7.0f);

  Results_Clear();
  Results_Get(0, &out);
  EXPECT_EQ(out.position, 0);
  EXPECT_EQ(out.lap_list.count, 0u);
  // Results_Clear empties the race view along with the records.
  RaceView_Get(&view);
  EXPECT_EQ(view.cars[15].value, 0);
  EXPECT_EQ(view.car_count, 0);
}

class LapListTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(&list, 0, sizeof list); }
  void Add(std::initializer_list<uint32_t> times) {
    for (uint32_t t : times) LapList_Add(&list, t);
  }
  std::vector<uint32_t> Marks() const {
    return std::vector<uint32_t>(list.best, list.best + list.count);
  }
  LapList list;
};

TEST_F(LapListTest, EmptyList) {
  EXPECT_EQ(LapList_Best(&list), 0u);
  EXPECT_EQ(LapList_Last(&list), 0u);
  // The second argument is the start value of the sum, so an empty list returns it unchanged.
  EXPECT_EQ(LapList_Sum(&list, 777), 777u);
}

TEST_F(LapListTest, EqualBestLapsAreBothMarkedUntilAFasterLap) {
  Add({62000, 60500, 61000, 60500});
  EXPECT_EQ(Marks(), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(LapList_Best(&list), 60500u);
  EXPECT_EQ(LapList_Last(&list), 60500u);
  EXPECT_EQ(LapList_Sum(&list, 1000), 1000u + 62000 + 60500 + 61000 + 60500);
  // The new best of 59,999 takes the mark from both laps of 60,500.
  Add({59999});
  EXPECT_EQ(Marks(), (std::vector<uint32_t>{0, 0, 0, 0, 1}));
}

TEST_F(LapListTest, TheHundredthLapIsDropped) {
  for (uint32_t i = 0; i < 99; ++i) LapList_Add(&list, 50000 + i);
  EXPECT_EQ(list.count, 99u);
  uint32_t sum = LapList_Sum(&list, 0);
  // A time of 10 would become the best if it were stored, so the unchanged 50,000 shows that it
  // was dropped.
  LapList_Add(&list, 10);
  EXPECT_EQ(list.count, 99u);
  EXPECT_EQ(LapList_Sum(&list, 0), sum);
  EXPECT_EQ(LapList_Best(&list), 50000u);
  EXPECT_EQ(LapList_Last(&list), 50098u);
  EXPECT_EQ(list.best[0], 1u);
}

TEST_F(LapListTest, SumWrapsAndBestIsUnsigned) {
  Add({0xfffffff0u, 0x20u});
  // 0xfffffff0 + 0x20 wraps past 32 bits to 0x10. Read as signed, the first lap would be -16 and
  // win over 32.
  EXPECT_EQ(LapList_Sum(&list, 0), 0x10u);
  EXPECT_EQ(LapList_Best(&list), 0x20u);
}

TEST_F(LapListTest, ADamagedCountIsTakenAsAtMost99) {
  for (uint32_t i = 0; i < 99; ++i) list.times[i] = 1;
  list.count = 5000;
  // Only the 99 stored times of 1 are added, although the count says 5,000.
  EXPECT_EQ(LapList_Sum(&list, 0), 99u);
  EXPECT_EQ(LapList_Last(&list), 1u);
  LapList_MarkBest(&list);
  EXPECT_EQ(list.best[98], 1u);
  LapList_Add(&list, 3);
  // A list that counts as full takes no lap, and the bad count is left as it is.
  EXPECT_EQ(list.count, 5000u);
}

TEST(RulesTest, CarCounts) {
  const int expected[] = {16, 8, 2, 8, 1, 5, 0};
  for (int mode = 0; mode < kPlayModes; ++mode) EXPECT_EQ(Rules_CarCount(mode), expected[mode]);
  EXPECT_EQ(Rules_CarCount(7), 0);
  EXPECT_EQ(Rules_CarCount(-1), 0);
}

TEST(RulesTest, TimeLimits) {
  struct Case {
    // Three laps of type 0 give 65, 60 and 55 seconds for difficulties 0, 1 and 2, and difficulty
    // 9 counts as 1. More laps can mean less time: type 6 falls from 210 at 14 laps to 165 at 15.
    // The limit stops at 999, even for a lap count whose product would overflow 32 bits.
    int type, laps, difficulty, seconds;
  } cases[] = {
      {0, 3, 2, 55},    {0, 3, 0, 65},    {0, 3, 1, 60},     {2, 19, 1, 60},
      {2, 20, 0, 245},  {0, 20, 2, 235},  {0, 3, 9, 60},     {1, 5, 0, 150},
      {4, 2, 1, 55},    {4, 15, 1, 165},  {4, 80, 1, 999},   {3, 4, 1, 60},
      {3, 0, 1, 55},    {4, 14, 0, 210},  {5, 3, 1, 80},     {6, 2, 1, 30},
      {6, 14, 1, 210},  {6, 15, 1, 165},  {4, 2000000000, 1, 999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rules_TimeLimit(c.type, c.laps, c.difficulty), c.seconds)
        << "type " << c.type << " laps " << c.laps << " difficulty " << c.difficulty;
  }
}

}  // namespace

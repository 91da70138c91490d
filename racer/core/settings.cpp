/*
 * Holds three file-private stores (settings, 16 result records, race view) and changes them only
 * through the functions here. A reset hook zeroes all three; the boot values come from
 * Settings_Init alone, so it has to run after a reset. The lap list functions work on the list the
 * caller passes, usually part of its own copy of a record, which must be put back to take effect.
 * The rule functions depend on nothing but their arguments.
 */
#include "racer/core/settings.h"

#include <cstring>

#include "platform/core/machine.h"

namespace {

Settings g_settings;
ResultRecord g_results[kResultRecords];
RaceView g_view;

constexpr int kCarsByMode[kPlayModes] = {16, 8, 2, 8, 1, 5, 0};
constexpr int kDifficultyTerm[3] = {5, 0, -5};

// The constant is there for its initialiser, which registers the hook during static
// initialisation.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(&g_settings, 0, sizeof g_settings);
  std::memset(g_results, 0, sizeof g_results);
  std::memset(&g_view, 0, sizeof g_view);
});

// The laps a list really holds (a damaged count is taken as at most 99).
uint32_t Count(const LapList* list) {
  return list->count < kLapListMax ? list->count : kLapListMax;
}

void Copy4(float* dest, const float* src) {
  if (src) {
    std::memcpy(dest, src, 4 * sizeof(float));
  } else {
    std::memset(dest, 0, 4 * sizeof(float));
  }
}

}  // namespace

void Settings_Init() {
  static constexpr int32_t kBoot[kSettingsInts] = {
      5, 0, 0, 1,      // play mode, course, laps, difficulty
      0, 0, 1,         // player 0 car, colour, transmission
      0, 1, 1,         // player 1
      1, 0, 0,         // one-car race: time limit on, opponents, start position
      0,               // viewer: cars
      2, 2, 2, 2, 2, 2,  // viewer: control
      0, 1, 2, 3, 4, 5,  // viewer: colours
      1, 1, 1, 1, 1, 1,  // viewer: transmissions
  };
  // The table fills all 32 ints, so nothing of the earlier settings survives. The first int is 5,
  // kPlayAttract.
  std::memcpy(g_settings.ints, kBoot, sizeof kBoot);
}

void Settings_Get(Settings* out) {
  if (out) *out = g_settings;
}

void Settings_Put(const Settings* in) {
  if (in) g_settings = *in;
}

int Settings_GetPlayMode() { return g_settings.ints[kSetPlayMode]; }

void Settings_SetPlayMode(int mode) {
  if (mode >= 0 && mode < kPlayModes) g_settings.ints[kSetPlayMode] = mode;
}

void Results_Get(int i, ResultRecord* out) {
  // The cast turns a negative i into a huge number, so one comparison rejects both ends of the
  // range.
  if (unsigned(i) < kResultRecords && out) *out = g_results[i];
}

void Results_Put(int i, const ResultRecord* in) {
  if (unsigned(i) < kResultRecords && in) g_results[i] = *in;
}

void Results_Clear() {
  std::memset(g_results, 0, sizeof g_results);
  std::memset(&g_view, 0, sizeof g_view);
}

void LapList_Add(LapList* list, uint32_t ms) {
  // This tests the raw count rather than Count(), so a list with a damaged count is left
  // untouched.
  if (list == nullptr || list->count >= kLapListMax) return;
  list->times[list->count++] = ms;
  LapList_MarkBest(list);
}

void LapList_MarkBest(LapList* list) {
  if (list == nullptr) return;
  // All 99 marks go first, because a new fastest lap must also unmark the old one. Times 61000,
  // 60500, 60500 give marks 0, 1, 1.
  std::memset(list->best, 0, sizeof list->best);
  uint32_t n = Count(list);
  if (n == 0) return;
  uint32_t best = LapList_Best(list);
  for (uint32_t i = 0; i < n; ++i) list->best[i] = list->times[i] == best ? 1 : 0;
}

uint32_t LapList_Sum(const LapList* list, uint32_t base) {
  if (list == nullptr) return base;
  uint32_t sum = base;
  for (uint32_t i = 0, n = Count(list); i < n; ++i) sum += list->times[i];
  return sum;
}

uint32_t LapList_Best(const LapList* list) {
  if (list == nullptr) return 0;
  uint32_t n = Count(list);
  if (n == 0) return 0;
  uint32_t best = list->times[0];
  for (uint32_t i = 1; i < n; ++i) {
    if (list->times[i] < best) best = list->times[i];
  }
  return best;
}

uint32_t LapList_Last(const LapList* list) {
  if (list == nullptr) return 0;
  uint32_t n = Count(list);
  return n == 0 ? 0 : list->times[n - 1];
}

void RaceView_Get(RaceView* out) {
  if (out) *out = g_view;
}

void RaceView_SetCar(int i, int value, const float* position, const float* vector, float fvalue) {
  if (unsigned(i) >= kResultRecords) return;
  RaceViewCar& car = g_view.cars[i];
  car.value = value;
  car.fvalue = fvalue;
  Copy4(car.position, position);
  Copy4(car.vector, vector);
}

void RaceView_SetCamera(const float* vector) { Copy4(g_view.camera, vector); }

void RaceView_SetCourseLength(float length) { g_view.course_length = length; }

void RaceView_SetCarCount(int n) {
  if (n >= 0) g_view.car_count = n;
}

int Rules_CarCount(int mode) {
  return mode >= 0 && mode < kPlayModes ? kCarsByMode[mode] : 0;
}

int Rules_TimeLimit(int race_type, int laps, int difficulty) {
  // The course-record and one-car value.
  int64_t value = 15 * int64_t(laps);
  if (laps >= 15) value -= 60;
  if (value > 999) value = 999;
  if (value < -999) value = -999;  // keeps absurd lap counts from overflowing
  int by_laps = int(value);
  int term = difficulty >= 0 && difficulty <= 2 ? kDifficultyTerm[difficulty] : 0;
  switch (race_type) {
    case kPlaySingle:
    case kPlayTwoPlayer:
      // With 3 laps at difficulty 0 this is 60 + 5 = 65; with 20 laps at difficulty 2 it is 240 -
      // 5 = 235.
      return (laps < 20 ? 60 : 240) + term;
    case kPlayStage:
      return 150;
    case kPlayRecordViewer:
    case kPlayOneCar:
      // The floor matters up to 3 laps: 3 laps give 45, raised to 55, while 4 laps give 60.
      return by_laps < 55 ? 55 : by_laps;
    case kPlayAttract:
      return 80;
    default:
      return by_laps;
  }
}

#include "racer/frontend/myCF_Records.h"

#include <cstring>

#include "platform/core/machine.h"

namespace {

constexpr int32_t kPositionOf[kRecordCourses] = {0, 2, 4, 3, 1, 5};
constexpr int32_t kRacePlaces = 24;
constexpr int32_t kLapPlaces = 8;
constexpr uint32_t kRaceStep = 5000;
constexpr uint32_t kLapDefault = 599000;

// The default names (placeholder content: letters of the front-end font, A = glyph 0).
constexpr int8_t kRaceNames[21][3] = {
    {0, 11, 4}, {1, 4, 13}, {2, 0, 17}, {3, 0, 13}, {4, 21, 0}, {5, 14, 23}, {6, 20, 18},
    {7, 0, 11}, {8, 21, 24}, {9, 14, 4}, {10, 8, 12}, {11, 4, 4}, {12, 0, 23}, {13, 8, 2},
    {14, 11, 6}, {15, 0, 12}, {16, 20, 8}, {17, 0, 24}, {18, 0, 12}, {19, 14, 12}, {20, 11, 0},
};
constexpr int8_t kLapNames[8][3] = {
    {25, 4, 15}, {19, 0, 17}, {11, 0, 15}, {5, 0, 18}, {6, 14, 0}, {3, 0, 18}, {17, 4, 3},
    {1, 4, 18},
};

struct Store {
  myCF_RaceRecord race[kRecordCourses][kRaceRecordRows];
  myCF_LapRecord lap[kRecordCourses][kLapRecordRows];
  myCF_StageScore stage[kStageRows];
  bool race_filled;
  bool lap_filled;
};
Store g_store;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { g_store = Store{}; });

void Name(int8_t* dest, const int8_t* src) { std::memcpy(dest, src, 3); }
void Blank(int8_t* dest) { dest[0] = dest[1] = dest[2] = kBlankGlyph; }

void FillRace() {
  std::memset(static_cast<void*>(g_store.race), 0, sizeof g_store.race);
  for (int32_t p = 0; p < kRecordCourses; ++p) {
    const uint32_t base = (p == 2 || p == 5) ? 300000 : 240000;
    myCF_RaceRecord* rows = g_store.race[p];
    Blank(rows[0].name);
    rows[0].car = 1;
    for (int32_t r = 1; r <= kRacePlaces; ++r) {
      if (r <= 21) Name(rows[r].name, kRaceNames[r - 1]);
      else Blank(rows[r].name);
      rows[r].time_ms = base + kRaceStep * uint32_t(r - 1);
      rows[r].car = 1;
    }
  }
  g_store.race_filled = true;
}

void FillLap() {
  for (int32_t p = 0; p < kRecordCourses; ++p) {
    myCF_LapRecord* rows = g_store.lap[p];
    rows[0] = {{kBlankGlyph, kBlankGlyph, kBlankGlyph}, 0, 0};
    for (int32_t r = 1; r <= kLapPlaces; ++r) {
      Name(rows[r].name, kLapNames[r - 1]);
      rows[r].time_ms = kLapDefault;
      rows[r].play_mode = 1;
    }
  }
  g_store.lap_filled = true;
}

myCF_RaceRecord* RaceRows(int32_t course) {
  if (!g_store.race_filled) FillRace();
  const int32_t p = myCF_RecordPosition(course);
  return p < 0 ? nullptr : g_store.race[p];
}

myCF_LapRecord* LapRows(int32_t course) {
  if (!g_store.lap_filled) FillLap();
  const int32_t p = myCF_RecordPosition(course);
  return p < 0 ? nullptr : g_store.lap[p];
}

const myCF_RaceRecord* RaceRow(int32_t course, int32_t row) {
  myCF_RaceRecord* rows = RaceRows(course);
  return rows != nullptr && row >= 0 && row < kRaceRecordRows ? &rows[row] : nullptr;
}

// The first ranked place whose stored time is greater (unsigned), or 0.
template <class Row>
int32_t FindPlace(const Row* rows, int32_t places, uint32_t time_ms) {
  if (rows == nullptr) return 0;
  for (int32_t place = 1; place <= places; ++place)
    if (rows[place].time_ms > time_ms) return place;
  return 0;
}

myCF_StageScore* StageRow(int32_t row) {
  return row >= 0 && row < kStageRows ? &g_store.stage[row] : nullptr;
}

}  // namespace

int32_t myCF_RecordPosition(int32_t course) {
  return course >= 0 && course < kRecordCourses ? kPositionOf[course] : -1;
}

void myCF_Record_InitRaceTable() {
  if (!g_store.race_filled) FillRace();
}

void myCF_Record_InitLapTable() {
  if (!g_store.lap_filled) FillLap();
}

int32_t myCF_Record_FindRaceRank(int32_t course, uint32_t time_ms) {
  return FindPlace(RaceRows(course), kRacePlaces, time_ms);
}

void myCF_Record_InsertRace(int32_t place, int32_t course, uint32_t time_ms, const int8_t* name,
                            int32_t car) {
  myCF_RaceRecord* rows = RaceRows(course);
  if (rows == nullptr || name == nullptr || place < 0 || place > kRacePlaces + 1) return;
  for (int32_t r = kRacePlaces + 1; r > place && place <= kRacePlaces; --r) rows[r] = rows[r - 1];
  Name(rows[place].name, name);
  rows[place].time_ms = time_ms;
  rows[place].car = int8_t(car);
}

int32_t myCF_Record_GetRaceName(int32_t course, int32_t row, int32_t glyph) {
  const myCF_RaceRecord* r = RaceRow(course, row);
  return r != nullptr && glyph >= 0 && glyph < 3 ? r->name[glyph] : 0;
}

int32_t myCF_Record_GetRaceTime(int32_t course, int32_t row) {
  const myCF_RaceRecord* r = RaceRow(course, row);
  return r != nullptr ? int32_t(r->time_ms) : 0;
}

int32_t myCF_Record_GetRaceCar(int32_t course, int32_t row) {
  const myCF_RaceRecord* r = RaceRow(course, row);
  return r != nullptr ? r->car : 0;
}

int32_t myCF_Record_FindLapRank(int32_t course, uint32_t time_ms) {
  return FindPlace(LapRows(course), kLapPlaces, time_ms);
}

void myCF_Record_InsertLap(int32_t place, int32_t course, uint32_t time_ms, const int8_t* name,
                           int32_t play_mode) {
  myCF_LapRecord* rows = LapRows(course);
  if (rows == nullptr || name == nullptr || place < 0 || place > kLapPlaces) return;
  for (int32_t r = kLapPlaces; r > place; --r) rows[r] = rows[r - 1];
  Name(rows[place].name, name);
  rows[place].time_ms = time_ms;
  rows[place].play_mode = play_mode;
}

void myCF_Record_GetLapRow(uint8_t* dest, int32_t course, int32_t row) {
  const myCF_LapRecord* rows = LapRows(course);
  if (dest == nullptr || rows == nullptr || row < 0 || row >= kLapRecordRows) return;
  const myCF_LapRecord& r = rows[row];
  std::memcpy(dest, r.name, 3);
  dest[3] = 0;
  for (int b = 0; b < 4; ++b) {
    dest[4 + b] = uint8_t(r.time_ms >> (8 * b));
    dest[8 + b] = uint8_t(uint32_t(r.play_mode) >> (8 * b));
  }
}

void myCF_Record_ClearStage() {
  for (myCF_StageScore& row : g_store.stage) {
    int8_t name[3];
    Name(name, row.name);
    row = myCF_StageScore{};
    Name(row.name, name);
  }
}

void myCF_Record_GetStageName(int8_t* dest, int32_t row) {
  const myCF_StageScore* s = StageRow(row);
  if (dest != nullptr && s != nullptr) Name(dest, s->name);
}

void myCF_Record_SetStageName(int32_t row, int8_t g0, int8_t g1, int8_t g2) {
  myCF_StageScore* s = StageRow(row);
  if (s == nullptr) return;
  s->name[0] = g0;
  s->name[1] = g1;
  s->name[2] = g2;
}

int32_t myCF_Record_SumStageRounds(int32_t row) {
  const myCF_StageScore* s = StageRow(row);
  if (s == nullptr) return 0;
  int32_t sum = 0;
  for (uint16_t points : s->roundPoints) sum += points;
  return sum;
}

void myCF_Record_GetStageScore(int32_t row, myCF_StageScore* dest) {
  const myCF_StageScore* s = StageRow(row);
  if (dest != nullptr && s != nullptr) *dest = *s;
}

void myCF_Record_SetStageScore(int32_t row, const myCF_StageScore* src) {
  myCF_StageScore* s = StageRow(row);
  if (src != nullptr && s != nullptr) *s = *src;
}

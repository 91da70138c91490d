/*
 * Keeps the race and lap record tables and the eight-row stage standings in one in-memory store.
 * The record tables fill themselves with defaults on first access; a caller finds the place for a
 * time and then inserts it there. Standings go the other way round: StoreStageRace collects times
 * from the players, ComputeStandings derives ranks and points from them, and the getters read the
 * result by race and row. Record tables are addressed by course and mapped to a position, while
 * stage functions take the race position directly.
 */
#include "racer/frontend/myCF_Records.h"

#include <algorithm>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Progress.h"

namespace {

// Maps a course to its table block, for example course 1 to block 2. The values are all different,
// so no two courses share a block.
constexpr int32_t kPositionOf[kRecordCourses] = {0, 2, 4, 3, 1, 5};
// Ranked rows run from 1 to 24. Row 0 and row 25 lie outside the ranking and are not searched.
constexpr int32_t kRacePlaces = 24;
constexpr int32_t kLapPlaces = 8;
constexpr uint32_t kRaceStep = 5000;
// 599 seconds, or 9:59.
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

// Clearing the store also clears the filled flags, so the defaults come back at the next access.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { g_store = Store{}; });

void Name(int8_t* dest, const int8_t* src) { std::memcpy(dest, src, 3); }
void Blank(int8_t* dest) { dest[0] = dest[1] = dest[2] = kBlankGlyph; }

void FillRace() {
  std::memset(static_cast<void*>(g_store.race), 0, sizeof g_store.race);
  for (int32_t p = 0; p < kRecordCourses; ++p) {
    // Positions 2 and 5 start at 300 seconds, the others at 240. Each place adds 5 seconds, so
    // place 24 of a 240-second course holds 240000 + 23 * 5000 = 355000.
    const uint32_t base = (p == 2 || p == 5) ? 300000 : 240000;
    myCF_RaceRecord* rows = g_store.race[p];
    Blank(rows[0].name);
    rows[0].car = 1;
    for (int32_t r = 1; r <= kRacePlaces; ++r) {
      // There are names for 21 of the 24 places; places 22 to 24 get blank glyphs.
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
      // All eight places hold the same time, so on a fresh table a lap below 599000 takes place 1.
      rows[r].time_ms = kLapDefault;
      rows[r].play_mode = 1;
    }
  }
  g_store.lap_filled = true;
}

// Filling on demand means callers need no earlier init call. A course outside the table gives
// null, which the users of the rows test for.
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
  // The comparison is strict, so an equal time ranks behind the one already stored. On a default
  // 240-second table, 240000 gets place 2 and 355000 gets 0, not ranked.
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

// Makes room by moving rows down, then writes the new record. Inserting at place 3 moves rows 3 to
// 24 into 4 to 25, so the former last place ends in the row below the ranking. Place 25 overwrites
// that row and moves nothing.
void myCF_Record_InsertRace(int32_t place, int32_t course, uint32_t time_ms, const int8_t* name,
                            int32_t car) {
  myCF_RaceRecord* rows = RaceRows(course);
  if (rows == nullptr || name == nullptr || place < 0 || place > kRacePlaces + 1) return;
  // Runs from the bottom up; the other direction would copy one row over all those below it.
  for (int32_t r = kRacePlaces + 1; r > place && place <= kRacePlaces; --r) rows[r] = rows[r - 1];
  Name(rows[place].name, name);
  rows[place].time_ms = time_ms;
  rows[place].car = int8_t(car);
}

int32_t myCF_Record_GetRaceName(int32_t course, int32_t row, int32_t glyph) {
  const myCF_RaceRecord* r = RaceRow(course, row);
  // Invalid arguments give 0, which is also the glyph A, so the result alone does not show a
  // failure.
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

// Unlike the race table there is no spare row: the record in place 8 is lost, and inserting at
// place 8 simply replaces it.
void myCF_Record_InsertLap(int32_t place, int32_t course, uint32_t time_ms, const int8_t* name,
                           int32_t play_mode) {
  myCF_LapRecord* rows = LapRows(course);
  if (rows == nullptr || name == nullptr || place < 0 || place > kLapPlaces) return;
  for (int32_t r = kLapPlaces; r > place; --r) rows[r] = rows[r - 1];
  Name(rows[place].name, name);
  rows[place].time_ms = time_ms;
  rows[place].play_mode = play_mode;
}

// Packs a row into 12 bytes: three name glyphs, a zero, then time and play mode as four bytes
// each, lowest byte first. A time of 599000 (0x000923D8) becomes D8 23 09 00. The destination must
// have room for all 12 and is left untouched on a bad course or row.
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
    // The name is set aside because the whole row is reset, and entered names have to outlast the
    // scores.
    Name(name, row.name);
    row = myCF_StageScore{};
    Name(row.name, name);
  }
}

// A bad row leaves dest as it was, so the caller must pass a valid row or fill dest first.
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
  // Replaces the complete row, name included.
  if (src != nullptr && s != nullptr) *s = *src;
}

// ---- Stage standings ---------------------------------------------------------------------------

namespace {

constexpr int32_t kStageRaces = 6;
constexpr int32_t kStageRounds = 7;
// Indexed by place - 1. Tied rows each get the full points of their shared place.
constexpr uint16_t kRacePoints[kStageRows] = {10, 5, 4, 3, 2, 1, 0, 0};

bool RaceIndex(int32_t i) { return i >= 0 && i < kStageRaces; }

// The current round's index into the round arrays (0 outside stage mode or a bad position).
int32_t RoundIndex() {
  // The result is always a valid index, so the round getters need no range test of their own.
  const int32_t r = myCF_Progress_GetRound();
  return r >= 0 && r < kStageRounds ? r : 0;
}

// Reads one field as an integer, or 0 for a bad row. The race index captured by the callers'
// lambdas must be checked before this call, since it is not seen here.
template <class F>
int32_t RowValue(int32_t row, F field) {
  const myCF_StageScore* s = StageRow(row);
  return s ? int32_t(field(*s)) : 0;
}

// Ranks of eight values: plain (1 + the rows strictly better, ties shared), then broken in row
// order (each row's equals after it move down one).
void Rank(const float* value, bool (*better)(float, float), uint8_t* shared, uint8_t* broken) {
  int32_t rank[kStageRows];
  for (int32_t k = 0; k < kStageRows; ++k) {
    rank[k] = 1;
    for (int32_t j = 0; j < kStageRows; ++j)
      if (better(value[j], value[k])) ++rank[k];
    shared[k] = uint8_t(rank[k]);
  }
  // A tie of n rows leaves the next n - 1 ranks unused, so moving later members down one at a time
  // fills that gap and never meets another group. The result is a different rank for each row.
  for (int32_t d = 0; d < kStageRows; ++d) {
    const int32_t at = rank[d];
    for (int32_t e = 0; e < kStageRows; ++e)
      if (e != d && rank[e] == at) ++rank[e];
  }
  for (int32_t k = 0; k < kStageRows; ++k) broken[k] = uint8_t(rank[k]);
}

bool Faster(float a, float b) { return a < b; }
bool MorePoints(float a, float b) { return a > b; }

}  // namespace

// Clears the six races but leaves names and round totals, so it suits the start of a new round.
void myCF_Record_ClearStageRaces() {
  for (myCF_StageScore& s : g_store.stage) {
    for (int32_t i = 0; i < kStageRaces; ++i) {
      s.raceTime[i] = s.bestLap[i] = 0;
      s.points[i] = 0;
      s.timeRank[i] = s.lapRank[i] = s.timeRankBroken[i] = s.lapRankBroken[i] = 0;
    }
  }
}

void myCF_Record_ClearStageRound(int32_t round) {
  if (round < 0 || round >= kStageRounds) return;
  for (myCF_StageScore& s : g_store.stage) {
    s.roundPoints[round] = 0;
    s.roundRank[round] = s.roundRankBroken[round] = 0;
  }
}

int32_t myCF_Record_GetStageTime(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.raceTime[i]; }) : 0;
}
int32_t myCF_Record_GetStageLap(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.bestLap[i]; }) : 0;
}
int32_t myCF_Record_GetStagePoints(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.points[i]; }) : 0;
}
int32_t myCF_Record_GetTimeRank(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.timeRank[i]; }) : 0;
}
int32_t myCF_Record_GetLapRank(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.lapRank[i]; }) : 0;
}
int32_t myCF_Record_GetTimeRankBroken(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.timeRankBroken[i]; })
                      : 0;
}
int32_t myCF_Record_GetLapRankBroken(int32_t i, int32_t row) {
  return RaceIndex(i) ? RowValue(row, [&](const myCF_StageScore& s) { return s.lapRankBroken[i]; })
                      : 0;
}
// Reads the round that is current at the time of the call, so the value changes meaning when the
// progress moves to another round.
int32_t myCF_Record_GetRoundPoints(int32_t row) {
  const int32_t r = RoundIndex();
  return RowValue(row, [&](const myCF_StageScore& s) { return s.roundPoints[r]; });
}
int32_t myCF_Record_GetRoundRankShared(int32_t row) {
  const int32_t r = RoundIndex();
  return RowValue(row, [&](const myCF_StageScore& s) { return s.roundRank[r]; });
}
int32_t myCF_Record_GetRoundRank(int32_t row) {
  const int32_t r = RoundIndex();
  return RowValue(row, [&](const myCF_StageScore& s) { return s.roundRankBroken[r]; });
}

// Selects the players one after another to read their laps, so player 7 is still selected on
// return. The race time adds the lap timer to the finished laps.
void myCF_Record_StoreStageRace(int32_t i) {
  if (!RaceIndex(i)) return;
  for (int32_t k = 0; k < kStageRows; ++k) {
    myCF_SetPlayer(k);
    LapList laps{};
    myCF_GetPlayerLapList(&laps);
    g_store.stage[k].raceTime[i] = int32_t(LapList_Sum(&laps, myCF_GetPlayerLapTimer()));
    g_store.stage[k].bestLap[i] = int32_t(LapList_Best(&laps));
  }
}

// Works everything out again from the stored times of races 0 to p instead of adding to old
// totals, so repeating the call gives the same standings.
void myCF_Record_ComputeStandings(int32_t p) {
  if (!RaceIndex(p)) return;
  myCF_StageScore* rows = g_store.stage;
  const int32_t r = RoundIndex();
  // The time that stands for a missing one: past every real time of races 0..p.
  float missing = 10000.0f;
  for (int32_t k = 0; k < kStageRows; ++k) {
    for (int32_t i = 0; i <= p; ++i) missing = std::max(missing, float(rows[k].raceTime[i]));
    // The added 10 keeps the value strictly above the largest time: a maximum of 400000 found in
    // row 0 ends as 400080, one found in row 7 as 400010.
    missing += 10.0f;
  }
  for (int32_t k = 0; k < kStageRows; ++k) {
    // Covers all six races, not just 0 to p, so ranks and points of races still to come read as 0.
    for (int32_t i = 0; i < kStageRaces; ++i) {
      rows[k].points[i] = 0;
      rows[k].timeRank[i] = rows[k].lapRank[i] = 0;
    }
    rows[k].roundPoints[r] = 0;
    rows[k].roundRank[r] = 0;
  }
  const auto value = [&](int32_t ms) { return ms == 0 ? missing : float(ms); };
  for (int32_t i = 0; i <= p; ++i) {
    float times[kStageRows], laps[kStageRows];
    uint8_t shared[kStageRows], broken[kStageRows];
    for (int32_t k = 0; k < kStageRows; ++k) {
      times[k] = value(rows[k].raceTime[i]);
      laps[k] = value(rows[k].bestLap[i]);
    }
    Rank(times, Faster, shared, broken);
    for (int32_t k = 0; k < kStageRows; ++k) {
      rows[k].timeRank[i] = shared[k];
      rows[k].timeRankBroken[i] = broken[k];
    }
    Rank(laps, Faster, shared, broken);
    for (int32_t k = 0; k < kStageRows; ++k) {
      rows[k].lapRank[i] = shared[k];
      rows[k].lapRankBroken[i] = broken[k];
    }
    for (int32_t k = 0; k < kStageRows; ++k) {
      // The shared rank decides the points: two cars tied for second get 5 each and the next car,
      // ranked fourth, gets 3. A row without a time has a rank too, but no points.
      const int32_t place = rows[k].timeRank[i];
      rows[k].points[i] = rows[k].raceTime[i] == 0 || place < 1 || place > kStageRows
                              ? 0
                              : kRacePoints[place - 1];
      // Adds up over the races of this loop, starting from the zero set above.
      rows[k].roundPoints[r] = uint16_t(rows[k].roundPoints[r] + rows[k].points[i]);
    }
  }
  float totals[kStageRows];
  uint8_t shared[kStageRows], broken[kStageRows];
  for (int32_t k = 0; k < kStageRows; ++k) totals[k] = float(rows[k].roundPoints[r]);
  // Ranked after the loop, when the totals are complete, with the larger value better. Rows with
  // equal totals share a rank, and the broken rank puts the lower row number first.
  Rank(totals, MorePoints, shared, broken);
  for (int32_t k = 0; k < kStageRows; ++k) {
    rows[k].roundRank[r] = shared[k];
    rows[k].roundRankBroken[r] = broken[k];
  }
}

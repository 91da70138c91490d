/*
 * Backs the save image's accessor table with plain arrays, so that save code can be tested without
 * the real stores. Each accessor goes through FakeStores::current, which starts null, so a test
 * must point it at a live object before the table is used. FillStores gives a store a repeatable
 * pattern and SameStores compares two stores, which lets a test check what survives a save and
 * load.
 */
#include "racer/core/tests/card_fixture.h"

namespace racer_card_test {

FakeStores* FakeStores::current = nullptr;

namespace {

FakeStores& S() { return *FakeStores::current; }

// Compares field by field, so padding in the struct plays no part. The lambda takes its arguments
// by reference, which keeps their array type, so sizeof(x) covers the whole array and not a
// pointer.
bool SameScore(const myCF_StageScore& a, const myCF_StageScore& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(x, y, sizeof(x)) == 0; };
  return same(a.name, b.name) && same(a.raceTime, b.raceTime) && same(a.bestLap, b.bestLap) &&
         same(a.points, b.points) && same(a.roundPoints, b.roundPoints) && same(a.timeRank, b.timeRank) &&
         same(a.lapRank, b.lapRank) && same(a.roundRank, b.roundRank) &&
         same(a.timeRankBroken, b.timeRankBroken) && same(a.lapRankBroken, b.lapRankBroken) &&
         same(a.roundRankBroken, b.roundRankBroken);
}

}  // namespace

const SaveImageLinkTable FakeStores::kAccess = {
    [] { return S().options[0]; },
    [] { return S().options[1]; },
    [] { return S().options[2]; },
    [] { return S().options[3]; },
    [] { return S().options[4]; },
    [](int i) { return (i >= 0 && i < 3) ? S().options[5 + i] : 1; },
    [](int item0, int bgm, int se, int l0, int l1, int l2, int vib, int noauto) {
      // The arguments arrive in a different order from the one the getters index by: vibration
      // comes seventh but is stored at 1, and the three levels move to 5, 6 and 7.
      int v[8] = {item0, vib, bgm, se, noauto, l0, l1, l2};
      std::memcpy(S().options, v, sizeof(v));
      S().fixed_flag = 1;
    },
    [](int k, int r, int g) { return int(S().race[k][r].name[g]); },
    [](int k, int r) { return int(S().race[k][r].time); },
    [](int k, int r) { return S().race[k][r].car; },
    [](int place, int k, uint32_t time, const int8_t* name, int car) {
      auto& t = S().race[k];
      if (place < 25) {
        // Shifts from the bottom up so that each row is copied before it is overwritten. For place
        // 23, row 24 moves to 25 and row 23 to 24, and the old row 25 is lost. Place 25 shifts
        // nothing and just replaces the last row.
        for (int r = 25; r > place; --r) t[r] = t[r - 1];
      }
      t[place] = {{name[0], name[1], name[2]}, time, car};
    },
    [](uint8_t* dest, int k, int r) {
      const FakeStores::LapRow& row = S().lap[k][r];
      // The row is packed as name in bytes 0 to 2, time at 4 and mode at 8. Clearing first leaves
      // byte 3 as zero instead of whatever the caller's buffer held.
      std::memset(dest, 0, 12);
      std::memcpy(dest, row.name, 3);
      std::memcpy(dest + 4, &row.time, 4);
      std::memcpy(dest + 8, &row.mode, 4);
    },
    [](int place, int k, uint32_t time, const int8_t* name, int mode) {
      auto& t = S().lap[k];
      // The same insertion over nine rows: the old row 8 drops out, and place 8 replaces it
      // without a shift.
      for (int r = 8; r > place; --r) t[r] = t[r - 1];
      t[place] = {{name[0], name[1], name[2]}, time, mode};
    },
    [](int n, myCF_StageScore* d) { *d = S().stage[n]; },
    [](int n, const myCF_StageScore* s) { S().stage[n] = *s; },
    [] { return S().script_pos; },
    [](int v) { S().script_pos = v; },
    [] { return S().car_limit_shown; },
    [](int v) { S().car_limit_shown = v; },
    [] { return S().car_limit; },
    [](int v) { S().car_limit = v; },
    [] { return S().stage_car; },
    [](int v) { S().stage_car = v; },
    [] { return S().stage_colour; },
    [](int v) { S().stage_colour = v; },
    [] { return S().stage_option; },
    [](int v) { S().stage_option = v; },
};

void FillStores(FakeStores* s, int seed) {
  // Listed in the storage order of options, not the setter's argument order. Seed 4 gives 1, 0, 4,
  // 5, 1, 11, 9, 200; the last two do not depend on the seed.
  const int opt[8] = {seed % 3, seed % 2, seed % 6, (seed + 1) % 6, (seed + 1) % 2, 7 + seed, 9, 200};
  std::memcpy(s->options, opt, sizeof(opt));
  for (int k = 0; k < 6; ++k) {
    for (int r = 0; r < 26; ++r) {
      // Times rise by 5000 a row, and 77 per course keeps the courses apart: course 2, row 3, seed
      // 1 gives 240000 + 15000 + 154 + 1 = 255155.
      s->race[k][r] = {{int8_t((k + r) % 29), int8_t((r * 3 + seed) % 29), int8_t(seed % 29)},
                       uint32_t(240000 + 5000 * r + 77 * k + seed), (r + k + seed) % 5};
    }
    for (int r = 0; r < 9; ++r) {
      s->lap[k][r] = {{int8_t(r), int8_t(k), int8_t((seed + 2) % 29)}, uint32_t(599000 - 1000 * r - k - seed),
                      (r + seed) % 7};
    }
  }
  for (int n = 0; n < 8; ++n) {
    myCF_StageScore& st = s->stage[n];
    // Zeroes whatever the loops below do not set, so nothing from an earlier fill remains.
    st = {};
    st.name[0] = int8_t(n);
    st.name[1] = 26;
    st.name[2] = int8_t((n + seed) % 23);
    for (int i = 0; i < 6; ++i) {
      st.raceTime[i] = 100000 + 1000 * n + i + seed;
      st.bestLap[i] = 30000 + 100 * n + i;
      st.points[i] = uint16_t(n + i);
      st.timeRank[i] = uint8_t(1 + (n + i) % 8);
      st.lapRank[i] = uint8_t(1 + (n + 2 * i) % 8);
      // Ranks stay within 1 to 8. This one runs opposite to timeRank: for n 3 and i 5 that is 1
      // and this is 8, so swapping the two arrays shows up.
      st.timeRankBroken[i] = uint8_t(8 - (n + i) % 8);
      st.lapRankBroken[i] = uint8_t(n + 1);
    }
    for (int i = 0; i < 7; ++i) {
      st.roundPoints[i] = uint16_t(50 * n + i + seed);
      st.roundRank[i] = uint8_t(1 + (n + i) % 8);
      st.roundRankBroken[i] = uint8_t(1 + (n * 3 + i) % 8);
    }
  }
  s->script_pos = (37 + seed) % 120;
  // This value and the next two are consecutive remainders of 5, so they differ from each other
  // for any seed from 0 up, and a mix-up between them is caught.
  s->car_limit_shown = (1 + seed) % 5;
  s->car_limit = (2 + seed) % 5;
  s->stage_car = (3 + seed) % 5;
  s->stage_colour = (5 + seed) % 8;
  s->stage_option = seed % 2;
}

::testing::AssertionResult SameStores(const FakeStores& a, const FakeStores& b) {
  for (int i = 0; i < 8; ++i) {
    if (a.options[i] != b.options[i]) return ::testing::AssertionFailure() << "option " << i;
  }
  for (int k = 0; k < 6; ++k) {
    // Stops before row 25, the one that an insertion pushes entries into last, so its contents may
    // differ.
    for (int r = 0; r < 25; ++r) {
      const auto &x = a.race[k][r], &y = b.race[k][r];
      if (std::memcmp(x.name, y.name, 3) || x.time != y.time || x.car != y.car)
        return ::testing::AssertionFailure() << "race course " << k << " row " << r;
    }
    for (int r = 0; r < 9; ++r) {
      const auto &x = a.lap[k][r], &y = b.lap[k][r];
      if (std::memcmp(x.name, y.name, 3) || x.time != y.time || x.mode != y.mode)
        return ::testing::AssertionFailure() << "lap course " << k << " row " << r;
    }
  }
  for (int n = 0; n < 8; ++n) {
    if (!SameScore(a.stage[n], b.stage[n]))
      return ::testing::AssertionFailure() << "stage row " << n;
  }
  // The six values share one message, so a failure here does not tell which of them differs.
  if (a.script_pos != b.script_pos || a.car_limit_shown != b.car_limit_shown || a.car_limit != b.car_limit ||
      a.stage_car != b.stage_car || a.stage_colour != b.stage_colour || a.stage_option != b.stage_option)
    return ::testing::AssertionFailure() << "progress values";
  return ::testing::AssertionSuccess();
}

}  // namespace racer_card_test

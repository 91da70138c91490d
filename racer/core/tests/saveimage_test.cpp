/*
 * Checks the byte layout of the save image and how packing and unpacking treat its values.
 * SaveData_Pack and SaveData_Unpack reach the game's stores only through the accessors in
 * SaveImageLinks, and here those lead to whichever FakeStores object FakeStores::current points
 * at. The tests therefore pack from one object, change bytes of the image where needed, unpack
 * into another and compare the two. The link table must be complete before either call, as the
 * last test shows.
 */
#include "racer/core/saveimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "racer/core/tests/card_fixture.h"

namespace {

using racer_card_test::FakeStores;
using racer_card_test::FillStores;
using racer_card_test::SameStores;

class SaveImageTest : public ::testing::Test {
 protected:
  void SetUp() override { SaveImageLinks = FakeStores::kAccess; }
  void TearDown() override {
    SaveImageLinks = {};
    FakeStores::current = nullptr;
  }
  std::vector<uint8_t> PackFrom(FakeStores* s) {
    FakeStores::current = s;
    // The buffer starts as 0xCC and not as zeros, so a byte that packing leaves out does not pass
    // for a stored 0.
    std::vector<uint8_t> img(kSaveImageBytes, 0xCC);
    SaveData_Pack(img.data());
    return img;
  }
  void UnpackInto(FakeStores* s, const std::vector<uint8_t>& img) {
    FakeStores::current = s;
    SaveData_Unpack(img.data());
  }
  static uint32_t Word(const std::vector<uint8_t>& img, int at) {
    // Copying the four bytes avoids a misaligned read through a cast pointer.
    uint32_t v;
    std::memcpy(&v, img.data() + at, 4);
    return v;
  }
};

TEST_F(SaveImageTest, PackThenUnpackGivesBackEveryValue) {
  for (int seed : {1, 4}) {
    FakeStores a, b;
    FillStores(&a, seed);
    std::vector<uint8_t> img = PackFrom(&a);
    UnpackInto(&b, img);
    EXPECT_TRUE(SameStores(a, b)) << seed;
    EXPECT_EQ(b.fixed_flag, 1);
    // The module keeps its own copy of the image, which after the round trip must equal the one
    // packed here.
    EXPECT_EQ(0, std::memcmp(SaveImage_Stored(), img.data(), kSaveImageBytes));
  }
}

TEST_F(SaveImageTest, FieldsLieAtTheirOffsets) {
  FakeStores a;
  FillStores(&a, 3);
  std::vector<uint8_t> img = PackFrom(&a);
  const int opt_order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int i : opt_order) EXPECT_EQ(img[size_t(i)], uint8_t(a.options[i])) << "option byte " << i;
  // Race-time row 7 of course 3.
  int race = 0x008 + 300 * 3 + 12 * 7;
  EXPECT_EQ(img[size_t(race)], uint8_t(a.race[3][7].name[0]));
  EXPECT_EQ(img[size_t(race + 2)], uint8_t(a.race[3][7].name[2]));
  EXPECT_EQ(Word(img, race + 4), a.race[3][7].time);
  EXPECT_EQ(int8_t(img[size_t(race + 8)]), a.race[3][7].car);
  // Row 24 is the last stored one; the spare row is not stored.
  int last = 0x008 + 300 * 5 + 12 * 24;
  EXPECT_EQ(Word(img, last + 4), a.race[5][24].time);
  // The table ends where the fastest laps begin: 8 + 6 * 300 = 1,808 = 0x710.
  EXPECT_EQ(last + 12, 0x710);
  // Fastest-lap row 8 of course 5.
  int lap = 0x710 + 108 * 5 + 12 * 8;
  EXPECT_EQ(img[size_t(lap + 1)], uint8_t(a.lap[5][8].name[1]));
  EXPECT_EQ(Word(img, lap + 4), a.lap[5][8].time);
  EXPECT_EQ(int32_t(Word(img, lap + 8)), a.lap[5][8].mode);
  EXPECT_EQ(lap + 12, 0x998);
  // Progress.
  EXPECT_EQ(img[0x998], uint8_t(a.script_pos));
  EXPECT_EQ(int32_t(Word(img, 0xD3C)), a.car_limit_shown);
  EXPECT_EQ(int32_t(Word(img, 0xD40)), a.car_limit);
  EXPECT_EQ(int32_t(Word(img, 0xD44)), a.stage_car);
  EXPECT_EQ(int32_t(Word(img, 0xD48)), a.stage_colour);
  EXPECT_EQ(int32_t(Word(img, 0xD4C)), a.stage_option);
  // Stage row 7.
  int st = 0x99C + 116 * 7;
  const myCF_StageScore& s = a.stage[7];
  EXPECT_EQ(img[size_t(st + 2)], uint8_t(s.name[2]));
  EXPECT_EQ(int32_t(Word(img, st + 0x04)), s.raceTime[0]);
  EXPECT_EQ(int32_t(Word(img, st + 0x1C + 20)), s.bestLap[5]);
  EXPECT_EQ(img[size_t(st + 0x34)], uint8_t(s.points[0]));
  EXPECT_EQ(img[size_t(st + 0x40 + 12)], uint8_t(s.roundPoints[6]));
  EXPECT_EQ(img[size_t(st + 0x4E)], s.timeRank[0]);
  EXPECT_EQ(img[size_t(st + 0x54 + 5)], s.lapRank[5]);
  EXPECT_EQ(img[size_t(st + 0x5A + 6)], s.roundRank[6]);
  EXPECT_EQ(img[size_t(st + 0x61)], s.timeRankBroken[0]);
  EXPECT_EQ(img[size_t(st + 0x67)], s.lapRankBroken[0]);
  EXPECT_EQ(img[size_t(st + 0x6D + 6)], s.roundRankBroken[6]);
  EXPECT_EQ(st + 116, 0xD3C);
}

TEST_F(SaveImageTest, BytesWithoutMeaningDoNotMatter) {
  FakeStores a, clean, dirty;
  FillStores(&a, 2);
  std::vector<uint8_t> img = PackFrom(&a);
  std::vector<uint8_t> noisy = img;
  // These three bytes lie between the one-byte script position and the stage rows.
  for (int i = 0x999; i < 0x99C; ++i) noisy[size_t(i)] = 0xA5;
  for (int k = 0; k < 6; ++k) {
    for (int r = 0; r < 25; ++r) {
      int row = 0x008 + 300 * k + 12 * r;
      // Byte 3 follows the three name bytes and bytes 9 to 11 follow the one-byte car. A lap row
      // has only byte 3 to spare, since its mode fills all of bytes 8 to 11.
      for (int b : {3, 9, 10, 11}) noisy[size_t(row + b)] = 0x5A;
    }
    for (int r = 0; r < 9; ++r) noisy[size_t(0x710 + 108 * k + 12 * r + 3)] = 0x77;
  }
  for (int n = 0; n < 8; ++n) noisy[size_t(0x99C + 116 * n + 3)] = 0xEE;
  UnpackInto(&clean, img);
  UnpackInto(&dirty, noisy);
  EXPECT_TRUE(SameStores(clean, dirty));
  EXPECT_TRUE(SameStores(a, dirty));
}

// A damaged value takes its boot default; values at the edges of their ranges stay.
TEST_F(SaveImageTest, DamagedValuesTakeTheirBootDefaults) {
  // Each case writes one stored value at an offset of a good image and reads back what the stores
  // then hold.
  struct Case {
    const char* what;
    int offset;
    int bytes;
    int32_t stored;
    std::function<int(const FakeStores&)> read;
    int expect;
  };
  auto opt = [](int i) { return [i](const FakeStores& s) { return s.options[i]; }; };
  const int race = 0x008 + 300 * 2 + 12 * 4;  // course 2, row 4
  const int lap0 = 0x710 + 108 * 1;           // course 1, row 0
  const int lap3 = lap0 + 12 * 3;
  const int stage = 0x99C + 116 * 6;
  // One bad glyph resets the whole name to 28, so the cases damage one letter and read another: 29
  // in the second letter gives 28 * 100 + 28 = 2828. Glyph and car bytes are signed, so 0xF0 is
  // -16 and 0xFF is -1, both below the range. The default for a lap mode depends on the row: 0 in
  // row 0, but 1 in row 3. Option 5 has no such limit here and keeps 250.
  const Case cases[] = {
      {"item 0", 0, 1, 3, opt(0), 1},
      {"item 0 edge", 0, 1, 2, opt(0), 2},
      {"vibration", 1, 1, 2, opt(1), 1},
      {"music volume 6", 2, 1, 6, opt(2), 3},
      {"music volume edge", 2, 1, 5, opt(2), 5},
      {"effect volume", 3, 1, 200, opt(3), 3},
      {"no-autosave", 4, 1, 2, opt(4), 0},
      {"level kept", 5, 1, 250, opt(5), 250},
      {"script position 120", 0x998, 1, 120, [](const FakeStores& s) { return s.script_pos; }, 0},
      {"script position edge", 0x998, 1, 119, [](const FakeStores& s) { return s.script_pos; }, 119},
      {"car limit shown", 0xD3C, 4, -1, [](const FakeStores& s) { return s.car_limit_shown; }, 0},
      {"car limit", 0xD40, 4, 5, [](const FakeStores& s) { return s.car_limit; }, 0},
      {"car limit edge", 0xD40, 4, 4, [](const FakeStores& s) { return s.car_limit; }, 4},
      {"stage car", 0xD44, 4, 0x10000, [](const FakeStores& s) { return s.stage_car; }, 0},
      {"stage colour", 0xD48, 4, 8, [](const FakeStores& s) { return s.stage_colour; }, 0},
      {"stage colour edge", 0xD48, 4, 7, [](const FakeStores& s) { return s.stage_colour; }, 7},
      {"stage option", 0xD4C, 4, 2, [](const FakeStores& s) { return s.stage_option; }, 0},
      {"race name glyph", race + 1, 1, 29, [](const FakeStores& s) { return s.race[2][4].name[0] * 100 + s.race[2][4].name[1]; }, 2828},
      {"race name glyph negative", race, 1, 0xF0, [](const FakeStores& s) { return s.race[2][4].name[2]; }, 28},
      {"race name edge", race, 1, 28, [](const FakeStores& s) { return s.race[2][4].name[0]; }, 28},
      {"race car", race + 8, 1, 5, [](const FakeStores& s) { return s.race[2][4].car; }, 1},
      {"race car negative", race + 8, 1, 0xFF, [](const FakeStores& s) { return s.race[2][4].car; }, 1},
      {"lap mode row 0", lap0 + 8, 4, 7, [](const FakeStores& s) { return s.lap[1][0].mode; }, 0},
      {"lap mode row 3", lap3 + 8, 4, -2, [](const FakeStores& s) { return s.lap[1][3].mode; }, 1},
      {"lap mode edge", lap3 + 8, 4, 6, [](const FakeStores& s) { return s.lap[1][3].mode; }, 6},
      {"lap name glyph", lap3 + 2, 1, 100, [](const FakeStores& s) { return s.lap[1][3].name[1]; }, 28},
      {"stage name glyph", stage + 1, 1, 0x80, [](const FakeStores& s) { return s.stage[6].name[0]; }, 28},
  };
  FakeStores a;
  FillStores(&a, 1);
  std::vector<uint8_t> img = PackFrom(&a);
  for (const Case& c : cases) {
    // A new copy for each case keeps the damage to a single value.
    std::vector<uint8_t> bad = img;
    if (c.bytes == 1) {
      bad[size_t(c.offset)] = uint8_t(c.stored);
    } else {
      std::memcpy(bad.data() + c.offset, &c.stored, 4);
    }
    FakeStores b;
    UnpackInto(&b, bad);
    EXPECT_EQ(c.read(b), c.expect) << c.what;
  }
}

// A missing accessor stops the packing and the unpacking, naming the first empty field.
TEST_F(SaveImageTest, PackingOrUnpackingWithAnAccessorMissingHaltsNamingIt) {
  // The stage option case empties a setter, yet packing must halt on it as well: both directions
  // need the whole table, not just the accessors they would call. The messages are regular
  // expressions, so their dots are escaped.
  const struct {
    const char* what;
    void (*empty)(SaveImageLinkTable*);
    const char* message;
  } cases[] = {
      {"no table", [](SaveImageLinkTable* t) { *t = {}; },
       "wiring: SaveImageLinks\\.option_get_item0 is empty"},
      {"stage rows", [](SaveImageLinkTable* t) { t->record_get_stage_score = nullptr; },
       "wiring: SaveImageLinks\\.record_get_stage_score is empty"},
      {"stage option", [](SaveImageLinkTable* t) { t->progress_set_stage_option = nullptr; },
       "wiring: SaveImageLinks\\.progress_set_stage_option is empty"},
  };
  static FakeStores stores;
  FillStores(&stores, 2);
  FakeStores::current = &stores;
  for (const auto& c : cases) {
    SaveImageLinks = FakeStores::kAccess;
    c.empty(&SaveImageLinks);
    std::vector<uint8_t> img(kSaveImageBytes, 0xCC);
    // EXPECT_EXIT runs the call in a child process, so the halt does not end the test program and
    // the next case can follow.
    EXPECT_EXIT(SaveData_Pack(img.data()), testing::ExitedWithCode(platform::kHaltExitCode),
                c.message)
        << c.what;
    EXPECT_EXIT(SaveData_Unpack(img.data()), testing::ExitedWithCode(platform::kHaltExitCode),
                c.message)
        << c.what;
  }
}

}  // namespace

// The save record: defaults, the byte-sum checksum, and the repair of out-of-range settings.
#include <gtest/gtest.h>

#include <cstring>

#include "shooter/frontend/saverecord.h"

namespace {

// Each test rebuilds the global record, because some tests overwrite it, one of them with 0xff in
// all its bytes.
class SaveRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared first because the checksum also counts reserved bytes, so anything an earlier test
    // left there would shift the expected total.
    std::memset(&GameSave, 0, sizeof GameSave);
    InitSaveDefaults();
    // A fixed in-range frequency keeps the checksum total known and lets RepairSettings return 0
    // for an unspoilt record.
    GameSave.settings.frequency = 1;
  }
};

TEST_F(SaveRecordTest, DefaultsFillEveryTableAndTheSettings) {
  const uint32_t scores[7] = {12000, 10000, 8000, 6000, 4000, 2000, 1000};
  const char* names[7] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU"};
  for (int t = 0; t < kRankingTables; ++t) {
    for (int j = 0; j < kRankingRows; ++j) {
      const RankingRow& row = GameSave.rankings[t][j];
      EXPECT_EQ(row.score, scores[j]);
      EXPECT_EQ(std::string(row.name, 3), names[j]);
      EXPECT_EQ(row.name[3], 0);
      EXPECT_EQ(row.round, j < 3 ? 1 : 0);
    }
  }
  const auto* b = reinterpret_cast<const uint8_t*>(&GameSave);
  // Reads by byte offset, so a field that moves within the record is noticed even when its named
  // value is still right.
  auto word = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
  };
  EXPECT_EQ(word(0x0fc), 3u);
  EXPECT_EQ(word(0x100), 1u);
  EXPECT_EQ(b[0x108], 1);  // inflation ON
  EXPECT_EQ(word(0x128), 0x87fu);
  EXPECT_EQ(word(0x134), 0xfff1u);
  EXPECT_EQ(word(0x138), 1u);
  EXPECT_EQ(word(0x13c), 0u);
}

TEST_F(SaveRecordTest, DefaultChecksumIs8912AndEveryByteCounts) {
  // Each ranking table adds 2758: 1180 from the score bytes (12000 is 0x2ee0, giving 0x2e + 0xe0 =
  // 270), 1575 from the letters A to U and 3 from the rounds.
  EXPECT_EQ(SaveChecksum(), 8912u);
  // The reserved bytes and words are summed too; the checksum word is not.
  for (size_t at : {size_t(0x00), size_t(0x10a), size_t(0x11c), size_t(0x13f)}) {
    GameSaveRecord copy = GameSave;
    // None of these bytes holds 0xff, which would wrap to 0 and lower the sum by 255 instead of
    // raising it by 1.
    reinterpret_cast<uint8_t*>(&copy)[at] += 1;
    EXPECT_EQ(SaveChecksumOf(copy), 8913u) << at;
  }
  GameSave.checksum = 12345;
  EXPECT_EQ(SaveChecksum(), 8912u);
  // The largest sum does not wrap.
  std::memset(&GameSave, 0xff, sizeof GameSave);
  // This is 81600, above 65535; a 16-bit total would come out as 16064.
  EXPECT_EQ(SaveChecksum(), 320u * 255u);
}

TEST_F(SaveRecordTest, RepairGivesOutOfRangeSettingsTheirDefaults) {
  struct Case {
    const char* what;
    void (*spoil)(GameSettings&);
    void (*check)(const GameSettings&);
  } cases[] = {
      {"lives 0", [](GameSettings& s) { s.lives = 0; }, [](const GameSettings& s) { EXPECT_EQ(s.lives, 3u); }},
      {"lives 6", [](GameSettings& s) { s.lives = 6; }, [](const GameSettings& s) { EXPECT_EQ(s.lives, 3u); }},
      {"level 3", [](GameSettings& s) { s.level = 3; }, [](const GameSettings& s) { EXPECT_EQ(s.level, 1u); }},
      {"layout 2", [](GameSettings& s) { s.buttonLayout = 2; },
       [](const GameSettings& s) { EXPECT_EQ(s.buttonLayout, 0); }},
      {"country 9", [](GameSettings& s) { s.country = 9; }, [](const GameSettings& s) { EXPECT_EQ(s.country, 0); }},
      {"inflation 5", [](GameSettings& s) { s.inflation = 5; },
       [](const GameSettings& s) { EXPECT_EQ(s.inflation, 1); }},
      {"frequency 7", [](GameSettings& s) { s.frequency = 7; },
       [](const GameSettings& s) { EXPECT_EQ(s.frequency, 1u); }},
  };
  for (const Case& c : cases) {
    // A new copy per case leaves one bad field at a time, so the result 1 comes from that field.
    GameSaveRecord r = GameSave;
    c.spoil(r.settings);
    EXPECT_EQ(RepairSettings(&r), 1) << c.what;
    c.check(r.settings);
  }
  // In-range values and the reserved words stay as they are.
  GameSaveRecord r = GameSave;
  // 5 is the highest accepted count, as 6 is rejected above; level 0 differs from its default of
  // 1, so a repair that reset everything would be caught.
  r.settings.lives = 5;
  r.settings.level = 0;
  r.settings.country = 1;
  r.settings.reserved1[3] = 0xdeadbeef;  // the word at 0x11c
  EXPECT_EQ(RepairSettings(&r), 0);
  EXPECT_EQ(r.settings.lives, 5u);
  EXPECT_EQ(r.settings.level, 0u);
  EXPECT_EQ(r.settings.reserved1[3], 0xdeadbeefu);
}

}  // namespace

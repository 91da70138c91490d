/*
 * Runs the card writers on a scratch host directory, then reopens that directory through the card
 * store and checks what the store reports. The fixture hands each test a path that does not exist
 * yet, so a writer starts from a missing card unless the test puts something there first. Where a
 * card must be opened a second time, the test closes its own handle before the writer runs again.
 */
#include "tools/savecard/savecard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/card/store.h"
#include "shared/card_icons/save_icons.h"

namespace {

namespace fs = std::filesystem;

class SaveCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart. Tests within one process
    // share the path, which is why it is cleared both before and after each test.
    dir_ = fs::temp_directory_path() / ("savecard_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SaveCardTest, TheSetIsWrittenInTheGamesOrderWithTheRecordAndItsChecksum) {
  std::string error;
  const GameSaveRecord record = savecard::SampleRecord();
  ASSERT_TRUE(savecard::WriteSaveCard(dir_.string(), record, &error)) << error;

  auto c = card::Card::Open(dir_.string());
  ASSERT_TRUE(c);
  std::vector<card::Entry> list;
  ASSERT_EQ(c->List("/DUDOVA-20417", "*", &list), card::Status::kOk);
  std::vector<std::pair<std::string, uint32_t>> files;
  // Directories in the listing are skipped. Comparing vectors makes the order count as well as the
  // names and sizes.
  for (const card::Entry& e : list)
    if (!e.directory) files.emplace_back(e.name, e.size);
  EXPECT_EQ(files, (std::vector<std::pair<std::string, uint32_t>>{
                       {"orin.ico", kIconModelSize}, {"DUDOVA-20417", 0},
                       {"telvoda", kSaveRecordSize}, {"icon.sys", kIconSysSize}}));

  GameSaveRecord back{};
  uint32_t got = 0;
  ASSERT_EQ(c->Read("/DUDOVA-20417/telvoda", 0, kSaveRecordSize, &back, &got), card::Status::kOk);
  EXPECT_EQ(got, kSaveRecordSize);
  EXPECT_EQ(back.checksum, SaveChecksumOf(back));
  EXPECT_EQ(back.rankings[0][0].score, 50000u);
  EXPECT_STREQ(back.rankings[0][0].name, "SAV");
  EXPECT_EQ(back.settings.lives, 5u);
  EXPECT_EQ(RepairSettings(&back), 0) << "every setting of the sample lies in its range";
}

TEST_F(SaveCardTest, WritingAgainLeavesExactlyTheNewRecord) {
  std::string error;
  {
    // The inner scope drops this handle before the writer opens the same directory.
    auto c = card::Card::Open(dir_.string());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->MakeDirectory("/DUDOVA-20417"), card::Status::kOk);
    ASSERT_EQ(c->CreateFile("/DUDOVA-20417/telvoda"), card::Status::kOk);
    // At 1000 bytes the old file is longer than the record, so a writer that merely overwrote from
    // offset 0 would leave the size at 1000 and fail below.
    std::vector<uint8_t> longer(1000, 0xee);
    ASSERT_EQ(c->Write("/DUDOVA-20417/telvoda", 0, longer.data(), uint32_t(longer.size())),
              card::Status::kOk);
  }
  ASSERT_TRUE(savecard::WriteSaveCard(dir_.string(), savecard::SampleRecord(), &error)) << error;
  auto c = card::Card::Open(dir_.string());
  card::Entry e;
  ASSERT_EQ(c->Stat("/DUDOVA-20417/telvoda", &e), card::Status::kOk);
  EXPECT_EQ(e.size, kSaveRecordSize);
}

TEST_F(SaveCardTest, ACardThatCannotBeMadeIsReported) {
  std::string error;
  fs::create_directories(dir_);
  // A path below a plain file cannot become a directory, whatever rights the test runs with.
  const fs::path file = dir_ / "plain-file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
  EXPECT_FALSE(savecard::WriteSaveCard((file / "card").string(), savecard::SampleRecord(), &error));
  EXPECT_NE(error.find("cannot"), std::string::npos) << error;
}

TEST_F(SaveCardTest, AFullCardLeavesTheGivenClustersAndRefusesTooFewLeft) {
  std::string error;
  ASSERT_TRUE(savecard::WriteFullCard(dir_.string(), savecard::kFullCardFreeClusters, &error)) << error;
  {
    std::unique_ptr<card::Card> c = card::Card::Open(dir_.string());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FreeClusters(), savecard::kFullCardFreeClusters);
  }
  // Once full, the card cannot be filled to leave more room.
  EXPECT_FALSE(savecard::WriteFullCard(dir_.string(), 500, &error));
  // The card has 96 clusters left, fewer than the 500 asked for.
  EXPECT_FALSE(error.empty());
}

}  // namespace

// The GS memory manager: placement, alignment, reuse of freed gaps, exhaustion, and the image
// size rule.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dav/gs_memory.h"

namespace {

class GsMemoryTest : public ::testing::Test {
 protected:
  // Each test starts with the whole of GS memory as one free range.
  void SetUp() override { ASSERT_EQ(dav::StartGsMemory(0, dav::kGsWords), 0); }
};

TEST_F(GsMemoryTest, BlocksArePlacedFirstFitAtTheirAlignment) {
  // The arguments are the alignment and then the size, both in words.
  dav::GsBlock* a = dav::GsAlloc(64, 64);
  dav::GsBlock* b = dav::GsAlloc(2048, 2048);  // skips to the next page
  dav::GsBlock* c = dav::GsAlloc(64, 128);     // fills the gap after a
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->word, 0u);
  EXPECT_EQ(b->word, 2048u);
  // Word 64 is the first free one, and the 128 words end at 192, well before b at 2048.
  EXPECT_EQ(c->word, 64u);
  EXPECT_EQ(dav::GsBlockCount(), 3u);
  // The free count is a sum, so it includes the gap from 192 to 2048 as well as the space behind
  // b.
  EXPECT_EQ(dav::GsFreeWords(), dav::kGsWords - 64 - 2048 - 128);
}

TEST_F(GsMemoryTest, AFreedGapIsUsedAgain) {
  dav::GsBlock* a = dav::GsAlloc(2048, 2048);
  dav::GsBlock* b = dav::GsAlloc(2048, 2048);
  ASSERT_TRUE(a && b);
  dav::GsFree(a);
  dav::GsBlock* c = dav::GsAlloc(2048, 2048);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->word, 0u);
  EXPECT_EQ(b->word, 2048u);
}

TEST_F(GsMemoryTest, FullMemoryRefusesAndBadRequestsAreRefused) {
  std::vector<dav::GsBlock*> pages;
  // Page-sized blocks at page alignment leave no gaps, so this takes every word.
  for (uint32_t i = 0; i < dav::kGsWords / 2048; ++i) pages.push_back(dav::GsAlloc(2048, 2048));
  for (dav::GsBlock* p : pages) ASSERT_NE(p, nullptr);
  EXPECT_EQ(dav::GsAlloc(64, 64), nullptr);
  EXPECT_EQ(dav::GsFreeWords(), 0u);
  dav::GsFree(pages[5]);
  EXPECT_EQ(dav::GsAlloc(64, 4096), nullptr);  // one page free, two asked
  EXPECT_EQ(dav::GsAlloc(3, 64), nullptr);     // not a power of two
  EXPECT_EQ(dav::GsAlloc(64, 0), nullptr);
  dav::GsBlock* again = dav::GsAlloc(64, 2048);
  ASSERT_NE(again, nullptr);
  // The hole left by page 5 is the only place that can serve the request.
  EXPECT_EQ(again->word, 5u * 2048);
}

TEST_F(GsMemoryTest, TheRangeGivenAtTheStartIsRespected) {
  ASSERT_EQ(dav::StartGsMemory(0x1000, 0x2000), 0);
  // Takes the range from 0x1000 to 0x3000 whole, so the next request fails although GS memory goes
  // on behind it.
  dav::GsBlock* a = dav::GsAlloc(2048, 0x2000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->word, 0x1000u);
  EXPECT_EQ(dav::GsAlloc(64, 64), nullptr);
  // Starts 64 words before the end and asks for 128, so it passes the end by 64.
  EXPECT_EQ(dav::StartGsMemory(dav::kGsWords - 64, 128), 1);
  EXPECT_EQ(dav::StartGsMemory(0, 0), 1);
}

TEST_F(GsMemoryTest, FreeingAnUnknownDescriptorStopsTheMachine) {
  // The values are plausible, but the descriptor is a local object: being handed out is what
  // counts, not the contents.
  dav::GsBlock fake{0, 64, 64};
  EXPECT_DEATH(dav::GsFree(&fake), "did not hand out");
}

struct SizeCase {
  uint32_t width, height;
  int32_t psm;
  uint32_t words;
};

// Sizes round up to whole pages of 2048 words in both directions. A PSMCT32 page is 64 by 32
// pixels, so a width of 65 needs two pages, and 640 by 224 needs 10 times 7. An empty image or an
// unknown format gives 0.
TEST(GsImageWords, WholePagesOfTheFormat) {
  const SizeCase cases[] = {
      {32, 32, 0x00, 2048},        // PSMCT32 one page
      {64, 32, 0x00, 2048},
      {65, 32, 0x00, 4096},
      {640, 224, 0x01, 10 * 7 * 2048},
      {64, 64, 0x02, 2048},        // PSMCT16
      {64, 65, 0x0a, 4096},        // PSMCT16S
      {256, 256, 0x13, 8 * 2048},  // PSMT8 2 x 4 pages
      {128, 128, 0x14, 2048},      // PSMT4
      {129, 128, 0x14, 4096},
      {16, 16, 0x1b, 2048},        // PSMT8H
      {8, 2, 0x24, 2048},          // PSMT4HL
      {64, 33, 0x2c, 4096},        // PSMT4HH
      {320, 448, 0x30, 5 * 14 * 2048},
      {320, 448, 0x31, 5 * 14 * 2048},
      {320, 448, 0x32, 5 * 7 * 2048},
      {320, 448, 0x3a, 5 * 7 * 2048},
      {0, 32, 0x00, 0},
      {32, 32, 0x03, 0},           // no such format
      {32, 32, 0x12, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " psm " << c.psm);
    EXPECT_EQ(dav::GsImageWords(c.width, c.height, c.psm), c.words);
  }
}

}  // namespace

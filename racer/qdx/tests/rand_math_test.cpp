// The random generator against the standard library's MT19937, the sine table, the scratchpad.
#include <bit>
#include <cmath>
#include <random>

#include "racer/qdx/tests/qdx_fixture.h"

namespace qdxtest {
namespace {

// Compares the library's generator draw by draw with std::mt19937, then checks the sine table, the
// scratchpad's starting state and the start-up message. The generator is shared global state, so
// the tests that need a known stream seed or reset it themselves, while the first one relies on
// the seed start-up leaves. The comparisons run past 624 draws so that regenerated words are
// covered too.
TEST_F(QdxTest, StartUpSeedGivesTheReferenceSequence) {
  std::mt19937 ref(0x5963);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(QdxRand_Next(), ref()) << "draw " << i;
}

TEST_F(QdxTest, Next31IsTheSameStreamShifted) {
  QdxRand_Seed(5489);
  std::mt19937 ref(5489);
  for (int i = 0; i < 1500; ++i) {
    // Mixing the two calls shows that Next31 uses up exactly one word: if it took more or fewer,
    // the following draws would no longer match.
    if (i % 3 == 0) {
      ASSERT_EQ(QdxRand_Next31(), int32_t(ref() >> 1)) << "draw " << i;
    } else {
      ASSERT_EQ(QdxRand_Next(), ref()) << "draw " << i;
    }
  }
}

TEST_F(QdxTest, RegenerationFallsOnThe625thDraw) {
  QdxRand_Seed(1);
  for (int i = 0; i < 623; ++i) QdxRand_Next();
  EXPECT_EQ(QdxRand.next, &QdxRand.state[623]);
  QdxRand_Next();  // the 624th uses word 623
  EXPECT_EQ(QdxRand.next, &QdxRand.state[624]);
  // `left` is one more than the number of unread words, so 1 means the block is used up and `next`
  // stands one past its end.
  EXPECT_EQ(QdxRand.left, 1);
  QdxRand_Next();  // the 625th regenerates first
  EXPECT_EQ(QdxRand.left, 624);
  EXPECT_EQ(QdxRand.next, &QdxRand.state[1]);
}

TEST_F(QdxTest, AnUnseededGeneratorSeedsWith5489) {
  // Clears the words and the `next` pointer, so the first draw has to seed before it can read
  // anything.
  QdxRand = QdxRandState{{}, nullptr, 1, 0};
  std::mt19937 ref(5489);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(QdxRand_Next(), ref());
}

TEST_F(QdxTest, SineTableAtChosenSteps) {
  struct Step {
    int32_t step;
    float sin, cos;
  };
  const Step steps[] = {
      {0, 0.0f, 1.0f},       {256, 1.0f, 0.0f},     {512, 0.0f, -1.0f},   {768, -1.0f, 0.0f},
      {128, 0.70710678f, 0.70710678f}, {1024, 0.0f, 1.0f}, {-256, -1.0f, 0.0f},
      {1024 + 256, 1.0f, 0.0f}, {-1, -0.00613588f, 0.99998118f}, {85, 0.49822766f, 0.86704624f},
  };
  for (const Step& s : steps) {
    EXPECT_NEAR(QdxMath_Sin(s.step), s.sin, 2e-6) << s.step;
    EXPECT_NEAR(QdxMath_Cos(s.step), s.cos, 2e-6) << s.step;
  }
  // Exactly as the table is built: single precision throughout, pi as 0x40490FDB.
  const float pi_f = std::bit_cast<float>(0x40490FDBu);
  for (int32_t i = 0; i < kQdxSinSteps; ++i) {
    ASSERT_EQ(QdxSinTable[i], std::sin(pi_f * (float(i) / 512.0f))) << i;
  }
  // Negative steps wrap by a full turn of 1024, so -256 reads entry 768; cosine reads a quarter
  // turn ahead, so 768 + 256 wraps to entry 0.
  EXPECT_EQ(QdxMath_Sin(-256), QdxSinTable[768]);
  EXPECT_EQ(QdxMath_Cos(768), QdxSinTable[0]);
  EXPECT_EQ(QdxMath_Sin(256), 1.0f);
}

TEST_F(QdxTest, ScratchpadBudgetAndChannels) {
  EXPECT_EQ(QdxSpr.used, 0);
  EXPECT_EQ(QdxSpr.capacity, 0x4000);
  ASSERT_NE(QdxSprToChannel, nullptr);
  ASSERT_NE(QdxSprFromChannel, nullptr);
  EXPECT_EQ(QdxSprToChannel->id, 9);
  EXPECT_EQ(QdxSprFromChannel->id, 8);
  EXPECT_EQ(ee::AddrOf(QdxSpr_Base()), ee::kScratchBase);
}

TEST_F(QdxTest, StartUpAnnouncesItself) {
  platform::ClearConsoleLog();
  QdxCore_Init();
  EXPECT_EQ(platform::ConsoleLog(), "QDX Core Library [2003/09/09 - Release 01] Initialized.\n");
}

}  // namespace
}  // namespace qdxtest

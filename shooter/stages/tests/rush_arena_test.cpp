// The boss rush's arena (set B) from the stage's sample-disc models: the load recolours the first
// four models of arena rows 1 and 2, and the pulse moves the two rows' colours in opposite
// directions between their bounds, turning every 60 pulses. The colour words are read back
// from the models the renderer sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/links.h"
#include "shooter/core/base/heap.h"
#include "shooter/stages/boss_rush.h"
#include "shooter/stages/model_colours.h"
#include "shooter/stages/stage_blocks.h"
#include "shooter/stages/stage_models.h"
#include "shooter/stages/tests/stage_pack_models.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace {

constexpr int kArena1Table = 4, kArena2Table = 5, kArena3Table = 6;

class RushArena : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    block_ = stagetest::LoadStageModels(kBossRushStage);
    RushPulseRising = 1;
    RushPulseCount = 0;
  }
  void TearDown() override {
    MyFree(block_);
    Scene::TearDown();
  }
  // The distinct colour words of model `entry` of table `table`.
  static std::vector<uint32_t> Colours(int table, int entry) {
    std::vector<uint32_t> out;
    ForEachVertexColour(StageModels(kBossRushStage, table)[entry], [](uint32_t* c, void* v) {
      auto& list = *static_cast<std::vector<uint32_t>*>(v);
      if (list.empty() || list.back() != *c) list.push_back(*c);
    }, &out);
    return out;
  }
  void* block_ = nullptr;
};

uint32_t Rgb(int r, int g, int b) { return 0x80u << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r); }

TEST_F(RushArena, TheLoadRecoloursTheFirstFourModelsOfTheFirstTwoRows) {
  const std::vector<uint32_t> before5 = Colours(kArena1Table, 4), before3 = Colours(kArena3Table, 0);
  ASSERT_FALSE(before5.empty());
  RecolourArena08();
  for (int i = 0; i < kArenaPulseModels; ++i) {
    EXPECT_EQ(Colours(kArena1Table, i), std::vector<uint32_t>{kArenaRow1Colour}) << "row 1 model " << i;
    EXPECT_EQ(Colours(kArena2Table, i), std::vector<uint32_t>{kArenaRow2Colour}) << "row 2 model " << i;
  }
  EXPECT_EQ(Colours(kArena1Table, 4), before5) << "the fifth model keeps its colours";
  EXPECT_EQ(Colours(kArena3Table, 0), before3) << "row 3 keeps its colours";
}

TEST_F(RushArena, ThePulseMovesTheRowsApartBetweenTheirBoundsAndTurnsEverySixtyPulses) {
  RecolourArena08();
  struct Case {
    int pulses;        // pulses run so far
    uint32_t row1, row2;
  };
  // Row 1 starts at its low bounds (60, 50, 80) and rises, row 2 above its high bounds falls;
  // each step is truncated: +1.5 gives +1 on whole numbers, -1.5 gives -2.
  const Case cases[] = {
      {1, Rgb(61, 51, 81), Rgb(125, 120, 126)},
      {2, Rgb(62, 52, 82), Rgb(123, 118, 125)},
      {60, Rgb(107, 102, 112), Rgb(60, 50, 80)},   // both at their bounds
      {61, Rgb(105, 100, 111), Rgb(61, 51, 81)},   // turned: row 1 falls, row 2 rises
  };
  int run = 0;
  for (const Case& c : cases) {
    for (; run < c.pulses; ++run) PulseArena08();
    EXPECT_EQ(Colours(kArena1Table, 0), std::vector<uint32_t>{c.row1}) << "after " << c.pulses;
    EXPECT_EQ(Colours(kArena2Table, 3), std::vector<uint32_t>{c.row2}) << "after " << c.pulses;
  }
  EXPECT_EQ(RushPulseRising, 0);
}

}  // namespace

// Each stage-clear scene drawn from its stage's sample-disc models through the render library
// and read back: the sky fills the top of the screen in the scene's colour, the ground tiles
// cover the bottom, and an obstacle placed ahead of the ship shows where the ground was.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/data/clear_scene_data.h"
#include "shooter/stages/clear_scenes.h"
#include "shooter/stages/stage_clear.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "shooter/stages/tests/clear_test_links.h"
#include "shooter/stages/tests/stage_pack_models.h"

namespace {

constexpr int kWidth = 640, kBottom = 223;

class ClearSceneDraw : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    cleartest::QuietClearLinks();
    FrameRate = 60;
    Ship.engine = 0;
    GamePads[0] = {};
  }
  void TearDown() override {
    Unload();
    Scene::TearDown();
  }
  void Unload() {
    if (stage_ >= 0) StageModelBlock[stage_] = nullptr;
    MyFree(block_);
    block_ = nullptr;
    stage_ = -1;
  }
  // The stage's model entry in memory, bound and prepared; the scene started in its play.
  void Start(int s) {
    Unload();
    block_ = stagetest::LoadStageModels(s);
    StageModelBlock[s] = block_;
    stage_ = s;
    StageIndex = s;
    nlDmaStartMFifo();
    StartStageClear(s);
    nlDmaStopMFifo(nullptr, nullptr);
    ClearPhase = kClearPlay;
    ClearFrame = 1;  // no attack and no obstacle spawn on this frame
  }
  void Frame() {
    nlDmaStartMFifo();
    StepStageClear();
    nlDmaStopMFifo(nullptr, nullptr);
  }
  uint32_t Rgb(int x, int y) { return Pixel(0, x, y) & 0xffffff; }
  std::vector<uint32_t> Column(int x, int y0, int y1) {
    std::vector<uint32_t> v;
    for (int y = y0; y < y1; ++y) v.push_back(Rgb(x, y));
    return v;
  }
  void* block_ = nullptr;
  int stage_ = -1;
};

TEST_F(ClearSceneDraw, SkyGroundAndAnObstacleOfEveryScene) {
  std::set<uint32_t> grounds;
  for (int s = 0; s < kStages; ++s) {
    if (s == kBossRushStage) continue;
    SCOPED_TRACE("stage " + std::to_string(s));
    Start(s);
    Frame();
    const uint8_t* sky = ClearSceneRows[s].sky;
    const uint32_t skyRgb = uint32_t(sky[0]) | uint32_t(sky[1]) << 8 | uint32_t(sky[2]) << 16;
    EXPECT_EQ(Rgb(100, 2), skyRgb);
    const uint32_t ground = Rgb(kWidth / 2, kBottom);
    int bare = 0;
    for (int x = 0; x < kWidth; ++x) bare += Rgb(x, kBottom) == skyRgb;
    EXPECT_EQ(bare, 0) << "the ground tiles cover the bottom row";
    grounds.insert(ground);
    const std::vector<uint32_t> without = Column(kWidth / 2, 90, 160);
    // An obstacle of kind 0 600 ahead of the ship (moved 10 nearer by the update).
    ClearObstacles[0] = ClearObstacle{0, 0, -610, 0, 0, {}, nullptr, 1.0f};
    Frame();
    EXPECT_NE(Column(kWidth / 2, 90, 160), without) << "the obstacle shows ahead of the ship";
  }
  EXPECT_EQ(grounds.size(), 11u) << "two scenes share a ground colour";
}

}  // namespace

// Each stage's scenery from its sample-disc pack drawn through the render library over the
// stage's clear colour and read back: the ground fills the bottom of the screen around the
// ship anywhere on the ring (also past either end, where only the wrap puts strips), the far
// layers show above it, each stage in a ground colour of its own; and the animation words the
// draws advance (spin, per-strip steps, sparkles, frames, the pulsing alpha).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/world/camera.h"
#include "shooter/stages/scenery.h"
#include "shooter/stages/stage_blocks.h"
#include "shooter/stages/stage_layers.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "shooter/stages/tests/stage_pack_models.h"

namespace {

using Builder = void (*)();
const Builder kBuilders[kStages] = {BuildScenery01, BuildScenery02, BuildScenery03, BuildScenery04,
                                    BuildScenery05, BuildScenery06, BuildScenery07, nullptr,
                                    BuildScenery09, BuildScenery10, BuildScenery11, BuildScenery12};

constexpr int kWidth = 640, kBottom = 223;

class StageDraw : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    PauseState = 0;
    FrameRate = 60;
    SceneState = 0;
  }
  void TearDown() override {
    FreeStageScenery();
    MyFree(block_);
    block_ = nullptr;
    Scene::TearDown();
  }
  // The stage's model entry in memory, its models bound and prepared, its scenery built.
  void Load(int s) {
    FreeStageScenery();
    MyFree(block_);
    block_ = stagetest::LoadStageModels(s);
    StageIndex = s;
    kBuilders[s]();
  }
  // One frame of the stage's draw with the camera at x (the ship there too).
  void Draw(int s, float x) {
    InitStageCamera();
    CameraRecords[0].eye[0] = CameraRecords[0].target[0] = x;
    CameraRecords[0].scrollSpeed = 0;
    Ship.x = x;
    UpdateCamera();
    BeginFrame(Clear(s));
    StageDrawTable[s]();
    EndFrame();
  }
  static uint32_t Clear(int s) { return uint32_t(StageViewTable[s].clearColour) | 0x80000000u; }
  uint32_t Rgb(int x, int y) { return Pixel(0, x, y) & 0xffffff; }
  void* block_ = nullptr;
};

TEST_F(StageDraw, GroundCoversTheRingAndEachStageHasItsOwnLook) {
  std::set<uint32_t> grounds;
  for (int s = 0; s < kStages; ++s) {
    if (s == 7) continue;
    SCOPED_TRACE("stage " + std::to_string(s));
    Load(s);
    const uint32_t clear = Clear(s) & 0xffffff;
    // Mid-ring, in the ring's last block (the ground ahead lies past 4096) and in its first.
    for (float x : {1200.0f, 4000.0f, 60.0f}) {
      Draw(s, x);
      int bare = 0;
      for (int px = 0; px < kWidth; ++px) bare += Rgb(px, kBottom) == clear;
      EXPECT_EQ(bare, 0) << "ground missing along the bottom with the camera at " << x;
      int above = 0;
      for (int y = 0; y < kBottom - 40; y += 4)
        for (int px = 0; px < kWidth; px += 4) above += Rgb(px, y) != clear;
      EXPECT_GT(above, 0) << "nothing drawn above the ground at " << x;
    }
    grounds.insert(Rgb(kWidth / 2, kBottom));
  }
  EXPECT_EQ(grounds.size(), 11u) << "two stages share a ground colour";
}

TEST_F(StageDraw, SpinRunsToTheTurnThenStartsAgain) {
  Load(1);
  const struct {
    int32_t before, after;
  } cases[] = {{0, 91}, {65429, 65520}, {65520, 0}};
  for (const auto& c : cases) {
    SpinAngle02 = c.before;
    Draw(1, 1200);
    EXPECT_EQ(SpinAngle02, c.after) << c.before;
  }
  PauseState = 1;  // the draws' animations go on while paused
  SpinAngle02 = 0;
  Draw(1, 1200);
  EXPECT_EQ(SpinAngle02, 91);
}

TEST_F(StageDraw, AnimatedStripsStepEvery31Draws) {
  Load(4);
  const struct {
    float step, tick, stepAfter, tickAfter;
  } cases[] = {{0, 0, 0, 1}, {0, 30, 1, 0}, {3, 30, 0, 0}, {2, 12, 2, 13}};
  for (const auto& c : cases) {
    for (int i = 0; i < 16; ++i) {
      StageScenery[1][i].step = c.step;
      StageScenery[1][i].tick = c.tick;
    }
    Draw(4, 1200);
    EXPECT_EQ(StageScenery[1][0].step, c.stepAfter) << c.step << " " << c.tick;
    EXPECT_EQ(StageScenery[1][15].tick, c.tickAfter) << c.step << " " << c.tick;
  }
}

TEST_F(StageDraw, SparklesSwitchModelsEveryHalfSecond) {
  Load(5);
  const struct {
    int rate;
    SparkleEntry before, after;
  } cases[] = {
      {60, {0, 5, 0}, {0, 4, 0}},
      {60, {0, 1, 0}, {1, 0, 30}},
      {60, {1, 0, 1}, {0, 30, 0}},
      {50, {0, 1, 0}, {1, 0, 25}},
  };
  for (const auto& c : cases) {
    FrameRate = c.rate;
    SparkleState[7] = c.before;
    Draw(5, 1200);
    EXPECT_EQ(SparkleState[7].model, c.after.model);
    EXPECT_EQ(SparkleState[7].framesModel0, c.after.framesModel0);
    EXPECT_EQ(SparkleState[7].framesModel1, c.after.framesModel1);
  }
}

TEST_F(StageDraw, FramesAndPulseOfStage6) {
  Load(6);
  const struct {
    int32_t tick;
    int32_t framesBefore[5], framesAfter[5];
  } frames[] = {
      {0, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}},
      {4, {1, 1, 1, 1, 1}, {1, 1, 2, 1, 2}},
      {6, {1, 1, 5, 1, 5}, {0, 0, 5, 0, 5}},
      {12, {0, 0, 5, 0, 5}, {1, 1, 0, 1, 0}},
      {7, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const auto& f : frames) {
    LayerFrameTick = f.tick;
    std::memcpy(LayerFrame, f.framesBefore, sizeof LayerFrame);
    Draw(6, 1200);
    EXPECT_EQ(LayerFrameTick, f.tick + 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(LayerFrame[k], f.framesAfter[k]) << f.tick << " F" << k + 1;
  }
  const struct {
    float alpha;
    int32_t direction;
    float alphaAfter;
    int32_t directionAfter;
  } pulses[] = {{0.8f, 1, 0.8f, -1}, {0.6f, -1, 0.59f, -1}, {0.5f, -1, 0.5f, 1}, {0.7f, 1, 0.71f, 1}};
  for (const auto& p : pulses) {
    PulseAlpha = p.alpha;
    PulseDirection = p.direction;
    Draw(6, 1200);
    EXPECT_NEAR(PulseAlpha, p.alphaAfter, 1e-5) << p.alpha;
    EXPECT_EQ(PulseDirection, p.directionAfter) << p.alpha;
  }
}

}  // namespace

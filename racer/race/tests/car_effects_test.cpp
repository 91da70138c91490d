// Car effects: the flip-books of the sample disc's effect pack loaded into a record, shared with
// other cars' records, triggered, animated through their frames and stages and stopped, and
// drawn at their place on a car (pixels read back).
#include <gtest/gtest.h>

#include <cmath>

#include "racer/race/car_effects.h"
#include "racer/race/tests/car_model_fixture.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"

namespace {

const float kNoOffset[4] = {0, 0, 0, 0};

class CarEffectsTest : public carmodeltest::CarDrawTest {
 protected:
  void SetUp() override {
    CarDrawTest::SetUp();
    CarEffect_Clear(&fx_);
  }
  void TearDown() override {
    CarEffect_Free(&fx_);
    ModelCache_Reset();
    CarDrawTest::TearDown();
  }
  void Load() { ASSERT_EQ(CarEffect_LoadChecked(&fx_, kNoOffset), 0); }
  const CarEffect& E(int32_t kind, int32_t side = 0) const { return fx_.entries[kind][side]; }
  CarEffectRecord fx_{};
};

TEST_F(CarEffectsTest, LoadSharesModelsAndFreeGivesTheHeapBack) {
  Load();  // what stays once made (file slots, chains) is made here
  CarEffect_Free(&fx_);
  ModelCache_Reset();
  const int before = InUse();
  Load();
  EXPECT_EQ(fx_.mask, kCarEffectAllKinds);
  EXPECT_EQ(CurrentPack, nullptr);  // the pack is closed again
  for (int32_t k = 0; k < kCarEffectKinds; ++k) {
    ASSERT_NE(E(k, 0).model, nullptr) << k;
    EXPECT_EQ(E(k, 0).model->partCount, uint32_t(mkdisc::kCarEffectFrames[k])) << k;
    const bool sideOne = k != kCarEffectSpeed && k != kCarEffectSpeedComputer;
    EXPECT_EQ(E(k, 1).model != nullptr, sideOne) << k;
    EXPECT_EQ(E(k, 0).instance, nullptr) << k;
  }
  // Kinds 2 and 3 name one file: one build shared; kind 0 has a model per side.
  EXPECT_EQ(E(kCarEffectFrontScrape).model->parts[0].primitives, E(kCarEffectRearScrape).model->parts[0].primitives);
  EXPECT_NE(E(kCarEffectExhaust, 0).model->parts[0].primitives, E(kCarEffectExhaust, 1).model->parts[0].primitives);
  EXPECT_EQ(ModelCache_RefCount("rubssp00.BIN"), 2);
  // The smoke kinds are drawn at alpha 96.
  const float* smoke = reinterpret_cast<const float*>(E(kCarEffectSmoke).model->parts[0].primitives->elements);
  EXPECT_EQ(smoke[15], 96.0f);

  CarEffectRecord computer{};
  ASSERT_EQ(CarEffect_Copy(&computer, &fx_, 0x80), 0);
  EXPECT_EQ(computer.mask, 0x80u);
  for (int32_t k = 0; k < kCarEffectKinds; ++k) EXPECT_EQ(computer.entries[k][0].model != nullptr, k == 7) << k;
  ASSERT_EQ(CarEffect_CreateInstances(&computer), 0);
  EXPECT_NE(computer.entries[7][0].instance, nullptr);
  EXPECT_EQ(CarEffect_HasKind(&computer, 7), 0x80u);
  EXPECT_EQ(CarEffect_HasKind(&computer, 0), 0u);
  CarEffect_Free(&computer);
  CarEffect_Free(&fx_);
  ModelCache_Reset();
  EXPECT_EQ(InUse(), before);
}

TEST_F(CarEffectsTest, APackWithoutAKindFailsTheLoad) {
  const std::vector<uint8_t> flame = tools::model::Write(tools::model::Triangles(std::vector<tools::model::Vertex>(3)));
  disc_->files["cdrom0:\\ZEPT\\DATA\\EFFECT\\EFFECT.PAC;1"] =
      qdx::MakePacFile({{"fi00.BIN", flame}, {"fi01.BIN", flame}});
  EXPECT_EQ(CarEffect_Load(&fx_, kNoOffset), kCarEffectFailed);
  EXPECT_EQ(fx_.mask, 0u);
  EXPECT_NE(fx_.entries[0][1].model, nullptr);  // kept for the free
  EXPECT_EQ(CurrentPack, nullptr);
}

// A one-shot runs through its parts once; a running effect is not restarted.
TEST_F(CarEffectsTest, OneShotShowsEveryPartAndStopsOnItsEleventhUpdate) {
  Load();
  CarEffect_Trigger(&fx_, kCarEffectExhaust, 1);
  EXPECT_EQ(CarEffect_IsRunning(&fx_, kCarEffectExhaust), kCarEffectRunning);
  std::vector<int> shown;
  for (int update = 1; update <= 10; ++update) {
    shown.push_back(int(E(0, 1).frame));
    CarEffect_Animate(&fx_, 1.0f);
    if (update == 3) CarEffect_Trigger(&fx_, kCarEffectExhaust, 1);  // ignored while running
    EXPECT_EQ(E(0, 1).state, kCarEffectRunning) << update;
  }
  shown.push_back(int(E(0, 1).frame));
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
  CarEffect_Animate(&fx_, 1.0f);
  EXPECT_EQ(E(0, 1).state, 0);
  EXPECT_EQ(E(0, 1).frame, 0.0f);
  EXPECT_EQ(CarEffect_IsRunning(&fx_, kCarEffectExhaust), 0u);
  EXPECT_EQ(E(0, 0).state, 0);  // the other side never ran
}

TEST_F(CarEffectsTest, StagedKindsRunThroughTheirStages) {
  Load();
  struct Case {
    int32_t kind;
    int32_t updates;   // updates after the trigger
    uint8_t stage;     // expected then
    bool running;
  };
  // Kind 6 (6 parts, 0.48): up beyond 5 (11 updates) and back to 3, stage 2 at 0.336 beyond 5
  // again (6 updates), stage 3 beyond 6 (9 updates). Kind 8 (8 parts, 0.72): 5 updates of
  // delay, up beyond 8 (12 updates), down to 0 (12 updates).
  const Case cases[] = {
      {kCarEffectSpeed, 10, 1, true},     {kCarEffectSpeed, 11, 2, true},
      {kCarEffectSpeed, 16, 2, true},     {kCarEffectSpeed, 17, 3, true},
      {kCarEffectSpeed, 25, 3, true},     {kCarEffectSpeed, 26, 0, false},
      {kCarEffectSmokeLate, 5, 1, true},  {kCarEffectSmokeLate, 16, 1, true},
      {kCarEffectSmokeLate, 17, 2, true}, {kCarEffectSmokeLate, 28, 2, true},
      {kCarEffectSmokeLate, 29, 0, false},
      {kCarEffectSmoke, 40, 1, true},  // held until the car code moves it on
  };
  for (const Case& c : cases) {
    CarEffect_Reset(&fx_);
    CarEffect_Trigger(&fx_, c.kind, 0);
    for (int i = 0; i < c.updates; ++i) CarEffect_Animate(&fx_, 1.0f);
    EXPECT_EQ(E(c.kind).stage, c.stage) << "kind " << c.kind << " after " << c.updates;
    EXPECT_EQ(E(c.kind).state == kCarEffectRunning, c.running) << "kind " << c.kind << " after " << c.updates;
  }
  // Kind 8 waits 5 updates at frame 0 with no drift.
  CarEffect_Reset(&fx_);
  CarEffect_Trigger(&fx_, kCarEffectSmokeLate, 0);
  for (int i = 0; i < 5; ++i) CarEffect_Animate(&fx_, 1.0f);
  EXPECT_EQ(E(kCarEffectSmokeLate).delay, 0);
  EXPECT_EQ(E(kCarEffectSmokeLate).frame, 0.0f);
  EXPECT_EQ(fx_.driftSmoke2, 0.0f);
  CarEffect_Animate(&fx_, 1.0f);
  EXPECT_FLOAT_EQ(E(kCarEffectSmokeLate).frame, 0.72f);
  EXPECT_FLOAT_EQ(fx_.driftSmoke2, 0.06f);  // 0.1 x (0.6 x speed - 0)
  // Kind 1 moved to stage 2 runs up to its last part, down again and stops with its drift.
  CarEffect_Reset(&fx_);
  CarEffect_Trigger(&fx_, kCarEffectSmoke, 1);
  fx_.entries[kCarEffectSmoke][1].stage = 2;
  fx_.drift = Vec4{1, 0, 0, 0};
  int updates = 0;
  while (E(kCarEffectSmoke, 1).state != 0 && updates < 100) {
    CarEffect_Animate(&fx_, 1.0f);
    ++updates;
  }
  EXPECT_EQ(updates, 18);  // 9 up beyond 8 parts at 0.96, 9 down to 0
  EXPECT_EQ(fx_.drift.x, 0.0f);
  EXPECT_EQ(fx_.driftSmoke, 0.0f);
}

TEST_F(CarEffectsTest, DrawnPartFollowsTheFrameAtTheOffsetOnTheCar) {
  Load();
  CarRecord car = Car(0, 0, 0);
  const Vec4 left{-1, 0, 0, 0}, right{1, 0, 0, 0};  // placed at x = +1 and x = -1
  CarEffect_Trigger(&fx_, kCarEffectExhaust, 0);
  Scene();
  CarEffect_DrawB(&fx_, car.matrix, left, right, kCarEffectExhaust);
  EndAndRun();
  const uint32_t flame = At(1, 0, 0.2f);
  EXPECT_GT(flame & 0xff, 0x40u) << Map();  // additive flame on the green ground
  EXPECT_EQ(At(-1, 0, 0.2f), carmodeltest::CarDrawTest::ClearRgb());  // side 1 was not triggered
  EXPECT_EQ(At(1, 0, -0.6f), carmodeltest::CarDrawTest::ClearRgb());
  // Frame 4 is the longest block: it reaches further back.
  fx_.entries[0][0].frame = 4.5f;
  Scene();
  CarEffect_DrawB(&fx_, car.matrix, left, right, kCarEffectExhaust);
  EndAndRun();
  EXPECT_GT(At(1, 0, 0.6f) & 0xff, 0x40u) << Map();
  // A frame beyond the parts draws nothing; the instance clones (DrawA) are absent.
  fx_.entries[0][0].frame = 5.0f;
  Scene();
  CarEffect_DrawB(&fx_, car.matrix, left, right, kCarEffectExhaust);
  fx_.entries[0][0].frame = 0.0f;
  CarEffect_DrawA(&fx_, car.matrix, left, right, kCarEffectExhaust);
  EndAndRun();
  EXPECT_EQ(At(1, 0, 0.2f), carmodeltest::CarDrawTest::ClearRgb());
}

TEST_F(CarEffectsTest, LateSmokeIsInvisibleWhileItWaits) {
  Load();
  CarRecord car = Car(0, 0, 0);
  const Vec4 none{0, 0, 0, 0};
  CarEffect_Trigger(&fx_, kCarEffectSmokeLate, 0);
  for (int update = 0; update <= 5; ++update) {
    Scene();
    CarEffect_DrawB(&fx_, car.matrix, none, none, kCarEffectSmokeLate);
    EndAndRun();
    const bool drawn = At(0, -0.2f, 0.3f) != carmodeltest::CarDrawTest::ClearRgb();
    EXPECT_EQ(drawn, update == 5) << "update " << update;
    CarEffect_Animate(&fx_, 0.0f);
  }
}

}  // namespace

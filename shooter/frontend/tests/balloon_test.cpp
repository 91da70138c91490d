// The shop balloon: the money thresholds and the call conditions, the descent, hover and drift,
// removal off screen, the world-ring shift, the touch through the ship's hit test and the
// basket's swing.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/frontend/balloon.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

namespace {

int g_bases = 1;

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    nlVu0LoadTrigConsts();
    nlMatInitStacks(nullptr, 16);
    nlMatIdentity();
    // Screen x = world x, screen y = world y / 2.
    g_tavCamera = nlMatIdentityValue();
    g_tavCamera.m[1][1] = 0.5f;
    g_tavViewport.offsetX = g_tavViewport.offsetY = 0.0f;
    RemoveBalloon();
    SetBalloonThreshold();
    g_bases = 1;
    BalloonLinks.basesAlive = [] { return g_bases; };
    HitShapeLinks.balloonFirst = HitFirstBalloon;
    HitShapeLinks.balloonNext = HitNextBalloon;
    HitShapeLinks.balloonView = HitViewBalloon;
    Money = 0;
    GameState = 4;
    StateTimer = 10;
    Ship = ShipRecord{};
    Ship.hitShape = 1;
    CameraRecords[0] = CameraRecord{};
    CameraRecords[0].eye[0] = 300.0f;
  }
  void TearDown() override {
    RemoveBalloon();
    BalloonLinks = {};
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateBalloon();
  }
};

TEST_F(BalloonTest, ThresholdsGrowWithShopVisits) {
  EXPECT_EQ(BalloonThreshold, 2000u);
  Money = 1999;
  TrySpawnBalloon();
  EXPECT_EQ(BalloonActive, 0);
  Money = 2000;
  TrySpawnBalloon();
  EXPECT_EQ(BalloonActive, 1);
  RemoveBalloon();

  // Each visit: the money then held plus the visit's step.
  const uint32_t steps[] = {5000, 5000, 10000, 15000, 20000};
  for (int v = 0; v < 5; ++v) {
    Money = 3000 + 100 * v;
    CountShopVisit();
    EXPECT_EQ(BalloonVisits, v + 1);
    EXPECT_EQ(BalloonThreshold, uint32_t(Money) + steps[v]) << "visit " << v + 1;
  }

  // Recomputed from the visit count alone.
  const uint32_t fixed[] = {2000, 5000, 5000, 10000, 15000};
  for (int n = 0; n < 5; ++n) {
    BalloonVisits = n;
    SetBalloonThreshold();
    EXPECT_EQ(BalloonThreshold, fixed[n]) << n;
  }
}

TEST_F(BalloonTest, CalledOnlyWhenEverythingAllows) {
  struct Case {
    const char* what;
    int gameState, weapon, bases, present;
    int spawns;
  };
  const Case cases[] = {
      {"wave play", 4, 0, 1, 0, 1},
      {"no groups", 4, 0, -1, 0, 1},
      {"another state", 5, 0, 1, 0, 0},
      {"timed shot weapon", 4, 2, 1, 0, 0},
      {"all bases fallen", 4, 0, 0, 0, 0},
      {"one present", 4, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    RemoveBalloon();
    if (c.present) SpawnBalloon(kBalloonEquip);
    GameState = c.gameState;
    Ship.weapon1 = c.weapon;
    g_bases = c.bases;
    Money = 2500;
    TrySpawnBalloon();
    EXPECT_EQ(BalloonActive, c.spawns || c.present) << c.what;
    EXPECT_EQ(Balloon.kind, c.present ? kBalloonEquip : kBalloonShop) << c.what;
  }
  // "No groups" from the stage loop's test.
  RemoveBalloon();
  GameState = 4;
  Ship.weapon1 = 0;
  BalloonLinks.basesAlive = [] { return -1; };
  TrySpawnBalloon();
  EXPECT_EQ(BalloonActive, 1);
}

TEST_F(BalloonTest, DescendsThenHoversWithABob) {
  CameraRecords[0].scrollSpeed = 3.0f;
  Ship.facing = 1;
  SpawnBalloon(kBalloonShop);
  EXPECT_EQ(Balloon.x, 300.0f);
  EXPECT_EQ(Balloon.y, 600.0f);
  EXPECT_EQ(Balloon.speedX, 1.5f);  // half the scroll speed
  EXPECT_EQ(Balloon.hitShape, kBalloonHitShape);
  EXPECT_EQ(Balloon.driftDirection, 1);
  Frames(120);
  EXPECT_EQ(Balloon.phase, 0);
  EXPECT_FLOAT_EQ(Balloon.y, 300.0f);
  EXPECT_FLOAT_EQ(Balloon.x, 300.0f + 120 * 1.5f);
  UpdateBalloon();  // the frame that reaches 300 turns to hovering
  EXPECT_EQ(Balloon.phase, 1);
  EXPECT_EQ(Balloon.age, 121);

  // The bob: 2 x sin, one cycle every 120 frames.
  const float y0 = Balloon.y;
  Frames(60);
  EXPECT_GT(Balloon.y, y0 + 70.0f);  // half a cycle of rising
  Frames(60);
  EXPECT_NEAR(Balloon.y, y0, 0.5f);
  EXPECT_EQ(BalloonBob, 0x222 * 120);

  // At the first frame of a stage the balloon comes without sideways speed.
  RemoveBalloon();
  StateTimer = 0;
  SpawnBalloon(kBalloonShop);
  EXPECT_EQ(Balloon.speedX, 0.0f);
}

TEST_F(BalloonTest, DriftsAwayAndLeavingPostponesTheNext) {
  struct Case {
    int facing;
    float step;
  };
  for (const Case c : {Case{0, 0.05f}, Case{1, -0.05f}}) {
    RemoveBalloon();
    BalloonVisits = 2;
    Money = 7000;
    BalloonThreshold = 1;
    StateTimer = 0;
    Ship.facing = c.facing;
    SpawnBalloon(kBalloonShop);
    Frames(746);
    EXPECT_EQ(Balloon.speedX, 0.0f);
    UpdateBalloon();
    EXPECT_FLOAT_EQ(Balloon.speedX, c.step);
    UpdateBalloon();
    EXPECT_FLOAT_EQ(Balloon.speedX, 2 * c.step);
    int frames = 0;
    while (BalloonActive && frames < 2000) {
      UpdateBalloon();
      ++frames;
    }
    ASSERT_EQ(BalloonActive, 0) << c.facing;
    // Gone past x 960 or -320 (the screen's side band): threshold := money + 2000.
    EXPECT_EQ(Balloon.x, 0.0f);
    EXPECT_EQ(Balloon.age, 0);
    EXPECT_EQ(BalloonThreshold, 9000u);
    EXPECT_EQ(BalloonVisits, 2);
  }
}

TEST_F(BalloonTest, RingShiftMovesOnlyAPresentBalloon) {
  Balloon.x = 123.0f;  // a stale word without a balloon
  WrapBalloonLeft();
  WrapBalloonRight();
  WrapBalloonRight();
  EXPECT_EQ(Balloon.x, 123.0f);
  SpawnBalloon(kBalloonShop);
  Balloon.x = 4100.5f;
  WrapBalloonLeft();
  EXPECT_EQ(Balloon.x, 4.5f);
  WrapBalloonRight();
  EXPECT_EQ(Balloon.x, 4100.5f);
}

TEST_F(BalloonTest, TouchedByTheShipStopsUntilRemoved) {
  SpawnBalloon(kBalloonShop);
  Balloon.x = 500.0f;
  Balloon.y = 200.0f;
  Balloon.phase = 1;
  Ship.x = 700.0f;
  Ship.y = 200.0f;
  EXPECT_EQ(TestShipHits(), 0);
  EXPECT_EQ(Balloon.touched, 0);
  Ship.x = 505.0f;
  EXPECT_EQ(TestShipHits(), 4);
  EXPECT_EQ(Balloon.touched, 1);
  Balloon.speedX = 3.0f;
  Frames(5);
  EXPECT_EQ(Balloon.x, 500.0f);
  EXPECT_EQ(Balloon.y, 200.0f);
  EXPECT_EQ(Balloon.age, 5);
  RemoveBalloon();
  EXPECT_EQ(BalloonActive, 0);
  EXPECT_EQ(Balloon.touched, 0);
  EXPECT_EQ(Balloon.hitShape, 0);
  EXPECT_EQ(TestShipHits(), 0);
}

TEST_F(BalloonTest, BasketSwingsBackEvery120Frames) {
  SpawnBalloon(kBalloonShop);
  for (int cycle = 0; cycle < 3; ++cycle) {
    for (int f = 0; f < 60; ++f) DrawBalloon();
    EXPECT_EQ(BasketSwing, 60 * 124);
    for (int f = 0; f < 60; ++f) DrawBalloon();
    EXPECT_EQ(BasketSwing, 0);
  }
  // Nothing is drawn or swung without a balloon.
  RemoveBalloon();
  BasketSwing = 5;
  DrawBalloon();
  EXPECT_EQ(BasketSwing, 5);
}

}  // namespace

// The player ship: speeds at 60 and 50 Hz, steering from scripted pads, the ground and the
// ceiling, the hit results, ship loss, the hold words, the fire buttons, and the drawing of the
// body, the barrier, the facing and the legs posed from their motion (pixels read back).
#include "shooter/core/ship/ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/motion.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"
#include "tools/tav/tav_writer.h"

namespace {

// ---- stand-ins for the lists the hit test walks and for the modules the ship calls ---------

struct Thing {
  float pos[3];
  int32_t shape;
  int32_t flag;
};
std::vector<Thing> g_enemyShots;
int g_balloonWalks;  // TestShipHits walks the balloon row once per call
bool g_balloonTouch;
Thing g_balloon;

void* FirstShot() { return g_enemyShots.empty() ? nullptr : &g_enemyShots[0]; }
void* NextShot(void* node) {
  Thing* t = static_cast<Thing*>(node) + 1;
  return t < g_enemyShots.data() + g_enemyShots.size() ? t : nullptr;
}
void* FirstBalloon() {
  ++g_balloonWalks;
  return g_balloonTouch ? &g_balloon : nullptr;
}
void* NoNext(void*) { return nullptr; }
void View(void* node, HitBody* out) {
  Thing* t = static_cast<Thing*>(node);
  *out = HitBody{t->pos, &t->shape, &t->flag, 0, 0, 13, 0};
}

std::vector<int> g_sounds;
std::vector<int> g_shots;     // kinds given to SpawnShot
std::vector<int> g_fires;     // kinds given to PlayerFire
int g_layout, g_autoRapid, g_stateTimer, g_paused, g_removed, g_equip;
int g_shopWord;

class ShipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    // Screen x = world x, screen y = world y / 2, as a projected point is on the field.
    nlVu0LoadTrigConsts();
    nlMatIdentity();
    g_tavCamera = nlMatIdentityValue();
    g_tavCamera.m[1][1] = 0.5f;
    g_tavScreen = g_tavCamera;
    g_tavViewport.offsetX = g_tavViewport.offsetY = 0.0f;
    g_enemyShots.clear();
    g_balloonWalks = 0;
    g_balloonTouch = false;
    g_balloon = Thing{{0, 0, 0}, kBalloonShape, 0};
    savedHits_ = HitShapeLinks;
    HitShapeLinks.enemyShotFirst = FirstShot;
    HitShapeLinks.enemyShotNext = NextShot;
    HitShapeLinks.enemyShotView = View;
    HitShapeLinks.balloonFirst = FirstBalloon;
    HitShapeLinks.balloonNext = NoNext;
    HitShapeLinks.balloonView = View;
    g_sounds.clear();
    g_shots.clear();
    g_fires.clear();
    g_layout = g_autoRapid = g_paused = g_removed = g_equip = g_shopWord = 0;
    g_stateTimer = 99;
    saved_ = ShipLinks;
    ShipLinks = ShipLinkTable{};
    ShipLinks.spawnShot = [](const void*, int kind) -> void* {
      g_shots.push_back(kind);
      return nullptr;
    };
    ShipLinks.playerFire = [](int kind) { g_fires.push_back(kind); };
    ShipLinks.stateTimer = &g_stateTimer;
    ShipLinks.pauseAllMotions = [] { ++g_paused; };
    ShipLinks.balloonShopWord = [] { return g_shopWord; };
    ShipLinks.removeBalloon = [] { ++g_removed; };
    ShipLinks.buildEquipMenu = [] { ++g_equip; };
    ShipLinks.buttonLayout = [] { return g_layout; };
    ShipLinks.autoRapid = [] { return g_autoRapid; };
    ShipLinks.playSe = [](int n) { g_sounds.push_back(n); };

    FrequencySetting = 1;
    FrameRate = 60;
    SceneState = 0;
    StageIndex = 0;
    GameState = 4;
    PauseState = 0;
    PlayMode = 0;
    BossArenaLock = BossRushActive = BossPhase = 0;
    FacingLock = ShipSteerHold = ShipHitHold = 0;
    MusicSilent = 0;
    MusicRequest = 0;
    CameraRecords[0] = CameraRecord{};
    std::memset(GamePads, 0, sizeof GamePads);
    Weapon1Hold = Weapon2Hold = 0;

    Ship = ShipRecord{};
    Ship.hitShape = 1;
    wings_ = drive_ = legs_ = MotionPlayer{};
    Ship.motions[kShipWings] = &wings_;
    Ship.motions[kShipDrive] = &drive_;
    Ship.motions[kShipLegs] = &legs_;
    SetShipSpeeds();
    InitShip();
  }
  void TearDown() override {
    HitShapeLinks = savedHits_;
    ShipLinks = saved_;
    RushFinalPhase = 0;
    for (MotionPlayer*& p : Ship.motions) p = nullptr;
  }

  // One frame of play with `held` buttons: the latch's edges, then the ship's two routines.
  static void Frame(uint16_t held) {
    PadRecord& pad = GamePads[0];
    pad.previous = pad.current;
    pad.current = held;
    pad.pressed = uint16_t((pad.current ^ pad.previous) & pad.current);
    SteerShip();
    UpdateShip();
  }
  static void ShotAtShip() {
    g_enemyShots.push_back(Thing{{Ship.x, Ship.y, 0}, 1, 0});
  }

  static constexpr int kBalloonShape = 132;
  MotionPlayer wings_, drive_, legs_;
  ShipLinkTable saved_;
  HitShapeLinkTable savedHits_;
};

// ---- speeds and steering ------------------------------------------------------------------

TEST_F(ShipTest, SpeedConstantsFollowTheFrequency) {
  const struct {
    int frequency;
    float base, engine0, engine5Total;
  } cases[] = {
      {1, 1.1f, 2.0f, 4096.0f / 180.0f},                       // 22.76 a frame
      {0, 1.32f, 2.4f, 1.32f + 1.2f * (4096.0f / 150.0f - 1.32f)},
  };
  for (const auto& c : cases) {
    FrequencySetting = c.frequency;
    SetShipSpeeds();
    EXPECT_FLOAT_EQ(BaseShipSpeed, c.base) << c.frequency;
    EXPECT_FLOAT_EQ(ShipEngineSpeeds[0], c.engine0) << c.frequency;
    EXPECT_NEAR(BaseShipSpeed + ShipEngineSpeeds[5], c.engine5Total, 1e-4) << c.frequency;
    // Each engine is faster than the one before.
    for (int e = 1; e < kShipEngines; ++e) EXPECT_GT(ShipEngineSpeeds[e], ShipEngineSpeeds[e - 1]);
  }
  FrequencySetting = 1;
  SetShipSpeeds();
  EXPECT_NEAR(ShipEngineSpeeds[1], 4096.0f / (16.65f * 60.0f) - 1.1f, 1e-5);
}

TEST_F(ShipTest, SteeringSpeedsAndFacingsAt60And50Hz) {
  const struct {
    int frequency;
    int engine;
    uint16_t held;
    int facing0;
    int arena;
    float wantVx;  // in units of base (b) and engine (e): given as the factors below
    float b, e;    // velocity x = b x base + e x engine (+ 2.0 when both are 0 and wantVx is 2)
    int wantFacing;
  } cases[] = {
      {1, 0, kPadRight, 1, 0, 0, 1, 1, 0},   // right turns the ship to +x
      {1, 0, kPadLeft, 0, 0, 0, -1, -1, 1},  // left turns it to -x
      {1, 5, kPadRight, 0, 0, 0, 1, 1, 0},
      {0, 5, kPadRight, 0, 0, 0, 1, 1, 0},
      {0, 3, kPadLeft, 0, 0, 0, -1, -1, 1},
      {1, 0, 0, 0, 0, 0, 1, 0, 0},           // no input: drift at base speed, facing kept
      {1, 0, 0, 1, 0, 0, -1, 0, 1},
      {0, 2, 0, 1, 0, 0, -1, 0, 1},
      {1, 0, kPadLeft, 0, 1, 0, -1, -1, 0},  // in the arena the facing stays +x
      {1, 0, 0, 1, 1, 2, 0, 0, 0},           // and with no input it flies at 2.0, facing +x
  };
  for (const auto& c : cases) {
    FrequencySetting = c.frequency;
    FrameRate = c.frequency ? 60 : 50;
    SetShipSpeeds();
    Ship.engine = c.engine;
    InitShip();
    Ship.facing = c.facing0;
    BossArenaLock = c.arena;
    Frame(c.held);
    const float want = c.wantVx != 0 ? c.wantVx : c.b * BaseShipSpeed + c.e * ShipEngineSpeeds[c.engine];
    EXPECT_NEAR(Ship.velocityX, want, 1e-4) << c.frequency << " " << c.engine << " " << c.held;
    EXPECT_EQ(Ship.facing, c.wantFacing) << c.frequency << " " << c.engine << " " << c.held;
  }
  // Engine 5 at 60 Hz: 22.76 a frame while a direction is held.
  FrequencySetting = 1;
  SetShipSpeeds();
  Ship.engine = 5;
  InitShip();
  Frame(kPadRight);
  EXPECT_NEAR(Ship.speed, 22.7556f, 1e-3);
  // FacingLock forces the facing to -x even in the arena.
  BossArenaLock = 1;
  FacingLock = 1;
  Frame(kPadLeft);
  EXPECT_EQ(Ship.facing, 1);
}

TEST_F(ShipTest, DriftMovesTheShipAtBaseSpeed) {
  for (int frequency : {1, 0}) {
    FrequencySetting = frequency;
    SetShipSpeeds();
    InitShip();
    EXPECT_FLOAT_EQ(Ship.x, 0.0f);
    EXPECT_FLOAT_EQ(Ship.y, 288.0f);
    for (int i = 0; i < 10; ++i) Frame(0);
    EXPECT_NEAR(Ship.x, frequency ? 11.0f : 13.2f, 1e-3);
    EXPECT_FLOAT_EQ(Ship.y, 288.0f);
  }
}

TEST_F(ShipTest, LandedShipStandsWalksAndTakesOffOnUp) {
  Ship.y = 20.0f;
  wings_.frame = 2.0f;
  Frame(0);
  EXPECT_EQ(Ship.landed, 1);
  EXPECT_EQ(Ship.counter, 21);
  EXPECT_FLOAT_EQ(Ship.velocityX, 0.0f);
  EXPECT_FLOAT_EQ(Ship.x, 0.0f);
  EXPECT_FLOAT_EQ(wings_.frame, 5.0f);
  EXPECT_NE(wings_.flags & kMotionPaused, 0u);
  EXPECT_NE(drive_.flags & kMotionPaused, 0u);
  EXPECT_NE(legs_.flags & kMotionPaused, 0u);
  // Sideways on the ground: the legs walk, the ship moves at full speed.
  Frame(kPadLeft);
  EXPECT_EQ(legs_.flags & kMotionPaused, 0u);
  EXPECT_NEAR(Ship.x, -(BaseShipSpeed + ShipEngineSpeeds[0]), 1e-4);
  EXPECT_FLOAT_EQ(Ship.y, 20.0f);
  // Down keeps it on the ground.
  Frame(kPadDown);
  EXPECT_FLOAT_EQ(Ship.y, 20.0f);
  EXPECT_EQ(Ship.tilt, 0);
  // Up takes off.
  Frame(kPadUp);
  EXPECT_EQ(Ship.landed, 0);
  EXPECT_EQ(Ship.counter, 8);
  EXPECT_EQ(wings_.flags & kMotionPaused, 0u);
  EXPECT_GT(Ship.y, 20.0f);
}

TEST_F(ShipTest, TheShipStaysBetweenGroundAndCeiling) {
  Ship.engine = 5;  // the fastest climb, 22.76 a frame
  InitShip();
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 40; ++i) {
    Frame(kPadDown);
    low = std::fmin(low, Ship.y);
  }
  EXPECT_FLOAT_EQ(low, 20.0f);
  EXPECT_FLOAT_EQ(Ship.y, 20.0f);
  EXPECT_EQ(Ship.landed, 1);
  for (int i = 0; i < 40; ++i) {
    Frame(kPadUp);
    high = std::fmax(high, Ship.y);
    EXPECT_GE(Ship.y, 20.0f);
  }
  EXPECT_FLOAT_EQ(high, 448.0f);
  EXPECT_FLOAT_EQ(Ship.y, 448.0f);
}

TEST_F(ShipTest, TiltFollowsTheClimbAndReturns) {
  Ship.y = 30.0f;
  for (int i = 0; i < 40; ++i) Frame(kPadDown);
  EXPECT_EQ(Ship.tilt, 0);  // landed: level
  for (int i = 0; i < 5; ++i) Frame(kPadUp);
  EXPECT_EQ(Ship.tilt, -5 * 273);
  for (int i = 0; i < 40; ++i) Frame(kPadUp);
  EXPECT_EQ(Ship.tilt, -8192);
  Frame(0);
  EXPECT_EQ(Ship.tilt, -8192 + 273);
}

// ---- stage start and the hold words --------------------------------------------------------

TEST_F(ShipTest, StartPositions) {
  SceneState = 3;
  StageIndex = 0;
  InitShip();
  EXPECT_FLOAT_EQ(Ship.x, 1200.0f);
  EXPECT_FLOAT_EQ(Ship.y, 288.0f);
  EXPECT_EQ(ShipSteerHold, 0);
  RushFinalPhase = 1;
  Ship.velocityX = 5;
  InitShip();
  EXPECT_FLOAT_EQ(Ship.x, 6.8994f);
  EXPECT_FLOAT_EQ(Ship.y, 256.0f);
  EXPECT_FLOAT_EQ(Ship.velocityX, 0.0f);
  EXPECT_EQ(ShipSteerHold, 1);
  EXPECT_EQ(ExhaustLength, 0);
}

TEST_F(ShipTest, HitTestRunsOnceAFrameAndNotUnderTheHitHold) {
  for (int i = 0; i < 5; ++i) Frame(kPadRight);
  EXPECT_EQ(g_balloonWalks, 5);
  const float x = Ship.x;
  ShipHitHold = 1;
  ShotAtShip();
  Frame(kPadRight);
  EXPECT_EQ(g_balloonWalks, 5);
  EXPECT_FLOAT_EQ(Ship.x, x);  // no move either
  EXPECT_EQ(GameState, 4);
}

TEST_F(ShipTest, RushHookHoldsTheShipOnTheLeftOfTheScreen) {
  RushFinalPhase = 1;
  Ship.x = 560.0f;
  Ship.y = 370.0f;
  Frame(kPadRight | kPadUp);  // screen x 560: moves
  EXPECT_GT(Ship.x, 560.0f);
  EXPECT_FLOAT_EQ(Ship.y, 370.5f);
  Ship.x = 570.0f;
  Frame(kPadRight);  // screen x 570: the x move is undone
  EXPECT_FLOAT_EQ(Ship.x, 570.0f);
}

TEST_F(ShipTest, ArenaClampsKeepTheShipNearTheCamera) {
  BossArenaLock = 1;
  CameraRecords[0].target[0] = 1000.0f;
  CameraRecords[0].eye[0] = 1000.0f;
  Ship.x = 1268.0f;
  Ship.engine = 5;
  InitShip();
  Ship.x = 1268.0f;
  Frame(kPadRight);
  EXPECT_FLOAT_EQ(Ship.x, 1270.0f);
  FacingLock = 1;  // then only the eye's +-290 holds
  for (int i = 0; i < 5; ++i) Frame(kPadRight);
  EXPECT_FLOAT_EQ(Ship.x, 1290.0f);
}

// ---- hits and loss ------------------------------------------------------------------------

TEST_F(ShipTest, BarrierTakesThreeShotsThenTheShipIsLost) {
  Ship.barrier = 1;
  Ship.barrierHits = 3;
  for (int i = 0; i < 3; ++i) {
    g_enemyShots.clear();
    ShotAtShip();
    Frame(0);
    EXPECT_EQ(GameState, 4) << i;
  }
  EXPECT_EQ(Ship.barrier, 0);
  EXPECT_EQ(Ship.barrierHits, 0);
  EXPECT_EQ(g_sounds, (std::vector<int>{36, 36, 36}));
  g_enemyShots.clear();
  ShotAtShip();
  Frame(0);
  EXPECT_EQ(GameState, 11);
  EXPECT_EQ(PauseState, 3);
  EXPECT_EQ(g_stateTimer, 0);
  EXPECT_EQ(g_sounds.back(), 30);
  EXPECT_NE(MusicRequest & kMusicStop, 0u);
}

TEST_F(ShipTest, LoseShipIgnoredWhileInvincibleAndKeepsSilentMusic) {
  Ship.invincible = 1;
  ShotAtShip();
  Frame(0);
  LoseShip();
  EXPECT_EQ(GameState, 4);
  EXPECT_TRUE(g_sounds.empty());
  EXPECT_FLOAT_EQ(Ship.x, BaseShipSpeed);  // the shot counted as nothing: the ship moved
  Ship.invincible = 0;
  MusicSilent = 1;
  LoseShip();
  EXPECT_EQ(GameState, 11);
  EXPECT_EQ(MusicRequest & kMusicStop, 0u);
}

TEST_F(ShipTest, BalloonOpensTheShopOrTheEquipMenu) {
  g_balloonTouch = true;
  g_balloon.pos[0] = Ship.x;
  g_balloon.pos[1] = Ship.y;
  Frame(0);
  EXPECT_EQ(PauseState, 3);
  EXPECT_EQ(g_paused, 1);
  EXPECT_NE(MusicRequest & kMusicFadeOut, 0u);
  EXPECT_EQ(g_sounds, (std::vector<int>{30}));
  PauseState = 0;
  g_shopWord = 1;
  Frame(0);
  EXPECT_EQ(PauseState, 2);
  EXPECT_EQ(g_removed, 1);
  EXPECT_EQ(g_equip, 1);
}

TEST_F(ShipTest, EnemyBodiesNeverWearTheBarrier) {
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  CreateEnemyGroup(1);
  EnemyMember* m = AddEnemyMember(EnemyGroupTail);
  m->hitShape = 2;
  m->x = Ship.x;
  m->y = Ship.y;
  Ship.barrier = 1;
  Ship.barrierHits = 1;
  for (int i = 0; i < 3; ++i) Frame(0);
  EXPECT_EQ(Ship.barrier, 1);
  EXPECT_EQ(Ship.barrierHits, 1);
  EXPECT_EQ(g_sounds, (std::vector<int>{36, 36, 36}));
  EXPECT_EQ(GameState, 4);
  Ship.barrier = 0;
  Frame(0);
  EXPECT_EQ(GameState, 11);
  FreeAllEnemyGroups();
}

TEST_F(ShipTest, EngineChangeSetsItsSpeedAndEngine4StartsItsEffect) {
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  EffectHead = EffectTail = nullptr;
  EffectCount = 0;
  Ship.x = 300.0f;
  Ship.engine = 2;
  ApplyShipEngine();
  EXPECT_FLOAT_EQ(Ship.engineSpeed, ShipEngineSpeeds[2]);
  EXPECT_EQ(EffectCount, 0);
  Ship.engine = 4;
  ApplyShipEngine();
  EXPECT_FLOAT_EQ(Ship.engineSpeed, ShipEngineSpeeds[4]);
  ASSERT_EQ(EffectCount, 1);
  EXPECT_EQ(EffectHead->kind, 3);
  EXPECT_FLOAT_EQ(EffectHead->x, 300.0f);
  // An engine word out of range takes engine 0's speed rather than reading past the table.
  Ship.engine = 9;
  ApplyShipEngine();
  EXPECT_FLOAT_EQ(Ship.engineSpeed, ShipEngineSpeeds[0]);
  FreeAllEffects();
}

// ---- fire -----------------------------------------------------------------------------------

TEST_F(ShipTest, HeldMainWeaponRefiresEveryHalfSecond) {
  Ship.weapon1 = 0;
  std::vector<int> frames;
  for (int f = 0; f < 120; ++f) {
    const size_t before = g_shots.size();
    Frame(kPadCircle);
    if (g_shots.size() != before) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 32, 64, 96}));
  // At 50 Hz the wait is 25 frames.
  FrameRate = 50;
  Frame(0);
  frames.clear();
  for (int f = 0; f < 60; ++f) {
    const size_t before = g_shots.size();
    Frame(kPadSquare);
    if (g_shots.size() != before) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 27, 54}));
}

TEST_F(ShipTest, FireButtonsByLayoutRapidLaserAndDyingBoss) {
  const struct {
    int layout, autoRapid, weapon1;
    uint16_t held;
    int frames;
    size_t shots, fires;
  } cases[] = {
      {0, 0, 0, kPadR2, 3, 1, 0},       // one press, one shot
      {0, 0, 0, kPadCross, 3, 0, 1},    // layout 0: cross is the bomb
      {1, 0, 0, kPadCross, 3, 1, 0},    // layout 1: cross is the main weapon
      {1, 0, 0, kPadCircle, 3, 0, 1},
      {0, 0, 1, kPadCircle, 3, 3, 0},   // the laser fires every held frame
      {0, 1, 0, kPadCircle, 3, 0, 3},   // AUTO RAPID: PlayerFire every held frame
  };
  for (const auto& c : cases) {
    g_shots.clear();
    g_fires.clear();
    g_layout = c.layout;
    g_autoRapid = c.autoRapid;
    Ship.weapon1 = c.weapon1;
    Ship.weapon2 = 8;
    Frame(0);
    for (int f = 0; f < c.frames; ++f) Frame(c.held);
    EXPECT_EQ(g_shots.size(), c.shots) << c.layout << " " << c.autoRapid << " " << c.held;
    EXPECT_EQ(g_fires.size(), c.fires) << c.layout << " " << c.autoRapid << " " << c.held;
  }
  // While a boss is dying outside the boss rush no button fires.
  g_shots.clear();
  g_fires.clear();
  g_layout = g_autoRapid = 0;
  BossPhase = 2;
  Frame(0);
  for (int f = 0; f < 40; ++f) Frame(kPadCircle | kPadCross);
  EXPECT_TRUE(g_shots.empty());
  EXPECT_TRUE(g_fires.empty());
  BossRushActive = 1;
  Frame(0);
  Frame(kPadCircle);
  EXPECT_EQ(g_shots.size(), 1u);
}

TEST_F(ShipTest, HeldBombRefiresEverySecondOrHalfSecondForKind7) {
  for (int kind : {8, 7}) {
    g_fires.clear();
    Ship.weapon2 = kind;
    Frame(0);
    for (int f = 0; f < 130; ++f) Frame(kPadCross);
    const size_t want = kind == 7 ? 5 : 3;  // 0, 32, 64, 96, 128 / 0, 62, 124
    EXPECT_EQ(g_fires.size(), want) << kind;
  }
}

TEST_F(ShipTest, FireReachesTheShotListAndTheFireHeldWord) {
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  PlayerShots = ShotList{};
  ShipLinks.spawnShot = saved_.spawnShot;  // the real SpawnShot
  auto* const sound = ShotLinks.playSe;
  ShotLinks.playSe = [](int, int) {};
  Ship.weapon1 = 0;
  Frame(kPadCircle);
  const int made = PlayerShots.count;
  const int kind = PlayerShots.head != nullptr ? PlayerShots.head->kind : -1;
  FreePlayerShots();
  ShotLinks.playSe = sound;
  EXPECT_EQ(made, 2);  // the twin shot
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(FireHeld, 0);
  // The laser sets the word on every held frame; a frame without the button clears it.
  ShipLinks.spawnShot = [](const void*, int) -> void* { return nullptr; };
  Ship.weapon1 = 1;
  Frame(kPadCircle);
  EXPECT_EQ(FireHeld, 1);
  Frame(0);
  EXPECT_EQ(FireHeld, 0);
}

// ---- drawing ----------------------------------------------------------------------------------

// Squares facing the camera at the ship's depth, one colour each; read back along the screen's
// middle row.
class ShipDraw : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    saved_ = Ship;
    Ship = ShipRecord{};
    for (void*& o : ShipObjects) o = nullptr;
    for (HierarchyNode*& h : ShipHierarchies) h = nullptr;
    ShipObjects[kShipBody] = Square(0, 2, 0x80, 0x00, 0x00);        // red body
    ShipObjects[kShipBarrier3] = Square(-6, 1, 0x00, 0x80, 0x00);   // green look
    ShipObjects[kShipBarrier1] = Square(-6, 1, 0x00, 0x00, 0x80);   // blue look
    ShipObjects[kShipEngine2] = Square(3, 1, 0x80, 0x80, 0x00);     // yellow, right of the body
    PlayMode = 0;
    SceneState = 3;
    GameState = 2;  // before play: no exhaust
    PauseState = 1;
    FrameRate = 60;
    Ship.z = -40.0f;
  }
  void TearDown() override {
    for (void*& o : ShipObjects) o = nullptr;
    for (HierarchyNode*& h : ShipHierarchies) h = nullptr;
    Ship = saved_;
    Scene::TearDown();
  }
  void* Square(float x, float s, uint8_t r, uint8_t g, uint8_t b) {
    tavw::Object o;
    o.radius = 8;
    tavw::Material m;
    tavw::Block blk = tavtest::Quad(s, 0, r, g, b, 0x80, gs::kTriangleStrip);
    for (auto& v : blk.vertices) v.x += x;
    m.blocks.push_back(blk);
    o.materials.push_back(m);
    void* obj = Place(tavw::WriteObject(o));
    nlObjPrepare(obj, tavtest::kTexBase, nullptr, nullptr, -1);
    return obj;
  }
  std::vector<uint32_t> Row() {
    BeginFrame(kBackground);
    DrawShip();
    EndFrame();
    std::vector<uint32_t> seen;
    for (int x = 0; x < 640; ++x) {
      const uint32_t p = Pixel(0, x, 112) & 0xffffff;
      if (p != (kBackground & 0xffffff) && (seen.empty() || seen.back() != p)) seen.push_back(p);
    }
    return seen;
  }
  static constexpr uint32_t kBackground = 0x80404040;
  static constexpr uint32_t kRed = 0x000080, kGreen = 0x008000, kBlue = 0x800000,
                            kYellow = 0x008080, kGrey = 0x808080;
  ShipRecord saved_;
};

TEST_F(ShipDraw, BodyEngineAndFacing) {
  Ship.engine = 2;
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kRed, kYellow}));
  EXPECT_EQ(Ship.yaw, 0);
  Ship.facing = 1;  // half a turn about y: the engine part is now on the left
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kYellow, kRed}));
  EXPECT_EQ(Ship.yaw, 0x8000);
  EXPECT_EQ(ExhaustLength, 0);
}

TEST_F(ShipDraw, BarrierLookFollowsTheHitsLeftAndSpins) {
  Ship.engine = 0;
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kRed}));
  Ship.barrier = 1;
  Ship.barrierHits = 3;
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kGreen, kRed}));
  EXPECT_EQ(Ship.barrierSpin, 1638);
  Ship.barrierSpin = 0;
  Ship.barrierHits = 1;
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kBlue, kRed}));
  Ship.barrierSpin = 0xffff - 100;
  Row();
  EXPECT_EQ(Ship.barrierSpin, (0xffff - 100 + 1638) & 0xffff);
}

TEST_F(ShipDraw, ExhaustGrowsOneLayerEveryHalfSecond) {
  FlameObject = Square(0, 1, 0x80, 0x40, 0x00);
  GameState = 4;
  // The length counts the frames the exhaust has burned: each frame adds one, a layer takes 30
  // (a half second at 60 frames a second) and the exhaust stops at 15 layers. A frame is drawn
  // from the length its earlier frames left.
  const struct {
    int engine;
    int flamesPerLayer;
  } cases[] = {{2, 4}, {3, 2}};
  const struct {
    int before;  // frames burned before this one
    int layers;
  } frames[] = {{0, 0}, {28, 0}, {29, 1}, {59, 2}, {15 * 30 - 1, 15}, {15 * 30, 15}};
  for (const auto& c : cases) {
    Ship.engine = c.engine;
    for (const auto& f : frames) {
      ExhaustLength = f.before;
      BeginFrame(kBackground);
      DrawShip();
      const uint32_t puts = g_tavPut.count;
      EndFrame();
      EXPECT_EQ(puts, uint32_t(f.layers * c.flamesPerLayer)) << c.engine << " " << f.before;
      EXPECT_EQ(ExhaustLength, std::min(f.before + 1, 15 * 30)) << c.engine << " " << f.before;
    }
  }
  // Before play starts no flame is drawn.
  GameState = 2;
  ExhaustLength = 0;
  BeginFrame(kBackground);
  DrawShip();
  EXPECT_EQ(g_tavPut.count, 0u);
  EndFrame();
  EXPECT_EQ(ExhaustLength, 0);
  FlameObject = nullptr;
}

TEST_F(ShipDraw, Engine4StartsItsEffectOnTheFirstRunningFrame) {
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  EffectHead = EffectTail = nullptr;
  EffectCount = 0;
  Ship.engine = 4;
  Row();  // paused: nothing yet
  EXPECT_EQ(EffectCount, 0);
  PauseState = 0;
  Row();
  Row();
  EXPECT_EQ(EffectCount, 1);
  EXPECT_EQ(ExhaustLength, 1);
  FreeAllEffects();
}

TEST_F(ShipDraw, Engine5SwingPartAndGalleryCounter) {
  ShipObjects[kShipSwing] = Square(5, 1, 0x00, 0x80, 0x80);  // right of the body
  Ship.engine = 5;
  Ship.counter = 28;
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kRed, 0x808000u}));
  EXPECT_EQ(Ship.counter, 28);  // stage play: the steering steps it
  SceneState = 5;
  Row();
  EXPECT_EQ(Ship.counter, 29);
  Row();
  EXPECT_EQ(Ship.counter, 0);
}

TEST_F(ShipDraw, LegsDrawnWhileLandedPosedByTheirMotion) {
  // A one-node legs tree (a grey square) and a two-frame motion whose root translation moves it
  // from x +6 to x -6.
  std::vector<uint8_t> model = tavw::WriteObject([] {
    tavw::Object o;
    o.radius = 8;
    tavw::Material m;
    m.blocks.push_back(tavtest::Quad(1, 0, 0x80, 0x80, 0x80, 0x80, gs::kTriangleStrip));
    o.materials.push_back(m);
    return o;
  }());
  void* models = Place(model);
  std::vector<hierarchyfile::Node> nodes(1);
  auto* legs = static_cast<HierarchyNode*>(Place(hierarchyfile::Write(nodes)));
  RelocateHierarchy(legs, legs, models);
  PrepareHierarchy(legs, tavtest::kTexBase, nullptr);
  ShipHierarchies[1] = legs;
  motionfile::Motion motion;
  motion.nodes = 1;
  motion.frames = {{{0, 0, 0}}, {{0, 0, 0}}};
  motion.translation = {{6, 0, 0}, {-6, 0, 0}};
  MotionTableCount = 0;
  const int table = AddMotionFile(Place(motionfile::WriteMtb1({motion})));
  ASSERT_GE(table, 0);
  MotionPlayer player{};
  InitMotionPlayer(&player, table, 0);
  player.flags |= kMotionHold;
  Ship.motions[kShipLegs] = &player;
  Ship.engine = 0;

  EXPECT_EQ(Row(), (std::vector<uint32_t>{kRed}));  // flying: no legs
  EXPECT_FLOAT_EQ(player.frame, 0.0f);
  Ship.landed = 1;
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kRed, kGrey}));  // frame 0: right of the body
  EXPECT_FLOAT_EQ(player.frame, 1.0f);
  EXPECT_EQ(Row(), (std::vector<uint32_t>{kGrey, kRed}));  // frame 1: left of it
  Ship.motions[kShipLegs] = nullptr;
  MotionTable[table] = nullptr;
  MotionTableCount = 0;
}

}  // namespace

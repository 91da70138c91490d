// The stage-clear sequence run frame by frame through the render library: its phases and their
// lengths, the music cues, START in each phase, the tally's timer; the clear-scene coins (kind
// sequences, pool, motion, pick-up and magnet); the ship's steering; and the obstacle stun.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/stages/clear_coins.h"
#include "shooter/stages/clear_scenes.h"
#include "shooter/stages/stage_clear.h"
#include "shooter/stages/tests/clear_test_links.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace {

std::vector<std::pair<int, int>> g_sounds;
int g_moveCalls = 0;
int MoveObjectsFiveFrames() { return ++g_moveCalls == 5; }
void LogSound(int n, int k) { g_sounds.push_back({n, k}); }

class StageClear : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    cleartest::QuietClearLinks();
    StageClearLinks.playSe = LogSound;
    StageClearLinks.moveClearObjects = MoveObjectsFiveFrames;
    g_sounds.clear();
    g_moveCalls = 0;
    ClearRunState = 0;
    FrameRate = 60;
    CountrySetting = 0;
    Money = 0;
    Ship.engine = 0;
    GamePads[0] = {};
    MusicRequest = 0;
  }
  // Scene routines outside a frame of the sequence, inside a frame of the render library.
  template <class F>
  void InFrame(F f) {
    nlDmaStartMFifo();
    f();
    nlDmaStopMFifo(nullptr, nullptr);
  }
  // One frame of the sequence; its result.
  int Frame() {
    nlDmaStartMFifo();
    const int done = RunStageClear();
    nlDmaStopMFifo(nullptr, nullptr);
    return done;
  }
};

TEST_F(StageClear, PhasesLastTheirTimesTheMusicCuesFallInThePlayAndTheEndIsReportedOnce) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE("frame rate " + std::to_string(rate));
    SetUp();
    FrameRate = rate;
    StageIndex = kBossRushStage;  // no scene of its own: the common parts only
    int frames[4] = {}, stopAt = -1, jingleAt = -1, calls = 0, finishedAt = -1;
    auto ready = [] {
      MusicRequest = 0;
      MusicRequestPending = 0;
      MusicDiscReady = 1;
      MusicRequests.requested[0] = -1;
    };
    ready();
    while (Frame() == 0) {
      ++calls;
      ASSERT_LT(calls, 40 * rate) << "the sequence does not end";
      if (ClearRunState == 2 && finishedAt < 0) finishedAt = calls;
      if (ClearRunState != 1) continue;
      frames[ClearPhase] += 1;
      if (ClearPhase == kClearPlay && (MusicRequest & kMusicStop) && stopAt < 0) stopAt = ClearFrame;
      if (ClearPhase == kClearPlay && MusicRequests.requested[0] == 0x1e && jingleAt < 0) jingleAt = ClearFrame;
      ready();
    }
    ++calls;
    EXPECT_EQ(calls, finishedAt + 1) << "1 comes on the call after the sequence finished";
    EXPECT_EQ(frames[kClearPathObjects], 5);
    EXPECT_EQ(frames[kClearPlay], 30 * rate + 1);  // the frame that switches counts too
    EXPECT_EQ(frames[kClearClosing], 2 * rate + 1);
    EXPECT_EQ(stopAt, 30 * rate - 512);
    EXPECT_EQ(jingleAt, 30 * rate - 512 + 4 * rate);
    EXPECT_EQ(ClearRunState, 0);
  }
}

TEST_F(StageClear, StartPausesOnlyThePlayAndTheClosing) {
  StageIndex = kBossRushStage;
  Frame();
  struct Case {
    int32_t phase;
    int paused;
  };
  for (const Case c : {Case{kClearFadeIn, 0}, Case{kClearPathObjects, 0}, Case{kClearPlay, 1},
                       Case{kClearClosing, 1}}) {
    ClearPhase = c.phase;
    ClearFrame = 5;
    ClearPaused = 0;
    g_moveCalls = -1000;
    GamePads[0].pressed = kPadStart;
    Frame();
    EXPECT_EQ(ClearPaused, c.paused) << "phase " << c.phase;
    const int32_t frame = ClearFrame, scroll = ClearScroll;
    GamePads[0].pressed = 0;
    Frame();
    if (c.paused) {
      EXPECT_EQ(ClearFrame, frame) << "nothing advances while paused";
      EXPECT_EQ(ClearScroll, scroll);
    }
  }
}

TEST_F(StageClear, TheTimerShowsThirtyThenTurnsEachDigitOverInTheLastTwentyFramesOfItsSecond) {
  const int F = 60;
  struct Case {
    int32_t phase, frame;
    TimerDigits shown;
  };
  // Model index = digit + 1 (index 0 is the 9 below 0).
  const Case cases[] = {
      {kClearFadeIn, 0, {4, 1, 0, 0}},
      {kClearPlay, 0, {4, 1, 0, 0}},                   // r = 1860: "30", the units at rest
      {kClearPlay, 50, {4, 1, -0x4000, -0x4000}},      // t = u = 10: both edge-on
      {kClearPlay, 55, {3, 0, 0x666 * 5, 0x666 * 5}},  // "29" turning in
      {kClearPlay, 30 * F - 5, {1, 1, 0, 0x666 * 5}},  // r = 65: "00" turning in
      {kClearClosing, 10, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    ClearPhase = c.phase;
    ClearFrame = c.frame;
    const TimerDigits d = ClearTimerDigits();
    SCOPED_TRACE("phase " + std::to_string(c.phase) + " frame " + std::to_string(c.frame));
    EXPECT_EQ(d.tens, c.shown.tens);
    EXPECT_EQ(d.units, c.shown.units);
    EXPECT_EQ(d.tensAngle, c.shown.tensAngle);
    EXPECT_EQ(d.unitsAngle, c.shown.unitsAngle);
  }
}

TEST(ClearCoinKinds, EachScenesSequenceHoldsItsCoinsAndTheIndexRunsOnIntoTheNextUpToTheEnd) {
  struct Case {
    int stage, length, gold;
  };
  const Case cases[] = {{0, 82, 18500},  {1, 120, 13400}, {2, 97, 24500}, {3, 81, 23500},
                        {4, 170, 29600}, {5, 198, 46800}, {6, 192, 77100}, {8, 64, 40800},
                        {9, 233, 200600}, {10, 311, 71300}, {11, 120, 78100}};
  for (const Case& c : cases) {
    int gold = 0;
    for (int n = 0; n < c.length; ++n) gold += ClearCoinValues[ClearCoinKindOf(c.stage, n)];
    EXPECT_EQ(gold, c.gold) << "stage " << c.stage;
  }
  EXPECT_EQ(ClearCoinKindOf(1, 116), 2);
  EXPECT_EQ(ClearCoinKindOf(1, 119), 5);
  // Past their own: stage index 6's extra coins take 8's kinds, 9's three zeros and then 10's.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(ClearCoinKindOf(6, 192 + n), ClearCoinKindOf(8, n));
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ClearCoinKindOf(9, 233 + n), 0);
  EXPECT_EQ(ClearCoinKindOf(9, 236), ClearCoinKindOf(10, 0));
  // The last scene's sequence ends in kind 5; beyond the table the index is clamped there.
  EXPECT_EQ(ClearCoinKindOf(11, 119), 5);
  EXPECT_EQ(ClearCoinKindOf(11, 5000), 5);
}

class ClearCoins : public StageClear {
 protected:
  void SetUp() override {
    StageClear::SetUp();
    ZeroClearCoins();
    FreeClearCoins();
    ClearCoinCount = 0;
    ResetClearShip();
    ClearShip.x = ClearShip.y = ClearShip.z = 0;
    ClearShip.y = 100;
  }
};

TEST_F(ClearCoins, AFullPoolDropsTheCoinButTheCountAdvances) {
  for (int i = 0; i < kClearCoinsLive; ++i)
    EXPECT_EQ(SpawnClearCoin(2, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0), i);
  EXPECT_EQ(SpawnClearCoin(3, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0), kClearCoinsLive);
  EXPECT_EQ(ClearCoinCount, kClearCoinsLive + 1);
  EXPECT_LT(ClearCoinPool[kClearCoinsLive].y, 0.0f) << "the spare records stay free";
}

TEST_F(ClearCoins, APickedUpCoinPaysOnceAndNothingIsPickedUpWhileStunned) {
  StageIndex = 1;
  InFrame([] { StartStageClear(1); });
  FreeClearCoins();
  ClearPhase = kClearPlay;
  ClearFrame = 1;
  const int i = SpawnClearCoin(4, 0, 0, 0, 0, ClearShip.x, ClearShip.y, 0, 0, 0, 0);
  ClearCoinPool[i].vy = 0.16f;  // hovering for the frame's ten sub-steps of gravity
  ClearShip.stun = 3;
  InFrame(UpdateStageClear02);
  EXPECT_EQ(ClearShip.gold, 0);
  EXPECT_EQ(ClearCoinPool[i].state, 0);
  ClearShip.stun = 0;
  PickUpClearCoins(kCoinStandard);
  EXPECT_EQ(ClearShip.gold, 500);
  EXPECT_EQ(Money, 500);
  EXPECT_EQ(ClearCoinPool[i].state, 2);
  EXPECT_EQ(g_sounds, (std::vector<std::pair<int, int>>{{0x0b, 0}}));
}

TEST_F(ClearCoins, TheMagnetFollowsTheScenesRule) {
  struct Case {
    ClearCoinRule rule;
    int mode;
    float distance;  // straight across in x
    bool pulled;
    int modeAfter;
  };
  // q = (0.8 d)^2 - 900: 60 gives 1404, 80 gives 3196, 140 gives 11644.
  const Case cases[] = {
      {kCoinStandard, 0, 80, true, 0},  {kCoinStandard, 0, 140, false, 0},
      {kCoinCapture, 0, 60, false, 1},  {kCoinCapture, 0, 80, false, 0},
      {kCoinCapture, 1, 80, true, 1},   {kCoinCapture, 1, 140, false, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    const int i = SpawnClearCoin(2, 0, 0, 0, c.mode, c.distance, 100, 0, 0, 0, 0);
    PickUpClearCoins(c.rule);
    SCOPED_TRACE("rule " + std::to_string(c.rule) + " distance " + std::to_string(c.distance));
    EXPECT_EQ(ClearCoinPool[i].vx < 0, c.pulled);
    EXPECT_EQ(ClearCoinPool[i].mode, c.modeAfter);
  }
}

TEST_F(ClearCoins, ACoinAtRestNearAnEdgeSlidesBackAndOneBouncingBehindTheCameraIsFreed) {
  const int right = SpawnClearCoin(2, 0, 0, 0, 0, 260, 10.8f, 0, 0, 0, 0);
  const int left = SpawnClearCoin(2, 0, 0, 0, 0, -260, 10.8f, 0, 0, 0, 0);
  const int behind = SpawnClearCoin(2, 0, 0, 0, 0, 0, 10.9f, 301, 0, -1, 0);
  const int front = SpawnClearCoin(2, 0, 0, 0, 0, 0, 10.9f, 299, 0, -1, 0);
  StepClearCoins(kCoinStandard);
  EXPECT_FLOAT_EQ(ClearCoinPool[right].x, 260 - 3.0f);  // ten sub-steps of 0.3
  EXPECT_FLOAT_EQ(ClearCoinPool[left].x, -260 + 3.0f);
  EXPECT_LT(ClearCoinPool[behind].y, 0.0f);
  EXPECT_GE(ClearCoinPool[front].y, 0.0f);
}

TEST_F(ClearCoins, TheShipsTopSpeedFollowsItsEngineAndAStunnedShipOnlyDrifts) {
  const float speeds[6] = {3.0f, 4.5f, 6.0f, 7.5f, 9.0f, 13.5f};
  for (int e = 0; e < 6; ++e) {
    ResetClearShip();
    ClearShip.engine = e;
    ClearPhase = kClearPlay;
    GamePads[0].current = kPadRight;
    for (int k = 0; k < 5; ++k) SteerClearShip();
    EXPECT_FLOAT_EQ(ClearShip.vx, speeds[e]) << "engine " << e;
  }
  ClearShip.stun = 5;
  const float vx = ClearShip.vx;
  SteerClearShip();
  EXPECT_FLOAT_EQ(ClearShip.vx, vx - 13.5f / 10) << "eases although RIGHT is held";
  ClearShip.stun = 0;
  ClearShip.x = 299;
  for (int k = 0; k < 3; ++k) SteerClearShip();
  EXPECT_EQ(ClearShip.x, kClearShipMaxX);
  GamePads[0].current = 0;
}

TEST_F(ClearCoins, AnObstacleStunsTheShipOnceUntilAnotherOneIsHit) {
  StageIndex = 1;
  InFrame([] { StartStageClear(1); });
  FreeClearCoins();
  ClearPhase = kClearPlay;
  ClearFrame = 1;
  ClearShip.lastHit = -1;
  ClearShip.x = 0;
  ClearShip.y = 40;
  // Moved 10 nearer before the test, its front face (z + 24) lies between the rear probes and
  // where they were.
  ClearObstacles[3] = ClearObstacle{0, 0, -35, 0, 0, {}, nullptr, 1.0f};
  InFrame(UpdateStageClear02);
  EXPECT_EQ(ClearShip.stun, 10);
  EXPECT_EQ(ClearShip.lastHit, 3);
  EXPECT_EQ(ClearObstacles[3].hit, 1);
  EXPECT_EQ(g_sounds.back(), (std::pair<int, int>{0x0d, 1}));
  // The same obstacle again, once the stun has run out: no second stun.
  ClearShip.stun = 0;
  ClearShip.x = 0;
  ClearShip.y = 40;
  ClearObstacles[3].z = -35;
  InFrame(UpdateStageClear02);
  EXPECT_LE(ClearShip.stun, 0);
}

}  // namespace

namespace {

// A scene's play at 60 frames a second throws exactly the coins of its kind sequence (stage
// index 1: five attacks of six streamed and twelve loose coins, 22 wreck parts, 8 ring pieces;
// stage index 11: four slams of 24 and 24 wreck parts; ...), or for stage indices 6 and 9 the
// 6 and 12 more that their volleys and splits give; at 50 frames a second fewer.
struct SceneCoinCase {
  int stage;
  void (*update)();
  int rate, coins;
};
class SceneCoins : public ClearCoins, public ::testing::WithParamInterface<SceneCoinCase> {};

TEST_P(SceneCoins, ThePlayThrowsTheScenesCoins) {
  const SceneCoinCase& c = GetParam();
  FrameRate = c.rate;
  StageIndex = c.stage;
  InFrame([&] { StartStageClear(c.stage); });
  FreeClearCoins();
  ClearPhase = kClearPlay;
  ClearCoinCount = 0;
  for (int32_t f = 0; f <= 30 * c.rate; ++f) {
    ClearFrame = f;
    InFrame(c.update);
  }
  EXPECT_EQ(ClearCoinCount, c.coins);
  if (c.rate == 60 && c.stage != 5 && c.stage != 6 && c.stage != 9) {
    EXPECT_EQ(c.coins, ClearCoinKindLength[c.stage]) << "the scene's sequence is its coins";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneCoins,
    ::testing::Values(SceneCoinCase{0, UpdateStageClear01, 60, 82}, SceneCoinCase{1, UpdateStageClear02, 60, 120},
                      SceneCoinCase{1, UpdateStageClear02, 50, 4 * 18 + 22 + 8},
                      SceneCoinCase{2, UpdateStageClear03, 60, 97}, SceneCoinCase{3, UpdateStageClear04, 60, 81},
                      SceneCoinCase{4, UpdateStageClear05, 60, 170},
                      SceneCoinCase{5, UpdateStageClear06, 60, 35 * 3 + 69 + 22},
                      SceneCoinCase{6, UpdateStageClear07, 60, 7 * 24 + 30},
                      SceneCoinCase{8, UpdateStageClear09, 60, 64}, SceneCoinCase{9, UpdateStageClear10, 60, 245},
                      SceneCoinCase{10, UpdateStageClear11, 60, 311},
                      SceneCoinCase{11, UpdateStageClear12, 60, 120}));

}  // namespace

namespace {

// Stage index 7's boss spreads, gathers at a target and holds; each spread ends in a volley of
// 24 coins from the lower four rows of its grid.
TEST_F(ClearCoins, TheGridBossOfStage7FiresItsVolleysOnItsOwnRhythm) {
  StageIndex = 6;
  InFrame([] { StartStageClear(6); });
  FreeClearCoins();
  ClearPhase = kClearPlay;
  ClearCoinCount = 0;
  std::vector<int32_t> volleys;
  for (int32_t f = 0; f < 30 * 60 - 720; ++f) {
    ClearFrame = f;
    const int32_t before = ClearCoinCount;
    InFrame(UpdateStageClear07);
    if (ClearCoinCount - before == 24) volleys.push_back(f);
  }
  EXPECT_EQ(volleys, (std::vector<int32_t>{42, 226, 390, 554, 718, 882, 1046}));
}

int g_chainResets = 0;
std::vector<int> g_chainSteps;

TEST_F(StageClear, StageIndex3ResetsItsBossChainsOnceAndSwingsBothEveryFrame) {
  g_chainResets = 0;
  g_chainSteps.clear();
  StageClearLinks.resetBossChains = [] { ++g_chainResets; };
  StageClearLinks.stepBossChain = [](int k) { g_chainSteps.push_back(k); };
  StageIndex = 3;
  InFrame([] { StartStageClear(3); });
  const size_t before = g_chainSteps.size();
  for (int f = 0; f < 3; ++f) InFrame(UpdateStageClear04);
  EXPECT_EQ(g_chainResets, 1);
  EXPECT_EQ(std::vector<int>(g_chainSteps.begin() + long(before), g_chainSteps.end()),
            (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

}  // namespace

namespace {

// Stage index 8's boss stays at the centre and turns about its vertical axis: up to 0x2000,
// down through 0 to 0xd000 and back up to 0, begun in the first 30 frames of each 240-frame
// cycle and always completed, so twice a cycle.
TEST_F(StageClear, StageIndex8sBossTurnsTwiceACycleAtTheCentre) {
  StageIndex = 8;
  InFrame([] { StartStageClear(8); });
  ClearPhase = kClearPlay;
  std::vector<int32_t> angles;
  int turns = 0;
  for (ClearFrame = 240; ClearFrame < 480; ++ClearFrame) {
    InFrame(UpdateStageClear09);
    angles.push_back(ClearBossAngle);
    if (angles.size() > 1 && ClearBossAngle == 0 && angles[angles.size() - 2] == 0xf800) ++turns;
    EXPECT_EQ(ClearBossAnchor[0], 0.0f);
  }
  const std::vector<int32_t> first(angles.begin(), angles.begin() + 6);
  EXPECT_EQ(first, (std::vector<int32_t>{0x800, 0x1000, 0x1800, 0x2000, 0x1800, 0x1000}));
  EXPECT_NE(std::find(angles.begin(), angles.end(), 0xd000), angles.end());
  EXPECT_EQ(std::count(angles.begin(), angles.end(), 0xe000) , 4) << "down once, up once, per turn";
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(angles.back(), 0);
}

// Stage index 10's boss comes down from 590 in the path-object phase (to 310 after 140 frames);
// the others sink from 540 to 300 in 120.
TEST_F(StageClear, TheBossOfStageIndex10DescendsFurtherAndLongerThanTheOthers) {
  struct Case {
    int stage;
    void (*update)();
    float at0, at119, at139;
  };
  const Case cases[] = {{10, UpdateStageClear11, 590, 352, 312}, {1, UpdateStageClear02, 540, 302, 302}};
  for (const Case& c : cases) {
    StageIndex = c.stage;
    InFrame([&] { StartStageClear(c.stage); });
    ClearPhase = kClearPathObjects;
    std::vector<float> heights;
    for (ClearFrame = 0; ClearFrame < 150; ++ClearFrame) {
      InFrame(c.update);
      heights.push_back(ClearBossAnchor[1]);
    }
    EXPECT_EQ(heights[0], c.at0) << "stage " << c.stage;
    EXPECT_EQ(heights[119], c.at119) << "stage " << c.stage;
    EXPECT_EQ(heights[139], c.at139) << "stage " << c.stage;
    EXPECT_EQ(heights[149], heights[139]) << "stage " << c.stage;
  }
}

}  // namespace

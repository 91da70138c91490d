// The stage loop's states against quiet links: the enemy fire cadence, the bases' test, the
// bases' hold time, the pause toggle, and the continue screen's choices and its timeout into the
// game over at 60 and 50 frames per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/world/motion.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/tests/stage_fixture.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/stage/timeline.h"

namespace {

// Keeps the numbers passed to Listen in call order. SetUp empties it, and a test that loops over
// cases clears it again for each one so that counts do not carry over.
std::vector<int> g_sounds;
void Listen(int number, int /*second*/) { g_sounds.push_back(number); }
// Hit points for the member SpawnOne makes next. SetUp puts it back to 1; a test sets it to 0
// before creating groups to get bases that count as destroyed.
int32_t g_spawnHitPoints = 1;
// Stands in for the spawn routine of every kind. The member comes from the game's heap and is
// zeroed before use, and being the only one it is both the first and the last of its group.
int SpawnOne(EnemyGroup* group) {
  auto* m = static_cast<EnemyMember*>(MyMalloc(sizeof(EnemyMember)));
  std::memset(m, 0, sizeof *m);
  m->hitPoints = g_spawnHitPoints;
  group->firstMember = group->lastMember = m;
  group->memberCount = 1;
  return 0;
}

// Every slot of the stage loop quiet.
#define QUIET_FIELD(name, type) platform::DoNothing{},

// Gives each test empty actor lists, a quiet StageLoopLinks and a 60 Hz NORMAL game at stage 0
// with both clocks at 0. The link tables are globals, so they are saved here and put back in
// TearDown; otherwise one test's lambdas would stay in place for the next.
class StageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStageActors(SpawnOne);
    // The lists are overwritten rather than freed, because the machine memory has just been reset.
    PlayerShots = EnemyShots = ShotList{};
    CoinHead = CoinTail = nullptr;
    saved_ = StageLoopLinks;
    StageLoopLinks = {STAGE_LOOP_LINKS(QUIET_FIELD)};
    savedShots_ = ShotLinks;
    // Only this slot of ShotLinks changes. The wind-up sound goes through it, while
    // StageLoopLinks.playSe stays quiet unless a test sets it too.
    ShotLinks.playSe = Listen;
    g_sounds.clear();
    g_spawnHitPoints = 1;
    FrameRate = 60;
    StageIndex = 0;
    PlayMode = kNormalPlay;
    PauseState = 0;
    SpawnClock = StageClock = 0;
    GamePads[0] = PadRecord{};
  }
  void TearDown() override {
    FreeAllEnemyGroups();
    for (KindRoutine& r : KindSpawnTable) r = nullptr;
    StageLoopLinks = saved_;
    ShotLinks = savedShots_;
  }
  StageLoopLinkTable saved_;
  ShotLinkTable savedShots_;
};

// Counts the cadence from both ends. With wait 0 the step is 12 after 48 frames, and frame 49
// fires and returns it to 0. With wait 10 the first ten calls only use up the wait, so the
// eleventh is the first wind-up frame and already shows step 1.
TEST_F(StageLoopTest, FireCadenceWaitWindUpAndBullet) {
  // fire wait, frames run, wind-up sounds, bullets fired at fire level 0.
  const struct {
    int32_t wait;
    int frames;
    size_t sounds;
    int32_t stepAfter;
  } cases[] = {
      {0, 48, 1, 12},    // wind-up from frame 0: twelve steps, no bullet yet
      {0, 49, 1, 0},     // the bullet comes 49 frames after the wind-up began
      {-1, 49, 0, 0},    // a negative wait winds up at once without the sound
      {10, 10, 0, 0},    // still waiting
      {10, 11, 1, 1},    // the first wind-up frame after the wait sounds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << " frames " << c.frames);
    g_sounds.clear();
    EnemyGroup group{};
    group.canFire = 1;
    EnemyMember member{};
    member.fireWait = c.wait;
    FireLevel = 0;
    // The threshold after level 0 is put far beyond StageClock, so the fire level cannot climb
    // during a case and the bullet stays that of level 0.
    FireThresholds[1] = 1 << 30;
    StageClock = 1;
    for (int i = 0; i < c.frames; ++i) UpdateEnemyFire(&group, &member);
    // Only sound 17, the wind-up's, is counted, so other sounds sent through the same link do not
    // disturb the result.
    EXPECT_EQ(static_cast<size_t>(std::count(g_sounds.begin(), g_sounds.end(), 17)), c.sounds);
    EXPECT_EQ(member.windUpStep, c.stepAfter);
    // The bullet of fire level 0 is an enemy shot.
    EXPECT_EQ(EnemyShots.count, c.frames >= 49 ? 1 : 0);
    // The next case expects its shot count to start from 0.
    FreeEnemyShots();
  }
}

TEST_F(StageLoopTest, NoFireAtLevelMinusOneNorForKindsThatCannotFire) {
  EnemyGroup group{};
  group.canFire = 1;
  EnemyMember member{};
  FireLevel = -1;
  StageClock = 0;
  // Clock 0 lies below the first threshold of 100, so the level stays at -1. The 60 calls are more
  // than the 49 a full wind-up needs.
  FireThresholds[0] = 100;
  for (int i = 0; i < 60; ++i) UpdateEnemyFire(&group, &member);
  EXPECT_EQ(member.windUpFrames, 0);
  // Now the level would allow fire and only canFire holds it back. The member is reused, which
  // works because its wind-up never began.
  group.canFire = 0;
  FireLevel = 0;
  for (int i = 0; i < 60; ++i) UpdateEnemyFire(&group, &member);
  EXPECT_EQ(member.windUpFrames, 0);
  EXPECT_TRUE(g_sounds.empty());
}

TEST_F(StageLoopTest, CheckBasesAlive) {
  EXPECT_EQ(CheckBasesAlive(), -1);  // no groups
  g_spawnHitPoints = 0;
  for (int i = 0; i < 3; ++i) CreateEnemyGroup(kFirstBaseKind);
  EXPECT_EQ(CheckBasesAlive(), 0);
  EnemyGroupTail->firstMember->hitPoints = 5;  // the last of fewer than ten is tested again
  EXPECT_EQ(CheckBasesAlive(), 1);
  // The last base still has 5 hit points, so this shows that the boss-rush stage is tested before
  // the groups.
  StageIndex = kBossRushStage;
  EXPECT_EQ(CheckBasesAlive(), -1);
}

// The base groups do not block the entry even though their members have hit points: the test is on
// the number of groups, and only one beyond kBaseGroups blocks it. SetUp left no shots or coins.
TEST_F(StageLoopTest, BossEntryWaitsForEnemiesAndShots) {
  for (int i = 0; i < kBaseGroups; ++i) CreateEnemyGroup(kFirstBaseKind);
  EXPECT_EQ(BossEntryBlocked(), 0);
  CreateEnemyGroup(1);
  EXPECT_EQ(BossEntryBlocked(), 1);
}

// At 60 Hz the opening lasts 600 frames, so clock 590 leaves 10 and clock 600 leaves 0. From 601
// the fixed hold applies: 2 x 60 = 120 in stage 0, 3 x 60 = 180 in stage 3. At 50 Hz the opening
// is 500 frames and the later hold 3 x 50 = 150.
TEST_F(StageLoopTest, BaseHoldStart) {
  const struct {
    int rate, stage;
    int32_t clock, want;
  } cases[] = {{60, 0, 0, 600}, {60, 0, 590, 10}, {60, 0, 600, 0}, {60, 0, 601, 120},
               {60, 3, 601, 180}, {50, 0, 100, 400}, {50, 4, 501, 150}};
  for (const auto& c : cases) {
    FrameRate = c.rate;
    StageIndex = c.stage;
    StageClock = c.clock;
    EXPECT_EQ(BaseHoldStart(), c.want) << c.rate << " Hz stage " << c.stage << " clock " << c.clock;
  }
}

TEST_F(StageLoopTest, StartTogglesPauseOnlyInPlayStates) {
  const struct {
    int32_t state;
    int32_t after;
  } cases[] = {{kBossFight, 1}, {kBossDefeat, 1}, {kContinue, 0}, {kStageClear, 0}, {kShop, 0},
               {kGameOver, 0}, {kChallengeHub, 0}, {kBossRush, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    GameState = c.state;
    PauseState = 0;
    // RunGameState also runs the state's handler after the toggle, so the words left by the case
    // before are cleared.
    StateTimer = 0;
    StageClearDone = 0;
    GamePads[0].pressed = kPadStart;
    RunGameState();
    EXPECT_EQ(PauseState, c.after);
  }
}

// The ship in the shop balloon freezes the game; the shop opens once the music is silent.
int g_opened, g_removed;
// Both conditions are needed: PauseState 3 with music still playing stays in its state, and so
// does PauseState 2 with silence.
TEST_F(StageLoopTest, TheFrozenGameEntersTheShopOnceTheMusicIsSilent) {
  const struct {
    int32_t state, pause, silent;
    int32_t after;
    int opened;
  } cases[] = {{kWavePlay, 3, 1, kShop, 1},           {kBasesDestroyed, 3, 1, kShop, 1},
               {kBasesDestroyed, 3, 0, kBasesDestroyed, 0}, {kWavePlay, 2, 1, kWavePlay, 0},
               {kBasesDestroyed, 2, 1, kBasesDestroyed, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " pause " << c.pause);
    g_opened = g_removed = 0;
    // Static because the link slots are plain function pointers, so the lambda below can capture
    // nothing.
    static int32_t silent;
    silent = c.silent;
    StageLoopLinks.musicSilent = [] { return int(silent); };
    StageLoopLinks.openShop = [] { ++g_opened; };
    StageLoopLinks.removeBalloon = [] { ++g_removed; };
    // The balloon is reported as present in every case, so g_removed shows that it goes only when
    // the shop opens.
    StageLoopLinks.balloonActive = [] { return 1; };
    GameState = c.state;
    PauseState = c.pause;
    RunGameState();
    EXPECT_EQ(GameState, c.after);
    EXPECT_EQ(g_opened, c.opened);
    EXPECT_EQ(g_removed, c.opened);
  }
}

TEST_F(StageLoopTest, ContinueTimesOutIntoTheGameOver) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    FrameRate = rate;
    GameState = kContinue;
    ContinueTimer = 0;
    int frames = 0;
    // The limit of 2000 frames ends the loop if the state never changes; the longest expected run
    // is 601.
    while (GameState == kContinue && frames < 2000) {
      RunGameState();
      ++frames;
    }
    EXPECT_EQ(GameState, kGameOver);
    // Ten seconds and one frame: 601 calls at 60 Hz, 501 at 50 Hz.
    EXPECT_EQ(frames, 10 * rate + 1);
    EXPECT_EQ(ContinueWindow, 0);
  }
}

TEST_F(StageLoopTest, ContinueNoLeadsToGameOverAndYesBackToPlay) {
  GameState = kContinue;
  ContinueTimer = 0;
  // Direction and confirm arrive in the same frame, so the choice has to move before it is taken.
  // Cross confirms here and circle below.
  GamePads[0].pressed = kPadRight | kPadCross;
  RunGameState();
  EXPECT_EQ(GameState, kGameOver);

  GameState = kContinue;
  ContinueTimer = 0;
  Score = 1234;
  GamePads[0].pressed = kPadLeft | kPadCircle;
  RunGameState();
  EXPECT_EQ(GameState, kRespawn);
  // Going on costs the whole score.
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(ContinueTimer, 0);
}

}  // namespace

int g_continueOn = 0;

// Row one: 1000 + 3 x 1,000,000 + 250 x 10 = 3,003,500. In row three the sum before the cap is
// 1,089,999,995, which still fits in 32 signed bits.
TEST_F(StageLoopTest, FinalBonusPaysLivesAndMoneyOnlyWithoutContinues) {
  StageLoopLinks.continueSetting = [] { return g_continueOn; };
  const struct {
    int continueOn;
    int32_t score, lives, money;
    int32_t wantScore, wantLives, wantMoney;
  } cases[] = {
      {0, 1000, 3, 250, 3003500, 1, 0},
      {0, 99000000, 2, 0, 99999990, 1, 0},       // capped
      {0, 5, 90, 99999999, 99999990, 1, 0},       // no overflow on the way to the cap
      {1, 1000, 3, 250, 1000, 3, 250},            // CONTINUE on: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    g_continueOn = c.continueOn;
    Score = c.score;
    Lives = c.lives;
    Money = c.money;
    AddFinalBonus();
    EXPECT_EQ(Score, c.wantScore);
    EXPECT_EQ(Lives, c.wantLives);
    EXPECT_EQ(Money, c.wantMoney);
  }
}

// The shoulders are read as held and the face buttons as newly pressed. The held set must match
// exactly, so one shoulder too many or too few does nothing.
TEST_F(StageLoopTest, PausedShoulderAndFaceButtonsToggleInvincibility) {
  StageLoopLinks.playSe = Listen;
  constexpr uint16_t kShoulders = kPadL1 | kPadL2 | kPadR1;
  const struct {
    int32_t pause;
    uint16_t held, pressed;
    int32_t after;
  } cases[] = {
      {1, kShoulders, kPadTriangle | kPadSquare, 1},
      {1, kShoulders | kPadR2, kPadTriangle | kPadSquare, 0},  // the fourth shoulder is held
      {1, kPadL1 | kPadL2, kPadTriangle | kPadSquare, 0},
      {1, kShoulders, kPadTriangle, 0},
      {0, kShoulders, kPadTriangle | kPadSquare, 0},           // only while paused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << " pressed " << c.pressed);
    GameState = kIdle;
    PauseState = c.pause;
    Ship.invincible = 0;
    g_sounds.clear();
    GamePads[0].current = c.held;
    GamePads[0].pressed = c.pressed;
    RunGameState();
    EXPECT_EQ(Ship.invincible, c.after);
    if (c.after == 1) {
      // The pad record is unchanged, so the second call sees the same press again and toggles
      // back. Sound 24 belongs to switching on, 13 to switching off.
      RunGameState();
      EXPECT_EQ(Ship.invincible, 0) << "the same buttons again switch it off";
      EXPECT_EQ(g_sounds, (std::vector<int>{24, 13}));
    } else {
      EXPECT_TRUE(g_sounds.empty());
    }
  }
}

TEST_F(StageLoopTest, PauseAndResumeSetAndClearThePausedBitOfEveryMotionPlayer) {
  MotionPlayer ship[3] = {}, members[2] = {};
  Ship.motions[0] = &ship[0];
  Ship.motions[1] = &ship[1];
  Ship.motions[2] = nullptr;
  Ship.motions[3] = &ship[2];  // after the first empty slot: left alone
  CreateEnemyGroup(1);
  CreateEnemyGroup(1);
  EnemyGroupHead->firstMember->motions[0] = &members[0];
  EnemyGroupTail->firstMember->motions[0] = &members[1];
  // Starts with another flag set, so a resume that wrote 0 instead of clearing one bit would fail.
  members[1].flags = kMotionHold;
  PauseAllMotions();
  for (MotionPlayer* p : {&ship[0], &ship[1], &members[0], &members[1]})
    EXPECT_NE(p->flags & kMotionPaused, 0u);
  EXPECT_EQ(ship[2].flags, 0u);
  ResumeAllMotions();
  for (MotionPlayer* p : {&ship[0], &ship[1], &members[0]}) EXPECT_EQ(p->flags, 0u);
  EXPECT_EQ(members[1].flags, uint32_t(kMotionHold)) << "only the paused bit changes";
  // The players are locals of this test, while Ship is global and the groups live until TearDown,
  // so all pointers to them are cleared before returning.
  for (MotionPlayer*& p : Ship.motions) p = nullptr;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next) g->firstMember->motions[0] = nullptr;
}

// Each lab bit opens one round: bit 0 leads from 6 to 8, bit 1 from 8 to 9, bit 2 from 9 to 10,
// bit 3 from 10 to 11. With labs 0x3 the bit for 10 is missing, so stage 9 goes to the boss rush.
TEST(StageOrder, NormalPlayTakesTheExtraRoundsTheLabOpened) {
  const struct {
    int stage, labs, next;
  } cases[] = {
      {0, 0, 1}, {5, 0, 6}, {6, 0, kBossRushStage}, {6, 0x1, 8}, {8, 0x1, kBossRushStage},
      {8, 0x3, 9}, {9, 0x7, 10}, {9, 0x3, kBossRushStage}, {10, 0xf, 11}, {11, 0, kBossRushStage},
      {kBossRushStage, 0xf, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextNormalStage(c.stage, c.labs), c.next) << "after " << c.stage << " labs " << c.labs;
  }
}

TEST_F(StageLoopTest, ArcadePlayGoesThroughTheStagesToTheBossRush) {
  PlayMode = kArcadePlay;
  SceneState = 3;
  // The last pass ends a stage just below kBossRushStage, so its successor is the boss rush
  // itself.
  for (int stage = 0; stage < kBossRushStage; ++stage) {
    StageIndex = stage;
    GameState = kStageClear;
    // A group is made on every pass, since an already empty list would not show that EndStage
    // frees it.
    CreateEnemyGroup(1);
    EndStage();
    EXPECT_EQ(StageIndex, stage + 1);
    EXPECT_EQ(GameState, kStageStart);
    EXPECT_EQ(EnemyGroupHead, nullptr) << "the stage's groups are freed";
  }
}

// The bases on a scripted stage without their models: the rows they stand at, the ship that
// opens them, the cycle of a frame-model base and of BASE004, what launches, the hits that wear
// them down, the one bomb hit that fells any of them, ramming, the falling wreck, and the boss
// entry once the last of the ten is down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/data/base_resources.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/kinds/base_routines.h"
#include "shooter/kinds/flipbook_bases.h"
#include "shooter/kinds/pass_fliers.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

constexpr int kBase001 = 47, kBase004 = 50, kBase006 = 52, kBase007 = 53;
constexpr int kHeavyBomb = 10;  // H.BOMB: hit code 12

class BaseTest : public kindtest::KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    InstallBaseKindRoutines();
    BaseHoldTimer = 0;
    Ship.x = -2000;  // far from every base until a test brings it near
    Ship.hitShape = 0;  // and unable to ram one unless a test gives it its shape
    platform::ClearConsoleLog();
  }
  void TearDown() override {
    FreeAllEnemyGroups();
    FreePlayerShots();
    FreeEnemyShots();
  }
  // A base of `kind` as the stage's load makes it; moved to (x, y) on the play plane.
  static EnemyMember* Base(int kind, float x = 300, float y = 200) {
    CreateEnemyGroup(kind);
    EnemyMember* m = EnemyGroupTail->firstMember;
    m->x = x;
    m->y = y;
    m->z = 0;
    return m;
  }
  // One frame: move, then think; gives the groups the think pass launched.
  static int LaunchFrame() {
    MoveEnemyGroups();
    const int before = EnemyGroupCount;
    ThinkEnemyGroups();
    return EnemyGroupCount - before;
  }
};

TEST(BaseResources, EachPackIsDescribedAsItLiesOnTheDisc) {
  struct Case {
    int kind;
    const char* pack;
    int entries;
    const char* second;  // the search path of the second entry
  } cases[] = {
      {47, "cdrom0:\\TELVO\\BOSUBE\\BASE001.BIN;1", 6, "cdrom0:\\TELVO\\BASE\\HIE\\H_K01_0.BIN;1"},
      {50, "cdrom0:\\TELVO\\BOSUBE\\BASE004.BIN;1", 2, "cdrom0:\\TELVO\\BASE\\BIN\\BASE004.BIN;1"},
      {52, "cdrom0:\\TELVO\\BOSUBE\\BASE006.BIN;1", 10, "cdrom0:\\TELVO\\BASE\\HIE\\H_K06_0.BIN;1"},
      {53, "cdrom0:\\TELVO\\BOSUBE\\BASE007.BIN;1", 6, "cdrom0:\\TELVO\\BASE\\HIE2\\H_K07_0.BIN;1"},
      {55, "cdrom0:\\TELVO\\BOSUBE\\BASE010.BIN;1", 15, "cdrom0:\\TELVO\\BASE\\HIE2\\H_K10_0.BIN;1"},
      {57, "cdrom0:\\TELVO\\BOSUBE\\BASE012.BIN;1", 11, "cdrom0:\\TELVO\\BASE\\HIE2\\H_K12_0.BIN;1"},
  };
  for (const Case& c : cases) {
    const KindResource& res = *BaseKindResource(c.kind);
    EXPECT_STREQ(res.packPath, c.pack);
    EXPECT_EQ(res.entryCount, c.entries) << c.kind;
    char path[64];
    KindEntryPath(res, 1, path);
    EXPECT_STREQ(path, c.second);
    KindEntryPath(res, 0, path);
    EXPECT_NE(std::string(path).find("\\BASE\\BIN\\POL_K"), std::string::npos) << path;
    EXPECT_EQ(KindEntryTypeOf(res, res.entryCount - 1), kEntryTexture) << c.kind;
  }
  EXPECT_EQ(BaseKindResource(46), nullptr);
  EXPECT_EQ(BaseKindResource(58), nullptr);
}

TEST_F(BaseTest, TheTenBasesTakeTheirRowsAndAnEleventhTheLast) {
  for (int i = 0; i < 11; ++i) CreateEnemyGroup(kBase007);
  int row = 0;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next, ++row) {
    const float* want = BasePositionTables[kBase007 - kFirstBaseKind][row < 10 ? row : 9];
    EXPECT_FLOAT_EQ(g->firstMember->x, want[0]) << row;
    EXPECT_FLOAT_EQ(g->firstMember->y, want[1]) << row;
    EXPECT_FLOAT_EQ(g->firstMember->z, want[2]) << row;
    EXPECT_EQ(g->firstMember->hitPoints, 56);
    EXPECT_EQ(g->firstMember->hitShape, 48);
  }
  EXPECT_NE(platform::ConsoleLog().find("SpawnBase007: group 10 is past the ten base rows, row 9 used"),
            std::string::npos);
}

TEST_F(BaseTest, TheShipOpensAnIdleBaseWithinItsReachUnlessTheHoldRuns) {
  struct Case {
    float shipX;
    int32_t hold;
    bool opens;
  } cases[] = {{300 + 350.9f, 0, true}, {300 + 351.0f, 0, false}, {300 - 350.9f, 0, true},
               {300, 5, false}};
  for (const Case& c : cases) {
    FreeAllEnemyGroups();
    EnemyMember* m = Base(kBase001);
    Ship.x = c.shipX;
    BaseHoldTimer = c.hold;
    ThinkEnemyGroups();
    EXPECT_EQ(m->work == 1, c.opens) << c.shipX << " hold " << c.hold;
  }
}

TEST_F(BaseTest, Base001OpensLaunchesClosesRestsAndOpensAgain) {
  EnemyMember* m = Base(kBase001);
  Ship.x = 300;
  ThinkEnemyGroups();  // idle -> opening
  Ship.x = -2000;      // once opened it cycles without the ship
  std::vector<int> states, launchedAt;
  for (int f = 0; f < 700; ++f) {
    if (LaunchFrame() > 0) launchedAt.push_back(f);
    states.push_back(m->work);
  }
  // Runs of each state: opening 53 frames (a frame step every second frame to 26), open 51,
  // closing 52, resting 3 seconds, then straight back to opening.
  std::vector<std::pair<int, int>> runs;
  for (int s : states)
    if (runs.empty() || runs.back().first != s) runs.push_back({s, 1});
    else ++runs.back().second;
  ASSERT_GE(runs.size(), 5u);
  EXPECT_EQ(runs[0].first, 1);
  EXPECT_EQ(runs[1], std::make_pair(2, 51));
  EXPECT_EQ(runs[2].first, 3);
  EXPECT_EQ(runs[3], std::make_pair(4, 180));
  EXPECT_EQ(runs[4].first, 1);
  ASSERT_EQ(launchedAt.size(), 2u) << "one ENE001 group each time it opens";
  EXPECT_EQ(launchedAt[0], runs[0].second + 1) << "on the open state's first count";
}

TEST_F(BaseTest, Base007LaunchesTwiceASecondApartAndNeverChangesItsShape) {
  EnemyMember* m = Base(kBase007);
  Ship.x = 300;
  std::vector<int> launchedAt;
  for (int f = 0; f < 200; ++f) {
    if (LaunchFrame() > 0) launchedAt.push_back(f);
    EXPECT_EQ(m->hitShape, 48);
  }
  ASSERT_EQ(launchedAt.size(), 2u);
  EXPECT_EQ(launchedAt[1] - launchedAt[0], 60);
}

TEST_F(BaseTest, Base004SinksItsLidLaunchesAndIsHitThirtyHigherWhileOpen) {
  EnemyMember* m = Base(kBase004, 300, 100);
  Ship.x = 300;
  ThinkEnemyGroups();
  int launches = 0;
  for (int f = 0; f < 60; ++f) launches += LaunchFrame();
  EXPECT_EQ(m->work, 2);
  EXPECT_FLOAT_EQ(m->velocityY, -30.0f) << "the lid sank 30 in 60 frames";
  EXPECT_FLOAT_EQ(m->y, 100.0f) << "the base itself does not move";
  EXPECT_EQ(m->hitShape, 43);
  launches += LaunchFrame();
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(EnemyGroupTail->kind, 15);
  FreeGroupMembers(EnemyGroupTail);
  // The open shape (a circle of 59 centred 26 below the base) meets a shot's circle of 10 up to
  // 43 above the base; tested 30 higher, it meets it up to 73.
  struct Case {
    float above;
    bool hit;
  } cases[] = {{50, true}, {70, true}, {76, false}};
  for (const Case& c : cases) {
    m->hitPoints = 38;
    ShotAt(0, 300, 100 + c.above);
    MoveEnemyGroups();
    FreePlayerShots();
    EXPECT_EQ(m->hitPoints < 38, c.hit) << c.above << " above";
  }
}

TEST_F(BaseTest, ShotsWearABaseDownAndTheLastBringsItsCoinAndScore) {
  EnemyMember* m = Base(kBase007);
  // From 13 hit points, shots of 6 (the falling bombs): 7 skips the looks of 12 to 9, and below 9
  // the look stays as it was.
  m->hitPoints = 13;
  std::vector<int> looks;
  while (m->hitPoints > 0 && looks.size() < 10) {
    ShotAt(6, m->x, m->y);
    MoveEnemyGroups();
    FreePlayerShots();
    looks.push_back(m->damageLook);
  }
  EXPECT_EQ(looks, (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(kindtest::Sounds(), (std::vector<int>{14, 14, 13}));
  EXPECT_EQ(m->hitShape, 0);
  EXPECT_EQ(Score, 1000);
  EXPECT_EQ(CoinCount, 1);
  EXPECT_EQ(EnemyGroupCount, 1) << "the destroyed base keeps its group";
}

TEST_F(BaseTest, OneHeavyBombHitFellsEveryBase) {
  for (int kind = kFirstBaseKind; kind <= kKindCount; ++kind) {
    FreeAllEnemyGroups();
    Score = 0;
    EnemyMember* m = Base(kind);
    ShotNode* bomb = ShotAt(kHeavyBomb, m->x, m->y);
    bomb->hitShape = 99;
    MoveEnemyGroups();
    FreePlayerShots();
    EXPECT_EQ(m->hitPoints, 0) << "kind " << kind;
    EXPECT_EQ(m->hitShape, 0) << "kind " << kind;
    EXPECT_EQ(Score, 1000) << "kind " << kind;
  }
}

TEST_F(BaseTest, RammingABaseFellsItAndCostsABarrierHitOrTheShip) {
  struct Case {
    int32_t barrier, hits;
    int32_t barrierAfter, hitsAfter;
    bool shipLost;
  } cases[] = {{0, 0, 0, 0, true}, {1, 2, 1, 1, false}, {1, 1, 0, 0, false}};
  for (const Case& c : cases) {
    FreeAllEnemyGroups();
    GameState = kWavePlay;
    EnemyMember* m = Base(kBase001);
    Ship.x = m->x;
    Ship.y = m->y;
    Ship.hitShape = 1;
    Ship.barrier = c.barrier;
    Ship.barrierHits = c.hits;
    MoveEnemyGroups();
    EXPECT_EQ(m->hitPoints, 0);
    EXPECT_EQ(Ship.barrier, c.barrierAfter);
    EXPECT_EQ(Ship.barrierHits, c.hitsAfter);
    EXPECT_EQ(GameState == kShipLost, c.shipLost);
    Ship.x = -2000;
  }
}

TEST_F(BaseTest, AFelledBase001FallsSwayingAndSettlesAsAWreck) {
  EnemyMember* m = Base(kBase001, 300, 100);
  DestroyBase(EnemyGroupHead, m);
  int32_t swayMax = 0, frames = 0;
  while (m->work2 == 0 && frames < 100) {
    MoveEnemyGroups();
    swayMax = std::max(swayMax, m->yaw);
    ++frames;
  }
  EXPECT_EQ(frames, 29) << "3 a frame from 100 to 13";
  EXPECT_FLOAT_EQ(m->y, 13.0f);
  EXPECT_EQ(swayMax, 1911) << "turns once the sway passes 1820";
  MoveEnemyGroups();
  EXPECT_FLOAT_EQ(m->y, 13.0f);
}

TEST_F(BaseTest, ABaseLaunchesItsKindAndTheGalleryNeverLaunches) {
  Base(kBase006);
  EnemyGroup* base = EnemyGroupTail;
  LaunchFromBase(base);
  ASSERT_EQ(EnemyGroupCount, 2);
  EXPECT_EQ(EnemyGroupTail->kind, 23);
  Base(kBase001);
  SceneState = 5;
  LaunchFromBase(EnemyGroupTail);
  EXPECT_EQ(EnemyGroupCount, 3);
  SceneState = 3;
  LaunchFromBase(EnemyGroupTail);
  EXPECT_EQ(EnemyGroupCount, 4);
}

TEST_F(BaseTest, TheBossMayComeOnceTheLastOfTheTenBasesIsDownAndItsLaunchesAndCoinsAreGone) {
  StageIndex = 0;
  for (int i = 0; i < kBaseGroups; ++i) Base(kBase001, 100.0f + 40.0f * float(i), 200);
  SpawnEne001AtBase(EnemyGroupHead);  // a group the first base launched
  std::vector<int> alive;
  for (EnemyGroup* g = EnemyGroupHead; g->kind != 1; g = g->next) {
    alive.push_back(CheckBasesAlive());
    ShotNode* bomb = ShotAt(kHeavyBomb, g->firstMember->x, g->firstMember->y);
    bomb->hitShape = 99;
    MoveBase001(g);
    FreePlayerShots();
  }
  EXPECT_EQ(alive, std::vector<int>(kBaseGroups, 1)) << "wave play while any base stands";
  EXPECT_EQ(CheckBasesAlive(), 0) << "the stage loop turns to the boss entry";
  const StageLoopLinkTable saved = StageLoopLinks;
  StageLoopLinks.balloonActive = [] { return 0; };
  EXPECT_EQ(BossEntryBlocked(), 1) << "while the launched group flies";
  FreeEnemyGroup(EnemyGroupTail);
  EXPECT_EQ(CoinCount, kBaseGroups) << "each base dropped its coin";
  EXPECT_EQ(BossEntryBlocked(), 1) << "while the coins are out";
  FreeAllCoins();
  EXPECT_EQ(BossEntryBlocked(), 0) << "the boss comes";
  StageLoopLinks = saved;
  EXPECT_EQ(EnemyGroupCount, kBaseGroups) << "the felled bases keep their groups";
}

}  // namespace

// The final boss: its arena paths and grids, the trail's bound and roll-back, the heads' legs
// and the hand-over from head to head, and the three endings of its defeat.
#include <gtest/gtest.h>

#include "shooter/core/base/globals.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss008_ending.h"
#include "shooter/kinds/boss008_trail.h"
#include "shooter/kinds/tests/boss2_fixture.h"

namespace {

using bosstest::Boss2Test;

// Checks the final boss from its parts up to the whole. The arena and trail functions are called
// directly, with no boss spawned; the fight tests then spawn it and step it with Frame; the ending
// tests jump to phase 2 with the outside screens replaced by counters. The trail record, the
// Boss008 state and the score are globals shared by all of these, so each test sets what it relies
// on before it runs.
TEST(Boss008Arena, PathsHaveTheirLengthsAndOnlyStraightLegs) {
  const int lengths[] = {75, 94, 95, 77};
  for (int p = 0; p < 4; ++p) {
    ASSERT_EQ(Boss008PathLength(p), lengths[p]) << "path " << p;
    float a[3], b[3];
    // The call returns 0 and fills the point while the index is on the path, and 1 once it is past
    // the last one.
    ASSERT_EQ(GetBoss008Waypoint(p, 0, a), 0);
    EXPECT_EQ(a[0], 272.0f);
    EXPECT_EQ(a[1], 216.0f);
    for (int i = 1; i < lengths[p]; ++i) {
      GetBoss008Waypoint(p, i - 1, a);
      GetBoss008Waypoint(p, i, b);
      EXPECT_TRUE(a[0] == b[0] || a[1] == b[1]) << "path " << p << " leg " << i;
    }
    GetBoss008Waypoint(p, lengths[p] - 1, b);
    EXPECT_EQ(b[0], p == 1 ? 88.0f : 248.0f) << "path " << p;
    EXPECT_EQ(b[1], 200.0f) << "path " << p;
    EXPECT_EQ(GetBoss008Waypoint(p, lengths[p], a), 1) << "past the end";
  }
}

TEST(Boss008Arena, SnappingGrids) {
  // Y drops the part beyond a multiple of 16, towards zero, and adds 2: -100 becomes -96, then
  // -94, where rounding down would give -110. X adds 8 in the same way, but -112 goes to -108 and
  // not -104. Far values are held at the ends: 248 and -312 for x, 162 and -190 for y.
  struct Case {
    float in, x, y;
  } cases[] = {{0, 8, 2},        {15.9f, 8, 2},     {16, 24, 18},    {-16, -8, -14},
               {300, 248, 162},  {-1000, -312, -190}, {-112, -108, -110}, {-100, -88, -94}};
  for (const Case& c : cases) {
    EXPECT_EQ(SnapBoss008X(c.in), c.x) << c.in;
    EXPECT_EQ(SnapBoss008Y(c.in), c.y) << c.in;
  }
}

TEST(Boss008Arena, CornerAngles) {
  // Each angle serves two turns, as one bend can be run from either end: left then down is the
  // same corner as up then right.
  struct Case {
    int from, to, angle;
  } cases[] = {{kLeft, kDown, 0},        {kUp, kRight, 0},        {kLeft, kUp, 0x4000},
               {kDown, kRight, 0x4000},  {kRight, kUp, 0x8000},   {kDown, kLeft, 0x8000},
               {kRight, kDown, 0xc000},  {kUp, kLeft, 0xc000}};
  for (const Case& c : cases) EXPECT_EQ(Boss008CornerAngle(c.from, c.to), c.angle) << c.from << "->" << c.to;
}

TEST(Boss008Trail, IndicesStayInsideTheSlots) {
  const int cases[][2] = {{-5, 0}, {0, 0}, {198, 198}, {199, 199}, {200, 199}, {100000, 199}};
  for (const auto& c : cases) EXPECT_EQ(TrailSlot(c[0]), c[1]) << c[0];
  ClearBoss008Trail();
  // The count is used as an index, so a count of 250 must land on the last slot, 199, and not
  // beyond the array.
  Boss008TrailRecord.count = 250;  // beyond the slots
  TrailPiece(Boss008TrailRecord.count).active = 1;
  EXPECT_EQ(&TrailPiece(Boss008TrailRecord.count), &Boss008TrailRecord.pieces[199]);
}

TEST(Boss008Trail, ACornerGoesAtOnceAStraightPieceSixCellsAFrame) {
  ClearBoss008Trail();
  // The count is the index of the newest piece: 1 means that pieces 0 and 1 are laid, and -1 that
  // none is left.
  Boss008TrailRecord.count = 1;
  Boss008TrailRecord.pieces[0] = {20.0f, 1, 1, {}, {}, 1, kLeft, 0, 0};
  Boss008TrailRecord.pieces[1] = {1.0f, 1, 1, {}, {}, 1, kDown, 0, 1};
  std::vector<float> lengths;
  int frames = 0;
  // The first call removes the corner and leaves the straight piece at 20; the next three take 6
  // each, down to 2. The fifth uses up the rest and returns nonzero, so its length is not
  // recorded.
  while (ShrinkBoss008Trail() == 0 && frames < 20) {
    ++frames;
    lengths.push_back(Boss008TrailRecord.pieces[0].length);
  }
  EXPECT_EQ(lengths, (std::vector<float>{20, 14, 8, 2}));
  EXPECT_EQ(Boss008TrailRecord.count, -1);
}

class Boss008Fight : public Boss2Test {
 protected:
  void SetUp() override {
    Boss2Test::SetUp();
    // Set after the base class's SetUp, so that these values are the ones the fight starts with.
    BossRushActive = 1;
    StageIndex = 7;
    Ship.x = -2000;
    Ship.y = 200;
    CameraRecords[0].eye[1] = 300;  // high enough: the boss keeps its own height
  }
  static int TrailShots() { return Count(EnemyShots); }
};

TEST_F(Boss008Fight, EntersThenHeadZeroLaysItsTrailAndItsDeathRollsItBack) {
  EnemyGroup* g = SpawnBoss(42);
  ASSERT_EQ(g->memberCount, 8);
  const int entrance = RunUntilPhase(1, 400);
  EXPECT_EQ(entrance, 261) << "200 frames forward, 61 to the side";
  EnemyMember* head = Boss008.heads[0];
  for (int f = 0; f < 300; ++f) Frame(head);
  EXPECT_EQ(head->hitShape, 79);
  EXPECT_GT(Boss008TrailRecord.count, 0);
  int active = 0;
  // The sum runs over every slot and not just up to the count, so a piece left active beyond the
  // newest would show as a mismatch.
  for (const Boss008TrailPiece& p : Boss008TrailRecord.pieces) active += p.active;
  EXPECT_EQ(TrailShots(), active) << "one enemy shot paired with each piece";
  EXPECT_EQ(EnemyShots.head->kind, 27);
  // The head dies: its trail rolls back, then head 1 comes out and 1,000 is scored.
  head->hitPoints = 1;
  ShotAt(0, head->x, head->y);
  int frames = 0;
  // The index moves on only after the roll-back, not at the hit. The limit keeps a trail that
  // never empties from hanging the test.
  while (Boss008.headIndex == 0 && frames < 500) {
    Frame(head);
    ++frames;
  }
  EXPECT_EQ(Boss008.headIndex, 1);
  EXPECT_EQ(Score, 1000);
  EXPECT_EQ(TrailShots(), 0);
  // Not the -1 of an emptied trail: the next head has taken over the record, with no shot laid
  // yet.
  EXPECT_EQ(Boss008TrailRecord.count, 0);
  EXPECT_EQ(CountSounds(10), 1);
}

TEST_F(Boss008Fight, AFreeRunningHeadDiesAtTheTrailsLastPiece) {
  SpawnBoss(42);
  RunUntilPhase(1, 400);
  Boss008.headIndex = 4;
  for (int k = 0; k < 4; ++k) Boss008.heads[k]->hitPoints = 0;
  // Head 4 needs a frame to take over before the count is forced up to its limit.
  Frame();
  Boss008TrailRecord.count = kTrailDeathCount;
  Frame();
  EXPECT_EQ(Boss008.heads[4]->hitPoints, 0);
  // A dead head must lay nothing more, so the count may not pass the limit in these frames.
  for (int f = 0; f < 40; ++f) Frame();
  EXPECT_LE(Boss008TrailRecord.count, kTrailDeathCount);
}

TEST_F(Boss008Fight, TheLastHeadsDeathEndsTheFightAndHoldsTheShip) {
  EnemyGroup* g = SpawnBoss(42);
  RunUntilPhase(1, 400);
  Boss008.headIndex = 5;
  for (int k = 0; k < 5; ++k) Boss008.heads[k]->hitPoints = 0;
  EnemyMember* head = Boss008.heads[5];
  Frame();
  head->hitPoints = 1;
  ShotAt(0, head->x, head->y);
  Frame();
  EXPECT_EQ(BossPhase, 2);
  EXPECT_EQ(ShipHitHold, 1);
  EXPECT_EQ(Score, 1000);
  // The defeat takes no member out of the group.
  EXPECT_EQ(g->memberCount, 8);
}

// ---- the ending ------------------------------------------------------------------------------

struct EndingSeen {
  int endScreenCalls = 0, wrongEndCalls = 0, rankingCalls = 0;
};
EndingSeen& Seen() {
  static EndingSeen s;
  return s;
}

class Boss008Endings : public Boss008Fight {
 protected:
  void SetUp() override {
    Boss008Fight::SetUp();
    Seen() = {};
    // Returns 1, still running, for four calls and 0 on the fifth, so a screen that is run to its
    // end is called exactly 5 times.
    Boss008Links.runTheEndScreen = [](int) { return ++Seen().endScreenCalls < 5 ? 1 : 0; };
    Boss008Links.resetWrongEnd = [] {};
    Boss008Links.drawWrongEnd = [](int, float, float) { return ++Seen().wrongEndCalls < 5 ? 1 : 0; };
    Boss008Links.rankingScreen = [] { ++Seen().rankingCalls; };
    Boss008Links.rankingPending = [] { return Seen().rankingCalls < 3 ? 1 : 0; };
    // The boss has to exist before the camera is placed by its body. The phase is then set by
    // hand, which skips the entrance and the six heads.
    SpawnBoss(42);
    CameraRecords[0].target[0] = Boss008.body->x - 100;
    CameraRecords[0].eye[0] = CameraRecords[0].target[0];
    BossPhase = 2;
    RushFinalPhase = 2;
  }
  // Frames until the defeat ends, the steps it went through in order.
  std::vector<int> RunEnding(int limit = 2000) {
    std::vector<int> steps;
    for (int f = 0; f < limit && BossPhase == 2; ++f) {
      Frame();
      // A step is noted when it differs from the last one, so the list gives the order and not the
      // durations. The closing 0 is noted on the frame that ends the phase.
      if (steps.empty() || steps.back() != Boss008Ending.step) steps.push_back(Boss008Ending.step);
    }
    return steps;
  }
};

TEST_F(Boss008Endings, ChallengePlayEndsSixtyFramesAfterTheGlowIsFull) {
  PlayMode = kChallengePlay;
  // Only 5,000 short of the cap, so the award of 10,000 would pass it by 5,000.
  Score = kScoreCap - 5000;
  const std::vector<int> steps = RunEnding();
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(BossPhase, 0);
  EXPECT_EQ(Score, kScoreCap) << "the 10,000 stop at the cap";
  EXPECT_EQ(Seen().endScreenCalls, 0);
  EXPECT_EQ(RushFinalPhase, 0);
  EXPECT_EQ(ShipHitHold, 0);
  EXPECT_EQ(CameraHold, 0);
}

TEST_F(Boss008Endings, ArcadeGetsTheEndScreen) {
  PlayMode = kArcadePlay;
  StageIndex = 3;  // not the rush's: the end of the stage then draws nothing
  const std::vector<int> steps = RunEnding();
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(Seen().endScreenCalls, 5) << "until the end screen has run";
  EXPECT_EQ(Seen().wrongEndCalls, 0);
  EXPECT_EQ(Boss008FinalFade(), 0.0f);
}

// (NORMAL play ends the game after the screens; the frames up to there are what is seen.)
TEST_F(Boss008Endings, TheTwelfthRoundGetsTheEndScreen) {
  PlayMode = kNormalPlay;
  // Rounds count from 0, so 11 is the twelfth.
  RoundCount = 11;
  // This screen never finishes, which holds the ending in step 4: the list has no closing 0, and
  // the frame limit ends the run.
  Boss008Links.runTheEndScreen = [](int) { return ++Seen().endScreenCalls, 1; };
  const std::vector<int> steps = RunEnding(1500);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_GT(Seen().endScreenCalls, 0);
  EXPECT_EQ(Seen().wrongEndCalls, 0);
}

TEST_F(Boss008Endings, AnEarlierNormalRoundGetsTheOtherEndTheBonusAndTheRanking) {
  PlayMode = kNormalPlay;
  RoundCount = 3;
  Lives = 2;
  Score = 0;
  std::vector<int> steps;
  // The other ending stays in step 5 and moves on by its own counter, so the loop watches that
  // instead of the phase.
  for (int f = 0; f < 4000 && Boss008Ending.otherEndStep < 3; ++f) {
    Frame();
    if (steps.empty() || steps.back() != Boss008Ending.step) steps.push_back(Boss008Ending.step);
  }
  EXPECT_EQ(steps, (std::vector<int>{5}));
  EXPECT_EQ(Boss008Ending.otherEndStep, 3);
  EXPECT_EQ(Seen().wrongEndCalls, 5);
  EXPECT_EQ(Seen().rankingCalls, 3);
  EXPECT_EQ(Seen().endScreenCalls, 0);
  // Each of the two lives left is worth 1,000,000, which makes 2,010,000 in all.
  EXPECT_EQ(Score, 10000 + 2 * 1000000) << "the final bonus on top of the defeat's 10,000";
  EXPECT_GE(Boss008.body->x, CameraRecords[0].target[0] + 600.0f);
  EXPECT_EQ(Ship.x, CameraRecords[0].target[0]);
}

}  // namespace

// The camera and the world ring: the wrap with its list shifts, the lead and the turn freeze,
// the heights, the stage start positions, the shake, the strip snap, the path walker and the
// ship's ring block.
#include <gtest/gtest.h>

#include <cstring>

#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/path_table.h"
#include "shooter/data/stage_view.h"

namespace {

// Each list takes two entries in CameraLinks, so a new list needs a longer table in SetUp as well
// as a higher count here.
constexpr int kShiftLists = 5;  // members, shots, coins, balloon, effects
int g_left[kShiftLists];
int g_right[kShiftLists];
template <int I>
void Left() { ++g_left[I]; }
template <int I>
void Right() { ++g_right[I]; }

class CameraTest : public ::testing::Test {
 protected:
  // InitStageCamera comes last because it picks the start view from SceneState, StageIndex and
  // BossRushActive. A test that changes one of these afterwards has to call it again.
  void SetUp() override {
    std::memset(g_left, 0, sizeof g_left);
    std::memset(g_right, 0, sizeof g_right);
    saved_ = CameraLinks;
    // The entries go in pairs, left before right, in the order of the lists. A swapped pair would
    // make the wrap test count the wrong direction.
    CameraLinks = {Left<0>, Right<0>, Left<1>, Right<1>, Left<2>, Right<2>,
                   Left<3>, Right<3>, Left<4>, Right<4>};
    Ship = ShipRecord{};
    Ship.baseSpeed = 1.1f;
    Ship.speed = 1.1f;
    Ship.engineSpeed = 0.9f;
    Ship.y = 200.0f;
    Ship.screenX = 320.0f;
    std::memset(GamePads, 0, sizeof GamePads);
    SceneState = 3;
    StageIndex = 0;
    BossArenaLock = 0;
    BossRushActive = 0;
    InitStageCamera();
  }
  void TearDown() override {
    // CameraLinks is global, so the counting functions would stay linked for later tests without
    // this.
    CameraLinks = saved_;
  }
  CameraLinkTable saved_;
  CameraRecord& Cam() { return CameraRecords[0]; }
};

// The ring is 4096 units long and its upper end still belongs to it: 4096 stays, 4096.5 becomes
// 0.5, and -0.5 becomes 4095.5.
TEST_F(CameraTest, RingWrapsOnlyPast4096AndShiftsEveryListOnce) {
  Ship.x = 4096.0f;
  Cam().eye[0] = Cam().target[0] = 3800.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Ship.x, 4096.0f);
  for (int i = 0; i < kShiftLists; ++i) EXPECT_EQ(g_left[i] + g_right[i], 0) << i;

  Ship.x = 4096.5f;
  // The first UpdateScroll has already moved the eye away from 3800, so the value before the wrap
  // is taken here.
  float eye = Cam().eye[0];
  float speed = 0;
  UpdateScroll();
  speed = Cam().scrollSpeed;
  EXPECT_FLOAT_EQ(Ship.x, 0.5f);
  // The camera makes its normal step and is also moved back by one ring length, so the view keeps
  // its distance to the wrapped ship. The eye may become negative, here about -290.
  EXPECT_FLOAT_EQ(Cam().eye[0], eye + speed - 4096.0f);
  EXPECT_FLOAT_EQ(Cam().target[0], Cam().eye[0]);
  for (int i = 0; i < kShiftLists; ++i) {
    EXPECT_EQ(g_left[i], 1) << i;
    EXPECT_EQ(g_right[i], 0) << i;
  }

  Ship.x = -0.5f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Ship.x, 4095.5f);
  // The counters are not cleared between the two wraps. The left count of 1 is from the wrap
  // above, and only the right count is new.
  for (int i = 0; i < kShiftLists; ++i) {
    EXPECT_EQ(g_left[i], 1) << i;
    EXPECT_EQ(g_right[i], 1) << i;
  }
}

// A strip snaps when its distance from the previous one lies strictly between 200 and 300, on
// either side. It then goes to the right of it: with p = 1000 and d = -250, x goes from 750 to
// 1256.
TEST_F(CameraTest, StripSnapTable) {
  struct Case {
    float d;
    bool snaps;
  } cases[] = {{-250, true}, {250, true}, {199.9f, false}, {200, false}, {300, false},
               {299.9f, true}, {-200, false}, {-300, false}, {-299.9f, true}, {0, false},
               {-200.1f, true}, {1000, false}};
  for (const Case& c : cases) {
    float p = 1000.0f;
    float x = p + c.d;
    EXPECT_FLOAT_EQ(SnapToPrevStrip(x, p), c.snaps ? p + 256.0f : x) << c.d;
  }
}

TEST_F(CameraTest, PathWalkerStopsAtTheEnd) {
  float out[3] = {7, 8, 9};
  // Starting one short of the count makes the next call deliver the last point and leave the
  // cursor equal to the count.
  int cursor = PathTable[57].count - 1;
  EXPECT_EQ(NextPathPoint(out, 57, &cursor), 0);
  EXPECT_EQ(cursor, PathTable[57].count);
  EXPECT_EQ(std::memcmp(out, PathTable[57].points[cursor - 1], sizeof out), 0);
  float copy[3];
  std::memcpy(copy, out, sizeof out);
  // At the end the walker returns 1 and touches neither the output nor the cursor, so a caller
  // keeps the last point however often it calls.
  EXPECT_EQ(NextPathPoint(out, 57, &cursor), 1);
  EXPECT_EQ(std::memcmp(out, copy, sizeof out), 0);
  EXPECT_EQ(cursor, PathTable[57].count);
  int zero = 0;
  EXPECT_EQ(NextPathPoint(out, 59, &zero), 1);  // the path not in use
  EXPECT_EQ(NextPathPoint(out, 60, &zero), 1);
  EXPECT_EQ(NextPathPoint(out, -1, &zero), 1);
  EXPECT_EQ(std::memcmp(out, copy, sizeof out), 0);
}

TEST_F(CameraTest, PathTableShape) {
  int inUse = 0;
  for (int i = 0; i < kPaths; ++i) {
    EXPECT_LE(PathTable[i].count, kPathMaxPoints) << i;
    if (PathTable[i].count > 0) ++inUse;
  }
  EXPECT_EQ(inUse, 59);
  // Every stage's three entry paths reach point 299; the ship's ends at the stage start.
  for (int s = 0; s < 12; ++s) {
    // A stage owns three paths in a row from 3 * s: the eye, the target, then the ship. Stage 5
    // therefore uses 15, 16 and 17.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(PathTable[3 * s + k].count, 300) << s;
    const float* ship = PathTable[3 * s + 2].points[299];
    EXPECT_FLOAT_EQ(ship[1], 288.0f);
    EXPECT_FLOAT_EQ(ship[2], 0.0f);
  }
  EXPECT_GE(PathTable[43].count, 299);  // the game-over object that turns at cursor 270-298
}

TEST_F(CameraTest, TurnFreezesInTheMiddleOnly) {
  Ship.x = 1500.0f;
  Ship.facing = 1;  // turned from right to left
  Ship.screenX = 320.0f;
  int frozen = 0;
  // The limit of 40 lets a turn that never settles fail on the frame count below instead of
  // looping forever.
  for (int f = 0; f < 40 && Cam().lastFacing != 1; ++f) {
    UpdateScroll();
    EXPECT_FLOAT_EQ(Cam().scrollSpeed, 0.0f);
    ++frozen;
  }
  EXPECT_EQ(frozen, 20);
  UpdateScroll();  // settled on the new facing: the lead of a left-facing ship
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, -(1.1f + 1.2f));

  InitStageCamera();
  Ship.facing = 1;
  // Outside the middle of the screen there is no freeze: the new facing is taken over in the first
  // frame and the turn counter stays 0.
  Ship.screenX = 200.0f;  // near the left edge
  UpdateScroll();
  EXPECT_EQ(Cam().lastFacing, 1);
  EXPECT_EQ(Cam().turnCounter, 0);
}

// The steps build on each other, since the latch and the held pad carry over from one UpdateScroll
// to the next. Reordering them changes the expected speeds.
TEST_F(CameraTest, LeadLatchesAtTheEdgeWhilePushing) {
  Ship.x = 1500.0f;
  GamePads[0].current = kPadRight;
  Ship.speed = 5.0f;
  Ship.screenX = 300.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 1.1f);  // not latched yet: base speed
  // Reaching 480 sets the latch, but this frame still scrolls at base speed; the faster lead shows
  // from the next frame on.
  Ship.screenX = 480.0f;
  UpdateScroll();
  EXPECT_EQ(Cam().leadLatch, 1);
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 1.1f);
  Ship.screenX = 400.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 7.0f);  // ship speed + 2
  // Still latched, but with the ship this far left the extra 2 is dropped and the camera moves at
  // the ship's own speed of 5.
  Ship.screenX = 200.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 5.0f);
  // Releasing the pad clears the latch and brings back the normal lead in the same frame, 1.1 +
  // 1.2 = 2.3.
  GamePads[0].current = 0;
  UpdateScroll();
  EXPECT_EQ(Cam().leadLatch, 0);
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 1.1f + 1.2f);
  Ship.landed = 1;
  Ship.screenX = 150.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 0.0f);
  // The boss arena holds its own speed.
  BossArenaLock = 1;
  // The ship is still landed, which gave 0 just above, so a result of 2 shows that the arena speed
  // takes precedence.
  BossScrollSpeed = 2.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().scrollSpeed, 2.0f);
}

// With H1 equal to H2 the eye has no height of its own to climb to, so tilt is 0 and both points
// stay between 216 and 290.
TEST_F(CameraTest, FlatStageNeverTilts) {
  StageIndex = 1;  // H1 = H2 = 290, H0 = 216
  InitStageCamera();
  EXPECT_EQ(Cam().tilt, 0);
  Ship.x = 1500.0f;
  Ship.y = 300.0f;
  Ship.velocityY = 3.0f;
  for (int f = 0; f < 200; ++f) {
    UpdateScroll();
    EXPECT_GE(Cam().target[1], 216.0f);
    EXPECT_LE(Cam().target[1], 290.0f);
    EXPECT_LE(Cam().eye[1], 290.0f);
  }
  EXPECT_FLOAT_EQ(Cam().eye[1], 290.0f);
  Ship.velocityY = -3.0f;
  for (int f = 0; f < 200; ++f) UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().target[1], 216.0f);
  Ship.y = 100.0f;  // low: both at H0 at once
  // Both start well above H0, so reaching 216 after one update shows a jump and not a gradual
  // descent.
  Cam().eye[1] = Cam().target[1] = 250.0f;
  UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().eye[1], 216.0f);
}

TEST_F(CameraTest, SteepStageTiltsTheEyeAboveTheTarget) {
  // Stage 0: H1 400, H2 300, H0 216.
  EXPECT_NE(Cam().tilt, 0);
  Ship.x = 1500.0f;
  Ship.y = 300.0f;
  Ship.velocityY = 3.0f;
  // The run is long enough for both heights to settle: the target stops at H2 = 300 while the eye
  // goes on to H1 = 400.
  for (int f = 0; f < 400; ++f) UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().target[1], 300.0f);
  EXPECT_FLOAT_EQ(Cam().eye[1], 400.0f);
  // Coming down, the eye returns to H2 first, then both fall to H0.
  Ship.velocityY = -3.0f;
  for (int f = 0; f < 400; ++f) UpdateScroll();
  EXPECT_FLOAT_EQ(Cam().eye[1], 216.0f);
  EXPECT_FLOAT_EQ(Cam().target[1], 216.0f);
}

TEST_F(CameraTest, StartPositions) {
  const StageViewRow& row = StageViewTable[0];
  EXPECT_FLOAT_EQ(Cam().eye[0], 1200.0f);
  EXPECT_FLOAT_EQ(Cam().eye[2], row.eyeZ);
  EXPECT_FLOAT_EQ(Cam().target[2], row.targetZ);
  EXPECT_FLOAT_EQ(Cam().depth, 1700.0f);
  EXPECT_EQ(Cam().angle[0], 0x10000);
  EXPECT_EQ(Cam().angle[1], 0xc000);
  EXPECT_FLOAT_EQ(Cam().spread, 2.0f);

  StageIndex = 5;
  InitStageCamera();
  // The 12 bytes are three floats. Eye and target must match the last points of their entry paths
  // bit for bit.
  EXPECT_EQ(std::memcmp(Cam().eye, PathTable[15].points[299], 12), 0);
  EXPECT_EQ(std::memcmp(Cam().target, PathTable[16].points[299], 12), 0);

  SceneState = 2;
  InitStageCamera();
  EXPECT_FLOAT_EQ(Cam().eye[0], 0.0f);
  EXPECT_FLOAT_EQ(Cam().eye[1], 216.0f);

  SceneState = 3;
  StageIndex = 7;
  BossRushActive = 1;
  // The boss rush replaces the stage's own start view and also fills camera records 1 and 2, which
  // are checked below.
  InitStageCamera();
  EXPECT_FLOAT_EQ(Cam().eye[0], 296.9f);
  EXPECT_FLOAT_EQ(Cam().target[2], 150.0f);
  EXPECT_EQ(CameraHold, 1);
  EXPECT_FLOAT_EQ(CameraRecords[2].eye[2], 1850.0f);
  EXPECT_FLOAT_EQ(CameraRecords[2].depth, 5500.0f);
  EXPECT_FLOAT_EQ(CameraRecords[1].depth, 500.0f);
}

TEST_F(CameraTest, ShakeSwingsAndStopsWhereItBegan) {
  float eye0 = Cam().eye[0], eye1 = Cam().eye[1];
  // The offset climbs for two frames, returns for two and starts again, so a swing of 2 repeats
  // every four frames: 3, 6, 3, 0.
  const float expect[] = {3, 6, 3, 0, 3};  // x offsets after each frame with a swing of 2
  for (float e : expect) {
    ShakeCamera(2, 0, 3.0f, -1.0f);
    EXPECT_FLOAT_EQ(Cam().eye[0] - eye0, e);
    EXPECT_FLOAT_EQ(Cam().target[0], Cam().eye[0]);
  }
  EXPECT_FLOAT_EQ(Cam().eye[1] - eye1, -1.0f);
  // The second argument ends the shake. The last offset was 3 and -1, and both coordinates must
  // return to their starting values.
  ShakeCamera(2, 1, 0, 0);
  EXPECT_FLOAT_EQ(Cam().eye[0], eye0);
  EXPECT_FLOAT_EQ(Cam().eye[1], eye1);
}

// A block is 512 units wide and the result is held between 0 and 8. So 3583 / 512 gives 6, while
// 5000 / 512 would give 9 and is cut to 8.
TEST_F(CameraTest, ShipBlock) {
  struct Case {
    float x;
    int block;
  } cases[] = {{-5, 0}, {0, 0}, {511.9f, 0}, {512, 1}, {3583, 6}, {4095, 7}, {4096, 8}, {5000, 8}};
  for (const Case& c : cases) {
    Ship.x = c.x;
    EXPECT_EQ(GetShipBlock(), c.block) << c.x;
  }
}

}  // namespace

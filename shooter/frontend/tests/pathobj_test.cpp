// The path objects: the game-over objects' path flight from the camera target, their sway, the
// backward-facing object's turn and the staggered rise; the stage-clear objects' flight, hold,
// spread and exit, with a cursor of their own per object.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/path_table.h"
#include "shooter/frontend/pathobj.h"
#include "shooter/tav/nlmath.h"

namespace {

class PathObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    nlVu0LoadTrigConsts();
    ee::SetRandState(1);
    CameraRecords[0] = CameraRecord{};
    CameraRecords[0].target[0] = 1000.0f;
    CameraRecords[0].target[1] = 250.0f;
  }
};

const float* Point(int path, int i) { return PathTable[path].points[i]; }

TEST_F(PathObjectTest, GameOverResetDrawsKindsAndPhases) {
  ResetGameOverObjects();
  ee::SetRandState(1);
  for (int i = 0; i < kGameOverObjects; ++i) {
    const PathObject& o = GameOverObjects[i];
    EXPECT_EQ(o.kind, ee::Rand() % 3) << i;
    EXPECT_EQ(o.phaseY, (ee::Rand() % 5) * 273) << i;
    EXPECT_EQ(o.riseSpeed, 2.5f);
    EXPECT_EQ(o.state, 0);
    EXPECT_EQ(o.cursor, 0);
    EXPECT_EQ(o.yaw, i == 7 ? -0x8000 : 0) << i;
  }
}

TEST_F(PathObjectTest, GameOverObjectsFlyTheirPathsThenSway) {
  ResetGameOverObjects();
  for (PathObject& o : GameOverObjects) o.kind = 0;  // every object drifts sideways
  MoveGameOverObjects();
  for (int i = 0; i < kGameOverObjects; ++i) {
    const PathObject& o = GameOverObjects[i];
    const float* p = Point(kGameOverFirstPath + i, 0);
    EXPECT_EQ(o.x, p[0] + 1000.0f) << i;
    EXPECT_EQ(o.y, p[1] + 250.0f) << i;
    EXPECT_EQ(o.z, p[2]) << i;
    EXPECT_EQ(o.cursor, 1) << i;
  }
  // Each object's cursor walks its own path; the camera moving drags the objects along.
  CameraRecords[0].target[0] = 1100.0f;
  GameOverObjects[3].cursor = 10;
  MoveGameOverObjects();
  EXPECT_EQ(GameOverObjects[3].x, Point(39, 10)[0] + 1100.0f);
  EXPECT_EQ(GameOverObjects[0].x, Point(36, 1)[0] + 1100.0f);

  // After the path: the position stays and sways from there.
  PathObject& o = GameOverObjects[0];
  o.cursor = PathTable[36].count;
  o.phaseX = 0;
  o.phaseY = 0x4000;
  const float x = o.x, y = o.y;
  MoveGameOverObjects();
  EXPECT_FLOAT_EQ(o.x, x - 0.55f);
  EXPECT_FLOAT_EQ(o.y, y - 0.4f);
  EXPECT_EQ(o.phaseX, 0x111);
  EXPECT_EQ(o.phaseY, 0x4111);
  EXPECT_EQ(o.cursor, PathTable[36].count);
}

TEST_F(PathObjectTest, RockingTurnsBetweenItsLimits) {
  ResetGameOverObjects();
  PathObject& o = GameOverObjects[1];
  o.kind = 1;
  o.cursor = PathTable[37].count;
  int highest = 0, lowest = 0, turns = 0, last = 0;
  for (int f = 0; f < 200; ++f) {
    MoveGameOverObjects();
    if (o.rockDirection != last) ++turns;
    last = o.rockDirection;
    highest = std::max(highest, o.yaw);
    lowest = std::min(lowest, o.yaw);
  }
  EXPECT_EQ(highest, 14 * 0x88);  // the first step at or above 0x71c turns it down
  EXPECT_LT(lowest, -0x71b);
  EXPECT_GE(lowest, -0x71b - 0x88);
  EXPECT_GE(turns, 3);
}

TEST_F(PathObjectTest, BackwardObjectTurnsAsItsCursorPasses270) {
  ResetGameOverObjects();
  PathObject& o = GameOverObjects[7];
  o.kind = 0;
  int yaw = o.yaw;
  for (int f = 0; f < PathTable[43].count; ++f) {
    MoveGameOverObjects();
    const int step = o.yaw - yaw;
    if (o.cursor >= 270 && o.cursor <= 298)
      EXPECT_EQ(step, 0x444) << o.cursor;
    else
      EXPECT_EQ(step, 0) << o.cursor;
    yaw = o.yaw;
  }
  EXPECT_GT(o.yaw, -0x8000 + 28 * 0x444);
  EXPECT_LE(o.yaw, 0);
  // A turn that would pass forward stops at 0.
  o.cursor = 270;
  o.yaw = -0x100;
  MoveGameOverObjects();
  EXPECT_EQ(o.yaw, 0);
}

TEST_F(PathObjectTest, GameOverObjectsRiseAfterTheirDelays) {
  ResetGameOverObjects();
  float start[kGameOverObjects];
  for (int i = 0; i < kGameOverObjects; ++i) start[i] = GameOverObjects[i].y = 100.0f;
  int firstRise[kGameOverObjects];
  for (int& f : firstRise) f = -1;
  for (int frame = 540; frame < 600; ++frame) {
    DropGameOverObjects();
    for (int i = 0; i < kGameOverObjects; ++i)
      if (firstRise[i] < 0 && GameOverObjects[i].y != start[i]) firstRise[i] = frame;
  }
  for (int i = 0; i < kGameOverObjects; ++i)
    EXPECT_EQ(firstRise[i], 540 + GameOverDropDelay[i]) << i;
  // Faster and faster: 2.5, 3, 3.5, ...
  const PathObject& o = GameOverObjects[2];
  const int n = 60;
  EXPECT_FLOAT_EQ(o.y, 100.0f + n * 2.5f + 0.5f * float(n * (n - 1) / 2));
  EXPECT_FLOAT_EQ(o.riseSpeed, 2.5f + 0.5f * n);
}

TEST_F(PathObjectTest, ClearObjectsRunTheirFourPhasesOnce) {
  ResetClearObjects();
  ee::SetRandState(1);
  for (int i = 0; i < kClearObjects; ++i) {
    const PathObject& o = ClearObjects[i];
    const float* p = Point(kClearFirstPath + i, 0);
    EXPECT_EQ(o.x, p[0]);
    EXPECT_EQ(o.y, p[1]);
    EXPECT_EQ(o.cursor, 0);
    EXPECT_EQ(o.alpha, 1.0f);
    EXPECT_EQ(o.phaseY, (ee::Rand() % 5) * 0x333);
  }
  // Path flight: every object a point a frame, 100 higher, at depth -250.
  EXPECT_EQ(MoveClearObjects(), 0);
  for (int i = 0; i < kClearObjects; ++i) {
    EXPECT_EQ(ClearObjects[i].y, Point(kClearFirstPath + i, 0)[1] + 100.0f);
    EXPECT_EQ(ClearObjects[i].z, -250.0f);
    EXPECT_EQ(ClearObjects[i].cursor, 1);
  }
  int longest = 0;
  for (int i = 0; i < kClearObjects; ++i) longest = std::max(longest, PathTable[44 + i].count);
  int calls = 1;
  while (ClearObjectsPhase == 0) {
    ASSERT_EQ(MoveClearObjects(), 0);
    ++calls;
  }
  EXPECT_EQ(calls, longest + 1);  // the frame after the last point notices the end
  const float endX0 = ClearObjects[0].x;
  const float endX11 = ClearObjects[11].x;
  const float endZ1 = ClearObjects[1].z;
  const float endZ6 = ClearObjects[6].z;

  int after = 0, ones = 0, lastOne = -1;
  for (int f = 0; f < 400; ++f) {
    ++after;
    if (MoveClearObjects() == 1) {
      ++ones;
      if (lastOne < 0) lastOne = after;
      break;
    }
  }
  EXPECT_EQ(ones, 1);
  EXPECT_EQ(lastOne, 60 + 162 + 30);
  EXPECT_EQ(ClearObjectsPhase, 0);

  // Inner objects went into the screen after their delays.
  EXPECT_FLOAT_EQ(ClearObjects[1].z, endZ1 + 162 * 6.25f);
  EXPECT_FLOAT_EQ(ClearObjects[6].z, endZ6 + (162 - 100) * 6.25f);
  EXPECT_EQ(ClearObjects[1].phaseY, 0xc000);
  // The outer two turned, moved for 100 frames, then slid away fading to 0.1.
  EXPECT_EQ(ClearObjects[0].yaw, 100 * 0x147);
  EXPECT_EQ(ClearObjects[11].yaw, -100 * 0x147);
  EXPECT_NEAR(ClearObjects[0].x, endX0 + 100 * 2.344f + 19 * 2.0f, 1e-2);
  EXPECT_NEAR(ClearObjects[11].x, endX11 - 100 * 1.766f - 19 * 2.0f, 1e-2);
  EXPECT_NEAR(ClearObjects[0].z, -250.0f + 30 * 16.666f, 1e-2);
  EXPECT_NEAR(ClearObjects[0].alpha, 0.1f, 1e-4);
  EXPECT_NEAR(ClearObjects[11].alpha, 0.1f, 1e-4);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(ClearObjects[i].alpha, 1.0f) << i;
}

}  // namespace

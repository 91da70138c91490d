// The loading scene's variants: the pick from the standard generator, the set-ups, the moves of
// each frame and the restarts after 300 and 480 frames or at the end of path 58.
#include <gtest/gtest.h>

#include "platform/core/crt.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/data/path_table.h"
#include "shooter/tav/nlsys.h"

namespace {

// Picks with the generator state that makes `variant` come out.
void PickVariant(int variant) {
  // Tries seeds until the next number gives the wanted remainder, then sets the same seed again,
  // because the trial used up the number that PickLoadingScene must draw. This relies on the pick
  // being its first draw, taken modulo 3.
  for (uint64_t seed = 1;; ++seed) {
    ee::SetRandState(seed);
    if (ee::Rand() % 3 == variant) {
      ee::SetRandState(seed);
      break;
    }
  }
  PickLoadingScene();
  ASSERT_EQ(LoadingState.variant, variant);
}

TEST(LoadingScene, PickSetsTheViewAndTheVariantFromRand) {
  const int counts[3] = {4, 2, 10};
  for (int variant = 0; variant < 3; ++variant) {
    PickVariant(variant);
    EXPECT_EQ(LoadingState.count, counts[variant]);
    // The pick leaves the set-up undone; the first StepLoadingScene call does it.
    EXPECT_EQ(LoadingState.initialised, 0);
    EXPECT_EQ(LoadingState.frame, 0);
    EXPECT_EQ(LoadingState.phase, 0);
  }
  EXPECT_EQ(CurrentCamera, 0);
  EXPECT_FLOAT_EQ(CameraRecords[0].eye[2], 1680.0f);
  EXPECT_FLOAT_EQ(CameraRecords[0].target[0], 0.0f);
  EXPECT_FLOAT_EQ(CameraRecords[0].up[1], 1.0f);
  for (const gs::ClearPacket& c : nlEnvGetDefault()->db.clear)
    EXPECT_EQ(uint32_t(c.rgbaq.value), 0x8087e8aeu);  // 174, 232, 135, 128
}

TEST(LoadingScene, CoinsBounceAndVariant0StartsOverAfter300Frames) {
  PickVariant(0);
  StepLoadingScene();  // set-up
  const LoadingScene& s = LoadingState;
  ASSERT_EQ(s.initialised, 1);
  EXPECT_FLOAT_EQ(s.actors[0].position[0], 350.0f);
  EXPECT_EQ(s.actors[0].turned, 1);
  for (int i = 1; i < 4; ++i) {
    EXPECT_GE(s.actors[i].kind, 0);
    EXPECT_LE(s.actors[i].kind, 8);
  }
  EXPECT_FLOAT_EQ(s.actors[1].position[1], 200.0f);
  EXPECT_FLOAT_EQ(s.actors[3].velocity[1], 1.5f);
  int bounces = 0;
  for (int frame = 1; frame <= 300; ++frame) {
    // The bounce is predicted before the step: 0.25 comes off the velocity first, then the floor
    // at -20 is tested. From y = -19 and vy = -1.75, vy becomes -2 and -21 is below the floor, so
    // y stays -19 and vy turns to 1.7.
    float vy = s.actors[2].velocity[1] - 0.25f;
    float y = s.actors[2].position[1];
    StepLoadingScene();
    if (y + vy < -20.0f) {
      ++bounces;
      EXPECT_FLOAT_EQ(s.actors[2].position[1], y) << "a bouncing coin does not move that frame";
      EXPECT_FLOAT_EQ(s.actors[2].velocity[1], -0.85f * vy);
    }
    for (int i = 1; i < 4; ++i) EXPECT_GE(s.actors[i].position[1], -20.0f) << frame;
    if (frame == 10) {
      EXPECT_FLOAT_EQ(s.actors[0].position[0], 350.0f - 30.0f);
      EXPECT_NEAR(s.actors[1].velocity[0], -6.0f + 0.01f, 1e-4);
    }
    // Step 300 only clears the flag; the step after it does the set-up.
    EXPECT_EQ(s.initialised, frame < 300 ? 1 : 0) << frame;
  }
  EXPECT_GT(bounces, 0);
  StepLoadingScene();  // the set-up again
  EXPECT_EQ(s.initialised, 1);
  EXPECT_FLOAT_EQ(s.actors[0].position[0], 350.0f);
  EXPECT_FLOAT_EQ(s.actors[1].position[1], 200.0f);
  EXPECT_EQ(s.frame, 0);
}

TEST(LoadingScene, Variant1FollowsThePathsAndStartsOverWhenPath58Ends) {
  PickVariant(1);
  StepLoadingScene();
  const LoadingScene& s = LoadingState;
  const PathEntry& p57 = PathTable[kLoadingPath0];
  const PathEntry& p58 = PathTable[kLoadingPath1];
  ASSERT_GT(p58.count, 1);
  EXPECT_FLOAT_EQ(s.actors[0].position[0], p57.points[0][0]);
  EXPECT_FLOAT_EQ(s.actors[1].position[1], p58.points[0][1]);
  int updates = 0;
  // The second round shows that the set-up also rewinds the paths.
  for (int round = 0; round < 2; ++round) {
    updates = 0;
    while (s.initialised == 1 && updates < 1000) {
      StepLoadingScene();
      ++updates;
      // The update that ends the scene is left out, since points[p58.count] would lie past the
      // path. Actor 0 waits at its last point if p57 is shorter: with 5 points, update 7 still
      // expects point 4.
      if (s.initialised == 1) {
        EXPECT_FLOAT_EQ(s.actors[1].position[0], p58.points[updates][0]);
        int k = updates < p57.count ? updates : p57.count - 1;
        EXPECT_FLOAT_EQ(s.actors[0].position[2], p57.points[k][2]);
      }
    }
    EXPECT_EQ(updates, p58.count);
    StepLoadingScene();  // the set-up again
    EXPECT_FLOAT_EQ(s.actors[1].position[0], p58.points[0][0]);
  }
}

TEST(LoadingScene, Variant2FliesAVInFourPhasesAndStartsOverAfter480Frames) {
  PickVariant(2);
  StepLoadingScene();
  const LoadingScene& s = LoadingState;
  // Rows of 1, 2, 3 and 4 actors, each 64 further right, with 64 between neighbours around y =
  // 160: the third row has x = 350 + 2 * 64 = 478 and y = 224, 160, 96.
  const float v[10][2] = {{350, 160}, {414, 192}, {414, 128}, {478, 224}, {478, 160},
                          {478, 96},  {542, 256}, {542, 192}, {542, 128}, {542, 64}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(s.actors[i].position[0], v[i][0]) << i;
    EXPECT_FLOAT_EQ(s.actors[i].position[1], v[i][1]) << i;
    EXPECT_EQ(s.actors[i].turned, 1);
  }
  // Leader's position and vy at the end of each phase (frames counted from the set-up).
  struct Mark {
    int frame;
    float x, y, vy;
    int phase;
  };
  // Moves are 3 a frame: 55 frames left and up (165), 27 down (81), 24 left (72), 27 down (81),
  // 133 in all. At each mark vy and phase already belong to the next phase; vy keeps -3 through
  // phase 2, where y stands still.
  const Mark marks[] = {
      {55, 350 - 165, 160 + 165, -3, 1},
      {82, 350 - 165, 160 + 165 - 81, -3, 2},
      {106, 350 - 165 - 72, 160 + 84, -3, 3},
      {133, 350 - 237, 160 + 84 - 81, 3, 0},
      {188, 350 - 237 - 165, 163 + 165, -3, 1},
  };
  int frame = 0;
  for (const Mark& m : marks) {
    while (frame < m.frame) {
      StepLoadingScene();
      ++frame;
    }
    EXPECT_FLOAT_EQ(s.actors[0].position[0], m.x) << m.frame;
    EXPECT_FLOAT_EQ(s.actors[0].position[1], m.y) << m.frame;
    EXPECT_FLOAT_EQ(s.actors[0].velocity[1], m.vy) << m.frame;
    EXPECT_EQ(s.phase, m.phase) << m.frame;
  }
  while (frame < 479) {
    StepLoadingScene();
    ++frame;
  }
  EXPECT_EQ(s.initialised, 1);
  StepLoadingScene();
  EXPECT_EQ(s.initialised, 0);
  // Three rounds of the phases take 399 frames, so frame 480 falls 81 into the fourth, in phase 1
  // with vy = -3. Phase 0 and vy = 3 below therefore come from the set-up.
  StepLoadingScene();
  EXPECT_FLOAT_EQ(s.actors[9].position[1], 64.0f);
  EXPECT_EQ(s.phase, 0);
  EXPECT_FLOAT_EQ(s.actors[0].velocity[1], 3.0f);
}

}  // namespace

#include "racer/qdx/rhm/rhm_anim.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_status.h"

namespace {

// A key with identity axes at position (x, 0, 0).
void SetKey(RhmKey& key, uint32_t time, float x) {
  Mat4_Identity(key.matrix);
  key.matrix.row[3] = {x, 0, 0, 1};
  key.time = time;
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ee::ResetMemory();
    ASSERT_EQ(RhmHrchy_Create(&hierarchy_, 4), QDX_OK);
  }
  void TearDown() override { RhmHrchy_Free(hierarchy_); }

  // A track on `target` with keys at `times`, key k at position x = 10 k... unless given.
  static RhmTrack* Track(const std::vector<uint32_t>& times, int32_t period, int32_t target) {
    RhmTrack* track = nullptr;
    EXPECT_EQ(RhmTrack_Create(&track, int32_t(times.size()), period, target), QDX_OK);
    for (size_t k = 0; k < times.size(); ++k) SetKey(track->keys[k], times[k], float(times[k]));
    return track;
  }
  // A one-channel player over `track`.
  static RhmAnim* Player(RhmTrack* track) {
    RhmAnim* player = nullptr;
    EXPECT_EQ(RhmAnim_Create(&player, 1), QDX_OK);
    EXPECT_EQ(RhmAnim_SetTrack(player, 0, track), QDX_OK);
    return player;
  }
  float PositionX(int node) const { return hierarchy_->nodes[node].local.row[3].x; }

  RhmHrchy* hierarchy_ = nullptr;
};

TEST_F(AnimTest, KeysAtAndBetweenFramesWithWrap) {
  // Key positions equal key times, so the played position is the played time.
  RhmAnim* player = Player(Track({0, 10}, 10, 2));
  struct Case {
    int32_t frame;
    float x;
  } cases[] = {{0, 0}, {5, 5}, {10, 0}, {12, 2}, {25, 5}, {-3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(RhmAnim_Update(player, hierarchy_, c.frame), kRhmAnimRunning);
    EXPECT_NEAR(PositionX(2), c.x, 1e-5f) << "frame " << c.frame;
    EXPECT_FLOAT_EQ(hierarchy_->nodes[2].local.row[3].w, 1.0f);
  }
  EXPECT_EQ(hierarchy_->nodes[2].animated, 1);
  EXPECT_EQ(hierarchy_->nodes[1].animated, 0);
  RhmAnim_Free(player);
}

TEST_F(AnimTest, AxisRowsAreRenormalisedOneByOne) {
  RhmTrack* track = Track({0, 10}, 10, 0);
  track->keys[1].matrix.row[0] = {0, 1, 0, 0};
  track->keys[0].matrix.row[1] = {0, 3, 0, 0};  // scaled: the scale does not survive
  track->keys[1].matrix.row[1] = {0, 3, 0, 0};
  RhmAnim* player = Player(track);
  RhmAnim_Update(player, hierarchy_, 5);
  const Mat4& m = hierarchy_->nodes[0].local;
  EXPECT_NEAR(m.row[0].x, 0.7071068f, 1e-6f);
  EXPECT_NEAR(m.row[0].y, 0.7071068f, 1e-6f);
  EXPECT_EQ(m.row[0].w, 0.0f);
  EXPECT_NEAR(m.row[1].y, 1.0f, 1e-6f);
  RhmAnim_Free(player);
}

TEST_F(AnimTest, RangesWithStopAndWrap) {
  RhmTrack* track = Track({0, 10, 20, 30}, 30, 1);
  RhmAnim* player = Player(track);
  RhmAnim_SetRange(player, 1, 3);
  EXPECT_EQ(player->start, 10);
  EXPECT_EQ(player->length, 20);
  struct Case {
    int32_t mode, frame, result;
    float x;
  } cases[] = {
      {0, 5, kRhmAnimRunning, 15},
      {1, 5, kRhmAnimRunning, 15},
      {1, 25, kRhmAnimStopped, 29},  // one frame before the range's last key
      {1, 20, kRhmAnimStopped, 29},
      {0, 25, kRhmAnimWrapped, 15},
      {0, 20, kRhmAnimWrapped, 10},
      {7, 45, kRhmAnimWrapped, 15},  // any other mode wraps
  };
  for (const Case& c : cases) {
    RhmAnim_SetLoop(player, c.mode);
    EXPECT_EQ(RhmAnim_Update(player, hierarchy_, c.frame), c.result) << c.mode << "/" << c.frame;
    EXPECT_NEAR(PositionX(1), c.x, 1e-5f) << c.mode << "/" << c.frame;
  }
  // A negative first removes the range.
  RhmAnim_SetRange(player, -1, 0);
  EXPECT_EQ(player->start, 0);
  EXPECT_EQ(player->length, 0);
  EXPECT_EQ(RhmAnim_Update(player, hierarchy_, 25), kRhmAnimRunning);
  EXPECT_NEAR(PositionX(1), 25, 1e-5f);
  // A range of one key: length 0 keeps playing its start.
  RhmAnim_SetRange(player, 2, 2);
  RhmAnim_SetLoop(player, 0);
  EXPECT_EQ(RhmAnim_Update(player, hierarchy_, 9), kRhmAnimWrapped);
  EXPECT_NEAR(PositionX(1), 20, 1e-5f);
  RhmAnim_Free(player);
}

TEST_F(AnimTest, RangeOutsideTheKeysChangesNothing) {
  RhmAnim* player = Player(Track({0, 10, 20, 30}, 30, 1));
  RhmAnim_SetRange(player, 1, 2);
  for (auto [first, last] : {std::pair{1, 4}, {4, 1}, {0, 100}}) {
    EXPECT_EQ(RhmAnim_SetRange(player, first, last), QDX_OK);
    EXPECT_EQ(player->first, 1);
    EXPECT_EQ(player->last, 2);
    EXPECT_EQ(player->start, 10);
    EXPECT_EQ(player->length, 10);
  }
  RhmAnim_Free(player);
}

TEST_F(AnimTest, FindKeyBisectsAndClampsToTheSpan) {
  RhmTrack* track = Track({0, 10, 20, 30, 40, 50, 60}, 60, 0);
  struct Case {
    uint32_t t;
    int32_t lo, hi;  // accepted answers (a time on a key may take either interval)
  } cases[] = {{0, 0, 0},   {5, 0, 0},   {10, 0, 1},  {15, 1, 1},  {35, 3, 3},
               {40, 3, 4},  {59, 5, 5},  {60, 5, 5},  {99, 5, 5}};
  for (const Case& c : cases) {
    const int32_t i = RhmTrack_FindKey(c.t, track);
    EXPECT_GE(i, c.lo) << c.t;
    EXPECT_LE(i, c.hi) << c.t;
  }
  RhmAnim* player = Player(track);
  RhmAnim_Free(player);
}

TEST_F(AnimTest, MalformedTracksStayInsideTheirKeys) {
  struct Case {
    std::vector<uint32_t> times;
    int32_t period;
    uint32_t time;
    float x;
  } cases[] = {
      {{0, 10}, 0, 7, 0},       // period 0: always time 0
      {{0, 10}, -5, 7, 0},      // negative period too
      {{0, 10}, 40, 25, 10},    // past the last key: clamped to it
      {{5, 10}, 10, 2, 5},      // before the first key: clamped to it
      {{0, 0, 10}, 10, 0, 0},   // an empty interval gives its first key
      {{3, 3}, 10, 3, 3},       // nothing but an empty interval
      {{20, 10, 0}, 30, 5, 20}, // keys out of order: still one of the keys' positions
  };
  for (const Case& c : cases) {
    RhmTrack* track = Track(c.times, c.period, 3);
    RhmTrack_Eval(track, &hierarchy_->nodes[3], c.time);
    EXPECT_NEAR(PositionX(3), c.x, 1e-5f);
    RhmAnim_Free(Player(track));
  }
  // One key: the key itself.
  RhmTrack* one = Track({0}, 10, 3);
  one->keys[0].matrix.row[3].x = 42;
  RhmTrack_Eval(one, &hierarchy_->nodes[3], 4);
  EXPECT_EQ(PositionX(3), 42);
  RhmAnim_Free(Player(one));
  // No keys: the node is left as it was.
  RhmTrack* none = Track({}, 10, 3);
  RhmTrack_Eval(none, &hierarchy_->nodes[3], 4);
  EXPECT_EQ(PositionX(3), 42);
  RhmAnim_Free(Player(none));
}

TEST_F(AnimTest, CloneSharesKeysAndState) {
  RhmTrack* track = Track({0, 10, 20}, 20, 0);
  RhmAnim* source = Player(track);
  RhmAnim_SetRange(source, 0, 1);
  RhmAnim_SetLoop(source, 1);
  RhmAnim* clone = nullptr;
  ASSERT_EQ(RhmAnim_Clone(&clone, source), QDX_OK);
  EXPECT_EQ(clone->clone, 1);
  EXPECT_EQ(clone->tracks[0], track);
  EXPECT_NE(clone->tracks, source->tracks);
  EXPECT_EQ(clone->first, 0);
  EXPECT_EQ(clone->last, 1);
  EXPECT_EQ(clone->length, 10);
  EXPECT_EQ(clone->endMode, 1);
  track->keys[0].matrix.row[3].x = -100;  // a change in the source's track shows in the clone
  RhmAnim_Update(clone, hierarchy_, 0);
  EXPECT_NEAR(PositionX(0), -100, 1e-5f);
  // The clone goes first and leaves the tracks alone.
  EXPECT_EQ(RhmAnim_Free(clone), QDX_OK);
  EXPECT_EQ(track->count, 3);
  EXPECT_EQ(RhmAnim_Free(source), QDX_OK);
}

TEST_F(AnimTest, UpdateDrivesTheHierarchyThroughEveryChannel) {
  RhmAnim* player = nullptr;
  ASSERT_EQ(RhmAnim_Create(&player, 3), QDX_OK);
  EXPECT_EQ(player->first, -1);
  EXPECT_EQ(player->last, -1);
  EXPECT_EQ(player->clone, 0);
  RhmAnim_SetTrack(player, 0, Track({0, 10}, 10, 0));
  RhmAnim_SetTrack(player, 1, Track({0, 10}, 10, 9));  // no such node: skipped
  // Channel 2 stays empty: skipped.
  EXPECT_EQ(RhmAnim_SetTrack(player, 3, nullptr), QDX_ERR_BAD_ARG);
  // Node 1 is a child of node 0; node 0 has a base matrix that the animation overrides.
  Mat4 id, base;
  Mat4_Identity(id);
  Mat4_Identity(base);
  base.row[3] = {0, 50, 0, 1};
  RhmHrchy_SetMatrix2(hierarchy_, 0, &base);
  RhmHrchy_SetMatrix2(hierarchy_, 1, &id);
  RhmHrchy_SetParent(hierarchy_, 0, 1);
  EXPECT_EQ(RhmAnim_Update(player, hierarchy_, 4), kRhmAnimRunning);
  RhmHrchy_Update(hierarchy_);
  Mat4 world;
  RhmHrchy_GetWorldMatrix(hierarchy_, 1, &world);
  EXPECT_NEAR(world.row[3].x, 4, 1e-5f);
  EXPECT_NEAR(world.row[3].y, 0, 1e-5f);
  RhmAnim_Free(player);
}

TEST_F(AnimTest, CreationFailuresAndBadCounts) {
  RhmTrack* track = nullptr;
  EXPECT_EQ(RhmTrack_Create(&track, -1, 0, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(track, nullptr);
  RhmAnim* player = nullptr;
  EXPECT_EQ(RhmAnim_Create(&player, -2), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmAnim_Clone(&player, nullptr), QDX_ERR_BAD_ARG);
  std::vector<void*> hogs;
  for (void* p; (p = ee::Malloc(1 << 20)) != nullptr;) hogs.push_back(p);
  for (void* p; (p = ee::Malloc(256)) != nullptr;) hogs.push_back(p);
  const int used = ee::Mallinfo().uordblks;
  EXPECT_EQ(RhmTrack_Create(&track, 1000, 10, 0), QDX_ERR_NO_MEMORY);
  EXPECT_EQ(track, nullptr);
  EXPECT_EQ(RhmAnim_Create(&player, 1000), QDX_ERR_NO_MEMORY);
  EXPECT_EQ(player, nullptr);
  EXPECT_EQ(ee::Mallinfo().uordblks, used);
  for (void* p : hogs) ee::Free(p);
}

}  // namespace

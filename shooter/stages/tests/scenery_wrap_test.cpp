// The scenery wrap of one layer: ground strips re-placed by their fixed blocks around the ship's
// block (also for a ship beyond either end of the ring), drifting strips moved by 4096 when
// `threshold` blocks away, the drift stopped while paused, and the snap of the inner strips.
#include <gtest/gtest.h>

#include <vector>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/world/camera.h"
#include "shooter/stages/scenery.h"

namespace {

class SceneryWrap : public ::testing::Test {
 protected:
  void SetUp() override {
    PauseState = 0;
    CameraRecords[0].scrollSpeed = 0;
  }
  void TearDown() override {
    for (SceneryStrip*& s : StageScenery) s = nullptr;
    PauseState = 0;
    CameraRecords[0].scrollSpeed = 0;
  }
  // The layer's strips at the given x, wrapped once with the ship at shipX.
  std::vector<float> Wrapped(const SceneryLayer& layer, std::vector<float> xs, float shipX) {
    strips_.assign(size_t(layer.count), SceneryStrip{});
    for (size_t i = 0; i < xs.size(); ++i) strips_[i].x = xs[i];
    StageScenery[layer.slot] = strips_.data();
    Ship.x = shipX;
    WrapSceneryLayer(layer);
    std::vector<float> out;
    for (const SceneryStrip& s : strips_) out.push_back(s.x);
    return out;
  }
  std::vector<SceneryStrip> strips_;
};

// Offsets per strip, from a list of the strips moved right and left.
std::vector<float> Offsets(int n, std::vector<int> right, std::vector<int> left) {
  std::vector<float> out(size_t(n), 0.0f);
  for (int i : right) out[size_t(i)] = 4096;
  for (int i : left) out[size_t(i)] = -4096;
  return out;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

TEST_F(SceneryWrap, GroundStripsFollowTheShipsBlock) {
  const SceneryLayer ground16{5, 16, kSceneryGround, 0, 3};
  const SceneryLayer ground8{6, 8, kSceneryGround, 0, 3};
  const struct {
    const char* name;
    SceneryLayer layer;
    float shipX;
    std::vector<float> want;
  } cases[] = {
      {"block 7", ground16, 3700, Offsets(16, Range(0, 10), {})},
      {"block 0", ground16, 100, Offsets(16, {}, Range(7, 15))},
      {"block 3", ground16, 1800, Offsets(16, Range(0, 2), Range(13, 15))},
      {"beyond the ring: block 8", ground16, 5000, Offsets(16, Range(0, 12), {})},
      {"below the ring: block 0", ground16, -50, Offsets(16, {}, Range(7, 15))},
      {"8 strips, block 7", ground8, 3600, Offsets(8, Range(0, 4), {})},
      {"8 strips, block 1", ground8, 700, Offsets(8, {}, Range(4, 7))},
  };
  for (const auto& c : cases) {
    // The old x does not matter: a ground strip's place comes from its block alone.
    EXPECT_EQ(Wrapped(c.layer, std::vector<float>(size_t(c.layer.count), 123.0f), c.shipX), c.want)
        << c.name;
  }
}

TEST_F(SceneryWrap, DriftingStripsMoveWhenThresholdBlocksAway) {
  std::vector<float> regular;
  for (int i = 0; i < 16; ++i) regular.push_back(256.0f * float(i));
  const struct {
    const char* name;
    int threshold;
    float shipX;
    std::vector<int> right, left;
  } cases[] = {
      {"T 3, block 7", 3, 3700, Range(0, 9), {}},
      {"T 6, block 7", 6, 3700, Range(0, 3), {}},
      {"T 3, block 0", 3, 10, {}, Range(6, 15)},
      {"T 3, block 4", 3, 2100, Range(0, 3), Range(14, 15)},
  };
  for (const auto& c : cases) {
    std::vector<float> want = regular;
    for (int i : c.right) want[size_t(i)] += 4096;
    for (int i : c.left) want[size_t(i)] -= 4096;
    EXPECT_EQ(Wrapped({4, 16, kSceneryDrift, 4, c.threshold}, regular, c.shipX), want) << c.name;
  }
}

TEST_F(SceneryWrap, DriftStopsWhilePaused) {
  CameraRecords[0].scrollSpeed = 8;
  const SceneryLayer layer{3, 4, kSceneryDrift, 4, 3};
  EXPECT_EQ(Wrapped(layer, {1000, 1100, 1200, 1300}, 1200),
            (std::vector<float>{1002, 1102, 1202, 1302}));
  EXPECT_EQ(strips_[0].drift, 2.0f);
  // Paused: the strips keep their place and their last drift.
  PauseState = 1;
  CameraRecords[0].scrollSpeed = 20;
  WrapSceneryLayer(layer);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(strips_[size_t(i)].x, 1002.0f + 100.0f * float(i));
    EXPECT_EQ(strips_[size_t(i)].drift, 2.0f);
  }
  // A fixed layer never moves.
  PauseState = 0;
  EXPECT_EQ(Wrapped({3, 4, kSceneryFixed, 0, 3}, {1000, 1100, 1200, 1300}, 1200),
            (std::vector<float>{1000, 1100, 1200, 1300}));
}

TEST_F(SceneryWrap, InnerStripsSnapToTheirPredecessorTheLastNever) {
  std::vector<float> xs = {1024, 1274, 1530, 1790};
  for (int i = 4; i < 15; ++i) xs.push_back(2600.0f + 10.0f * float(i));
  xs.push_back(xs.back() + 250);  // the last strip: left as it is
  std::vector<float> want = xs;
  want[1] = 1280;
  want[2] = 1536;
  want[3] = 1792;
  EXPECT_EQ(Wrapped({2, 16, kSceneryFixed, 0, 3}, xs, 1700), want);
  // Layers of other counts (position lists) are never snapped.
  const std::vector<float> listed = {1024, 1274, 1530, 1790, 2000};
  EXPECT_EQ(Wrapped({2, 5, kSceneryFixed, 0, 3}, listed, 1700), listed);
}

}  // namespace

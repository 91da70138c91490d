// The stage-clear tally's timer drawn with the program's built-in digit models and read back:
// each of the seven segments of the tens and the units digit is lit exactly when the digit
// shown has it, for the timer's 30 before the play, during the play and 00 in the closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shooter/core/base/globals.h"
#include "shooter/core/ship/ship.h"
#include "shooter/data/common_assets.h"
#include "shooter/stages/clear_coins.h"
#include "shooter/stages/stage_clear.h"
#include "shooter/stages/tests/clear_test_links.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace {

void* g_digits[kTimerDigitModels];
void* DigitModel(int k) { return k >= 0 && k < kTimerDigitModels ? g_digits[k] : nullptr; }

constexpr uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
// Segment centres a-g of a digit at the origin: top, upper right, lower right, bottom, lower
// left, upper left, middle.
constexpr float kCentres[7][2] = {{0, 12}, {7, 6}, {7, -6}, {0, -12}, {-7, -6}, {-7, 6}, {0, 0}};
constexpr uint32_t kClear = 0x80000000;

class ClearTally : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    cleartest::QuietClearLinks();
    StageClearLinks.timerDigitModel = DigitModel;
    FrameRate = 60;
    for (int k = 0; k < kTimerDigitModels; ++k) {
      const BuiltInModelImage& image = BuiltInModelImages[kTimerDigitModel0 + k];
      g_digits[k] = Place(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(image.words),
                                               reinterpret_cast<const uint8_t*>(image.words + image.count)));
      nlObjPrepare(g_digits[k], tavtest::kTexBase, nullptr, nullptr, -1);
    }
  }
  // The screen point of tally point (x, y, 0), seen as the tally's digits are seen.
  static std::pair<int, int> Screen(float x, float y) {
    nlMatSelectStack(3);
    nlMatIdentity();
    nlViewSetZRange(100, 10000);
    nlViewSetPerspective(0x1d28, 1.3333334f, 100, 10000);
    nlMatSelectStack(1);
    nlMatIdentity();
    const float eye[3] = {0, 0, 300}, target[3] = {0, 0, -300}, up[3] = {0, 1, 0};
    nlMatLookAt(eye, target, up);
    nlViewSetScreenMatrix();
    const float p[3] = {x, y, 0};
    float out[2];
    nlViewProject(p, out);
    return {int(out[0]), int(out[1])};
  }
  // Which segments of the digit at x offset `at` are lit.
  uint8_t Lit(float at) {
    uint8_t lit = 0;
    for (int s = 0; s < 7; ++s) {
      const auto [x, y] = Screen(at + kCentres[s][0], kCentres[s][1]);
      if ((Pixel(0, x, y) & 0xffffff) != (kClear & 0xffffff)) lit |= uint8_t(1 << s);
    }
    return lit;
  }
};

TEST_F(ClearTally, EachDigitLightsExactlyItsSegments) {
  struct Case {
    int32_t phase, frame;
    int tens, units;
  };
  // In the play r = 1860 - frame frames are left (one second more than the play's 30): the
  // digits show r div 600 and (r mod 600) div 60, unturned while r mod 60 is 20 or more; the
  // frame 1830 - 600 tens - 60 units leaves r mod 60 at 30.
  std::vector<Case> cases = {{kClearPathObjects, 0, 3, 0}, {kClearClosing, 10, 0, 0}};
  for (int tens = 0; tens <= 2; ++tens)
    for (int units = 0; units <= 9; ++units) cases.push_back({kClearPlay, 1830 - 600 * tens - 60 * units, tens, units});
  cases.push_back({kClearPlay, 30, 3, 0});
  for (const Case& c : cases) {
    ClearPhase = c.phase;
    ClearFrame = c.frame;
    BeginFrame(kClear);
    StageClearTally();
    EndFrame();
    const std::string what = "phase " + std::to_string(c.phase) + " frame " + std::to_string(c.frame);
    EXPECT_EQ(Lit(-12), kSegments[c.tens]) << what << ": tens " << c.tens;
    EXPECT_EQ(Lit(12), kSegments[c.units]) << what << ": units " << c.units;
  }
}

}  // namespace

namespace {

// The clear ship's exhaust by engine, drawn with a flame-ring model and read back: engines 2-4
// trail rings of flame behind the ship (engine 4's reach furthest), engines 0, 1 and 5 have
// none (their exhausts are hierarchies and the swinging part).
class ClearExhaust : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    cleartest::QuietClearLinks();
    tavw::Object ring;
    ring.radius = 2;
    tavw::Material m;
    m.blocks.push_back(tavtest::Quad(1, 0, 0xf0, 0x80, 0x20, 0x80, kPrimTriStrip));
    ring.materials.push_back(m);
    saved_ = FlameObject;
    FlameObject = Place(tavw::WriteObject(ring));
    nlObjPrepare(FlameObject, tavtest::kTexBase, nullptr, nullptr, -1);
    for (void*& o : ShipObjects) o = nullptr;
    for (HierarchyNode*& h : ShipHierarchies) h = nullptr;
  }
  void TearDown() override {
    FlameObject = saved_;
    Scene::TearDown();
  }
  // Columns of the frame with flame in them, and how many pixels.
  std::pair<int, int> FlameSpan(int engine) {
    ClearShip = {};
    ClearShip.y = 100;
    ClearShip.engine = engine;
    BeginFrame(kClear);
    nlMatPush(nullptr);
    const float eye[3] = {0, 100, 300}, target[3] = {0, 100, 0}, up[3] = {0, 1, 0};
    nlMatLookAt(eye, target, up);
    nlMatRotY(-0x4000);  // undoes the ship's quarter turn: seen side on, the trail runs across
    DrawClearShip();
    nlMatPop(1);
    EndFrame();
    int lo = 640, hi = -1, count = 0;
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 640; ++x)
        if ((Pixel(0, x, y) & 0xffffff) != (kClear & 0xffffff)) {
          ++count;
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {hi - lo, count};
  }
  static constexpr uint32_t kPrimTriStrip = 4 | 1 << 6;
  void* saved_ = nullptr;
};

TEST_F(ClearExhaust, EnginesTwoToFourTrailFlameRingsAndEngineFourReachesFurthest) {
  for (int engine : {0, 1, 5}) EXPECT_EQ(FlameSpan(engine).second, 0) << "engine " << engine;
  const auto two = FlameSpan(2), three = FlameSpan(3), four = FlameSpan(4);
  EXPECT_GT(two.second, 0);
  EXPECT_GT(three.second, 0);
  EXPECT_GT(four.second, 0);
  EXPECT_GT(four.first, three.first) << "engine 4's rings lie 5 apart, engine 3's 2";
}

}  // namespace

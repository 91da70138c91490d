// The options screen: rows and fields by pad and wheel, the volumes and vibration applied as they
// change, the card operations it starts, and what it draws in which colour, read back as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "racer/core/input.h"
#include "racer/core/sound_bgm.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Option.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myMemcard.h"
#include "racer/frontend/tests/front2d_fixture.h"

namespace front2dtest {
namespace {

constexpr int kItems = 54;

// Item i: sprite i, a 4 x 6 cut of slot 3 at u = 40 + 4i, placed on a grid of its own, so the
// red byte read back at its place tells the item and the colour it was drawn in.
std::vector<LayoutSprite> Sprites() {
  std::vector<LayoutSprite> s;
  for (int i = 0; i < kItems; ++i) s.push_back({3, int16_t(40 + 4 * i), 0, 4, 6});
  return s;
}
std::vector<LayoutPlacement> Placements() {
  std::vector<LayoutPlacement> p;
  for (int i = 0; i < kItems; ++i)
    p.push_back({int16_t(i), int16_t(20 + (i % 9) * 64), int16_t(40 + (i / 9) * 56)});
  return p;
}

class OptionSceneTest : public Front2dTest {
 protected:
  void SetUp() override {
    Front2dTest::SetUp();
    saved_ = LayoutSceneTables[5];
    LayoutSceneTables[5] = {sprites_.data(), int32_t(sprites_.size()), placements_.data(),
                            int32_t(placements_.size())};
    saved_links_ = myCF_ModelLayerLinks;
    myCF_ModelLayerLinks.cur_pack_open = [](const char*) { return int32_t(-1); };  // no card art
    Input = {};
    Input_Init();
    myCF_Options = {1, 3, 3, {4, 4, 4}, 1, 1, 0, 0};
    Enter(5);
    myCF_Option_Init();
    ASSERT_NE(myCF_Option_Context(), nullptr);
  }
  void TearDown() override {
    myCF_Option_Exit();
    myCF_ModelLayerLinks = saved_links_;
    LayoutSceneTables[5] = saved_;
    Front2dTest::TearDown();
  }

  // One frame with the pad (source 1) or the wheel (source 0); `pressed` also repeats.
  int32_t Frame(uint32_t pressed = 0, int source = kInputSourcePad, int steering = 0) {
    SetPad(0, pressed, source, steering);
    return myCF_Option_Update(0);
  }
  // Frames until the screen takes input again (entry countdown, confirm wait).
  void Settle() {
    for (int i = 0; i < 25; ++i) Frame();
  }
  // The colour level an item was drawn in (128, 58, 50, 30), 0 when it is not there.
  int LevelOf(int item) {
    const LayoutPlacement& p = placements_[size_t(item)];
    const auto t = At(p.x + 1, p.y + 3);
    if (!t) return 0;
    const int u = 40 + 4 * item + 1;  // the texel one column in
    for (int level : {128, 58, 50, 30})
      if ((t->u & 0xFF) == ((u * level) >> 7)) return level;
    return -1;
  }
  void Draw() {
    Clear();
    myCF_Option_Draw();
    Show();
  }
  myCF_OptionContext& C() { return *myCF_Option_Context(); }

  std::vector<LayoutSprite> sprites_ = Sprites();
  std::vector<LayoutPlacement> placements_ = Placements();
  LayoutTables saved_{};
  myCF_ModelLayerLinkTable saved_links_{};
};

TEST_F(OptionSceneTest, RowsWrapAndTheWheelPicksThemByItsThresholds) {
  EXPECT_EQ(C().row_cursor, kOptionRowVibration);
  Frame(kVbLeft);
  EXPECT_EQ(C().row_cursor, kOptionRowExit);
  Frame(kVbRight);
  EXPECT_EQ(C().row_cursor, kOptionRowVibration);
  struct Case {
    int steering, row;
  } const cases[] = {{-128, 2}, {56, 2}, {57, 3}, {75, 3}, {76, 4}, {95, 4}, {96, 5}, {127, 5}};
  for (const Case& c : cases) {
    Frame(0, kInputSourceWheel, c.steering);
    EXPECT_EQ(C().row_cursor, c.row) << c.steering;
  }
  EXPECT_EQ(myCF_Options.wheel_edit, 1);
}

TEST_F(OptionSceneTest, DecideEditsTheRowAndBackLeavesTheValuesInForce) {
  Frame(kVbRight);  // volumes
  EXPECT_EQ(Frame(kVbDecide), -1);
  EXPECT_EQ(C().mode, 1);
  EXPECT_EQ(C().entry_countdown, 20);
  Settle();
  Frame(kVbLeft);  // music 3 -> 2, heard at once
  EXPECT_EQ(myCF_Options.bgm_volume, 2);
  EXPECT_EQ(Bgm_GetVolume(), Sound_BgmVolumeOf(2));
  Frame(kVbDown);
  EXPECT_EQ(C().field_cursor, 1);
  Frame(kVbDown);  // clamped, not wrapped
  EXPECT_EQ(C().field_cursor, 1);
  for (int i = 0; i < 8; ++i) Frame(kVbRight);  // effects up to 5 and no further
  EXPECT_EQ(myCF_Options.se_volume, 5);
  Frame(kVbBack);
  EXPECT_EQ(C().mode, 0);
  EXPECT_EQ(C().confirm_wait, -1);  // back: no confirm wait
  EXPECT_EQ(myCF_Options.bgm_volume, 2);
  EXPECT_EQ(myCF_Options.se_volume, 5);
  // With the wheel a volume follows the steering: below 19 is 0, 96 and over is 5.
  Frame(kVbDecide);
  Settle();
  struct Case {
    int steering, volume;
  } const cases[] = {{-128, 0}, {18, 0}, {19, 1}, {56, 2}, {57, 3}, {95, 4}, {96, 5}};
  for (const Case& c : cases) {
    Frame(0, kInputSourceWheel, c.steering);
    EXPECT_EQ(myCF_Options.bgm_volume, c.volume) << c.steering;
  }
}

TEST_F(OptionSceneTest, VibrationOnByThePadGivesASampleAndBlocksInputUntilItEnds) {
  EXPECT_EQ(myCF_Options.vibration, 1);  // off by default
  Frame(kVbDecide);
  Settle();
  Frame(kVbLeft);  // 1 -> 0: on
  EXPECT_EQ(myCF_Options.vibration, 0);
  EXPECT_EQ(Input.vibration_enabled, 1);
  EXPECT_EQ(Input.player[0].vib_frames, 30);
  EXPECT_EQ(Input_IsVibrating(0), 1);
  // While the sample runs the screen reads no input.
  Frame(kVbRight);
  EXPECT_EQ(myCF_Options.vibration, 0);
  // Any later frame of the edit switches vibration off again.
  Input.player[0].vib_pattern = -1;  // the sample has run its 30 frames
  Input.player[0].vib_frames = 0;
  Frame();
  EXPECT_EQ(Input.vibration_enabled, 0);
  // By the wheel: no sample, and the row cursor goes home after the confirm wait.
  Frame(kVbRight);
  EXPECT_EQ(myCF_Options.vibration, 1);
  Frame(0, kInputSourceWheel, -60);
  EXPECT_EQ(myCF_Options.vibration, 0);
  EXPECT_EQ(Input.vibration_enabled, 0);
  EXPECT_EQ(Input_IsVibrating(0), 0);
}

TEST_F(OptionSceneTest, ExitAndBackLeaveFromTheRowList) {
  EXPECT_EQ(Frame(kVbBack), 0);
  EXPECT_EQ(Frame(kVbDecide | kVbBack), 0);  // decide and back together also leave
  C().mode = 0;
  C().entry_countdown = 0;
  Frame(kVbLeft);  // exit row
  EXPECT_EQ(Frame(kVbDecide), 0);  // leaves in the same frame
}

TEST_F(OptionSceneTest, TheFocusedPartIsBrightAndOnlyTheSelectedRowsValuesShow) {
  Draw();
  // Row list: the vibration label bright, the other labels normal; its values dim (off chosen).
  EXPECT_EQ(LevelOf(4), 128);
  EXPECT_EQ(LevelOf(5), 58);
  EXPECT_EQ(LevelOf(7), 58);
  EXPECT_EQ(LevelOf(46), 128);  // caption in the neutral colour
  EXPECT_EQ(LevelOf(45), 50);   // off: the selected value of the unfocused part
  EXPECT_EQ(LevelOf(44), 30);
  EXPECT_EQ(LevelOf(12), 0);    // the volumes are not shown
  // Editing the volumes: the labels dim, music 3 of 5 segments lit.
  Frame(kVbRight);
  Frame(kVbDecide);
  Settle();
  Draw();
  EXPECT_EQ(LevelOf(5), 50);
  EXPECT_EQ(LevelOf(4), 30);
  EXPECT_EQ(LevelOf(12), 128);
  EXPECT_EQ(LevelOf(18), 58);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LevelOf(13 + i), i < 3 ? 128 : 58) << i;
  EXPECT_EQ(LevelOf(44), 0);
  // The confirm wait flashes the values: in the off phase the segments are not drawn.
  Frame(kVbDecide);
  C().blink_phase = 0;
  Draw();
  EXPECT_EQ(LevelOf(13), 0);
  EXPECT_EQ(LevelOf(12), 50);  // the label still shows
}

}  // namespace
}  // namespace front2dtest

// Mode select: the cursor on the grid, each mode's result 100 frames after the choice, back at
// once, the refused two-player choice, and the grid read back as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "racer/core/input.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_ModeSelect.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/menu_fixture.h"

namespace menutest {
namespace {

class ModeSelectTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Enter(6);
    myCF_ModeSelect_Init();
  }
  void TearDown() override {
    myCF_ModeSelect_Exit();
    MenuTest::TearDown();
  }
  // Taps each key (one frame held, one released); every update stays.
  void Tap(const std::vector<uint32_t>& keys) {
    for (uint32_t key : keys) {
      Hold(key);
      ASSERT_EQ(myCF_ModeSelect_Update(0), -1);
      Hold(0);
      ASSERT_EQ(myCF_ModeSelect_Update(0), -1);
    }
  }
  int Cursor() const { return myCF_ModeSelect_State()->cursor; }
  // Rows of column x drawn with the texel column u of a label (slot 3, from u 0; red holds u's
  // low byte): the backdrop behind it shows u = x / 1.25, and a label at nearly full alpha blends
  // only a little of it in (enough to upset the high bits in blue, not red).
  std::pair<int, int> LabelRows(int x, int u) const {
    int top = -1, bottom = -1;
    for (int y = 221; y < 258; ++y) {
      const int red = int(Raw(x, y) & 0xff);
      if (red >= u - 3 && red <= u + 3) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    return {top, bottom};
  }
};

TEST_F(ModeSelectTest, EachModeGivesItsResultAHundredFramesAfterTheChoice) {
  struct Case {
    std::vector<uint32_t> keys;
    int cursor, result;
  } cases[] = {
      {{}, 0, 0},
      {{kVbRight}, 1, 1},
      {{kVbRight, kVbRight}, 2, 4},
      {{kVbDown}, 3, 2},
      {{kVbDown, kVbRight}, 4, 3},
      {{kVbLeft}, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    myCF_ModeSelect_Exit();
    myCF_ModeSelect_Init();
    effects.clear();
    Tap(c.keys);
    ASSERT_EQ(Cursor(), c.cursor);
    Hold(kVbDecide);
    ASSERT_EQ(myCF_ModeSelect_Update(0), -1);
    Hold(0);
    int frames = 1;
    int result = -1;
    while (result == -1 && frames < 200) {
      result = myCF_ModeSelect_Update(0);
      ++frames;
      // Locked: the cursor no longer moves.
      Hold(frames % 2 ? kVbRight : 0);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(frames, 100);  // the choice is the first of the 100 frames
    std::vector<int32_t> want(c.keys.size(), kMenuSeCursor);
    want.push_back(kMenuSeConfirm);
    EXPECT_EQ(effects, want);
  }
}

TEST_F(ModeSelectTest, TheCursorWrapsAroundTheGrid) {
  struct Case {
    std::vector<uint32_t> to;
    uint32_t key;
    int cursor;
  } cases[] = {
      {{}, kVbLeft, 5},           {{kVbRight}, kVbUp, 4},   {{kVbDown, kVbRight}, kVbDown, 1},
      {{kVbLeft}, kVbRight, 0},   {{}, kVbLeft | kVbRight, 1}, {{}, kVbUp | kVbDown, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    myCF_ModeSelect_Exit();
    myCF_ModeSelect_Init();
    Tap(c.to);
    Tap({c.key});
    EXPECT_EQ(Cursor(), c.cursor);
  }
}

TEST_F(ModeSelectTest, AWheelPicksTheCursorByItsSteering) {
  UseWheel();
  const int cases[][2] = {{-128, 0}, {29, 0}, {30, 1}, {49, 1}, {50, 2}, {69, 2},
                          {70, 3},   {89, 3}, {90, 4}, {109, 4}, {110, 5}, {127, 5}};
  for (const auto& c : cases) {
    Hold(0, int16_t(c[0]));
    myCF_ModeSelect_Update(0);
    EXPECT_EQ(Cursor(), c[1]) << c[0];
  }
}

TEST_F(ModeSelectTest, TwoPlayersNeedASecondDeviceAndBackLeavesAtOnce) {
  UnplugSecondPlayer();
  Tap({kVbDown});
  effects.clear();
  Hold(kVbDecide);
  EXPECT_EQ(myCF_ModeSelect_Update(0), -1);
  EXPECT_TRUE(effects.empty());
  EXPECT_EQ(myCF_ModeSelect_State()->locked, 0);
  Hold(kVbBack);
  EXPECT_EQ(myCF_ModeSelect_Update(0), 6);
  EXPECT_EQ(effects, std::vector<int32_t>{kMenuSeBack});
}

TEST_F(ModeSelectTest, TheCursorsLabelGrowsAndTheTwoPlayerModeIsDimmedWithoutADevice) {
  UnplugSecondPlayer();
  Hold(0);
  for (int i = 0; i < 60; ++i) myCF_ModeSelect_Update(0);
  DrawFrame([] { myCF_ModeSelect_Draw(); });
  // Cursor 0's label (item 1 at 40, 222) at full size and brightness; cursor 1's (item 2 at 240,
  // 222) at half size about its centre and at 0.3 of full alpha (blended over the backdrop, so
  // only its alpha tells it). Between the pictures above and below (rows 221-257):
  const auto big = LabelRows(120, 80);
  EXPECT_EQ(big.first, 223);
  EXPECT_GE(big.second - big.first, 24);
  int top = -1, bottom = -1;
  for (int y = 221; y < 258; ++y) {
    const uint8_t alpha = uint8_t(Raw(320, y) >> 24);
    if (alpha == 38) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  EXPECT_EQ(top, 229);
  EXPECT_EQ(bottom, 242);  // 12 rows and the two every quad adds
  // The pictures of cursors 3 (two players, dimmed to 50 / 128) and 4 (course records) at the
  // same place in each, both at 0.3 alpha over the backdrop: blue carries the texture tag 0x20,
  // which the dimmed picture adds only a little of.
  const uint32_t dim = Raw(40 + 80, 258 + 50), bright = Raw(240 + 80, 258 + 50);
  EXPECT_LT(uint8_t(dim >> 16), 0x1E);
  EXPECT_GE(uint8_t(bright >> 16), 0x20);
}

}  // namespace
}  // namespace menutest

// The race set-up menu: rows and cursor by play mode, values and their repeat, the click
// cool-down, the Settings and the path speed factor written on leaving, and the rows read back
// as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_SetUp.h"
#include "racer/frontend/tests/menu_fixture.h"

namespace menutest {
namespace {

class SetUpTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    myCF_SetUp_Defaults();
    Enter(15);
  }
  void TearDown() override {
    if (myCF_SetUp_Menu()) myCF_SetUp_Exit();
    MenuTest::TearDown();
  }
  void Start(int mode) {
    Settings_SetPlayMode(mode);
    myCF_SetUp_Init();
  }
  int Tap(uint32_t key) {
    Hold(key);
    const int result = myCF_SetUp_Update(0);
    Hold(0);
    EXPECT_EQ(myCF_SetUp_Update(0), -1);
    return result;
  }
  int Cursor() const { return myCF_SetUp_Menu()->cursor; }
  static int SettingsInt(int i) {
    Settings s;
    Settings_Get(&s);
    return s.ints[i];
  }
};

TEST_F(SetUpTest, RowsAndTheFirstCursorFollowThePlayMode) {
  struct Case {
    int mode, first, last, cursor;
    std::vector<int> rows;
  } cases[] = {
      {kPlaySingle, 0, 1, 1, {0, 1}},
      {kPlayTwoPlayer, 0, 1, 1, {0, 1}},
      {kPlayOneCar, 3, 7, 3, {3, 4, 5, 6, 7}},
      {kPlayStage, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Start(c.mode);
    EXPECT_EQ(myCF_SetUp_FirstRow(), c.first);
    EXPECT_EQ(myCF_SetUp_LastRow(), c.last);
    EXPECT_EQ(Cursor(), c.cursor);
    std::vector<int> rows;
    for (int r = 0; r < kSetUpValues; ++r)
      if (myCF_SetUp_Menu()->shown[r]) rows.push_back(r);
    EXPECT_EQ(rows, c.rows);
    myCF_SetUp_Exit();
  }
}

TEST_F(SetUpTest, TheCursorWrapsOverTheShownRows) {
  Start(kPlaySingle);
  Tap(kVbUp);
  EXPECT_EQ(Cursor(), 0);
  Tap(kVbUp);
  EXPECT_EQ(Cursor(), 1);
  Tap(kVbDown);
  EXPECT_EQ(Cursor(), 0);
  myCF_SetUp_Exit();
  Start(kPlayOneCar);
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    Tap(kVbDown);
    seen.push_back(Cursor());
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 7, 3, 4}));
  Tap(kVbUp);
  Tap(kVbUp);
  EXPECT_EQ(Cursor(), 7);
}

TEST_F(SetUpTest, HoldingRightOnTheLapCountStepsEverFasterUpToFifty) {
  Start(kPlayOneCar);
  std::vector<int> values;
  for (int frame = 0; frame < 200; ++frame) {
    Hold(kVbRight);
    myCF_SetUp_Update(0);
    values.push_back(myCF_SetUpValues[3]);
  }
  EXPECT_EQ(values[0], 5);    // the press steps at once
  EXPECT_EQ(values[12], 5);   // then the repeat gathers speed
  EXPECT_EQ(values[13], 6);
  EXPECT_EQ(values.back(), 50);
  // Once fast, one step a frame.
  const auto first50 = std::find(values.begin(), values.end(), 50);
  ASSERT_NE(first50, values.end());
  EXPECT_EQ(*(first50 - 1), 49);
  EXPECT_EQ(*(first50 - 2), 48);
}

TEST_F(SetUpTest, ValuesStayInTheirRanges) {
  Start(kPlaySingle);
  Tap(kVbUp);  // difficulty, 1
  Tap(kVbLeft);
  Tap(kVbLeft);
  EXPECT_EQ(myCF_SetUpValues[0], 0);
  Tap(kVbRight);
  Tap(kVbRight);
  Tap(kVbRight);
  EXPECT_EQ(myCF_SetUpValues[0], 2);
  Tap(kVbDown);  // laps: normal / grand prix
  Tap(kVbRight);
  Tap(kVbRight);
  EXPECT_EQ(myCF_SetUpValues[1], 1);
}

TEST_F(SetUpTest, AClickAtMostEveryThreeFramesThenDecideOrBack) {
  Start(kPlayOneCar);
  effects.clear();
  for (int frame = 0; frame < 6; ++frame) {
    Hold(frame % 2 == 0 ? kVbDown : 0);
    EXPECT_EQ(myCF_SetUp_Update(0), -1);
  }
  // Moves in frames 0, 2 and 4; the click of frame 2 falls in the cool-down.
  EXPECT_EQ(effects, (std::vector<int32_t>{kMenuSeCursor, kMenuSeCursor}));
  EXPECT_EQ(Cursor(), 6);
  effects.clear();
  Hold(kVbDecide);
  EXPECT_EQ(myCF_SetUp_Update(0), 0);
  Hold(kVbBack);
  EXPECT_EQ(myCF_SetUp_Update(0), 1);
  EXPECT_EQ(effects, (std::vector<int32_t>{kMenuSeConfirm, kMenuSeBack}));
}

// The stage script's first step of a round.
int StepOfRound(int round) {
  for (int i = 0; i < kStageSteps; ++i)
    if (myCF_StageScript[size_t(i)].round == round) return i;
  return -1;
}

TEST_F(SetUpTest, LeavingWritesTheSettingsAndThePathSpeed) {
  struct Case {
    int mode;
    int values[kSetUpValues];
    int laps, difficulty, time_limit, opponents, start_pos;  // start_pos -1: random 0-3
    float speed;
    int round;
  } cases[] = {
      {kPlaySingle, {2, 1, 4, 4, 0, 0, 0, 0}, 20, 2, 1, 1, -1, 1.0f, 0},
      {kPlayTwoPlayer, {0, 0, 4, 4, 1, 1, 1, 1}, 4, 0, 1, 1, -1, 1.0f, 0},
      {kPlayOneCar, {2, 1, 9, 12, 1, 1, 0, 1}, 12, 1, 0, 0, 3, 1.1f, 0},
      {kPlayOneCar, {0, 0, 4, 50, 0, 0, 1, 0}, 50, 1, 1, 1, 1, 1.1f, 0},
      {kPlayOneCar, {0, 0, 4, 3, 0, 1, 1, 0}, 3, 1, 1, 1, 2, 1.1f, 0},
      {kPlayStage, {0, 1, 4, 9, 1, 1, 1, 1}, 4, 1, 1, 1, -1, 1.08f, 2},
      {kPlayStage, {0, 1, 4, 9, 1, 1, 1, 1}, 4, 1, 1, 1, -1, 1.17f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " laps " << c.laps);
    if (c.round) myCF_Progress_SetScriptPos(StepOfRound(c.round));
    for (int r = 0; r < kSetUpValues; ++r) myCF_SetUpValues[r] = c.values[r];
    Settings s;
    Settings_Get(&s);
    s.ints[kSetStartPos] = 77;
    Settings_Put(&s);
    path_speeds.clear();
    Start(c.mode);
    Hold(0);
    const int result = myCF_SetUp_Update(0);
    EXPECT_EQ(result, c.mode == kPlayStage ? 0 : -1);
    myCF_SetUp_Apply();
    EXPECT_EQ(myCF_SetUp_Menu(), nullptr);
    EXPECT_EQ(SettingsInt(kSetLaps), c.laps);
    EXPECT_EQ(SettingsInt(kSetDifficulty), c.difficulty);
    EXPECT_EQ(SettingsInt(kSetTimeLimitOn), c.time_limit);
    EXPECT_EQ(SettingsInt(kSetOpponents), c.opponents);
    if (c.start_pos < 0) {
      EXPECT_GE(SettingsInt(kSetStartPos), 0);
      EXPECT_LE(SettingsInt(kSetStartPos), 3);
    } else {
      EXPECT_EQ(SettingsInt(kSetStartPos), c.start_pos);
    }
    EXPECT_EQ(path_speeds, std::vector<float>{c.speed});
  }
}

TEST_F(SetUpTest, BounceTurnsAtTheBounds) {
  int32_t direction = 0;
  float value = 0.5f;
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    myCF_SetUp_Bounce(&direction, &value, 0.25f, 1.0f, 0.25f);
    seen.push_back(value);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.75f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f}));
  EXPECT_EQ(direction, 1);
  myCF_SetUp_Bounce(&direction, &value, 0.25f, 1.0f, 0.25f);
  EXPECT_EQ(value, 0.25f);
  EXPECT_EQ(direction, 0);
}

TEST_F(SetUpTest, TheRowsAreDrawnTheCursorRowBright) {
  Start(kPlaySingle);
  DrawFrame([] { myCF_SetUp_Draw(); });
  // "LAPS" (the cursor row, y 224) in full colour: its L (letter row 11 of slot 5, u 256, v 49)
  // at x 64.
  const auto l = At(64 + 4, 224 + 10);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->tag, 2);
  EXPECT_EQ(l->u, 256 + 4);
  EXPECT_EQ(l->v, 49 + 9);
  // "DIFFICULTY" (y 168) dimmed to 48 / 128: the texture tag in blue drops below 0x10.
  const uint32_t d = Raw(64 + 4, 168 + 10);
  EXPECT_NE(d >> 24, 0u);
  EXPECT_LT(uint8_t(d >> 16), 0x10);
  // "NORMAL", centred on 495 (width 6 x 22 = 132: from 429), the value of the cursor row.
  const auto n = At(429 + 2, 224 + 10);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->u, 302 + 2);  // N: letter row 13 at u 302
  myCF_SetUp_Exit();
  // Stage mode has no rows and draws nothing.
  Start(kPlayStage);
  DrawFrame([] { myCF_SetUp_Draw(); });
  EXPECT_FALSE(At(64 + 4, 224 + 10));
  EXPECT_FALSE(At(320, 200));
}

}  // namespace
}  // namespace menutest

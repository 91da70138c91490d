// The name input and the record name entry: the editor's letters, delete and end, the cursor's
// range and repeat, the name stored in the stage row or the rankings, the time limit, and the
// alphabet read back as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_InputName.h"
#include "racer/frontend/myCF_NameEntry.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/menu_fixture.h"

namespace menutest {
namespace {

// Editor keys of a script: a letter types it (moving the cursor there with RIGHT or LEFT taps,
// the shorter way), '<' deletes with TRIANGLE, '.' decides on END, '-' decides on DELETE.
class NameTest : public MenuTest {
 protected:
  // One frame of the running scene.
  virtual int Update() = 0;
  virtual const myCF_NameEditor& Editor() const = 0;

  int Tap(uint32_t key) {
    Hold(key);
    int result = Update();
    if (result != -1) return result;
    Hold(0);
    return Update();
  }
  int MoveTo(int glyph) {
    while (Editor().cursor != glyph) {
      const int ahead = (glyph - Editor().cursor + kGlyphCount) % kGlyphCount;
      const int result = Tap(ahead <= kGlyphCount / 2 ? kVbRight : kVbLeft);
      if (result != -1) return result;
    }
    return -1;
  }
  int Type(const std::string& script) {
    for (char c : script) {
      int result = -1;
      if (c == '<') {
        result = Tap(kVbTriangle);
      } else {
        result = MoveTo(c == '.' ? kGlyphEnd : c == '-' ? kGlyphDelete : c - 'A');
        if (result == -1) result = Tap(kVbDecide);
      }
      if (result != -1) return result;
    }
    return -1;
  }
  std::vector<int> Name() const { return {Editor().glyph[0], Editor().glyph[1], Editor().glyph[2]}; }
  // Frames with nothing held until the scene gives a result (at most `limit`).
  int RunToResult(int* frames, int limit) {
    *frames = 0;
    int result = -1;
    while (result == -1 && *frames < limit) {
      Hold(0);
      result = Update();
      ++*frames;
    }
    return result;
  }
};

class InputNameTest : public NameTest {
 protected:
  void SetUp() override {
    NameTest::SetUp();
    Enter(13);
    myCF_Record_SetStageName(0, 7, 8, 9);
    myCF_InputName_Init();
  }
  void TearDown() override {
    myCF_InputName_Exit();
    NameTest::TearDown();
  }
  int Update() override { return myCF_InputName_Update(0); }
  const myCF_NameEditor& Editor() const override { return myCF_InputName_State()->editor; }
  std::vector<int> StageName() const {
    int8_t name[3];
    myCF_Record_GetStageName(name, 0);
    return {name[0], name[1], name[2]};
  }
};

TEST_F(InputNameTest, LettersDeleteAndEnd) {
  struct Case {
    std::string script;
    std::vector<int> name;
    int length;
  } cases[] = {
      {"A.", {0, 28, 28}, 3},     // END with one glyph: that glyph and two blanks
      {"CAB", {2, 0, 1}, 3},      // three glyphs: the cursor stands on END
      {"CAB-Z.", {2, 0, 25}, 3},  // DELETE on the full name, then a new third glyph
      {"AB<<<C.", {2, 28, 28}, 3},  // TRIANGLE on an empty name changes nothing
      {"XY<", {23, 28, 28}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    myCF_InputName_Exit();
    myCF_InputName_Init();
    EXPECT_EQ(Type(c.script), -1);
    EXPECT_EQ(Name(), c.name);
    EXPECT_EQ(Editor().length, c.length);
  }
  // "CAB" leaves the cursor on END.
  myCF_InputName_Exit();
  myCF_InputName_Init();
  Type("CAB");
  EXPECT_EQ(Editor().cursor, kGlyphEnd);
}

TEST_F(InputNameTest, AFullNameLetsTheCursorStandOnlyOnDeleteOrEnd) {
  Type("ABC");
  std::vector<int> seen;
  for (uint32_t key : {kVbLeft, kVbLeft, kVbRight, kVbRight, kVbRight}) {
    Tap(key);
    seen.push_back(Editor().cursor);
  }
  EXPECT_EQ(seen, (std::vector<int>{27, 28, 27, 28, 27}));
  Type("-");  // DELETE brings the alphabet back
  EXPECT_EQ(Editor().length, 2);
  Tap(kVbRight);
  Tap(kVbRight);
  EXPECT_EQ(Editor().cursor, 0);
}

TEST_F(InputNameTest, APressMovesAtOnceAndHoldingRepeatsEverFaster) {
  std::vector<int> moves;  // frames at which the cursor moved
  int last = Editor().cursor;
  for (int frame = 0; frame < 60; ++frame) {
    Hold(kVbRight);
    Update();
    if (Editor().cursor != last) moves.push_back(frame);
    last = Editor().cursor;
  }
  ASSERT_GE(moves.size(), 4u);
  EXPECT_EQ(moves[0], 0);
  EXPECT_EQ(moves[1], 10);
  EXPECT_LT(moves.back() - moves[moves.size() - 2], moves[1] - moves[0]);
  // One cursor click a move.
  EXPECT_EQ(std::count(effects.begin(), effects.end(), kMenuSeCursor), long(moves.size()));
}

TEST_F(InputNameTest, TheNameBecomesStageRowZero90FramesAfterEnd) {
  EXPECT_EQ(Type("KAT."), -1);
  EXPECT_EQ(StageName(), (std::vector<int>{7, 8, 9}));
  int frames = 0;
  EXPECT_EQ(RunToResult(&frames, 200), 0);
  EXPECT_EQ(frames, 88);  // the END frame and its release were the first two of the 90
  EXPECT_EQ(StageName(), (std::vector<int>{10, 0, 19}));
}

TEST_F(InputNameTest, BackLeavesAtOnceAndKeepsTheName) {
  Type("AB");
  effects.clear();
  EXPECT_EQ(Tap(kVbBack), 1);
  EXPECT_EQ(effects, std::vector<int32_t>{kMenuSeBack});
  EXPECT_EQ(StageName(), (std::vector<int>{7, 8, 9}));
}

TEST_F(InputNameTest, TheAlphabetBlinksUnderTheCursorAndThePreviewFollows) {
  // Blink flag 0 at the start: the cursor glyph A (item 31 at 95, 250) is not drawn and the
  // cursor frame (slot 5 from 300, 190) shows in its place; B (item 32 at 141) is.
  DrawFrame([] { myCF_InputName_Draw(); });
  const auto frame = At(95 + 10, 250 + 15);
  ASSERT_TRUE(frame);
  EXPECT_GE(frame->u, 300);
  EXPECT_GE(frame->v, 190);
  const auto b = At(141 + 10, 250 + 15);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->u, 3 + 23 + 10);
  // The preview of the next glyph (item 22 at 266, 150) is the cursor's A.
  const auto preview = At(266 + 10, 150 + 15);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->u, 3 + 10);
  for (int i = 0; i < 3; ++i) Update();  // the blink flag turns on
  DrawFrame([] { myCF_InputName_Draw(); });
  const auto a = At(95 + 10, 250 + 15);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->u, 3 + 10);
  EXPECT_LT(a->v, 190);
}

// ---- Record name entry ----

class NameEntryTest : public NameTest {
 protected:
  void SetUp() override {
    NameTest::SetUp();
    Enter(14);
    myCF_Record_InitRaceTable();
    myCF_Record_InitLapTable();
  }
  void TearDown() override {
    myCF_NameEntry_Exit();
    NameTest::TearDown();
  }
  int Update() override { return myCF_NameEntry_Update(0); }
  const myCF_NameEditor& Editor() const override { return myCF_NameEntry_State()->editor; }
  // Player 0's result: laps and car byte; course 0 of play mode 0.
  void Race(const std::vector<uint32_t>& laps, int car) {
    ResultRecord r{};
    for (uint32_t ms : laps) LapList_Add(&r.lap_list, ms);
    r.car_byte = int16_t(car);
    Results_Put(0, &r);
    Settings_SetPlayMode(kPlaySingle);
    myCF_SetPlayer(1);
    myCF_NameEntry_Init();
  }
  int Finish(int* frames) { return RunToResult(frames, 3000); }
  static std::vector<int> RaceRow(int row) {
    return {myCF_Record_GetRaceName(0, row, 0), myCF_Record_GetRaceName(0, row, 1),
            myCF_Record_GetRaceName(0, row, 2), myCF_Record_GetRaceTime(0, row),
            myCF_Record_GetRaceCar(0, row)};
  }
  static std::vector<uint8_t> LapRow(int row) {
    std::vector<uint8_t> bytes(12);
    myCF_Record_GetLapRow(bytes.data(), 0, row);
    return bytes;
  }
};

TEST_F(NameEntryTest, TheNameGoesIntoBothRankingsWithTheRaceTimes) {
  Race({60000, 59000, 61000}, 3);
  EXPECT_EQ(myCF_GetPlayer(), 0);
  EXPECT_EQ(myCF_NameEntry_State()->total_ms, 180000u);
  EXPECT_EQ(myCF_NameEntry_State()->best_lap_ms, 59000u);
  EXPECT_EQ(myCF_NameEntry_State()->race_rank, 1);
  EXPECT_EQ(myCF_NameEntry_State()->lap_rank, 1);
  const std::vector<int> old_first = RaceRow(1);
  EXPECT_EQ(Type("ZED."), -1);
  int frames = 0;
  EXPECT_EQ(Finish(&frames), 0);
  EXPECT_EQ(RaceRow(1), (std::vector<int>{25, 4, 3, 180000, 3}));
  EXPECT_EQ(RaceRow(2), old_first);
  // The lap row's bytes: name, a zero, the time and the play mode, little-endian.
  const std::vector<uint8_t> want = {25, 4, 3, 0, 0x78, 0xE6, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(LapRow(1), want);
}

TEST_F(NameEntryTest, ThirtySecondsRunOutWithTheGlyphsEnteredSoFar) {
  Race({70000, 70000, 70000}, 1);
  Type("B");
  const int typed = 4;  // MoveTo: one tap of two frames, then decide: two frames
  int frames = 0;
  EXPECT_EQ(Finish(&frames), 0);
  EXPECT_EQ(typed + frames, 30 * 59 + 90);
  EXPECT_EQ(RaceRow(1), (std::vector<int>{1, 28, 28, 210000, 1}));
}

TEST_F(NameEntryTest, OnlyTheBestLapEntersItsRanking) {
  // 3 x 130 s = 390 s: no place among course 0's race times (the last is 355 s).
  Race({130000, 130000, 130000}, 2);
  EXPECT_EQ(myCF_NameEntry_State()->race_rank, 0);
  EXPECT_EQ(myCF_NameEntry_State()->lap_rank, 1);
  std::vector<std::vector<int>> before;
  for (int row = 1; row <= 24; ++row) before.push_back(RaceRow(row));
  Type("Q.");
  int frames = 0;
  EXPECT_EQ(Finish(&frames), 0);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RaceRow(row), before[size_t(row - 1)]) << row;
  EXPECT_EQ(LapRow(1)[0], 16);
  EXPECT_EQ(LapRow(1)[1], 28);
}

TEST_F(NameEntryTest, TheTimesTheSecondsAndTheBadgesAreDrawn) {
  Race({60000, 59000, 61000}, 3);  // 3'00"00, best lap 0'59"00, both rankings entered
  DrawFrame([] { myCF_NameEntry_Draw(); });
  // A medium digit (slot 5, u = 187 + 23 d) at an item's place (x, y).
  const auto digit = [&](int x, int y) {
    const auto t = At(x + 6, y + 10);
    return t && t->tag == 2 && t->v >= 82 && t->v < 112 ? (t->u - 187) / 23 : -1;
  };
  // The race time: minute units 3 at 272, second tens 0 at 306; no minute tens under 10 minutes.
  EXPECT_EQ(digit(272, 100), 3);
  EXPECT_EQ(digit(306, 100), 0);
  EXPECT_EQ(digit(250, 100), -1);
  // The best lap's seconds 5 and 9 at 306 and 328; the 30 seconds left at 560 and 582.
  EXPECT_EQ(digit(306, 150), 5);
  EXPECT_EQ(digit(328, 150), 9);
  EXPECT_EQ(digit(560, 24), 3);
  EXPECT_EQ(digit(582, 24), 0);
  // Both badges (slot 5 from 260, 190) with the place 1 beside them.
  for (int y : {100, 150}) {
    const auto badge = At(470 + 4, y - 6 + 4);
    ASSERT_TRUE(badge) << y;
    EXPECT_GE(badge->u, 260);
    EXPECT_GE(badge->v, 190);
    EXPECT_EQ(digit(510, y - 3), 1) << y;
  }
}

TEST_F(NameEntryTest, ARunWithoutALapRanksNowhere) {
  Race({}, 0);
  EXPECT_EQ(myCF_NameEntry_State()->race_rank, 0);
  EXPECT_EQ(myCF_NameEntry_State()->lap_rank, 0);
}

}  // namespace
}  // namespace menutest

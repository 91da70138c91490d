// The end screens and the staff roll drawn on the render machine and read back: the typed texts
// in their grid and colour rows, the typing speeds and the screens' ends, the letters of THE END
// turning in one after the other, the roll's heading held behind the ship until it is let go,
// the long scene's two pages, the slideshow's pictures in their order, and the leaving of the
// ending. The font is the placeholder font: every glyph (the space too) is a square in its
// colour row's colour, so a cell tells whether something is drawn there and in which row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/links.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/startup/ending_models.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/ending_slides.h"
#include "shooter/data/image_tables.h"
#include "shooter/frontend/end_screens.h"
#include "shooter/frontend/ending.h"
#include "shooter/frontend/ending_texts.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/tests/end_fixture.h"
#include "tools/image/image_writer.h"

namespace {

using endtest::kBackground;

class EndTest : public endtest::EndScene {
 protected:
  void SetUp() override {
    EndScene::SetUp();
    FrameRate = 60;
    TextDepthMode = 0;
    Fade = FadeState{};
    GamePads[0] = PadRecord{};
    for (void*& m : EndingModelTable) m = nullptr;
    CurrentCamera = 0;
    CameraRecords[0] = CameraRecord{};
    CameraRecords[0].up[1] = 1.0f;
  }
};

// ---- The alternative end ------------------------------------------------------------------------

class WrongEnd : public EndTest {
 protected:
  // Frames of the screen with the caller's count `elapsed`; the last frame's result.
  int Run(int frames, int elapsed) {
    int running = 1;
    for (int f = 0; f < frames; ++f) {
      BeginFrame(kBackground);
      running = DrawWrongEnd(elapsed, 32.0f, 250.0f);
      EndFrame();
    }
    return running;
  }
};

TEST_F(WrongEnd, TheTypingDelayFollowsTheCallersCountAndTheScreenEndsAt25Seconds) {
  const struct Case {
    const char* what;
    int elapsed, frames;
    int count;    // WrongEndCount after the frames
    int running;  // the last frame's result
  } cases[] = {
      {"delay 6: an entry every 7 frames after the first 2", 0, 31, 5, 1},
      {"delay 0: an entry every frame", 1164, 31, 29, 1},
      {"a negative delay stops the typing after one entry", 1400, 31, 1, 1},
      {"the last frame inside 25 seconds", 1490, 10, 1, 1},
      {"over 25 seconds: done, text unfinished", 1490, 11, 1, 0},
      {"the count stops at the last entry", 1164, 200, 167, 1},
  };
  for (const Case& c : cases) {
    ResetWrongEnd();
    EXPECT_EQ(Run(c.frames, c.elapsed), c.running) << c.what;
    EXPECT_EQ(WrongEndCount, c.count) << c.what;
    EXPECT_EQ(WrongEndFrame, c.frames) << c.what;
  }
}

TEST_F(WrongEnd, TheTitleAndTheTypedRowsInTheirColours) {
  ResetWrongEnd();
  Run(80, 1164);  // entries 0..77 shown, 78 comes next
  // "WRONG END" twice the size at (180, 100) in row 0.
  EXPECT_EQ(RowAt(180 + 8, 100 + 8), 0);
  EXPECT_EQ(RowAt(180 + 16 * 2 * 8 + 8, 100 + 8), 0) << "the ninth glyph, 32 units a glyph";
  const float x0 = 32, y0 = 250;
  const struct {
    int column, row, colourRow;
  } cells[] = {
      {0, 0, 3},   // entry 0, the space before WRONG END
      {1, 0, 0},  {9, 0, 0},   // entries 1 and 9
      {10, 0, -1},             // the "/" is not drawn: a new row begins
      {0, 1, -1}, {1, 1, -1},  // the empty second row
      {0, 2, -1},              // the "/" takes the row's first cell
      {1, 2, 0},  {5, 2, 0},   // EARTH, entries 12-16
      {6, 2, 3},               // entry 17
      {1, 3, 3},               // the next row
  };
  for (const auto& c : cells)
    EXPECT_EQ(CellRow(x0, y0, c.column, c.row), c.colourRow) << "cell " << c.column << "," << c.row;
  EXPECT_EQ(WrongEndCount, 78);
}

// ---- THE END ------------------------------------------------------------------------------------

class TheEnd : public EndTest {
 protected:
  void SetUp() override {
    EndTest::SetUp();
    // Six square letter models, 20 units a side before the screen's scale of 2.5.
    for (int k = 0; k < kTheEndLetters; ++k) {
      tavw::Object o;
      o.radius = 40;
      tavw::Material mat;
      mat.blocks.push_back(tavtest::Quad(10, 0, 0xf0, 0xf0, 0x20, 0x80, 0x4));
      o.materials.push_back(mat);
      EndingModelTable[k] = Place(tavw::WriteObject(o));
      nlObjPrepare(EndingModelTable[k], tavtest::kTexBase, nullptr, nullptr, -1);
    }
    TheEndState = 0;
    RankingPending = 1;
    RankingScreenState = RankingScreenRecord{};
    Score = 0;
    Lives = 3;
    Money = 0;
    PlayMode = kNormalPlay;
    MusicSilent = 1;
    InitSaveDefaults();
  }
  void TearDown() override {
    for (void*& m : EndingModelTable) m = nullptr;
    EndTest::TearDown();
  }
  int Frame(int elapsed) {
    BeginFrame(kBackground);
    UpdateCamera();
    const int running = RunTheEndScreen(elapsed);
    EndFrame();
    return running;
  }
  // Pixels below the epilogue where the letters stand that are not the background.
  int LetterPixels() {
    int lit = 0;
    for (int y = 240; y < 440; y += 2)
      for (int x = 160; x < 480; x += 2) lit += At(float(x), float(y)) != (kBackground & 0xffffff);
    return lit;
  }
};

TEST_F(TheEnd, TheEpilogueTypesAnEntryEveryOtherFrameInItsColours) {
  int frames = 0;
  while (EpilogueCount < kEpilogueEntries - 1 && frames < 2000) {
    Frame(0);
    ++frames;
  }
  Frame(0);  // the last entry drawn
  EXPECT_EQ(TheEndSpeed, 1) << "the delay never drops below 1";
  EXPECT_EQ(frames, 1 + 3 + 2 * (kEpilogueEntries - 2)) << "a start frame, then delay 2, then 1";
  const float x0 = 32, y0 = 82;
  const struct {
    int column, row, colourRow;
  } cells[] = {
      {0, 0, 4},  {6, 0, 4},   // " RETURN", entries 0-6
      {1, 1, 2},               // entry 8, after the "/" of entry 7
      {1, 5, 0},  {2, 5, 0},   // the first quotation mark and the quote after it
      {27, 5, 0},              // the quote's closing mark
      {1, 6, 2},               // after the quote
      {1, 10, 0}, {1, 11, 0},  // the second quote runs over two rows
      {23, 11, 0},             // its closing mark, the text's last entry
  };
  for (const auto& c : cells)
    EXPECT_EQ(CellRow(x0, y0, c.column, c.row), c.colourRow) << "cell " << c.column << "," << c.row;
}

TEST_F(TheEnd, TheLettersComeAt20SecondsTheRankingAt26AndTheScreenEndsWithIt) {
  const struct Case {
    int elapsed;
    int lettersFrom;  // the first frame of the screen with the letters drawn
    int rankingFrom;  // the first frame of the screen in the ranking
  } cases[] = {
      // (At 30 frames a second.) A count of 10 seconds: the letters from the first frame, and
      // the ranking 2 x 10 seconds before 26 seconds.
      {300, 1, 26 * 30 - 2 * 300 + 2},
  };
  FrameRate = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE("elapsed " + std::to_string(c.elapsed));
    TheEndState = 0;
    RankingPending = 1;
    Score = 0;
    Lives = 3;
    int frame = 0;
    for (; frame < c.lettersFrom; ++frame) Frame(c.elapsed);
    EXPECT_EQ(TheEndLetter[0].alpha, 0.0f) << "not drawn before";
    Frame(c.elapsed);
    ++frame;
    EXPECT_GT(TheEndLetter[0].alpha, 0.0f);
    for (; frame < c.rankingFrom - 1; ++frame) Frame(c.elapsed);
    EXPECT_EQ(TheEndState, 1);
    Frame(c.elapsed);
    EXPECT_EQ(TheEndState, 2);
    EXPECT_EQ(Score, 3 * 1000000) << "the final bonus";
  }
  // The ranking runs until its name is entered and it has faded out; then the screen is done.
  GamePads[0].pressed = kPadCircle;  // the end mark ends the name at once
  Frame(300);
  Frame(300);
  GamePads[0].pressed = 0;
  int frames = 0;
  while (Frame(300) == 1 && frames < 1000) ++frames;
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(RankingPending, 0);
  EXPECT_EQ(TheEndState, 0);
  bool inserted = false;
  for (const RankingRow& row : GameSave.rankings[kNormalPlay]) inserted |= row.score == 3u * 1000000u;
  EXPECT_TRUE(inserted) << "the score with its bonus is in the NORMAL table";
}

TEST_F(TheEnd, TheCountOfTheFirstFrameHoldsWhileTheCallersCountRunsOn) {
  FrameRate = 30;
  int frame = 0;
  while (TheEndState != 2 && frame < 1000) Frame(300 + frame++);
  EXPECT_EQ(frame, 26 * 30 - 2 * 300 + 2) << "as with a count that stands still";
}

TEST_F(TheEnd, TheLettersTurnOneAfterTheOtherAndShowWhenTurned) {
  PlaceTheEndLetters(0, 0, 0);
  // Letter k starts once letter k - 1 has turned a quarter: 21 steps of 0x333 from half a turn.
  const struct {
    int turns;
    int angles[kTheEndLetters];
  } cases[] = {
      {20, {-0x8000 + 20 * 0x333, -0x8000, -0x8000, -0x8000, -0x8000, -0x8000}},
      {21, {-0x8000 + 21 * 0x333, -0x8000 + 0x333, -0x8000, -0x8000, -0x8000, -0x8000}},
      {41, {0, -0x8000 + 21 * 0x333, -0x8000 + 0x333, -0x8000, -0x8000, -0x8000}},
      {400, {0, 0, 0, 0, 0, 0}},
  };
  int done = 0;
  for (const auto& c : cases) {
    for (; done < c.turns; ++done) TurnTheEndLetters();
    for (int k = 0; k < kTheEndLetters; ++k)
      EXPECT_EQ(TheEndLetter[k].angle, c.angles[k]) << "letter " << k << " after " << c.turns;
  }
  // Facing the camera and opaque, the letters are seen.
  CameraRecords[0].eye[2] = 1850.0f;
  UpdateCamera();
  for (TheEndLetterRecord& l : TheEndLetter) l.alpha = 1.0f;
  BeginFrame(kBackground);
  DrawTheEndLetters();
  EndFrame();
  EXPECT_GT(LetterPixels(), 0);
}

// ---- The staff roll -----------------------------------------------------------------------------

class Roll : public EndTest {
 protected:
  void SetUp() override {
    EndTest::SetUp();
    for (void*& o : ShipObjects) o = nullptr;
    for (HierarchyNode*& h : ShipHierarchies) h = nullptr;
    RollHeadingY = 350;
    RollNameOffset = 24;
    RollAlpha = 0;
    RollClock = RollPage = RollNameBase = RollEndCounter = RollFadeState = 0;
    SlideState = 6;  // the slideshow is done: it draws nothing
    EndingState = 1;
    PlaceTheEndLetters(0, 0, 0);
    ground_ = 0xf7f7f7;
  }
  void Frame() {
    BeginFrame(kBackground);
    DrawStaffRoll();
    EndFrame();
  }
  // Pixels of a name's row at (x, y) that are not the roll's background.
  bool Lit(float x, float y) { return At(x + 8, y + 8) != 0xf7f7f7; }
};

TEST_F(Roll, TheHeadingTrailsTheShipAndTheClockRunsOnlyOnceItIsLetGo) {
  const struct Case {
    int scene;
    float shipX;
    float headingX;  // -1: not on the screen
    int clock;
  } cases[] = {
      {1, 400, 496, 0},   // flying left: 96 behind it
      {1, 72, 168, 0},    // not yet past 72
      {1, 71, 168, 1},    // let go: the heading stays at 168
      {2, 500, 146, 0},   // flying right: 354 behind it
      {2, 523, 168, 1},
  };
  for (const Case& c : cases) {
    RollScene = c.scene;
    RollClock = 0;
    RollNameBase = c.scene == 1 ? 0 : 1;
    ShipScreenX = c.shipX;
    Frame();
    EXPECT_EQ(RollClock, c.clock) << "scene " << c.scene << " ship at " << c.shipX;
    EXPECT_TRUE(Lit(c.headingX, 350)) << "heading at " << c.headingX;
    EXPECT_FALSE(Lit(c.headingX - 16, 350)) << "nothing before the heading at " << c.headingX;
  }
}

TEST_F(Roll, TheEighteenNamesOfScene10ComeOnTwoPagesUnderOneHeading) {
  FrameRate = 30;  // the timeline in half the frames
  RollScene = 10;
  RollNameBase = 1 + 2 + 3 + 1 + 1 + 4 + 5 + 1 + 4;
  ShipScreenX = 600;  // let go: the clock runs
  const float top = 350 - 40;
  // The first name row, the fifth and one more; columns at 8 and 328.
  // Six name rows of a column at x: lit or not.
  const auto column = [&](float x) {
    std::vector<bool> lit;
    for (int r = 0; r < 6; ++r) lit.push_back(Lit(x + 48, top + 22.0f * float(r)));
    return lit;
  };
  struct Seen {
    int clock;
    std::vector<bool> left, right;
    bool heading;  // the heading's first glyph fully in its colour row
    int page;
  };
  std::vector<Seen> seen;
  for (int f = 0; f < 400 && RollScene == 10; ++f) {
    Frame();
    if (RollClock == 60 || RollClock == 87 || RollClock == 120 || RollClock == 150)
      seen.push_back({RollClock, column(8), column(328), RowAt(168, RollHeadingY) == 1, RollPage});
  }
  EXPECT_EQ(RollScene, 11) << "the scene ended";
  EXPECT_EQ(RollNameBase, 22 + 18);
  ASSERT_EQ(seen.size(), 4u);
  const std::vector<bool> five = {true, true, true, true, true, false};
  const std::vector<bool> three = {true, true, true, false, false, false};
  // Page 0 at 2 s: names 0-4 on the left, 5-9 on the right, under the heading.
  EXPECT_EQ(seen[0].page, 0);
  EXPECT_EQ(seen[0].left, five);
  EXPECT_EQ(seen[0].right, five);
  EXPECT_TRUE(seen[0].heading);
  // Page 0 fades out, the heading stays.
  EXPECT_EQ(seen[1].page, 0);
  EXPECT_TRUE(seen[1].heading);
  // Page 1 at 4 s: names 10-14 on the left, 15-17 on the right.
  EXPECT_EQ(seen[2].left, five);
  EXPECT_EQ(seen[2].right, three);
  EXPECT_TRUE(seen[2].heading);
  // Fading out the second page, the heading fades with it.
  EXPECT_EQ(seen[3].page, 1);
  EXPECT_FALSE(seen[3].heading);
}

TEST_F(Roll, TheClosingLineIsTypedThenTheLinesRiseAndTheLettersTurnThenTheFadeEndsIt) {
  FrameRate = 30;  // the timed steps in half the frames
  RollScene = 18;
  ShipScreenX = -400;  // scene 17 left the ship beyond the left edge
  MusicSilent = 1;
  int frames = 0;
  std::vector<int> scenes;
  while (EndingState == 1 && frames < 3000) {
    Frame();
    ++frames;
    if (scenes.empty() || scenes.back() != RollScene) scenes.push_back(RollScene);
    if (RollScene == 19 && RollClock == 55) {
      // Five letters typed in the heading's colour row at y 216.
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(RowAt(116 + 16.0f * float(i), 216), i < 5 ? 1 : -1) << "closing letter " << i;
    }
  }
  EXPECT_EQ(scenes, (std::vector<int>{18, 19, 20, 21, 22}));
  EXPECT_EQ(EndingState, 2);
  EXPECT_GT(RollEndCounter, 7 * 30);
  EXPECT_EQ(TheEndLetter[0].angle, 0) << "the first letter has turned to the camera";
  EXPECT_GT(TheEndLetter[5].angle, -0x8000) << "the last has begun to turn";
  // The closing lines rest at 352 and 368.
  EXPECT_EQ(RollHeadingY, 368.0f);
}

// ---- The slideshow ------------------------------------------------------------------------------

class Slides : public EndTest {
 protected:
  void SetUp() override {
    EndTest::SetUp();
    // Three blocks in memory, written with a picture just before it is needed.
    for (void*& b : buffers_) b = Place(std::vector<uint8_t>(kEndingPictureSize));
    PictureAreaA = tavtest::kTexBase + 0x40000;
    PictureAreaB = PictureAreaA + (kEndingPictureSize & ~7u);
  }
  void TearDown() override {
    for (void*& b : EndingPictureBlocks) b = nullptr;
    EndTest::TearDown();
  }
  // Picture END_nn all in one colour: red nn x 16, green 0x40, blue 0x80.
  static uint32_t Ground(int nn) { return 0xff804000u | uint32_t(nn * 16); }
  // Entry nn's block holds its picture (in buffer `slot`).
  void Load(int nn, int slot) {
    tavw::Image im = imagefile::BlankPicture(EndingPictureTables[nn - 1][0], Ground(nn));
    const std::vector<uint8_t> file = imagefile::Write(EndingPictureTables[nn - 1], {im});
    std::memcpy(buffers_[slot], file.data(), file.size());
    for (void*& b : EndingPictureBlocks)
      if (b == buffers_[slot]) b = nullptr;
    EndingPictureBlocks[nn - 1] = buffers_[slot];
  }
  void* buffers_[3] = {};
  bool WithFont() const override { return false; }  // room for the pictures
  // The picture entry seen in the middle of the slide, 0 for none.
  int Shown() {
    const uint32_t p = At(320, 144) & 0xf8f8f8;
    for (int nn = 1; nn <= kEndingPictures; ++nn)
      if (p == (Ground(nn) & 0xf8f8f8)) return nn;
    return 0;
  }
  void Frame() {
    BeginFrame(kBackground);
    RunSlideshow();
    EndFrame();
  }
};

TEST_F(Slides, EachStepShowsItsPositionsPictureAndLoadsTheNextIntoTheOtherArea) {
  for (int nn = 1; nn <= 3; ++nn) Load(nn, nn - 1);
  // Position 1 lies in area A from the ending's start.
  UploadImage(PictureAreaA, GetEndingPicture(1), SlideshowTable[0].textureList, "END_01");
  const struct Case {
    int state, index, frame;       // before the frame
    int stateAfter, indexAfter;
    int shown;                     // the entry seen during the frame (-1: a blend, not checked)
  } cases[] = {
      {1, 1, 0, 1, 1, 1},          // position 1, alone
      {1, 1, 315, 2, 1, 1},        // its time is up: position 2 goes to area B
      {2, 1, 0, 2, 1, 1},          // the cross-fade starts fully in front
      {2, 1, 315, 3, 2, -1},       // and ends
      {3, 2, 0, 3, 2, 2},          // position 2 alone
      {3, 2, 315, 4, 2, 2},        // position 3 goes to area A
      {4, 2, 315, 1, 3, -1},
      {1, 3, 0, 1, 3, 3},
  };
  for (const Case& c : cases) {
    SlideState = c.state;
    SlideIndex = uint8_t(c.index);
    SlideFrame = c.frame;
    Frame();
    EXPECT_EQ(SlideState, c.stateAfter) << "state " << c.state << " frame " << c.frame;
    EXPECT_EQ(SlideIndex, c.indexAfter) << "state " << c.state << " frame " << c.frame;
    if (c.shown >= 0) {
      EXPECT_EQ(Shown(), c.shown) << "state " << c.state << " frame " << c.frame;
    }
  }
  // Past END_07 the order skips END_08, which is shown last.
  const int order[kEndingPictures] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 8};
  for (int p = 4; p <= kEndingPictures; ++p) {
    Load(SlideshowTable[p - 1].entry, p % 3);
    UploadImage(p % 2 ? PictureAreaA : PictureAreaB, GetEndingPicture(SlideshowTable[p - 1].entry),
                SlideshowTable[p - 1].textureList, "picture");
    SlideState = p % 2 ? 1 : 3;
    SlideIndex = uint8_t(p);
    SlideFrame = 0;
    Frame();
    EXPECT_EQ(Shown(), order[p - 1]) << "position " << p;
  }
  // After position 12 the last picture fades out and the show stops.
  SlideState = 3;
  SlideIndex = 12;
  SlideFrame = 315;
  Frame();
  EXPECT_EQ(SlideState, 5);
  SlideFrame = 315;
  Frame();
  EXPECT_EQ(SlideState, 6);
  Frame();
  EXPECT_EQ(Shown(), 0);
}

TEST(EndingPictures, OnlyEntries1To12HaveABlock) {
  for (int n : {-1, 0, 13, 100}) {
    const PackBlock b = GetEndingPicture(n);
    EXPECT_EQ(b.block, nullptr) << n;
    EXPECT_EQ(b.size, 0u) << n;
  }
  EXPECT_EQ(GetEndingPicture(12).size, 65792u);
}

// ---- Leaving ------------------------------------------------------------------------------------

TEST_F(EndTest, LeavingFreesThePicturesResetsTheStockAndGoesToTheSave) {
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  for (void*& b : EndingPictureBlocks) b = MyMalloc(64);
  EndingState = 2;
  GameState = kEnding;
  SceneState = 3;
  Money = 5000;
  BeginFrame(kBackground);
  EndingScreen();
  EndFrame();
  for (void* b : EndingPictureBlocks) EXPECT_EQ(b, nullptr);
  EXPECT_EQ(SceneState, 7);
  EXPECT_EQ(GameState, 0);
  EXPECT_EQ(EndingState, 0);
  EXPECT_EQ(Money, 0);
}

}  // namespace

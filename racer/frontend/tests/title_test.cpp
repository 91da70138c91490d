// The title screen (scene 0) entered by the scene manager as the attract race's layer, with the
// sample disc's race-side pack, drawn on the 224-line field and read back: the blinking logo and
// its shutter bars, the spinning maker logo, the ranking rows revealed part by part, the four
// pages and the return to the title, and the next course's pages.
#include <gtest/gtest.h>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_TitleDemo.h"
#include "racer/frontend/tests/front3d_fixture.h"

namespace front3dtest {
namespace {

class TitleTest : public Front3dTest {
 protected:
  void SetUp() override {
    Front3dTest::SetUp();
    height_ = 224;
    clear_[1] = 60;  // green: the shutter's bars are black
    Settings_SetPlayMode(kPlayAttract);
    myCF_SetCourse(0);
  }
  void TearDown() override {
    myCF_Manager_ExitCurrent();
    Front3dTest::TearDown();
  }
  // The manager enters the race-side scene of the attract race: the title.
  void Enter() {
    myCF_Manager.current = kSceneTitleDemo;
    myCF_Manager_InitCurrent();
    ASSERT_EQ(myCF_Manager_GetScene(), kSceneTitleDemo);
    ASSERT_NE(myCF_TitleDemo_State(), nullptr);
    frames_ = 0;
  }
  // One frame of the scene process: update, then draw on the cleared field.
  void Step() {
    Screen(kSceneTitleDemo);
    myCF_Manager_SceneUpdate();
    myCF_Manager_SceneDraw();
    ++frames_;
  }
  // Frames until the count reaches `frame`; the last one's pixels in the rectangle.
  int StepTo(int frame, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    int drawn = 0;
    while (frames_ < frame) {
      Step();
      drawn = Drawn(x0, y0, x1, y1);
    }
    return drawn;
  }
  // Columns of the rectangle with a drawn pixel (after a frame was run).
  int Columns(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if ((Pixel(colour_, uint32_t(x), uint32_t(y)) & 0xffffff) != rhmtest::Rgba(clear_[0], clear_[1], clear_[2], 0)) {
          ++n;
          break;
        }
    return n;
  }
  uint32_t At(int x, int y) const { return Pixel(colour_, uint32_t(x), uint32_t(y)) & 0xffffff; }
  // Frames until the sub-mode changes (at most `limit`); the frame count then.
  int UntilSubMode(int8_t mode, int limit) {
    while (myCF_TitleDemo_SubMode() != mode && frames_ < limit) StepTo(frames_ + 1);
    return frames_;
  }
  int frames_ = 0;
};

constexpr uint32_t kBlack = 0;

TEST_F(TitleTest, TheLogoBlinksThenTheShutterClosesAndOpensOverTheRace) {
  Enter();
  struct Case {
    int frame;
    bool closed;  // the screen's top corner under the shutter's bar
    int middle;   // the middle row under it too: 1, or 0 not, or -1 either
  };
  // 13 blink steps of 17 frames (shown, hidden, ..., shown), then the shutter: hidden below
  // level 5 (frame 321), the bars over the corner from level 5.67 (frame 334) and meeting in
  // the middle from level 6 (frame 341) to 6 again on the way back (frame 582), hidden again
  // below level 5 (frame 602).
  const Case cases[] = {{1, true, 1},    {16, true, 1},  {17, false, 0}, {33, false, 0},
                        {34, true, 1},   {220, true, 1}, {222, false, 0}, {230, false, 0},
                        {315, false, 0}, {338, true, 0}, {345, true, 1},  {460, true, 1},
                        {575, true, 1},  {610, false, 0}};
  for (const Case& c : cases) {
    StepTo(c.frame);
    EXPECT_EQ(At(4, 4) == kBlack, c.closed) << "frame " << c.frame << "\n" << Map();
    if (c.middle >= 0) {
      EXPECT_EQ(At(4, 112) == kBlack, c.middle == 1) << "frame " << c.frame << "\n" << Map();
    }
    EXPECT_EQ(myCF_TitleDemo_SubMode(), kTitleSubTitle) << "frame " << c.frame;
  }
  // The cycle ends when the level falls below 0: 221 + 2 x 241 frames or so.
  const int end = UntilSubMode(kTitleSubRanking, 800);
  EXPECT_GE(end, 700);
  EXPECT_LE(end, 706);
}

TEST_F(TitleTest, TheMakersLogoSpinsBelowTheTitle) {
  Enter();
  // Seen in the hidden blink steps (the bars cover it otherwise): face on, edge on, back on.
  const int x0 = 240, y0 = 185, x1 = 480, y1 = 224;
  StepTo(17);
  const int face = Drawn(x0, y0, x1, y1);
  StepTo(31);  // 1.55 radians
  const int edge = Drawn(x0, y0, x1, y1);
  StepTo(63);  // 3.15 radians
  const int back = Drawn(x0, y0, x1, y1);
  EXPECT_GT(face, 1000) << Map();
  EXPECT_LT(edge, face / 4) << Map();
  EXPECT_GT(back, 1000) << Map();
  // Nothing of it above its place (between the captions at the top and the blinking prompt).
  EXPECT_EQ(Drawn(0, 30, 640, 150), 0) << Map();
}

TEST_F(TitleTest, RankingRowsAppearPartByPartAndThePagesReturnToTheTitle) {
  Enter();
  const int start = UntilSubMode(kTitleSubRanking, 800);
  // The first row's car (item 106 at x 500, y 120: 96 x 24, on the field y 60, 12 high)
  // appears in quarters as the page timer (half a unit a frame) passes 14, 15, 16 and 17.
  struct Case {
    int t;
    int columns;
  };
  for (const Case& c : {Case{10, 0}, Case{14, 24}, Case{15, 48}, Case{17, 96}, Case{40, 96}}) {
    StepTo(start + 2 * c.t);
    EXPECT_NEAR(Columns(500, 60, 600, 72), c.columns, 2) << "t " << c.t;
  }
  // The row's place is drawn first: it shows before the car.
  EXPECT_GT(Columns(40, 60, 100, 72), 20);
  // Four pages of six places, then the title again.
  struct Page {
    int frame;
    int32_t first;
  };
  const int page = 301 + 151;  // the reveal's and the erase's frames
  for (const Page& p : {Page{start + 10, 0}, Page{start + page + 10, 6}, Page{start + 2 * page + 10, 12},
                        Page{start + 3 * page + 10, 18}}) {
    StepTo(p.frame);
    EXPECT_EQ(myCF_TitleDemo_State()->firstRow, p.first) << "frame " << p.frame;
    EXPECT_EQ(myCF_TitleDemo_State()->pagePhase, 1);
  }
  const int back = UntilSubMode(kTitleSubTitle, start + 4 * page + 20);
  EXPECT_NEAR(back, start + 4 * page, 4);
  EXPECT_EQ(myCF_TitleDemo_State()->firstRow, 0);
}

TEST_F(TitleTest, TheNextAttractRaceShowsTheNextCoursesPages) {
  Enter();
  const int start = UntilSubMode(kTitleSubRanking, 800);
  StepTo(start + 60);
  std::vector<uint32_t> heading;
  for (int x = 0; x < 640; x += 2) heading.push_back(At(x, 26));
  // The attract race's end moves the Settings on to the next course; the next race enters the
  // scene again, with a fresh title cycle.
  myCF_Manager_ExitCurrent();
  myCF_SetCourse(1);
  Enter();
  EXPECT_EQ(myCF_TitleDemo_SubMode(), kTitleSubTitle);
  ASSERT_EQ(UntilSubMode(kTitleSubRanking, 800), start);
  StepTo(start + 60);
  int differ = 0;
  for (int x = 0, i = 0; x < 640; x += 2, ++i) differ += At(x, 26) != heading[size_t(i)];
  EXPECT_GT(differ, 20) << "the heading names the course's group";
}

}  // namespace
}  // namespace front3dtest

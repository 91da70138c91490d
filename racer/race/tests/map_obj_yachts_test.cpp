// Yachts on the sample disc's path lines (starts of their own, the segment walk round the closed
// line, the rocking up vector, a yacht drawn where it sails) and the tori of courses 1 and 2
// (rest, walk, take-off with its one sound, the flight's climb, the model alternation, the
// course 2 flock waiting for a player).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "racer/qdx/qdx_rand.h"
#include "racer/race/map_obj_tori.h"
#include "racer/race/map_obj_yachts.h"
#include "racer/race/pathline.h"
#include "racer/race/tests/moving_obj_fixture.h"
#include "tools/pat/pat_writer.h"

namespace {

using objtest::Front;

class Yachts : public movingtest::MovingObjTest {};

TEST_F(Yachts, EveryYachtStartsOnAPointOfItsOwn) {
  struct Case {
    uint8_t course;
    int32_t section;
    int32_t lines;
  };
  for (const Case& c : {Case{4, 9, 1}, Case{2, 5, 2}}) {
    SCOPED_TRACE(int(c.course));
    Front.course = c.course;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      QdxRand_Seed(seed);
      myOb_Yacht_Create();  // a restart draws the starts again
      ASSERT_EQ(ObjYacht.count, 4);
      ASSERT_NE(myOb_Yacht_Line(0), nullptr);
      EXPECT_EQ(myOb_Yacht_Line(1) != nullptr, c.lines == 2);
      std::set<std::pair<int32_t, int32_t>> pairs;
      for (int32_t i = 0; i < 4; ++i) {
        const ObjInstance& y = ObjYacht.items[i];
        EXPECT_GE(y.state, 0);
        EXPECT_LT(y.state, c.lines);
        EXPECT_LT(y.aux, mkdisc::kYachtLinePoints);
        pairs.insert({y.state, y.aux});
        EXPECT_EQ(myOb_Yacht_Records()[i].t, 0.0f);
        EXPECT_EQ(y.section, c.section);
      }
      EXPECT_EQ(pairs.size(), 4u) << "seed " << seed;
    }
    myOb_Yacht_Release();
    EXPECT_EQ(myOb_Yacht_Line(0), nullptr);
    EXPECT_EQ(myOb_Yacht_Records(), nullptr);
  }
  Front.course = 2;
  Front.playMode = kPlayTwoPlayer;
  myOb_Yacht_Create();
  EXPECT_EQ(ObjYacht.count, 0) << "no yachts in the split screen";
  EXPECT_EQ(myOb_Yacht_Line(0), nullptr);
}

// From the last point of its line a yacht sails to point 0, the same number of frames for
// every segment; the up vector rocks about 0.1.
TEST_F(Yachts, AYachtSailsRoundItsClosedLine) {
  Front.course = 4;
  myOb_Yacht_Create();
  movingtest::Window(9);
  ObjInstance& y = ObjYacht.items[0];
  YachtRecord& r = myOb_Yacht_Records()[0];
  const PathLine* line = myOb_Yacht_Line(0);
  const int32_t last = int32_t(line->count) - 1;
  y.state = 0;
  y.aux = last;
  Vec4 p7, p0;
  Path_GetPoint(line, &p7, last);
  Path_GetPoint(line, &p0, 0);
  int frames = 0;
  float upMin = 1, upMax = -1;
  for (; frames < 1000 && y.aux == last; ++frames) {
    myOb_Yacht_Update();
    const float t = float(frames) * 0.003f;
    if (frames < 300) {
      EXPECT_NEAR(y.pos.x, p7.x + (p0.x - p7.x) * t, 0.05f) << frames;
      EXPECT_NEAR(y.pos.z, p7.z + (p0.z - p7.z) * t, 0.05f) << frames;
    }
    if (frames > 100) upMin = std::min(upMin, r.up.x), upMax = std::max(upMax, r.up.x);
  }
  EXPECT_EQ(frames, 334) << "1 / 0.003 frames a segment";
  EXPECT_EQ(y.aux, 0);
  EXPECT_LT(upMin, 0.1f);
  EXPECT_GT(upMax, 0.1f);
  // Outside the window it holds still.
  movingtest::Window(3);
  const Vec4 at = y.pos;
  myOb_Yacht_Update();
  EXPECT_EQ(y.pos.x, at.x);
}

// A line of our own under the camera: the yacht's box shows where it sails.
TEST_F(Yachts, AYachtIsDrawnWhereItSails) {
  const std::vector<tools::pat::Point> pts = {{2, 0, 0, 1}, {2, 0, 3, 1}, {-2, 0, 3, 1}, {-2, 0, 0, 1}};
  disc_->files["cdrom0:\\ZEPT\\DATA\\MAPOBJ\\YL02.PAT;1"] = tools::pat::Write(pts);
  Front.course = 4;
  movingtest::Boxes["yot00.bin"] = {20, 20, 120, 128};
  myOb_Yacht_Create();
  movingtest::Window(9);
  for (int32_t i = 0; i < ObjYacht.count; ++i) {
    ObjYacht.items[i].cullTest = 0;
    ObjYacht.items[i].state = 0;
    ObjYacht.items[i].aux = i;
  }
  for (int i = 0; i < 100; ++i) myOb_Yacht_Update();
  const Vec4 at = ObjYacht.items[0].pos;
  EXPECT_NEAR(at.x, 2.0f, 1e-3f);
  EXPECT_NEAR(at.z, 3 * 99 * 0.003f, 1e-3f) << "the 100th frame sails at t = 0.297";
  Scene();
  myOb_Yacht_Draw();
  EndAndRun();
  const uint32_t p = At(at.x, -1, at.z);
  EXPECT_GT((p >> 16) & 0xff, (p & 0xff) + 40) << "yacht 0 (blue)\n" << Map();
  EXPECT_EQ(At(0, -1, -3), ClearRgb()) << Map();
}

class Tori : public movingtest::MovingObjTest {
 protected:
  void Update(int n) {
    for (int i = 0; i < n; ++i) myOb_Tori_Update();
  }
  static int Visible(const ObjSet& set) {
    int n = 0;
    for (int32_t i = 0; i < set.count; ++i) n += set.items[i].visible;
    return n;
  }
};

// Course 1: rest 30 frames, walk forward 0.01 a frame, take off at frame 251 and climb.
TEST_F(Tori, Course1RestsWalksAndTakesOffAtFrame251) {
  Front.course = 1;
  myOb_Tori_Create();
  ASSERT_EQ(ObjToriA.count, 6);
  ASSERT_EQ(ObjToriB.count, 6);
  movingtest::Window(0);
  const ObjInstance& a = ObjToriA.items[0];
  const ObjInstance& b = ObjToriB.items[2];
  Update(30);
  EXPECT_EQ(Visible(ObjToriA), 6);
  EXPECT_EQ(Visible(ObjToriB), 0);
  EXPECT_EQ(a.pos.x, a.basePos.x) << "resting";
  Update(100);  // walk k = 100
  const float walked = std::hypot(a.pos.x - a.basePos.x, a.pos.z - a.basePos.z);
  EXPECT_NEAR(walked, 1.0f, 1e-3f);
  EXPECT_NEAR(a.pos.y, a.basePos.y, 1e-4f) << "on the ground";
  EXPECT_TRUE(Front.effects.empty());
  Update(120);  // frame 250, the last walk
  EXPECT_EQ(Visible(ObjToriB), 0);
  Update(1);    // 251: flight k = 1
  EXPECT_EQ(Visible(ObjToriA), 0);
  EXPECT_EQ(Visible(ObjToriB), 6);
  EXPECT_EQ(Front.effects, std::vector<int32_t>{kToriTakeOffSe});
  Update(99);   // k = 100
  EXPECT_NEAR(b.pos.y, b.basePos.y + 100 * ToriClimb[2], 1e-3f) << "climbing (up is -y)";
  const float flown = std::hypot(b.pos.x - b.basePos.x, b.pos.z - b.basePos.z);
  EXPECT_NEAR(flown, 0.01f * 220 + 0.03f * 100, 1e-3f);
  EXPECT_EQ(Front.effects.size(), 1u) << "the take-off sound once";
  EXPECT_EQ(myOb_Tori_Counter(), 350);
}

TEST_F(Tori, TheStartSignalSendsThemOffOnItsSecondFrame) {
  Front.course = 1;
  myOb_Tori_Create();
  movingtest::Window(0);
  Update(5);
  Race.signal.countdown = 0.0f;
  Update(1);
  EXPECT_EQ(myOb_Tori_Counter(), 250);
  EXPECT_EQ(Visible(ObjToriB), 0) << "the first frame still walks";
  Update(1);
  EXPECT_EQ(Visible(ObjToriB), 6);
}

// Every five frames a moving bird changes model.
TEST_F(Tori, MovingBirdsAlternateTheirModelsEveryFiveFrames) {
  Front.course = 1;
  myOb_Tori_Create();
  movingtest::Window(0);
  Update(30);
  std::vector<int32_t> shown;
  for (int i = 0; i < 20; ++i) {
    Update(1);
    shown.push_back(ObjToriA.items[0].useModel1);
  }
  const std::vector<int32_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(shown, want);
}

TEST_F(Tori, Course2WaitsForAPlayerWithin100EvenAfterTheStart) {
  Front.course = 2;
  myOb_Tori_Create();
  ASSERT_EQ(ObjToriA.count, 6);
  movingtest::Window(10);
  const Vec4 first = ObjToriA.items[0].pos;
  Front.cars[0] = Vec4{first.x + 150, first.y, first.z, 1};
  Race.signal.countdown = 0.0f;
  Update(50);
  EXPECT_EQ(myOb_Tori_Counter(), 0);
  EXPECT_EQ(Visible(ObjToriA), 6);
  EXPECT_EQ(Visible(ObjToriB), 0);
  Front.cars[0].x = first.x + 90;
  Update(1);
  EXPECT_EQ(myOb_Tori_Counter(), 1);
  Update(1);
  EXPECT_EQ(Visible(ObjToriB), 6) << "off at once";
  EXPECT_EQ(Front.effects, std::vector<int32_t>{kToriTakeOffSe});
  EXPECT_NEAR(ObjToriB.items[0].pos.y, ObjToriB.items[0].basePos.y + 2 * ToriClimb[0], 1e-4f);
}

}  // namespace

// The course objects on the sample disc's courses with their models: the placements standing on
// their sections' ground, cars blocked by the gate and knocking the signs and cones over, the
// palms struck by a car at the wall dropping coconuts onto the road, and the objects drawn.
#include <cmath>
#include <set>
#include <string>

#include "host/racer/racer_wiring.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/race/car_collision.h"
#include "racer/race/car_contact.h"
#include "racer/race/tests/car_contact_fixture.h"
#include "racer/race/tests/course_fixture.h"
#include "racer/race/tests/map_obj_fixture.h"
#include "tools/mkdisc/racer_mapobj.h"
#include "tools/mkdisc/racer_obj_paths.h"

namespace {

using contacttest::MakeCar;
using objtest::Front;

// Runs the course objects against a loaded course. A test calls LoadWithObjects first, then picks
// sections with objtest::Window, runs the objects' update functions and reads the global object
// lists. The course itself is the base fixture's record_; the globals Race, MapObjLinks, Front and
// ObjWindow are shared by all tests here, so SetUp and TearDown put them in order around each one.
class MapObjCourseTest : public coursetest::CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    // The program's wiring: the models come from the course's pack through the model cache, as
    // in a race, and the cars meet the objects; the front end's cars are the test's.
    WireRacer();
    // A copy taken before the fake front end goes in, because the wired pack and model functions
    // are put back from it below. The other links stay as the fake leaves them, so models are
    // really loaded while the test decides where the cars are.
    const MapObjLinkTable wired = MapObjLinks;
    objtest::InstallFakeFront();
    MapObjLinks.pack_load = wired.pack_load;
    MapObjLinks.pack_free = wired.pack_free;
    MapObjLinks.model_load = wired.model_load;
    MapObjLinks.model_free = wired.model_free;
    disc_->files["cdrom0:\\ZEPT\\DATA\\MAPOBJ\\MAPOBJ.PAC;1"] = mkdisc::RacerMapObjPack();
    for (const mkdisc::CourseFile& f : mkdisc::RacerObjPathFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    Race = RaceState{};
    Camera_ResetAll();
  }
  void TearDown() override {
    // The objects go first, while the links they were loaded through are still wired and the
    // course still exists. Race holds a pointer to record_, so it is cleared before the base
    // TearDown frees the course.
    myOb_ReleaseAll();
    Race = RaceState{};
    UnwireRacer();
    ObjWindow = ObjSectionWindow{};
    CourseTest::TearDown();
  }
  // Leaves the course number in the three places set here, the Race record, the fake front end and
  // the settings, before the objects are loaded. The count check at the end keeps a test from
  // passing on an empty set of models.
  void LoadWithObjects(int32_t course) {
    Load(course);
    Race.courseRecord = &record_;
    Front.course = uint8_t(course);
    Settings settings{};
    settings.ints[kSetCourse] = course;
    Settings_Put(&settings);
    myOb_LoadAll(kPlaySingle, course, 0, 0);
    ASSERT_GT(mCF_MapObjSet.count, 0);
  }
  // Car 0 of the front end is this car.
  void Track(const CarRecord& car) { Front.cars[0] = car.matrix.row[3]; }
  // The ground grid of the section right below a world point: the hit's height, or NAN.
  float GroundBelow(int32_t section, const Vec4& p) const {
    ObjHit hit{};
    // World y grows downwards, so this ray runs from high above to far below. It uses fixed
    // heights and not p.y, so a point slightly sunk into the road still finds its ground. Only the
    // named section's grid is asked: a point over a neighbouring section gives NAN, which callers
    // must test for before comparing.
    const Vec4 ray[2] = {{p.x, -100, p.z, 0}, {p.x, 100, p.z, 0}};
    RhmQcp_RayCast(record_.grids[section].gridAt, ray, myOb_Prop_HitCallback, &hit);
    return hit.found ? hit.point.y : NAN;
  }
};

// Every placed object of every course and screen mode is one of the course's pack models and
// stands on the ground of the section it is placed in (the fair and the windmill beyond the
// walls, the coconuts parked out of sight and the yachts on their lines aside).
TEST_F(MapObjCourseTest, PlacementsStandOnTheGroundOfTheirSections) {
  for (int32_t two = 0; two < 2; ++two) {
    for (int32_t course = 0; course < kCourseCount; ++course) {
      std::set<std::string> pack;
      // The name list of a course ends with a null pointer.
      for (const char* const* n = kMapObjModels[course]; *n; ++n) pack.insert(*n);
      bool loaded = false;
      for (int32_t type = 0; type < kObjTableTypes; ++type) {
        const ObjPlacement* table = MapObj_Placements(type, course, two);
        if (table == nullptr) continue;
        // The course is loaded at its first placement table, in the screen mode under test since
        // the section counts depend on it. A course without tables in this mode is neither loaded
        // nor freed.
        if (!loaded) {
          Load(course, 0, two);
          loaded = true;
        }
        for (int32_t i = 0; i < MapObj_RowCount(table); ++i) {
          const ObjPlacement& r = table[i];
          SCOPED_TRACE(testing::Message() << "course " << course << " two " << two << " type " << type << " row " << i);
          for (const char* name : {r.model0, r.model1}) {
            if (name) {
              EXPECT_TRUE(pack.count(name)) << name;
            }
          }
          // These two must stop the test on failure, since the section number indexes the grids in
          // GroundBelow.
          ASSERT_GE(r.section, 0);
          ASSERT_LT(r.section, record_.sectionCount);
          if (type == kObjTableYaMi || type == kObjTableYacht || type == kObjTableKan) continue;
          const float lift = type == kObjTableSya ? 5.0f : 0.0f;  // the swings' pivot
          // The tables hold height and depth with the opposite sign to the world: a row at (10, 2,
          // 30) stands at (10, -2, -30).
          const Vec4 world{r.position[0], -r.position[1], -r.position[2], 1};
          const float ground = GroundBelow(r.section, world);
          ASSERT_FALSE(std::isnan(ground)) << "no ground of its section below it";
          // With y downwards, a smaller y is higher. For ground at 0 an object may lie between 1.2
          // above it and 0.01 below; a swing, placed by its pivot, may be up to 6.2 above.
          EXPECT_LE(world.y, ground + 0.01f);
          EXPECT_GT(world.y, ground - 1.2f - lift) << "standing on it";
        }
      }
      if (loaded) Course_Free(&record_);
    }
  }
}

// Drives the same stretch four times, in both directions with the bar closed and open, so a bar
// that blocks from one side only would show.
TEST_F(MapObjCourseTest, TheClosedGateStopsACarThatTheOpenGateLetsThrough) {
  LoadWithObjects(1);
  ASSERT_EQ(ObjGate.count, 1);
  ObjInstance& gate = ObjGate.items[0];
  ASSERT_NE(gate.model0, nullptr);
  objtest::Window(gate.section);
  myOb_Gate_Update();
  // A car on the verge driving along the course into the bar, 8 in from the gate's post.
  Mat4 m;
  // Row 0 of the gate's matrix runs along the bar and row 2 along the course. Both are used flat,
  // without their y.
  myOb_QuatMatrix(&m, gate.orient, gate.pos);
  const Vec4 bar{-m.row[0].x, 0, -m.row[0].z, 0};  // from the post toward the road
  const Vec4 along{m.row[2].x, 0, m.row[2].z, 0};
  for (const float heading : {1.0f, -1.0f}) {
    for (const bool open : {false, true}) {
      SCOPED_TRACE(testing::Message() << "heading " << heading << (open ? " open" : " closed"));
      gate.state = open ? 1 : 0;
      // The updates run before the car sets off, so the bar has time to reach the position its
      // state asks for.
      for (int i = 0; i < 100; ++i) myOb_Gate_Update();
      // The car starts 6 units before the bar. The 40 frames of 0.5 carry it 20 units, so
      // unhindered it ends 14 beyond, past the 10 asked for below.
      const Vec4 start{gate.pos.x + bar.x * 8 - along.x * heading * 6, gate.pos.y,
                       gate.pos.z + bar.z * 8 - along.z * heading * 6, 1};
      CarRecord car = MakeCar(kCarComputer, start, Vec4{along.x * heading, 0, along.z * heading, 0}, 1.0f);
      float reached = -100;
      bool touched = false;
      for (int frame = 0; frame < 40; ++frame) {
        // A reference into the car's matrix, so the distance measured at the end of the frame
        // includes any push back by the collision.
        Vec4& p = car.matrix.row[3];
        p.x += along.x * heading * 0.5f;
        p.z += along.z * heading * 0.5f;
        // The section is tracked after each move and before the collision, so the collision works
        // with the section of the new position.
        Car_TrackSection(&car, &record_);
        Car_CollideCourse(&car, &record_);
        // A value of 0 marks a contact here, not the lack of one. The flag is kept over the
        // frames, as a touch in any one of them counts.
        for (int32_t w = 0; w < kCarWheels; ++w) touched = touched || car.objectContact[w] == 0;
        // Distance past the gate along the course. Multiplying by the heading makes the approach
        // negative both ways: with heading -1 the car starts at d = 6, which gives -6.
        const float d = (p.x - gate.pos.x) * along.x + (p.z - gate.pos.z) * along.z;
        reached = std::max(reached, d * heading);
      }
      if (open) {
        EXPECT_FALSE(touched);
        EXPECT_GT(reached, 10.0f) << "driven through";
      } else {
        EXPECT_TRUE(touched);
        EXPECT_LT(reached, 0.0f) << "held on its side of the bar";
      }
    }
  }
}

// A car driven along the course into a hanging swing of course 0 stays on its side of it.
TEST_F(MapObjCourseTest, AHangingSwingHoldsACarBack) {
  LoadWithObjects(0);
  ASSERT_EQ(ObjSya.count, 3);
  ObjInstance& swing = ObjSya.items[0];
  ASSERT_NE(swing.model0, nullptr);
  // The matrix below is built from the quaternion, so it has to be brought in line with the angles
  // first.
  myOb_EulerToQuat(&swing);  // hanging straight down
  Mat4 m;
  myOb_QuatMatrix(&m, swing.orient, swing.pos);
  const Vec4 along{m.row[2].x, 0, m.row[2].z, 0};
  // The swing's position is its pivot, so the car is put 5 lower, at ground height, and 6 back
  // along the course. In 30 frames it would get 9 units past the swing if nothing held it.
  const Vec4 start{swing.pos.x - along.x * 6, swing.pos.y + 5, swing.pos.z - along.z * 6, 1};
  CarRecord car = MakeCar(kCarComputer, start, along, 1.0f);
  bool touched = false;
  float reached = -100;
  for (int frame = 0; frame < 30; ++frame) {
    Vec4& p = car.matrix.row[3];
    p.x += along.x * 0.5f;
    p.z += along.z * 0.5f;
    Car_TrackSection(&car, &record_);
    Car_CollideCourse(&car, &record_);
    for (int32_t w = 0; w < kCarWheels; ++w) touched = touched || car.objectContact[w] == 0;
    reached = std::max(reached, (p.x - swing.pos.x) * along.x + (p.z - swing.pos.z) * along.z);
  }
  EXPECT_TRUE(touched);
  // This is the furthest point of the whole drive, so slipping through and being pushed back later
  // would fail too.
  EXPECT_LT(reached, 0.0f);
}

TEST_F(MapObjCourseTest, ACarHittingASignKnocksItDown) {
  LoadWithObjects(1);
  ASSERT_EQ(ObjYs.count, 7);
  ObjInstance& ys = ObjYs.items[0];
  ASSERT_NE(ys.model0, nullptr);
  objtest::Window(ys.section);
  myOb_Ys_Update();
  Mat4 m;
  myOb_QuatMatrix(&m, ys.orient, ys.pos);
  const Vec4 along{m.row[2].x, 0, m.row[2].z, 0};
  CarRecord car = MakeCar(kCarComputer, Vec4{ys.pos.x - along.x * 5, ys.pos.y, ys.pos.z - along.z * 5, 1}, along, 1.0f);
  // Stops at the first frame that changes the sign's state. Twelve frames of 0.5 cover 6 units
  // against a start 5 away, enough to drive just over the sign's position.
  for (int frame = 0; frame < 12 && ys.state == 0; ++frame) {
    car.matrix.row[3].x += along.x * 0.5f;
    car.matrix.row[3].z += along.z * 0.5f;
    Car_TrackSection(&car, &record_);
    Car_CollideCourse(&car, &record_);
  }
  EXPECT_EQ(ys.state, 1);
  // The hit only starts the fall; the updates carry it through to the end angle.
  for (int i = 0; i < 40; ++i) myOb_Ys_Update();
  EXPECT_FLOAT_EQ(ys.angles.z, 1.3194689f) << "lying down";
  // The next sign must still stand: the hit belongs to the struck one alone.
  EXPECT_EQ(ObjYs.items[1].state, 0);
}

TEST_F(MapObjCourseTest, AConeKnockedByACarFliesAndComesToRestOnTheCourse) {
  LoadWithObjects(1);
  ObjInstance& cone = ObjYz.items[0];
  ASSERT_NE(cone.model0, nullptr);
  objtest::Window(cone.section);
  const Vec4 rest = cone.pos;
  const float ground = GroundBelow(cone.section, rest);
  // No car record is used here: the cone's update gets the car's place and speed from the front
  // end. The car stands on the +x side, so the cone has to fly towards -x.
  Front.cars[0] = Vec4{cone.pos.x + 2.5f, cone.pos.y, cone.pos.z, 1};
  Front.speeds[0] = 120;
  myOb_Yz_Update();
  // One update is enough for the hit. The car is then taken far away so that it cannot strike the
  // cone again in flight.
  Front.cars[0] = Vec4{5000, 0, 5000, 1};
  ASSERT_EQ(cone.state, 1);
  EXPECT_EQ(Front.effects, std::vector<int32_t>{15});
  int frames = 0;
  // The limit of 600 ends the loop even if the cone never settles; the state check after it then
  // reports that.
  for (; frames < 600 && cone.state == 1; ++frames) myOb_Yz_Update();
  EXPECT_EQ(cone.state, 0) << "at rest after " << frames << " frames";
  EXPECT_LT(cone.pos.x, rest.x - 5.0f) << "knocked away from the car";
  const float under = GroundBelow(cone.section, cone.pos);
  ASSERT_FALSE(std::isnan(under)) << "it lies inside the course";
  EXPECT_NEAR(under, ground, 1.0f);
  // Above the ground, as y grows downwards, but by less than 1.1: neither sunk in nor left in the
  // air.
  EXPECT_LT(cone.pos.y, under);
  EXPECT_GT(cone.pos.y, under - 1.1f);
}

TEST_F(MapObjCourseTest, ACarAtTheWallBesideAPalmDropsCoconutsOntoTheRoad) {
  LoadWithObjects(1);
  ObjInstance& palm = ObjYashi.items[0];
  ASSERT_NE(palm.model0, nullptr);
  ASSERT_NE(palm.model1, nullptr);
  objtest::Window(0);
  myOb_YaMi_Update();  // the coconuts parked out of sight are hidden
  objtest::Window(palm.section);
  // Nose first into the wall right by the palm.
  const int32_t n = int32_t(record_.dirLine->count);
  // The point of the course line nearest to the palm, measured flat because the heights of the two
  // don't matter.
  int32_t nearest = 0;
  float best = 1e9f;
  for (int32_t i = 0; i < n; ++i) {
    const Vec4* p = Path_GetPoint(record_.dirLine, nullptr, i);
    const float d = std::hypot(p->x - palm.pos.x, p->z - palm.pos.z);
    if (d < best) best = d, nearest = i;
  }
  const contacttest::Spot s = contacttest::SpotOf(record_.dirLine, nearest, 0);
  // The palm's offset projected on the line's side vector: its sign tells on which side of the
  // road the palm stands.
  const float side = (palm.pos.x - s.at.x) * s.side.x + (palm.pos.z - s.at.z) * s.side.z;
  const float sign = side > 0 ? 1.0f : -1.0f;
  // The car is put 26 units out from the line on the palm's side and faces further outwards, into
  // the wall.
  const contacttest::Spot w = contacttest::SpotOf(record_.dirLine, nearest, 26.0f * sign);
  CarRecord car = MakeCar(kCarPlayer, w.at, Vec4{w.side.x * sign, 0, w.side.z * sign, 0}, 1.0f);
  // The front end's car must match the car record, both for the collision and, after the collision
  // may have moved the car, for the updates that follow.
  Track(car);
  Camera_GetMatrix(0, nullptr)->row[3] = Vec4{car.matrix.row[3].x, car.matrix.row[3].y - 4, car.matrix.row[3].z, 1};
  Car_TrackSection(&car, &record_);
  Car_CollideCourse(&car, &record_);
  Track(car);
  EXPECT_EQ(palm.state, 1) << "struck";
  EXPECT_EQ(myOb_Yashi_GetHit(), 0);
  myOb_YaMi_Update();
  int shown = 0;
  // The visible flag is 0 or 1, so the sum is the number of coconuts shown.
  for (int32_t i = 0; i < ObjYaMi.count; ++i) shown += ObjYaMi.items[i].visible;
  EXPECT_EQ(shown, 4);
  ObjInstance& nut = ObjYaMi.items[0];
  ASSERT_EQ(nut.visible, 1);
  // State 1 lasts while the coconut is on its way; the limit of 400 keeps a coconut that never
  // lands from hanging the test.
  for (int i = 0; i < 400 && nut.state == 1; ++i) myOb_YaMi_Update();
  EXPECT_EQ(nut.state, 0);
  const float under = GroundBelow(nut.section, nut.pos);
  ASSERT_FALSE(std::isnan(under));
  EXPECT_NEAR(nut.pos.y, under - 0.4f, 0.05f) << "resting on the ground";
}

// ---- Drawing ---------------------------------------------------------------------------------

class MapObjDrawTest : public MapObjCourseTest {
 protected:
  void SetUp() override {
    MapObjCourseTest::SetUp();
    colour_ = Target(kRhmPsmCt32, 320, 448);
    depth_ = Target(kRhmPsmZ32, 320, 448);
    // Nearer than the 4 units of the course views, as single objects are looked at from a few
    // units away.
    RhmProj_SetNear(1);
    Camera_SetupOneScreen();
  }
  // Draws the objects of the window around `section` seen from `eye` toward `at`; the pixels
  // of the frame that match `match`.
  template <typename F>
  int Count(const Vec4& eye, const Vec4& at, int32_t section, F match) {
    Camera_LookAt(0, eye, at, Vec4{0, 1, 0, 0});
    Camera_Apply(0);
    const uint8_t black[4] = {0, 0, 0, 128};
    EXPECT_EQ(RhmTex_Bind(nullptr, 1), 0);
    EXPECT_EQ(RhmTarget_Set(colour_, depth_), 0);
    EXPECT_EQ(RhmScreen_Clear(black, 0, 3), 0);
    RhmState_SetClamp(0, 0);
    RhmState_SetBlend(0);
    myOb_DrawAll(section, record_.sectionCount, 0, 0);
    // The drawing has to be run before the pixels are read back.
    EndAndRun();
    int n = 0;
    for (uint32_t y = 0; y < 448; y += 2) {
      for (uint32_t x = 0; x < 320; x += 2) {
        const uint32_t p = Pixel(colour_, x, y);
        if (match(int(p & 0xff), int(p >> 8 & 0xff), int(p >> 16 & 0xff))) ++n;
      }
    }
    return n;
  }
  RhmTexture* colour_ = nullptr;
  RhmTexture* depth_ = nullptr;
};

TEST_F(MapObjDrawTest, TheConesAndTheGateShowInTheirColoursOnlyInTheirWindow) {
  LoadWithObjects(1);
  // Green between a quarter and three quarters of red, and little blue: (200, 100, 20) passes, a
  // plain red (200, 20, 20) does not. The floor of 60 keeps the black background out.
  auto orange = [](int r, int g, int b) { return r > 60 && 4 * g > r && 4 * g < 3 * r && 3 * b < r; };
  auto red = [](int r, int g, int b) { return r > 60 && 3 * g < r && 3 * b < r; };
  const ObjInstance& cone = ObjYz.items[0];
  const Vec4 coneEye{cone.pos.x + 6, cone.pos.y - 1, cone.pos.z, 1};
  EXPECT_GT(Count(coneEye, cone.pos, cone.section, orange), 20) << "the cone is drawn";
  // The same eye and target as before, so only the section window can make the cone disappear.
  EXPECT_EQ(Count(coneEye, cone.pos, cone.section + 3, orange), 0) << "its section is not in the window";
  const ObjInstance& gate = ObjGate.items[0];
  Mat4 m;
  myOb_QuatMatrix(&m, gate.orient, gate.pos);
  // A point 8 along the bar from the post and 1.2 up, looked at from 12 units back along the
  // course.
  const Vec4 mid{gate.pos.x - m.row[0].x * 8, gate.pos.y - 1.2f, gate.pos.z - m.row[0].z * 8, 1};
  const Vec4 gateEye{mid.x - m.row[2].x * 12, mid.y - 1, mid.z - m.row[2].z * 12, 1};
  EXPECT_GT(Count(gateEye, mid, gate.section, red), 20) << "the gate's red stripes";
}

TEST_F(MapObjDrawTest, FarPalmsAreDrawnWithTheirFarModel) {
  LoadWithObjects(1);
  ObjInstance& palm = ObjYashi.items[0];
  auto green = [](int r, int g, int b) { return g > 50 && 5 * r < 3 * g && 5 * b < 3 * g; };
  const Vec4 top{palm.pos.x, palm.pos.y - 9.6f, palm.pos.z, 1};
  const Vec4 eye{palm.pos.x + 14, palm.pos.y - 6, palm.pos.z, 1};
  // The update runs before Count sets the camera, so the eye is put in the camera's matrix by hand
  // for the choice between the near and far model.
  Camera_GetMatrix(0, nullptr)->row[3] = eye;
  objtest::Window(palm.section);
  myOb_Yashi_Update();
  ASSERT_EQ(palm.useModel1, 0);
  const int nearGreen = Count(eye, top, palm.section, green);
  EXPECT_GT(nearGreen, 20) << "the fronds";
  // Forced by hand with the eye unchanged, so a different count comes from the model and not from
  // the distance.
  palm.useModel1 = 1;
  const int farGreen = Count(eye, top, palm.section, green);
  EXPECT_GT(farGreen, 20) << "the far model's crown";
  EXPECT_NE(farGreen, nearGreen);
}

}  // namespace

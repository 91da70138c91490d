// The cows of course 1 on the sample disc's ground: made with their grid, followers and timers,
// each move by the car's distance and speed (stand, approach, flee, wander), the ground that
// turns them back or hides them, a herd running from a fast car, and a cow read back as pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "racer/qdx/qdx_rand.h"
#include "racer/race/camera.h"
#include "racer/race/map_obj_cows.h"
#include "racer/race/tests/moving_obj_fixture.h"

namespace {

using objtest::Front;

class Cows : public movingtest::MovingObjTest {
 protected:
  void SetUp() override {
    MovingObjTest::SetUp();
    movingtest::Window(7);
    Cameras.cameras[0].block.row[3] = Vec4{0, 0, 0, 1};
  }
  // The middle of the pasture, on its ground.
  static Vec4 Middle() {
    const mkdisc::CowPasture p = mkdisc::RacerCowPasture();
    return Ground((p.x0 + p.x1) / 2, (p.z0 + p.z1) / 2);
  }
  // The ground under (x, z), from the cows' grid.
  static Vec4 Ground(float x, float z) {
    ObjInstance probe{};
    probe.visible = 1;
    probe.pos = Vec4{x, 0, z, 1};
    probe.state = kCowStand;
    float timer = 10;
    const Vec4 car{x + 5, 0, z, 1};
    myOb_Cow_Move(&probe, &timer, &car, 0);
    return probe.pos;
  }
  static float Flat(const Vec4& a, const Vec4& b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(Cows, MadeOnCourse1WithTheirGroundFollowersAndTimers) {
  const int before = InUse();
  Front.course = 0;
  myOb_Cow_Create();
  EXPECT_EQ(ObjCow.count, 0);
  EXPECT_EQ(myOb_Cow_Grid(), nullptr) << "no cows, no ground";
  Front.course = 1;
  myOb_Cow_Create();
  ASSERT_EQ(ObjCow.count, 6);
  ASSERT_NE(myOb_Cow_Grid(), nullptr);
  ASSERT_NE(myOb_Cow_Timers(), nullptr);
  const int32_t followers[6] = {0, 0, 0, 1, 0, 1};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ObjCow.items[i].aux, followers[i]) << i;
    EXPECT_EQ(myOb_Cow_Timers()[i], 0.0f);
    EXPECT_EQ(ObjCow.items[i].section, 7);
  }
  const RhmQcpGrid* grid = myOb_Cow_Grid();
  myOb_Cow_Create();
  EXPECT_EQ(myOb_Cow_Grid(), grid) << "a restart keeps the ground";
  myOb_Cow_Release();
  EXPECT_EQ(myOb_Cow_Grid(), nullptr);
  EXPECT_EQ(myOb_Cow_Timers(), nullptr);
  EXPECT_EQ(ObjCow.count, 0);
  EXPECT_EQ(InUse(), before);
}

// A wandering cow in the middle of the pasture and a car `d` along +x at `speed`.
TEST_F(Cows, EachMoveByTheCarsDistanceAndSpeed) {
  struct Case {
    float d;
    int32_t speed;
    int32_t state;
    float step;     // horizontal distance moved
    float towards;  // +1 toward the car, -1 away, 0 either
  };
  const Case cases[] = {
      {9, 1, kCowStand, 0, 0},       {15, 1, kCowApproach, 0.1f, 1}, {29, 0, kCowApproach, 0.1f, 1},
      {16, 2, kCowFlee, 0.9f, -1},   {16, 7, kCowFlee, 0.9f, -1},    {18, 2, kCowWander, 0.07f, 0},
      {50, 0, kCowWander, 0.07f, 0}, {121, 9, kCowWander, 0, 0},
  };
  myOb_Cow_Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.d << " speed " << c.speed);
    ObjInstance cow = ObjCow.items[0];
    cow.pos = Middle();
    cow.state = kCowWander;
    cow.vel = Vec4{0, 0, 1, 0};
    float timer = 100;
    const Vec4 car{cow.pos.x + c.d, cow.pos.y, cow.pos.z, 1};
    const Vec4 old = cow.pos;
    const int32_t moved = myOb_Cow_Move(&cow, &timer, &car, c.speed);
    EXPECT_EQ(cow.state, c.state);
    EXPECT_NEAR(Flat(cow.pos, old), c.step, 1e-4f);
    EXPECT_EQ(moved, c.step > 0 ? 1 : 0);
    if (c.towards != 0) {
      EXPECT_GT(c.towards * (cow.pos.x - old.x), 0.0f);
    }
    if (c.step > 0) {
      EXPECT_EQ(timer, 160.0f) << "ground under it";
      EXPECT_NEAR(cow.pos.y, Ground(cow.pos.x, cow.pos.z).y, 1e-3f) << "on its ground";
    }
  }
}

TEST_F(Cows, AFleeingCowKeepsFleeingAndRunsAgainFromACloseCar) {
  myOb_Cow_Create();
  ObjInstance cow = ObjCow.items[0];
  cow.pos = Middle();
  float timer = 0;
  Vec4 car{cow.pos.x - 12, cow.pos.y, cow.pos.z, 1};
  myOb_Cow_Move(&cow, &timer, &car, 3);
  ASSERT_EQ(cow.state, kCowFlee);
  const Vec4 flight = cow.vel;
  EXPECT_NEAR(flight.x, 34.0f, 1e-3f) << "34 x the unit vector away from the car";
  // A slow car farther off: the flight goes on the same way.
  car = Vec4{cow.pos.x, cow.pos.y, cow.pos.z - 60, 1};
  myOb_Cow_Move(&cow, &timer, &car, 0);
  EXPECT_EQ(cow.state, kCowFlee);
  EXPECT_EQ(cow.vel.x, flight.x);
  // A car within 10.0 starts a new flight from where it is.
  car = Vec4{cow.pos.x, cow.pos.y, cow.pos.z - 8, 1};
  myOb_Cow_Move(&cow, &timer, &car, 0);
  EXPECT_NEAR(cow.vel.z, 34.0f, 0.5f);
}

TEST_F(Cows, TheGroundTurnsCowsBackAndHidesThemInTheHollow) {
  QdxRand_Seed(3);
  myOb_Cow_Create();
  const mkdisc::CowPasture p = mkdisc::RacerCowPasture();
  const Vec4 far{p.x0 - 60, 0, (p.z0 + p.z1) / 2, 1};
  // A wandering cow stepping onto the fence steps back and loses its state ...
  ObjInstance cow = ObjCow.items[0];
  cow.pos = Ground(p.x1 - 0.065f, (p.z0 + p.z1) / 2);
  cow.state = kCowWander;
  cow.vel = Vec4{1, 0, 0, 0};
  float timer = 100;
  const Vec4 at = cow.pos;
  EXPECT_EQ(myOb_Cow_Move(&cow, &timer, &far, 0), 0);
  EXPECT_EQ(cow.pos.x, at.x);
  EXPECT_EQ(cow.state, kCowNone);
  // ... and picks a new way in the next frame.
  EXPECT_EQ(myOb_Cow_Move(&cow, &timer, &far, 0), 1);
  EXPECT_EQ(cow.state, kCowWander);
  EXPECT_EQ(timer, 160.0f);
  // A fleeing cow on the fence keeps running; one past the ground turns toward the home point.
  cow.pos = Ground(p.x1 + 1, (p.z0 + p.z1) / 2);
  cow.state = kCowFlee;
  cow.vel = Vec4{1, 0, 0, 0};
  Vec4 car{cow.pos.x - 30, cow.pos.y, cow.pos.z, 1};
  EXPECT_EQ(myOb_Cow_Move(&cow, &timer, &car, 0), 1) << "fence ground holds a fleeing cow";
  cow.pos = Vec4{p.x1 + mkdisc::kCowFenceWidth + 1, cow.pos.y, cow.pos.z, 1};
  const Vec4 lost = cow.pos;
  EXPECT_EQ(myOb_Cow_Move(&cow, &timer, &car, 0), 0);
  EXPECT_EQ(cow.pos.x, lost.x);
  const Vec4 home = myOb_Cow_HomePoint();
  EXPECT_NEAR(cow.vel.x, home.x - lost.x, 1e-3f);
  EXPECT_NEAR(cow.vel.z, home.z - lost.z, 1e-3f);
  // Fleeing into the hollow past the far end: out of sight.
  cow.pos = Ground((p.x0 + p.x1) / 2, p.z1 - 0.5f);
  cow.state = kCowFlee;
  cow.visible = 1;
  cow.vel = Vec4{0, 0, 1, 0};
  car = Vec4{cow.pos.x, cow.pos.y, cow.pos.z - 30, 1};
  myOb_Cow_Move(&cow, &timer, &car, 0);
  EXPECT_EQ(cow.visible, 0);
  EXPECT_EQ(cow.pos.x, 9999.0f);
  EXPECT_EQ(myOb_Cow_Move(&cow, &timer, &car, 9), 0) << "a hidden cow stays hidden";
}

// The herd with a fast car driving at it: the leaders run, the followers keep beside the cow
// before them, and only cows in the window move.
TEST_F(Cows, AHerdRunsFromAFastCarAndFollowersKeepBesideTheirLeaders) {
  QdxRand_Seed(7);
  myOb_Cow_Create();
  const Vec4 start = ObjCow.items[0].pos;
  Front.cars[0] = Vec4{start.x - 15, start.y, start.z, 1};
  Front.speeds[0] = 5;
  std::vector<Vec4> before;
  for (int32_t i = 0; i < ObjCow.count; ++i) before.push_back(ObjCow.items[i].pos);
  for (int frame = 0; frame < 10; ++frame) myOb_Cow_Update();
  EXPECT_EQ(ObjCow.items[0].state, kCowFlee);
  EXPECT_GT(ObjCow.items[0].pos.x, before[0].x + 5) << "ran from the car";
  for (int32_t f : {3, 5}) {
    const ObjInstance& leader = ObjCow.items[f - 1];
    const ObjInstance& cow = ObjCow.items[f];
    Mat4 m;
    myOb_QuatMatrix(&m, leader.orient, leader.pos);
    EXPECT_NEAR(cow.pos.x, leader.pos.x + m.row[0].x, 1e-3f) << "cow " << f;
    EXPECT_NEAR(cow.pos.z, leader.pos.z + m.row[0].z, 1e-3f) << "cow " << f;
  }
  for (int32_t i = 0; i < ObjCow.count; ++i) EXPECT_EQ(ObjCow.items[i].useModel1, 1) << "far from camera 0";
  movingtest::Window(2);
  const Vec4 held = ObjCow.items[0].pos;
  myOb_Cow_Update();
  EXPECT_EQ(ObjCow.items[0].pos.x, held.x) << "outside the window nothing moves";
}

// A cow drawn from above (its box model, white) where it stands, and its far model beyond 80.0
// from camera 0.
TEST_F(Cows, ACowIsDrawnWhereItStandsAndFarAwayWithItsFarModel) {
  movingtest::Boxes["cow.bin"] = {120, 120, 120, 128};
  movingtest::Boxes["cow_s.bin"] = {120, 20, 20, 128};
  myOb_Cow_Create();
  ObjInstance& cow = ObjCow.items[0];
  ASSERT_NE(cow.model0, nullptr);
  Front.cars[0] = Vec4{cow.pos.x + 500, 0, cow.pos.z, 1};
  Cameras.cameras[0].block.row[3] = cow.pos;
  myOb_Cow_Update();
  EXPECT_EQ(cow.useModel1, 0);
  for (int32_t i = 0; i < ObjCow.count; ++i) ObjCow.items[i].cullTest = 0;
  for (int32_t i = 1; i < ObjCow.count; ++i) ObjCow.items[i].visible = 0;
  cow.pos = Vec4{1.5f, 0, 0, 1};
  Scene();
  myOb_Cow_Draw();
  EndAndRun();
  const uint32_t top = At(1.5f, -1, 0);
  EXPECT_NE(top, ClearRgb()) << Map();
  EXPECT_EQ(At(-1.5f, -1, 0), ClearRgb()) << Map();
  cow.useModel1 = 1;
  Scene();
  myOb_Cow_Draw();
  EndAndRun();
  const uint32_t far = At(1.5f, -1, 0);
  EXPECT_GT(far & 0xff, ((far >> 8) & 0xff) + 40) << "the far model\n" << Map();
}

}  // namespace

// Car-to-car collision, the traffic around each car, and the boxes of the course objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "racer/core/settings.h"
#include "racer/race/car_collision.h"
#include "racer/race/tests/car_contact_fixture.h"

namespace {

using contacttest::MakeCar;

const Vec4 kNorth{0, 0, 1, 0};  // the way the cars run in these tests: noses towards +z

// Cars on one course section running towards +z, each {kind, x, z, speed}.
struct Placed {
  int32_t kind;
  float x, z, speed;
};
std::vector<CarRecord> Cars(std::initializer_list<Placed> placed, int32_t section = 3) {
  std::vector<CarRecord> cars;
  for (const Placed& p : placed) {
    cars.push_back(MakeCar(p.kind, Vec4{p.x, 0, p.z, 1}, kNorth, p.speed));
    cars.back().index = int32_t(cars.size() - 1);
    cars.back().section = section;
  }
  return cars;
}

// ---- Pair collision -------------------------------------------------------------------------

TEST(CollideCars, ARearEndHitSpinsBothCarsAndShovesTheOneAhead) {
  // The player (faster) runs into the back of a computer car, a little to its left.
  std::vector<CarRecord> cars = Cars({{kCarPlayer, -0.5f, -4, 1.0f}, {kCarComputer, 0, 0, 0.5f}});
  Collide_Cars(cars.data(), 2, 14);
  const CarRecord& a = cars[0];
  const CarRecord& b = cars[1];
  EXPECT_EQ(a.controlState, kCarSpinning);
  EXPECT_EQ(b.controlState, kCarSpinning);
  EXPECT_EQ(a.contactHistory, 1);
  EXPECT_EQ(b.contactHistory, 0);
  // The faster car keeps a tenth of its speed along the way both ran; the slower is shoved
  // along it with both speeds.
  EXPECT_FLOAT_EQ(a.impact, 0.1f);
  EXPECT_NEAR(a.impactDirection.z, 1, 1e-6f);
  EXPECT_FLOAT_EQ(b.impact, 1.5f);
  EXPECT_NEAR(b.impactDirection.z, 1, 1e-3f);
  // They spin opposite ways, each turned by the side the other struck it on.
  EXPECT_FLOAT_EQ(a.spinDirection, -1.0f);
  EXPECT_FLOAT_EQ(b.spinDirection, 1.0f);
  // And they were pushed apart along the line between them.
  EXPECT_LT(Car_Position(&a).z, -4.0f);
  EXPECT_GT(Car_Position(&b).z, 0.0f);
}

TEST(CollideCars, TheSpeedsAndHeadingsDecideWhetherATouchSpins) {
  struct Case {
    float speedA, speedB, headingB;  // b's nose turned by this many radians
    bool spin;
  };
  const Case cases[] = {{1.0f, 0.9f, 0, false},      // light touch running the same way
                        {1.0f, 0.82f, 0, false},
                        {1.0f, 0.8f, 0, true},       // 0.2 apart
                        {1.0f, 0.9f, 0.5f, true},    // about 29 degrees apart
                        {1.0f, 0.9f, 0.4f, false},   // about 23 degrees apart
                        {0.5f, 0.5f, 1.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speedA << " " << c.speedB << " " << c.headingB);
    std::vector<CarRecord> cars = Cars({{kCarPlayer, 0, -3.4f, c.speedA}, {kCarComputer, 0, 0, c.speedB}});
    cartest::FaceAlong(&cars[1], Vec4{std::sin(c.headingB), 0, std::cos(c.headingB), 0});
    const float before = Car_Position(&cars[1]).z - Car_Position(&cars[0]).z;
    Collide_CarPair(&cars[0], &cars[1]);
    EXPECT_EQ(cars[0].controlState, c.spin ? kCarSpinning : kCarRacing);
    EXPECT_EQ(cars[1].controlState, c.spin ? kCarSpinning : kCarRacing);
    // Pushed apart either way.
    EXPECT_GT(Car_Position(&cars[1]).z - Car_Position(&cars[0]).z, before);
  }
}

TEST(CollideCars, OnlyTheFirstPlayerCarCollidesAndOnlyNearItsSection) {
  struct Case {
    int32_t kindA, sectionB;
    bool hit;
  };
  const Case cases[] = {{kCarPlayer, 3, true},   {kCarPlayer, 4, true},  {kCarPlayer, 2, true},
                        {kCarPlayer, 5, false},  {kCarPlayer, 0, false}, {kCarComputer, 3, false},
                        {kCarNone, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kindA << " section " << c.sectionB);
    std::vector<CarRecord> cars = Cars({{c.kindA, 0, -4, 1.0f}, {kCarComputer, 0, 0, 0.5f}});
    cars[1].section = c.sectionB;
    Collide_Cars(cars.data(), 2, 14);
    EXPECT_EQ(cars[1].controlState, c.hit ? kCarSpinning : kCarRacing);
    EXPECT_EQ(Car_Position(&cars[1]).z != 0.0f, c.hit);
  }
  // The wrap of the section ring: the last section is next to section 0.
  std::vector<CarRecord> cars = Cars({{kCarPlayer, 0, -4, 1.0f}, {kCarComputer, 0, 0, 0.5f}}, 0);
  cars[1].section = 13;
  Collide_Cars(cars.data(), 2, 14);
  EXPECT_EQ(cars[1].controlState, kCarSpinning);
}

TEST(CollideCars, TwoComputerCarsSideBySideNeverPushEachOther) {
  std::vector<CarRecord> cars = Cars({{kCarComputer, 0, 0, 1.0f}, {kCarComputer, 1.0f, 0, 1.0f},
                                      {kCarPlayer, 0, -60, 1.0f}});
  Collide_Cars(cars.data(), 3, 14);
  EXPECT_FLOAT_EQ(Car_Position(&cars[0]).x, 0);
  EXPECT_FLOAT_EQ(Car_Position(&cars[1]).x, 1.0f);
  EXPECT_EQ(cars[0].controlState, kCarRacing);
}

TEST(CollideCars, CarsFartherThanTheirHalfLengthsAreNotTested) {
  // Nose to nose 4.5 apart: more than the two half lengths (2.1 each), though their nose
  // circles would overlap.
  std::vector<CarRecord> cars = Cars({{kCarPlayer, 0, 0, 1.0f}, {kCarComputer, 0, 4.5f, 0.2f}});
  cartest::FaceAlong(&cars[1], Vec4{0, 0, -1, 0});
  Collide_CarPair(&cars[0], &cars[1]);
  EXPECT_FLOAT_EQ(Car_Position(&cars[0]).z, 0);
  EXPECT_FLOAT_EQ(Car_Position(&cars[1]).z, 4.5f);
  EXPECT_EQ(cars[1].controlState, kCarRacing);
}

TEST(CollideCars, AHitEndsARecoveryAndOnlyRacingCarsSpin) {
  std::vector<CarRecord> cars = Cars({{kCarPlayer, 0, -4, 1.0f}, {kCarComputer, 0, 0, 0.2f}});
  cars[1].controlState = kCarRecovering;
  cars[1].recovering = 1;
  Collide_CarPair(&cars[0], &cars[1]);
  EXPECT_EQ(cars[1].recovering, 0);
  EXPECT_EQ(cars[1].controlState, kCarRecovering);
  EXPECT_EQ(cars[0].controlState, kCarRacing);
  EXPECT_EQ(cars[0].contactHistory, 0);
}

TEST(CollideCars, TheBoxSweepCatchesACornerInsideTheOtherCar) {
  // b stands across a's nose, its rear corner inside a's body but its centre line clear of
  // a's circles.
  CarRecord a = MakeCar(kCarPlayer, Vec4{0, 0, 0, 1}, kNorth, 0.5f);
  CarRecord b = MakeCar(kCarComputer, Vec4{2.5f, 0, 1.0f, 1}, Vec4{1, 0, 0, 0}, 0.0f);
  const Vec4 before = Car_Position(&b);
  EXPECT_EQ(Collide_BoxSweep(&a, &b), 1);
  // b moved out of a's shrunken box along x.
  EXPECT_GT(Car_Position(&b).x, before.x);
  EXPECT_FLOAT_EQ(Car_Position(&b).w, 1);
  // Far away nothing is caught.
  CarRecord c = MakeCar(kCarComputer, Vec4{20, 0, 0, 1}, kNorth, 0.0f);
  EXPECT_EQ(Collide_BoxSweep(&a, &c), 0);
}

// ---- Neighbours -----------------------------------------------------------------------------

TEST(FindNeighbours, TheNearestCarAheadAndThePlayerBehindAreFound) {
  Settings_SetPlayMode(kPlayTwoPlayer);  // no pass-by sounds
  // Car 0 in the middle; ahead of it (towards +z) cars at 10 and 20, a player behind at 8, a
  // computer car behind at 5 and one ahead beyond 45.
  std::vector<CarRecord> cars = Cars({{kCarComputer, 0, 0, 1},
                                      {kCarComputer, 2, 10, 1},
                                      {kCarComputer, 0, 20, 1},
                                      {kCarPlayer, 0, -8, 1},
                                      {kCarComputer, 0, -5, 1},
                                      {kCarComputer, 0, 60, 1}});
  Car_FindNeighbours(cars.data(), int32_t(cars.size()), 14);
  const CarRecord& c = cars[0];
  // Distances are from the car's tail (1.82 behind it).
  const float tail = -1.8223f;
  EXPECT_NEAR(c.aheadDistance, std::hypot(2.0f, 10 - tail), 1e-4f);
  EXPECT_GT(c.aheadLateral, 0);  // off towards +x
  // The player behind is nearer than the car ahead: it takes the shared best distance.
  EXPECT_NEAR(c.behindDistance, 8 + tail, 1e-4f);
  EXPECT_NEAR(c.behindCosine, -1, 1e-6f);
  // Four near cars (within 45): cosines 0.98, 1, -1, -1.
  EXPECT_NEAR(c.nearAverage, (std::cos(std::atan2(2.0f, 10 - tail)) + 1 - 1 - 1) / 4, 1e-4f);
  // The front car has nothing ahead; car 4 sees the player right behind it, nearer than car 0
  // ahead.
  EXPECT_FLOAT_EQ(cars[5].aheadDistance, -1.0f);
  const CarRecord& d = cars[4];
  EXPECT_NEAR(d.behindDistance, 3 + tail, 1e-4f);
  EXPECT_NEAR(d.behindCosine, -1, 1e-6f);
}

TEST(FindNeighbours, AtMostSevenNearCarsAreCounted) {
  Settings_SetPlayMode(kPlayTwoPlayer);
  // Seven cars ahead, then two behind: the two behind are not counted.
  std::vector<CarRecord> cars = Cars({{kCarComputer, 0, 0, 1}});
  for (int i = 1; i <= 7; ++i) cars.push_back(Cars({{kCarComputer, 0, 3.0f * float(i), 1}})[0]);
  for (int i = 1; i <= 2; ++i) cars.push_back(Cars({{kCarComputer, 0, -3.0f * float(i), 1}})[0]);
  Car_FindNeighbours(cars.data(), int32_t(cars.size()), 14);
  EXPECT_NEAR(cars[0].nearAverage, 1.0f, 1e-6f);
  EXPECT_NEAR(cars[0].aheadDistance, 3 + 1.8223f, 1e-4f);
}

TEST(FindNeighbours, OnlyCarsInTheNeighbouringSectionsAreSeen) {
  Settings_SetPlayMode(kPlayTwoPlayer);
  struct Case {
    int32_t section;
    bool seen;
  };
  for (const Case& c : {Case{3, true}, Case{2, true}, Case{4, true}, Case{5, false}, Case{1, false}}) {
    std::vector<CarRecord> cars = Cars({{kCarComputer, 0, 0, 1}, {kCarComputer, 0, 10, 1}});
    cars[1].section = c.section;
    Car_FindNeighbours(cars.data(), 2, 14);
    EXPECT_EQ(cars[0].aheadDistance > 0, c.seen) << c.section;
  }
  // No sections at all: nothing is seen, and the fields are reset.
  std::vector<CarRecord> cars = Cars({{kCarComputer, 0, 0, 1}, {kCarComputer, 0, 10, 1}});
  cars[0].aheadDistance = 5;
  Car_FindNeighbours(cars.data(), 2, 0);
  EXPECT_FLOAT_EQ(cars[0].aheadDistance, -1);
}

TEST(FindNeighbours, APlayerCarHearsCarsPassingBesideItOutsideTheSplitScreen) {
  struct Case {
    int mode;
    float x, z;     // the other car, from the player's tail
    uint8_t flag;   // the player's pass-by flag for it
  };
  const Case cases[] = {{kPlaySingle, 3, 0, 1},  {kPlaySingle, -3, 1, 1}, {kPlaySingle, 0.5f, 3, 0},
                        {kPlaySingle, 20, 0, 0}, {kPlayTwoPlayer, 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " x " << c.x);
    Settings_SetPlayMode(c.mode);
    std::vector<CarRecord> cars = Cars({{kCarPlayer, 0, 0, 1}, {kCarComputer, c.x, c.z - 1.8223f, 1}});
    cars[0].mute = 1;  // the flags without the sound
    Car_FindNeighbours(cars.data(), 2, 14);
    EXPECT_EQ(cars[0].passByFlags[1], c.flag);
    EXPECT_EQ(cars[1].passByFlags[0], 0);  // a computer car hears nothing
  }
  Settings_SetPlayMode(kPlaySingle);
}

// ---- Boxes and course objects ---------------------------------------------------------------

// A unit box from (0, 0, 0) to (1, 1, 1) in corner-bit order.
void UnitBox(Vec4 out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = Vec4{float(i & 1), float((i >> 2) & 1), float((i >> 1) & 1), 1};
}

struct BoxHits {
  std::vector<float> t;
  std::vector<Vec4> normals;
  int32_t stopAfter = 0;
};
int32_t OnBox(const RhmQcpTri*, const Vec4* normal, const float* pair, const Vec4*, void* user, float t,
              float, float) {
  auto* h = static_cast<BoxHits*>(user);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 0);
  h->t.push_back(t);
  h->normals.push_back(*normal);
  return h->stopAfter > 0 && int32_t(h->t.size()) >= h->stopAfter;
}

TEST(CollideBox, ARayEntersTheBoxThroughOneFacePlacedByTheMatrix) {
  Vec4 box[8];
  UnitBox(box);
  Mat4 m;
  Mat4_Identity(m);
  m.row[3] = Vec4{10, 0, 0, 1};
  struct Case {
    Vec4 start, end;
    float t;    // distance to the face it enters by
    Vec4 normal;
  };
  // (Off the faces' diagonals, where two triangles meet.)
  const Case cases[] = {{{8, 0.3f, 0.6f, 1}, {9, 0.3f, 0.6f, 1}, 2.0f, {1, 0, 0, 0}},
                        {{10.3f, 0.6f, 0.5f, 1}, {10.3f, 0.6f, 2, 1}, -0.5f, {0, 0, 1, 0}},  // from inside
                        {{10.3f, -3, 0.6f, 1}, {10.3f, -2, 0.6f, 1}, 3.0f, {0, 1, 0, 0}},
                        {{13, 0.3f, 0.6f, 1}, {12, 0.3f, 0.6f, 1}, 2.0f, {-1, 0, 0, 0}}};
  for (const Case& c : cases) {
    const Vec4 ray[2] = {c.start, c.end};
    BoxHits h;
    EXPECT_EQ(Collide_RayBox(box, m, ray, OnBox, &h), 1);
    ASSERT_EQ(h.t.size(), 1u);
    EXPECT_NEAR(h.t[0], c.t, 1e-5f);
    EXPECT_NEAR(h.normals[0].x, c.normal.x, 1e-6f);
    EXPECT_NEAR(h.normals[0].y, c.normal.y, 1e-6f);
    EXPECT_NEAR(h.normals[0].z, c.normal.z, 1e-6f);
  }
  // A ray beside the box meets nothing.
  const Vec4 miss[2] = {{8, 3, 0.5f, 1}, {9, 3, 0.5f, 1}};
  BoxHits none;
  EXPECT_EQ(Collide_RayBox(box, m, miss, OnBox, &none), 0);
}

TEST(CollideBox, TheCornersOfEightPointsAreTheirScaledBox) {
  const Vec4 in[8] = {{-1, 0, 2, 1}, {1, -1, 2, 1}, {-1, 0, -1, 1}, {1, -1, -1, 1},
                      {0.5f, -0.5f, 0, 1}, {0, 0, 0, 1}, {-0.5f, 0, 1, 1}, {0, -1, 0, 1}};
  Vec4 out[8];
  Collide_BoxCorners(out, in, 0.5f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(out[i].x, (i & 1) ? 0.5f : -0.5f) << i;
    EXPECT_FLOAT_EQ(out[i].y, (i & 4) ? 0.0f : -0.5f) << i;
    EXPECT_FLOAT_EQ(out[i].z, (i & 2) ? 1.0f : -0.5f) << i;
  }
}

// Course objects of one type for the link table: a box model at a position in a section.
struct TestObject {
  ModelInstance model{};
  ModelPart part{};
  RhmPrim prim{};
  Vec4 orient{0, 0, 0, 1}, pos{0, 0, 0, 1};
  int32_t section = 0;
};
std::vector<TestObject>* objects = nullptr;
std::vector<int32_t> knocked;

void ObjectCount(int32_t* count) { *count = int32_t(objects->size()); }
void ObjectAt(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section) {
  TestObject& o = (*objects)[size_t(n)];
  *model = &o.model;
  *orient = &o.orient;
  *pos = &o.pos;
  *section = &o.section;
}

class CollideObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    list_.resize(2);
    for (TestObject& o : list_) {
      for (int i = 0; i < 8; ++i) {
        o.prim.bounds[i] = RhmVec4{(i & 1) ? 1.0f : -1.0f, (i & 4) ? 0.0f : -3.0f, (i & 2) ? 1.0f : -1.0f, 1};
      }
      o.part.primitives = &o.prim;
      o.model.parts = &o.part;
      o.model.partCount = 1;
    }
    list_[0].pos = Vec4{0, 0, 50, 1};
    list_[0].section = 2;
    list_[1].pos = Vec4{0, 0, 80, 1};
    list_[1].section = 3;
    // The second object turned a quarter about y.
    list_[1].orient = Vec4{0, std::sin(0.7853982f), 0, std::cos(0.7853982f)};
    objects = &list_;
    knocked.clear();
    CarCollisionLinks = {};
    CarCollisionLinks.gate_get_count = ObjectCount;
    CarCollisionLinks.gate_get_instance = ObjectAt;
    CarCollisionLinks.ys_get_count = ObjectCount;
    CarCollisionLinks.ys_get_instance = ObjectAt;
    CarCollisionLinks.ys_knock_down = [](int32_t n) { knocked.push_back(n); };
    CarCollisionLinks.sya_get_count = ObjectCount;
    CarCollisionLinks.sya_get_instance = ObjectAt;
  }
  void TearDown() override {
    CarCollisionLinks = {};
    objects = nullptr;
  }
  std::vector<TestObject> list_;
};

TEST_F(CollideObjectsTest, OnlyObjectsOfTheSectionAreTested) {
  struct Case {
    CollideObjectFn fn;
    int32_t section;
    Vec4 start, end;
    int32_t hits;
    std::vector<int32_t> knocked;
  };
  const Case cases[] = {
      {Collide_GateObjects, 2, {-3, -1, 50, 1}, {-2, -1, 50, 1}, 1, {}},
      {Collide_GateObjects, 3, {-3, -1, 50, 1}, {-2, -1, 50, 1}, 0, {}},
      {Collide_SyaObjects, 3, {-3, -1, 80, 1}, {-2, -1, 80, 1}, 1, {}},
      {Collide_YsObjects, 2, {-3, -1, 50, 1}, {-2, -1, 50, 1}, 1, {0}},
      {Collide_YsObjects, 2, {-20, -1, 50, 1}, {-19, -1, 50, 1}, 1, {}},  // hit from afar: stays up
      {Collide_YsObjects, 3, {-3, -1, 50, 1}, {-2, -1, 50, 1}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "section " << c.section << " from x " << c.start.x);
    knocked.clear();
    const Vec4 ray[2] = {c.start, c.end};
    BoxHits h;
    EXPECT_EQ(c.fn(c.section, ray, OnBox, &h), c.hits);
    EXPECT_EQ(knocked, c.knocked);
    if (c.hits > 0) {
      EXPECT_NEAR(h.t[0], -1.0f - c.start.x, 1e-4f);
    }
  }
}

TEST_F(CollideObjectsTest, NoObjectsMeansNoHits) {
  list_.clear();
  const Vec4 ray[2] = {{-3, -1, 50, 1}, {-2, -1, 50, 1}};
  BoxHits h;
  for (const CollideObjectFn fn : CollideObjectHandlers.handlers) EXPECT_EQ(fn(2, ray, OnBox, &h), 0);
}

}  // namespace

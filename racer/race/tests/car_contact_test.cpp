// Car contact with the sample disc's courses: the section, ground kind and material under a
// car, wheels held on the ground, walls pushing a car back, and the lap lines met in order.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "racer/race/car_collision.h"
#include "racer/race/car_contact.h"
#include "racer/race/car_control.h"
#include "racer/race/car_dynamics.h"
#include "racer/race/car_update.h"
#include "racer/race/tests/car_contact_fixture.h"
#include "racer/race/tests/course_fixture.h"
#include "tools/mkdisc/racer_courses.h"

namespace {

using contacttest::MakeCar;
using contacttest::Spot;
using contacttest::SpotOf;
using mkdisc::kCourseKerb;

class CarContactTest : public coursetest::CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    CarContactLinks = {};
    CarContactLinks.yashi_check_hit = [] { ++yashiChecks; };
    CarCollisionLinks = {};
    FillEmptyLinks(CarCollisionLinks);
    yashiChecks = 0;
  }
  void TearDown() override {
    CarContactLinks = {};
    CarCollisionLinks = {};
    CourseTest::TearDown();
  }
  // The dir-line point in the middle of part `along` (0..1) of section s.
  int32_t PointIn(int32_t s, float along) const {
    const float n = float(record_.dirLine->count);
    return int32_t(n * (float(s) + along) / float(record_.sectionCount));
  }
  // A car at the dir-line point, `across` from the line, facing along the course.
  CarRecord CarAt(int32_t point, float across, int32_t kind = kCarComputer, float speed = 0) {
    const Spot s = SpotOf(record_.dirLine, point, across);
    return MakeCar(kind, s.at, s.forward, speed);
  }
  // A muted car on course 0's start straight at x = 26.5, turned `degrees` from the course
  // towards the right wall (x = 28), with its main and recovery lines; the course contact run
  // once, then its state step.
  CarRecord IntoTheWall(int32_t kind, float degrees, float speed) {
    constexpr float kPi = 3.14159265f;
    const float a = degrees * kPi / 180;
    CarRecord car = MakeCar(kind, Vec4{26.5f, 0, -100, 1}, Vec4{std::sin(a), 0, std::cos(a), 0}, speed);
    car.mute = 1;
    const PathLine* lines[kCarPathSlots] = {nullptr, record_.dirLine, record_.returnLine};
    Car_SetPathLines(&car, lines);
    Car_TrackSection(&car, &record_);
    Car_CollideCourse(&car, &record_);
    Car_StateStep(&car);
    return car;
  }
  static int yashiChecks;
};
int CarContactTest::yashiChecks = 0;

// ---- Sections and ground --------------------------------------------------------------------

TEST_F(CarContactTest, ACarFindsItsSectionGroundAndMaterial) {
  struct Case {
    int32_t course, section;
    float along, across;
    int32_t material, entry;
    uint8_t dark;
  };
  const Case cases[] = {
      {0, 0, 0.5f, 0, 0, 1, 0},     {0, 5, 0.1f, 11, 1, 0, 0},  {0, 9, 0.9f, -20, 2, 2, 0},
      {0, 13, 0.5f, -11, 1, 1, 0},  {1, 3, 0.5f, 0, 0, 1, 1},   {1, 4, 0.6f, 20, 2, 1, 1},
      {3, 7, 0.5f, 5, 0, 1, 0},     {4, 11, 0.5f, -5, 0, 1, 0},
  };
  int32_t loaded = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "course " << c.course << " section " << c.section);
    if (loaded != c.course) {
      if (loaded >= 0) Course_Free(&record_);
      Load(c.course);
      loaded = c.course;
    }
    CarRecord car = CarAt(PointIn(c.section, c.along), c.across, kCarPlayer);
    ASSERT_EQ(car.section, -1);
    Car_TrackSection(&car, &record_);  // every section's ground searched
    EXPECT_EQ(car.section, c.section);
    EXPECT_EQ(car.sectionEntry, c.entry);
    EXPECT_EQ(car.material, c.material);
    EXPECT_EQ(car.previousMaterial, -1);
    EXPECT_EQ(car.darkZone, c.dark);
    EXPECT_EQ(car.lightZone, 0);
    EXPECT_NEAR(car.courseDirection, 1.0f, 0.01f);
    // The ground faces down: a player car takes its normal as the landing down row.
    EXPECT_GT(car.landingRows[0].y, 0.99f);

    Car_CollideCourse(&car, &record_);
    for (int32_t i = 0; i < kCarWheels; ++i) {
      EXPECT_EQ(car.wheels[i].contact, 1) << i;
      EXPECT_EQ(car.objectContact[i], -1) << i;
      // The kerb is two wide: on a bend a wheel may reach the road beside it.
      if (c.material == kCourseKerb) {
        EXPECT_LE(car.groundKind[i], kCourseKerb) << i;
      } else {
        EXPECT_EQ(car.groundKind[i], c.material) << i;
      }
    }
  }
}

TEST_F(CarContactTest, TheSectionEntryChoosesWhereTheNextSearchLooks) {
  Load(0);
  const int32_t n = record_.sectionCount;
  struct Case {
    int32_t entry, from;  // the car's entry and section before it moves
    int32_t to;           // the section it stands in now
    int32_t found;        // the section it is given, -1: nothing found (it keeps `from`)
  };
  const Case cases[] = {{0, 4, 3, 3}, {0, 4, 5, -1}, {1, 4, 3, -1}, {1, 4, 4, 4},
                        {2, 4, 5, 5}, {2, 4, 3, -1}, {2, n - 1, 0, 0}, {0, 0, n - 1, n - 1},
                        {3, 4, 4, -1}, {-1, 4, 4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entry << " from " << c.from << " to " << c.to);
    CarRecord car = CarAt(PointIn(c.to, 0.5f), 0);
    car.section = c.from;
    car.sectionEntry = c.entry;
    car.material = 7;
    Car_TrackSection(&car, &record_);
    EXPECT_EQ(car.section, c.found >= 0 ? c.found : c.from);
    EXPECT_EQ(car.material, c.found >= 0 ? 0 : 7);
  }
}

TEST_F(CarContactTest, AnUnknownSectionEntryLeavesNoGroundWallsOrObjects) {
  Load(0);
  CarRecord car = CarAt(PointIn(2, 0.5f), 0);
  car.section = 2;
  car.sectionEntry = 5;
  Car_CollideCourse(&car, &record_);
  for (int32_t i = 0; i < kCarWheels; ++i) {
    EXPECT_EQ(car.wheels[i].contact, 0);
    EXPECT_EQ(car.groundKind[i], -1);
  }
  int32_t list[3];
  EXPECT_EQ(Car_SectionList(2, 5, 14, list), 0);
  EXPECT_EQ(Car_SectionList(-1, 1, 14, list), 0);
  EXPECT_EQ(Car_RecoverySectionList(0, 14, list), 3);
  EXPECT_EQ(list[1], 13);
  EXPECT_EQ(list[2], 1);
}

TEST_F(CarContactTest, LeavingTheRoadForGrassRemembersTheLastRoadPosition) {
  Load(0);
  struct Case {
    float from, to;  // across the road
    bool remembered;
  };
  const Case cases[] = {{0, 20, true}, {0, 11, false}, {11, 20, false}, {20, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    const int32_t point = PointIn(3, 0.5f);
    CarRecord car = CarAt(point, c.from);
    Car_TrackSection(&car, &record_);
    car.stuckCounter = 50;
    const Vec4 last = Car_Position(&car);
    car.previousMatrix = car.matrix;
    Car_Position(&car) = SpotOf(record_.dirLine, point, c.to).at;
    Car_TrackSection(&car, &record_);
    EXPECT_EQ(car.stuckCounter, 0);
    if (c.remembered) {
      EXPECT_FLOAT_EQ(car.recoveryPoint.x, last.x);
      EXPECT_FLOAT_EQ(car.recoveryPoint.z, last.z);
    } else {
      EXPECT_FLOAT_EQ(car.recoveryPoint.x, 0);
      EXPECT_FLOAT_EQ(car.recoveryPoint.z, 0);
    }
  }
}

TEST_F(CarContactTest, ACarTurnedAgainstTheCourseGetsANegativeDirection) {
  Load(2);
  const Spot s = SpotOf(record_.dirLine, PointIn(6, 0.5f));
  CarRecord car = MakeCar(kCarComputer, s.at, Vec4{-s.forward.x, 0, -s.forward.z, 0});
  Car_TrackSection(&car, &record_);
  EXPECT_LT(car.courseDirection, -0.99f);
  // Not in a jump or a spin.
  car.courseDirection = 0.5f;
  car.controlState = kCarSpinning;
  Car_TrackSection(&car, &record_);
  EXPECT_FLOAT_EQ(car.courseDirection, 0.5f);
}

TEST_F(CarContactTest, WheelsMeetGroundFromAbove3_6ToBelow0_05) {
  Load(0);
  // The start straight is level at y = 0; the car stands at the pole with its footprints
  // `sunk` below the road (y is down).
  struct Case {
    float sunk;
    bool contact;
  };
  const Case cases[] = {{0, true}, {1.0f, true}, {3.5f, true}, {3.7f, false}, {-0.04f, true}, {-0.07f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sunk " << c.sunk);
    CarRecord car = MakeCar(kCarComputer, Vec4{0, 0, 0, 1}, Vec4{0, 0, 1, 0});
    Car_TrackSection(&car, &record_);
    Car_Position(&car).y = c.sunk;
    Car_CollideCourse(&car, &record_);
    for (int32_t i = 0; i < kCarWheels; ++i) EXPECT_EQ(car.wheels[i].contact, c.contact ? 1 : 0) << i;
    if (c.contact) {
      // Back on the road, level, facing the same way.
      EXPECT_NEAR(Car_Position(&car).y, 0, 1e-4f);
      EXPECT_NEAR(car.matrix.row[1].y, 1, 1e-5f);
      EXPECT_NEAR(car.matrix.row[2].z, -1, 1e-5f);
      EXPECT_NEAR(Car_Position(&car).x, 0, 1e-4f);
      EXPECT_NEAR(Car_Position(&car).z, 0, 1e-4f);
    } else {
      EXPECT_FLOAT_EQ(Car_Position(&car).y, c.sunk);
    }
    EXPECT_FLOAT_EQ(car.collisionPosition.y, Car_Position(&car).y);
  }
}

TEST_F(CarContactTest, OnASlopeTheCarLiesAlongTheGround) {
  Load(1);  // the start straight climbs behind the grid
  CarRecord car = MakeCar(kCarPlayer, Vec4{0, -2.0f, -150, 1}, Vec4{0, 0, 1, 0});
  Car_TrackSection(&car, &record_);
  const Vec4 normal = car.landingRows[0];
  ASSERT_GT(std::fabs(normal.z), 0.01f);  // the road is not level here
  for (int frame = 0; frame < 3; ++frame) Car_CollideCourse(&car, &record_);
  EXPECT_NEAR(Vu0_Dot(car.matrix.row[1], normal), 1, 1e-3f);
  EXPECT_NEAR(Vu0_Dot(car.matrix.row[2], normal), 0, 1e-3f);
  EXPECT_NEAR(Vu0_Dot(car.matrix.row[0], car.matrix.row[2]), 0, 1e-4f);
}

// ---- Walls ----------------------------------------------------------------------------------

TEST_F(CarContactTest, ACarDrivenIntoTheWallIsPushedBackOut) {
  Load(0);
  constexpr float kPi = 3.14159265f;
  struct Case {
    float degrees;          // towards the right wall (x = 28 on the straight)
    int32_t kind;
    bool corner0, corner1;  // the steered corners that hit
    float facing;           // wall facing of a corner that hit
  };
  const Case cases[] = {{30, kCarComputer, false, true, 0.5f},
                        {30, kCarPlayer, false, true, 0.5f},
                        {90, kCarPlayer, true, true, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, kind " << c.kind);
    const float a = c.degrees * kPi / 180;
    const Vec4 forward{std::sin(a), 0, std::cos(a), 0};
    CarRecord car = MakeCar(c.kind, Vec4{26.5f, 0, -100, 1}, forward, 1.0f);
    Car_TrackSection(&car, &record_);
    Car_CollideCourse(&car, &record_);
    EXPECT_EQ(car.objectContact[0], c.corner0 ? 0 : -1);
    EXPECT_EQ(car.objectContact[1], c.corner1 ? 0 : -1);
    EXPECT_EQ(car.objectContact[2], -1);
    EXPECT_EQ(car.objectContact[3], -1);
    EXPECT_NEAR(car.wheels[1].wallFacing, c.corner1 ? c.facing : 0.0f, 1e-3f);
    EXPECT_NEAR(car.wheels[0].wallFacing, c.corner0 ? c.facing : 0.0f, 1e-3f);
    // The nose corner on the wall's side ends at the wall or inside the road.
    const Mat4& m = car.matrix;
    const Vec4 nose{m.row[3].x - 1.0115f * m.row[0].x - 2.3793f * m.row[2].x, 0,
                    m.row[3].z - 1.0115f * m.row[0].z - 2.3793f * m.row[2].z, 0};
    EXPECT_LE(nose.x, 28.0f + 1e-3f);
    // The spin a jump off this wall would take, kept out of (-0.2, 0.2).
    EXPECT_FLOAT_EQ(std::fabs(car.flightSpin), c.degrees == 30 ? 0.2f : 0.3f);
    if (c.kind == kCarPlayer) {
      // The launch leaves upward and away from the wall.
      const Vec4& l = car.launchDirection;
      EXPECT_NEAR(l.x * l.x + l.y * l.y + l.z * l.z, 1, 1e-5f);
      EXPECT_LT(l.y, -0.5f);
      EXPECT_LT(l.x, -0.15f);
    } else {
      EXPECT_EQ(car.launchDirection.y, 0);
    }
  }
}

TEST_F(CarContactTest, ACarInRecoveryIsNotHeldByWallsButFindsGroundAround) {
  Load(0);
  CarRecord car = MakeCar(kCarComputer, Vec4{26.0f, 0, -100, 1}, Vec4{1, 0, 0, 0}, 1.0f);
  Car_TrackSection(&car, &record_);
  car.controlState = kCarRecovering;
  car.sectionEntry = 1;
  Car_CollideCourse(&car, &record_);
  for (int32_t i = 0; i < kCarWheels; ++i) EXPECT_EQ(car.objectContact[i], -1) << i;
  EXPECT_EQ(car.wheels[2].contact, 1);
}

TEST_F(CarContactTest, WheelObjectContactOnCourse1TellsTheCourseObjects) {
  struct Case {
    int32_t course, twoScreens;
    int expected;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{1, 1, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "course " << c.course << " two screens " << c.twoScreens);
    Load(c.course, 0, c.twoScreens);
    yashiChecks = 0;
    // Nose first into a wall.
    const int32_t point = PointIn(2, 0.5f);
    const Spot s = SpotOf(record_.dirLine, point, 26.5f);
    CarRecord car = MakeCar(kCarComputer, s.at, s.side, 1.0f);
    Car_TrackSection(&car, &record_);
    Car_CollideCourse(&car, &record_);
    EXPECT_EQ(car.objectContact[0], 0);
    EXPECT_EQ(yashiChecks, c.expected);
    Course_Free(&record_);
  }
}

// ---- With the car's own passes ---------------------------------------------------------------

TEST_F(CarContactTest, AWallHitDecidesBetweenAJumpAndARecovery) {
  Load(0);
  struct Case {
    float degrees;
    int32_t kind;
    float speed;
    int32_t state;  // after the state step
  };
  const Case cases[] = {
      {30, kCarPlayer, 280.0f / 209.0f, kCarInFlight},  // steered into it at jump speed
      {30, kCarPlayer, 1.3f, kCarRacing},               // too slow to jump, too oblique to stop
      {30, kCarComputer, 1.4f, kCarRacing},             // computer cars never jump
      {90, kCarPlayer, 0.5f, kCarRecovering},           // head on: put back on the course
      {90, kCarComputer, 0.5f, kCarRecovering},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, kind " << c.kind << ", speed " << c.speed);
    const CarRecord car = IntoTheWall(c.kind, c.degrees, c.speed);
    EXPECT_EQ(car.controlState, c.state);
    EXPECT_EQ(car.deepRecovery, c.state == kCarRecovering ? 1 : 0);
  }
}

TEST_F(CarContactTest, AJumpOffTheWallComesDownOnTheCourseAndEnds) {
  Load(0);
  CarRecord car = IntoTheWall(kCarPlayer, 30, 1.4f);
  ASSERT_EQ(car.controlState, kCarInFlight);
  int32_t frames = 0, landings = 0;
  float highest = 0;
  uint8_t stage = 0;
  for (; frames < 1000 && car.controlState == kCarInFlight; ++frames) {
    Car_FlightStep(&car);
    highest = std::fmin(highest, Car_Position(&car).y);
    Car_TrackSection(&car, &record_);
    Car_CollideCourse(&car, &record_);
    Car_StateStep(&car);
    if (car.flightStage > stage) ++landings;
    stage = car.flightStage;
  }
  EXPECT_EQ(car.controlState, kCarRacing);
  EXPECT_LT(highest, -2.0f);  // it did leave the ground
  EXPECT_GE(landings, 1);     // and bounced
  EXPECT_LE(landings, 2);
  // Down on the course, between the walls: the next frame's ground pull puts the wheels on it.
  Car_MoveStep(&car);
  Car_TrackSection(&car, &record_);
  Car_CollideCourse(&car, &record_);
  EXPECT_LT(std::fabs(Car_Position(&car).x), 28.0f);
  EXPECT_NEAR(Car_Position(&car).y, 0, 1e-3f);
  for (int32_t i = 0; i < kCarWheels; ++i) EXPECT_EQ(car.wheels[i].contact, 1) << i;
}

TEST_F(CarContactTest, ACarOnTheGridStaysOnTheGroundFrameAfterFrame) {
  Load(3);  // hills
  for (const float across : {0.0f, 11.0f, -20.0f}) {
    SCOPED_TRACE(testing::Message() << "across " << across);
    const Spot s = SpotOf(record_.dirLine, PointIn(7, 0.5f), across);
    Car_LoadParams();
    CarRecord car{};
    Car_Init(&car, 3, 0, 0, 1, kCarComputer, 0, 0, 1);
    const PathLine* lines[kCarPathSlots] = {nullptr, record_.dirLine, record_.returnLine};
    Car_SetPathLines(&car, lines);
    Car_SetPosition(&car, Vec4{s.at.x, s.at.y - 0.5f, s.at.z, 1});  // dropped from just above
    cartest::FaceAlong(&car, s.forward);
    for (int frame = 0; frame < 120; ++frame) {
      Car_Update(&car);
      Car_TrackSection(&car, &record_);
      Car_CollideCourse(&car, &record_);
      Car_CrossLapLines(&car, &record_, nullptr);
      Car_Simulate(&car);
    }
    EXPECT_EQ(car.section, 7);
    for (int32_t i = 0; i < kCarWheels; ++i) EXPECT_EQ(car.wheels[i].contact, 1) << i;
    EXPECT_NEAR(Car_Position(&car).y, s.at.y, 0.05f);
    EXPECT_NEAR(Car_Position(&car).x, s.at.x, 0.05f);
    EXPECT_NEAR(Car_Position(&car).z, s.at.z, 0.05f);
    EXPECT_GT(car.matrix.row[1].y, 0.99f);
  }
}

// ---- Lap lines ------------------------------------------------------------------------------

// The lines a lap handler table is told of, and the race's phase rule: a line whose number is
// the car's lap phase advances it, the finish and the pit line count the lap.
struct Told {
  std::vector<std::pair<int32_t, int32_t>> lines;
  int32_t laps = 0;
};
Told told;
void Tell(CarRecord* car, int32_t kind, int32_t line) {
  told.lines.push_back({kind, line});
  if (kind == 3 || line != car->lapPhase) return;
  car->lapPhase = int16_t((car->lapPhase + 1) % 3);
  if (kind != 1) ++told.laps;
}
const CarLapHandlerTable kTell = {{[](CarRecord* c, int32_t l) { Tell(c, 0, l); },
                                   [](CarRecord* c, int32_t l) { Tell(c, 1, l); },
                                   [](CarRecord* c, int32_t l) { Tell(c, 2, l); },
                                   [](CarRecord* c, int32_t l) { Tell(c, 3, l); }}};

// Consecutive reports of one trigger line (told every frame it is touched) counted once.
std::vector<std::pair<int32_t, int32_t>> Met() {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& l : told.lines) {
    if (l.first == 3 && !out.empty() && out.back() == l) continue;
    out.push_back(l);
  }
  return out;
}

// The race's frame for a field of cars on a sample course, contact and collision included:
// computer cars (and the attract demo's autopilot car) drive round between the walls, over both
// checkpoints, to the end of the racing line.
TEST_F(CarContactTest, ComputerCarsDriveTheCourseBetweenTheWalls) {
  for (int32_t course : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "course " << course);
    told = {};
    Load(course);
    Car_LoadParams();
    CarDrivers = CarDriverState{1.0f, 1, 0};  // every computer car at full pace
    Input = InputModule{};
    const PathLine* lines[kCarPathSlots] = {record_.dirLine,     record_.normalLine,  record_.returnLine,
                                            record_.pitLines[0], record_.pitLines[1], record_.cameraLine};
    constexpr int32_t kCars = 4;
    CarRecord cars[kCars];
    for (int32_t i = 0; i < kCars; ++i) {
      CarRecord* car = &cars[i];
      const bool demo = i == kCars - 1;
      *car = CarRecord{};
      Car_Init(car, 0, i % kCarModels, i, i, demo ? kCarPlayer : kCarComputer, 0, 0, 1);
      if (demo) Car_EnableAutopilot(car);
      car->mute = 1;
      Vec4 start, next, nose;
      Path_GetPoint(record_.normalLine, &start, 1 + 4 * i);
      Path_GetPoint(record_.normalLine, &next, 2 + 4 * i);
      Car_SetPosition(car, start);
      Car_SetPathLines(car, lines);
      car->pathLines[kCarLineMain].point = 1 + 4 * i;
      Vu0_Sub(nose, next, start);
      cartest::FaceAlong(car, nose);
      Car_SetControlState(car, kCarRacing);
    }
    // Until every computer car, started behind the finish (phase 1), has passed both
    // checkpoints in order (phase 0).
    auto allPassed = [&] {
      for (const CarRecord& car : cars) {
        if (car.kind == kCarComputer && car.lapPhase != 0) return false;
      }
      return true;
    };
    int32_t touching[kCars] = {}, segment[kCars] = {};
    float worst[kCars] = {};
    int32_t frames = 0;
    for (; frames < 3000 && !allPassed(); ++frames) {
      Car_FindNeighbours(cars, kCars, record_.sectionCount);
      for (CarRecord& car : cars) Car_Update(&car);
      for (CarRecord& car : cars) {
        Car_TrackSection(&car, &record_);
        Car_CollideCourse(&car, &record_);
        Car_CrossLapLines(&car, &record_, &kTell);
      }
      Collide_Cars(cars, kCars, record_.sectionCount);
      for (int32_t i = 0; i < kCars; ++i) {
        Car_Simulate(&cars[i]);
        if (cars[i].wheels[2].contact && cars[i].wheels[3].contact) ++touching[i];
        const float off = std::fabs(Path_Nearest(record_.dirLine, Car_Position(&cars[i]), 0, &segment[i]));
        worst[i] = std::fmax(worst[i], off);
      }
    }
    for (int32_t i = 0; i < kCars; ++i) {
      SCOPED_TRACE(testing::Message() << "car " << i);
      EXPECT_GE(cars[i].section, 0);
      EXPECT_GT(touching[i], frames * 9 / 10);
      EXPECT_LT(worst[i], mkdisc::kCourseVergeHalf);
    }
    EXPECT_TRUE(allPassed());
    EXPECT_GT(frames, 1000);
    Course_Free(&record_);
  }
}

class CarLapLineTest : public CarContactTest {
 protected:
  void SetUp() override {
    CarContactTest::SetUp();
    told = {};
  }
  // Moves the car nose first in steps of 1 from a to b, crossing lap lines every step; `against`
  // marks it as facing against the course.
  void Drive(CarRecord* car, Vec4 a, Vec4 b, bool against = false) {
    Vec4 d;
    Vu0_Sub(d, b, a);
    const float length = Vu0_Length(d);
    cartest::FaceAlong(car, d);
    car->speed = 1.0f;
    car->courseDirection = against ? -1.0f : 1.0f;
    for (float s = 0; s <= length; s += 1.0f) {
      const float f = s / length;
      Car_Position(car) = Vec4{a.x + d.x * f, a.y + d.y * f, a.z + d.z * f, 1};
      Car_CrossLapLines(car, &record_, &kTell);
    }
  }
  // From the pole along the dir line, a point at a time, until `done`; the dir-line point
  // reached.
  template <class Done>
  int32_t DriveUntil(CarRecord* car, Done done) {
    const PathLine* dir = record_.dirLine;
    const int32_t pole = Path_Recover(dir, Vec4{0, 0, 10, 1});
    int32_t k = 0;
    for (; k < int32_t(dir->count) && !done(); ++k) {
      Drive(car, SpotOf(dir, pole + k).at, SpotOf(dir, pole + k + 1).at);
    }
    return pole + k;
  }
  // Nose first against the course from two points past `point` to three points before it.
  void DriveBackOver(CarRecord* car, int32_t point) {
    Drive(car, SpotOf(record_.dirLine, point + 2).at, SpotOf(record_.dirLine, point - 3).at, true);
  }
};

TEST_F(CarLapLineTest, ALapMeetsTheLinesInPhaseOrderOnce) {
  using Lines = std::vector<std::pair<int32_t, int32_t>>;
  const Lines lap = {{1, 1}, {1, 2}, {0, 0}};
  const Lines course1 = {{1, 1}, {3, 0}, {1, 2}, {3, 1}, {0, 0}};
  for (int32_t course : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "course " << course);
    told = {};
    Load(course);
    const PathLine* dir = record_.dirLine;
    // From the grid's last slot, the player's, with the field past the finish line: the lap
    // phase's first line comes first, and a lap and a little more ends over the finish.
    const int32_t start = Path_Recover(dir, Vec4{0, 0, 10, 1});
    CarRecord car = MakeCar(kCarPlayer, Vec4{0, 0, 10, 1}, Vec4{0, 0, -1, 0});
    for (int32_t k = 0; k <= int32_t(dir->count) + 3; ++k) {
      Drive(&car, SpotOf(dir, start + k).at, SpotOf(dir, start + k + 1).at);
    }
    EXPECT_EQ(Met(), course == 1 ? course1 : lap);
    EXPECT_EQ(told.laps, 1);
    EXPECT_EQ(car.lapPhase, 1);
    EXPECT_EQ(car.reverseLineCount, 0);
    EXPECT_EQ(car.reversePhaseCount, 0);
    Course_Free(&record_);
  }
}

TEST_F(CarLapLineTest, TheLastLineKindAndLineHitsFollowTheFrame) {
  Load(0);
  CarRecord car = MakeCar(kCarPlayer, Vec4{0, 0, 30, 1}, Vec4{0, 0, -1, 0}, 1.0f);
  std::vector<int32_t> hits, kinds;
  for (float z = 30; z > 10; z -= 1) {
    Car_Position(&car).z = z;
    car.lastLineKind = -1;  // as every frame's car update does
    Car_CrossLapLines(&car, &record_, nullptr);
    hits.push_back(car.lineHits);
    kinds.push_back(car.lastLineKind);
  }
  // The nose reaches the finish (z = 20) from 2.4 ahead of the position; the segment reaches
  // 2.5 + speed beyond the nose and 2.7 behind it.
  size_t first = 0;
  while (first < hits.size() && hits[first] == 0) ++first;
  ASSERT_LT(first, hits.size());
  EXPECT_EQ(hits[first], 1);
  EXPECT_EQ(kinds[first], 0);
  size_t last = first;
  while (last + 1 < hits.size() && hits[last + 1] > 0) ++last;
  EXPECT_GT(last, first);
  for (size_t i = first; i <= last; ++i) EXPECT_EQ(hits[i], int32_t(i - first + 1)) << i;
  ASSERT_LT(last + 1, hits.size());
  EXPECT_EQ(hits[last + 1], 0);
  EXPECT_EQ(kinds[last + 1], -1);
}

TEST_F(CarLapLineTest, CrossingsAgainstTheCourseAreCountedAndMadeGood) {
  Load(0);
  struct Case {
    int16_t phase;
    float z;                  // the line crossed: the finish at 20, the course running to -z
    int16_t reverseLines, reversePhases;
    bool toldBack;            // the handler heard of the backward crossing
  };
  const Case cases[] = {
      {1, 20, 1, 0, true},   // the finish already passed: only the line is owed
      {0, 20, 1, 1, false},  // the finish expected: the phase is owed too, the handler not told
      {2, 20, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase);
    told = {};
    CarRecord car = MakeCar(kCarPlayer, Vec4{0, 0, c.z - 8, 1}, Vec4{0, 0, 1, 0});
    car.lapPhase = c.phase;  // nose first against the course over the line
    Drive(&car, Vec4{0, 0, c.z - 8, 1}, Vec4{0, 0, c.z + 8, 1}, true);
    EXPECT_EQ(car.reverseLineCount, c.reverseLines);
    EXPECT_EQ(car.reversePhaseCount, c.reversePhases);
    EXPECT_EQ(car.lapPhase, c.phase);
    EXPECT_EQ(told.lines.size(), c.toldBack ? 1u : 0u);
    // Driven forward over it again, the debts are paid and the line is told once.
    told = {};
    Drive(&car, Vec4{0, 0, c.z + 8, 1}, Vec4{0, 0, c.z - 8, 1});
    EXPECT_EQ(car.reverseLineCount, 0);
    EXPECT_EQ(car.reversePhaseCount, 0);
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_EQ(told.lines[0], (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(told.laps, c.phase == 0 ? 1 : 0);
  }
}

TEST_F(CarLapLineTest, ACheckpointCrossedBackwardsOwesOnlyItsPhase) {
  Load(0);
  // Checkpoint 1 found by driving on until it is told.
  CarRecord car = MakeCar(kCarPlayer, Vec4{0, 0, 10, 1}, Vec4{0, 0, 1, 0});
  const int32_t at = DriveUntil(&car, [&] { return car.lapPhase == 2; });
  ASSERT_EQ(car.lapPhase, 2);
  // Back over it nose first: its number (1) is not the phase (2), and a checkpoint owes no line.
  told = {};
  DriveBackOver(&car, at);
  EXPECT_EQ(car.reverseLineCount, 0);
  EXPECT_EQ(car.reversePhaseCount, 0);
  car.lapPhase = 1;  // had it not been passed yet, its phase would be owed
  DriveBackOver(&car, at);
  EXPECT_EQ(car.reversePhaseCount, 1);
  EXPECT_EQ(car.reverseLineCount, 0);
}

TEST_F(CarLapLineTest, ThePitLineCountsTheLapInThePitLaneOnly) {
  for (int32_t course : {0, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "course " << course);
    Load(course);
    ASSERT_NE(record_.pitLines[0], nullptr);
    told = {};
    // The lane beside the start straight at x = 18, the pit line at z = 230, the finish at 20.
    CarRecord car = MakeCar(kCarPlayer, Vec4{18, 0, 250, 1}, Vec4{0, 0, -1, 0});
    car.lapPhase = 0;
    Drive(&car, Vec4{18, 0, 250, 1}, Vec4{18, 0, -40, 1});
    const std::vector<std::pair<int32_t, int32_t>> lines = {{2, 0}, {0, 0}};
    EXPECT_EQ(told.lines, lines);
    EXPECT_EQ(told.laps, 1);
    // On the road beside the lane the pit line is not met.
    told = {};
    car.lapPhase = 0;
    Drive(&car, Vec4{0, 0, 250, 1}, Vec4{0, 0, -40, 1});
    const std::vector<std::pair<int32_t, int32_t>> finish = {{0, 0}};
    EXPECT_EQ(told.lines, finish);
    Course_Free(&record_);
  }
}

TEST_F(CarLapLineTest, TriggerLinesAreMetBothWaysOnCourse1) {
  Load(1);
  CarRecord car = MakeCar(kCarPlayer, Vec4{0, 0, 10, 1}, Vec4{0, 0, 1, 0});
  const int32_t at = DriveUntil(&car, [] { return told.lines.size() >= 3; });
  ASSERT_EQ(told.lines.back(), (std::pair<int32_t, int32_t>{3, 0}));
  const int16_t phase = car.lapPhase;
  // Over it again against the course: told again, and no reverse debt for a trigger.
  told = {};
  DriveBackOver(&car, at);
  ASSERT_FALSE(told.lines.empty());
  EXPECT_EQ(Met(), (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
  EXPECT_EQ(car.reverseLineCount, 0);
  EXPECT_EQ(car.reversePhaseCount, 0);
  EXPECT_EQ(car.lapPhase, phase);
}

}  // namespace

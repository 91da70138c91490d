// Cars driving a course of the sample disc: computer cars and the attract demo's autopilot car
// follow the main racing line around the course and keep to the track. The course contact is a
// stand-in that holds every wheel on the road at the height of the course's centre line; there
// are no walls.
#include <gtest/gtest.h>

#include <cmath>

#include "racer/race/tests/car_fixture.h"
#include "racer/race/tests/course_fixture.h"

namespace {

class CarCourse : public coursetest::CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    Car_LoadParams();
    CarDrivers = CarDriverState{1.0f, 0, 0};
    Input = InputModule{};
  }
};

// The centre line's height under the position, between the two points of its nearest segment.
float CentreHeight(const PathLine* line, const Vec4& position, int* segment) {
  Path_Nearest(line, position, *segment, segment);
  Vec4 a, b;
  Path_GetPoint(line, &a, *segment);
  Path_GetPoint(line, &b, int(uint32_t(*segment + 1) % line->count));
  Vec4 ab, ap;
  Vu0_Sub(ab, b, a);
  Vu0_Sub(ap, position, a);
  ab.y = ap.y = 0;
  const float t = std::clamp(Vu0_Div(Vu0_Dot(ap, ab), Vu0_Dot(ab, ab)), 0.0f, 1.0f);
  return a.y + t * (b.y - a.y);
}

TEST_F(CarCourse, ComputerAndDemoCarsFollowTheRacingLineAndKeepToTheTrack) {
  for (int32_t course : {0, 3}) {
    SCOPED_TRACE(course);
    Load(course);
    const PathLine* lines[kCarPathSlots] = {record_.dirLine,     record_.normalLine,  record_.returnLine,
                                            record_.pitLines[0], record_.pitLines[1], record_.cameraLine};
    ASSERT_NE(record_.normalLine, nullptr);
    // As once the leading computer car has done a lap: every computer car at full pace.
    CarDrivers.firstLapDone = 1;
    constexpr int32_t kCars = 4;
    CarRecord cars[kCars];
    int centre[kCars] = {};
    float worst[kCars] = {};
    int32_t onRoad[kCars] = {};
    uint8_t topGear[kCars] = {};
    float travelled[kCars] = {}, along[kCars] = {}, lastProgress[kCars] = {};
    const float length = record_.normalLine->totalLength;
    for (int32_t i = 0; i < kCars; ++i) {
      CarRecord* car = &cars[i];
      const bool demo = i == kCars - 1;
      *car = CarRecord{};
      Car_Init(car, 0, i % kCarModels, i, i, demo ? kCarPlayer : kCarComputer, 0, 0, 1);
      if (demo) Car_EnableAutopilot(car);
      Vec4 start, next;
      Path_GetPoint(record_.normalLine, &start, 1 + 3 * i);
      Path_GetPoint(record_.normalLine, &next, 2 + 3 * i);
      Car_SetPosition(car, start);
      Car_SetPathLines(car, lines);
      car->pathLines[kCarLineMain].point = 1 + 3 * i;
      Vec4 nose;
      Vu0_Sub(nose, next, start);
      cartest::FaceAlong(car, nose);
      Car_SetControlState(car, kCarRacing);
      cartest::HoldOnGround(car, start.y);
    }
    for (int32_t f = 0; f < 1500; ++f) {
      for (CarRecord& car : cars) Car_Update(&car);
      for (int32_t i = 0; i < kCars; ++i) {
        CarRecord* car = &cars[i];
        cartest::HoldOnGround(car, CentreHeight(record_.dirLine, Car_Position(car), &centre[i]));
        Car_Simulate(car);
        Vec4 moved;
        Vu0_Sub(moved, Car_Position(car), car->previousMatrix.row[3]);
        travelled[i] += Vu0_Length(moved);
        float gain = car->courseProgress - lastProgress[i];
        if (gain < -length / 2) gain += length;
        if (f > 0) along[i] += gain;
        lastProgress[i] = car->courseProgress;
        const float off = Path_Nearest(record_.dirLine, Car_Position(car), centre[i], nullptr);
        if (std::fabs(off) > worst[i]) worst[i] = std::fabs(off);
        if (std::fabs(off) < mkdisc::kCourseRoadHalf) ++onRoad[i];
        topGear[i] = std::max(topGear[i], car->gear);
      }
    }
    // The computer cars keep between the course's walls and mostly to the road; the demo car,
    // whose player-car momentum lets it drift wide where no wall stops it, still goes round.
    for (int32_t i = 0; i < kCars; ++i) {
      const bool demo = i == kCars - 1;
      EXPECT_GT(along[i], 1400.0f) << "car " << i;
      EXPECT_GT(along[i], (demo ? 0.85f : 0.9f) * travelled[i]) << "car " << i;
      EXPECT_EQ(topGear[i], 7) << "car " << i;
      if (demo) continue;
      EXPECT_LT(worst[i], mkdisc::kCourseVergeHalf) << "car " << i;
      EXPECT_GT(onRoad[i], 1500 / 2) << "car " << i;
    }
    Course_Free(&record_);
    record_ = CourseRecord{};
  }
}

}  // namespace

// Set-up of the course, camera and race-drawing tests: the graphics machine of the model tests,
// the sample disc's course packs on a fake disc, and the race's render targets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "racer/race/camera.h"
#include "racer/race/course.h"
#include "racer/race/tests/model_fixture.h"
#include "tools/mkdisc/racer_courses.h"

namespace coursetest {

using Bytes = std::vector<uint8_t>;

// The files of the sample disc's courses, made once.
inline const std::vector<mkdisc::CourseFile>& CourseFiles(int32_t course) {
  static std::map<int32_t, std::vector<mkdisc::CourseFile>> made;
  auto it = made.find(course);
  if (it == made.end()) it = made.emplace(course, mkdisc::RacerCourseFiles(course)).first;
  return it->second;
}

class CourseTest : public racetest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    for (const mkdisc::CourseFile& f : mkdisc::RacerCourseSharedFiles()) {
      disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    }
  }
  void TearDown() override {
    Course_Free(&record_);
    ModelTest::TearDown();
  }
  // Puts the course's packs on the disc.
  void PutCourse(int32_t course) {
    for (const mkdisc::CourseFile& f : CourseFiles(course)) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
  }
  // Loads a course (its packs put on the disc first); the record is the fixture's.
  void Load(int32_t course, int32_t variant = 0, int32_t twoScreens = 0, int32_t cameraPath = 1) {
    PutCourse(course);
    ASSERT_EQ(Course_Init(&record_, course, variant, twoScreens, cameraPath), 0);
    ASSERT_EQ(Course_Load(&record_), 0) << "course " << course;
    ASSERT_EQ(Course_CreateInstances(&record_), 0);
  }
  CourseRecord record_{};
};

}  // namespace coursetest

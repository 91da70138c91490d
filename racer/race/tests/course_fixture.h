// Set-up of the course, camera and race-drawing tests: the graphics machine of the model tests,
// the sample disc's course packs on a fake disc, and the race's render targets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/dav/object_chain.h"
#include "racer/qdx/qdx.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"
#include "racer/qdx/tests/fake_disc.h"
#include "racer/race/camera.h"
#include "racer/race/course.h"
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

class CourseTest : public rhmtest::RhmGfxTest {
 protected:
  void SetUp() override {
    RhmGfxTest::SetUp();
    platform::SetConsoleEcho(false);
    disc_ = &qdxtest::InstallFakeDisc();
    QdxCore_Init();
    ModelCache_Reset();
    CurrentPack = nullptr;
    RhmState.depthStart = int32_t(0xFFFE75CCu);
    RhmState.depthEnd = 0x1D4294;
    for (int32_t c = 0; c < kCourseCount; ++c) {
      for (const mkdisc::CourseFile& f : CourseFiles(c)) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    }
    mkdisc::DiscTree tree;
    mkdisc::AddRacerCourses(&tree);
    for (const auto& [path, data] : tree.Files()) disc_->files["cdrom0:\\" + path + ";1"] = data;
  }
  void TearDown() override {
    Course_Free(&record_);
    CurPack_Close();
    qdxtest::RemoveFakeDisc();
    RhmGfxTest::TearDown();
  }
  void EndAndRun() {
    ASSERT_EQ(RhmFrame_End(), 0);
    ASSERT_EQ(dav::SendClosed(), 0);
    dav::SwapBuffers();
    dav::WaitDma();
    sceGsSyncPath(0, 0);
    dav::ReleaseSent();
    ASSERT_EQ(dav::OpenFrame(), 0);
  }
  // Loads a course; the record is the fixture's.
  void Load(int32_t course, int32_t variant = 0, int32_t twoScreens = 0, int32_t cameraPath = 1) {
    ASSERT_EQ(Course_Init(&record_, course, variant, twoScreens, cameraPath), 0);
    ASSERT_EQ(Course_Load(&record_), 0) << "course " << course;
    ASSERT_EQ(Course_CreateInstances(&record_), 0);
  }
  static int InUse() { return ee::Mallinfo().uordblks; }

  qdxtest::FakeDisc* disc_ = nullptr;
  CourseRecord record_{};
};

}  // namespace coursetest

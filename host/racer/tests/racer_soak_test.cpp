// The racer left alone on its title, from the boot on the sample disc: one attract race after
// another (each on the next course, with a car drawn at random), each ending when its minute is
// up. Every race is sampled as the race task has been left (its course, cars and layer
// released): from the second race on, every sample repeats the first one's emulated heaps and
// the host process's threads, descriptors, resident memory and heap.
//
// The test runs three races. RACER_SOAK_MINUTES runs that many minutes of emulated time instead
// (scripts/soak), with a line of figures at each race and each emulated minute.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/racer/tests/racer_run_fixture.h"
#include "host/tests/soak_figures.h"
#include "platform/core/machine.h"
#include "platform/dav/heap.h"
#include "racer/core/modectrl.h"
#include "racer/core/settings.h"
#include "racer/core/task.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/model_layer.h"
#include "racer/race/race_state.h"

namespace {

constexpr int kShortRaces = 3;

// The racer's own figures beside the machine's and the host's.
soak::Figures Sample() {
  soak::Figures f;
  soak::AddMachineFigures(&f);
  f.push_back({"dav heap free", long(dav::HeapFree())});
  long textures = 0, models = 0, tasks = 0;
  for (const RhmTexBank& bank : RhmTexMgr.banks) textures += bank.count;
  for (const ModelCacheSlot& slot : ModelCache.slots) models += slot.owner != nullptr;
  for (int32_t state : Tasks.states) tasks += state != kTaskFree;
  f.push_back({"textures", textures});
  f.push_back({"cached models", models});
  f.push_back({"tasks", tasks});
  soak::AddHostFigures(&f);
  return f;
}

int Course() {
  Settings s;
  Settings_Get(&s);
  return s.ints[kSetCourse];
}

struct SoakRun {
  bool long_form = false;
  std::vector<soak::Figures> races;  // one a race, as its task was left
  std::vector<int> courses;          // the course each race ran
  int race_course = -1;              // the course of the race being run
};
SoakRun g_run;
void (*g_leave)() = nullptr;

// The race task's leave, then the sample.
void SampledLeave() {
  g_leave();
  g_run.races.push_back(Sample());
  g_run.courses.push_back(g_run.race_course);
  if (g_run.long_form) {
    std::printf("race %zu (course %d): %s\n", g_run.races.size(), g_run.race_course,
                soak::Line(g_run.races.back()).c_str());
    std::fflush(stdout);
  }
  if (!g_run.long_form && g_run.races.size() == size_t(kShortRaces)) platform::RequestStop(0);
}

void (*g_enter)() = nullptr;
void NotedEnter() {
  g_run.race_course = Course();
  g_enter();
}

// The race task's enter and leave wrapped once the racer is wired.
void WrapRaceTask() {
  g_enter = ModeCtrlLinks.race_enter;
  ModeCtrlLinks.race_enter = NotedEnter;
  g_leave = ModeCtrlLinks.race_leave;
  ModeCtrlLinks.race_leave = SampledLeave;
}

class RacerSoak : public racertest::RacerRun {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // Three minutes of emulated racing, drawn by the software GS, take many minutes here.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    RacerRun::SetUp();
    racertest::AfterWiring = WrapRaceTask;
  }
  void TearDown() override {
    racertest::AfterWiring = nullptr;
    RacerRun::TearDown();
  }
};

TEST_F(RacerSoak, EveryAttractRaceLeavesTheHeapsAndTheHostProcessAtTheFirstRacesLevel) {
  const long minutes = soak::EnvCount("RACER_SOAK_MINUTES", 1, 0);
  g_run = SoakRun{};
  g_run.long_form = minutes > 0;
  // The long form's hour (or what it was given) of fields; the short form stops after its races.
  const int64_t frames = g_run.long_form ? soak::MinuteFields(minutes) : int64_t(kShortRaces + 1) * 5000;
  const int minute_lines = g_run.long_form ? soak::AddMinuteLines(Sample) : -1;
  const platform::RunResult r = Boot(frames, nullptr);
  if (minute_lines >= 0) platform::RemoveHook(minute_lines);
  ASSERT_EQ(r.end, g_run.long_form ? platform::RunEnd::kFrames : platform::RunEnd::kStopped)
      << r.message << "\n" << racertest::LogTail(r, 2000);
  // The long form needs two races to compare (a race takes some 65 seconds).
  ASSERT_GE(g_run.races.size(), size_t(g_run.long_form ? 2 : kShortRaces))
      << "the attract races follow one another" << (g_run.long_form ? " (give more minutes)" : "");
  for (size_t i = 1; i < g_run.courses.size(); ++i)
    EXPECT_EQ(g_run.courses[i], (g_run.courses[i - 1] + 1) % kRaceCourses) << "race " << i + 1 << " runs the next course";
  for (const std::string& d : soak::DeparturesFromFirst(g_run.races, "race")) ADD_FAILURE() << d;
}

}  // namespace

/*
 * Builds a small fake disc beside the temporary card and runs test bodies on the emulated machine
 * with chosen modules loaded from it. SetUp must mount the disc before a run, since RunInMachine
 * loads by disc path; InMachine adds the check that the run returned.
 */
#include "platform/card/tests/card_fixture.h"

#include "platform/card/modules.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"
#include "platform/sif/modules.h"

namespace card_test {

void MachineCardTest::SetUp() {
  CardTest::SetUp();
  card::RegisterModules();
  std::filesystem::create_directories(dir_ / "disc/MODULES");
  for (const char* m : {"DBCMAN", "MC2_S1", "MCMAN", "MCSERV"}) {
    std::ofstream(dir_ / ("disc/MODULES/" + std::string(m) + ".IRX")) << "irx";
  }
  std::ofstream(dir_ / "disc/MODULES/IOPRP280.IMG") << "img";
  std::string error;
  ASSERT_TRUE(disc::Mount(dir_ / "disc", &error)) << error;
}

void MachineCardTest::TearDown() {
  disc::Unmount();
  CardTest::TearDown();
}

void MachineCardTest::InMachine(const std::vector<std::string>& modules, std::function<void()> body) {
  platform::RunResult r = RunInMachine(modules, std::move(body));
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

platform::RunResult MachineCardTest::RunInMachine(const std::vector<std::string>& modules,
                                                  std::function<void()> body) {
  return machinetest::RunOnMachine(
      [&] {
        for (const std::string& m : modules) {
          // "MCMAN" becomes cdrom0:\MODULES\MCMAN.IRX;1, so a name needs a matching file written
          // by SetUp.
          std::string path = "cdrom0:\\MODULES\\" + m + ".IRX;1";
          // A failed assertion leaves only this lambda: the body is skipped, yet the run can still
          // end as returned.
          ASSERT_GE(sceSifLoadModule(path.c_str(), 0, nullptr), 1) << m;
        }
        body();
      },
      {}, "card-test");
}

int MachineCardTest::IopThreadWait(int priority) {
  for (int id = 1; id < 256; ++id) {
    iop::ThreadInfo info;
    if (iop::ReferThreadStatus(id, &info) < 0) continue;
    // Matches the initial priority; the lowest thread id wins when several share it.
    if (info.init_priority == priority) return info.wait_type;
  }
  return iop::kWaitNone;
}

void MachineCardTest::Pass(platform::Ticks ticks) {
  platform::Ticks until = platform::Now() + ticks;
  platform::ScheduleAt(until, [] {}, "card test: time passes");
  while (platform::Now() < until) platform::Spin();
}

}  // namespace card_test

// The racer on the sample disc, from its boot to the title over the attract race: SELECT held on
// pad 0 during the attract race ends the program by starting the launcher with status 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/racer/racer_wiring.h"
#include "host/racer/tests/sample_disc_fixture.h"
#include "platform/core/machine.h"
#include "platform/pad/pad.h"
#include "platform/pad/script.h"
#include "racer/core/sysmain.h"
#include "racer/frontend/myCF_Manager.h"

namespace {

void Entry(int argc, char** argv) {
  RegisterRacerModules();
  WireRacer();
  CheckRacerWiring();
  Sys_Main(argc, argv);
}

class RacerTitleRun : public racertest::SampleDiscTest {
 protected:
  RacerTitleRun() : SampleDiscTest("racer-title-run") {}
  platform::RunResult Boot(const std::string& pads, int64_t frames) {
    pad::Script script;
    std::string error;
    EXPECT_TRUE(pad::Script::Parse(pads, &script, &error)) << error;
    pad::SetScript(script);
    platform::RunConfig config;
    config.echo = false;
    config.frames = frames;
    return platform::Run(config, Entry, "racer", {"1", "2", "3", "4", "5", "6", "0000"});
  }
};

TEST_F(RacerTitleRun, SelectHeldDuringTheAttractRaceStartsTheLauncherWithStatusFive) {
  // The boot logo and the card check take their frames; the attract race is running, under its
  // title, well before frame 900.
  const platform::RunResult r = Boot("900- p0 SELECT\n", 1500);
  ASSERT_EQ(r.end, platform::RunEnd::kExec) << r.message << "\n" << r.log.substr(r.log.size() > 2000 ? r.log.size() - 2000 : 0);
  EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
  ASSERT_EQ(r.exec_args.size(), 8u);
  EXPECT_EQ(r.exec_args[7], "5");
  EXPECT_GT(r.frames, 900);
  EXPECT_LT(r.frames, 910);
}

}  // namespace

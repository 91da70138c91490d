#include "host/demo.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/machine.h"

namespace {

platform::RunResult RunDemo(int64_t frames, const std::vector<std::string>& args) {
  platform::RunConfig c;
  c.echo = false;
  demo::SetFrames(frames);
  return platform::Run(c, demo::DemoMain, "demo", args);
}

int CountLines(const std::string& s, const std::string& prefix) {
  int n = 0;
  for (size_t pos = 0; (pos = s.find("\n" + prefix, pos)) != std::string::npos; ++pos) ++n;
  return n;
}

TEST(DemoTest, TwoRunsGiveTheSameLog) {
  platform::RunResult a = RunDemo(30, {});
  platform::RunResult b = RunDemo(30, {});
  ASSERT_EQ(a.end, platform::RunEnd::kExec) << a.message;
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(CountLines(a.log, "frame "), 30);
}

TEST(DemoTest, EveryFrameShowsTheHandOffAndTheTimer) {
  platform::RunResult r = RunDemo(3, {"1", "2", "3", "4", "5", "6"});
  ASSERT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  // A frame line shows what happened before its vertical blank: one item per earlier frame, and
  // the I/O processor's 4167 us ticks (four a field).
  EXPECT_NE(r.log.find("frame   1: items   0, last   0, sum      0, iop ticks    4, time    16683 us"),
            std::string::npos)
      << r.log;
  EXPECT_NE(r.log.find("frame   3: items   2,"), std::string::npos) << r.log;
  EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
  EXPECT_EQ(r.exec_args,
            (std::vector<std::string>{"cdrom0:\\SCE_DD\\SCE_DD.ELF;1", "1", "2", "3", "4", "5",
                                      "6", "0"}));
}

// The demo without its own frame count, ended by the machine at field `frames`.
platform::RunResult RunDemoUntilField(int64_t frames) {
  platform::RunConfig c;
  c.echo = false;
  c.frames = frames;
  demo::SetFrames(-1);
  return platform::Run(c, demo::DemoMain, "demo", {});
}

TEST(DemoTest, RunsUntilTheMachineStopsIt) {
  platform::RunResult r = RunDemoUntilField(50);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames);
  EXPECT_EQ(r.frames, 50);
  EXPECT_EQ(CountLines(r.log, "frame "), 49);  // the 50th field ends the run before its line
}

// The main thread waits on a word its vertical-blank handler counts, at one spin site, for 28
// minutes of virtual time: each wait ends within a field, so the spin watch never halts it.
TEST(DemoTest, RunsAHundredThousandFramesWithoutAFalseHalt) {
  platform::RunResult r = RunDemoUntilField(100000);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(r.frames, 100000);
  EXPECT_NE(r.log.find("\nframe 99999: items 99998,"), std::string::npos);
}

}  // namespace

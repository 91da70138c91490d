#include "host/platform_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/runner.h"
#include "platform/core/hardware.h"
#include "platform/core/tests/temp_dir.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"

namespace {

// Shows a 640 x 448 frame buffer through read circuit 1 with one known pixel, then waits.
void ShowFrameProgram(int, char**) {
  gs::Gs& g = gs::Get();
  g.memory().WritePixel(gs::kPSMCT32, 0, 10, 3, 2, 0x80336699);
  g.WritePrivileged(gs::kPMODE, gs::MakePmode(true, false, 0, 0, 0, 0xff));
  g.WritePrivileged(gs::kDISPFB1, gs::MakeDispfb(0, 10, gs::kPSMCT32, 0, 0));
  g.WritePrivileged(gs::kDISPLAY1, gs::MakeDisplay(0, 0, 3, 0, 2559, 447));
  for (;;) platform::Spin();
}

// A run draws with the threads the option asks for.
TEST(PlatformOptionsTest, TheRunDrawsWithTheOptionsThreads) {
  host::RegisterPlatformOptions();
  std::vector<std::string> words = {"test", "--frames", "2", "--quiet", "--draw-threads", "3"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  ASSERT_EQ(host::RunMain(int(argv.size()), argv.data(), "test", ShowFrameProgram), host::kExitOk);
  EXPECT_EQ(gs::DrawThreads(), 3);
  gs::SetDrawThreads(1);
}

TEST(PlatformOptionsTest, ShotsAndHashLogFollowTheFrames) {
  namespace fs = std::filesystem;
  platform_test::TempDir temp("platform-options");
  ASSERT_FALSE(temp.path().empty());
  fs::path dir = fs::path(temp.path()) / "shots";
  std::string hashes = (dir / "hashes.txt").string();
  host::RegisterPlatformOptions();
  std::vector<std::string> words = {"test",       "--frames", "3",      "--quiet",
                                    "--shots",    dir.string(), "--shot-frames", "2",
                                    "--hash-log", hashes};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  ASSERT_EQ(host::RunMain(int(argv.size()), argv.data(), "test", ShowFrameProgram), host::kExitOk);

  EXPECT_FALSE(fs::exists(host::ShotPath(dir.string(), 1)));
  gs::Image shot;
  ASSERT_TRUE(gs::ReadPng(host::ShotPath(dir.string(), 2), shot));
  ASSERT_GT(shot.width, 3);
  ASSERT_GT(shot.height, 4);
  // Red 0x99, green 0x66, blue 0x33 at (3, 2) of the frame buffer.
  std::ifstream log(hashes);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 2), "1 ");
  EXPECT_EQ(lines[1].substr(2), lines[2].substr(2));  // the same picture, the same hash
}

// The option first, then the environment, then the host's cores: one a core beyond the first,
// from one up to four.
// A run's outputs end with it: a later run in the same process without the options writes
// no more screenshots into the first run's directory.
TEST(PlatformOptionsTest, ARunsOutputsEndWithTheRun) {
  namespace fs = std::filesystem;
  platform_test::TempDir temp("platform-options");
  ASSERT_FALSE(temp.path().empty());
  const std::string dir = (fs::path(temp.path()) / "shots").string();
  host::RegisterPlatformOptions();
  auto run = [](std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    return host::RunMain(int(argv.size()), argv.data(), "test", ShowFrameProgram);
  };
  ASSERT_EQ(run({"test", "--frames", "2", "--quiet", "--shots", dir}), host::kExitOk);
  ASSERT_TRUE(fs::exists(host::ShotPath(dir, 2)));
  ASSERT_EQ(run({"test", "--frames", "4", "--quiet"}), host::kExitOk);
  EXPECT_FALSE(fs::exists(host::ShotPath(dir, 3)));
  EXPECT_FALSE(fs::exists(host::ShotPath(dir, 4)));
}

TEST(PlatformOptionsTest, DrawThreadsComeFromTheOptionTheEnvironmentOrTheCores) {
  struct Case {
    int option;
    const char* env;
    unsigned cores;
    int threads;
  } cases[] = {
      {0, nullptr, 0, 1},   {0, nullptr, 1, 1}, {0, nullptr, 2, 1},  {0, nullptr, 3, 2},
      {0, nullptr, 5, 4},   {0, nullptr, 64, 4}, {0, "", 8, 4},      {0, "6", 2, 6},
      {0, "0", 8, 1},       {0, "999", 8, 64},   {3, "6", 8, 3},     {1, nullptr, 64, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::DrawThreadsFor(c.option, c.env, c.cores), c.threads)
        << c.option << " " << (c.env ? c.env : "(unset)") << " " << c.cores;
}

}  // namespace

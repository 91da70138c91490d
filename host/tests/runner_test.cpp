/*
 * Checks how command-line words become a stored configuration, and how the outcome of a run
 * becomes an exit status. The parsing tests go through a helper that returns the parser's result,
 * flags, options and error text together. The run tests hand a small entry function to the real
 * main routine and compare only the status it returns. Both helpers put a program name in front,
 * so each test lists just the words a user would type after it.
 */
#include "host/runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/halt.h"

namespace {

// Holds what one parse produced: `ok` is the parser's return value, and the other members are
// filled through the pointers passed to it.
struct Parsed {
  bool ok;
  bool help;
  host::Options options;
  std::string error;
};

// Takes the words by value because argv needs writable `char*`. The pointers refer into `args`, so
// the program name must be inserted before they are collected: a later insertion could move the
// strings.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The braces zero the two flags, so `help` reads false when the parser does not set it.
  Parsed p{};
  p.ok = host::ParseOptions(int(argv.size()), argv.data(), &p.options, &p.help, &p.error);
  return p;
}

TEST(RunnerOptionsTest, EveryOptionIsStored) {
  Parsed p = Parse({"--disc", "d.iso", "--card", "card", "--pads", "p.txt", "--frames", "120",
                    "--shots", "shots", "--shot-frames", "1,60,120", "--hash-log", "h.txt",
                    "--wav", "out.wav", "--log", "log.txt", "--real-time", "--window", "--pal",
                    "--quiet", "--watchdog", "2.5", "--record-pads", "rec.txt", "--keys", "keys.txt",
                    "--draw-threads", "3", "--", "1", "--frames", "x"});
  ASSERT_TRUE(p.ok) << p.error;
  const host::Options& o = p.options;
  EXPECT_EQ(o.disc, "d.iso");
  EXPECT_EQ(o.card, "card");
  EXPECT_EQ(o.pads, "p.txt");
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.shots, "shots");
  EXPECT_EQ(o.shot_frames, (std::vector<int64_t>{1, 60, 120}));
  EXPECT_EQ(o.hash_log, "h.txt");
  EXPECT_EQ(o.wav, "out.wav");
  EXPECT_EQ(o.log, "log.txt");
  EXPECT_EQ(o.record_pads, "rec.txt");
  EXPECT_EQ(o.keys, "keys.txt");
  EXPECT_TRUE(o.real_time && o.window && o.pal && o.quiet);
  EXPECT_DOUBLE_EQ(o.watchdog, 2.5);
  EXPECT_EQ(o.draw_threads, 3);
  // Everything after -- belongs to the program, options included.
  EXPECT_EQ(o.args, (std::vector<std::string>{"1", "--frames", "x"}));
  platform::RunConfig c = host::ConfigFor(o);
  EXPECT_EQ(c.frames, 120);
  // `echo` is the inverse of `--quiet`, hence the negation.
  EXPECT_TRUE(c.pal && c.real_time && !c.echo);
  // A window paces the run against the wall clock.
  host::Options window;
  // `real_time` is left at its default here, so the next check shows the window setting alone
  // turning pacing on.
  window.window = true;
  EXPECT_TRUE(host::ConfigFor(window).real_time);
}

TEST(RunnerOptionsTest, DefaultsRunUntilTheProgramEnds) {
  Parsed p = Parse({"--frames", "until-exit"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.frames, -1);
  EXPECT_TRUE(p.options.args.empty());
  EXPECT_TRUE(Parse({"--help"}).help);
}

// Messages are compared whole, so a wording change must be made here too. The `1,,2` case also
// gives `--shots`, which keeps the missing-directory error out of the way; 0 and 65 sit just
// outside the accepted 1 to 64.
TEST(RunnerOptionsTest, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--disc"}, "option --disc needs a value"},
      {{"--disc", ""}, "option --disc needs a non-empty value"},
      {{"--frames", "0"}, "--frames takes a positive number or 'until-exit', not '0'"},
      {{"--frames", "12x"}, "--frames takes a positive number or 'until-exit', not '12x'"},
      {{"--frames", "-3"}, "--frames takes a positive number or 'until-exit', not '-3'"},
      {{"--watchdog", "0"}, "--watchdog takes a positive number of seconds, not '0'"},
      {{"--watchdog", "nan"}, "--watchdog takes a positive number of seconds, not 'nan'"},
      {{"--shots", "s", "--shot-frames", "1,,2"},
       "--shot-frames takes positive frame numbers separated by commas, not '1,,2'"},
      {{"--shot-frames", "3"}, "--shot-frames needs --shots DIR"},
      {{"--keys", "k.txt"}, "--keys needs --window"},
      {{"--draw-threads", "0"}, "--draw-threads takes a number from 1 to 64, not '0'"},
      {{"--draw-threads", "65"}, "--draw-threads takes a number from 1 to 64, not '65'"},
      {{"--draw-threads", "two"}, "--draw-threads takes a number from 1 to 64, not 'two'"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(p.error, c.error);
  }
}

// `entry` is a plain function pointer, so only lambdas without captures can be passed.
int RunMainWith(std::vector<std::string> args, void (*entry)(int, char**)) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return host::RunMain(int(argv.size()), argv.data(), "prog", entry);
}

std::vector<std::string> g_seen;

// `returns` would end with `kExitOk` if it ran, so the `--nope` case shows that a bad option
// decides the status instead.
TEST(RunnerMainTest, ExitStatusesSayHowTheRunEnded) {
  auto halts = [](int, char**) { platform::Halt("stop"); };
  auto returns = [](int, char**) {};
  EXPECT_EQ(RunMainWith({"--nope"}, returns), host::kExitBadOptions);
  EXPECT_EQ(RunMainWith({"--help"}, returns), host::kExitOk);
  EXPECT_EQ(RunMainWith({"--quiet"}, halts), host::kExitHalted);
  EXPECT_EQ(RunMainWith({"--quiet"}, returns), host::kExitOk);
}

TEST(RunnerMainTest, SetupsSeeTheOptionsAndCanRefuse) {
  std::string seen_disc;
  bool refuse = false;
  // The callback reads `refuse` by reference, so one registration serves both the accepting and
  // the refusing run.
  host::RegisterSetup("disc", [&](const host::Options& o, std::string* why) {
    seen_disc = o.disc;
    if (refuse) *why = "no such disc";
    return !refuse;
  });
  auto returns = [](int, char**) {};
  EXPECT_EQ(RunMainWith({"--quiet", "--disc", "x.iso"}, returns), host::kExitOk);
  EXPECT_EQ(seen_disc, "x.iso");
  refuse = true;
  EXPECT_EQ(RunMainWith({"--quiet"}, returns), host::kExitSetupFailed);
  refuse = false;
}

}  // namespace

// The launcher interface: number parsing, the argument counts that read or keep the numbers,
// and the return to the launcher with the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "shooter/core/launcher.h"

namespace {

struct NumberCase {
  const char* text;
  uint16_t value;
};

TEST(LauncherNumber, FoldsDigitsIn16Bits) {
  const NumberCase cases[] = {
      {"0", 0},         {"", 0},         {"7", 7},           {"65535", 65535},
      {"65536", 0},     {"65537", 1},    {"131071", 65535},  {"00042", 42},
      // Non-digits fold in as they stand: 'A' - '0' = 17, '-' - '0' = -3.
      {"A", 17},        {"1A", 27},      {"-", uint16_t(-3)}, {"1-", 7},
  };
  for (const NumberCase& c : cases) {
    uint16_t out = 0xbeef;
    ParseLauncherNumber(c.text, &out);
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
  }
}

struct ArgsCase {
  std::vector<std::string> args;  // argv[0] first
  bool read;
};

TEST(LauncherArgs, ReadsSixNumbersFromSevenArguments) {
  const ArgsCase cases[] = {
      {{"game"}, false},
      {{"game", "1", "2", "3", "4", "5"}, false},
      {{"game", "1", "2", "3", "4", "5", "6"}, true},
      {{"game", "1", "2", "3", "4", "5", "6", "0"}, true},
      {{"game", "1", "2", "3", "4", "5", "6", "0", "extra"}, true},
  };
  for (const ArgsCase& c : cases) {
    std::vector<std::string> strings = c.args;
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    uint16_t n[6] = {101, 102, 103, 104, 105, 106};
    ReadLauncherArgs(int(strings.size()), argv.data(), &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(n[i], c.read ? i + 1 : 101 + i) << "argc " << strings.size() << " number " << i;
    }
    EXPECT_EQ(LauncherArgc(), int(strings.size()));
    EXPECT_EQ(LauncherArgv(), argv.data());
  }
}

// ---- The return to the launcher, in a run of the machine -------------------------------------

uint64_t g_pmode = 0, g_bgcolor = 0;

void ExitEntry(int argc, char** argv) {
  uint16_t n[6] = {};
  ReadLauncherArgs(argc, argv, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  gs::Get().WritePrivileged(gs::kPMODE, 0x66);
  gs::Get().WritePrivileged(gs::kBGCOLOR, 0x123456);
  ExitToLauncher(5);
}

platform::RunResult RunExit(const std::vector<std::string>& args) {
  platform::RunConfig config;
  config.echo = false;
  int hook = platform::AddEndHook([](const platform::RunResult&) {
    g_pmode = gs::Get().ReadPrivileged(gs::kPMODE);
    g_bgcolor = gs::Get().ReadPrivileged(gs::kBGCOLOR);
  });
  platform::RunResult r = platform::Run(config, ExitEntry, "cdrom0:\\GAME.ELF;1", args);
  platform::RemoveHook(hook);
  return r;
}

struct ExitCase {
  std::vector<std::string> args;  // after argv[0]
  std::vector<std::string> expect;  // the launcher's arguments after argv[0]
};

TEST(LauncherExit, StartsTheLauncherWithTheStatusInTheEighthArgument) {
  const ExitCase cases[] = {
      // Eight arguments: the status goes into argv[7].
      {{"1", "2", "3", "4", "5", "0", "0"}, {"1", "2", "3", "4", "5", "0", "5"}},
      // A longer buffer holds the text with its terminator.
      {{"1", "2", "3", "4", "5", "0", "xxxx"}, {"1", "2", "3", "4", "5", "0", "5"}},
      // An empty buffer cannot hold it: argv[7] names the module's own text instead.
      {{"1", "2", "3", "4", "5", "0", ""}, {"1", "2", "3", "4", "5", "0", "5"}},
      // Fewer than eight arguments leave no slot: nothing is written.
      {{"1", "2", "3", "4", "5", "0"}, {"1", "2", "3", "4", "5", "0"}},
      {{}, {}},
  };
  for (const ExitCase& c : cases) {
    platform::RunResult r = RunExit(c.args);
    ASSERT_EQ(r.end, platform::RunEnd::kExec) << r.message;
    EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
    ASSERT_EQ(r.exec_args.size(), c.expect.size() + 1);
    EXPECT_EQ(r.exec_args[0], "cdrom0:\\GAME.ELF;1");
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(r.exec_args[i + 1], c.expect[i]) << i;
    EXPECT_EQ(g_pmode, 0u);
    EXPECT_EQ(g_bgcolor, 0u);
  }
}

}  // namespace

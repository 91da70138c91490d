// The executables as a user meets them: outputs that cannot be written and options a program
// does not act on end with status 4 and the reason on standard error; Ctrl-C and SIGTERM end a
// run with its WAV, frame-hash log and log complete.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `dir`. `watch` sees standard output as it grows (with the
// child's id) until it returns true.
Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir,
               const std::function<bool(pid_t, const std::string&)>& watch = {}) {
  Ran ran;
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return ran;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  bool watching = static_cast<bool>(watch);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&ran.out, &ran.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(buf, size_t(n));
      if (i == 0 && watching && watch(pid, ran.out)) watching = false;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
  return v;
}

TEST(ProgramOutputsTest, WhatCannotBeWrittenOrActedOnEndsWithStatusFourAndSaysWhy) {
  struct Case {
    const char* program;
    std::vector<std::string> args;  // "@" begins a path in the test's directory
    const char* says;
  } cases[] = {
      {DEMO_PATH, {"--wav", "@missing/mix.wav"}, "demo: platform: cannot write the WAV @missing/mix.wav"},
      {DEMO_PATH, {"--log", "@missing/run.log"}, "demo: cannot write the log @missing/run.log"},
      {DEMO_PATH, {"--hash-log", "@missing/h.txt"}, "demo: platform: cannot write the frame-hash log"},
      {DEMO_PATH, {"--card", "@plain-file"}, "demo: platform: cannot use the card directory @plain-file"},
      {DEMO_PATH, {"--card", "@plain-file/card0"}, "demo: platform: cannot use the card directory"},
      // frame 2's picture has a directory in its place: the run goes on and ends with status 4.
      {DEMO_PATH, {"--shots", "@shots"}, "demo: shots: cannot write @shots/frame-000002.png"},
      {DEMO_PATH, {"--record-pads", "@missing/pads.txt"},
       "demo: platform: cannot write the pad recording @missing/pads.txt"},
      {DEMO_PATH, {"--window", "--keys", "@bad-keys"},
       "demo: platform: @bad-keys: key map line 2: unknown key 'Nope'"},
      {TAV_SCENE_PATH, {"--", "@missing/scene.png"}, "tav_scene: cannot write @missing/scene.png"},
      {TAV_SCENE_PATH, {"--frames", "5"}, "tav_scene: scene: --frames is not acted on"},
      {TAV_SCENE_PATH, {"--shots", "@scene-shots"}, "tav_scene: scene: --shots is not acted on"},
      {TAV_SCENE_PATH, {"--hash-log", "@scene.hash"}, "tav_scene: scene: --hash-log is not acted on"},
  };
  for (const Case& c : cases) {
    platform_test::TempDir dir("program-outputs");
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir / "plain-file") << "not a directory";
    std::ofstream(dir / "bad-keys") << "x p0 CROSS\nNope p0 CROSS\n";
    fs::create_directories(dir / "shots/frame-000002.png");
    auto place = [&](std::string text) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path() + "/");
      return text;
    };
    std::vector<std::string> args{"--quiet"};
    for (const std::string& a : c.args) args.push_back(place(a));
    Ran ran = RunProgram(c.program, args, dir.path());
    std::string says = place(c.says);
    EXPECT_EQ(ran.status, 4) << says << "\n" << ran.err;
    EXPECT_NE(ran.err.find(says), std::string::npos) << says << "\n" << ran.err;
    EXPECT_EQ(ran.out.find(says), std::string::npos) << ran.out;
    // An option the scene refuses leaves no file behind.
    EXPECT_FALSE(fs::exists(dir / "scene-shots"));
    EXPECT_FALSE(fs::exists(dir / "scene.hash"));
  }
}

// Without a display or an audio device a windowed run says so in one line each and goes on; its
// pad input is written as a script. A display named that no server holds is no display either
// (SDL's stand-in driver, which shows nothing, is not taken for one).
TEST(ProgramWindowTest, WithoutADisplayOrSoundTheRunGoesOnAndRecordsThePads) {
  std::string display = ::getenv("DISPLAY") ? ::getenv("DISPLAY") : "";
  for (const char* named : {"", ":987"}) {
    SCOPED_TRACE(std::string("DISPLAY=") + named);
    platform_test::TempDir dir("program-window");
    ASSERT_FALSE(dir.path().empty());
    // (Where the display is tried, SDL keeps the D-Bus connection it opened until the process
    // ends, which the leak check would take for a leak: the run without a display checks it.)
    if (*named) {
      ::setenv("DISPLAY", named, 1);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_AUDIODRIVER", "none-such", 1);
    Ran ran = RunProgram(DEMO_PATH,
                         {"--quiet", "--window", "--frames", "5", "--record-pads", dir / "pads.txt"},
                         dir.path());
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("window: no display ("), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("); running without a window\n"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("window: no audio ("), std::string::npos) << ran.err;
    EXPECT_NE(ran.out.find("run: 5 frames"), std::string::npos) << ran.out;
    std::ifstream in(dir / "pads.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# pad input recorded from a run, frames 0-5\n0 p0 connect dualshock2\n");
  }
  if (display.empty())
    ::unsetenv("DISPLAY");
  else
    ::setenv("DISPLAY", display.c_str(), 1);
}

// The demo runs until a signal stops it, once it has shown twenty frames on standard output.
TEST(ProgramStopTest, CtrlCAndSigtermEndTheRunWithItsOutputsComplete) {
  for (int signal : {SIGINT, SIGTERM}) {
    platform_test::TempDir dir("program-stop");
    ASSERT_FALSE(dir.path().empty());
    Ran ran = RunProgram(DEMO_PATH,
                         {"--frames", "100000000", "--wav", "mix.wav", "--hash-log", "hashes.txt",
                          "--log", "run.log"},
                         dir.path(), [signal](pid_t pid, const std::string& out) {
                           if (out.find("frame  20:") == std::string::npos) return false;
                           ::kill(pid, signal);
                           return true;
                         });
    EXPECT_EQ(ran.status, 128 + signal) << ran.err;
    const std::string stopped = signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM";
    size_t summary = ran.out.rfind("run: ");
    ASSERT_NE(summary, std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find(stopped, summary), std::string::npos) << ran.out.substr(summary);
    long long frames = std::stoll(ran.out.substr(summary + 5));
    EXPECT_GT(frames, 20);

    // The log is the console the run echoed, every line complete.
    std::string log = ReadFile(dir / "run.log");
    EXPECT_EQ(log, ran.out.substr(0, summary));
    EXPECT_EQ(log.back(), '\n');

    // One line a field, from 1 to the last.
    std::istringstream hashes(ReadFile(dir / "hashes.txt"));
    long long field = 0;
    for (std::string line; std::getline(hashes, line);) {
      ++field;
      ASSERT_EQ(line.size(), std::to_string(field).size() + 17) << line;
      EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(field));
      EXPECT_EQ(line.find_first_not_of("0123456789abcdef", line.find(' ') + 1), std::string::npos) << line;
    }
    EXPECT_EQ(field, frames);

    // A WAV whose sizes match the file: 48 kHz stereo samples up to the end of the run.
    std::string wav = ReadFile(dir / "mix.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Word(wav, 4), wav.size() - 8);
    EXPECT_EQ(Word(wav, 40), wav.size() - 44);
    // At least the fields that ran: 48000 / 59.94 samples of 4 bytes a field.
    EXPECT_GE(wav.size() - 44, uint64_t(frames) * 800 * 4);
  }
}

}  // namespace

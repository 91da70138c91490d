// The real window under a virtual X server: what it shows, read back from the window, is the
// headless frame, and a windowed run's frames hash as a headless run's. Skipped where no Xvfb
// is installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/window/play.h"
#include "host/window/tests/pad_picture.h"
#include "platform/core/machine.h"
#include "platform/gs/display.h"
#include "platform/system/console.h"

// The X, D-Bus and GL libraries that SDL's window opens keep blocks until the process ends,
// with stacks that cannot be followed; the play tests check the same frontend for leaks without
// a display.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// An X server of our own for the test: Xvfb on the first free display, which it names through
// -displayfd.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the number and its newline apart, and quits when the second write finds the
    // pipe closed: the pipe is read to the newline (or to its end, should Xvfb fail).
    std::string number;
    char c = 0;
    while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (c == '\n' && !number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AssembleConsole();
    if (!x_.display().empty()) {
      ::setenv("DISPLAY", x_.display().c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
  }
  void TearDown() override {
    if (hook_ >= 0) platform::RemoveHook(hook_);
    window::StopPlay();
  }

  // Runs the pad picture for `frames` frames; `each` sees every field after the window.
  void Run(int frames, std::function<void(int64_t)> each) {
    hook_ = platform::AddFrameHook(std::move(each));
    windowtest::SetPictureFrames(frames);
    platform::RunConfig config;
    config.echo = false;
    platform::RunResult r = platform::Run(config, windowtest::PadPicture, "pad_picture", {});
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    platform::RemoveHook(hook_);
    hook_ = -1;
  }

  VirtualDisplay x_;
  int hook_ = -1;
};

TEST_F(WindowTest, TheWindowShowsTheHeadlessFrameAndTheHashesAgree) {
  if (x_.display().empty()) GTEST_SKIP() << "no Xvfb on this machine";
  // (Frames enough for the window to take its size on a busy machine, drawing fast as it does.)
  constexpr int kFrames = 120;
  std::vector<uint64_t> headless, windowed;
  gs::Image last;
  Run(kFrames, [&](int64_t) {
    gs::ReadDisplay(last);
    headless.push_back(gs::HashImage(last));
  });

  window::PlaySettings settings;
  settings.controllers = false;
  std::string error;
  ASSERT_TRUE(window::StartPlay(settings, &error)) << error;
  ASSERT_NE(window::PlayFrontend(), nullptr);
  gs::Image shown, picture;
  window::Rect where;
  bool read = false;
  std::string seen = "nothing";  // what the last read-back gave, for the failure's message
  // Once the window has taken the picture's size (twice the lines), reads it back.
  auto read_window = [&] {
    if (read) return;
    gs::Image image;
    const bool got = window::PlayFrontend()->ReadWindow(&image, &where);
    seen = got ? "a window of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     " with the picture at " + std::to_string(where.w) + " x " + std::to_string(where.h)
               : "no read-back";
    if (got && where.h == 2 * picture.height && image.width == where.w && image.height == where.h) {
      shown = image;
      last = picture;
      read = true;
    }
  };
  Run(kFrames, [&](int64_t) {
    gs::ReadDisplay(picture);
    windowed.push_back(gs::HashImage(picture));
    read_window();
  });
  EXPECT_EQ(windowed, headless);
  ASSERT_TRUE(read) << "the window never showed the picture at twice its size (last: " << seen << ")";
  ASSERT_EQ(where, (window::Rect{0, 0, 1280, 960}));
  // Every pixel of the picture fills two by two pixels of the window.
  int wrong = 0;
  for (int y = 0; y < last.height; ++y)
    for (int x = 0; x < last.width; ++x)
      for (int k = 0; k < 4; ++k)
        wrong += shown.Pixel(2 * x + (k & 1), 2 * y + (k >> 1)) != last.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
}

}  // namespace

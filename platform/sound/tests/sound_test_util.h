// Helpers of the sound tests: a run of the machine whose body runs on an I/O processor thread,
// and a capture of the sound processor's mix.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/machine.h"

namespace sound_test {

// Boots the machine, runs `body` on an I/O processor thread of priority 40 and returns when it
// has returned (or the run ended another way). The debug console is not echoed.
platform::RunResult RunOnIop(std::function<void()> body);

// Boots the machine and runs `body` on the main CPU's main thread.
platform::RunResult RunOnEe(std::function<void()> body);
// On the main CPU: waits for the next vertical-blank start.
void WaitFrame();

// Starts an I/O processor thread running `body`; returns its id.
int StartIopThread(std::function<void()> body, int priority);

// The mix the sound processor produced since Capture::Start, one vector per side.
struct Capture {
  std::vector<int16_t> left, right;
  uint64_t first = 0;  // sample index of left[0]
  void Start();
  void Stop();
  // Index in `left` of the first sample after virtual time t.
  size_t IndexAfter(int64_t t) const;
};

// Waits (in virtual time) `usec` microseconds on the calling I/O processor thread.
void Wait(uint32_t usec);

}  // namespace sound_test

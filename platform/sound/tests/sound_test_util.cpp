/*
 * Runs a test body on the main CPU or on an I/O processor thread of the simulated machine, and
 * records the sound output as left and right samples that can be looked up by machine time.
 */
#include "platform/sound/tests/sound_test_util.h"

#include <memory>

#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/spu/spu.h"

namespace sound_test {
namespace {

bool g_done = false;

void Trampoline(void* arg) {
  auto* fn = static_cast<std::function<void()>*>(arg);
  (*fn)();
  delete fn;
}

}  // namespace

platform::RunResult RunOnEe(std::function<void()> body) {
  return machinetest::RunOnMachine(std::move(body), {}, "sound-test");
}

void WaitFrame() { machinetest::WaitFrame(); }

int StartIopThread(std::function<void()> body, int priority) {
  iop::ThreadParam p;
  p.thread = Trampoline;
  p.priority = priority;
  p.stacksize = 0x800;
  int id = iop::CreateThread(p);
  // The body moves to the heap because the thread may outlive this call; Trampoline deletes it
  // once it has run.
  if (id > 0) iop::StartThread(id, new std::function<void()>(std::move(body)));
  return id;
}

platform::RunResult RunOnIop(std::function<void()> body) {
  // Cleared for each run, or the main CPU's loop would end at once after an earlier test.
  g_done = false;
  return machinetest::RunOnMachine(
      [&body] {
        StartIopThread([&body] {
          body();
          g_done = true;
        }, 40);
        while (!g_done) platform::Spin();
      },
      {}, "sound-test");
}

void Capture::Start() {
  left.clear();
  right.clear();
  spu::Sync();
  // The number of the next sample to come, stored at index 0.
  first = uint64_t(platform::Now()) / uint64_t(spu::kTicksPerSample) + 1;
  spu::SetOutputSink([this](const int16_t* s, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
      left.push_back(s[2 * i]);
      right.push_back(s[2 * i + 1]);
    }
  });
}

void Capture::Stop() {
  spu::Sync();
  spu::SetOutputSink({});
}

size_t Capture::IndexAfter(int64_t t) const {
  // Counted as in Start, so a time before the capture gives 0.
  uint64_t n = uint64_t(t) / uint64_t(spu::kTicksPerSample) + 1;
  return n > first ? size_t(n - first) : 0;
}

void Wait(uint32_t usec) { iop::DelayThread(usec); }

}  // namespace sound_test

/*
 * Runs a small program that exercises both processors, then hands over to the launcher. On the
 * main processor, each vertical blank wakes a producer, which passes one random number to a
 * consumer. On the I/O processor, a hardware timer releases a counting thread. The main thread
 * prints the shared counters once per blank seen, and after the last frame replaces itself with
 * the launcher.
 */
#include "host/demo.h"

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/crt.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/kernel.h"

namespace demo {
namespace {

const char kLauncher[] = "cdrom0:\\SCE_DD\\SCE_DD.ELF;1";
// Four ticks make 16668 us, about one 60 Hz field, so the tick count grows by about four per frame
// line.
constexpr uint32_t kTickMicroseconds = 4167;

int64_t g_frames = 10;

// Written by the handler and the threads, read by the main thread's frame line.
volatile int g_vblanks = 0;
int g_producer = 0;
int g_handoff = 0;
int g_item = 0;
int g_items = 0;
int g_sum = 0;
int g_iop_sema = 0;
int g_iop_ticks = 0;

int VBlankStart(int /*cause*/, void* /*arg*/) {
  g_vblanks = g_vblanks + 1;
  ee::iWakeupThread(g_producer);
  return 1;
}

// Priority 20: woken once a frame, makes one item and hands it over.
void Producer(void*) {
  for (;;) {
    ee::SleepThread();
    // One slot is enough because the consumer has the more urgent priority and reads it before the
    // producer runs again.
    g_item = ee::Rand() % 1000;
    ee::SignalSema(g_handoff);
  }
}

// Priority 10: takes each item as soon as it is handed over.
void Consumer(void*) {
  for (;;) {
    ee::WaitSema(g_handoff);
    g_items++;
    g_sum += g_item;
  }
}

uint32_t Tick(void* /*common*/) {
  iop::iSignalSema(g_iop_sema);
  // The returned count sets the next interval, so the timer keeps firing.
  return iop::USecToSysClock(kTickMicroseconds);
}

// On the I/O processor: counts the timer's ticks.
void IopTicker(void*) {
  for (;;) {
    iop::WaitSema(g_iop_sema);
    g_iop_ticks++;
  }
}

int EeThread(void (*entry)(void*), int priority, const char* name) {
  ee::ThreadParam p;
  p.entry = entry;
  p.initial_priority = priority;
  p.stack_size = 0x4000;
  p.name = name;
  return ee::CreateThread(p);
}

}  // namespace

void SetFrames(int64_t frames) { g_frames = frames; }

void DemoMain(int argc, char** argv) {
  g_vblanks = 0;
  g_item = g_items = g_sum = g_iop_ticks = 0;
  ee::Srand(1);
  platform::Printf("demo: started with %d launcher arguments\n", argc - 1);

  ee::SemaParam sp;
  sp.init_count = 0;
  sp.max_count = 1;
  g_handoff = ee::CreateSema(sp);
  g_producer = EeThread(Producer, 20, "producer");
  ee::StartThread(g_producer, nullptr);
  ee::StartThread(EeThread(Consumer, 10, "consumer"), nullptr);

  iop::SemaParam isp;
  isp.initial = 0;
  isp.max = 8;
  g_iop_sema = iop::CreateSema(isp);
  iop::ThreadParam tp;
  tp.thread = IopTicker;
  tp.priority = 40;
  iop::StartThread(iop::CreateThread(tp), nullptr);
  int timer = iop::AllocHardTimer(iop::TC_SYSCLOCK, 32, 1);
  iop::SetTimerHandler(timer, iop::USecToSysClock(kTickMicroseconds), Tick, nullptr);
  iop::StartHardTimer(timer);

  // Installed last, since the handler wakes g_producer, which must already hold a thread id.
  ee::AddIntcHandler(ee::kIntcVBlankStart, VBlankStart, nullptr);
  ee::EnableIntc(ee::kIntcVBlankStart);

  // A negative count loops forever and never reaches the launcher; zero goes straight to it.
  for (int frame = 1; g_frames < 0 || frame <= g_frames; ++frame) {
    int seen = g_vblanks;
    while (g_vblanks == seen) platform::Spin();
    platform::Printf("frame %3d: items %3d, last %3d, sum %6d, iop ticks %4d, time %8lld us\n",
                     frame, g_items, g_item, g_sum, g_iop_ticks,
                     (long long)(platform::Now() / platform::kTicksPerMicrosecond));
  }

  std::vector<std::string> args{kLauncher};
  // With argc 3, this gives argv[1], argv[2] and four "0" strings.
  for (int i = 1; i <= 6; ++i) args.push_back(i < argc ? argv[i] : "0");
  args.push_back("0");  // exit status
  std::vector<char*> out;
  // Pointers are taken only once args is complete, as growing it could move the strings.
  for (std::string& a : args) out.push_back(a.data());
  platform::Printf("demo: starting the launcher\n");
  ee::LoadExecPS2(kLauncher, int(out.size()), out.data());
}

}  // namespace demo

// The two kernels and the machine, run by booting small programs in-process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

namespace {

std::string g_trace;
// Joins entries with single spaces, so a test can compare the whole order of events with one
// string. No lock is needed, because one emulated thread runs at a time.
void Note(const std::string& s) {
  if (!g_trace.empty()) g_trace += ' ';
  g_trace += s;
}

platform::RunConfig Quiet() {
  platform::RunConfig c;
  c.echo = false;
  return c;
}

// Clears the trace but none of the other globals, so a test that uses g_a, g_b or a counter sets
// it before the call. The program sees one argument, its name.
platform::RunResult Boot(void (*entry)(int, char**), platform::RunConfig config = Quiet()) {
  g_trace.clear();
  return platform::Run(config, entry, "test", {});
}

// Creates a dormant thread; it runs after StartThread. Lower numbers go first, and the main thread
// has priority 1, so 0 preempts it and 5 does not.
int EeThread(void (*entry)(void*), int priority, const char* name = "worker") {
  ee::ThreadParam p;
  p.entry = entry;
  p.initial_priority = priority;
  p.name = name;
  return ee::CreateThread(p);
}

int IopThread(void (*entry)(void*), int priority) {
  iop::ThreadParam p;
  p.thread = entry;
  p.priority = priority;
  return iop::CreateThread(p);
}

int g_a = 0, g_b = 0, g_sema = 0;

// ---- Preemption -------------------------------------------------------------------------------

void WakeupWorker(void*) {
  Note("B1");
  ee::SleepThread();
  Note("B2");
}

void WakeupMain(int, char**) {
  int high = EeThread(WakeupWorker, 0);
  int low = EeThread([](void*) { Note("L"); }, 5);
  ee::StartThread(low, nullptr);  // lower: waits for the main thread to wait
  ee::StartThread(high, nullptr);  // higher: runs at once, then sleeps
  Note("M1");
  ee::WakeupThread(high);  // runs at once again
  Note("M2");
  ee::SleepThread();  // never woken: only the low thread runs, then time passes
}

TEST(EeKernelTest, AHigherThreadMadeReadyRunsAtOnce) {
  platform::RunConfig c = Quiet();
  // The main thread sleeps for ever, so the frame limit ends the run.
  c.frames = 2;
  auto r = Boot(WakeupMain, c);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  // B1 comes before M1 because StartThread does not return until the higher worker sleeps, and B2
  // before M2 because WakeupThread works the same way. L, started first, appears once the main
  // thread sleeps.
  EXPECT_EQ(g_trace, "B1 M1 B2 M2 L");
}

void SemaWorker(void*) {
  Note("W-wait");
  // The count is 0, so this blocks and the main thread goes on after StartThread.
  ee::WaitSema(g_sema);
  Note("W-got");
  ee::SignalSema(g_sema);  // lower than nobody waiting: counts
  Note("W-end");
}

void SemaMain(int, char**) {
  ee::SemaParam sp;
  sp.init_count = 0;
  sp.max_count = 1;
  g_sema = ee::CreateSema(sp);
  ee::StartThread(EeThread(SemaWorker, 0), nullptr);
  Note("M-signal");
  ee::SignalSema(g_sema);
  Note("M-after");
  ee::SemaStatus st;
  ee::ReferSemaStatus(g_sema, &st);
  // This 1 is the worker's own signal: the main thread's went straight to the waiter and left the
  // count at 0.
  Note("count=" + std::to_string(st.count));
  // Starting another program ends the run with kExec, which works even while other threads wait.
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, SignalReleasesAHigherWaiterAtOnce) {
  auto r = Boot(SemaMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "W-wait M-signal W-got W-end M-after count=1");
}

void IopSignalWorker(void*) {
  for (int i = 0; i < 2; ++i) {
    // Blocks on the first pass while StartThread has yet to return, so ee0 is the first entry.
    iop::WaitSema(g_sema);
    Note("iop" + std::to_string(i));
  }
}

void IopFirstMain(int, char**) {
  iop::SemaParam sp;
  sp.initial = 0;
  sp.max = 4;
  g_sema = iop::CreateSema(sp);
  // Priority does not matter across processors: the I/O processor runs first.
  iop::StartThread(IopThread(IopSignalWorker, 100), nullptr);
  Note("ee0");
  // The signal readies the worker, which notes iop0 and waits again before SignalSema returns.
  iop::SignalSema(g_sema);
  Note("ee1");
  iop::SignalSema(g_sema);
  Note("ee2");
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(IopKernelTest, TheIoProcessorRunsBeforeTheMainCpu) {
  auto r = Boot(IopFirstMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "ee0 iop0 ee1 iop1 ee2");
}

// ---- Wakeup counts and semaphore limits ---------------------------------------------------------

void WakeCountMain(int, char**) {
  int self = ee::GetThreadId();
  // Priority 10 is below the main thread, so the worker stays unrun until the Spin further down.
  int t = EeThread([](void*) { ee::SleepThread(); }, 10);
  ee::StartThread(t, nullptr);
  Note(std::to_string(ee::WakeupThread(self)));  // self: refused
  platform::Spin();                               // lets the worker run and sleep
  ee::ThreadStatus st;
  Note(std::to_string(ee::ReferThreadStatus(t, &st) == ee::kThsWait));
  ee::WakeupThread(t);  // releases the sleep: no count left
  ee::ReferThreadStatus(t, &st);
  // The worker has been released but has not run yet; the wakeup ended its sleep, so the count is
  // 0 and there is nothing to cancel.
  Note("count" + std::to_string(st.wakeup_count));
  Note(std::to_string(ee::CancelWakeupThread(t)));
  ee::LoadExecPS2("done", 0, nullptr);
}

void WakeCountSelfMain(int, char**) {
  // Wakeups sent before the sleeps are consumed by them.
  int t = EeThread(
      [](void*) {
        // The wakeup that arrives during suspension ends this sleep, and the counted one satisfies
        // the second without waiting.
        ee::SleepThread();
        ee::SleepThread();
        Note("slept twice");
        ee::SleepThread();
        Note("never");
      },
      0);
  ee::StartThread(t, nullptr);  // sleeps at once
  ee::SuspendThread(t);
  ee::WakeupThread(t);  // released, but suspended
  ee::WakeupThread(t);  // counted
  ee::ThreadStatus st;
  int state = ee::ReferThreadStatus(t, &st);
  // Gives 8/1: ready but suspended, with the second wakeup counted because the first had already
  // ended the wait.
  Note(std::to_string(state) + "/" + std::to_string(st.wakeup_count));
  ee::ResumeThread(t);  // runs: two sleeps pass, the third waits
  Note(std::to_string(ee::ReferThreadStatus(t, &st)));
  ee::WakeupThread(t);
  Note(std::to_string(ee::CancelWakeupThread(t)));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, WakeupsAreCountedForLaterSleeps) {
  auto r = Boot(WakeCountMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "-1 1 count0 0");
  r = Boot(WakeCountSelfMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  // Suspended while ready (8), one count; after resume it waits (4); the last wakeup releases
  // the third sleep, which prints "never" and ends.
  EXPECT_EQ(g_trace, "8/1 slept twice 4 never 0");
}

void IopSemaMaxMain(int, char**) {
  iop::SemaParam sp;
  sp.initial = 0;
  sp.max = 2;
  int s = iop::CreateSema(sp);
  std::string out;
  // The first two signals give 0 and fill the semaphore to its maximum of 2; the next two give
  // -420 and change nothing.
  for (int i = 0; i < 4; ++i) out += std::to_string(iop::SignalSema(s)) + ",";
  iop::SemaInfo info;
  iop::ReferSemaStatus(s, &info);
  out += std::to_string(info.current) + ",";
  // Two polls use up the count of 2, and the third finds it empty and gives -419 instead of
  // blocking.
  for (int i = 0; i < 3; ++i) out += std::to_string(iop::PollSema(s)) + (i < 2 ? "," : "");
  Note(out);
  iop::SemaParam bad;
  // An initial count above the maximum is refused, so no semaphore is created.
  bad.initial = 3;
  bad.max = 2;
  Note(std::to_string(iop::CreateSema(bad)));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(IopKernelTest, SignalsBeyondTheMaximumAreLost) {
  auto r = Boot(IopSemaMaxMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "0,0,-420,-420,2,0,0,-419 -1");
}

void IopCreateErrorsMain(int, char**) {
  // Builds a thread from the given values, so a call below can break one field of a valid set and
  // show that field's error code.
  auto make = [](uint32_t attr, void (*entry)(void*), int prio, uint32_t stack) {
    iop::ThreadParam p;
    p.attr = attr;
    p.thread = entry;
    p.priority = prio;
    p.stacksize = stack;
    return std::to_string(iop::CreateThread(p));
  };
  auto entry = [](void*) {};
  Note(make(iop::TH_C, nullptr, 10, 0x800));        // entry
  Note(make(iop::TH_C, entry, 0, 0x800));           // priority
  Note(make(iop::TH_C, entry, 127, 0x800));         // priority
  Note(make(iop::TH_C, entry, 10, 0x10));           // stack size
  Note(make(0x4, entry, 10, 0x800));                // attribute
  Note(make(iop::TH_C, entry, 10, 0x01000000));     // more than I/O memory holds
  // Getting id 1 shows that the failed attempts used up no ids.
  Note(make(iop::TH_C, entry, 10, 0x800));          // fine: id 1
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(IopKernelTest, ThreadCreationNamesItsError) {
  auto r = Boot(IopCreateErrorsMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "-402 -403 -403 -404 -401 -400 1");
}

// ---- Rotation and spinning ---------------------------------------------------------------------

void Rotator(void* arg) {
  const char* name = static_cast<const char*>(arg);
  for (int i = 0; i < 3; ++i) {
    Note(std::string(name) + std::to_string(i));
    // Puts the caller behind the other thread of priority 10, which then runs first: a0, b0, a1,
    // b1 and so on.
    ee::RotateThreadReadyQueue(10);
  }
}

void RotateMain(int, char**) {
  static char a[] = "a", b[] = "b";
  ee::StartThread(EeThread(Rotator, 10), a);
  ee::StartThread(EeThread(Rotator, 10), b);
  ee::SleepThread();
}

TEST(EeKernelTest, RotationTakesTurnsWithinAPriority) {
  platform::RunConfig c = Quiet();
  c.frames = 3;
  auto r = Boot(RotateMain, c);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(g_trace, "a0 b0 a1 b1 a2 b2");
}

void LoneRotator(void*) {
  // Alone at its priority, rotation is a spin: the lower thread runs meanwhile.
  while (g_a == 0) ee::RotateThreadReadyQueue(3);
  Note("rotator saw the flag");
  g_b = 1;
}

void SpinMain(int, char**) {
  // Main spins on g_b, the rotator at 3 spins on g_a, and the thread at 20 gets its turn and sets
  // g_a. Its end wakes both spinners: main looks first and spins again, then the rotator sets g_b.
  ee::StartThread(EeThread(LoneRotator, 3), nullptr);
  ee::StartThread(EeThread(
                      [](void*) {
                        Note("low runs");
                        g_a = 1;
                      },
                      20),
                  nullptr);
  // Priority 1 spins; the priority-20 thread runs during the spin.
  while (g_b == 0) platform::Spin();
  Note("main saw the flag");
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, ASpinningThreadLetsLowerThreadsRun) {
  // Boot leaves these alone, and a leftover 1 would let the loops end without spinning.
  g_a = g_b = 0;
  auto r = Boot(SpinMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(r.frames, 0);  // no virtual time was needed
  EXPECT_EQ(g_trace, "low runs rotator saw the flag main saw the flag");
}

void VsyncSpinMain(int, char**) {
  // Counting from the current field makes the wait relative. With nobody else ready, a spin lets
  // time jump to the next event.
  int64_t f = platform::FieldCount();
  while (platform::FieldCount() < f + 3) platform::Spin();
  Note("three fields");
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, ASpinWaitsForTheNextEvent) {
  auto r = Boot(VsyncSpinMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec);
  EXPECT_EQ(r.frames, 3);
  // Three fields of 1001000 ticks: the program's own work takes no virtual time.
  EXPECT_EQ(r.time, 3 * platform::kNtscField);
}

// ---- Exit from depth, termination, reset -------------------------------------------------------

struct Mark {
  const char* name;
  // Leaves a trace entry when its frame is unwound, which shows that ending a thread runs the
  // destructors on its stack.
  ~Mark() { Note(std::string("~") + name); }
};

void Deep(int n) {
  Mark m{n == 0 ? "deepest" : "frame"};
  // Deep(2) stacks two marks named frame and one named deepest; the exit unwinds them from the
  // innermost out, without reaching the Note below.
  if (n == 0) ee::ExitDeleteThread();
  if (n > 0) Deep(n - 1);
  Note("not reached");
}

int g_deep_id = 0;

void DeepMain(int, char**) {
  g_deep_id = EeThread([](void*) { Deep(2); }, 0);
  ee::StartThread(g_deep_id, nullptr);
  // The thread deleted itself before StartThread returned, so its id is unknown and gives -1.
  Note("refer=" + std::to_string(ee::ReferThreadStatus(g_deep_id, nullptr)));
  // The id is free again: the next thread takes it.
  Note("reuse=" + std::to_string(EeThread([](void*) {}, 5) == g_deep_id));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, ExitAndDeleteUnwindsFromAnyDepth) {
  auto r = Boot(DeepMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "~deepest ~frame ~frame refer=-1 reuse=1");
}

void ExitRestartMain(int, char**) {
  int t = EeThread(
      [](void*) {
        Note("run");
        ee::ExitThread();
      },
      0);
  ee::StartThread(t, nullptr);
  // An exit without delete keeps the record, so the state is 16 and the thread can be started
  // again.
  Note(std::to_string(ee::ReferThreadStatus(t, nullptr)));  // dormant
  ee::StartThread(t, nullptr);                               // once more
  int s = EeThread(
      [](void*) {
        Mark m{"sleeper"};
        ee::SleepThread();
      },
      0);
  ee::StartThread(s, nullptr);
  // The main thread has id 1 and the first worker 2, so success returns the sleeper's id, 3. Its
  // mark is written before the call returns.
  Note(std::to_string(ee::TerminateThread(s)));
  Note(std::to_string(ee::ReferThreadStatus(s, nullptr)));
  Note(std::to_string(ee::DeleteThread(s)));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, ExitedAndTerminatedThreadsAreDormant) {
  auto r = Boot(ExitRestartMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "run 16 run ~sleeper 3 16 3");
}

void IopResident(void*) {
  Mark m{"iop thread"};
  iop::SleepThread();
}

void IopResetMain(int, char**) {
  int a = IopThread(IopResident, 20);
  int b = IopThread(IopResident, 30);
  iop::StartThread(a, nullptr);
  iop::StartThread(b, nullptr);
  iop::SemaParam sp;
  int s = iop::CreateSema(sp);
  // Both residents are asleep; the reset unwinds them, so their marks come first in the trace, and
  // it drops the semaphore as well.
  iop::ResetProcessor();
  Note(std::to_string(iop::ReferThreadStatus(a, nullptr)));
  Note(std::to_string(iop::SignalSema(s)));
  // Empty again: ids start over.
  Note(std::to_string(IopThread(IopResident, 20)));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(IopKernelTest, AResetEndsEveryThread) {
  auto r = Boot(IopResetMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "~iop thread ~iop thread -407 -408 1");
}

// ---- Interrupts ------------------------------------------------------------------------------

int g_vblank_count = 0;
int g_main_id = 0;

int WakeMainHandler(int cause, void*) {
  g_vblank_count++;
  // In interrupt context no switch can happen, so this just readies the main thread, which runs
  // once the event is done.
  if (cause == ee::kIntcVBlankStart) ee::iWakeupThread(g_main_id);
  return 1;
}

void HandlerMain(int, char**) {
  g_main_id = ee::GetThreadId();
  ee::AddIntcHandler(ee::kIntcVBlankStart, WakeMainHandler, nullptr);
  ee::EnableIntc(ee::kIntcVBlankStart);
  for (int i = 0; i < 4; ++i) {
    // Each sleep lasts until the next vertical blank start, so the field count goes up by one a
    // pass.
    ee::SleepThread();
    Note(std::to_string(platform::FieldCount()));
  }
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, HandlersWakeThreads) {
  g_vblank_count = 0;
  auto r = Boot(HandlerMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "1 2 3 4");
  EXPECT_EQ(g_vblank_count, 4);
}

int CountHandler(int, void*) {
  g_vblank_count++;
  return 1;
}

void DiMain(int, char**) {
  ee::AddIntcHandler(ee::kIntcVBlankStart, CountHandler, nullptr);
  Note(std::to_string(ee::EnableIntc(ee::kIntcVBlankStart)));  // was disabled
  Note(std::to_string(ee::DI()));
  while (platform::FieldCount() < 3) platform::Spin();
  // Three blanks have passed with interrupts off, so the handler has not run.
  Note("held " + std::to_string(g_vblank_count));
  // Gives 0, the state before. The three held interrupts collapse into one, which is delivered
  // before EI returns, so the count is 1.
  Note(std::to_string(ee::EI()));  // the pending interrupt arrives once
  Note("after " + std::to_string(g_vblank_count));
  Note(std::to_string(ee::DisableIntc(ee::kIntcVBlankStart)));
  while (platform::FieldCount() < 5) platform::Spin();
  // Fields 4 and 5 passed with the source masked. They too leave a single pending interrupt,
  // delivered at once, which brings the count to 2.
  ee::EnableIntc(ee::kIntcVBlankStart);
  Note("enabled " + std::to_string(g_vblank_count));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, MaskedInterruptsWaitUntilEnabled) {
  g_vblank_count = 0;
  auto r = Boot(DiMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "0 1 held 0 0 after 1 1 enabled 2");
}

std::vector<platform::Ticks> g_times;
uint32_t g_interval = 0;

uint32_t TimerHandler(void* sema) {
  // The push comes first, so sizes 1 and 2 re-arm and size 3 returns 0.
  g_times.push_back(platform::Now());
  iop::iSignalSema(*static_cast<int*>(sema));
  return g_times.size() < 3 ? g_interval : 0;  // re-arm twice, then stop
}

void TimerMain(int, char**) {
  static int sema;
  iop::SemaParam sp;
  sp.max = 10;
  sema = iop::CreateSema(sp);
  int tick = IopThread(
      [](void*) {
        for (;;) {
          iop::WaitSema(sema);
          Note("tick");
        }
      },
      25);
  iop::StartThread(tick, nullptr);
  int timer = iop::AllocHardTimer(iop::TC_SYSCLOCK, 32, 1);
  // 4167 us at 36.864 MHz are 153612.288 counts, cut to 153612.
  g_interval = iop::USecToSysClock(4167);
  iop::SetTimerHandler(timer, g_interval, TimerHandler, &sema);
  iop::StartHardTimer(timer);
  while (platform::FieldCount() < 2) platform::Spin();
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(IopKernelTest, TimerHandlersReArmFromTheirReturnValue) {
  g_times.clear();
  auto r = Boot(TimerMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  ASSERT_EQ(g_times.size(), 3u);
  EXPECT_EQ(iop::USecToSysClock(4167), 153612u);
  // 153612 counts of 36.864 MHz are 250019.5 ticks: each firing is rounded up from the exact
  // count since the start, so the error does not add up.
  EXPECT_EQ(g_times[0], 250020);
  // Two intervals are 500039.06 ticks and three 750058.59, rounded up to 500040 and 750059. Adding
  // the rounded 250020 three times would give 750060.
  EXPECT_EQ(g_times[1], 500040);
  EXPECT_EQ(g_times[2], 750059);
  EXPECT_EQ(g_trace, "tick tick tick");
}

void DelayMain(int, char**) {
  iop::StartThread(IopThread(
                       [](void*) {
                         // 1000 us at 60 ticks each put the thread back at 60000.
                         iop::DelayThread(1000);
                         Note("delay " + std::to_string(platform::Now()));
                         // The first blank starts one field into the run, at tick 1001000.
                         iop::WaitVblankStart();
                         Note("vblank " + std::to_string(platform::Now()));
                       },
                       10),
                   nullptr);
  while (platform::FieldCount() < 1) platform::Spin();
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(IopKernelTest, DelayAndVblankWaitsTakeVirtualTime) {
  auto r = Boot(DelayMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "delay 60000 vblank 1001000");
}

// ---- Ends of a run -----------------------------------------------------------------------------

void ExecMain(int argc, char** argv) {
  std::vector<std::string> a(argv, argv + argc);
  // Locals of a stack that is unwound by the call below, so the run result has to keep copies of
  // the strings.
  char p0[] = "cdrom0:\\SCE_DD\\SCE_DD.ELF;1", p1[] = "1", p7[] = "exit 0";
  char* out[] = {p0, p1, p7};
  Note(std::to_string(argc) + " " + a[0] + " " + a[1]);
  ee::LoadExecPS2(p0, 3, out);
}

TEST(MachineTest, AProgramStartEndsTheRunWithItsArguments) {
  g_trace.clear();
  auto r = platform::Run(Quiet(), ExecMain, "prog", {"x"});
  EXPECT_EQ(r.end, platform::RunEnd::kExec);
  EXPECT_EQ(g_trace, "2 prog x");
  EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
  EXPECT_EQ(r.exec_args, (std::vector<std::string>{"cdrom0:\\SCE_DD\\SCE_DD.ELF;1", "1", "exit 0"}));
  EXPECT_EQ(platform::ExitStatus(r), 0);
  EXPECT_NE(platform::Summary(r).find("[2] \"exit 0\""), std::string::npos);
}

void FramesMain(int, char**) {
  platform::Printf("hello\n");
  for (;;) ee::SleepThread();
}

TEST(MachineTest, FramesEndTheRunAndHooksSeeThem) {
  std::vector<int64_t> seen;
  // The hook refers to a local vector, so it must be removed before the test returns.
  int id = platform::AddFrameHook([&](int64_t f) { seen.push_back(f); });
  platform::RunConfig c = Quiet();
  c.frames = 4;
  c.pal = true;
  auto r = Boot(FramesMain, c);
  platform::RemoveHook(id);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames);
  EXPECT_EQ(r.frames, 4);
  EXPECT_EQ(r.time, 4 * platform::kPalField);
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(r.log, "hello\n");
}

TEST(MachineTest, ResetModulesClearsMainMemoryAndRunsTheResetHooksOutsideARun) {
  int word = 7;
  int runs = 0;
  const int id = platform::AddResetHook([&] {
    word = 0;
    ++runs;
  });
  ee::Store<uint32_t>(0x100000, 0x12345678u);
  platform::ResetModules();
  EXPECT_EQ(ee::Load<uint32_t>(0x100000), 0u);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(runs, 1);
  // A run's start runs the same hooks.
  word = 7;
  // Builds its configuration in place: one frame is enough, as the reset hooks run at the start.
  Boot(FramesMain, [] {
    platform::RunConfig c = Quiet();
    c.frames = 1;
    return c;
  }());
  platform::RemoveHook(id);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(runs, 2);
}

TEST(MachineTest, AHaltEndsTheRunAndUnwindsEveryThread) {
  g_trace.clear();
  auto r = platform::Run(Quiet(), [](int, char**) {
    ee::StartThread(EeThread(
                        [](void*) {
                          Mark m{"other"};
                          ee::SleepThread();
                        },
                        5),
                    nullptr);
    // Priority 5 is below main, so without this spin the other thread would not have started and
    // would leave no ~other.
    platform::Spin();  // the other thread reaches its sleep
    Mark m{"main"};
    platform::Halt("broken invariant %d", 7);
  }, "t", {});
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_EQ(r.message, "broken invariant 7");
  // The halting thread unwinds first, from Halt, and the sleeper follows when the run is finished.
  EXPECT_EQ(g_trace, "~main ~other");
  EXPECT_EQ(platform::ExitStatus(r), 3);
}

int BlockingHandler(int, void*) {
  // The semaphore's count is 0, so the call would have to wait, which a handler cannot do.
  ee::WaitSema(g_sema);
  return 1;
}

TEST(MachineTest, ABlockingCallInAHandlerHalts) {
  auto r = Boot([](int, char**) {
    ee::SemaParam sp;
    g_sema = ee::CreateSema(sp);
    ee::AddIntcHandler(ee::kIntcVBlankEnd, BlockingHandler, nullptr);
    ee::EnableIntc(ee::kIntcVBlankEnd);
    for (;;) ee::SleepThread();
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("WaitSema: a blocking call in interrupt context"), std::string::npos)
      << r.message;
}

// ---- Watchdog ----------------------------------------------------------------------------------

TEST(WatchdogTest, ADeadlockHalts) {
  auto r = Boot([](int, char**) {
    ee::StartThread(EeThread([](void*) { ee::SleepThread(); }, 3, "helper"), nullptr);
    // Field events keep firing while both threads sleep, so the halt comes from the time since the
    // last pick, not from an empty event queue.
    ee::SleepThread();
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("deadlock"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("\"helper\" priority 3: waiting in SleepThread"), std::string::npos)
      << r.message;
  EXPECT_LE(r.time, 11 * platform::kTicksPerSecond);
}

// A stop request made during field 3 ends the run at field 4's start, after its frame hooks,
// and the end hooks see the result.
TEST(MachineTest, AStopRequestEndsTheRunAtTheNextField) {
  static int64_t hooked_fields = 0;
  static platform::RunEnd seen_end = platform::RunEnd::kReturned;
  // A static is initialised once per process, so a repeated run of this test needs the reset.
  hooked_fields = 0;
  int frame_hook = platform::AddFrameHook([](int64_t field) { hooked_fields = field; });
  int end_hook = platform::AddEndHook([](const platform::RunResult& r) { seen_end = r.end; });
  auto r = Boot([](int, char**) {
    while (platform::FieldCount() < 3) platform::Spin();
    platform::RequestStop(SIGTERM);
    for (;;) platform::Spin();
  });
  platform::RemoveHook(frame_hook);
  platform::RemoveHook(end_hook);
  EXPECT_EQ(r.end, platform::RunEnd::kStopped) << r.message;
  EXPECT_EQ(r.frames, 4);
  EXPECT_EQ(hooked_fields, 4);
  EXPECT_EQ(seen_end, platform::RunEnd::kStopped);
  EXPECT_EQ(r.stop_signal, SIGTERM);
  // 128 plus the signal number is the shell convention for a process ended by a signal.
  EXPECT_EQ(platform::ExitStatus(r), 128 + SIGTERM);
  // Four fields of 1001000 ticks at 60 million a second: 4004000 / 60000000 = 0.066733.
  EXPECT_EQ(platform::Summary(r), "run: 4 frames, virtual time 0.066733 s; stopped by SIGTERM");
  // The request was used up: the next run goes on to its end.
  EXPECT_EQ(Boot([](int, char**) {}).end, platform::RunEnd::kReturned);
}

TEST(WatchdogTest, ARetryLoopHaltsNamingTheOperation) {
  auto r = Boot([](int, char**) {
    for (;;) {
      // One miss a field with no success between them makes a series, which halts after a little
      // over 10 s of virtual time.
      platform::NoteRetry("open", "cdrom0:\\X;1");
      int64_t f = platform::FieldCount();
      while (platform::FieldCount() == f) platform::Spin();
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_EQ(r.message, "retrying open of cdrom0:\\X;1 for ever");
  EXPECT_GT(r.time, 10 * platform::kTicksPerSecond);
  EXPECT_LT(r.time, 11 * platform::kTicksPerSecond);
}

// Misses of cdrom0:\X;1 a given number of fields apart, for as long as the run goes on.
int64_t g_miss_every = 1;
void MissEvery(int, char**) {
  for (;;) {
    platform::NoteRetry("open", "cdrom0:\\X;1");
    int64_t f = platform::FieldCount();
    while (platform::FieldCount() < f + g_miss_every) platform::Spin();
  }
}

TEST(WatchdogTest, OnlyConsecutiveMissesAreARetryForEver) {
  struct Case {
    int64_t fields_apart;
    bool halts;
  } cases[] = {
      {1, true},      // a retry loop a frame
      {90, true},     // a retry loop that waits 1.5 s between tries
      {660, false},   // one look-up every 11 s: each miss is a series of its own
  };
  for (const Case& c : cases) {
    platform::RunConfig config = Quiet();
    // 2400 fields are about 40 s: well past the 10 s at which a series halts, and room for four
    // misses that are 660 fields apart.
    config.frames = 60 * 40;
    g_miss_every = c.fields_apart;
    auto r = Boot(MissEvery, config);
    if (c.halts) {
      EXPECT_EQ(r.end, platform::RunEnd::kHalted) << c.fields_apart;
      EXPECT_EQ(r.message, "retrying open of cdrom0:\\X;1 for ever") << c.fields_apart;
    } else {
      EXPECT_EQ(r.end, platform::RunEnd::kFrames) << c.fields_apart << ": " << r.message;
    }
  }
}

TEST(WatchdogTest, ASuccessClearsTheRetries) {
  platform::RunConfig c = Quiet();
  c.frames = 60 * 30;
  auto r = Boot(
      [](int, char**) {
        for (;;) {
          platform::NoteRetry("read", "A.BIN");
          platform::NoteSuccess("read", "A.BIN");
          ee::SleepThread();
        }
      },
      c);
  // Nobody wakes the main thread: the deadlock check ends the run, not the retry check.
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("deadlock"), std::string::npos) << r.message;
}

int g_spin_line = 0;

TEST(WatchdogTest, SpinningAtOneSiteForeverHaltsNamingTheFileAndLine) {
  auto r = Boot([](int, char**) {
    // Volatile makes the loop read the variable every time instead of being folded away.
    volatile int never = 0;
    // Must stay directly above the loop, whose line it records for the expected message.
    g_spin_line = __LINE__ + 1;
    while (never == 0) platform::Spin();
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_EQ(r.message, "thread \"main\" (EE 1) spins at platform/core/tests/kernel_test.cpp:" +
                           std::to_string(g_spin_line) +
                           " for 60 s of virtual time and nothing changes");
}

// Waits a frame at a time on a word the vertical-blank handler counts, printing a line a frame.
volatile int g_counted_fields = 0;
int CountField(int, void*) {
  g_counted_fields = g_counted_fields + 1;
  return 1;
}

TEST(WatchdogTest, AWaitThatEndsEveryFrameIsNoEndlessSpin) {
  platform::RunConfig c = Quiet();
  c.frames = 5000;  // 83 s of virtual time at one spin site
  auto r = Boot(
      [](int, char**) {
        g_counted_fields = 0;
        ee::AddIntcHandler(ee::kIntcVBlankStart, CountField, nullptr);
        ee::EnableIntc(ee::kIntcVBlankStart);
        for (;;) {
          int seen = g_counted_fields;
          while (g_counted_fields == seen) platform::Spin();
          // Printing is something a spin loop does not do, so it restarts the spin watch. Without
          // that, one site spun at for 83 s would pass the 60 s limit.
          platform::Printf("frame %d\n", seen + 1);
        }
      },
      c);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_NE(r.log.find("frame 4999\n"), std::string::npos);
}

TEST(WatchdogDeathTest, AWaitLoopWithoutASpinStopsTheRun) {
  // The threadsafe style starts the test binary afresh for the child process instead of only
  // forking, which matters with host threads about.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::RunConfig c = Quiet();
        c.watchdog_seconds = 0.5;
        platform::Run(c, [](int, char**) {
          // The loop reaches no scheduling point, so PointSerial stands still and 0.5 s of real
          // time trips the watchdog.
          volatile int never = 0;
          while (never == 0) {
          }
        }, "t", {});
      },
      testing::ExitedWithCode(3), "watchdog: thread \"main\" \\(EE thread 1\\)");
}

// ---- Semaphores deleted under waiters, priority changes, rotation by a handler ----------------

void DeletedSemaWaiter(void* arg) {
  const std::string name = static_cast<const char*>(arg);
  Note(name + "-wait");
  // Set before the wait, yet main cannot look until c blocks: nothing switches in between.
  if (name == "c") g_a = 1;
  const int r = ee::WaitSema(g_sema);
  Note(name + "=" + std::to_string(r));
}

void DeleteSemaMain(int, char**) {
  static char a[] = "a", b[] = "b", c[] = "c";
  ee::SemaParam p;
  g_sema = ee::CreateSema(p);
  ee::StartThread(EeThread(DeletedSemaWaiter, 0), a);  // higher: wait at once
  ee::StartThread(EeThread(DeletedSemaWaiter, 0), b);
  ee::StartThread(EeThread(DeletedSemaWaiter, 5), c);  // lower: waits while main spins
  while (g_a == 0) platform::Spin();
  const int id = g_sema;
  Note("delete=" + std::to_string(ee::DeleteSema(id) == id));
  // The higher waiters ran before DeleteSema returned; the lower one runs when main sleeps.
  ee::SemaStatus st;
  // The id is no longer valid, so the four calls fail with -1 at once; the wait does not block.
  Note("wait=" + std::to_string(ee::WaitSema(id)) + " poll=" + std::to_string(ee::PollSema(id)) +
       " signal=" + std::to_string(ee::SignalSema(id)) +
       " refer=" + std::to_string(ee::ReferSemaStatus(id, &st)));
  // Gives the waiter at priority 5 its turn, which it does not get while main keeps running.
  int64_t f = platform::FieldCount();
  while (platform::FieldCount() < f + 1) platform::Spin();
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, DeletingASemaphoreReleasesEveryWaiterWithAnError) {
  g_a = 0;
  auto r = Boot(DeleteSemaMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "a-wait b-wait c-wait a=-1 b=-1 delete=1 wait=-1 poll=-1 signal=-1 "
                     "refer=-1 c=-1");
}

void PriorityMain(int, char**) {
  const int worker = EeThread([](void*) { Note("worker"); }, 5);
  ee::StartThread(worker, nullptr);  // lower than main: waits
  Note("raise");
  // Raising the worker from 5 to 0 puts it ahead of main, so its entry precedes the old priority.
  Note("old=" + std::to_string(ee::ChangeThreadPriority(worker, 0)));  // runs before this returns
  const int second = EeThread([](void*) { Note("second"); }, 3);
  ee::StartThread(second, nullptr);
  Note("lower self");
  // Main drops from 1 to 4, behind the ready thread at 3, which runs before the call returns 1.
  Note("old=" + std::to_string(ee::ChangeThreadPriority(ee::GetThreadId(), 4)));
  ee::ThreadStatus st;
  ee::ReferThreadStatus(ee::GetThreadId(), &st);
  Note("now=" + std::to_string(st.current_priority));
  ee::LoadExecPS2("done", 0, nullptr);
}

TEST(EeKernelTest, APriorityChangeThatPutsAnotherThreadFirstSwitchesAtOnce) {
  auto r = Boot(PriorityMain);
  EXPECT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(g_trace, "raise worker old=5 lower self second old=1 now=4");
}

bool g_rotate_in_handler = false;

int RotatingHandler(int, void*) {
  // Sends the front thread of priority 10 to the back without switching, as this is interrupt
  // context.
  if (g_rotate_in_handler) ee::iRotateThreadReadyQueue(10);
  return 1;
}

void FieldSpinner(void* arg) {
  const std::string name = static_cast<const char*>(arg);
  // Spinning keeps the thread ready and its place in the queue, so a stays ahead of b until
  // something rotates them.
  Note(name);
  while (platform::FieldCount() < 1) platform::Spin();
  Note(name + "-after");
}

void HandlerRotateMain(int, char**) {
  static char a[] = "a", b[] = "b";
  ee::AddIntcHandler(ee::kIntcVBlankStart, RotatingHandler, nullptr);
  ee::EnableIntc(ee::kIntcVBlankStart);
  ee::StartThread(EeThread(FieldSpinner, 10), a);
  ee::StartThread(EeThread(FieldSpinner, 10), b);
  ee::SleepThread();
}

TEST(EeKernelTest, ARotationFromAHandlerSendsTheFirstThreadOfItsPriorityToTheBack) {
  // In both cases a runs first, and both threads spin until field 1. The handler runs before
  // either looks again, so with rotation b is at the front.
  const struct {
    bool rotate;
    const char* trace;
  } cases[] = {{false, "a b a-after b-after"}, {true, "a b b-after a-after"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotate ? "rotating" : "not rotating");
    g_rotate_in_handler = c.rotate;
    platform::RunConfig config = Quiet();
    // Field 1 releases the spinners and field 2 ends the run, as main sleeps on.
    config.frames = 2;
    auto r = Boot(HandlerRotateMain, config);
    EXPECT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
    EXPECT_EQ(g_trace, c.trace);
  }
}

}  // namespace

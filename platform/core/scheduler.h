// The baton that both kernels share: emulated thread records, the choice of who runs at a
// scheduling point, spinning, interrupt context and the unwinding of host threads.
//
// For the two kernels and the machine only; the programs and devices use kernel.h, iop_kernel.h,
// hardware.h and machine.h.
//
// Exactly one emulated thread (or the run's controller, the host thread inside platform::Run)
// holds the baton at a time; kernel state is touched only by the holder, so it needs no lock of
// its own. The baton passes under one mutex with one condition variable per thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/hardware.h"

namespace platform::sched {

enum class Cpu { kEe = 0, kIop = 1 };

// The code that spins: source file and line (and column, to tell two waits on one line apart).
// A default record is no site.
struct SpinSite {
  const char* file = nullptr;
  uint32_t line = 0;
  uint32_t column = 0;
};
bool SameSite(const SpinSite& a, const SpinSite& b);
// "platform/core/tests/kernel_test.cpp:640": the file relative to the source tree, and the line.
std::string SiteName(const SpinSite& site);
enum class State { kDormant, kReady, kWait };

// Why a host thread unwinds to its start.
enum class UnwindKind { kExit, kExitDelete, kKilled, kRunOver };
struct Unwind {
  UnwindKind kind;
};

struct Thread {
  Cpu cpu = Cpu::kEe;
  int id = 0;
  std::string name;
  void (*entry)(void*) = nullptr;
  void* arg = nullptr;
  int priority = 0;
  int init_priority = 0;
  State state = State::kDormant;
  bool suspended = false;
  bool spinning = false;  // waits for an event or another thread's state-changing call
  uint64_t seq = 0;       // ready order within a priority (lower first)
  int wait_type = 0;      // the kernel's wait type while kWait
  int wait_id = 0;
  int wait_result = 0;    // what the blocking call returns once released
  uint64_t wait_seq = 0;  // arrival order among the waiters of one object
  int wakeup_count = 0;
  const char* wait_call = "";  // the blocking call, for diagnostics
  bool is_main = false;   // the program's main thread: its return ends the run
  // Kernel-specific details (stacks, attributes).
  uint32_t stack = 0;
  uint32_t stack_size = 0;
  uint32_t gp = 0;
  uint32_t attr = 0;
  uint32_t option = 0;
  // Host side.
  std::thread host;
  std::condition_variable cv;
  bool live = false;  // a host thread runs (or is about to run) this record
  bool kill = false;  // unwind when resumed
  Thread* killer = nullptr;
  // Spin watch: the site of the last spins and when they began.
  SpinSite spin_site;
  Ticks spin_since = 0;
};

// The emulated thread of the calling host thread; null for other host threads.
Thread* Current();
// True while a run is in progress and the caller is its current emulated thread.
bool OnEmulatedThread();
// The thread that last ran on a CPU (the interrupted thread in interrupt context).
Thread* Running(Cpu cpu);
// The calling thread when it belongs to `cpu`; null in interrupt context and on the other CPU.
Thread* CurrentOn(Cpu cpu);
// The calling thread of `cpu` for a blocking call named `call`; halts in interrupt context,
// off an emulated thread, or on the other CPU.
Thread* NeedOn(Cpu cpu, const char* call);

// Interrupt context: event work, interrupt handlers.
bool InInterrupt();
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
};

// Records of threads that take part in scheduling (kernels add them at creation).
void Register(Thread* t);
void Unregister(Thread* t);

// The thread becomes ready at the back of its priority.
void MakeReady(Thread* t);
// Another thread's state changed: every spinner may look again, and the caller's spin watch
// restarts.
void Changed();
// The caller did something a spin loop does not do (it printed, or it blocks in a kernel wait):
// it has left the loop it spun in, so its spin watch restarts. Nothing in interrupt context.
void LeftSpin();
// A scheduling point: runs pending device work and lets the best thread run; returns when the
// caller is chosen again. Does nothing in interrupt context, off an emulated thread, or while the
// caller unwinds.
void Reschedule();
// A state-changing kernel call: spinners look again, and a better thread runs at once.
void Switch();
// Blocks the caller, whose state the kernel set to kWait, until it is released. Halts in
// interrupt context or off an emulated thread, naming `call`.
void Block(const char* call);
// The platform::Spin of a running machine.
void SpinPoint(const std::source_location& site);
// The caller spins (as in Spin) after a rotation of its ready queue.
void SpinAfterRotate();

// Starts the host thread of a thread that the kernel made ready.
void StartHost(Thread* t);
// Unwinds another thread's host thread (it must not be the caller) and waits for its end.
void Kill(Thread* t);
// Joins a finished host thread of a record that is about to be reused or freed.
void Reap(Thread* t);
// Ends the calling thread from any depth.
[[noreturn]] void ExitSelf(UnwindKind kind);

// Called by the kernels when a thread of theirs ended normally (state becomes dormant; the
// kernel may delete the record's id). `deleted` for exit-and-delete.
using ExitHook = void (*)(Thread* t, bool deleted);
void SetExitHook(Cpu cpu, ExitHook hook);

// ---- Waiting -------------------------------------------------------------------------------

// Ends a wait: the blocking call returns `result`.
void Release(Thread* t, int result);
// Sleep with a wakeup count: a pending count is consumed (returns ok_result at once), else the
// caller waits as `wait_type` until Wakeup.
int Sleep(Thread* self, int wait_type, int ok_result, const char* call);
// Wakes a thread that sleeps as `wait_type` (true), or counts the wakeup (false).
bool Wakeup(Thread* t, int wait_type, int result);

// A counting semaphore shared by both kernels.
struct Sema {
  bool used = false;
  int count = 0;
  int max = 0;
  int init = 0;
  uint32_t attr = 0;
  uint32_t option = 0;
  bool by_priority = false;  // release the waiter of best priority instead of the first
  std::vector<Thread*> waiters;
};
bool SemaTake(Sema& s);
// The caller waits (as `wait_type` on `id`) for a count; returns the result of its release.
int SemaWait(Sema& s, Thread* self, int wait_type, int id, int ok_result, const char* call);
enum class Signal { kReleased, kCounted, kLost };
Signal SemaSignal(Sema& s, int result_for_waiter);
// Releases every waiter with `result` and clears the semaphore.
void SemaDelete(Sema& s, int result);
void SemaRemoveWaiter(Sema& s, Thread* t);

// ---- For the machine ------------------------------------------------------------------------

struct Limits {
  Ticks spin_limit;
  Ticks deadlock_limit;
  bool real_time;
};
void Begin(const Limits& limits);
// True from Begin until Finish.
bool Active();
// The controller gives the baton to the best thread and waits until the run is over.
void RunUntilOver();
// Ends the run from an emulated thread (the caller unwinds), or from the controller.
[[noreturn]] void EndRunHere();
void MarkOver();
bool Over();
// After the run: unwinds every remaining host thread and joins them.
void Finish(const std::vector<Thread*>& records);
// Incremented at every scheduling point; the watchdog watches it.
uint64_t PointSerial();
// Name and CPU of the baton holder, for the watchdog ("" when it is the controller).
std::string HolderName();
// One line per thread: name, state and what it waits for, for deadlock diagnostics.
std::string DescribeThreads();

}  // namespace platform::sched

// The kernels' parts that the machine drives.
namespace ee {
void ResetKernel();
void AppendRecords(std::vector<platform::sched::Thread*>* records);
}  // namespace ee
namespace iop {
void ResetKernel();
void AppendRecords(std::vector<platform::sched::Thread*>* records);
void VBlank(bool start);
}  // namespace iop

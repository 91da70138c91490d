/*
 * Runs the I/O processor's threads, semaphores, timers and vertical blanks on top of the shared
 * scheduler in platform::sched. A typical call looks up its id, changes the Thread or Sema record
 * behind it, then calls sched::Switch or sched::Block so that the right thread runs next. Timer
 * events and vertical blanks do not call handlers directly: they go through RaiseInterrupt into
 * one queue, which Drain empties one handler at a time while interrupts are not suspended.
 * ResetKernel has to run before threads start, because it installs the exit hook that releases a
 * thread which deletes itself.
 */
#include "platform/core/iop_kernel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_memory.h"
#include "platform/core/scheduler.h"

namespace iop {
namespace {

using platform::Ticks;
using platform::sched::Cpu;
using platform::sched::State;
using platform::sched::Thread;
namespace sched = platform::sched;

constexpr int kMaxThreads = 256;
constexpr int kMaxSemas = 256;
constexpr uint32_t kValidAttr = TH_ASM | TH_C | TH_UMODE | TH_NO_FILLSTACK | TH_CLEAR_STACK;

// A deleted thread's record stays here, since a pending DelayThread event may still hold its raw
// pointer. Walks that want live threads test g_ids[t->id] == t, because the id may already belong
// to a newer record.
std::vector<std::unique_ptr<Thread>> g_records;  // every record of this run, freed at run reset
// Slot 0 stays null: id 0 means TH_SELF and CreateThread searches from 1, so at most 255 threads
// exist at once.
Thread* g_ids[kMaxThreads] = {};
sched::Sema g_semas[kMaxSemas];

// Interrupt delivery.
bool g_suspended = false;
// True while a queued handler runs; it keeps Drain from nesting one handler inside another.
bool g_in_handler = false;
std::vector<std::pair<void (*)(void*), void*>> g_pending;

struct Timer {
  bool used = false;
  int prescale = 1;
  int size = 32;
  uint32_t compare = 0;
  TimerHandler fn = nullptr;
  void* common = nullptr;
  bool running = false;
  Ticks start = 0;
  uint64_t counts_done = 0;  // counts of the firings since the start
  // The reading GetTimerCounter returns while the timer is not running.
  uint32_t stopped_at = 0;
  platform::EventId event = 0;
  // Renewed when the timer is allocated, started, stopped or given a new handler while running, so
  // an event that captured an older value does nothing.
  uint64_t gen = 0;
};
Timer g_timers[kHardTimers];
// Not reset along with the timers, so a slot that is freed and allocated again gets a value that
// no earlier event carries.
uint64_t g_timer_gen = 0;

struct Vblank {
  int edge;
  int priority;
  VblankHandler fn;
  void* arg;
  uint64_t order;
};
std::vector<Vblank> g_vblanks;
uint64_t g_vblank_order = 0;
uint64_t g_delay_token = 0;

Thread* Self() { return sched::CurrentOn(Cpu::kIop); }
Thread* Need(const char* call) { return sched::NeedOn(Cpu::kIop, call); }

Thread* ById(int id) {
  if (id == TH_SELF) return Self();
  if (id < 0 || id >= kMaxThreads) return nullptr;
  return g_ids[id];
}

sched::Sema* Sema(int id) {
  if (id <= 0 || id >= kMaxSemas || !g_semas[id].used) return nullptr;
  return &g_semas[id];
}

// Only a semaphore keeps its own list of waiters; the other waits live in the thread's fields
// alone. Must run before the thread's state changes, because it reads the state and wait_id.
void LeaveWait(Thread* t) {
  if (t->state == State::kWait && t->wait_type == kWaitSema)
    if (sched::Sema* s = Sema(t->wait_id)) sched::SemaRemoveWaiter(*s, t);
}

// Gives back the stack and the id but keeps the record in g_records.
void Forget(Thread* t) {
  if (t->stack) FreeSysMemory(t->stack);
  t->stack = 0;
  g_ids[t->id] = nullptr;
  sched::Unregister(t);
}

// The scheduler's exit hook. A thread that ends without being deleted keeps its id and stack, so
// StartThread can run it again.
void OnExit(Thread* t, bool deleted) {
  if (deleted) Forget(t);
}

// The conditions are tested again before each handler, so a handler that suspends interrupts holds
// back the rest of the queue, and one that raises another interrupt has it run after itself.
void Drain() {
  while (!g_suspended && !g_in_handler && !g_pending.empty()) {
    auto [fn, arg] = g_pending.front();
    // The entry is copied and removed before the call, because the handler may append to g_pending
    // and move its storage.
    g_pending.erase(g_pending.begin());
    struct Guard {
      Guard() { g_in_handler = true; }
      ~Guard() { g_in_handler = false; }
    } guard;
    sched::InterruptScope scope;
    fn(arg);
  }
}

// ---- Timers ----

Ticks CountsToTicks(uint64_t counts, int prescale) {
  uint64_t n = counts * uint64_t(prescale) * 625;  // 60 MHz / 36.864 MHz = 625 / 384
  // Rounds up so that the counter has reached the count when the event fires. One count at
  // prescale 1 is 625 / 384 ticks, rounded to 2, and GetTimerCounter then reads 2 * 384 / 625 = 1;
  // at tick 1 it would still read 0.
  return Ticks((n + 383) / 384);
}

void FireTimer(void* p);

void Arm(int index) {
  Timer& t = g_timers[index];
  // Without a handler or with a compare of 0 the timer counts on with no event.
  if (!t.running || !t.fn || t.compare == 0) return;
  uint64_t gen = t.gen;
  // Measured from the start, not from the last firing, so rounding does not add up: with a compare
  // of 1 the firings fall at ticks 2, 4 and 5, not 2, 4 and 6.
  Ticks when = t.start + CountsToTicks(t.counts_done + t.compare, t.prescale);
  t.event = platform::ScheduleAt(
      when,
      [index, gen] {
        if (g_timers[index].gen == gen && g_timers[index].running)
          RaiseInterrupt(FireTimer, reinterpret_cast<void*>(intptr_t(index)));
      },
      "iop timer");
}

void FireTimer(void* p) {
  int index = int(reinterpret_cast<intptr_t>(p));
  Timer& t = g_timers[index];
  // The interrupt may have waited in the queue while interrupts were suspended, and the timer may
  // have been stopped meanwhile.
  if (!t.running || !t.fn) return;
  // Advanced before the handler runs, so that an interval it sets counts from this firing.
  t.counts_done += t.compare;
  uint32_t next = t.fn(t.common);
  if (!g_timers[index].running) return;  // the handler stopped or freed it
  if (next == 0) {
    // Read while running is still true; afterwards GetTimerCounter would return the old
    // stopped_at.
    t.stopped_at = GetTimerCounter(index + 1);
    t.running = false;
    return;
  }
  t.compare = next;
  Arm(index);
}

Timer* TimerById(int id) {
  if (id < 1 || id > kHardTimers || !g_timers[id - 1].used) return nullptr;
  return &g_timers[id - 1];
}

// ---- Vertical blanks ----

void DeliverVblank(void* p) {
  int edge = int(reinterpret_cast<intptr_t>(p));
  // Works on a copy, because a handler may register or release handlers while the loop runs.
  std::vector<Vblank> hs;
  for (const Vblank& v : g_vblanks)
    if (v.edge == edge) hs.push_back(v);
  // Entries are appended in registration order, and the stable sort keeps that order among equal
  // priorities.
  std::stable_sort(hs.begin(), hs.end(),
                   [](const Vblank& a, const Vblank& b) { return a.priority < b.priority; });
  // A handler that returns 0 is removed by its unique order number, so a new registration of the
  // same function made during the call survives.
  for (const Vblank& v : hs)
    if (v.fn(v.arg) == 0)
      g_vblanks.erase(std::remove_if(g_vblanks.begin(), g_vblanks.end(),
                                     [&](const Vblank& w) { return w.order == v.order; }),
                      g_vblanks.end());
  // Threads in WaitVblank wake after the handlers have run, so they see what the handlers changed.
  for (auto& r : g_records) {
    Thread* t = r.get();
    if (g_ids[t->id] == t && t->state == State::kWait && t->wait_type == kWaitVblank &&
        t->wait_id == edge)
      sched::Release(t, KE_OK);
  }
  sched::Changed();
}

// The edge goes into wait_id, which is how DeliverVblank finds the threads to release. The wait
// fields must be complete before Block gives up the processor.
int WaitVblank(int edge, const char* call) {
  Thread* self = Need(call);
  self->state = State::kWait;
  self->wait_type = kWaitVblank;
  self->wait_id = edge;
  self->wait_result = KE_OK;
  sched::Changed();
  sched::Block(call);
  return self->wait_result;
}

}  // namespace

// ---- Threads -------------------------------------------------------------------------------

int CreateThread(const ThreadParam& param) {
  if (sched::InInterrupt()) return KE_ILLEGAL_CONTEXT;
  if (param.attr & ~kValidAttr) return KE_ILLEGAL_ATTR;
  if (!param.thread) return KE_ILLEGAL_ENTRY;
  if (param.priority < kHighestPriority || param.priority > kLowestPriority)
    return KE_ILLEGAL_PRIORITY;
  if (param.stacksize < kMinStackSize) return KE_ILLEGAL_STACK_SIZE;
  // Takes the lowest free id. The checks above come before anything is allocated, so a refused
  // call leaves nothing to undo.
  int id = 1;
  while (id < kMaxThreads && g_ids[id]) ++id;
  if (id >= kMaxThreads) return KE_NO_MEMORY;
  // Rounded to the allocator's 256-byte granule, so stack_size reports the whole block: 0x201
  // bytes become 0x300.
  uint32_t size = (param.stacksize + 255) & ~255u;
  uint32_t stack = AllocSysMemory(kAllocHigh, size);
  if (stack == 0) return KE_NO_MEMORY;
  auto rec = std::make_unique<Thread>();
  Thread* t = rec.get();
  t->cpu = Cpu::kIop;
  t->id = id;
  t->name = "iop thread " + std::to_string(id);
  t->entry = param.thread;
  t->priority = t->init_priority = param.priority;
  t->stack = stack;
  t->stack_size = size;
  t->attr = param.attr;
  t->option = param.option;
  g_records.push_back(std::move(rec));
  g_ids[id] = t;
  sched::Register(t);
  return id;
}

int StartThread(int id, void* arg) {
  Thread* t = ById(id);
  if (!t) return KE_UNKNOWN_THID;
  if (t->state != State::kDormant) return KE_NOT_DORMANT;
  if (!sched::Active()) return KE_ERROR;
  t->arg = arg;
  // Drops a priority set by ChangeThreadPriority and wakeups left over from an earlier run of the
  // thread.
  t->priority = t->init_priority;
  t->wakeup_count = 0;
  t->suspended = false;
  sched::MakeReady(t);
  sched::StartHost(t);
  // A higher-priority thread may run here, before the caller gets its KE_OK.
  sched::Switch();
  return KE_OK;
}

void ExitThread() {
  Need("ExitThread");
  sched::ExitSelf(sched::UnwindKind::kExit);
}

void ExitDeleteThread() {
  Need("ExitDeleteThread");
  sched::ExitSelf(sched::UnwindKind::kExitDelete);
}

int DeleteThread(int id) {
  Thread* t = ById(id);
  if (id == TH_SELF || t == Self()) return KE_ILLEGAL_THID;
  if (!t) return KE_UNKNOWN_THID;
  if (t->state != State::kDormant) return KE_NOT_DORMANT;
  Forget(t);
  return KE_OK;
}

// The thread keeps its id and stack, so it can be started again; DeleteThread frees them.
int TerminateThread(int id) {
  Thread* t = ById(id);
  if (id == TH_SELF || t == Self()) return KE_ILLEGAL_THID;
  if (!t) return KE_UNKNOWN_THID;
  if (t->state == State::kDormant) return KE_DORMANT;
  // Comes first, or the semaphore would keep a stopped thread among its waiters.
  LeaveWait(t);
  sched::Kill(t);
  t->state = State::kDormant;
  t->wait_type = kWaitNone;
  sched::Switch();
  return KE_OK;
}

int SleepThread() {
  Thread* self = Need("SleepThread");
  return sched::Sleep(self, kWaitSleep, KE_OK, "SleepThread");
}

int WakeupThread(int id) {
  Thread* t = ById(id);
  if (id == TH_SELF || (t && t == Self())) return KE_ILLEGAL_THID;
  if (!t) return KE_UNKNOWN_THID;
  if (t->state == State::kDormant) return KE_DORMANT;
  sched::Wakeup(t, kWaitSleep, KE_OK);
  sched::Switch();
  return KE_OK;
}
int iWakeupThread(int id) { return WakeupThread(id); }

int CancelWakeupThread(int id) {
  Thread* t = ById(id);
  if (!t) return KE_UNKNOWN_THID;
  int n = t->wakeup_count;
  t->wakeup_count = 0;
  return n;
}

int DelayThread(uint32_t usec) {
  Thread* self = Need("DelayThread");
  self->state = State::kWait;
  self->wait_type = kWaitDelay;
  self->wait_result = KE_OK;
  // The event is not cancelled when the wait ends early, so it carries a token. If a thread is
  // terminated during delay 1, restarted and enters delay 2, the first event finds wait_seq 2 and
  // leaves it asleep.
  uint64_t token = self->wait_seq = ++g_delay_token;
  platform::ScheduleAfter(
      Ticks(usec) * platform::kTicksPerMicrosecond,
      [self, token] {
        if (self->state == State::kWait && self->wait_type == kWaitDelay &&
            self->wait_seq == token && g_ids[self->id] == self) {
          sched::Release(self, KE_OK);
          sched::Changed();
        }
      },
      "DelayThread");
  sched::Changed();
  sched::Block("DelayThread");
  return self->wait_result;
}

int GetThreadId() {
  // A handler gets the id of the thread that sched::Running reports for this processor.
  Thread* t = sched::InInterrupt() ? sched::Running(Cpu::kIop) : Self();
  return t ? t->id : KE_ILLEGAL_CONTEXT;
}

int ChangeThreadPriority(int id, int priority) {
  Thread* t = ById(id);
  if (!t) return KE_UNKNOWN_THID;
  // Priority 0 stands for the thread's current priority.
  if (priority == 0) priority = t->priority;
  if (priority < kHighestPriority || priority > kLowestPriority) return KE_ILLEGAL_PRIORITY;
  if (t->state == State::kDormant) return KE_DORMANT;
  t->priority = priority;
  // Queues a ready thread again under its new priority; a waiting thread just carries the new
  // value until it is released.
  if (t->state == State::kReady) sched::MakeReady(t);
  sched::Switch();
  return KE_OK;
}
int iChangeThreadPriority(int id, int priority) { return ChangeThreadPriority(id, priority); }

int RotateThreadReadyQueue(int priority) {
  Thread* self = Self();
  if (priority == 0 && self) priority = self->priority;
  if (priority < kHighestPriority || priority > kLowestPriority) return KE_ILLEGAL_PRIORITY;
  // The caller gives up its own turn. From interrupt context, or for another priority, the code
  // below moves the first ready thread instead.
  if (self && !sched::InInterrupt() && self->priority == priority) {
    sched::MakeReady(self);
    sched::SpinAfterRotate();
    return KE_OK;
  }
  Thread* head = nullptr;
  for (auto& r : g_records) {
    Thread* t = r.get();
    // The smallest seq marks the head: of ready threads with seq 4, 7 and 9, the one with 4 is
    // queued again.
    if (g_ids[t->id] == t && t->state == State::kReady && t->priority == priority &&
        (!head || t->seq < head->seq))
      head = t;
  }
  if (head) sched::MakeReady(head);
  sched::Switch();
  return KE_OK;
}
int iRotateThreadReadyQueue(int priority) { return RotateThreadReadyQueue(priority); }

int ReferThreadStatus(int id, ThreadInfo* info) {
  Thread* t = ById(id);
  if (!t) return KE_UNKNOWN_THID;
  int state = THS_DORMANT;
  switch (t->state) {
    case State::kDormant: state = THS_DORMANT; break;
    // The scheduler keeps the running thread in kReady as well, so Running tells the two apart.
    case State::kReady: state = t == sched::Running(Cpu::kIop) ? THS_RUN : THS_READY; break;
    case State::kWait: state = THS_WAIT; break;
  }
  if (info) {
    info->attr = t->attr;
    info->option = t->option;
    info->status = state;
    info->entry = t->entry;
    info->stack = t->stack;
    info->stacksize = t->stack_size;
    info->init_priority = t->init_priority;
    info->current_priority = t->priority;
    // The wait fields can hold values from a finished wait, so they are reported only during one.
    info->wait_type = t->state == State::kWait ? t->wait_type : kWaitNone;
    info->wait_id = t->state == State::kWait ? t->wait_id : 0;
    info->wakeup_count = t->wakeup_count;
  }
  return state;
}
int iReferThreadStatus(int id, ThreadInfo* info) { return ReferThreadStatus(id, info); }

// ---- Semaphores ----------------------------------------------------------------------------

int CreateSema(const SemaParam& param) {
  if (sched::InInterrupt()) return KE_ILLEGAL_CONTEXT;
  if (param.initial < 0 || param.max <= 0 || param.initial > param.max) return KE_ERROR;
  for (int id = 1; id < kMaxSemas; ++id) {
    if (g_semas[id].used) continue;
    sched::Sema& s = g_semas[id];
    // Clears what the slot's previous semaphore left, including its waiter list.
    s = sched::Sema{};
    s.used = true;
    s.count = s.init = param.initial;
    s.max = param.max;
    s.attr = param.attr;
    s.option = param.option;
    s.by_priority = (param.attr & SA_THPRI) != 0;
    return id;
  }
  return KE_NO_MEMORY;
}

int DeleteSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return KE_UNKNOWN_SEMID;
  sched::SemaDelete(*s, KE_WAIT_DELETE);
  sched::Switch();
  return KE_OK;
}

int WaitSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return KE_UNKNOWN_SEMID;
  if (sched::SemaTake(*s)) {
    sched::Changed();
    return KE_OK;
  }
  // Need is reached only when no count was free, so a call that takes a count at once does not
  // require a calling thread.
  return sched::SemaWait(*s, Need("WaitSema"), kWaitSema, id, KE_OK, "WaitSema");
}

int PollSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return KE_UNKNOWN_SEMID;
  if (!sched::SemaTake(*s)) return KE_SEMA_ZERO;
  sched::Changed();
  return KE_OK;
}

int SignalSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return KE_UNKNOWN_SEMID;
  // A lost signal changed nothing, so there is no reason to switch threads.
  if (sched::SemaSignal(*s, KE_OK) == sched::Signal::kLost) return KE_SEMA_OVF;
  sched::Switch();
  return KE_OK;
}
int iSignalSema(int id) { return SignalSema(id); }

int ReferSemaStatus(int id, SemaInfo* info) {
  sched::Sema* s = Sema(id);
  if (!s) return KE_UNKNOWN_SEMID;
  if (info) {
    info->attr = s->attr;
    info->option = s->option;
    info->initial = s->init;
    info->max = s->max;
    info->current = s->count;
    info->num_wait_threads = int(s->waiters.size());
  }
  return KE_OK;
}

// ---- Interrupts ----------------------------------------------------------------------------

int CpuSuspendIntr(int* state) {
  int prev = g_suspended ? 1 : 0;
  // Written even when the call returns KE_CPUDI, which makes pairs nest: the outer call stores 0
  // and the inner 1, the inner CpuResumeIntr(1) does nothing, and the outer CpuResumeIntr(0)
  // delivers what is queued.
  if (state) *state = prev;
  if (g_suspended) return KE_CPUDI;
  g_suspended = true;
  return KE_OK;
}

int CpuResumeIntr(int state) {
  if (state == 0 && g_suspended) {
    g_suspended = false;
    // Sampled before Drain empties the queue. Handlers that ran may have readied a thread that
    // should run before the caller.
    bool any = !g_pending.empty();
    Drain();
    if (any) sched::Reschedule();
  }
  return KE_OK;
}

bool QueryIntrContext() { return sched::InInterrupt(); }

// Goes through the queue even when it can run at once, so interrupts are handled in the order they
// were raised.
void RaiseInterrupt(void (*handler)(void* arg), void* arg) {
  g_pending.emplace_back(handler, arg);
  Drain();
}

// ---- Hardware timers -----------------------------------------------------------------------

int AllocHardTimer(int source, int size, int prescale) {
  if (source != TC_SYSCLOCK || (size != 16 && size != 32) ||
      (prescale != 1 && prescale != 8 && prescale != 16 && prescale != 256))
    return KE_ERROR;
  for (int i = 0; i < kHardTimers; ++i) {
    if (g_timers[i].used) continue;
    g_timers[i] = Timer{};
    g_timers[i].used = true;
    g_timers[i].size = size;
    g_timers[i].prescale = prescale;
    g_timers[i].gen = ++g_timer_gen;
    return i + 1;
  }
  return KE_NO_TIMER;
}

int FreeHardTimer(int id) {
  Timer* t = TimerById(id);
  if (!t) return KE_ILLEGAL_TIMERID;
  // Cancels the pending event while the timer still holds its id; the next step wipes it.
  StopHardTimer(id);
  *t = Timer{};
  return KE_OK;
}

int SetTimerHandler(int id, uint32_t compare, TimerHandler handler, void* common) {
  Timer* t = TimerById(id);
  if (!t) return KE_ILLEGAL_TIMERID;
  t->compare = compare;
  t->fn = handler;
  t->common = common;
  // The new interval counts from the start or the last firing, not from this call: after a firing
  // at count 1000, a compare of 500 set at count 1200 fires at 1500.
  if (t->running) {
    platform::CancelEvent(t->event);
    t->gen = ++g_timer_gen;
    Arm(id - 1);
  }
  return KE_OK;
}

int StartHardTimer(int id) {
  Timer* t = TimerById(id);
  if (!t) return KE_ILLEGAL_TIMERID;
  // A second start does not restart the count.
  if (t->running) return KE_OK;
  t->running = true;
  t->start = platform::Now();
  t->counts_done = 0;
  t->gen = ++g_timer_gen;
  Arm(id - 1);
  return KE_OK;
}

int StopHardTimer(int id) {
  Timer* t = TimerById(id);
  if (!t) return KE_ILLEGAL_TIMERID;
  if (t->running) {
    t->stopped_at = GetTimerCounter(id);
    t->running = false;
    platform::CancelEvent(t->event);
    t->gen = ++g_timer_gen;
  }
  return KE_OK;
}

uint32_t GetTimerCounter(int id) {
  Timer* t = TimerById(id);
  if (!t) return 0;
  if (!t->running) return t->stopped_at;
  uint64_t counts = uint64_t(platform::Now() - t->start) * 384 / (625 * uint64_t(t->prescale));
  // The width affects only the reading: 70000 counts read as 4464 on a 16-bit timer, while
  // counts_done keeps the full number.
  return t->size == 16 ? uint32_t(counts & 0xffff) : uint32_t(counts);
}

uint32_t USecToSysClock(uint32_t usec) {
  // The product needs 64 bits, since 117 microseconds already exceed 32. Fractions are dropped: 1
  // microsecond gives 36 counts, 1000 give 36864.
  return uint32_t(uint64_t(usec) * kSysClockHz / 1'000'000);
}

// ---- Vertical blanks -----------------------------------------------------------------------

int RegisterVblankHandler(int edge, int priority, VblankHandler handler, void* arg) {
  if ((edge != kVblankStart && edge != kVblankEnd) || !handler) return KE_ERROR;
  // Edge and function identify a handler, as in ReleaseVblankHandler; a different arg does not
  // make it a new one, but the same function may serve both edges.
  for (const Vblank& v : g_vblanks)
    if (v.edge == edge && v.fn == handler) return KE_FOUND_HANDLER;
  g_vblanks.push_back(Vblank{edge, priority, handler, arg, ++g_vblank_order});
  return KE_OK;
}

int ReleaseVblankHandler(int edge, VblankHandler handler) {
  auto it = std::find_if(g_vblanks.begin(), g_vblanks.end(),
                         [&](const Vblank& v) { return v.edge == edge && v.fn == handler; });
  if (it == g_vblanks.end()) return KE_NOTFOUND_HANDLER;
  g_vblanks.erase(it);
  return KE_OK;
}

int WaitVblankStart() { return WaitVblank(kVblankStart, "WaitVblankStart"); }
int WaitVblankEnd() { return WaitVblank(kVblankEnd, "WaitVblankEnd"); }

// ---- Reset ---------------------------------------------------------------------------------

void ResetProcessor() {
  if (Self()) platform::Halt("ResetProcessor: called from an I/O processor thread");
  for (auto& r : g_records) {
    Thread* t = r.get();
    // Skips records of threads already deleted.
    if (g_ids[t->id] != t) continue;
    sched::Kill(t);
    t->state = State::kDormant;
    t->stack = 0;  // the loader re-inits I/O memory
    // Also disarms delay events still pending for the thread, which check this slot before they
    // touch it.
    g_ids[t->id] = nullptr;
    sched::Unregister(t);
  }
  for (auto& s : g_semas) s = sched::Sema{};
  for (int i = 0; i < kHardTimers; ++i) {
    // Cancelled before the timer is wiped, because the event id is lost with it.
    if (g_timers[i].running) platform::CancelEvent(g_timers[i].event);
    g_timers[i] = Timer{};
  }
  g_vblanks.clear();
  g_pending.clear();
  g_suspended = false;
  sched::Changed();
}

// ---- For the machine -----------------------------------------------------------------------

void VBlank(bool start) {
  RaiseInterrupt(DeliverVblank, reinterpret_cast<void*>(intptr_t(start ? kVblankStart : kVblankEnd)));
}

void ResetKernel() {
  // Frees the records, so no delay event from an earlier run may fire after this.
  g_records.clear();
  std::fill(std::begin(g_ids), std::end(g_ids), nullptr);
  for (auto& s : g_semas) s = sched::Sema{};
  for (auto& t : g_timers) t = Timer{};
  g_vblanks.clear();
  g_pending.clear();
  g_suspended = false;
  g_in_handler = false;
  sched::SetExitHook(Cpu::kIop, OnExit);
}

// Appends deleted threads' records too. The pointers stay owned by g_records and are valid until
// ResetKernel.
void AppendRecords(std::vector<Thread*>* records) {
  for (auto& r : g_records) records->push_back(r.get());
}

}  // namespace iop

/*
 * Runs the emulated threads of both kernels on host threads, one at a time, by passing a single
 * baton. A kernel call changes thread states and reaches Reschedule; Choose then runs device work,
 * picks the best ready thread or fires the next event, and SwitchTo parks the caller until the
 * baton returns. Begin must come first, then RunUntilOver on the controller, then Finish. Threads
 * end through an Unwind exception that Trampoline catches at the bottom of the host stack. g_mutex
 * guards the baton; the other plain state belongs to its holder.
 */
#include "platform/core/scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/core/halt.h"

namespace platform::sched {
namespace {

std::mutex g_mutex;
Thread* g_baton = nullptr;  // null: the controller holds it
std::condition_variable g_controller_cv;
thread_local Thread* t_self = nullptr;

std::vector<Thread*> g_threads;  // in creation order
Thread* g_running[2] = {nullptr, nullptr};
int g_interrupt_depth = 0;
uint64_t g_seq = 0;
bool g_active = false;
std::atomic<bool> g_over{false};
Limits g_limits{};
Ticks g_last_pick = 0;
std::atomic<uint64_t> g_serial{0};
ExitHook g_exit_hooks[2] = {nullptr, nullptr};
std::chrono::steady_clock::time_point g_wall_start;
Ticks g_time_start = 0;

const char* CpuName(Cpu cpu) { return cpu == Cpu::kEe ? "EE" : "IOP"; }

// Gives the baton to `next` (null: the controller).
void Hand(Thread* next) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_baton = next;
  if (next)
    next->cv.notify_one();
  else
    g_controller_cv.notify_all();
}

void WaitForBaton(Thread* self) {
  std::unique_lock<std::mutex> lock(g_mutex);
  std::condition_variable& cv = self ? self->cv : g_controller_cv;
  cv.wait(lock, [self] { return g_baton == self; });
}

void SwitchTo(Thread* self, Thread* next) {
  {
    // Passing and waiting under one lock means the baton cannot come back unnoticed before the
    // wait starts.
    std::unique_lock<std::mutex> lock(g_mutex);
    g_baton = next;
    next->cv.notify_one();
    self->cv.wait(lock, [self] { return g_baton == self; });
  }
  g_serial++;
  // A killed thread is resumed just to get here: the exception runs its destructors on the way to
  // Trampoline.
  if (self->kill) throw Unwind{UnwindKind::kKilled};
}

void UnspinAll() {
  for (Thread* t : g_threads) t->spinning = false;
}

bool Eligible(const Thread* t) {
  return t->state == State::kReady && !t->suspended && !t->spinning && !t->kill;
}

// The I/O processor's best thread first, then the main CPU's.
Thread* Pick() {
  // A ready I/O thread of priority 100 goes before a main-CPU thread of priority 1. Within a CPU
  // the lower number wins and the lower seq breaks ties, so of (5, seq 9) and (5, seq 4) the
  // second runs.
  for (Cpu cpu : {Cpu::kIop, Cpu::kEe}) {
    Thread* best = nullptr;
    for (Thread* t : g_threads) {
      if (t->cpu != cpu || !Eligible(t)) continue;
      if (!best || t->priority < best->priority ||
          (t->priority == best->priority && t->seq < best->seq))
        best = t;
    }
    if (best) return best;
  }
  return nullptr;
}

void Chosen(Thread* t) {
  g_last_pick = Now();
  g_running[int(t->cpu)] = t;
}

void PaceTo(Ticks when) {
  // A tick is 50/3 ns, 60 million to the second. Multiplying first keeps the division's loss below
  // 1 ns: 1001000 ticks give 16683333 ns. The target counts from the run's start, so late sleeps
  // do not add up.
  auto target = g_wall_start + std::chrono::nanoseconds((when - g_time_start) * 50 / 3);
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (now >= target) break;
    // Sleeps are cut to 50 ms so that g_serial keeps moving for the watchdog during a long wait.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        target - now, std::chrono::milliseconds(50)));
    g_serial++;
  }
}

// Nothing can run: the next event fires, or the machine is deadlocked.
void Idle() {
  // A limit of 0 turns this check off. It catches events that go on firing without making a thread
  // eligible; the check below catches an empty event queue.
  if (g_limits.deadlock_limit > 0 && Now() - g_last_pick > g_limits.deadlock_limit)
    HaltMessage("deadlock: no thread has run for " +
                std::to_string((Now() - g_last_pick) / kTicksPerSecond) +
                " s of virtual time while events fire\n" + DescribeThreads());
  Ticks when = 0;
  if (!NextEventTime(&when))
    HaltMessage("deadlock: every thread waits and no event is pending\n" + DescribeThreads());
  if (g_limits.real_time) PaceTo(when);
  {
    // At depth above 0 Reschedule returns at once, so a thread that the event readies waits for
    // the next Pick in Choose.
    InterruptScope scope;
    FireNextEvent();
  }
  UnspinAll();
}

// The loop of a scheduling point: returns the thread to run, firing events while none can.
Thread* Choose() {
  for (;;) {
    g_serial++;
    if (RunDevices()) UnspinAll();
    if (Thread* next = Pick()) {
      Chosen(next);
      return next;
    }
    Idle();
  }
}

// Holds the new host thread until its first turn, runs the entry and turns the way it ended into
// the next baton holder: the killer, the controller or a newly chosen thread. A thread killed
// before its first turn does not enter its entry function.
void Trampoline(Thread* t) {
  t_self = t;
  WaitForBaton(t);
  g_serial++;
  UnwindKind kind = UnwindKind::kKilled;
  bool returned = false;
  if (!t->kill) {
    try {
      t->entry(t->arg);
      kind = UnwindKind::kExit;
      returned = true;
    } catch (const Unwind& u) {
      kind = u.kind;
    }
  }
  // A kill wins over an exit that was already under way, since the killer is waiting for the
  // baton.
  if (t->kill) kind = UnwindKind::kKilled;
  switch (kind) {
    case UnwindKind::kKilled:
      Hand(t->killer);
      return;
    case UnwindKind::kRunOver:
      t->live = false;
      Hand(nullptr);
      return;
    case UnwindKind::kExit:
    case UnwindKind::kExitDelete:
      break;
  }
  try {
    if (returned && t->is_main) EndRunHere();
    t->state = State::kDormant;
    t->spinning = false;
    t->live = false;
    if (g_running[int(t->cpu)] == t) g_running[int(t->cpu)] = nullptr;
    Cpu cpu = t->cpu;
    if (g_exit_hooks[int(cpu)]) g_exit_hooks[int(cpu)](t, kind == UnwindKind::kExitDelete);
    Changed();
    Hand(Choose());
  } catch (const Unwind&) {
    t->live = false;
    Hand(nullptr);
  }
}

}  // namespace

Thread* Current() { return t_self; }
bool OnEmulatedThread() { return t_self != nullptr && g_active; }
Thread* Running(Cpu cpu) { return g_running[int(cpu)]; }

bool InInterrupt() { return g_interrupt_depth > 0; }
InterruptScope::InterruptScope() { ++g_interrupt_depth; }
InterruptScope::~InterruptScope() { --g_interrupt_depth; }

void Register(Thread* t) { g_threads.push_back(t); }
void Unregister(Thread* t) {
  g_threads.erase(std::remove(g_threads.begin(), g_threads.end(), t), g_threads.end());
  for (Thread*& r : g_running)
    if (r == t) r = nullptr;
}

// The new seq is higher than those before it, which puts the thread behind its equals. The
// suspended flag stays, so a suspended thread can be ready and still not run.
void MakeReady(Thread* t) {
  t->state = State::kReady;
  t->spinning = false;
  t->seq = ++g_seq;
}

void Changed() {
  UnspinAll();
  LeftSpin();
}

void LeftSpin() {
  // A handler borrows the current host thread, so its calls must not restart that thread's spin
  // watch.
  if (t_self && g_interrupt_depth == 0) t_self->spin_site = SpinSite{};
}

bool SameSite(const SpinSite& a, const SpinSite& b) {
  if (!a.file || !b.file || a.line != b.line || a.column != b.column) return false;
  return a.file == b.file || std::strcmp(a.file, b.file) == 0;
}

std::string SiteName(const SpinSite& site) {
  if (!site.file) return "an unknown site";
  // The source tree's root: this file's name less its place in the tree.
  static const std::string root = [] {
    // With /src/platform/core/scheduler.cpp the root is /src/, which is then cut from other names.
    // A path that starts at platform/ gives an empty root and names stay whole.
    std::string self = std::source_location::current().file_name();
    const std::string tail = "platform/core/scheduler.cpp";
    return self.size() >= tail.size() && self.compare(self.size() - tail.size(), tail.size(), tail) == 0
               ? self.substr(0, self.size() - tail.size())
               : std::string();
  }();
  std::string file = site.file;
  if (!root.empty() && file.compare(0, root.size(), root) == 0) file.erase(0, root.size());
  return file + ":" + std::to_string(site.line);
}

Thread* CurrentOn(Cpu cpu) {
  if (InInterrupt()) return nullptr;
  Thread* t = Current();
  return t && t->cpu == cpu ? t : nullptr;
}

Thread* NeedOn(Cpu cpu, const char* call) {
  // CurrentOn is null in interrupt context too, so this test comes first to report the true cause.
  if (InInterrupt()) Halt("%s: a blocking call in interrupt context", call);
  Thread* t = CurrentOn(cpu);
  if (!t || !Active())
    Halt("%s: called outside %s thread", call, cpu == Cpu::kEe ? "a main-CPU" : "an I/O processor");
  return t;
}

void Switch() {
  Changed();
  Reschedule();
}

void Reschedule() {
  Thread* self = t_self;
  // An unwinding thread has to run on to its end: destructors may make kernel calls, and a switch
  // here would park it halfway.
  if (!self || !g_active || g_interrupt_depth > 0 || self->kill || g_over) return;
  Thread* next = Choose();
  if (next != self) SwitchTo(self, next);
}

void Block(const char* call) {
  Thread* self = t_self;
  if (g_interrupt_depth > 0) Halt("%s: a blocking call in interrupt context", call);
  if (!self || !g_active) Halt("%s: a blocking call outside an emulated thread", call);
  self->wait_call = call;
  LeftSpin();
  if (self->kill || g_over) {  // unwinding: do not wait
    self->state = State::kReady;
    return;
  }
  Reschedule();
}

void SpinPoint(const std::source_location& where) {
  Thread* self = t_self;
  if (!self || !g_active || g_interrupt_depth > 0 || self->kill || g_over) {
    RunDevices();
    return;
  }
  g_serial++;
  // Work was done, so the caller tests its condition again before it counts as spinning.
  if (RunDevices()) {
    UnspinAll();
    self->spin_site = SpinSite{};
    return;
  }
  const SpinSite site{where.file_name(), uint32_t(where.line()), uint32_t(where.column())};
  if (!SameSite(site, self->spin_site)) {
    self->spin_site = site;
    self->spin_since = Now();
  } else if (g_limits.spin_limit > 0 && Now() - self->spin_since > g_limits.spin_limit) {
    Halt("thread \"%s\" (%s %d) spins at %s for %lld s of virtual time and nothing changes",
         self->name.c_str(), CpuName(self->cpu), self->id, SiteName(site).c_str(),
         (long long)((Now() - self->spin_since) / kTicksPerSecond));
  }
  // This makes the thread ineligible until UnspinAll, which lets lower priorities run and, when
  // none is left, events fire.
  self->spinning = true;
  Reschedule();
}

void SpinAfterRotate() {
  Thread* self = t_self;
  if (!self || !g_active || g_interrupt_depth > 0 || self->kill || g_over) return;
  self->spinning = true;
  Reschedule();
}

void StartHost(Thread* t) {
  // The old host thread must be joined first: assigning to a joinable std::thread terminates the
  // program.
  Reap(t);
  t->live = true;
  t->kill = false;
  t->killer = nullptr;
  t->spin_site = SpinSite{};
  t->host = std::thread(Trampoline, t);
}

// Hands the baton straight to the victim, bypassing Pick, and sleeps until Trampoline passes it
// back to killer. A null killer stands for the controller, matching the null baton it waits for.
void Kill(Thread* t) {
  if (t->live) {
    Thread* self = t_self;
    t->kill = true;
    t->killer = self;
    {
      std::unique_lock<std::mutex> lock(g_mutex);
      g_baton = t;
      t->cv.notify_one();
      std::condition_variable& cv = self ? self->cv : g_controller_cv;
      cv.wait(lock, [self] { return g_baton == self; });
    }
    t->live = false;
  }
  Reap(t);
  t->kill = false;
  t->spinning = false;
  for (Thread*& r : g_running)
    if (r == t) r = nullptr;
}

void Reap(Thread* t) {
  if (t->host.joinable() && t->host.get_id() != std::this_thread::get_id()) t->host.join();
}

void ExitSelf(UnwindKind kind) {
  if (!t_self || !g_active) Halt("a thread exit outside an emulated thread");
  if (g_interrupt_depth > 0) Halt("a thread exit in interrupt context");
  throw Unwind{kind};
}

void Release(Thread* t, int result) {
  t->wait_result = result;
  t->wait_type = 0;
  t->wait_id = 0;
  MakeReady(t);
}

int Sleep(Thread* self, int wait_type, int ok_result, const char* call) {
  if (self->wakeup_count > 0) {
    self->wakeup_count--;
    return ok_result;
  }
  self->state = State::kWait;
  self->wait_type = wait_type;
  self->wait_id = 0;
  self->wait_result = ok_result;
  Changed();
  Block(call);
  return self->wait_result;
}

bool Wakeup(Thread* t, int wait_type, int result) {
  if (t->state == State::kWait && t->wait_type == wait_type) {
    Release(t, result);
    return true;
  }
  // A thread waiting for something else gets the wakeup counted, and its next Sleep returns at
  // once.
  t->wakeup_count++;
  return false;
}

bool SemaTake(Sema& s) {
  if (s.count <= 0) return false;
  s.count--;
  return true;
}

int SemaWait(Sema& s, Thread* self, int wait_type, int id, int ok_result, const char* call) {
  // Tried before the interrupt check, so a handler halts just when it would have to wait.
  if (SemaTake(s)) return ok_result;
  if (g_interrupt_depth > 0) Halt("%s: a blocking call in interrupt context", call);
  self->state = State::kWait;
  self->wait_type = wait_type;
  self->wait_id = id;
  self->wait_result = ok_result;
  self->wait_seq = ++g_seq;
  s.waiters.push_back(self);
  Changed();
  Block(call);
  SemaRemoveWaiter(s, self);  // only when unwinding: a release already removed it
  return self->wait_result;
}

Signal SemaSignal(Sema& s, int result_for_waiter) {
  if (!s.waiters.empty()) {
    auto best = s.waiters.begin();
    if (s.by_priority)
      for (auto it = s.waiters.begin(); it != s.waiters.end(); ++it)
        if ((*it)->priority < (*best)->priority) best = it;
    Thread* t = *best;
    s.waiters.erase(best);
    // The unit goes straight to the waiter and count stays unchanged, so no other thread can take
    // it first.
    Release(t, result_for_waiter);
    return Signal::kReleased;
  }
  if (s.count >= s.max) return Signal::kLost;
  s.count++;
  return Signal::kCounted;
}

void SemaDelete(Sema& s, int result) {
  std::vector<Thread*> waiters;
  waiters.swap(s.waiters);
  for (Thread* t : waiters) Release(t, result);
  s = Sema{};
}

void SemaRemoveWaiter(Sema& s, Thread* t) {
  s.waiters.erase(std::remove(s.waiters.begin(), s.waiters.end(), t), s.waiters.end());
}

void SetExitHook(Cpu cpu, ExitHook hook) { g_exit_hooks[int(cpu)] = hook; }

void Begin(const Limits& limits) {
  g_limits = limits;
  g_threads.clear();
  g_running[0] = g_running[1] = nullptr;
  g_interrupt_depth = 0;
  g_seq = 0;
  g_over = false;
  g_last_pick = Now();
  g_baton = nullptr;
  g_active = true;
  g_wall_start = std::chrono::steady_clock::now();
  g_time_start = Now();
}

void RunUntilOver() {
  Thread* first = Choose();
  std::unique_lock<std::mutex> lock(g_mutex);
  g_baton = first;
  first->cv.notify_one();
  g_controller_cv.wait(lock, [] { return g_baton == nullptr && g_over; });
}

void EndRunHere() {
  // The flag goes up before the throw, so kernel calls made by destructors neither block nor
  // switch.
  MarkOver();
  throw Unwind{UnwindKind::kRunOver};
}

bool Active() { return g_active; }

void MarkOver() { g_over = true; }
bool Over() { return g_over; }

// g_active stays true until the threads are unwound, because Block halts without it. The second
// loop joins host threads that ended by themselves.
void Finish(const std::vector<Thread*>& records) {
  for (Thread* t : records)
    if (t->live) Kill(t);
  for (Thread* t : records) Reap(t);
  g_threads.clear();
  g_running[0] = g_running[1] = nullptr;
  g_active = false;
}

uint64_t PointSerial() { return g_serial.load(); }

std::string HolderName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_baton) return "";
  return "\"" + g_baton->name + "\" (" + CpuName(g_baton->cpu) + " thread " +
         std::to_string(g_baton->id) + ")";
}

// Reads the records without a lock, so the caller must hold the baton.
std::string DescribeThreads() {
  std::string out;
  for (Thread* t : g_threads) {
    out += "  ";
    out += CpuName(t->cpu);
    out += " thread " + std::to_string(t->id) + " \"" + t->name + "\" priority " +
           std::to_string(t->priority) + ": ";
    switch (t->state) {
      case State::kDormant: out += "dormant"; break;
      case State::kReady: out += t->spinning ? "spinning" : "ready"; break;
      case State::kWait: out += std::string("waiting in ") + t->wait_call; break;
    }
    if (t->suspended) out += ", suspended";
    out += "\n";
  }
  return out;
}

}  // namespace platform::sched

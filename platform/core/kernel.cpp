/*
 * Carries out the main CPU's thread, semaphore and interrupt calls on top of the scheduler. A
 * typical call looks its id up in a table here, changes that record and ends in sched::Switch,
 * where another thread may run before the call returns. Interrupts pass from Raise into a pending
 * flag per cause, then through DeliverPending to RunChain, at once or when EnableIntc, EnableDmac
 * or EI lifts the mask. The tables have no lock and rely on one emulated thread running at a time.
 * ResetKernel must come before the first CreateThread, since it installs the exit hook.
 */
#include "platform/core/kernel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/halt.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/core/scheduler.h"

namespace ee {
namespace {

using platform::sched::Cpu;
using platform::sched::State;
using platform::sched::Thread;
namespace sched = platform::sched;

constexpr int kMaxSemas = 256;

std::vector<std::unique_ptr<Thread>> g_records;  // every record of this run, freed at reset
// Indexed by thread id; null marks a free id. Entry 0 stays null because id 0 means the calling
// thread. The pointers are borrowed from g_records.
Thread* g_ids[kMaxThreads] = {};
sched::Sema g_semas[kMaxSemas];

struct StackBlock {
  uint32_t addr;
  uint32_t size;
};
std::vector<StackBlock> g_stacks;  // sorted by address

struct Handler {
  int id;
  IntcHandler fn;
  void* arg;
};
struct Cause {
  std::vector<Handler> handlers;
  bool enabled = false;
  bool pending = false;
};
Cause g_intc[kIntcCauses];
Cause g_dmac[kDmacChannels];
bool g_ei = true;
// Set while a handler chain runs. It keeps chains from nesting: an interrupt raised by a handler
// stays pending until the chain has ended.
bool g_in_handler = false;
// Shared by the INTC and DMAC tables, so a handler id is unique across both.
int g_next_handler = 1;

// ---- Threads ----

Thread* Self() { return sched::CurrentOn(Cpu::kEe); }
Thread* Need(const char* call) { return sched::NeedOn(Cpu::kEe, call); }

Thread* ById(int id) {
  if (id == kThreadSelf) return Self();
  if (id < 0 || id >= kMaxThreads) return nullptr;
  return g_ids[id];
}

// Reserves the highest gap that fits, searching down from the end of RAM, and returns its lowest
// address or 0 when the region is full. Sizes round up to 16, so 100 becomes 112. With one 0x1000
// block at the very top, a request for 0x800 finds a gap of 0 above it, moves `end` down to
// kRamSize - 0x1000 and returns kRamSize - 0x1800.
uint32_t AllocStack(uint32_t size) {
  size = (size + 15) & ~15u;
  uint32_t end = kRamSize;
  for (auto it = g_stacks.rbegin(); it != g_stacks.rend(); ++it) {
    uint32_t top = it->addr + it->size;
    if (end - top >= size) break;
    end = it->addr;
  }
  if (end - kStackRegionBase < size) return 0;
  uint32_t addr = end - size;
  // Inserting in address order keeps the list sorted, which the gap search above depends on.
  auto pos = std::lower_bound(g_stacks.begin(), g_stacks.end(), addr,
                              [](const StackBlock& b, uint32_t a) { return b.addr < a; });
  g_stacks.insert(pos, StackBlock{addr, size});
  return addr;
}

void FreeStack(uint32_t addr) {
  g_stacks.erase(std::remove_if(g_stacks.begin(), g_stacks.end(),
                                [addr](const StackBlock& b) { return b.addr == addr; }),
                 g_stacks.end());
}

// Frees the id and any kernel-reserved stack, but not the record: g_records keeps it, so a Thread
// pointer still held elsewhere stays valid until ResetKernel.
void Forget(Thread* t) {
  if (t->attr & 0x80000000u) FreeStack(t->stack);  // the kernel reserved it
  g_ids[t->id] = nullptr;
  sched::Unregister(t);
}

// Takes a thread out of the waiter list of the semaphore it is blocked on, so that a later signal
// is not spent on a terminated thread. It reads state and wait_type, so it must run before they
// are overwritten.
void LeaveWait(Thread* t) {
  if (t->state == State::kWait && t->wait_type == kWaitSema && t->wait_id > 0 &&
      t->wait_id < kMaxSemas)
    sched::SemaRemoveWaiter(g_semas[t->wait_id], t);
}

void OnExit(Thread* t, bool deleted) {
  if (deleted) Forget(t);
}

// ---- Interrupts ----

void RunChain(Cause& c, int n) {
  struct Guard {
    Guard() { g_in_handler = true; }
    ~Guard() { g_in_handler = false; }
  } guard;
  sched::InterruptScope scope;
  // Iterates over a copy because a handler may add or remove handlers of its own cause, which
  // would invalidate iterators into the live vector. One removed during the chain can therefore
  // still run this time, and one added waits for the next interrupt.
  std::vector<Handler> handlers = c.handlers;
  for (const Handler& h : handlers)
    if (h.fn(n, h.arg) == 0) break;
}

bool Deliverable(const Cause& c) { return c.pending && c.enabled && g_ei && !g_in_handler; }

// Delivers every pending interrupt that is no longer masked. True when any ran.
bool DeliverPending() {
  bool any = false;
  // Repeats full passes until one delivers nothing, since a handler can raise or enable a cause
  // that the pass has already gone by. Called from inside a handler, it delivers nothing and
  // returns false; the outer loop picks the work up.
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < kIntcCauses; ++i)
      if (Deliverable(g_intc[i])) {
        // Cleared before the chain runs, so a handler that raises its own cause again gets another
        // delivery instead of losing it.
        g_intc[i].pending = false;
        RunChain(g_intc[i], i);
        again = any = true;
      }
    for (int i = 0; i < kDmacChannels; ++i)
      if (Deliverable(g_dmac[i])) {
        g_dmac[i].pending = false;
        RunChain(g_dmac[i], i);
        again = any = true;
      }
  }
  return any;
}

// Only sets the flag and delivers; unlike SetEnabled and EI it does not call Reschedule
// afterwards.
void Raise(Cause& c) {
  c.pending = true;
  DeliverPending();
}

int AddHandler(Cause* table, int count, int n, IntcHandler handler, void* arg) {
  if (n < 0 || n >= count || !handler) return -1;
  int id = g_next_handler++;
  table[n].handlers.push_back(Handler{id, handler, arg});
  return id;
}

int RemoveHandler(Cause* table, int count, int n, int id) {
  if (n < 0 || n >= count) return -1;
  auto& hs = table[n].handlers;
  auto it = std::find_if(hs.begin(), hs.end(), [id](const Handler& h) { return h.id == id; });
  if (it == hs.end()) return -1;
  hs.erase(it);
  return 0;
}

int SetEnabled(Cause* table, int count, int n, bool on) {
  if (n < 0 || n >= count) return -1;
  int prev = table[n].enabled ? 1 : 0;
  table[n].enabled = on;
  // Enabling one cause delivers whatever else is deliverable too. Handlers may have made a better
  // thread ready, so the scheduler is asked again only when some ran.
  if (on && DeliverPending()) sched::Reschedule();
  return prev;
}

}  // namespace

// ---- Threads -------------------------------------------------------------------------------

int CreateThread(const ThreadParam& param) {
  if (!param.entry || param.initial_priority < 0 || param.initial_priority > kLowestPriority ||
      param.stack_size <= 0)
    return -1;
  // Takes the lowest free id from 1 up, so ids of deleted threads are reused and at most 255
  // threads exist at once. The search comes before AllocStack so that running out of ids leaves no
  // stack block reserved.
  int id = 1;
  while (id < kMaxThreads && g_ids[id]) ++id;
  if (id >= kMaxThreads) return -1;
  uint32_t stack = param.stack;
  uint32_t reserved = 0;
  if (stack == 0) {
    stack = AllocStack(uint32_t(param.stack_size));
    if (stack == 0) return -1;
    reserved = 0x80000000u;
  }
  auto rec = std::make_unique<Thread>();
  Thread* t = rec.get();
  t->cpu = Cpu::kEe;
  t->id = id;
  t->name = param.name ? param.name : "thread " + std::to_string(id);
  t->entry = param.entry;
  t->priority = t->init_priority = param.initial_priority;
  t->stack = stack;
  t->stack_size = uint32_t(param.stack_size);
  t->gp = param.gp;
  // The top bit records that the kernel reserved the stack. The caller's own top bit is masked
  // off, or Forget would try to free a stack the caller owns; ReferThreadStatus hides the bit
  // again.
  t->attr = (param.attr & 0x7fffffffu) | reserved;
  t->option = param.option;
  g_records.push_back(std::move(rec));
  g_ids[id] = t;
  sched::Register(t);
  return id;
}

int StartThread(int id, void* arg) {
  Thread* t = ById(id);
  if (!t || t->state != State::kDormant || !sched::Active()) return -1;
  t->arg = arg;
  // A thread can be started again after it ends, so priority changes, counted wakeups and a
  // suspension from its previous life are undone here.
  t->priority = t->init_priority;
  t->wakeup_count = 0;
  t->suspended = false;
  sched::MakeReady(t);
  sched::StartHost(t);
  sched::Switch();
  return id;
}

void ExitThread() {
  Need("ExitThread");
  sched::ExitSelf(sched::UnwindKind::kExit);
}

void ExitDeleteThread() {
  Need("ExitDeleteThread");
  sched::ExitSelf(sched::UnwindKind::kExitDelete);
}

int TerminateThread(int id) {
  Thread* t = ById(id);
  if (!t || t == Self() || t->state == State::kDormant) return -1;
  // The order matters: LeaveWait needs the wait fields intact, and the fields are reset only after
  // Kill has dealt with the host thread.
  LeaveWait(t);
  sched::Kill(t);
  t->state = State::kDormant;
  t->suspended = false;
  t->wait_type = kWaitNone;
  sched::Switch();
  return id;
}

int DeleteThread(int id) {
  Thread* t = ById(id);
  if (!t || t == Self() || t->state != State::kDormant) return -1;
  Forget(t);
  return id;
}

int SleepThread() {
  Thread* self = Need("SleepThread");
  // The wait is identified by kWaitSleep and the thread's own id, the same pair that WakeupThread
  // passes to sched::Wakeup.
  return sched::Sleep(self, kWaitSleep, self->id, "SleepThread");
}

int WakeupThread(int id) {
  Thread* t = ById(id);
  if (!t || id == kThreadSelf || t == Self() || t->state == State::kDormant) return -1;
  sched::Wakeup(t, kWaitSleep, t->id);
  sched::Switch();
  return id;
}
int iWakeupThread(int id) { return WakeupThread(id); }

int CancelWakeupThread(int id) {
  Thread* t = ById(id);
  if (!t) return -1;
  int n = t->wakeup_count;
  t->wakeup_count = 0;
  return n;
}
int iCancelWakeupThread(int id) { return CancelWakeupThread(id); }

int SuspendThread(int id) {
  Thread* t = ById(id);
  if (!t || t == Self() || t->state == State::kDormant || t->suspended) return -1;
  // Suspension is a flag beside the state, so a waiting thread keeps its wait. It does not nest: a
  // second suspend returns -1 and one resume clears it.
  t->suspended = true;
  sched::Switch();
  return id;
}
int iSuspendThread(int id) { return SuspendThread(id); }

int ResumeThread(int id) {
  Thread* t = ById(id);
  if (!t || !t->suspended) return -1;
  t->suspended = false;
  sched::Switch();
  return id;
}
int iResumeThread(int id) { return ResumeThread(id); }

int RotateThreadReadyQueue(int priority) {
  if (priority < 0 || priority > kLowestPriority) return -1;
  Thread* self = Self();
  if (self && !sched::InInterrupt() && self->priority == priority) {
    sched::MakeReady(self);  // to the back of its queue
    sched::SpinAfterRotate();
    return priority;
  }
  // From interrupt context (or another priority): the first ready thread goes to the back.
  Thread* head = nullptr;
  // The queue front is the ready, unsuspended thread of this priority with the smallest seq.
  // MakeReady then moves it behind its equals.
  std::vector<Thread*> records;
  AppendRecords(&records);
  for (Thread* t : records)
    if (t->state == State::kReady && t->priority == priority && !t->suspended &&
        (!head || t->seq < head->seq))
      head = t;
  if (head) sched::MakeReady(head);
  sched::Switch();
  return priority;
}
int iRotateThreadReadyQueue(int priority) { return RotateThreadReadyQueue(priority); }

int ChangeThreadPriority(int id, int priority) {
  Thread* t = ById(id);
  if (!t || priority < 0 || priority > kLowestPriority || t->state == State::kDormant) return -1;
  int old = t->priority;
  t->priority = priority;
  // A ready thread must be queued again under its new priority; a waiting one just keeps the
  // number for when it wakes. The change lasts until the next StartThread restores the initial
  // priority.
  if (t->state == State::kReady) sched::MakeReady(t);
  sched::Switch();
  return old;
}
int iChangeThreadPriority(int id, int priority) { return ChangeThreadPriority(id, priority); }

int GetThreadId() {
  Thread* t = sched::InInterrupt() ? sched::Running(Cpu::kEe) : Self();
  if (!t) t = sched::Running(Cpu::kEe);
  return t ? t->id : -1;
}

int ReferThreadStatus(int id, ThreadStatus* status) {
  Thread* t = ById(id);
  if (!t) return -1;
  int state = kThsDormant;
  switch (t->state) {
    case State::kDormant: state = kThsDormant; break;
    // The running thread has state kReady as well, so it is told apart by comparing it with
    // sched::Running. Suspension is tested first and wins over both.
    case State::kReady:
      state = t->suspended ? kThsSuspend
              : (t == sched::Running(Cpu::kEe) ? kThsRun : kThsReady);
      break;
    case State::kWait: state = t->suspended ? kThsWaitSuspend : kThsWait; break;
  }
  if (status) {
    status->status = state;
    status->entry = t->entry;
    status->stack = t->stack;
    status->stack_size = int32_t(t->stack_size);
    status->gp = t->gp;
    status->initial_priority = t->init_priority;
    status->current_priority = t->priority;
    status->attr = t->attr & 0x7fffffffu;
    status->option = t->option;
    status->wait_type = t->state == State::kWait ? t->wait_type : kWaitNone;
    status->wait_id = t->state == State::kWait ? t->wait_id : 0;
    status->wakeup_count = t->wakeup_count;
    // Points into the thread's record, so the text must not be used after ResetKernel.
    status->name = t->name.c_str();
  }
  return state;
}
int iReferThreadStatus(int id, ThreadStatus* status) { return ReferThreadStatus(id, status); }

// ---- Semaphores ----------------------------------------------------------------------------

namespace {
sched::Sema* Sema(int id) {
  if (id <= 0 || id >= kMaxSemas || !g_semas[id].used) return nullptr;
  return &g_semas[id];
}
}  // namespace

int CreateSema(const SemaParam& param) {
  if (param.init_count < 0 || param.max_count <= 0 || param.init_count > param.max_count)
    return -1;
  // Slot 0 is never handed out, which leaves 255 semaphores; -1 is also returned when all of them
  // are in use.
  for (int id = 1; id < kMaxSemas; ++id) {
    if (g_semas[id].used) continue;
    sched::Sema& s = g_semas[id];
    s = sched::Sema{};
    s.used = true;
    s.count = s.init = param.init_count;
    s.max = param.max_count;
    s.attr = param.attr;
    s.option = param.option;
    return id;
  }
  return -1;
}

int DeleteSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return -1;
  sched::SemaDelete(*s, -1);
  sched::Switch();
  return id;
}

int WaitSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return -1;
  // Taking a free count does not block, so Need is reached only when the caller has to wait.
  if (sched::SemaTake(*s)) {
    sched::Changed();
    return id;
  }
  return sched::SemaWait(*s, Need("WaitSema"), kWaitSema, id, id, "WaitSema");
}

int PollSema(int id) {
  sched::Sema* s = Sema(id);
  // A failed poll returns before Changed, so a loop of failed polls does not report itself as a
  // change.
  if (!s || !sched::SemaTake(*s)) return -1;
  sched::Changed();
  return id;
}
int iPollSema(int id) { return PollSema(id); }

int SignalSema(int id) {
  sched::Sema* s = Sema(id);
  if (!s) return -1;
  // With max_count 1 and the count already 1, the signal is lost: nothing changes and no switch is
  // attempted.
  if (sched::SemaSignal(*s, id) == sched::Signal::kLost) return -1;
  sched::Switch();
  return id;
}
int iSignalSema(int id) { return SignalSema(id); }

int ReferSemaStatus(int id, SemaStatus* status) {
  sched::Sema* s = Sema(id);
  if (!s) return -1;
  if (status) {
    status->count = s->count;
    status->max_count = s->max;
    status->init_count = s->init;
    status->wait_threads = int(s->waiters.size());
    status->attr = s->attr;
    status->option = s->option;
  }
  return id;
}
int iReferSemaStatus(int id, SemaStatus* status) { return ReferSemaStatus(id, status); }

// ---- Interrupts ----------------------------------------------------------------------------

int AddIntcHandler(int cause, IntcHandler handler, void* arg) {
  return AddHandler(g_intc, kIntcCauses, cause, handler, arg);
}
int RemoveIntcHandler(int cause, int handler_id) {
  return RemoveHandler(g_intc, kIntcCauses, cause, handler_id);
}
int EnableIntc(int cause) { return SetEnabled(g_intc, kIntcCauses, cause, true); }
int DisableIntc(int cause) { return SetEnabled(g_intc, kIntcCauses, cause, false); }
int iEnableIntc(int cause) { return EnableIntc(cause); }
int iDisableIntc(int cause) { return DisableIntc(cause); }

int AddDmacHandler(int channel, IntcHandler handler, void* arg) {
  return AddHandler(g_dmac, kDmacChannels, channel, handler, arg);
}
int RemoveDmacHandler(int channel, int handler_id) {
  return RemoveHandler(g_dmac, kDmacChannels, channel, handler_id);
}
int EnableDmac(int channel) { return SetEnabled(g_dmac, kDmacChannels, channel, true); }
int DisableDmac(int channel) { return SetEnabled(g_dmac, kDmacChannels, channel, false); }
int iEnableDmac(int channel) { return EnableDmac(channel); }
int iDisableDmac(int channel) { return DisableDmac(channel); }

int DI() {
  int prev = g_ei ? 1 : 0;
  g_ei = false;
  return prev;
}

// Delivers what was held back since DI. A caller that may be nested should call EI only if its own
// DI returned 1, or it would unmask interrupts for the outer section.
int EI() {
  int prev = g_ei ? 1 : 0;
  g_ei = true;
  if (DeliverPending()) sched::Reschedule();
  return prev;
}

void RaiseIntc(int cause) {
  if (cause < 0 || cause >= kIntcCauses) platform::Halt("RaiseIntc: no interrupt cause %d", cause);
  Raise(g_intc[cause]);
}

void RaiseDmac(int channel) {
  if (channel < 0 || channel >= kDmacChannels)
    platform::Halt("RaiseDmac: no DMA channel %d", channel);
  Raise(g_dmac[channel]);
}

// ---- Other services ------------------------------------------------------------------------

void FlushCache(int /*mode*/) {}
void iFlushCache(int /*mode*/) {}

void LoadExecPS2(const char* path, int argc, char** argv) {
  std::vector<std::string> args;
  // A null argument becomes an empty string, so the positions and the count of argc are kept.
  for (int i = 0; i < argc; ++i) args.push_back(argv && argv[i] ? argv[i] : "");
  platform::EndWithExec(path ? path : "", args);
}

// ---- For the machine -----------------------------------------------------------------------

void ResetKernel() {
  g_records.clear();
  std::fill(std::begin(g_ids), std::end(g_ids), nullptr);
  for (auto& s : g_semas) s = sched::Sema{};
  g_stacks.clear();
  for (auto& c : g_intc) c = Cause{};
  for (auto& c : g_dmac) c = Cause{};
  g_ei = true;
  g_in_handler = false;
  g_next_handler = 1;
  sched::SetExitHook(Cpu::kEe, OnExit);
}

// Appends without clearing, so records of both kernels can be gathered in one vector. They come in
// creation order, and Run relies on the newest being last.
void AppendRecords(std::vector<Thread*>* records) {
  for (auto& r : g_records) records->push_back(r.get());
}

}  // namespace ee

// The main CPU's kernel: threads, semaphores, interrupt and DMA-end handlers, cache flush and the
// start of another program.
//
// Every emulated thread is a host thread, but only one of them runs at a time (see machine.h).
// A kernel call that can block or change who runs is a scheduling point: when it makes a
// higher-priority thread ready, that thread runs at once. Priorities are 0-127, lower runs first;
// threads of equal priority run in the order they became ready.
//
// Calls from interrupt context (handlers run by RaiseIntc/RaiseDmac and by scheduled events) may
// use only the i-variants and the calls that never block; a blocking call there halts.
//
// Return values follow the console: an id or a non-negative value on success, a negative value
// (-1 unless stated) on failure.
#pragma once

#include <cstdint>

namespace ee {

// ---- Threads -------------------------------------------------------------------------------

constexpr int kThreadSelf = 0;  // as a thread id: the calling thread
constexpr int kMaxThreads = 256;
constexpr int kLowestPriority = 127;

struct ThreadParam {
  void (*entry)(void* arg) = nullptr;
  uint32_t stack = 0;     // emulated address of the caller's stack bytes, or 0: the kernel
                          // reserves stack_size bytes in the top megabyte of RAM
  int32_t stack_size = 0x1000;
  uint32_t gp = 0;        // kept, not used
  int initial_priority = 1;
  const char* name = nullptr;  // for diagnostics; copied
  uint32_t attr = 0;
  uint32_t option = 0;
};

// Thread states, as ReferThreadStatus reports them.
enum ThreadState : int {
  kThsRun = 0x01,
  kThsReady = 0x02,
  kThsWait = 0x04,
  kThsSuspend = 0x08,
  kThsWaitSuspend = 0x0c,
  kThsDormant = 0x10,
};

// What a waiting thread waits for.
enum WaitType : int { kWaitNone = 0, kWaitSleep = 1, kWaitSema = 2 };

struct ThreadStatus {
  int status = 0;  // a ThreadState
  void (*entry)(void*) = nullptr;
  uint32_t stack = 0;
  int32_t stack_size = 0;
  uint32_t gp = 0;
  int initial_priority = 0;
  int current_priority = 0;
  uint32_t attr = 0;
  uint32_t option = 0;
  int wait_type = kWaitNone;
  int wait_id = 0;  // the semaphore waited for
  int wakeup_count = 0;
  const char* name = nullptr;
};

// Creates a dormant thread. -1 when the entry is null, the priority is outside 0-127, the stack
// size is not positive, the stack region is full or all kMaxThreads ids are in use.
int CreateThread(const ThreadParam& param);
// Starts a dormant thread: it runs entry(arg) from the start with its initial priority and a
// wakeup count of 0. -1 for an unknown or non-dormant thread.
int StartThread(int id, void* arg);
// Ends the calling thread (it becomes dormant and may be started again). Works from any call
// depth: the host thread unwinds to the thread's start. Returning from the entry does the same.
[[noreturn]] void ExitThread();
// Ends the calling thread and deletes it.
[[noreturn]] void ExitDeleteThread();
// Ends another thread (it becomes dormant; its host thread unwinds). -1 for self or unknown.
int TerminateThread(int id);
// Deletes a dormant thread. -1 otherwise.
int DeleteThread(int id);

// Sleeps until woken; a pending wakeup count is consumed instead. Returns the thread id.
int SleepThread();
// Wakes a sleeping thread, or counts the wakeup for its next SleepThread. -1 for self, unknown
// or dormant threads. Returns the id.
int WakeupThread(int id);
int iWakeupThread(int id);
// Clears the wakeup count; returns the count it had.
int CancelWakeupThread(int id);
int iCancelWakeupThread(int id);

// Suspends another thread (a waiting one becomes wait-suspended); resumes it. -1 for self,
// unknown, dormant, or (Resume) not suspended.
int SuspendThread(int id);
int iSuspendThread(int id);
int ResumeThread(int id);
int iResumeThread(int id);

// Moves the running thread of that priority to the back of its queue. When no other thread of
// that priority is ready, the caller is spinning (see platform::Spin): lower-priority threads
// run until an event fires or another thread's kernel call changes something.
int RotateThreadReadyQueue(int priority);
int iRotateThreadReadyQueue(int priority);
// Sets the current priority (the thread goes to the back of the new queue). Returns the old
// priority, -1 for a bad id or priority.
int ChangeThreadPriority(int id, int priority);
int iChangeThreadPriority(int id, int priority);
// The calling thread's id (in interrupt context: the interrupted thread's).
int GetThreadId();
// Fills `status` (may be null) and returns the ThreadState, -1 for an unknown thread.
int ReferThreadStatus(int id, ThreadStatus* status);
int iReferThreadStatus(int id, ThreadStatus* status);

// ---- Semaphores ----------------------------------------------------------------------------

struct SemaParam {
  int init_count = 0;
  int max_count = 1;
  uint32_t attr = 0;
  uint32_t option = 0;
};

struct SemaStatus {
  int count = 0;
  int max_count = 0;
  int init_count = 0;
  int wait_threads = 0;
  uint32_t attr = 0;
  uint32_t option = 0;
};

// -1 when init_count is negative, max_count is not positive or below init_count.
int CreateSema(const SemaParam& param);
// Waiting threads are released; their WaitSema returns -1.
int DeleteSema(int id);
// Takes one count, waiting (first come, first served) while the count is 0. Returns the id.
int WaitSema(int id);
// Takes one count if there is one: returns the id, else -1 without waiting.
int PollSema(int id);
int iPollSema(int id);
// Releases the first waiter, or adds one count. A signal beyond max_count is lost (-1).
int SignalSema(int id);
int iSignalSema(int id);
int ReferSemaStatus(int id, SemaStatus* status);
int iReferSemaStatus(int id, SemaStatus* status);

// ---- Interrupts ----------------------------------------------------------------------------

// Interrupt controller causes.
constexpr int kIntcGs = 0;
constexpr int kIntcSbus = 1;
constexpr int kIntcVBlankStart = 2;
constexpr int kIntcVBlankEnd = 3;
constexpr int kIntcVif0 = 4;
constexpr int kIntcVif1 = 5;
constexpr int kIntcVu0 = 6;
constexpr int kIntcVu1 = 7;
constexpr int kIntcIpu = 8;
constexpr int kIntcTimer0 = 9;
constexpr int kIntcTimer1 = 10;
constexpr int kIntcCauses = 16;
constexpr int kDmacChannels = 16;  // 0-9 are the channels; 15 is the bus error cause

// A handler runs in interrupt context with its cause (or DMA channel) and argument. Handlers of
// one cause run in the order they were added; one returning 0 ends that chain for this time.
using IntcHandler = int (*)(int cause, void* arg);

// Adds a handler; returns its id (positive) or -1 for a bad cause or null handler. The cause's
// enable state does not change.
int AddIntcHandler(int cause, IntcHandler handler, void* arg);
int RemoveIntcHandler(int cause, int handler_id);
// Enable / disable one cause; both return the previous state (1 enabled, 0 disabled; -1 for a
// bad cause). Every cause starts disabled. An interrupt raised while its cause is disabled (or
// while DI is in force) stays pending and is delivered when it is enabled again.
int EnableIntc(int cause);
int DisableIntc(int cause);
int iEnableIntc(int cause);
int iDisableIntc(int cause);

int AddDmacHandler(int channel, IntcHandler handler, void* arg);
int RemoveDmacHandler(int channel, int handler_id);
int EnableDmac(int channel);
int DisableDmac(int channel);
int iEnableDmac(int channel);
int iDisableDmac(int channel);

// Masks / unmasks every interrupt of the main CPU; both return the previous state (1 enabled).
int DI();
int EI();

// For devices: an interrupt of that cause (a DMA channel's end). Runs the handlers now, in
// interrupt context, or holds it pending while masked. Raising a pending cause again is one
// interrupt.
void RaiseIntc(int cause);
void RaiseDmac(int channel);

// ---- Other services ------------------------------------------------------------------------

// Writes back / invalidates caches: nothing to do on this machine, kept where the console needs it.
void FlushCache(int mode);
void iFlushCache(int mode);

// Starts another program: ends the run, which reports the path and the arguments.
[[noreturn]] void LoadExecPS2(const char* path, int argc, char** argv);

}  // namespace ee

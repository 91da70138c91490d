// The I/O processor's kernel: threads, semaphores, interrupt suspension, hardware timers and
// vertical-blank handlers.
//
// One processor: a thread runs until it blocks or a higher-priority thread becomes ready, which
// then runs at once. At every scheduling point the I/O processor runs before the main CPU, until
// all its threads wait. Priorities are 1-126, lower runs first.
//
// Calls return a non-negative value on success and a negative kernel error code (below) on
// failure. Handlers (timers, vertical blanks, device interrupts) run in interrupt context: they
// may use the i-variants and the non-blocking calls; a blocking call there halts.
#pragma once

#include <cstdint>

namespace iop {

// ---- Error codes ---------------------------------------------------------------------------

constexpr int KE_OK = 0;
constexpr int KE_ERROR = -1;
constexpr int KE_ILLEGAL_CONTEXT = -100;
constexpr int KE_ILLEGAL_INTRCODE = -101;
constexpr int KE_CPUDI = -102;
constexpr int KE_FOUND_HANDLER = -104;
constexpr int KE_NOTFOUND_HANDLER = -105;
constexpr int KE_NO_TIMER = -150;
constexpr int KE_ILLEGAL_TIMERID = -151;
constexpr int KE_NO_MEMORY = -400;
constexpr int KE_ILLEGAL_ATTR = -401;
constexpr int KE_ILLEGAL_ENTRY = -402;
constexpr int KE_ILLEGAL_PRIORITY = -403;
constexpr int KE_ILLEGAL_STACK_SIZE = -404;
constexpr int KE_ILLEGAL_MODE = -405;
constexpr int KE_ILLEGAL_THID = -406;
constexpr int KE_UNKNOWN_THID = -407;
constexpr int KE_UNKNOWN_SEMID = -408;
constexpr int KE_DORMANT = -413;
constexpr int KE_NOT_DORMANT = -414;
constexpr int KE_NOT_SUSPEND = -415;
constexpr int KE_NOT_WAIT = -416;
constexpr int KE_CAN_NOT_WAIT = -417;
constexpr int KE_RELEASE_WAIT = -418;
constexpr int KE_SEMA_ZERO = -419;
constexpr int KE_SEMA_OVF = -420;
constexpr int KE_WAIT_DELETE = -425;

// ---- Threads -------------------------------------------------------------------------------

constexpr int TH_SELF = 0;
constexpr int kLowestPriority = 126;
constexpr int kHighestPriority = 1;
constexpr uint32_t kMinStackSize = 0x200;

// Thread attributes. Any other bit is KE_ILLEGAL_ATTR.
constexpr uint32_t TH_ASM = 0x01000000;
constexpr uint32_t TH_C = 0x02000000;
constexpr uint32_t TH_UMODE = 0x00000008;
constexpr uint32_t TH_NO_FILLSTACK = 0x00100000;
constexpr uint32_t TH_CLEAR_STACK = 0x00200000;

struct ThreadParam {
  uint32_t attr = TH_C;
  uint32_t option = 0;
  void (*thread)(void* arg) = nullptr;  // the entry
  int priority = 64;                    // initial priority, 1-126
  uint32_t stacksize = 0x800;           // taken from I/O processor memory
};

enum ThreadState : int {
  THS_RUN = 0x01,
  THS_READY = 0x02,
  THS_WAIT = 0x04,
  THS_SUSPEND = 0x08,
  THS_WAITSUSPEND = 0x0c,
  THS_DORMANT = 0x10,
};

enum WaitType : int { kWaitNone = 0, kWaitSleep = 1, kWaitDelay = 2, kWaitSema = 3, kWaitVblank = 4 };

struct ThreadInfo {
  uint32_t attr = 0;
  uint32_t option = 0;
  int status = 0;  // a ThreadState
  void (*entry)(void*) = nullptr;
  uint32_t stack = 0;  // I/O memory address of the stack block
  uint32_t stacksize = 0;
  int init_priority = 0;
  int current_priority = 0;
  int wait_type = kWaitNone;
  int wait_id = 0;
  int wakeup_count = 0;
};

// Creates a dormant thread; a stack block comes from I/O memory. Errors: KE_ILLEGAL_CONTEXT (in
// interrupt context), KE_ILLEGAL_ENTRY, KE_ILLEGAL_PRIORITY, KE_ILLEGAL_STACK_SIZE (below
// kMinStackSize), KE_ILLEGAL_ATTR, KE_NO_MEMORY.
int CreateThread(const ThreadParam& param);
// Starts a dormant thread with entry(arg). KE_NOT_DORMANT when it is not dormant.
int StartThread(int id, void* arg);
// End the calling thread from any depth (its host thread unwinds); returning from the entry
// is ExitThread.
[[noreturn]] void ExitThread();
[[noreturn]] void ExitDeleteThread();
int DeleteThread(int id);     // a dormant thread; frees its stack
int TerminateThread(int id);  // another thread becomes dormant (its host thread unwinds)

int SleepThread();  // a pending wakeup count is consumed instead of sleeping
int WakeupThread(int id);
int iWakeupThread(int id);
int CancelWakeupThread(int id);  // returns the count it cleared
// Waits `usec` microseconds of virtual time.
int DelayThread(uint32_t usec);
int GetThreadId();
int ChangeThreadPriority(int id, int priority);
int iChangeThreadPriority(int id, int priority);
// Rotation as on the main CPU: with no other ready thread of the priority the caller spins.
int RotateThreadReadyQueue(int priority);
int iRotateThreadReadyQueue(int priority);
int ReferThreadStatus(int id, ThreadInfo* info);  // returns the ThreadState
int iReferThreadStatus(int id, ThreadInfo* info);

// ---- Semaphores ----------------------------------------------------------------------------

constexpr uint32_t SA_THFIFO = 0;  // waiters are released in arrival order
constexpr uint32_t SA_THPRI = 1;   // waiters are released by priority

struct SemaParam {
  uint32_t attr = SA_THFIFO;
  uint32_t option = 0;
  int initial = 0;
  int max = 1;
};

struct SemaInfo {
  uint32_t attr = 0;
  uint32_t option = 0;
  int initial = 0;
  int max = 0;
  int current = 0;
  int num_wait_threads = 0;
};

int CreateSema(const SemaParam& param);  // KE_ILLEGAL_CONTEXT, KE_ERROR for bad counts
int DeleteSema(int id);                  // waiters return KE_WAIT_DELETE
int WaitSema(int id);                    // KE_OK when a count was taken
int PollSema(int id);                    // KE_SEMA_ZERO when there is none
// Releases a waiter or adds one count; a signal beyond the maximum is lost: KE_SEMA_OVF.
int SignalSema(int id);
int iSignalSema(int id);
int ReferSemaStatus(int id, SemaInfo* info);

// ---- Interrupts ----------------------------------------------------------------------------

// Suspends interrupt delivery on the I/O processor; `state` receives the previous state for
// CpuResumeIntr. KE_CPUDI when they were already suspended. Interrupts raised meanwhile (timers,
// vertical blanks, devices) are delivered at CpuResumeIntr.
int CpuSuspendIntr(int* state);
int CpuResumeIntr(int state);
// True in interrupt context.
bool QueryIntrContext();

// For devices of the I/O processor: runs `handler(arg)` in interrupt context now, or when
// interrupts are resumed.
void RaiseInterrupt(void (*handler)(void* arg), void* arg);

// ---- Hardware timers -----------------------------------------------------------------------

// Count sources: the system clock (36.864 MHz), divided by the prescale (1, 8, 16 or 256).
constexpr int TC_SYSCLOCK = 1;
constexpr uint32_t kSysClockHz = 36'864'000;
constexpr int kHardTimers = 4;

// The handler returns the next compare interval in counts; 0 stops the timer.
using TimerHandler = uint32_t (*)(void* common);

// Allocates a free timer: its id (positive), KE_NO_TIMER when all are taken, KE_ERROR for a bad
// source or prescale. `size` is the counter width in bits (16 or 32).
int AllocHardTimer(int source, int size, int prescale);
int FreeHardTimer(int id);
// The handler fires `compare` counts after the start (or after its last firing).
int SetTimerHandler(int id, uint32_t compare, TimerHandler handler, void* common);
int StartHardTimer(int id);
int StopHardTimer(int id);
// Counts since the timer started, wrapped to its width.
uint32_t GetTimerCounter(int id);
// Counts of the system clock (prescale 1) in `usec` microseconds.
uint32_t USecToSysClock(uint32_t usec);

// ---- Vertical blanks -----------------------------------------------------------------------

constexpr int kVblankStart = 0;
constexpr int kVblankEnd = 1;

// The handler runs in interrupt context at each start (or end); returning 0 removes it. Handlers
// of one edge run by priority (lower first), then in the order registered.
using VblankHandler = int (*)(void* arg);
int RegisterVblankHandler(int edge, int priority, VblankHandler handler, void* arg);
int ReleaseVblankHandler(int edge, VblankHandler handler);
// Waits for the next vertical-blank start / end.
int WaitVblankStart();
int WaitVblankEnd();

// ---- Reset ---------------------------------------------------------------------------------

// Ends every thread of the I/O processor (their host threads unwind), deletes its semaphores,
// timers and vertical-blank handlers and leaves it empty. The caller (the module loader) re-inits
// I/O memory. Not from an I/O processor thread.
void ResetProcessor();

}  // namespace iop

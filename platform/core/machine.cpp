/*
 * Runs one program from reset to result on virtual time. Run clears memory, events and both
 * kernels, starts the main thread and hands control to the scheduler; VBlankStart then reschedules
 * itself every field and is where the frame limit and stop requests end the run. The first reason
 * passed to SetResult is kept and later ones are ignored. A host watchdog thread ends the process
 * when emulated code stops reaching scheduling points. Hooks outlive a run, while the result, the
 * retries and the field count start afresh with the next.
 */
#include "platform/core/machine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/core/scheduler.h"

namespace platform {
namespace {

// Bytes of the stack region kept for the main thread.
constexpr int32_t kMainStackSize = 0x10000;

template <class F>
struct HookList {
  std::vector<std::pair<int, F>> hooks;
};
// Constant initialisation makes the lists usable before any dynamic initialiser runs, so a static
// object in another source file can add hooks at start-up.
constinit HookList<std::function<void()>> g_reset_hooks;
constinit HookList<std::function<void(int64_t)>> g_frame_hooks;
constinit HookList<std::function<void(const RunResult&)>> g_end_hooks;
// One counter serves all three lists, which lets RemoveHook try an id on each without hitting
// another hook.
constinit int g_next_hook = 1;

RunConfig g_config;
bool g_in_run = false;
int64_t g_fields = 0;
Ticks g_field = kNtscField;
RunResult g_result;
bool g_result_set = false;

// One series of consecutive misses.
struct Retry {
  Ticks first = 0;
  Ticks last = 0;
  int count = 0;
};
std::map<std::string, Retry> g_retries;

// The signal of a pending stop request (0: none). Written from signal handlers.
std::atomic<int> g_stop_signal{0};
// A signal handler may touch an atomic only if it is lock-free.
static_assert(std::atomic<int>::is_always_lock_free);

struct MainArgs {
  void (*entry)(int, char**);
  int argc;
  char** argv;
};

// Watchdog.
std::thread g_watchdog;
std::mutex g_watch_mutex;
std::condition_variable g_watch_cv;
bool g_watch_stop = false;

void SetResult(RunEnd end, const std::string& message = "") {
  if (g_result_set) return;
  g_result_set = true;
  g_result.end = end;
  g_result.message = message;
}

void OnHalt(const std::string& message) {
  // Flushing stdout first keeps the program's earlier output ahead of the halt message when both
  // streams go to one place.
  std::fflush(stdout);
  std::fprintf(stderr, "HALT: %s\n", message.c_str());
  std::fflush(stderr);
  if (sched::OnEmulatedThread() && !sched::Over()) {
    SetResult(RunEnd::kHalted, message);
    sched::EndRunHere();
  }
  // Off the emulated threads (or while the run ends) the process ends.
  std::_Exit(kHaltExitCode);
}

void VBlankEnd() {
  VBlankDevices(false);
  ee::RaiseIntc(ee::kIntcVBlankEnd);
  iop::VBlank(false);
}

void VBlankStart() {
  ++g_fields;
  Ticks now = Now();
  // Both events are scheduled before devices, hooks and handlers run, and from the same `now`, so
  // the field period does not depend on what those do.
  ScheduleAt(now + kVBlankLength, VBlankEnd, "vblank end");
  ScheduleAt(now + g_field, VBlankStart, "vblank start");
  VBlankDevices(true);
  for (auto& h : g_frame_hooks.hooks) h.second(g_fields);
  // Checked after the frame hooks, so they see the last field too. A limit of 60 ends the run at
  // the 60th field start, before its interrupt is raised; a negative limit means none.
  if (g_config.frames >= 0 && g_fields >= g_config.frames) {
    SetResult(RunEnd::kFrames);
    sched::EndRunHere();
  }
  // The exchange consumes the request, so one signal ends one run.
  if (int signal = g_stop_signal.exchange(0)) {
    SetResult(RunEnd::kStopped);
    g_result.stop_signal = signal;
    sched::EndRunHere();
  }
  ee::RaiseIntc(ee::kIntcVBlankStart);
  iop::VBlank(true);
}

void MainEntry(void* p) {
  auto* a = static_cast<MainArgs*>(p);
  a->entry(a->argc, a->argv);
  SetResult(RunEnd::kReturned);
}

void Watchdog(double seconds) {
  using Clock = std::chrono::steady_clock;
  uint64_t last = sched::PointSerial();
  Clock::time_point since = Clock::now();
  std::unique_lock<std::mutex> lock(g_watch_mutex);
  while (!g_watch_stop) {
    g_watch_cv.wait_for(lock, std::chrono::milliseconds(100));
    uint64_t serial = sched::PointSerial();
    Clock::time_point now = Clock::now();
    // Any new scheduling point counts as progress and restarts the timer. The 100 ms poll bounds
    // how late a stuck thread is noticed.
    if (serial != last) {
      last = serial;
      since = now;
      continue;
    }
    if (std::chrono::duration<double>(now - since).count() <= seconds) continue;
    std::string who = sched::HolderName();
    // No thread holds the CPU, so the time spent so far is not charged to one.
    if (who.empty()) {
      since = now;
      continue;
    }
    std::fflush(stdout);
    std::fprintf(stderr,
                 "HALT: watchdog: thread %s ran for %.0f s of host time without a scheduling "
                 "point (a wait loop without platform::Spin?)\n"
                 "run: halted after %lld frames\n",
                 who.c_str(), seconds, (long long)g_fields);
    std::fflush(stderr);
    // A stuck thread never reaches a point where it could unwind, so the process ends here.
    // std::_Exit also skips static destructors, where the still joinable g_watchdog would call
    // std::terminate.
    std::_Exit(kHaltExitCode);
  }
}

template <class F>
int AddHook(HookList<F>& list, F hook) {
  int id = g_next_hook++;
  list.hooks.emplace_back(id, std::move(hook));
  return id;
}

template <class F>
void DropHook(HookList<F>& list, int id) {
  std::erase_if(list.hooks, [id](const auto& h) { return h.first == id; });
}

// Cuts to whole microseconds and pads them to six digits: 2 s and 40 us gives "2.000040 s".
std::string Seconds(Ticks t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld.%06lld s", (long long)(t / kTicksPerSecond),
                (long long)(t % kTicksPerSecond / kTicksPerMicrosecond));
  return buf;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "signal " + std::to_string(signal);
  }
}

}  // namespace

RunResult Run(const RunConfig& config, void (*entry)(int argc, char** argv),
              const std::string& program, const std::vector<std::string>& args) {
  if (g_in_run) Halt("Run: a run is already in progress");
  g_in_run = true;
  g_config = config;
  g_result = RunResult{};
  g_result_set = false;
  g_fields = 0;
  g_field = config.pal ? kPalField : kNtscField;
  g_retries.clear();

  ee::ResetMemory();
  iop::ResetMemory();
  ResetEvents();
  ClearConsoleLog();
  SetConsoleEcho(config.echo);
  ee::ResetKernel();
  iop::ResetKernel();
  SetHaltHandler(OnHalt);
  sched::Begin(sched::Limits{config.spin_limit, config.deadlock_limit, config.real_time});
  // Hooks run once memory and kernels are clear, so what they set up survives into the run.
  for (auto& h : g_reset_hooks.hooks) h.second();
  ScheduleAt(g_field, VBlankStart, "vblank start");

  std::vector<std::string> strings;
  strings.push_back(program);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only after `strings` is complete, because growing the vector could move the
  // characters of short strings.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  MainArgs main_args{entry, int(strings.size()), argv.data()};

  ee::ThreadParam param;
  param.entry = MainEntry;
  param.stack_size = kMainStackSize;
  param.initial_priority = 1;
  param.name = "main";
  int id = ee::CreateThread(param);
  std::vector<sched::Thread*> records;
  ee::AppendRecords(&records);
  // The newest record is the main thread just created; a reset hook may have created others before
  // it. It is marked before StartThread makes it ready.
  records.back()->is_main = true;
  ee::StartThread(id, &main_args);

  g_watch_stop = false;
  g_watchdog = std::thread(Watchdog, config.watchdog_seconds);
  sched::RunUntilOver();
  {
    std::lock_guard<std::mutex> lock(g_watch_mutex);
    g_watch_stop = true;
  }
  g_watch_cv.notify_all();
  g_watchdog.join();

  records.clear();
  ee::AppendRecords(&records);
  iop::AppendRecords(&records);
  // Must precede the kernel resets, which free the records that Finish works on.
  sched::Finish(records);
  ee::ResetKernel();
  iop::ResetKernel();
  SetHaltHandler(nullptr);

  g_result.frames = g_fields;
  g_result.time = Now();
  g_result.log = ConsoleLog();
  g_in_run = false;
  // End hooks get a local copy and run with g_in_run already false, so a hook that starts another
  // run does not alter this result.
  RunResult result = g_result;
  for (auto& h : g_end_hooks.hooks) h.second(result);
  return result;
}

bool Running() { return g_in_run; }
int64_t FieldCount() { return g_fields; }
Ticks FieldTicks() { return g_field; }

int AddResetHook(std::function<void()> hook) { return AddHook(g_reset_hooks, std::move(hook)); }
int AddFrameHook(std::function<void(int64_t field)> hook) {
  return AddHook(g_frame_hooks, std::move(hook));
}
int AddEndHook(std::function<void(const RunResult&)> hook) {
  return AddHook(g_end_hooks, std::move(hook));
}
void ResetModules() {
  if (g_in_run) Halt("ResetModules: a run is in progress");
  ee::ResetMemory();
  for (auto& h : g_reset_hooks.hooks) h.second();
}

void RemoveHook(int id) {
  DropHook(g_reset_hooks, id);
  DropHook(g_frame_hooks, id);
  DropHook(g_end_hooks, id);
}

void NoteRetry(const char* operation, const std::string& what) {
  std::string key = std::string(operation) + '\n' + what;
  Retry& r = g_retries[key];
  const Ticks now = Now();
  // A long enough pause starts a new series. With retry_gap 100 and retry_limit 250, misses at 0,
  // 90, 180 and 270 halt at the last, since 270 exceeds 250; misses at 0, 90 and 200 restart the
  // series at 200. A limit of 0 or less turns that test off.
  if (r.count > 0 && g_config.retry_gap > 0 && now - r.last > g_config.retry_gap) r = Retry{};
  if (r.count == 0) r.first = now;
  r.last = now;
  r.count++;
  if ((g_config.retry_limit > 0 && now - r.first > g_config.retry_limit) ||
      (g_config.retry_count_limit > 0 && r.count > g_config.retry_count_limit))
    Halt("retrying %s of %s for ever", operation, what.c_str());
}

void NoteSuccess(const char* operation, const std::string& what) {
  g_retries.erase(std::string(operation) + '\n' + what);
}

// Only stores, as it may run in a signal handler; the next VBlankStart acts on it. Zero would mean
// no request, so non-positive values become SIGINT.
void RequestStop(int signal) { g_stop_signal.store(signal > 0 ? signal : SIGINT); }

void EndWithExec(const std::string& path, const std::vector<std::string>& args) {
  if (!sched::OnEmulatedThread()) Halt("LoadExecPS2: called outside an emulated thread");
  // When the run already has a result, the path and arguments are not added to it.
  if (!g_result_set) {
    SetResult(RunEnd::kExec);
    g_result.exec_path = path;
    g_result.exec_args = args;
  }
  sched::EndRunHere();
}

std::string Summary(const RunResult& r) {
  std::string how;
  switch (r.end) {
    case RunEnd::kExec:
      how = "the program started \"" + r.exec_path + "\" with " +
            std::to_string(r.exec_args.size()) + " arguments";
      for (size_t i = 0; i < r.exec_args.size(); ++i)
        how += " [" + std::to_string(i) + "] \"" + r.exec_args[i] + "\"";
      break;
    case RunEnd::kFrames: how = "the requested frames ran"; break;
    case RunEnd::kReturned: how = "the program returned"; break;
    case RunEnd::kHalted: how = "halted: " + r.message; break;
    case RunEnd::kStopped: how = "stopped by " + SignalName(r.stop_signal); break;
  }
  return "run: " + std::to_string(r.frames) + " frames, virtual time " + Seconds(r.time) + "; " +
         how;
}

int ExitStatus(const RunResult& result) {
  switch (result.end) {
    case RunEnd::kHalted: return kHaltExitCode;
    // Follows the shell convention for signals: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    case RunEnd::kStopped: return 128 + result.stop_signal;
    default: return 0;
  }
}

}  // namespace platform

// The machine: runs a program on the emulated main thread with both kernels, the vertical blanks
// and the watchdog, and reports how the run ended.
//
// One baton passes between the emulated threads (host threads) at scheduling points; virtual time
// advances only while every emulated thread waits (blocked, or spinning in platform::Spin), by
// firing the next scheduled event in interrupt context. One run at a time per process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/hardware.h"

namespace platform {

// Virtual time from a vertical-blank start to its end.
constexpr Ticks kVBlankLength = 85'800;  // 1.43 ms

struct RunConfig {
  int64_t frames = -1;        // end the run at this vertical-blank start; -1: until the program ends
  bool pal = false;           // 50 Hz fields instead of 59.94 Hz
  bool real_time = false;     // pace events against the wall clock
  double watchdog_seconds = 10;  // host seconds one thread may hold the baton without a
                                 // scheduling point
  Ticks spin_limit = 60 * kTicksPerSecond;      // one spin site without progress
  Ticks deadlock_limit = 10 * kTicksPerSecond;  // events fire but no thread runs
  Ticks retry_limit = 10 * kTicksPerSecond;     // one operation failing (see NoteRetry)
  int retry_count_limit = 5000;
  Ticks retry_gap = 2 * kTicksPerSecond;        // a miss this long after the last one starts anew
  bool echo = true;           // echo the debug console to standard output
};

enum class RunEnd {
  kExec,      // the program started another one (LoadExecPS2)
  kFrames,    // the configured number of frames ran
  kReturned,  // the main thread's entry returned
  kHalted,    // platform::Halt, a deadlock or the watchdog
  kStopped,   // a stop request (RequestStop: Ctrl-C) ended the run at a vertical-blank start
};

struct RunResult {
  RunEnd end = RunEnd::kHalted;
  std::string message;                 // the halt message
  std::string exec_path;               // for kExec
  std::vector<std::string> exec_args;  // for kExec: argv as given
  int64_t frames = 0;                  // vertical-blank starts seen
  Ticks time = 0;                      // virtual time at the end
  std::string log;                     // the debug console of the run
  int stop_signal = 0;                 // for kStopped: the signal given to RequestStop
};

// Resets both memories, both kernels and the events, runs the reset hooks, starts the main
// thread (priority 1, name "main") with entry(argc, argv) where argv[0] is `program` and the
// rest are `args`, and returns when the run ends.
RunResult Run(const RunConfig& config, void (*entry)(int argc, char** argv),
              const std::string& program, const std::vector<std::string>& args);

// True while a run is in progress.
bool Running();
// Vertical-blank starts since the run began.
int64_t FieldCount();
// The duration of one field for the current run.
Ticks FieldTicks();

// Hooks that other parts of the platform register (once, e.g. from a static initialiser or
// before Run). Reset hooks run at the start of each run after memory is cleared; frame hooks run
// at each vertical-blank start after the devices were told and before the interrupt handlers,
// with the field number (1 for the first); end hooks run once the run ended, on the caller's
// thread, with the result.
int AddResetHook(std::function<void()> hook);
int AddFrameHook(std::function<void(int64_t field)> hook);
int AddEndHook(std::function<void(const RunResult&)> hook);
void RemoveHook(int id);

// Clears main memory and runs the reset hooks, as a run does before its main thread starts (the
// kernels, the I/O processor's memory and the events are left as they are): every module's
// words are back at their start values. Unit tests that call module code outside a run call it
// first in their set-up instead of resetting module words by hand. Halts inside a run.
void ResetModules();

// The disc, file and module layers report each failed and each successful attempt of a
// retried operation. Misses of the same operation and subject form one series while each comes
// within the run's retry_gap of the one before and no success comes between; a series longer
// than retry_limit of virtual time, or of more than retry_count_limit misses, halts:
// "retrying <operation> of <what> for ever". Two look-ups of a missing file far apart are two
// series of one miss each.
void NoteRetry(const char* operation, const std::string& what);
void NoteSuccess(const char* operation, const std::string& what);

// Asks the run to stop, from a signal handler (async-signal-safe) or any thread: at the next
// vertical-blank start, after the frame hooks, the run ends as kStopped and the end hooks run as
// for any other end, so the run's outputs are complete. A request made between runs stops the
// next one at its first field. `signal` is reported in the result.
void RequestStop(int signal);

// For the kernel: a program start (LoadExecPS2) ends the run from the calling thread.
[[noreturn]] void EndWithExec(const std::string& path, const std::vector<std::string>& args);

// Text for a result: how the run ended, frames and virtual time.
std::string Summary(const RunResult& result);
// Process exit status for a result: 0 for kExec, kFrames and kReturned, kHaltExitCode for
// kHalted, 128 + the signal for kStopped (as a shell reports a program its signal ended).
int ExitStatus(const RunResult& result);

}  // namespace platform

// The host runner: the command line every program's executable takes, the registry through which
// parts of the platform act on its options, and the run with its summary and exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace host {

// Exit statuses of a runner executable.
constexpr int kExitOk = 0;           // the program started the launcher, returned, or the frames ran
constexpr int kExitBadOptions = 2;   // the command line was refused (a message says why)
constexpr int kExitHalted = 3;       // the machine halted (platform::Halt, deadlock, watchdog)
constexpr int kExitSetupFailed = 4;  // an option could not be acted on, or an output it asked
                                     // for could not be written
// A run that Ctrl-C (SIGINT) or SIGTERM stopped ends with 128 + the signal (130, 143), its
// outputs complete.

// The most drawing threads --draw-threads takes (the GS's limit).
constexpr int kMaxDrawThreadsOption = 64;

struct Options {
  std::string disc;       // --disc PATH: directory or ISO 9660 image ("" : the default disc)
  std::string card;       // --card DIR: memory card of slot 1
  std::string pads;       // --pads FILE: pad script
  std::string record_pads;  // --record-pads FILE: the run's pad input written as a pad script
  std::string keys;       // --keys FILE: the window's key map
  int64_t frames = -1;    // --frames N | until-exit
  std::string shots;      // --shots DIR: screenshots written here
  std::vector<int64_t> shot_frames;  // --shot-frames A,B,..: which frames (empty: every frame)
  std::string hash_log;   // --hash-log FILE: one line per frame with the picture's hash
  std::string wav;        // --wav FILE: the sound processor's mix
  std::string log;        // --log FILE: the debug console of the run
  bool real_time = false; // --real-time
  bool window = false;    // --window: a window with keyboard, controllers and sound (paced)
  bool pal = false;       // --pal
  bool quiet = false;     // --quiet: no echo of the debug console
  double watchdog = 10;   // --watchdog SECONDS
  int draw_threads = 0;   // --draw-threads N: the GS's drawing threads (0: see DrawThreadsFor)
  std::vector<std::string> args;  // after --: the launcher's arguments for the program
};

// A part of the platform that acts on options (the disc layer on --disc, the display on
// --shots, ...) registers a set-up routine once, before RunMain; it runs after the options were
// parsed and before the run starts, and may add machine hooks (platform::AddFrameHook...).
// Returning false with a message stops the executable with kExitSetupFailed.
using Setup = std::function<bool(const Options& options, std::string* error)>;
void RegisterSetup(const std::string& name, Setup setup);

// An output that an option asked for could not be written (a screenshot, the WAV, the log):
// prints "<program>: <message>" on standard error and makes the exit status kExitSetupFailed
// unless the machine halted. For set-ups' hooks and programs during a run.
void ReportOutputFailure(const std::string& message);

// Parses the command line (argv[0] is skipped). False with a message for a bad option; sets
// *help for --help.
bool ParseOptions(int argc, char** argv, Options* options, bool* help, std::string* error);
std::string Usage(const std::string& program);

// The run configuration for the options.
platform::RunConfig ConfigFor(const Options& options);

// The whole executable: parses, opens the log, runs the set-ups, runs `entry` on the main thread
// with argv[0] `program` followed by the launcher arguments, writes the log, prints the summary
// and returns the exit status. While the machine runs, the first SIGINT or SIGTERM stops the run
// at its next field (platform::RequestStop); a second one ends the process at once.
int RunMain(int argc, char** argv, const std::string& program, void (*entry)(int, char**));

}  // namespace host

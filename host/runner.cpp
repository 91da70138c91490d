/*
 * Takes a program from its command line to its exit status. RunMain parses the options, opens the
 * log, calls the registered set-ups and then runs the machine with the stop signals caught;
 * afterwards it writes the log, prints the summary and works out the status. A failure before the
 * run returns at once with its own status. A failed output during or after the run is only
 * recorded, through ReportOutputFailure, and ExitStatusFor weighs it against how the run ended.
 * Set-ups must be registered before RunMain, which goes through their list once.
 */
#include "host/runner.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace host {
namespace {

std::string g_program = "run";
// Set by ReportOutputFailure and read by ExitStatusFor at the end. RunMain clears it, so a second
// call in the same process does not inherit an earlier failure.
bool g_output_failed = false;

void OnStopSignal(int signal) { platform::RequestStop(signal); }

// The stop handlers for the time of a run: they reset themselves, so that a second signal ends
// the process.
class StopSignals {
 public:
  // Keeps the previous actions for the destructor to put back. SA_RESTART lets restartable system
  // calls resume after the signal instead of failing with EINTR.
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Writes the run's debug console into the log opened before the run. False when it failed.
bool WriteLog(File file, const std::string& log) {
  // A short write is remembered but the file is closed either way, and closing can itself fail
  // when buffered data cannot be written out. release() gives up ownership, so the deleter does
  // not close the file a second time.
  bool ok = std::fwrite(log.data(), 1, log.size(), file.get()) == log.size();
  return std::fclose(file.release()) == 0 && ok;
}

// The order of the tests is the priority: a halt outranks a failed output, which outranks a stop.
// A run ended by Ctrl-C whose log could not be written gives 4, not 130.
int ExitStatusFor(const platform::RunResult& result) {
  if (result.end == platform::RunEnd::kHalted) return kExitHalted;
  if (g_output_failed) return kExitSetupFailed;
  if (result.end == platform::RunEnd::kStopped) return platform::ExitStatus(result);
  return kExitOk;
}

// The list is built on the first call, so a registration made while other globals are still being
// initialised finds it ready.
std::vector<std::pair<std::string, Setup>>& Setups() {
  static std::vector<std::pair<std::string, Setup>> setups;
  return setups;
}

// Fifteen digits at most keep the value below 10^15, so the sum cannot overflow int64_t. Signs,
// spaces and empty text are refused; zero passes and is left to the callers to refuse. The output
// is written only on success.
bool ParseCount(const std::string& text, int64_t* out) {
  if (text.empty() || text.size() > 15) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

bool ParseSeconds(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // Refuses range errors, trailing text as in "5s", zero, negatives and more than a day. Writing
  // !(v > 0) instead of v <= 0 also catches NaN.
  if (errno != 0 || *end != '\0' || !(v > 0) || v > 86400) return false;
  *out = v;
  return true;
}

bool ParseFrameList(const std::string& text, std::vector<int64_t>* out) {
  out->clear();
  size_t start = 0;
  // The comparison includes the end of the text so that a trailing comma is noticed: "10," gives
  // 10, then start is 3, equal to the size, and the empty item found there is refused.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                      : comma - start);
    int64_t v = 0;
    if (!ParseCount(item, &v) || v == 0) return false;
    out->push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out->empty();
}

}  // namespace

void RegisterSetup(const std::string& name, Setup setup) {
  Setups().emplace_back(name, std::move(setup));
}

void ReportOutputFailure(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", g_program.c_str(), message.c_str());
  std::fflush(stderr);
  g_output_failed = true;
}

std::string Usage(const std::string& program) {
  return "usage: " + program + " [options] [-- launcher arguments]\n"
         "  --disc PATH          disc root: a directory or an ISO 9660 image\n"
         "  --card DIR           memory card in slot 1\n"
         "  --pads FILE          pad script\n"
         "  --record-pads FILE   write the run's pad input as a pad script\n"
         "  --frames N|until-exit  stop after N frames (default: until the program ends)\n"
         "  --shots DIR          write screenshots into DIR\n"
         "  --shot-frames A,B,.. frames to take screenshots of (default: every frame)\n"
         "  --hash-log FILE      write one hash of the picture per frame\n"
         "  --wav FILE           write the sound mix\n"
         "  --log FILE           write the debug console of the run\n"
         "  --real-time          pace the machine against the wall clock\n"
         "  --window             play in a window: keyboard, controllers, sound; paced\n"
         "  --keys FILE          the window's key map\n"
         "  --pal                50 Hz fields instead of 59.94 Hz\n"
         "  --watchdog SECONDS   host time a thread may run without a scheduling point (10)\n"
         "  --draw-threads N     host threads that draw the pictures, 1 to 64 (default: the\n"
         "                       GS_DRAW_THREADS environment variable, else one a core beyond\n"
         "                       the first, up to four)\n"
         "  --quiet              do not echo the debug console\n"
         "  --help               this text\n"
         "exit status: 0 the program started the launcher, returned or ran its frames;\n"
         "             2 bad options; 3 the machine halted; 4 an option could not be acted\n"
         "             on or an output could not be written; 130 (143) Ctrl-C (SIGTERM)\n"
         "             stopped the run, its outputs complete\n";
}

// Goes from left to right, and a later use of an option replaces the earlier value. A bad option
// or --help ends the parse at once, so whichever comes first decides, and the options may then be
// only partly filled.
bool ParseOptions(int argc, char** argv, Options* options, bool* help, std::string* error) {
  *options = Options{};
  *help = false;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i] ? argv[i] : "";
    if (opt == "--") {
      for (++i; i < argc; ++i) options->args.push_back(argv[i] ? argv[i] : "");
      break;
    }
    if (opt == "--help" || opt == "-h") {
      *help = true;
      return true;
    }
    bool* flag = opt == "--real-time" ? &options->real_time
                 : opt == "--window"  ? &options->window
                 : opt == "--pal"     ? &options->pal
                 : opt == "--quiet"   ? &options->quiet
                                      : nullptr;
    if (flag) {
      *flag = true;
      continue;
    }
    std::string* text = opt == "--disc"       ? &options->disc
                        : opt == "--card"     ? &options->card
                        : opt == "--pads"     ? &options->pads
                        : opt == "--record-pads" ? &options->record_pads
                        : opt == "--keys"     ? &options->keys
                        : opt == "--shots"    ? &options->shots
                        : opt == "--hash-log" ? &options->hash_log
                        : opt == "--wav"      ? &options->wav
                        : opt == "--log"      ? &options->log
                                              : nullptr;
    bool takes_value = text || opt == "--frames" || opt == "--shot-frames" || opt == "--watchdog" ||
                       opt == "--draw-threads";
    if (!takes_value) {
      *error = "unknown option '" + opt + "'";
      return false;
    }
    if (i + 1 >= argc || !argv[i + 1]) {
      *error = "option " + opt + " needs a value";
      return false;
    }
    std::string value = argv[++i];
    if (text) {
      // In Options an empty string stands for an option that was not given, so an empty value
      // could not be told apart from that.
      if (value.empty()) {
        *error = "option " + opt + " needs a non-empty value";
        return false;
      }
      *text = value;
    } else if (opt == "--frames") {
      if (value == "until-exit") {
        options->frames = -1;
      } else if (!ParseCount(value, &options->frames) || options->frames == 0) {
        *error = "--frames takes a positive number or 'until-exit', not '" + value + "'";
        return false;
      }
    } else if (opt == "--shot-frames") {
      if (!ParseFrameList(value, &options->shot_frames)) {
        *error = "--shot-frames takes positive frame numbers separated by commas, not '" +
                 value + "'";
        return false;
      }
    } else if (opt == "--draw-threads") {
      int64_t n = 0;
      // The range is tested on the 64-bit value, before the cast to int. Zero is refused because
      // in Options it means that no number was chosen.
      if (!ParseCount(value, &n) || n < 1 || n > kMaxDrawThreadsOption) {
        *error = "--draw-threads takes a number from 1 to " + std::to_string(kMaxDrawThreadsOption) +
                 ", not '" + value + "'";
        return false;
      }
      options->draw_threads = int(n);
    } else if (!ParseSeconds(value, &options->watchdog)) {
      *error = "--watchdog takes a positive number of seconds, not '" + value + "'";
      return false;
    }
  }
  // Tested after the loop, so the two options may come in either order.
  if (!options->shot_frames.empty() && options->shots.empty()) {
    *error = "--shot-frames needs --shots DIR";
    return false;
  }
  if (!options->keys.empty() && !options->window) {
    *error = "--keys needs --window";
    return false;
  }
  return true;
}

platform::RunConfig ConfigFor(const Options& options) {
  platform::RunConfig c;
  c.frames = options.frames;
  c.pal = options.pal;
  c.real_time = options.real_time || options.window;
  c.watchdog_seconds = options.watchdog;
  c.echo = !options.quiet;
  return c;
}

int RunMain(int argc, char** argv, const std::string& program, void (*entry)(int, char**)) {
  Options options;
  bool help = false;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &help, &error)) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), Usage(program).c_str());
    return kExitBadOptions;
  }
  if (help) {
    std::fputs(Usage(program).c_str(), stdout);
    return kExitOk;
  }
  g_program = program;
  g_output_failed = false;
  File log(nullptr, &std::fclose);
  // Opened before the set-ups and the run, so that an unusable path is reported at the start and
  // not after a long run.
  if (!options.log.empty()) {
    log.reset(std::fopen(options.log.c_str(), "wb"));
    if (!log) {
      std::fprintf(stderr, "%s: cannot write the log %s: %s\n", program.c_str(),
                   options.log.c_str(), std::strerror(errno));
      return kExitSetupFailed;
    }
  }
  // Set-ups run in the order of their registration, and the first failure ends the start without
  // calling the rest.
  for (auto& [name, setup] : Setups()) {
    std::string why;
    if (!setup(options, &why)) {
      std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), name.c_str(), why.c_str());
      return kExitSetupFailed;
    }
  }
  platform::RunResult result;
  {
    // The block limits the handlers to the run itself: the previous signal actions are back before
    // the log is written.
    StopSignals stop;
    result = platform::Run(ConfigFor(options), entry, program, options.args);
  }
  std::fflush(stdout);
  // This has to come before ExitStatusFor, because a log that cannot be written changes the
  // status.
  if (log && !WriteLog(std::move(log), result.log))
    ReportOutputFailure("cannot write the log " + options.log);
  std::printf("%s\n", platform::Summary(result).c_str());
  std::fflush(stdout);
  return ExitStatusFor(result);
}

}  // namespace host

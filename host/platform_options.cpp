/*
 * Turns the runner's options into machine state and output files before a run.
 * RegisterPlatformOptions hands SetUpPlatform to the runner; it mounts or loads the inputs, checks
 * that the outputs can be written, and leaves the rest to hooks on the machine's reset, frames and
 * end. What those hooks need is captured in their lambdas, and their ids are kept so that the next
 * set-up can remove them before it adds its own. Trouble found during set-up comes back as false
 * with the error text; trouble found later goes to ReportOutputFailure.
 */
#include "host/platform_options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "host/runner.h"
#include "host/window/play.h"
#include "platform/card/store.h"
#include "platform/core/machine.h"
#include "platform/disc/drive.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/pad/pad.h"
#include "platform/spu/spu.h"
#include "platform/system/console.h"

namespace host {
namespace {

// The machine hooks the last set-up added for its options: a later set-up in the same process
// (a test's second run) takes them away first, so that one run's outputs never follow the next.
std::vector<int> g_option_hooks;
// A hook added without Keep would stay on the machine after its run, because DropOptionHooks knows
// only the ids stored here.
void Keep(int hook) { g_option_hooks.push_back(hook); }
void DropOptionHooks() {
  for (int id : g_option_hooks) platform::RemoveHook(id);
  g_option_hooks.clear();
  // Runs at the start of every set-up, whether or not the one before it opened a window.
  window::StopPlay();
}

// Shared by the frame hook and the end hook. An empty shots means no screenshots; an empty
// shot_frames with shots set means one of every field. The log closes when the last holder lets
// go.
struct FrameOutput {
  std::string shots;
  std::vector<int64_t> shot_frames;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> hash_log{nullptr, &std::fclose};
  bool failed = false;
};

// The card directory of --card: made when missing, and a card must open there and be writable.
bool CheckCardDirectory(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // When ec is clear here, the path exists but is something else, so the message supplies its own
  // reason.
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    *error = "cannot use the card directory " + dir + ": " +
             (ec ? ec.message() : std::string("not a directory"));
    return false;
  }
  // Making a file in a directory takes search permission as well as write permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot use the card directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  // The opened card is dropped at once; the caller sets the store directory only after this check
  // has passed.
  if (!card::Card::Open(dir)) {
    *error = "cannot use the card directory " + dir + ": its files cannot be read or written";
    return false;
  }
  return true;
}

// The WAV of --wav must be creatable before the run; it is written from the run's start.
bool CheckWavFile(const std::string& path, std::string* error) {
  // Opening for writing also empties a file that is already there.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write the WAV " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  return true;
}

// --record-pads: the pad input of the run, written as a pad script when it ends.
bool RecordPads(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    *error = "cannot write the pad recording " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  // The path is captured by value, since the hook runs long after this function has returned.
  Keep(platform::AddEndHook([path](const platform::RunResult& result) {
    std::string text = pad::RecordedScript(result.frames);
    std::FILE* out = std::fopen(path.c_str(), "w");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Buffered text may reach the disk only at the close, so a failed close counts as a failed
    // write.
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) ReportOutputFailure("cannot write the pad recording " + path);
  }));
  return true;
}

// Stops at the first option that fails, leaving the earlier ones applied; hooks already added then
// stay until the next set-up drops them.
bool SetUpPlatform(const Options& options, std::string* error) {
  DropOptionHooks();
  platform::AssembleConsole();
  gs::SetDrawThreads(DrawThreadsFor(options.draw_threads, std::getenv("GS_DRAW_THREADS"),
                                    std::thread::hardware_concurrency()));

  if (!options.disc.empty() && !disc::Mount(options.disc, error)) return false;
  if (!options.card.empty()) {
    if (!CheckCardDirectory(options.card, error)) return false;
    card::SetStoreDirectory(options.card);
  }
  if (!options.pads.empty() && !pad::LoadScriptFile(options.pads, error)) return false;
  if (options.window) {
    window::PlaySettings play;
    play.keys = options.keys;
    if (!options.shots.empty()) play.shot_dir = options.shots;
    if (!window::StartPlay(play, error)) return false;
  }
  if (!options.record_pads.empty() && !RecordPads(options.record_pads, error)) return false;

  if (!options.shots.empty() || !options.hash_log.empty()) {
    auto out = std::make_shared<FrameOutput>();
    out->shots = options.shots;
    out->shot_frames = options.shot_frames;
    if (!out->shots.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(out->shots, ec);
      if (ec) {
        *error = "cannot create the screenshot directory " + out->shots + ": " + ec.message();
        return false;
      }
    }
    if (!options.hash_log.empty()) {
      out->hash_log.reset(std::fopen(options.hash_log.c_str(), "w"));
      if (!out->hash_log) {
        *error = "cannot write the frame-hash log " + options.hash_log + ": " + std::strerror(errno);
        return false;
      }
    }
    Keep(platform::AddFrameHook([out](int64_t field) {
      bool shot = !out->shots.empty() &&
                  (out->shot_frames.empty() ||
                   std::find(out->shot_frames.begin(), out->shot_frames.end(), field) !=
                       out->shot_frames.end());
      // The display is read only when needed: with shot frames 10 and 20 and no hash log, field 15
      // ends here.
      if (!shot && !out->hash_log) return;
      gs::Image image;
      gs::ReadDisplay(image);
      if (out->hash_log)
        std::fprintf(out->hash_log.get(), "%" PRId64 " %016" PRIx64 "\n", field, gs::HashImage(image));
      if (shot) {
        std::string why;
        // The failed flag silences only the report; later pictures are still tried.
        if (!gs::WritePng(ShotPath(out->shots, field), image, &why) && !out->failed) {
          ReportOutputFailure("shots: " + why);  // once a run
          out->failed = true;
        }
      }
    }));
    std::string hash_path = options.hash_log;
    Keep(platform::AddEndHook([out, hash_path](const platform::RunResult&) {
      // The flush catches what is still buffered, and ferror catches a write that failed earlier
      // in the run.
      if (out->hash_log && (std::fflush(out->hash_log.get()) != 0 || std::ferror(out->hash_log.get())))
        ReportOutputFailure("cannot write the frame-hash log " + hash_path);
    }));
  }

  if (!options.wav.empty()) {
    if (!CheckWavFile(options.wav, error)) return false;
    std::string path = options.wav;
    // After the console's own reset hook has powered the sound processor on.
    Keep(platform::AddResetHook([path] {
      if (!spu::OpenWav(path.c_str())) ReportOutputFailure("cannot write the WAV " + path);
    }));
    Keep(platform::AddEndHook([path](const platform::RunResult&) {
      if (!spu::CloseWav()) ReportOutputFailure("cannot write the WAV " + path);
    }));
  }
  return true;
}

}  // namespace

// An option of 3 wins over the environment. Without one, a GS_DRAW_THREADS of "0" or of plain
// letters gives 1, as atoi returns 0 and the clamp lifts it. With neither, 8 cores give 7, cut to
// 4, and 0 cores give -1, raised to 1.
int DrawThreadsFor(int option, const char* env, unsigned cores) {
  static_assert(kMaxDrawThreadsOption == gs::kMaxDrawThreads);
  if (option > 0) return std::min(option, gs::kMaxDrawThreads);
  if (env && *env) return std::clamp(std::atoi(env), 1, gs::kMaxDrawThreads);
  // Beyond four the frames of the games gain little (the machine's own thread does the rest).
  return std::clamp(int(cores) - 1, 1, 4);
}

// The longest number takes 20 characters, so the name needs at most 6 + 20 + 4 and the closing
// zero, 31 of the 32 bytes.
std::string ShotPath(const std::string& dir, long long field) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%06lld.png", field);
  return (std::filesystem::path(dir) / name).string();
}

// A second call does nothing, so the set-up is never registered twice.
void RegisterPlatformOptions() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterSetup("platform", SetUpPlatform);
}

}  // namespace host

#include "host/bench/program_runs.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/racer/racer_wiring.h"
#include "host/shooter/shooter_wiring.h"
#include "platform/card/store.h"
#include "platform/core/machine.h"
#include "platform/disc/drive.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/system/console.h"
#include "racer/core/sysmain.h"
#include "shooter/core/startup/frameloop.h"
#include "tools/mkdisc/sample_disc.h"
#include "tools/mkdisc/tree_output.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Frames from the boot to the timed stretch: the shooter's card screens, logo, loading scene and
// fly-in; the racer's boot logo and card check, the title's first frames and the attract race's
// start (the title's logo then blinks over the race, which runs on behind it).
constexpr int64_t kShooterLeadIn = 1000;
constexpr int64_t kRaceLeadIn = 675;

std::string g_disc_dir;   // --disc
std::string g_temp_root;  // made for this run of the benchmark, removed by RemoveRunFiles

// A fresh directory under the system's temporary directory; "" when it cannot be made.
std::string MakeTempDir(const char* tag) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string name = (base / (std::string(tag) + "-XXXXXX")).string();
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back(0);
  const char* made = ::mkdtemp(buf.data());
  return made ? made : "";
}

const std::string& TempRoot() {
  if (g_temp_root.empty()) g_temp_root = MakeTempDir("bench");
  return g_temp_root;
}

// The disc's directory, written by the disc tool when it is not there yet; "" with a message
// when it cannot be.
std::string Disc() {
  static std::string ready;
  if (!ready.empty()) return ready;
  std::string dir = g_disc_dir;
  if (dir.empty()) {
    if (TempRoot().empty()) {
      std::fprintf(stderr, "bench: cannot make a temporary folder for the sample disc\n");
      return "";
    }
    dir = TempRoot() + "/disc";
  }
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    std::string error;
    if (!mkdisc::WriteTree(mkdisc::BuildSampleDisc(), dir, &error)) {
      std::fprintf(stderr, "bench: cannot write the sample disc into %s: %s\n", dir.c_str(),
                   error.c_str());
      return "";
    }
  }
  ready = dir;
  return ready;
}

void ShooterEntry(int argc, char** argv) {
  RegisterShooterModules();
  WireShooter();
  WireStageStart(0);
  CheckShooterWiring();
  ShooterMain(argc, argv);
}

void RacerEntry(int argc, char** argv) {
  RegisterRacerModules();
  WireRacer();
  CheckRacerWiring();
  Sys_Main(argc, argv);
}

// Boots `entry` from the disc on a new card and runs `lead_in` + `frames` frames; times the
// last `frames` and hashes the picture shown at the end. A run that does not reach its last
// frame gives hash 0 with a message.
Result RunProgram(const char* program, void (*entry)(int, char**), int64_t lead_in, int frames) {
  Result r;
  const std::string disc = Disc();
  if (disc.empty()) return r;
  // A new card for every run, so that every run boots alike.
  static int runs = 0;
  const std::string card = TempRoot() + "/card-" + std::to_string(++runs);
  std::error_code ec;
  platform::AssembleConsole();
  std::string error;
  if (TempRoot().empty() || !fs::create_directories(card, ec) || !disc::Mount(disc, &error)) {
    std::fprintf(stderr, "bench: %s: cannot set the machine up: %s\n", program,
                 error.empty() ? "no card folder" : error.c_str());
    return r;
  }
  card::ResetPorts();
  card::SetStoreDirectory(card);
  const int64_t last = lead_in + frames;
  Clock::time_point t0{}, t1{};
  bool reached = false;
  int hook = platform::AddFrameHook([&](int64_t field) {
    if (field == lead_in) t0 = Clock::now();
    if (field != last) return;
    (void)std::as_const(gs::Get()).memory();  // joins the frame's drawing
    t1 = Clock::now();
    gs::Image im;
    gs::ReadDisplay(im);
    r.hash = gs::HashImage(im);
    reached = true;
  });
  platform::RunConfig config;
  config.echo = false;
  config.frames = last;
  const platform::RunResult run = platform::Run(config, entry, program, {});
  platform::RemoveHook(hook);
  card::ResetPorts();
  fs::remove_all(card, ec);
  if (!reached) {
    std::fprintf(stderr, "bench: %s: the run ended before frame %lld: %s\n", program,
                 static_cast<long long>(last), platform::Summary(run).c_str());
    r.hash = 0;
    return r;
  }
  r.frames = frames;
  r.ms_per_frame = std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
  return r;
}

}  // namespace

void SetDiscDirectory(const std::string& dir) { g_disc_dir = dir; }

void RemoveRunFiles() {
  if (g_temp_root.empty()) return;
  std::error_code ec;
  fs::remove_all(g_temp_root, ec);
  g_temp_root.clear();
}

Result ShooterStage(int frames) {
  return RunProgram("shooter", ShooterEntry, kShooterLeadIn, frames);
}

Result Race(int frames) { return RunProgram("racer", RacerEntry, kRaceLeadIn, frames); }

}  // namespace bench

// The benchmark: bench [--threads N] [--frames N] [--disc DIR] [WORKLOAD...]
//
// Draws each workload's fixed frames and prints, per workload, the host milliseconds per
// emulated frame, their ratio to the console's 16.68 ms frame, and the hash of the picture with
// "hash ok" when it equals the recorded one ("hash DIFFERS" otherwise; "unchecked" when --frames
// asked for another count than the one recorded). The program runs boot from the sample disc in
// DIR (written there first when DIR does not exist; without --disc, in a temporary folder that
// goes at the end). Exits 1 when a hash differs, 2 on a bad command line.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/bench/program_runs.h"
#include "host/bench/workloads.h"
#include "platform/gs/gs.h"

namespace {

constexpr double kFrameMs = 16.68;

int Usage() {
  std::fprintf(stderr, "usage: bench [--threads N] [--frames N] [--disc DIR] [WORKLOAD...]\n"
                       "workloads (all without a name):\n");
  for (const bench::Workload& w : bench::Workloads())
    std::fprintf(stderr, "  %-14s %s\n", w.name, w.what);
  return 2;
}

bool ParseCount(const char* text, int lo, int hi, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 1, frames = 0;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--threads" || a == "--frames") && i + 1 < argc) {
      bool ok = a == "--threads" ? ParseCount(argv[++i], 1, 64, &threads)
                                 : ParseCount(argv[++i], 1, 100000, &frames);
      if (!ok) {
        std::fprintf(stderr, "bench: bad value for %s: %s\n", a.c_str(), argv[i]);
        return Usage();
      }
    } else if (a == "--disc" && i + 1 < argc && argv[i + 1][0] != 0) {
      bench::SetDiscDirectory(argv[++i]);
    } else if (a == "--help" || a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      chosen.push_back(a);
    }
  }
  for (const std::string& c : chosen) {
    bool known = false;
    for (const bench::Workload& w : bench::Workloads()) known |= c == w.name;
    if (!known) {
      std::fprintf(stderr, "bench: unknown workload %s\n", c.c_str());
      return Usage();
    }
  }
  gs::SetDrawThreads(threads);
  std::printf("bench: %d drawing thread%s\n", threads, threads == 1 ? "" : "s");
  bool all_ok = true;
  for (const bench::Workload& w : bench::Workloads()) {
    bool run = chosen.empty();
    for (const std::string& c : chosen) run |= c == w.name;
    if (!run) continue;
    // The recorded hashes hold for the default frame counts (a scene's picture depends on how
    // many frames it ran).
    bool checked = frames == 0 || frames == w.default_frames || w.default_frames == 0;
    bench::Result r = w.run(frames > 0 ? frames : w.default_frames);
    bool ok = r.hash == w.expected_hash;
    if (checked) all_ok &= ok;
    std::printf("%-14s %9.3f ms/frame  %7.3f x frame  %5d frames  hash %016" PRIx64 " %s\n",
                w.name, r.ms_per_frame, r.ms_per_frame / kFrameMs, r.frames, r.hash,
                !checked ? "unchecked" : ok ? "ok" : "DIFFERS");
    std::fflush(stdout);
  }
  gs::SetDrawThreads(1);
  bench::RemoveRunFiles();
  return all_ok ? 0 : 1;
}

/*
 * Gathers named numbers about the host process and the emulated machine into lists, and compares
 * one list with another. The two Add functions append to the caller's list, so a sample can mix
 * both kinds with figures of the caller's own. Departures pairs figures by name, not by position,
 * and DeparturesFromFirst applies it to each later round against the first. AddMinuteLines prints
 * samples through a frame hook while a run goes on.
 */
#include "host/tests/soak_figures.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/hardware.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

namespace soak {

namespace {

// AddHostFigures stores these two names and Departures looks for them to grant the slack, so both
// must use the same constants.
constexpr const char* kResident = "resident KB";
constexpr const char* kHostHeap = "host heap KB";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentCompared = false;
#else
constexpr bool kResidentCompared = true;
#endif

long CountEntries(const char* dir) {
  long n = 0;
  // With an error code a directory that cannot be opened counts as 0 instead of throwing.
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  // The second field of statm is in pages: with 4096-byte pages, 2560 of them give 10240 KB.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

const Figure* Find(const Figures& figures, const std::string& name) {
  for (const Figure& f : figures)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace

void AddHostFigures(Figures* out) {
  // Listing /proc/self/fd holds a descriptor of its own: the process's are one fewer.
  const long threads = CountEntries("/proc/self/task");
  const long files = CountEntries("/proc/self/fd") - 1;
  out->push_back({"threads", threads});
  out->push_back({"files", files});
  out->push_back({kResident, ResidentKb()});
  // The host allocator's blocks in use, its mapped ones included.
  const struct mallinfo2 m = mallinfo2();
  out->push_back({kHostHeap, long((m.uordblks + m.hblkhd) / 1024)});
}

void AddMachineFigures(Figures* out) {
  const ee::MallInfo m = ee::Mallinfo();
  out->push_back({"heap claimed", m.arena});
  out->push_back({"heap in use", m.uordblks});
  out->push_back({"heap free chunks", m.ordblks});
  out->push_back({"iop free", long(iop::QueryTotalFreeMemSize())});
}

std::string Line(const Figures& figures) {
  std::string line;
  for (const Figure& f : figures) {
    if (!line.empty()) line += ", ";
    line += f.name + " " + std::to_string(f.value);
  }
  return line;
}

std::vector<std::string> Departures(const Figures& level, const Figures& later) {
  std::vector<std::string> out;
  for (const Figure& want : level) {
    const Figure* got = Find(later, want.name);
    if (got == nullptr) {
      out.push_back(want.name + ": missing");
      continue;
    }
    if (want.name == kResident || want.name == kHostHeap) {
      // The slack is one-sided, so a fall passes at any size. From a level of 100000 KB, 116384
      // passes and 116385 is reported.
      if (!kResidentCompared || got->value - want.value <= kResidentSlackKb) continue;
    } else if (got->value == want.value) {
      continue;
    }
    out.push_back(want.name + ": " + std::to_string(want.value) + " -> " + std::to_string(got->value));
  }
  // The loop above visits the names in the level alone; this one finds the names that only the
  // later sample has.
  for (const Figure& f : later)
    if (Find(level, f.name) == nullptr) out.push_back(f.name + ": not in the level");
  return out;
}

std::vector<std::string> DeparturesFromFirst(const std::vector<Figures>& rounds, const std::string& round,
                                             int first) {
  std::vector<std::string> out;
  // Round 0 is the level itself, so fewer than two rounds give no lines. With `first` 1, rounds[2]
  // is reported as round 3.
  for (size_t i = 1; i < rounds.size(); ++i)
    for (const std::string& d : Departures(rounds[0], rounds[i]))
      out.push_back(round + " " + std::to_string(first + int(i)) + ": " + d);
  return out;
}

long Value(const Figures& figures, const std::string& name) {
  const Figure* f = Find(figures, name);
  return f != nullptr ? f->value : -1;
}

int64_t MinuteFields(long minutes) {
  // The field after the last minute's end, so that the last minute's line is printed.
  return minutes * 60 * platform::kTicksPerSecond / platform::kNtscField + 2;
}

int AddMinuteLines(std::function<Figures()> sample) {
  constexpr platform::Ticks kMinute = 60 * platform::kTicksPerSecond;
  return platform::AddFrameHook([sample = std::move(sample), minute = 0](int64_t field) mutable {
    // Field 1 starts the count again, so one hook serves several runs in a row.
    if (field == 1) minute = 0;
    if (platform::Now() < (minute + 1) * kMinute) return;
    ++minute;
    std::printf("minute %d: %s\n", minute, Line(sample()).c_str());
    // Without the flush a line sent to a pipe or a file could sit in the buffer for a long time.
    std::fflush(stdout);
  });
}

long EnvCount(const char* name, long least, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr) return fallback;
  // Text without a leading number reads as 0, which falls back when `least` is above 0.
  const long n = std::atol(v);
  return n >= least ? n : fallback;
}

}  // namespace soak

// The figures a soak run samples: the host process's threads, descriptors and resident memory,
// and the emulated machine's heaps; each program's soak adds figures of its own. A soak samples
// at the same point of every round it repeats (a boot, a title cycle, a race) and expects each
// sample from the level it chose on to repeat that level.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soak {

struct Figure {
  std::string name;
  long value = 0;
};
using Figures = std::vector<Figure>;

// "threads", "files" (open descriptors), "resident KB" and "host heap KB" (the host allocator's
// blocks in use) of the host process.
void AddHostFigures(Figures* out);
// The main CPU's heap ("heap claimed", "heap in use" in bytes, "heap free chunks") and the I/O
// processor's free memory ("iop free").
void AddMachineFigures(Figures* out);

// "name value, name value, ..." in the figures' order.
std::string Line(const Figures& figures);

// Resident memory and the host heap may rise by this much over their level (the host allocator
// keeps some of what it was given back, and the GS keeps the textures drawn as flat arrays);
// under the address sanitizer they are not compared, as the sanitizer's quarantine holds freed
// memory for a while and its allocator keeps no such figures.
constexpr long kResidentSlackKb = 16 * 1024;
// One line for each figure of `later` that is not at its `level` (a figure missing from either
// counts): "name: level -> later".
std::vector<std::string> Departures(const Figures& level, const Figures& later);

// Every departure of the later rounds from the first, which is round number `first`:
// "<round> N: name: level -> later".
std::vector<std::string> DeparturesFromFirst(const std::vector<Figures>& rounds, const std::string& round,
                                             int first = 1);
// The value of the figure `name`; -1 when there is none.
long Value(const Figures& figures, const std::string& name);

// The fields (at 59.94 a second) that run `minutes` of emulated time to its end.
int64_t MinuteFields(long minutes);

// For the long form of a soak: a frame hook that prints "minute N: <figures>" at each minute of
// emulated time of the runs that follow, the figures taken by `sample`. Returns the hook's id
// (for platform::RemoveHook).
int AddMinuteLines(std::function<Figures()> sample);

// The count in environment variable `name` when it is set to at least `least`; else `fallback`.
long EnvCount(const char* name, long least, long fallback);

}  // namespace soak

/*
 * Picks the span table for drawing from what the CPU reports, probed once and cached, and a
 * process-wide cap, read afresh at each choice.
 */
#include "platform/gs/raster_lanes.h"

#include <atomic>

namespace gs::pipeline {
namespace {

// The best set the spans may take (the CPU's choice: the highest).
std::atomic<LaneSet> forced{LaneSet::kAvx512};

}  // namespace

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool CpuHasLanes(LaneSet set) {
  // One subset missing rules the whole set out, as the AVX-512 spans may use instructions from all
  // four.
  static const bool avx512 = CpuHasAvx2() && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512dq");
  switch (set) {
    case LaneSet::kBaseline: return true;
    case LaneSet::kAvx2: return CpuHasAvx2();
    case LaneSet::kAvx512: return avx512;
  }
  return false;
}

const LaneSpans& ChosenLaneSpans() {
  // Loaded once, so both tests below see the same cap even if another thread changes it between
  // them.
  const LaneSet most = forced.load(std::memory_order_relaxed);
  if (most >= LaneSet::kAvx512 && CpuHasLanes(LaneSet::kAvx512)) return avx512::kLaneSpans;
  if (most >= LaneSet::kAvx2 && CpuHasLanes(LaneSet::kAvx2)) return avx2::kLaneSpans;
  return baseline::kLaneSpans;
}

// A table reference already obtained from ChosenLaneSpans is unaffected; only later calls see the
// new cap.
void ForceLanes(LaneSet set) { forced.store(set, std::memory_order_relaxed); }

void ForceBaselineLanes(bool force) { ForceLanes(force ? LaneSet::kBaseline : LaneSet::kAvx512); }

}  // namespace gs::pipeline

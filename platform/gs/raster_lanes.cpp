#include "platform/gs/raster_lanes.h"

#include <atomic>

namespace gs::pipeline {
namespace {

std::atomic<bool> force_baseline{false};

}  // namespace

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

const LaneSpans& ChosenLaneSpans() {
  return !force_baseline.load(std::memory_order_relaxed) && CpuHasAvx2() ? avx2::kLaneSpans
                                                                          : baseline::kLaneSpans;
}

void ForceBaselineLanes(bool force) { force_baseline.store(force, std::memory_order_relaxed); }

}  // namespace gs::pipeline

// The benchmark's workloads: each draws fixed frames and reports the host time they took and a
// hash of what they drew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Result {
  double ms_per_frame = 0;  // host time per emulated frame
  int frames = 0;
  uint64_t hash = 0;  // of the picture (or the memory) the workload leaves
};

struct Workload {
  const char* name;
  const char* what;
  uint64_t expected_hash;  // recorded from the rasterizer the pictures are held to
  Result (*run)(int frames);
  int default_frames;
};

// All workloads, in the order the bench runs them.
const std::vector<Workload>& Workloads();

}  // namespace bench

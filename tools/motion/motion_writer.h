// Writes motion files: "MTB1" (rotation keys and a root translation per frame) and "MTB2"
// (rotation keys only). Every block is 16-byte aligned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace motionfile {

struct Key {
  int16_t x, y, z;  // Angle16 rotations
};

struct Motion {
  int nodes = 0;                                 // nodes per frame
  std::vector<std::vector<Key>> frames;          // frames[f][node]
  std::vector<std::array<float, 3>> translation; // MTB1: the root's translation per frame
  // Written in place of the counts when set (damaged files for tests).
  int32_t nodesOverride = -1;
  int32_t framesOverride = -1;
};

std::vector<uint8_t> WriteMtb1(const std::vector<Motion>& motions);
std::vector<uint8_t> WriteMtb2(const std::vector<Motion>& motions);

}  // namespace motionfile

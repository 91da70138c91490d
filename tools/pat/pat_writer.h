// Writer of path-line files (.PAT), for test fixtures and the sample disc.
//
// The file is a little-endian u32 point count followed by 32 bytes a point: the position as four
// f32 (x, y, z, w) and 16 bytes that the reader ignores (filled here with a marker pattern so
// that a reader that used them would show it).
#pragma once

#include <cstdint>
#include <vector>

namespace tools::pat {

struct Point {
  float x = 0, y = 0, z = 0, w = 1;
};

// The whole file for the points, with their own count.
std::vector<uint8_t> Write(const std::vector<Point>& points);
// The same points with another count in the header (for damaged files).
std::vector<uint8_t> WriteWithCount(const std::vector<Point>& points, uint32_t count);

}  // namespace tools::pat

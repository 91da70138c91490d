/*
 * Serialises points into a path-line image in memory; Write passes the true count to
 * WriteWithCount, which does all the work.
 */
#include "tools/pat/pat_writer.h"

#include <cstring>

namespace tools::pat {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t v;
  // Copies the float's bits unchanged, so they can go through the integer writer.
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

}  // namespace

// The count goes only into the header; the records follow the vector, so two points give 68 bytes
// whatever the count says.
std::vector<uint8_t> WriteWithCount(const std::vector<Point>& points, uint32_t count) {
  std::vector<uint8_t> out;
  out.reserve(4 + 32 * points.size());
  Put32(out, count);
  for (const Point& p : points) {
    PutFloat(out, p.x);
    PutFloat(out, p.y);
    PutFloat(out, p.z);
    PutFloat(out, p.w);
    for (int i = 0; i < 16; ++i) out.push_back(0xA5);
  }
  return out;
}

std::vector<uint8_t> Write(const std::vector<Point>& points) {
  return WriteWithCount(points, uint32_t(points.size()));
}

}  // namespace tools::pat

/*
 * Fills a zeroed buffer with fixed-size node records, turning list indices into file offsets and
 * leaving fields it does not set at zero.
 */
#include "tools/motion/hierarchy_writer.h"

#include <cstring>

namespace hierarchyfile {
namespace {
void Put32(std::vector<uint8_t>& out, uint32_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }
void PutF(std::vector<uint8_t>& out, uint32_t at, float v) { std::memcpy(&out[at], &v, 4); }
}  // namespace

std::vector<uint8_t> Write(const std::vector<Node>& nodes) {
  std::vector<uint8_t> out(nodes.size() * kNodeSize, 0);
  // Index 2 becomes 0x500. Index 0 would give 0, which means no link, so the root cannot be a
  // child or sibling.
  auto offset = [](int index) { return index < 0 ? 0u : uint32_t(index) * kNodeSize; };
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    uint32_t at = uint32_t(i) * kNodeSize;
    Put32(out, at + 0x000, n.draw);
    Put32(out, at + 0x004, n.modelOffset);
    for (int k = 0; k < 3; ++k) PutF(out, at + 0x008 + 4 * uint32_t(k), n.rest[k]);
    Put32(out, at + 0x02c, offset(n.child));
    Put32(out, at + 0x030, offset(n.sibling));
    // A linkCount of 0 or more replaces the real count without changing the links stored below.
    int32_t count = n.linkCount >= 0 ? n.linkCount : int32_t(n.links.size());
    Put32(out, at + 0x03c, uint32_t(count));
    for (size_t k = 0; k < n.links.size() && k < kLinks; ++k) {
      uint32_t kk = uint32_t(k) * 4;
      Put32(out, at + 0x040 + kk, n.links[k].sourceVertex);
      Put32(out, at + 0x0c0 + kk, n.links[k].destVertex);
      Put32(out, at + 0x180 + kk, n.links[k].sourceNormal);
      Put32(out, at + 0x200 + kk, n.links[k].destNormal);
    }
    // The world matrix starts as the identity, as the converter leaves it.
    for (int k = 0; k < 4; ++k) PutF(out, at + 0x140 + uint32_t(k) * 20, 1.0f);
  }
  return out;
}

}  // namespace hierarchyfile

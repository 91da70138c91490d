// Writes hierarchy files: one 0x280-byte node record per node, the root at offset 0, child and
// sibling links as file offsets (0 = none) and models as offsets into the owner's model block.
#pragma once

#include <cstdint>
#include <vector>

namespace hierarchyfile {

constexpr uint32_t kNodeSize = 0x280;
constexpr int kLinks = 32;

struct Link {
  uint32_t sourceVertex, destVertex;  // byte offsets into the source's and this node's model
  uint32_t sourceNormal, destNormal;
};

struct Node {
  uint32_t draw = 1;
  uint32_t modelOffset = 0;
  float rest[3] = {0, 0, 0};
  int child = -1;    // index of the first child in the node list, -1 none
  int sibling = -1;  // index of the next sibling, -1 none
  std::vector<Link> links;     // up to 32
  int32_t linkCount = -1;      // written as the count when >= 0, else links.size()
};

// Nodes are laid out in list order; node 0 must be the root.
std::vector<uint8_t> Write(const std::vector<Node>& nodes);

}  // namespace hierarchyfile

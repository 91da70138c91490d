// The packs of the eleven base kinds (TELVO\BOSUBE\BASE001-BASE007 and BASE009-BASE012), laid
// out by the directories the program holds, with placeholder models at the program's object
// offsets: each base its own solid and colour, its opening drawn frame by frame (hatches that
// part, a light that sweeps, flames that flicker), six looks of growing scorch marks, a dark
// wreck; hierarchies of small parts posed by motions that swing them open (forwards) and shut
// (backwards), of at least 46 frames; and a texture pack matching the base's texture list.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// Nodes of a hierarchy entry of `size` bytes: as many node records as fit, at most three.
int BaseHierarchyNodes(uint32_t size);
// The pack file of base kind 47-57; throws std::logic_error for any other kind.
std::vector<uint8_t> BasePackFile(int kind);
// Every base's pack under TELVO\BOSUBE.
void AddBasePacks(DiscTree* tree);

}  // namespace mkdisc

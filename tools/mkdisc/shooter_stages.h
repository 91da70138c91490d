// The shooter's stage packs "ETC00\STG001.BIN" ... "STG012.BIN": each laid out by the stage's
// directory (the model entry at 64, the texture entry right after it), with placeholder scenery
// at the offsets of the stage's model tables - ground tiles that cover the ring piece by piece,
// parallax strips, props, animated frames and the clear scene's objects - in a palette of the
// stage's own, and a texture pack that matches the stage's texture list.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

std::vector<uint8_t> StagePackFile(int stage);

void AddShooterStages(DiscTree* tree);

}  // namespace mkdisc

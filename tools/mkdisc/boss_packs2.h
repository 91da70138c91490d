// The packs of the bosses BOSS006-BOSS012 on the sample disc, laid out by their directories
// (shooter/data boss_resources) with the boss packs' writer (boss_packs.h): every model the
// boss's module reads, each a shape of the size the boss is fought at (damage looks in colours
// that turn from the boss's own towards red, broken pieces darker than whole ones, pieces
// modelled in place with their centre in the object header).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/mkdisc/shapes.h"

namespace mkdisc {

// The colour of boss kind 40-46 at damage look `look` (look 0 is the boss's own colour).
Rgb Boss2Colour(int kind, int look);
// The pack file of boss kind 40-46; throws std::logic_error for any other kind.
std::vector<uint8_t> Boss2PackFile(int kind);
// BOSUBE\BOSS006.BIN to BOSUBE\BOSS012.BIN under TELVO.
void AddBoss2Packs(DiscTree* tree);

}  // namespace mkdisc

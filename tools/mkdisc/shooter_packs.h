// The shooter's resident packs: the ship "VEXVEX", the coins "COIN", the shop balloon "BALOON"
// and the ending "THEEND", each laid out by the directory the program holds, with placeholder
// models at the offsets the program's tables give and texture packs that match its texture
// tables.
#pragma once

#include <cstdint>
#include <vector>

#include "shooter/tav/nltexture.h"
#include "tools/mkdisc/disc_tree.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

std::vector<uint8_t> ShipPackFile();
std::vector<uint8_t> CoinPackFile();
std::vector<uint8_t> BalloonPackFile();
std::vector<uint8_t> EndingPackFile();

// A texture pack of one picture per row of `table` (ended by a zero row) whose records match
// the rows (format, sizes, buffer width, image and block offsets); throws std::logic_error
// otherwise. `header` as tavw::WritePack takes it.
std::vector<uint8_t> TexturePackForTable(const TavTexEntry* table,
                                         const std::vector<tavw::Image>& pictures,
                                         uint32_t header = 0x1000);

void AddShooterPacks(DiscTree* tree);

}  // namespace mkdisc

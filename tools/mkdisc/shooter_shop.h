// The shooter shop's files: the shop pack "SHOP" (the 19 shop models - one per item and the
// cursor - and the 11 curtain-piece models at the offsets the program fixes, the curtain
// hierarchy "H_SHOP_0", its sway motion "CARTEN" and a texture pack for the shop's texture list)
// and the label window picture "SH_WAK" (one quarter for engines and the rest, one for shot
// weapons, one for bombs).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

std::vector<uint8_t> ShopPackFile();
std::vector<tavw::Image> ShopLabelPictures();
void AddShooterShop(DiscTree* tree);

}  // namespace mkdisc

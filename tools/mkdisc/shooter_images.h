// The shooter's image files: texture packs read whole and uploaded with the program's image
// tables. The font, the caption letters, the coin values, the logo and the card screen's font
// and prompt are readable text drawn with the built-in 8 x 8 font.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

// COIN_F.BIN: each coin value in its pop-up rectangles (white, then yellow for the blink), and
// a star in the sparkle rectangle.
std::vector<tavw::Image> CoinFacePictures();
// L_LUMORA.BIN: the developer's name across the two logo tiles.
std::vector<tavw::Image> LogoPictures();
// SAVELOAD.BIN: the card font sheet (each glyph of the glyph table holds its character) and the
// YES/NO prompt.
std::vector<tavw::Image> SaveLoadPictures();

void AddShooterImages(DiscTree* tree);

}  // namespace mkdisc

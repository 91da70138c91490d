// The shooter ending's picture pack "ENDING": twelve slideshow pictures END_01..END_12 laid out
// by the program's directory. Each is a 256 x 128 picture on a ground colour of its own with its
// name written large across it and a band of the next picture's colour along its foot.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

// The ground colour (0xAABBGGRR, opaque) of picture END_nn (nn 1-12).
uint32_t EndingPictureGround(int nn);
tavw::Image EndingPicture(int nn);
std::vector<uint8_t> EndingPicturePackFile();
void AddShooterEnding(DiscTree* tree);

}  // namespace mkdisc

// The shooter title's files: the logo pack "T_ROGO" (its 124 objects spell the logo's word on a
// panel, with sparkling pieces beside it, and a texture pack for the title's texture list), the
// option captions "OP_CAP" (each caption's text cut into the tiles its strip names) and the
// badge "BADGE" under the prompt.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

// The word the seven letter objects spell.
extern const char kTitleWord[];

std::vector<uint8_t> TitlePackFile();
std::vector<tavw::Image> OptionCaptionPictures();
std::vector<tavw::Image> BadgePictures();
void AddShooterTitle(DiscTree* tree);

}  // namespace mkdisc

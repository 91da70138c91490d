// Rows of the texture tables written out by hand: a texture of buffer width `bw`, pixel format,
// log2 width and height, its image offset in the pack, its GS block offset and its id; and the
// row that ends a table.
#pragma once

#include <cstdint>

#include "shooter/tav/nltexture.h"

constexpr TavTexEntry TexRow(int bw, int format, int lw, int lh, uint32_t image, uint32_t block,
                             uint32_t id) {
  return {int16_t(bw), int16_t(format), 0, 0, int16_t(lw), int16_t(lh), image, block, id, 0, 0};
}
inline constexpr TavTexEntry kTexRowsEnd = {-1, -1, -1, -1, -1, -1, 0xffffffffu, 0xffffffffu,
                                            0xffffffffu, 0xffffffffu, 0xffffffffu};

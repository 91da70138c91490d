// Texture tables of the image files. The ids, image counts, sizes and pixel formats follow the
// design (the HUD picture table is fixed row by row); the image offsets and GS block offsets of
// FONTS, ST_NAME, TEST and FADE are PLACEHOLDER layout, kept in step with the sample-disc
// builder, which writes the files from these tables.
#include "shooter/data/image_tables.h"

namespace {
constexpr TavTexEntry Row(int bw, int format, int lw, int lh, uint32_t image, uint32_t block,
                          uint32_t id) {
  return {int16_t(bw), int16_t(format), 0, 0, int16_t(lw), int16_t(lh), image, block, id, 0, 0};
}
constexpr TavTexEntry kEnd = {-1, -1, -1, -1, -1, -1, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                              0xffffffffu, 0xffffffffu};
// A 16-bit image of 256 x 256 fills 16 pages (0x20000 bytes, 0x200 blocks); 128 x 128 four pages
// (0x8000 bytes, 0x80 blocks); 64 x 64 one page (0x2000 bytes, 0x20 blocks).
}  // namespace

const TavTexEntry FontImageTable[3] = {
    Row(4, 2, 8, 8, 0x00000, 0x000, 10),
    Row(4, 2, 8, 8, 0x20000, 0x200, 11),
    kEnd,
};

const TavTexEntry StageNameImageTable[3] = {
    Row(2, 2, 7, 7, 0x0000, 0x00, 12),
    Row(2, 2, 7, 7, 0x8000, 0x80, 13),
    kEnd,
};

const TavTexEntry TestImageTable[11] = {
    Row(1, 2, 6, 6, 0x00000, 0x000, 0), Row(1, 2, 6, 6, 0x02000, 0x020, 1),
    Row(1, 2, 6, 6, 0x04000, 0x040, 2), Row(1, 2, 6, 6, 0x06000, 0x060, 3),
    Row(1, 2, 6, 6, 0x08000, 0x080, 4), Row(1, 2, 6, 6, 0x0a000, 0x0a0, 5),
    Row(1, 2, 6, 6, 0x0c000, 0x0c0, 6), Row(1, 2, 6, 6, 0x0e000, 0x0e0, 7),
    Row(1, 2, 6, 6, 0x10000, 0x100, 8), Row(1, 2, 6, 6, 0x12000, 0x120, 9),
    kEnd,
};

// A 16 x 16 32-bit image is four 8 x 8 blocks (1 KB): the second image starts at block 4, the
// next four-block group of the page.
const TavTexEntry FadeImageTable[3] = {
    Row(1, 0, 4, 4, 0x000, 0, 17),
    Row(1, 0, 4, 4, 0x400, 4, 18),
    kEnd,
};

const TavTexEntry HudPictureTable[4] = {
    Row(4, 2, 8, 5, 0x0000, 0, 110),
    Row(1, 2, 5, 5, 0x4000, 16, 111),
    kEnd,
    kEnd,
};

// Texture tables of the image files. The ids, image counts, sizes and pixel formats follow the
// design (the HUD picture table is fixed row by row); the image offsets and GS block offsets of
// FONTS, ST_NAME, TEST and FADE are PLACEHOLDER layout, kept in step with the sample-disc
// builder, which writes the files from these tables.
#include "shooter/data/image_tables.h"

#include "shooter/data/texture_rows.h"

// A 16-bit image of 256 x 256 fills 16 pages (0x20000 bytes, 0x200 blocks); 128 x 128 four pages
// (0x8000 bytes, 0x80 blocks); 64 x 64 one page (0x2000 bytes, 0x20 blocks).

const TavTexEntry FontImageTable[3] = {
    TexRow(4, 2, 8, 8, 0x00000, 0x000, 10),
    TexRow(4, 2, 8, 8, 0x20000, 0x200, 11),
    kTexRowsEnd,
};

const TavTexEntry StageNameImageTable[3] = {
    TexRow(2, 2, 7, 7, 0x0000, 0x00, 12),
    TexRow(2, 2, 7, 7, 0x8000, 0x80, 13),
    kTexRowsEnd,
};

const TavTexEntry TestImageTable[11] = {
    TexRow(1, 2, 6, 6, 0x00000, 0x000, 0), TexRow(1, 2, 6, 6, 0x02000, 0x020, 1),
    TexRow(1, 2, 6, 6, 0x04000, 0x040, 2), TexRow(1, 2, 6, 6, 0x06000, 0x060, 3),
    TexRow(1, 2, 6, 6, 0x08000, 0x080, 4), TexRow(1, 2, 6, 6, 0x0a000, 0x0a0, 5),
    TexRow(1, 2, 6, 6, 0x0c000, 0x0c0, 6), TexRow(1, 2, 6, 6, 0x0e000, 0x0e0, 7),
    TexRow(1, 2, 6, 6, 0x10000, 0x100, 8), TexRow(1, 2, 6, 6, 0x12000, 0x120, 9),
    kTexRowsEnd,
};

// A 16 x 16 32-bit image is four 8 x 8 blocks (1 KB): the second image starts at block 4, the
// next four-block group of the page.
const TavTexEntry FadeImageTable[3] = {
    TexRow(1, 0, 4, 4, 0x000, 0, 17),
    TexRow(1, 0, 4, 4, 0x400, 4, 18),
    kTexRowsEnd,
};

const TavTexEntry HudPictureTable[4] = {
    TexRow(4, 2, 8, 5, 0x0000, 0, 110),
    TexRow(1, 2, 5, 5, 0x4000, 16, 111),
    kTexRowsEnd,
    kTexRowsEnd,
};

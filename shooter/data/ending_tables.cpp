#include "shooter/data/ending_tables.h"

const PackEntry EndingPackEntries[2] = {{0x40, 0x2ca00}, {0x2ca40, 0x180}};
const PackName EndingPackNames[3] = {{"POL_END"}, {"THEEND"}, {"THEEND_LS"}};

const uint32_t EndingModelOffsets[kEndingModels] = {0x26410, 0x181d0, 0x8670,
                                                    0x109b0, 0x1ebe0, 0};

// PLACEHOLDER: the 0x180-byte texture pack is taken to hold one 8 x 8 16-bit image at the start
// of the pack's GS memory; the real table follows the pack on the disc.
const TavTexEntry EndingTextureTable[2] = {
    {1, 2, 0, 0, 3, 3, 0, 0, 0, 0, 0},
    {},
};

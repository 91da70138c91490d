#include "shooter/data/ending_tables.h"

const uint32_t EndingModelOffsets[kEndingModels] = {0x26410, 0x181d0, 0x8670, 0x109b0, 0x1ebe0, 0};

const TavTexEntry EndingTextureTable[2] = {
    {1, 2, 0, 0, 3, 3, 0, 0, 0, 0, 0},
    {},
};

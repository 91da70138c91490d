#include "shooter/data/ship_tables.h"

const PackEntry ShipPackEntries[kShipPackEntries] = {
    {0x80, 0x22800},   {0x22880, 0x800}, {0x23080, 0x800}, {0x23880, 0x800}, {0x24080, 0x800},
    {0x24880, 0x800},  {0x25080, 0x3D0}, {0x25480, 0x3D0}, {0x25880, 0x3D0}, {0x25C80, 0x6780},
};
const PackName ShipPackNames[kShipPackEntries + 1] = {
    {"POL_VEX"}, {"H_VEX_0"}, {"H_VEX_1"}, {"H_VEX_2"}, {"H_VEX_3"}, {"H_VEX_4"},
    {"VEXB00"},  {"VEXC00"},  {"VEXD00"},  {"VEXVEX"},  {"VEXVEX_LS"},
};

const uint32_t ShipObjectOffsets[kShipObjectCount] = {0,       0x1F510, 0x1A3E0, 0x1BEF0,
                                                      0x1DA00, 0xCC00,  0x100C0, 0x13B20};

// PLACEHOLDER: the ship's pack is taken to hold one 64 x 64 16-bit image at the start of the
// pack's GS memory; the real table follows the pack on the disc.
const TavTexEntry ShipTextureTable[2] = {
    {1, 2, 0, 0, 6, 6, 0, 0, 0, 0, 0},
    {},
};

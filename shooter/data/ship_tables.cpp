#include "shooter/data/ship_tables.h"

// PLACEHOLDER: the ship's pack is taken to hold one 64 x 64 16-bit image at the start of the
// pack's GS memory; the real table follows the pack on the disc.
const TavTexEntry ShipTextureTable[2] = {
    {1, 2, 0, 0, 6, 6, 0, 0, 0, 0, 0},
    {},
};

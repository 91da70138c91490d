#include "shooter/data/coin_tables.h"

const PackEntry CoinPackEntries[2] = {{0x40, 0x8600}, {0x8640, 0x5600}};
const PackName CoinPackNames[3] = {{"POL_COIN"}, {"COIN"}, {"COIN_LS"}};

// PLACEHOLDER: the coin pack's texture is taken to be one 64 x 64 16-bit image at the start of
// the pack's GS memory; the real table follows the pack on the disc.
const TavTexEntry CoinTextureTable[2] = {
    {1, 2, 0, 0, 6, 6, 0, 0, 0, 0, 0},
    {},
};

// The pop-up picture: 128 x 128 16-bit (buffer width 2), id 15.
const TavTexEntry CoinFaceTable[2] = {
    {2, 2, 0, 0, 7, 7, 0, 0, 15, 0, 0},
    {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

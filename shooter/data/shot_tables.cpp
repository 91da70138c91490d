#include "shooter/data/shot_tables.h"

const PackEntry ShotPackEntries[kShotPackEntries] = {{0x40, 0x41a00}, {0x41a40, 0x3380}};
const PackName ShotPackNames[kShotPackEntries + 1] = {{"POL_BUL"}, {"BULLET"}, {"BULLET_LS"}};

// PLACEHOLDER: the models are taken to lie 0x1000 bytes apart from the start of the block, the
// 16 further objects after the 32 shot models; the real offsets follow the disc's POL_BUL.
const uint32_t ShotModelOffsets[32] = {
    0x00000, 0x01000, 0x02000, 0x03000, 0x04000, 0x05000, 0x06000, 0x07000,
    0x08000, 0x09000, 0x0a000, 0x0b000, 0x0c000, 0x0d000, 0x0e000, 0x0f000,
    0x10000, 0x11000, 0x12000, 0x13000, 0x14000, 0x15000, 0x16000, 0x17000,
    0x18000, 0x19000, 0x1a000, 0x1b000, 0x1c000, 0x1d000, 0x1e000, 0x1f000,
};
const uint32_t ShotExtraModelOffsets[16] = {
    0x20000, 0x21000, 0x22000, 0x23000, 0x24000, 0x25000, 0x26000, 0x27000,
    0x28000, 0x29000, 0x2a000, 0x2b000, 0x2c000, 0x2d000, 0x2e000, 0x2f000,
};

// PLACEHOLDER: the shot pack's texture is taken to be one 64 x 64 16-bit image at the start of
// the pack's GS memory (with its 0x1000-byte header it fits the pack's 0x3380-byte entry).
const TavTexEntry ShotTextureTable[2] = {
    {1, 2, 0, 0, 6, 6, 0, 0, 0, 0, 0},
    {},
};

// PLACEHOLDER sizes: each picture is taken to be one 16-bit image (64 x 32 laser, 64 x 64
// wide beam, 64 x 64 fire); the ids are the program's.
const TavTexEntry LaserImageTable[2] = {
    {1, 2, 0, 0, 6, 5, 0, 0, 19, 0, 0},
    {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const TavTexEntry WideImageTable[2] = {
    {1, 2, 0, 0, 6, 6, 0, 0, 20, 0, 0},
    {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const TavTexEntry FireImageTable[2] = {
    {1, 2, 0, 0, 6, 6, 0, 0, 39, 0, 0},
    {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

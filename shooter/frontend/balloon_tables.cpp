#include "shooter/frontend/balloon_tables.h"

const PackEntry BalloonPackEntries[2] = {{0x40, 0xd4800}, {0xd4840, 0x16f80}};
const PackName BalloonPackNames[3] = {{"POL_BAL"}, {"BALOON"}, {""}};

// PLACEHOLDER: twelve 64 x 32 16-bit images laid one after another in the pack and in GS
// memory, then an end row; the real rows follow the pack on the disc.
#define ROW(i) {1, 2, 0, 0, 6, 5, (i) * 0x1000u, (i) * 16u, 0, 0, 0}
const TavTexEntry BalloonTextureTable[kBalloonTextureRows] = {
    ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), ROW(6), ROW(7), ROW(8), ROW(9), ROW(10),
    ROW(11), {},
};
#undef ROW

const uint32_t BalloonModelOffsets[4] = {0xcd850, 0xd0fb0, 0xd0800, 0xd3f60};

const uint32_t GameOverModelOffsets[2][8] = {
    {0, 0xb880, 0x17100, 0x22980, 0x2e200, 0x39a80, 0x45300, 0x50b80},
    {0xb120, 0x169a0, 0x22220, 0x2daa0, 0x39320, 0x44ba0, 0x50420, 0x5bca0},
};

const uint32_t ClearModelOffsets[2][12] = {
    {0x5c400, 0x68ca0, 0x71be0, 0x94f80, 0x7ab20, 0x83a60, 0x8c4f0, 0x9da10, 0xa64a0, 0xc5240,
     0xaf9c0, 0xb8900},
    {0x686c0, 0x71600, 0x7a540, 0x83480, 0x8bf10, 0x949a0, 0x9d430, 0xa5ec0, 0xaee00, 0xaf3e0,
     0xb8320, 0xc4c60},
};

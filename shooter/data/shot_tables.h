// Tables of the shot files: where the shot models lie in the model block POL_BUL, the texture
// table of the shot pack's texture pack "BULLET", and the texture tables of the three shot
// pictures LASER (texture id 19), WIDE_B (20) and FIRE (39).
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// The shot pack "BULLET" (ETC00): the model block POL_BUL and the texture pack BULLET.
constexpr int kShotPackEntries = 2;
extern const PackEntry ShotPackEntries[kShotPackEntries];
extern const PackName ShotPackNames[kShotPackEntries + 1];

// Byte offsets of the 32 shot models (one per shot kind) and of the 16 further objects.
extern const uint32_t ShotModelOffsets[32];
extern const uint32_t ShotExtraModelOffsets[16];
// One row per texture of the shot pack, then an all-zero end row.
extern const TavTexEntry ShotTextureTable[2];
// Each picture: its row with the texture id, then an end row of format -1.
extern const TavTexEntry LaserImageTable[2];
extern const TavTexEntry WideImageTable[2];
extern const TavTexEntry FireImageTable[2];

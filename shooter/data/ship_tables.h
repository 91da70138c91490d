// The tables of the ship's pack "VEXVEX": its directory (the pack file has no header), where the
// ship's eight objects lie in the model block POL_VEX, and the texture table of the texture pack
// "VEXVEX", which the ship's objects and hierarchies are prepared with.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

constexpr int kShipPackEntries = 10;
// POL_VEX, H_VEX_0..4 (wings, legs, drive of engine 1, drive of engine 5, legs with engine 5),
// VEXB00, VEXC00, VEXD00 (wings, legs, drive motions), VEXVEX; then the name "VEXVEX_LS".
extern const PackEntry ShipPackEntries[kShipPackEntries];
extern const PackName ShipPackNames[kShipPackEntries + 1];

// Byte offsets in POL_VEX, in ShipObject order: body, engine 5's swing part, the barrier for 3,
// 2 and 1 hits left, the engines 2, 3 and 4.
constexpr int kShipObjectCount = 8;
extern const uint32_t ShipObjectOffsets[kShipObjectCount];

// One row per texture of the pack, then an all-zero end row.
extern const TavTexEntry ShipTextureTable[2];

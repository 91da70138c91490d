// The texture table of the ship's texture pack "VEXVEX", which the ship's objects and
// hierarchies are prepared with.
#pragma once

#include "shooter/tav/nltexture.h"

// One row per texture of the pack, then an all-zero end row.
extern const TavTexEntry ShipTextureTable[2];

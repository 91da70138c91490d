// The tables of the ending pack "THEEND.BIN", loaded at boot with the resident assets: its
// directory, where the six ending models lie in the model block POL_END, and the texture table
// of the texture pack THEEND that they are prepared with.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// POL_END (the model block) and THEEND (the texture pack); then the name "THEEND_LS".
extern const PackEntry EndingPackEntries[2];
extern const PackName EndingPackNames[3];

// Byte offsets in POL_END of the six models of EndingModelTable, in its order.
constexpr int kEndingModels = 6;
extern const uint32_t EndingModelOffsets[kEndingModels];

// One row per texture of the pack, then an all-zero end row.
extern const TavTexEntry EndingTextureTable[2];

// Tables of the ending pack "THEEND.BIN": its directory, where the six ending models lie in the
// model entry, and the texture table of its texture pack.
#pragma once

#include <cstdint>

#include "shooter/tav/nltexture.h"

constexpr int kEndingModels = 6;
// The pack's two entries: "POL_END" (the models) at 0x40, 0x2ca00 bytes, and "THEEND" (the
// texture pack) at 0x2ca40, 0x180 bytes.
constexpr uint32_t kEndingModelOffset = 0x40;
constexpr uint32_t kEndingModelSize = 0x2ca00;
constexpr uint32_t kEndingTextureOffset = 0x2ca40;
constexpr uint32_t kEndingTextureSize = 0x180;
// Where each ending model begins in the model entry.
extern const uint32_t EndingModelOffsets[kEndingModels];
// One 8 x 8 16-bit texture, then an all-zero end row.
extern const TavTexEntry EndingTextureTable[2];

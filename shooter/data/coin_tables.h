// The coin pack's directory and the texture tables of the coin files: the texture pack "COIN" of the coin pack, which the ten coin
// models are prepared with, and the image "COIN_F.BIN" that holds the value pop-up pictures
// (texture id 15).
#pragma once

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// The directory of "COIN.BIN": the model block POL_COIN and the texture pack COIN; then the
// name "COIN_LS".
extern const PackEntry CoinPackEntries[2];
extern const PackName CoinPackNames[3];

// One row per texture of the coin pack, then an all-zero end row.
extern const TavTexEntry CoinTextureTable[2];
// The pop-up picture, 128 x 128 16-bit, id 15; then an end row of format -1.
extern const TavTexEntry CoinFaceTable[2];

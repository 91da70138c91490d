// Texture tables of the coin files: the texture pack "COIN" of the coin pack, which the ten coin
// models are prepared with, and the image "COIN_F.BIN" that holds the value pop-up pictures
// (texture id 15).
#pragma once

#include "shooter/tav/nltexture.h"

// One row per texture of the coin pack, then an all-zero end row.
extern const TavTexEntry CoinTextureTable[2];
// The pop-up picture, 128 x 128 16-bit, id 15; then an end row of format -1.
extern const TavTexEntry CoinFaceTable[2];

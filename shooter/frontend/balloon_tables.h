// The balloon pack's directory, its texture table and the model offsets inside its model block.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// "BALOON.BIN": the model block POL_BAL and the texture pack BALOON; the name slot after them
// is empty.
extern const PackEntry BalloonPackEntries[2];
extern const PackName BalloonPackNames[3];

constexpr int kBalloonTextureRows = 13;
extern const TavTexEntry BalloonTextureTable[kBalloonTextureRows];

// Shop body, equip body, basket, fourth model.
extern const uint32_t BalloonModelOffsets[4];
// Two sets of 8 game-over models and two sets of 12 stage-clear models.
extern const uint32_t GameOverModelOffsets[2][8];
extern const uint32_t ClearModelOffsets[2][12];

// The stage view rows: camera heights and depths of each stage, and its clear colour; and the
// other per-stage words of the stage tables (base kind, lab unlock bits).
#pragma once

#include <cstdint>

struct StageViewRow {
  float topEyeHeight;      // H1
  float secondHeight;      // not read by the camera
  float upperTargetHeight; // H2
  float lowerHeight;       // H0
  float eyeZ;
  float targetZ;
  uint64_t clearColour;    // GS colour (red in the low byte, alpha 0); all ones: no fill
};
static_assert(sizeof(StageViewRow) == 32);

constexpr int kStages = 12;
constexpr uint64_t kNoClearColour = ~uint64_t(0);
extern const StageViewRow StageViewTable[kStages];

// The base kind of each stage (47-57); the boss-rush stage's entry is not used for bases.
extern const int32_t StageBaseKindTable[kStages];
// Indexed by StageIndex - 6: the lab purchase bit that sends play from stages 6, 8, 9 and 10 on
// to stages 8, 9, 10 and 11 (entries 0, 2, 3, 4); entries 1 and 5-7 are never read.
extern const int32_t StageLabBitTable[8];

// The stage view rows: camera heights and depths of each stage, and its clear colour.
#pragma once

#include <cstdint>

struct StageViewRow {
  float topEyeHeight;      // H1
  float secondHeight;      // not read by the camera
  float upperTargetHeight; // H2
  float lowerHeight;       // H0
  float eyeZ;
  float targetZ;
  uint64_t clearColour;    // all ones: the stage draws its own background
};
static_assert(sizeof(StageViewRow) == 32);

constexpr int kStages = 12;
extern const StageViewRow StageViewTable[kStages];

// The race set-up menu's values, kept between its visits: difficulty, laps choice, the two lap
// counts, time limit, time of day, weather and opponents.
#pragma once

#include <cstdint>

constexpr int32_t kSetUpValues = 8;
extern int32_t myCF_SetUpValues[kSetUpValues];

// The boot values: difficulty 1 (normal), laps 0 (normal), lap counts 4 and 4, time limit on
// (0), afternoon, clear, opponents on.
void myCF_SetUp_Defaults();

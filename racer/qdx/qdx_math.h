// The sine table: 1024 steps to the full turn, looked up without interpolation.
#pragma once

#include <cstdint>

constexpr int32_t kQdxSinSteps = 1024;

// Entry i holds the single-precision sine of pi_f * (i / 512.0f).
extern float QdxSinTable[kQdxSinSteps];

// Fills the table.
void QdxMath_InitSin();
// table[step & 1023].
float QdxMath_Sin(int32_t step);
// table[(step + 256) & 1023].
float QdxMath_Cos(int32_t step);

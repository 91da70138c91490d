// The sine table.
#include "racer/qdx/qdx_math.h"

#include <bit>
#include <cmath>

float QdxSinTable[kQdxSinSteps];

void QdxMath_InitSin() {
  const float pi_f = std::bit_cast<float>(0x40490FDBu);
  for (int32_t i = 0; i < kQdxSinSteps; ++i) {
    const float turns = float(i) / 512.0f;
    QdxSinTable[i] = std::sin(pi_f * turns);
  }
}

// The mask also wraps negative steps: -1 reads entry 1023.
float QdxMath_Sin(int32_t step) { return QdxSinTable[step & (kQdxSinSteps - 1)]; }

// 256 steps are a quarter turn, so step 0 reads the sine's peak.
float QdxMath_Cos(int32_t step) { return QdxSinTable[(step + 256) & (kQdxSinSteps - 1)]; }

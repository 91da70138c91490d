// Tables of the common game assets: the texture table of the effect texture pack SCN1, the
// texture table of SSOTHER and the model objects built into the program, which are prepared
// against SSOTHER at every game start.
#pragma once

#include <cstdint>

#include "shooter/tav/nltexture.h"

// SCN1: one image per row, in the order the effect scripts bind them, then an end row of format
// -1.
constexpr int kEffectImages = 18;
extern const TavTexEntry EffectTextureTable[kEffectImages + 1];
// SSOTHER: one image, then an end row of format -1.
extern const TavTexEntry BuiltInTextureTable[2];

// The built-in model objects: the ship's exhaust flame first, then the stage-clear scene's
// shadow and its eleven timer digits in the order 9, 0, 1, ..., 9 (so digit d is model
// kTimerDigitModel0 + d + 1 and one below 0 shows 9).
constexpr int kBuiltInModels = 13;
constexpr int kFlameModel = 0;
constexpr int kClearShadowModel = 1;
constexpr int kTimerDigitModel0 = 2;
constexpr int kTimerDigitModels = 11;
// The largest object image, in words (a multiple of 4, so that every image starts 16-aligned).
constexpr uint32_t kBuiltInModelWords = 448;
struct BuiltInModelImage {
  const uint32_t* words;
  uint32_t count;
};
extern const BuiltInModelImage BuiltInModelImages[kBuiltInModels];

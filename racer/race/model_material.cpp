/*
 * Rewrites the colour vectors of a model's primitive elements in place and passes a filter setting
 * on to its draw textures. The colour functions share one walk over parts and elements: they hand
 * it a test for the set kinds to touch and a function that edits one colour. Multiplying and
 * subtracting start from the stored values, so repeated calls compound.
 */
#include "racer/race/model_material.h"

#include <cstring>

#include "platform/core/kernel.h"

namespace {

constexpr float kFull = 128.0f;
constexpr int kDataCache = 0;

// max against 0 first, min against 128 second; a NaN becomes 0 by the first step.
float Clamp(float v) {
  v = v > 0.0f ? v : 0.0f;
  return v < kFull ? v : kFull;
}

// Bytes from one element to the next. Any other kind gives 0, which would edit the first element
// over and over, so an accept test must let through only kinds listed here.
uint32_t Stride(uint8_t kind) { return kind == 0 ? 64 : kind == 4 ? 80 : 0; }

// Calls f(colour) on the colour vector of every element of every part whose set is of a kind
// `accept` lets through.
template <typename Accept, typename F>
void EachColour(ModelInstance* model, Accept accept, F f) {
  if (model == nullptr) return;
  for (uint32_t i = 0; i < model->partCount; ++i) {
    RhmPrim* set = model->parts[i].primitives;
    if (set == nullptr || !accept(set->kind)) continue;
    const uint32_t stride = Stride(set->kind);
    for (int32_t e = 0; e < set->count; ++e) {
      float c[4];
      // The colour follows three 16-byte vectors in both kinds: element 2 of a kind-4 set has it
      // at 2 * 80 + 48 = 208.
      uint8_t* at = set->elements + size_t(e) * stride + 48;
      std::memcpy(c, at, sizeof c);
      f(c);
      std::memcpy(at, c, sizeof c);
    }
  }
}

bool KindZero(uint8_t kind) { return kind == 0; }
bool KindZeroOrFour(uint8_t kind) { return kind == 0 || kind == 4; }

}  // namespace

void Model_SetAlpha(ModelInstance* model, float alpha) {
  // Not below 128 (a NaN compares false) becomes 128.
  if (!(alpha < kFull)) alpha = kFull;
  if (alpha < 0.0f) alpha = 0.0f;
  EachColour(model, KindZero, [alpha](float* c) { c[3] = alpha; });
}

void Model_SetVertexColor(ModelInstance* model, const float* colour) {
  if (colour == nullptr) return;
  EachColour(model, KindZero, [colour](float* c) { std::memcpy(c, colour, 4 * sizeof(float)); });
}

void Model_MulVertexColor(ModelInstance* model, const float* factor) {
  if (factor == nullptr) return;
  EachColour(model, KindZeroOrFour, [factor](float* c) {
    for (int k = 0; k < 4; ++k) c[k] = Clamp(c[k] * factor[k]);
  });
  ee::FlushCache(kDataCache);
}

void Model_SubVertexColor(ModelInstance* model, const float* offset) {
  if (offset == nullptr) return;
  EachColour(model, KindZeroOrFour, [offset](float* c) {
    for (int k = 0; k < 4; ++k) c[k] = Clamp(c[k] - offset[k]);
  });
  ee::FlushCache(kDataCache);
}

void Model_TintVertexColor(ModelInstance* model, const float* offset, const float* factor) {
  // The order counts: colour 100 with factor 0.5 and offset 10 ends at 40, where subtracting first
  // would give 45.
  Model_MulVertexColor(model, factor);
  Model_SubVertexColor(model, offset);
}

int32_t Model_SetTextureFilter(ModelInstance* model, int32_t on) {
  int32_t result = 0;
  if (model == nullptr) return result;
  for (uint32_t i = 0; i < model->partCount; ++i) {
    RhmTexture* t = model->parts[i].drawTexture;
    if (t) result = RhmTex_SetFilter(t, on);
  }
  return result;
}

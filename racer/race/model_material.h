// Changes to every part of a model instance: vertex colours and alpha (on the graphics unit's
// scale, 128.0 full intensity and full opacity) and texture filtering.
//
// Parts share primitive sets with every clone of their model, so a colour change shows in all
// instances of that model. The colour of an element is its fourth vector (r, g, b, a).
// SetAlpha and SetVertexColor change kind-0 sets only; MulVertexColor and SubVertexColor kind-0
// and kind-4 sets; sets of other kinds are left as they are.
#pragma once

#include <cstdint>

#include "racer/race/model_layer.h"

// Alpha of every element: 128.0 for values not below 128.0 (NaN included), 0 for negatives.
void Model_SetAlpha(ModelInstance* model, float alpha);
// Every element's colour := colour (four floats), unclamped.
void Model_SetVertexColor(ModelInstance* model, const float* colour);
// Every element's colour x factor, component by component, clamped to 0..128.
void Model_MulVertexColor(ModelInstance* model, const float* factor);
// Every element's colour - offset, component by component, clamped to 0..128.
void Model_SubVertexColor(ModelInstance* model, const float* offset);
// MulVertexColor (factor), then SubVertexColor (offset).
void Model_TintVertexColor(ModelInstance* model, const float* offset, const float* factor);
// RhmTex_SetFilter on every part's draw texture; the last call's result, 0 when none has one.
int32_t Model_SetTextureFilter(ModelInstance* model, int32_t on);

// Primitive sets: an array of vertex records (elements) of one kind, the GS primitive type they
// form, their bounding box and a matrix palette that the owner fills.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_state.h"

constexpr int32_t kRhmPrimPaletteSlots = 64;
constexpr int32_t kRhmObjectPaletteMax = 32;  // palette matrices an object takes

struct RhmPrim {
  uint8_t* elements;   // count x element bytes, 128-byte aligned, owned by the set
  uint8_t kind;        // 0, 4, 5 or 6
  uint8_t primType;    // GS primitive type 0..6
  int32_t count;
  RhmVec4 bounds[8];   // corner i: x from max when bit 0, z when bit 1, y when bit 2
  RhmMatrix palette[kRhmPrimPaletteSlots];
  int32_t matrixCount;
};

// Per kind: element bytes, element quadwords, output quadwords per element, VU1 buffer base; 0
// bytes for a kind that does not exist.
struct RhmPrimKind {
  uint32_t elementBytes, elementQwords, outputQwords, base;
};
RhmPrimKind RhmPrim_Kind(uint8_t kind);
// Per primitive type: batch granularity and the overlap between batches.
uint32_t RhmPrim_Granularity(uint8_t type);
uint32_t RhmPrim_Overlap(uint8_t type);

// 0; 13 for a kind other than 0, 4, 5, 6 (tested first); 8 for a null out pointer or a bad type
// or a negative count; 5 out of memory (nothing stays allocated).
int32_t RhmPrim_Create(RhmPrim** out, uint8_t primType, uint8_t kind, int32_t count);
int32_t RhmPrim_Free(RhmPrim* set);
// The box from the elements' positions. 0; 13 for kinds other than 0 and 4; 8 for null.
int32_t RhmPrim_ComputeBounds(RhmPrim* set);
// Same as RhmPrim_ComputeBounds: the model layer calls it after filling a set.
int32_t RhmPrim_ResetBounds(RhmPrim* set);

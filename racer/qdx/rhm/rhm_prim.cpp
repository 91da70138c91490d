/*
 * Allocates primitive sets, computes their bounding boxes and holds the size tables from which
 * objects are built. RhmPrim_Create takes the element size from RhmPrim_Kind, and the object code
 * uses the same row to split VU1 memory and size its batches. The caller fills the zeroed elements
 * and then asks for the bounds.
 */
#include "racer/qdx/rhm/rhm_prim.h"

#include <algorithm>
#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_status.h"

// Element bytes must equal 16 times the element quadwords, since uploads step by bytes but count
// quadwords.
RhmPrimKind RhmPrim_Kind(uint8_t kind) {
  switch (kind) {
    case 0: return RhmPrimKind{64, 4, 3, 120};
    case 4: return RhmPrimKind{80, 5, 3, 140};
    case 5: return RhmPrimKind{32, 2, 5, 32};
    case 6: return RhmPrimKind{48, 3, 5, 32};
    default: return RhmPrimKind{0, 0, 0, 0};
  }
}

uint32_t RhmPrim_Granularity(uint8_t type) {
  static constexpr uint32_t kGranularity[7] = {4, 4, 3, 3, 4, 4, 1};
  return type < 7 ? kGranularity[type] : 1;
}

// Strips and fans share vertices across a batch seam: a triangle strip (type 4) repeats 2, a line
// strip or fan 1. Separate primitives repeat none.
uint32_t RhmPrim_Overlap(uint8_t type) {
  static constexpr uint32_t kOverlap[7] = {0, 0, 1, 0, 2, 1, 0};
  return type < 7 ? kOverlap[type] : 0;
}

int32_t RhmPrim_Create(RhmPrim** out, uint8_t primType, uint8_t kind, int32_t count) {
  const RhmPrimKind k = RhmPrim_Kind(kind);
  if (k.elementBytes == 0) return QDX_ERR_BAD_PRIM;
  if (!out || primType > 6 || count < 0) return QDX_ERR_BAD_ARG;
  auto* set = static_cast<RhmPrim*>(ee::Memalign(16, sizeof(RhmPrim)));
  if (!set) return QDX_ERR_NO_MEMORY;
  std::memset(set, 0, sizeof(RhmPrim));
  const size_t bytes = size_t(count) * k.elementBytes;
  if (bytes > 0xffffffffu - 128) {
    ee::Free(set);
    return QDX_ERR_NO_MEMORY;
  }
  // An empty set still gets 16 bytes, so elements is not null.
  set->elements = static_cast<uint8_t*>(ee::Memalign(128, bytes ? bytes : 16));
  if (!set->elements) {
    ee::Free(set);
    return QDX_ERR_NO_MEMORY;
  }
  std::memset(set->elements, 0, bytes);
  set->kind = kind;
  set->primType = primType;
  set->count = count;
  *out = set;
  return QDX_OK;
}

int32_t RhmPrim_Free(RhmPrim* set) {
  if (!set) return QDX_OK;
  ee::Free(set->elements);
  ee::Free(set);
  return QDX_OK;
}

int32_t RhmPrim_ComputeBounds(RhmPrim* set) {
  if (!set) return QDX_ERR_BAD_ARG;
  if (set->kind != 0 && set->kind != 4) return QDX_ERR_BAD_PRIM;
  constexpr float kBig = 3.4028235e38f;
  float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
  const uint32_t stride = RhmPrim_Kind(set->kind).elementBytes;
  for (int32_t i = 0; i < set->count; ++i) {
    float p[3];
    // The position is the first three floats of an element. With no elements the box stays
    // inverted, its minimum above its maximum.
    std::memcpy(p, set->elements + size_t(i) * stride, sizeof p);
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], p[c]);
      hi[c] = std::max(hi[c], p[c]);
    }
  }
  for (int i = 0; i < 8; ++i) {
    set->bounds[i] = RhmVec4{(i & 1) ? hi[0] : lo[0], (i & 4) ? hi[1] : lo[1],
                             (i & 2) ? hi[2] : lo[2], 1.0f};
  }
  return QDX_OK;
}

int32_t RhmPrim_ResetBounds(RhmPrim* set) { return RhmPrim_ComputeBounds(set); }

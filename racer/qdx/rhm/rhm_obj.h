// Drawable objects: a primitive set made drawable by VU1. Its object chain, built once at
// creation, uploads the object's constants and all its elements batch by batch into VU1 data
// memory and runs the loaded microprogram on them; a draw copies the current matrices into the
// staging block and calls the chain from the frame chain. The frame end copies staging over
// working before the chain runs.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_prim.h"

// Quadwords of the object blocks.
enum RhmObjQw : uint32_t {
  kRhmObjMatrices = 0,      // 0-7: local-world copy, normal matrix
  kRhmObjWorldScreen = 8,   // 8-11
  kRhmObjWorldView = 12,    // 12-15
  kRhmObjViewScreen = 16,   // 16-19
  kRhmObjEye = 20,
  kRhmObjClip = 21,
  kRhmObjDepth = 22,        // 1 / range, range start, PRIM flags
  kRhmObjTemplates = 23,    // 23, 24
  kRhmObjPrmode0 = 25,      // 25, 26: PRMODECONT = 0
  kRhmObjPrmode1 = 27,      // 27, 28: PRMODECONT = 1
  kRhmObjInput = 29,        // 29, 30
  kRhmObjParam = 43,        // program parameter quadword (callers write y, z, w)
  kRhmObjPalette = 44,      // 44-139: 32 entries of 3 quadwords
};

struct RhmObject {
  RhmPrim* set;  // not owned
  RhmQw working[kRhmObjectBlockQwords];
  RhmQw staging[kRhmObjectBlockQwords];
  uint32_t chain;         // object chain handle
  RhmObjectBlocks blocks;  // what the draw list holds: this object's two blocks
};

// 0; 8 for a null pointer; 5 out of memory; 10 when the chain cannot be built (object freed,
// out not written).
int32_t RhmObject_Create(RhmObject** out, RhmPrim* set);
// 0; 1 when the chain cannot be released (the object stays).
int32_t RhmObject_Free(RhmObject* object);
// 0; 11 when the chain call cannot be appended; 4 when the draw list is full (the call stands).
int32_t RhmObject_Draw(RhmObject* object);

// Used by the creation.
int32_t RhmObject_Build(RhmPrim* set, int32_t kick);
int32_t RhmObject_PutFirstElement(RhmPrim* set);
int32_t RhmObject_PutRange(RhmPrim* set, int32_t first, int32_t count, int32_t kick);
void RhmObject_MakeGifTag(RhmQw* tag, RhmQw* word, uint8_t primType, int32_t count, int32_t end);

// The library's batching state (valid while an object is being created).
struct RhmBatching {
  uint32_t inCursor, inRoom, outCursor, outRoom;
  uint32_t inCursor0, inRoom0, outCursor0, outRoom0;
};
extern RhmBatching RhmBatch;

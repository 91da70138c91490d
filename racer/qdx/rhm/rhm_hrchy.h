// Node hierarchies: the transform tree of one racer model instance.
//
// Every node has a local matrix (written by the key-frame animation or RhmHrchy_SetMatrix0), an
// offset matrix (RhmHrchy_SetMatrix1) and a base (rest) matrix (RhmHrchy_SetMatrix2), and a
// parent. An update computes, in node order,
//   world = local [x base, only while the node is not animated] x parent's world
//   draw  = offset x world
// with row-vector matrices (M x N applies M first). A parent that is not below its node (or
// outside the hierarchy) counts as no parent, so every update reads only this update's worlds.
//
// Node indices are signed bytes; an index outside 0 .. count - 1 is refused with status 8.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"

struct alignas(16) RhmHrchyNode {
  Mat4 local;        // identity at creation
  Mat4 offset;       // all zero at creation
  Mat4 base;         // all zero at creation
  Vec4 user;         // the model layer's own vector; zero at creation
  int8_t parent;     // -1 for a root
  int8_t slot;       // draw (bone) slot the model layer assigns; -1 none
  uint8_t tag;       // the model layer's shape byte; not interpreted here
  uint8_t animated;  // 1 once an animation drives the node: the base matrix no longer applies
  uint8_t spare[12];
};
static_assert(sizeof(RhmHrchyNode) == 224);

struct RhmHrchy {
  RhmHrchyNode* nodes;  // count nodes
  Mat4* draw;           // per node: offset x world after an update; identity at creation
  Mat4* world;          // per node; identity at creation
  int8_t count;         // at most 127 nodes
  uint8_t slotCount;    // draw slots the model layer assigned; copied with the hierarchy
};

// A new hierarchy of `count` (0..127) nodes: identity local, draw and world matrices, zero
// offset, base and user, parent and slot -1. 0, 5 when memory runs out, 8 for a bad count.
int32_t RhmHrchy_Create(RhmHrchy** out, int32_t count);
// A full copy of `source` (nodes with every field and flag, both matrix arrays, node count and
// slot count). 0, 5 when memory runs out, 8 without a source.
int32_t RhmHrchy_CreateFromData(RhmHrchy** out, const RhmHrchy* source);
// Frees the nodes, both matrix arrays and the record. 0.
int32_t RhmHrchy_Free(RhmHrchy* hierarchy);

// Copy `matrix` into the node's local (0), offset (1) or base (2) matrix. 0, or 8.
int32_t RhmHrchy_SetMatrix0(RhmHrchy* hierarchy, int8_t node, const Mat4* matrix);
int32_t RhmHrchy_SetMatrix1(RhmHrchy* hierarchy, int8_t node, const Mat4* matrix);
int32_t RhmHrchy_SetMatrix2(RhmHrchy* hierarchy, int8_t node, const Mat4* matrix);
// Note the order: the parent comes before the node. 0, or 8.
int32_t RhmHrchy_SetParent(RhmHrchy* hierarchy, int8_t parent, int8_t node);
int32_t RhmHrchy_SetSlot(RhmHrchy* hierarchy, int8_t node, int8_t slot);
int32_t RhmHrchy_SetTag(RhmHrchy* hierarchy, int8_t node, uint8_t tag);

// Recomputes every node's world and draw matrix. 0.
int32_t RhmHrchy_Update(RhmHrchy* hierarchy);

// Copy out the node's draw matrix (offset x world) or its world matrix. 0, or 8.
int32_t RhmHrchy_GetMatrix(const RhmHrchy* hierarchy, int8_t node, Mat4* out);
int32_t RhmHrchy_GetWorldMatrix(const RhmHrchy* hierarchy, int8_t node, Mat4* out);

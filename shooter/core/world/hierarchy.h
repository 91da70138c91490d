// Model hierarchies: trees of model objects loaded from hierarchy files (H_*.BIN). A file is a
// set of HierarchyNode records with the root at offset 0; its offsets are turned into pointers
// once (RelocateHierarchy), its models prepared once (PrepareHierarchy). Each frame the owner
// poses the tree from a motion player (AnimateHierarchy), which stores a world matrix in every
// node, and draws it (DrawHierarchy) any number of times.
//
// Vertex links: a node with a link count copies transformed vertices and normals of another
// node's model (its link source, which the owner sets) into its own model before it is drawn,
// so that neighbouring parts stay joined.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/memory.h"
#include "shooter/core/world/motion.h"
#include "shooter/tav/nlmat.h"

constexpr int kHierarchyLinks = 32;
// A walk of more nodes than this is taken for a damaged file (a cycle) and stopped.
constexpr int kHierarchyMaxNodes = 1024;

struct HierarchyNode {
  uint32_t draw;                       // 0x000 the model is drawn only when not 0
  ee::Ptr<uint8_t> model;              // 0x004 offset into the model block; a pointer after relocation
  float rest[3];                       // 0x008 rest translation against the parent
  uint8_t unread0[24];                 // 0x014
  ee::Ptr<HierarchyNode> child;        // 0x02c offset, 0 = none; a pointer after relocation
  ee::Ptr<HierarchyNode> sibling;      // 0x030
  uint32_t unread1;                    // 0x034
  ee::Ptr<HierarchyNode> linkSource;   // 0x038 set by the owner (relocation leaves it)
  int32_t linkCount;                   // 0x03c 0..32
  uint32_t linkSourceVertex[kHierarchyLinks];  // 0x040 offsets into the source node's model
  uint32_t linkDestVertex[kHierarchyLinks];    // 0x0c0 offsets into this node's model
  TavMatrix world;                     // 0x140 written by posing, read by drawing
  uint32_t linkSourceNormal[kHierarchyLinks];  // 0x180
  uint32_t linkDestNormal[kHierarchyLinks];    // 0x200
};
static_assert(sizeof(HierarchyNode) == 0x280);
static_assert(offsetof(HierarchyNode, child) == 0x2c);
static_assert(offsetof(HierarchyNode, linkCount) == 0x3c);
static_assert(offsetof(HierarchyNode, world) == 0x140);
static_assert(offsetof(HierarchyNode, linkDestNormal) == 0x200);

// node.model += model base; a non-zero child or sibling += file base; then the child and the
// sibling the same way (child first). The usual call is RelocateHierarchy(h, h, size, models, modelSize, path).
// Every node reached must lie whole inside the file block (`file`, `fileSize` bytes) and every
// model offset inside the model block (`modelSize` bytes); a damaged offset stops the program
// with a message naming the file (`name`).
void RelocateHierarchy(HierarchyNode* node, const void* fileBase, uint32_t fileSize,
                       const void* modelBase, uint32_t modelSize, const char* name);
// nlObjPrepare (model, GS address, texture table, 0, -1) for every node: node, child, sibling.
void PrepareHierarchy(HierarchyNode* node, uint32_t gsAddress, const void* textureTable);
// Unless the player's skip flag is set: MarkMotionWrap, PoseHierarchy, clear end reached,
// AdvanceMotion.
void AnimateHierarchy(MotionPlayer* player, HierarchyNode* root);
// Stores a world matrix in every node from the player's current frame, under the current matrix.
void PoseHierarchy(MotionPlayer* player, HierarchyNode* root);
// Draws the tree from the world matrices of the last pose, applying vertex links first.
void DrawHierarchy(HierarchyNode* node);
// The vertex links of one node: each linked source vertex (three floats) of the link source's
// model, carried through the source's world matrix and back through the inverse of this node's,
// is written into this node's model with bit 0 of its first word set, and each linked normal
// (packed) is turned the same way. The link count is taken as 0..32. Nothing happens without a
// link source or a model on either side. The current matrix is left as it was.
void ApplyVertexLinks(HierarchyNode* node);

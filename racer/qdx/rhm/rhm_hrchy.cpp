/*
 * Keeps a tree of node matrices in flat arrays and derives world and draw matrices from it. The
 * record and its arrays are allocated together, the setters store into one node after an index
 * check, and RhmHrchy_Update does the products in two passes in index order. The getters return
 * what the last update left, so a changed node shows only after another update.
 */
#include "racer/qdx/rhm/rhm_hrchy.h"

#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_status.h"

namespace {

bool ValidNode(const RhmHrchy* h, int8_t node) { return h != nullptr && node >= 0 && node < h->count; }

void FreeParts(RhmHrchy* h) {
  ee::Free(h->nodes);
  ee::Free(h->draw);
  ee::Free(h->world);
  ee::Free(h);
}

// The record with its three arrays allocated (contents unset); null when memory runs out.
RhmHrchy* Allocate(int32_t count) {
  // Zeroed memory supplies the fields that RhmHrchy_Create does not set, such as offset, base and
  // animated, and keeps the array pointers null until each is allocated.
  auto* h = static_cast<RhmHrchy*>(ee::Calloc(1, sizeof(RhmHrchy)));
  if (h == nullptr) return nullptr;
  h->count = int8_t(count);
  if (count > 0) {
    h->nodes = static_cast<RhmHrchyNode*>(ee::Calloc(size_t(count), sizeof(RhmHrchyNode)));
    h->draw = static_cast<Mat4*>(ee::Calloc(size_t(count), sizeof(Mat4)));
    h->world = static_cast<Mat4*>(ee::Calloc(size_t(count), sizeof(Mat4)));
    // One failed array gives up the whole record, so the caller gets a complete hierarchy or null.
    if (h->nodes == nullptr || h->draw == nullptr || h->world == nullptr) {
      FreeParts(h);
      return nullptr;
    }
  }
  return h;
}

int32_t SetMatrix(RhmHrchy* h, int8_t node, const Mat4* matrix, Mat4 RhmHrchyNode::*which) {
  if (!ValidNode(h, node) || matrix == nullptr) return QDX_ERR_BAD_ARG;
  Mat4_Copy(h->nodes[node].*which, *matrix);
  return QDX_OK;
}

int32_t GetMatrix(const RhmHrchy* h, int8_t node, Mat4* out, Mat4* RhmHrchy::*which) {
  if (!ValidNode(h, node) || out == nullptr) return QDX_ERR_BAD_ARG;
  Mat4_Copy(*out, (h->*which)[node]);
  return QDX_OK;
}

}  // namespace

int32_t RhmHrchy_Create(RhmHrchy** out, int32_t count) {
  if (out == nullptr) return QDX_ERR_BAD_ARG;
  *out = nullptr;
  // The count is stored in a signed byte, hence the limit of 127. A count of 0 is accepted and
  // leaves the arrays null.
  if (count < 0 || count > 127) return QDX_ERR_BAD_ARG;
  RhmHrchy* h = Allocate(count);
  if (h == nullptr) return QDX_ERR_NO_MEMORY;
  for (int32_t i = 0; i < count; ++i) {
    RhmHrchyNode& n = h->nodes[i];
    // Offset and base stay zero here. Until they are set, an update gives a zero draw matrix, and
    // a node that is not animated gets a zero world matrix as well.
    Mat4_Identity(n.local);
    n.parent = -1;
    n.slot = -1;
    Mat4_Identity(h->draw[i]);
    Mat4_Identity(h->world[i]);
  }
  *out = h;
  return QDX_OK;
}

int32_t RhmHrchy_CreateFromData(RhmHrchy** out, const RhmHrchy* source) {
  if (out == nullptr) return QDX_ERR_BAD_ARG;
  *out = nullptr;
  if (source == nullptr || source->count < 0) return QDX_ERR_BAD_ARG;
  RhmHrchy* h = Allocate(source->count);
  if (h == nullptr) return QDX_ERR_NO_MEMORY;
  const size_t n = size_t(source->count);
  // An empty source may have null arrays, which memcpy must not be given even for zero bytes.
  if (n > 0) {
    std::memcpy(h->nodes, source->nodes, n * sizeof(RhmHrchyNode));
    std::memcpy(h->draw, source->draw, n * sizeof(Mat4));
    std::memcpy(h->world, source->world, n * sizeof(Mat4));
  }
  h->slotCount = source->slotCount;
  *out = h;
  return QDX_OK;
}

int32_t RhmHrchy_Free(RhmHrchy* hierarchy) {
  if (hierarchy != nullptr) FreeParts(hierarchy);
  return QDX_OK;
}

int32_t RhmHrchy_SetMatrix0(RhmHrchy* hierarchy, int8_t node, const Mat4* matrix) {
  return SetMatrix(hierarchy, node, matrix, &RhmHrchyNode::local);
}

int32_t RhmHrchy_SetMatrix1(RhmHrchy* hierarchy, int8_t node, const Mat4* matrix) {
  return SetMatrix(hierarchy, node, matrix, &RhmHrchyNode::offset);
}

int32_t RhmHrchy_SetMatrix2(RhmHrchy* hierarchy, int8_t node, const Mat4* matrix) {
  return SetMatrix(hierarchy, node, matrix, &RhmHrchyNode::base);
}

int32_t RhmHrchy_SetParent(RhmHrchy* hierarchy, int8_t parent, int8_t node) {
  if (!ValidNode(hierarchy, node)) return QDX_ERR_BAD_ARG;
  // The parent is stored unchecked. RhmHrchy_Update ignores one that is negative or not below the
  // node, so parents need lower indices than their children.
  hierarchy->nodes[node].parent = parent;
  return QDX_OK;
}

int32_t RhmHrchy_SetSlot(RhmHrchy* hierarchy, int8_t node, int8_t slot) {
  if (!ValidNode(hierarchy, node)) return QDX_ERR_BAD_ARG;
  hierarchy->nodes[node].slot = slot;
  return QDX_OK;
}

int32_t RhmHrchy_SetTag(RhmHrchy* hierarchy, int8_t node, uint8_t tag) {
  if (!ValidNode(hierarchy, node)) return QDX_ERR_BAD_ARG;
  hierarchy->nodes[node].tag = tag;
  return QDX_OK;
}

int32_t RhmHrchy_Update(RhmHrchy* hierarchy) {
  if (hierarchy == nullptr) return QDX_OK;
  const int32_t count = hierarchy->count;
  // First pass: local [x base] x parent's world, kept in the draw entries for now.
  for (int32_t i = 0; i < count; ++i) {
    const RhmHrchyNode& n = hierarchy->nodes[i];
    // Vu0_MulMatrix takes the right-hand factor before the left one. With node 1 under root 0 and
    // neither animated, node 1 ends as local1 x base1 x (local0 x base0).
    Mat4 m = n.local;
    if (n.animated == 0) Vu0_MulMatrix(m, n.base, m);
    // Only a parent already computed in this pass contributes.
    if (n.parent >= 0 && n.parent < i) Vu0_MulMatrix(m, hierarchy->draw[n.parent], m);
    hierarchy->draw[i] = m;
  }
  // Second pass: world = that product, draw = offset x world.
  for (int32_t i = 0; i < count; ++i) {
    // The product must be saved to world before draw is overwritten. This needs its own pass
    // because children read their parent's draw entry in the first one; applying the offset there
    // would pass it down to them.
    hierarchy->world[i] = hierarchy->draw[i];
    Vu0_MulMatrix(hierarchy->draw[i], hierarchy->world[i], hierarchy->nodes[i].offset);
  }
  return QDX_OK;
}

int32_t RhmHrchy_GetMatrix(const RhmHrchy* hierarchy, int8_t node, Mat4* out) {
  return GetMatrix(hierarchy, node, out, &RhmHrchy::draw);
}

int32_t RhmHrchy_GetWorldMatrix(const RhmHrchy* hierarchy, int8_t node, Mat4* out) {
  return GetMatrix(hierarchy, node, out, &RhmHrchy::world);
}

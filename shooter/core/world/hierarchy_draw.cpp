// Preparing and drawing hierarchies: the render library's object calls on every node.
#include "platform/core/kernel.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"

namespace {

// The budget is a reference shared by the whole recursion; when it runs out, the remaining nodes
// are skipped without a message.
void Prepare(HierarchyNode* node, uint32_t gsAddress, const TavTexEntry* table, int& budget) {
  for (; node && budget-- > 0; node = node->sibling.get()) {
    if (node->model) nlObjPrepare(node->model.get(), gsAddress, table, nullptr, -1);
    Prepare(node->child.get(), gsAddress, table, budget);
  }
}

void Draw(HierarchyNode* node, int& budget) {
  for (; node && budget-- > 0; node = node->sibling.get()) {
    if (node->linkCount != 0) ee::FlushCache(0);
    // The stored matrix already includes the parents, so nothing is pushed, and the last node's
    // matrix stays current afterwards. A node with draw 0 still has its children drawn.
    nlMatSet(&node->world);
    if (node->draw) {
      ApplyVertexLinks(node);
      // The links have just written vertices through the data cache; they must reach memory before
      // the drawing hardware reads the model.
      if (node->linkCount != 0) ee::FlushCache(0);
      if (node->model) nlObjPutAuto(node->model.get());
    }
    Draw(node->child.get(), budget);
  }
}

}  // namespace

void PrepareHierarchy(HierarchyNode* node, uint32_t gsAddress, const void* textureTable) {
  int budget = kHierarchyMaxNodes;
  Prepare(node, gsAddress, static_cast<const TavTexEntry*>(textureTable), budget);
}

void DrawHierarchy(HierarchyNode* node) {
  int budget = kHierarchyMaxNodes;
  Draw(node, budget);
}

/*
 * Prepares a loaded model tree, poses it from a motion and joins neighbouring parts.
 * RelocateHierarchy has to run first and once, because the other walks follow child and sibling as
 * pointers. AnimateHierarchy poses the tree and then advances the player; posing picks two key
 * records, blends them node by node and leaves a matrix in each node's world. ApplyVertexLinks
 * reads those matrices, so both nodes of a link must have been posed before it runs. The tree
 * walks recurse into children, loop over siblings and share one node budget.
 */
#include "shooter/core/world/hierarchy.h"

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/kernel.h"
#include "shooter/tav/nlobject.h"

namespace {

// Counts the nodes of one walk; past kHierarchyMaxNodes the walk is taken for a cycle in a
// damaged file and stops (with one message).
struct NodeBudget {
  const char* routine;
  int left = kHierarchyMaxNodes;
  // The budget is passed by reference through the recursion, so it limits the whole tree and not
  // one branch. The first refusal prints and sets left to -1, which keeps later refusals silent
  // while the recursion unwinds.
  bool Take() {
    if (left > 0) {
      --left;
      return true;
    }
    if (left == 0) {
      platform::Printf("%s: more than %d nodes, the hierarchy is damaged\n", routine,
                       kHierarchyMaxNodes);
      left = -1;
    }
    return false;
  }
};

// The blocks a hierarchy file is relocated against.
struct RelocationBlocks {
  uint32_t file, fileSize, models, modelSize;
  const char* name;
};

// Halts unless a node at file offset `offset` lies whole inside the file.
void CheckNode(const RelocationBlocks& b, uint32_t offset) {
  // The sum is made in 64 bits because an offset near 0xffffffff would wrap to a small number in
  // 32 and pass. A node takes 0x280 bytes, so in a file of 0x500 bytes the last accepted offset is
  // 0x280.
  if (uint64_t(offset) + sizeof(HierarchyNode) <= b.fileSize) return;
  platform::Halt("RelocateHierarchy: %s: a node at offset %08x lies outside the file (%u bytes)\n",
                 b.name, offset, b.fileSize);
}

void Relocate(HierarchyNode* node, const RelocationBlocks& b, NodeBudget& budget) {
  for (; node && budget.Take(); node = node->sibling.get()) {
    const uint32_t model = node->model.addr();
    // Has to precede the next check: it keeps the model's header inside the block and stops
    // modelSize - model from going below zero.
    if (uint64_t(model) + kTavObjTags > b.modelSize)
      platform::Halt("RelocateHierarchy: %s: model offset %08x lies outside the models (%u bytes)\n",
                     b.name, model, b.modelSize);
    if (const char* fault = nlObjFault(ee::Ptr<uint8_t>(model + b.models).get(), b.modelSize - model))
      platform::Halt("RelocateHierarchy: %s: the model at offset %08x is damaged: %s\n", b.name,
                     model, fault);
    // Model offset 0 is the first model of the block and not a missing one, so the base is added
    // without a test. For child and sibling below, 0 does mean none and must stay 0.
    node->model = ee::Ptr<uint8_t>(model + b.models);
    if (node->child) {
      CheckNode(b, node->child.addr());
      node->child = ee::Ptr<HierarchyNode>(node->child.addr() + b.file);
    }
    if (node->sibling) {
      CheckNode(b, node->sibling.addr());
      node->sibling = ee::Ptr<HierarchyNode>(node->sibling.addr() + b.file);
    }
    // Both links are already pointers here, since the recursion and the loop step follow them
    // directly. A second relocation of the same tree would add the bases twice.
    Relocate(node->child.get(), b, budget);
  }
}

// The two key sets a pose interpolates between, and where the node counter stands.
struct PoseKeys {
  uint32_t a, b;          // key records of the two frames (emulated addresses)
  uint32_t transA, transB;  // root translations, 0 for none
  int32_t nodes;
  float t;
  // Numbers the nodes in walk order: parent, its children, then its sibling. Key records have to
  // be stored in that same order.
  int counter;
};

int Key(uint32_t set, int k, int axis) {
  // A node's record is three 16-bit angles, x, y and z, in 6 bytes. Node 2's y angle is therefore
  // at byte 14 of the set.
  return ee::Load<int16_t>(set + uint32_t(k) * 6 + uint32_t(axis) * 2);
}

void PoseNode(HierarchyNode* node, PoseKeys& keys, NodeBudget& budget) {
  for (; node && budget.Take(); node = node->sibling.get()) {
    nlMatPush(nullptr);
    // Only the first node visited takes its translation from the motion; its siblings and all
    // nodes below it use their rest translation. With a at 10, b at 20 and t at 0.25 the result is
    // 12.5.
    if (keys.counter == 0 && keys.transA) {
      float p[3];
      for (int i = 0; i < 3; ++i) {
        float a = ee::Load<float>(keys.transA + 4 * uint32_t(i));
        float b = ee::Load<float>(keys.transB + 4 * uint32_t(i));
        p[i] = a + (b - a) * keys.t;
      }
      nlMatTranslate(p[0], p[1], p[2]);
    } else {
      nlMatTranslate(node->rest[0], node->rest[1], node->rest[2]);
    }
    // A tree with more nodes than the motion has keys keeps the extra nodes at rest.
    int k = keys.counter;
    if (k < keys.nodes) {
      // The order Z, Y, X matters because rotations do not commute; PoseHierarchy turns the root
      // in the same order.
      nlMatRotZ(LerpAngle16(Key(keys.a, k, 2), Key(keys.b, k, 2), keys.t));
      nlMatRotY(LerpAngle16(Key(keys.a, k, 1), Key(keys.b, k, 1), keys.t));
      nlMatRotX(LerpAngle16(Key(keys.a, k, 0), Key(keys.b, k, 0), keys.t));
    }
    // Stored before the children are visited, while the current matrix is this node's own. The
    // push and pop around the visit let children build on it and give the next sibling the
    // parent's matrix again.
    nlMatGet(&node->world);
    ++keys.counter;
    PoseNode(node->child.get(), keys, budget);
    nlMatPop(1);
  }
}

}  // namespace

void RelocateHierarchy(HierarchyNode* node, const void* fileBase, uint32_t fileSize,
                       const void* modelBase, uint32_t modelSize, const char* name) {
  NodeBudget budget{"RelocateHierarchy"};
  const RelocationBlocks blocks{ee::AddrOf(fileBase), fileSize, ee::AddrOf(modelBase), modelSize, name};
  // The subtraction is unsigned, so a root below the file's start gives a huge offset and also
  // halts.
  if (node) CheckNode(blocks, ee::AddrOf(node) - blocks.file);
  Relocate(node, blocks, budget);
}

void PoseHierarchy(MotionPlayer* player, HierarchyNode* root) {
  if (!player || !root || !player->keys || player->frameCount <= 0) return;
  int32_t count = player->frameCount;
  int32_t nodes = player->nodesPerFrame;
  int i = int(player->frame);
  if (i < 0) i = 0;
  if (i > count - 1) i = count - 1;
  PoseKeys keys{};
  keys.nodes = nodes;
  // Frame 3.25 gives i = 3 and t = 0.25, a quarter of the way from record 3 to the next one. With
  // 20 nodes the stride is 120 bytes, so record 3 starts at byte 360.
  keys.t = player->frame - float(i);
  uint32_t stride = uint32_t(nodes) * 6;
  uint32_t base = player->keys.addr();
  keys.a = base + uint32_t(i) * stride;
  bool backwards = (player->flags & kMotionBackwards) != 0;
  // Towards frame 0 on a wrap forwards, from the last frame backwards, and whenever there is no
  // next frame.
  bool toFirst = backwards ? i == count - 1 : (player->flags & kMotionWrap) != 0;
  if (i + 1 >= count) toFirst = true;
  // With a single frame both records are frame 0, and the pose does not change with t.
  keys.b = toFirst ? base : keys.a + stride;
  if (player->translations && !(player->flags & kMotionNoTranslation)) {
    uint32_t t0 = player->translations.addr();
    // One translation is three floats, 12 bytes. Without translations transA stays 0, which sends
    // PoseNode to the root's rest translation.
    keys.transA = t0 + uint32_t(i) * 12;
    keys.transB = toFirst ? t0 : keys.transA + 12;
  }
  // The player's root placement is applied on top of the caller's current matrix, which the final
  // pop brings back.
  nlMatPush(nullptr);
  nlMatTranslate(player->rootPosition[0], player->rootPosition[1], player->rootPosition[2]);
  nlMatRotZ(player->rootRotation[2]);
  nlMatRotY(player->rootRotation[1]);
  nlMatRotX(player->rootRotation[0]);
  NodeBudget budget{"PoseHierarchy"};
  PoseNode(root, keys, budget);
  nlMatPop(1);
}

void AnimateHierarchy(MotionPlayer* player, HierarchyNode* root) {
  if (!player || (player->flags & kMotionSkip)) return;
  // The wrap mark comes first because PoseHierarchy reads that flag to choose the second record.
  // The pose shows the frame before the advance. The end flag is cleared in between, so if it is
  // set on return, this advance set it.
  MarkMotionWrap(player);
  PoseHierarchy(player, root);
  player->flags &= ~uint32_t(kMotionEnd);
  AdvanceMotion(player);
}

void ApplyVertexLinks(HierarchyNode* node) {
  int count = node->linkCount;
  if (count > kHierarchyLinks) count = kHierarchyLinks;
  HierarchyNode* source = node->linkSource.get();
  if (count <= 0 || !source || !node->model || !source->model) return;
  TavMatrix saved;
  nlMatGet(&saved);
  // Drawing multiplies the node's vertices by its world matrix. Passing a source vertex through
  // the source's world matrix and this inverse cancels that, so it is drawn exactly where the
  // source part has it.
  TavMatrix inverse = node->world;
  // A result of 0 is taken as having no inverse: the links are skipped and the model keeps its
  // present vertices.
  if (nlMatInverse(&inverse) == 0.0f) {
    nlMatSet(&saved);
    return;
  }
  nlMatSet(&inverse);
  nlMatMul(&source->world);  // current := source world x inverse(node world)
  uint32_t from = source->model.addr(), to = node->model.addr();
  // The offsets come from the file: each must reach inside its model (whose size the
  // relocation checked against the model block).
  auto sizeOf = [](uint32_t model) -> uint64_t {
    // A model without the expected magic counts as 0 bytes, so any link to it fails the range
    // check below.
    return ee::Load<uint32_t>(model) == kTavObjMagic ? ee::Load<uint32_t>(model + kTavObjSize) : 0;
  };
  const uint64_t fromSize = sizeOf(from), toSize = sizeOf(to);
  // All links are checked before the first write. A vertex needs 12 bytes and a packed normal 4:
  // in a model of 1012 bytes a vertex at offset 1000 just fits.
  for (int i = 0; i < count; ++i) {
    if (uint64_t(node->linkSourceVertex[i]) + 12 > fromSize ||
        uint64_t(node->linkSourceNormal[i]) + 4 > fromSize ||
        uint64_t(node->linkDestVertex[i]) + 12 > toSize ||
        uint64_t(node->linkDestNormal[i]) + 4 > toSize)
      platform::Halt("ApplyVertexLinks: link %d reaches outside its models (%u and %u bytes)\n",
                     i, uint32_t(fromSize), uint32_t(toSize));
  }
  for (int i = 0; i < count; ++i) {
    uint32_t src = from + node->linkSourceVertex[i];
    uint32_t dst = to + node->linkDestVertex[i];
    float p[3] = {ee::Load<float>(src), ee::Load<float>(src + 4), ee::Load<float>(src + 8)};
    float q[3];
    nlMatApply(p, q);
    for (int k = 0; k < 3; ++k) ee::Store<float>(dst + 4 * uint32_t(k), q[k]);
    // Must follow the stores, which would overwrite the bit. It is the lowest mantissa bit of x,
    // so the position changes by one smallest step at most.
    ee::Store<uint32_t>(dst, ee::Load<uint32_t>(dst) | 1u);
    float n[3], m[3];
    UnpackNormal(ee::Load<uint32_t>(from + node->linkSourceNormal[i]), n);
    nlMatApplyDir(n, m);
    ee::Store<uint32_t>(to + node->linkDestNormal[i], PackNormal(m[0], m[1], m[2]));
  }
  nlMatSet(&saved);
}

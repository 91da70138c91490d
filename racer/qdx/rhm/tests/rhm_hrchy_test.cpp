/*
 * Tests node hierarchies by setting each node's matrices and parent, running an update and
 * comparing the stored results with products worked out by hand. With row vectors, world is local
 * x base x the parent's world, and draw is offset x world. RhmHrchy_SetMatrix0, 1 and 2 set local,
 * offset and base in that order. RhmHrchy_SetParent takes the parent first, then the node.
 * Hierarchies that a test adds to the fixture's list are freed after it.
 */
#include "racer/qdx/rhm/rhm_hrchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_status.h"

namespace {

Mat4 Identity() {
  Mat4 m;
  Mat4_Identity(m);
  return m;
}

// Row vectors keep the translation in the last row, so in A x B the movement of A comes first.
Mat4 Translation(float x, float y, float z) {
  Mat4 m = Identity();
  m.row[3] = {x, y, z, 1};
  return m;
}

// A quarter turn about y: x goes to -z, z goes to x (row vectors).
Mat4 QuarterTurnY() {
  Mat4 m = Identity();
  m.row[0] = {0, 0, -1, 0};
  m.row[2] = {1, 0, 0, 0};
  return m;
}

// The tolerance is absolute, which suits the small values used here.
void ExpectMat(const Mat4& got, const Mat4& want) {
  for (int r = 0; r < 4; ++r) {
    EXPECT_NEAR(got.row[r].x, want.row[r].x, 1e-5f) << "row " << r;
    EXPECT_NEAR(got.row[r].y, want.row[r].y, 1e-5f) << "row " << r;
    EXPECT_NEAR(got.row[r].z, want.row[r].z, 1e-5f) << "row " << r;
    EXPECT_NEAR(got.row[r].w, want.row[r].w, 1e-5f) << "row " << r;
  }
}

class HrchyTest : public ::testing::Test {
 protected:
  void SetUp() override { ee::ResetMemory(); }
  void TearDown() override {
    for (RhmHrchy* h : made_) RhmHrchy_Free(h);
  }
  // The fixture owns the result, so a test must not free it itself.
  RhmHrchy* Make(int32_t count) {
    RhmHrchy* h = nullptr;
    EXPECT_EQ(RhmHrchy_Create(&h, count), QDX_OK);
    made_.push_back(h);
    return h;
  }
  // Reads the stored matrix without updating, so a test that changes an input calls
  // RhmHrchy_Update first.
  static Mat4 World(const RhmHrchy* h, int8_t node) {
    Mat4 m;
    EXPECT_EQ(RhmHrchy_GetWorldMatrix(h, node, &m), QDX_OK);
    return m;
  }
  static Mat4 Draw(const RhmHrchy* h, int8_t node) {
    Mat4 m;
    EXPECT_EQ(RhmHrchy_GetMatrix(h, node, &m), QDX_OK);
    return m;
  }
  std::vector<RhmHrchy*> made_;
};

TEST_F(HrchyTest, CreationState) {
  RhmHrchy* h = Make(3);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_EQ(h->slotCount, 0);
  const Mat4 zero = {};
  for (int8_t i = 0; i < 3; ++i) {
    const RhmHrchyNode& n = h->nodes[i];
    ExpectMat(n.local, Identity());
    ExpectMat(n.offset, zero);
    ExpectMat(n.base, zero);
    EXPECT_EQ(n.parent, -1);
    EXPECT_EQ(n.slot, -1);
    EXPECT_EQ(n.tag, 0);
    EXPECT_EQ(n.animated, 0);
    // World and draw start as identity although base and offset are zero: creation does not derive
    // them from the inputs.
    ExpectMat(World(h, i), Identity());
    ExpectMat(Draw(h, i), Identity());
  }
  // Updated before any base matrix is set: local x zero base gives zero matrices.
  RhmHrchy_Update(h);
  ExpectMat(World(h, 1), zero);
  ExpectMat(Draw(h, 1), zero);
}

TEST_F(HrchyTest, WorldAndDrawMatricesOfAChain) {
  RhmHrchy* h = Make(3);
  const Mat4 id = Identity();
  const Mat4 t123 = Translation(1, 2, 3);
  const Mat4 up = Translation(0, 1, 0);
  // Root: base T(1,2,3), offset identity.
  RhmHrchy_SetMatrix2(h, 0, &t123);
  // An offset starts as zero, so without this call the draw matrix would be zero whatever the
  // world matrix is.
  RhmHrchy_SetMatrix1(h, 0, &id);
  // Child of the root: base T(0,1,0).
  RhmHrchy_SetParent(h, 0, 1);
  RhmHrchy_SetMatrix2(h, 1, &up);
  RhmHrchy_SetMatrix1(h, 1, &id);
  // Grandchild: local a quarter turn, base identity, offset a translation by (5,0,0).
  const Mat4 turn = QuarterTurnY();
  const Mat4 off = Translation(5, 0, 0);
  RhmHrchy_SetParent(h, 1, 2);
  RhmHrchy_SetMatrix0(h, 2, &turn);
  RhmHrchy_SetMatrix2(h, 2, &id);
  RhmHrchy_SetMatrix1(h, 2, &off);
  EXPECT_EQ(RhmHrchy_Update(h), QDX_OK);

  ExpectMat(World(h, 0), t123);
  ExpectMat(Draw(h, 0), t123);
  ExpectMat(World(h, 1), Translation(1, 3, 3));
  // Grandchild world: the turn, then the parent's translation (1,3,3).
  Mat4 want = turn;
  // In the opposite order the parent's translation would itself be turned, giving (3,3,-1).
  want.row[3] = {1, 3, 3, 1};
  ExpectMat(World(h, 2), want);
  // Draw = offset x world: the offset (5,0,0) is turned to (0,0,-5), then moved.
  Mat4 draw = want;
  // In z this is 3 - 5 = -2. World x offset would give (6,3,3) instead, so the order shows.
  draw.row[3] = {1, 3, -2, 1};
  ExpectMat(Draw(h, 2), draw);
}

TEST_F(HrchyTest, AnimatedNodeDropsItsBaseMatrix) {
  RhmHrchy* h = Make(2);
  const Mat4 t123 = Translation(1, 2, 3);
  const Mat4 base = Translation(100, 0, 0);
  const Mat4 local = Translation(0, 0, 7);
  const Mat4 id = Identity();
  RhmHrchy_SetMatrix2(h, 0, &t123);
  RhmHrchy_SetParent(h, 0, 1);
  RhmHrchy_SetMatrix0(h, 1, &local);
  RhmHrchy_SetMatrix2(h, 1, &base);
  RhmHrchy_SetMatrix1(h, 1, &id);
  RhmHrchy_Update(h);
  // x is 100 + 1, z is 7 + 3.
  ExpectMat(World(h, 1), Translation(101, 2, 10));
  h->nodes[1].animated = 1;
  RhmHrchy_Update(h);
  // Only the base's 100 is gone; the local 7 and the parent's (1,2,3) still count.
  ExpectMat(World(h, 1), Translation(1, 2, 10));
}

TEST_F(HrchyTest, ParentNotBelowItsNodeCountsAsRoot) {
  RhmHrchy* h = Make(3);
  const Mat4 id = Identity();
  for (int8_t i = 0; i < 3; ++i) {
    const Mat4 t = Translation(float(i + 1), 0, 0);
    RhmHrchy_SetMatrix2(h, i, &t);
    RhmHrchy_SetMatrix1(h, i, &id);
  }
  RhmHrchy_SetParent(h, 2, 0);   // a later node
  RhmHrchy_SetParent(h, 1, 1);   // itself
  RhmHrchy_SetParent(h, 99, 2);  // outside the hierarchy
  RhmHrchy_Update(h);
  // One update could hide a mistake, since node 2's world is still identity when node 0 is worked
  // out. By the second it holds x = 3, and node 0 would land at 1 + 3 = 4 if it used that parent.
  RhmHrchy_Update(h);  // a second update must not pick up the first one's results
  for (int8_t i = 0; i < 3; ++i) ExpectMat(World(h, i), Translation(float(i + 1), 0, 0));
}

TEST_F(HrchyTest, CopyKeepsEveryFieldAndIsIndependent) {
  RhmHrchy* h = Make(2);
  const Mat4 t = Translation(4, 5, 6);
  RhmHrchy_SetMatrix2(h, 0, &t);
  RhmHrchy_SetParent(h, 0, 1);
  RhmHrchy_SetSlot(h, 1, 7);
  RhmHrchy_SetTag(h, 1, 0xAB);
  h->nodes[1].animated = 1;
  h->nodes[0].user = {1, 2, 3, 4};
  h->slotCount = 5;
  // Gives the copy results that differ from a new hierarchy's identity. Node 1 is animated, so its
  // unset zero base is left out and its world is T(4,5,6); node 0's draw is zero because its
  // offset was never set.
  RhmHrchy_Update(h);

  RhmHrchy* copy = nullptr;
  ASSERT_EQ(RhmHrchy_CreateFromData(&copy, h), QDX_OK);
  // The copy has its own node array and needs its own free.
  made_.push_back(copy);
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(copy->slotCount, 5);
  EXPECT_EQ(copy->nodes[1].parent, 0);
  EXPECT_EQ(copy->nodes[1].slot, 7);
  EXPECT_EQ(copy->nodes[1].tag, 0xAB);
  EXPECT_EQ(copy->nodes[1].animated, 1);
  EXPECT_EQ(copy->nodes[0].user.w, 4.0f);
  ExpectMat(World(copy, 1), World(h, 1));
  ExpectMat(Draw(copy, 0), Draw(h, 0));
  EXPECT_NE(copy->nodes, h->nodes);
  // Changing the copy leaves the source alone.
  const Mat4 other = Translation(-1, -1, -1);
  RhmHrchy_SetMatrix2(copy, 0, &other);
  RhmHrchy_Update(copy);
  ExpectMat(World(h, 0), t);
}

TEST_F(HrchyTest, BadArgumentsAreRefused) {
  RhmHrchy* h = nullptr;
  EXPECT_EQ(RhmHrchy_Create(&h, -1), QDX_ERR_BAD_ARG);
  EXPECT_EQ(h, nullptr);
  // The limit lies between 127 and 128: the out-of-memory test asks for 127 and gets past the
  // argument check.
  EXPECT_EQ(RhmHrchy_Create(&h, 128), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_Create(nullptr, 1), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_CreateFromData(&h, nullptr), QDX_ERR_BAD_ARG);
  h = Make(2);
  const Mat4 m = Identity();
  Mat4 out;
  // Two nodes are numbered 0 and 1, so 2 is the first number past the end.
  EXPECT_EQ(RhmHrchy_SetMatrix0(h, 2, &m), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_SetMatrix1(h, -1, &m), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_SetMatrix2(h, 0, nullptr), QDX_ERR_BAD_ARG);
  // The refused argument is node 5; parent 0 exists.
  EXPECT_EQ(RhmHrchy_SetParent(h, 0, 5), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_SetSlot(h, 9, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_SetTag(h, 9, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_GetMatrix(h, 2, &out), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmHrchy_GetWorldMatrix(h, 0, nullptr), QDX_ERR_BAD_ARG);
  // An empty hierarchy is valid and updates to nothing.
  RhmHrchy* empty = Make(0);
  EXPECT_EQ(RhmHrchy_Update(empty), QDX_OK);
}

TEST_F(HrchyTest, OutOfMemoryLeavesNothing) {
  // Take nearly the whole heap so that the node arrays cannot be had.
  std::vector<void*> hogs;
  // Large blocks take most of the heap quickly, then 4096-byte ones fill the gaps. Three matrices
  // for each of 127 nodes already need 127 x 192 = 24384 bytes, more than any gap left.
  for (void* p; (p = ee::Malloc(1 << 20)) != nullptr;) hogs.push_back(p);
  for (void* p; (p = ee::Malloc(4096)) != nullptr;) hogs.push_back(p);
  // Measured with the heap full, so a small block kept by the failed creation would show as a
  // difference.
  const int used = ee::Mallinfo().uordblks;
  // A non-null start value proves that the failing call itself stores null; the pointer is never
  // followed.
  RhmHrchy* h = reinterpret_cast<RhmHrchy*>(1);
  EXPECT_EQ(RhmHrchy_Create(&h, 127), QDX_ERR_NO_MEMORY);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(ee::Mallinfo().uordblks, used);
  for (void* p : hogs) ee::Free(p);
}

}  // namespace

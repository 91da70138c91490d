// The tracked heap: slots, the permanent and temporary keep lists, and the two failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/base/heap.h"

namespace {

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
  }

  static int LiveBlocks() {
    int n = 0;
    for (void* p : HeapSlotTable) n += p != nullptr;
    return n;
  }
  static bool Live(void* block) {
    for (void* p : HeapSlotTable) {
      if (p == block) return true;
    }
    return false;
  }
};

TEST_F(HeapTest, BlocksAreAlignedAndTakeTheLowestFreeSlot) {
  void* a = MyMalloc(10);
  void* b = MyMalloc(100);
  void* c = MyMalloc(1);
  for (void* p : {a, b, c}) EXPECT_EQ(ee::AddrOf(p) % 64, 0u);
  EXPECT_EQ(HeapSlotTable[0], a);
  EXPECT_EQ(HeapSlotTable[1], b);
  EXPECT_EQ(HeapSlotTable[2], c);
  MyFree(b);
  EXPECT_EQ(HeapSlotTable[1], nullptr);
  void* d = MyMalloc(5);
  EXPECT_EQ(HeapSlotTable[1], d);
}

TEST_F(HeapTest, ForgetBlockReportsWhetherASlotHeldIt) {
  void* a = MyMalloc(16);
  int local = 0;
  EXPECT_EQ(ForgetBlock(&local), 1);
  EXPECT_EQ(ForgetBlock(a), 0);
  EXPECT_EQ(ForgetBlock(a), 1);
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(HeapTest, FreeOfNullIsSilent) {
  void* a = MyMalloc(16);
  MyFree(nullptr);
  EXPECT_EQ(LiveBlocks(), 1);
  EXPECT_TRUE(Live(a));
}

TEST_F(HeapTest, PermanentKeepsSurviveEveryFreeAll) {
  void* kept = MyMalloc(64);
  KeepBlock(kept);
  void* loose = MyMalloc(64);
  std::memset(kept, 0x5a, 64);
  FreeAllButKept();
  EXPECT_FALSE(Live(loose));
  for (int round = 0; round < 3; ++round) {
    MyMalloc(32);  // the next stage's block
    FreeAllButKept();
    DropTemporaryKeeps();
    EXPECT_TRUE(Live(kept));
    EXPECT_EQ(LiveBlocks(), 1);
  }
  EXPECT_EQ(static_cast<uint8_t*>(kept)[63], 0x5a);
  EXPECT_EQ(KeptCount, 1);
}

TEST_F(HeapTest, TemporaryKeepsLastUntilTheFreeAllAfterTheyAreDropped) {
  void* resident = MyMalloc(64);
  KeepBlock(resident);
  void* shots = MyMalloc(64);
  void* shop = MyMalloc(64);
  KeepBlockTemporarily(shots);
  KeepBlockTemporarily(shop);
  EXPECT_EQ(KeptCount, 1);
  EXPECT_EQ(KeptList[1], shots);
  EXPECT_EQ(KeptList[2], shop);

  MyMalloc(64);
  FreeAllButKept();  // a stage change inside the game
  EXPECT_EQ(LiveBlocks(), 3);

  FreeAllButKept();  // the game's end: free-all, then the temporary keeps are dropped
  DropTemporaryKeeps();
  EXPECT_TRUE(Live(shots));
  EXPECT_TRUE(Live(shop));
  EXPECT_EQ(KeptList[1], nullptr);
  EXPECT_EQ(KeptList[0], resident);

  FreeAllButKept();  // the next game's start
  EXPECT_FALSE(Live(shots));
  EXPECT_FALSE(Live(shop));
  EXPECT_TRUE(Live(resident));
}

TEST_F(HeapTest, KeepListLimits) {
  std::vector<void*> blocks;
  for (int i = 0; i < kKeptEntries + 2; ++i) blocks.push_back(MyMalloc(16));
  for (int i = 0; i < kKeptEntries; ++i) KeepBlock(blocks[i]);
  EXPECT_EQ(KeptCount, kKeptEntries);
  KeepBlock(blocks[kKeptEntries]);  // full: ignored
  EXPECT_EQ(KeptCount, kKeptEntries);
  KeepBlockTemporarily(blocks[kKeptEntries + 1]);  // 30 permanent keeps: nothing happens
  for (int i = 0; i < kKeptEntries; ++i) EXPECT_EQ(KeptList[i], blocks[i]);
  DropTemporaryKeeps();  // count 30: nothing to drop
  EXPECT_EQ(KeptList[kKeptEntries - 1], blocks[kKeptEntries - 1]);
  FreeAllButKept();
  EXPECT_EQ(LiveBlocks(), kKeptEntries);
  EXPECT_FALSE(Live(blocks[kKeptEntries]));
  EXPECT_FALSE(Live(blocks[kKeptEntries + 1]));

  ResetKeptBlocks();
  EXPECT_EQ(KeptCount, 0);
  FreeAllButKept();
  EXPECT_EQ(LiveBlocks(), 0);
}

// The kept count, not the order of the calls, divides the list: a permanent keep made after a
// temporary one takes the first free entry, and the entry below the count becomes permanent.
TEST_F(HeapTest, TheKeptCountDividesTheList) {
  void* a = MyMalloc(16);
  void* b = MyMalloc(16);
  void* c = MyMalloc(16);
  KeepBlockTemporarily(a);  // count 0: entry 0
  EXPECT_EQ(KeptList[0], a);
  KeepBlock(b);  // the first free entry is 1; the count becomes 1
  EXPECT_EQ(KeptList[1], b);
  EXPECT_EQ(KeptCount, 1);
  KeepBlockTemporarily(c);  // the first free entry at or above 1 is 2
  EXPECT_EQ(KeptList[2], c);
  DropTemporaryKeeps();
  EXPECT_EQ(KeptList[0], a);
  EXPECT_EQ(KeptList[1], nullptr);
  EXPECT_EQ(KeptList[2], nullptr);
}

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, DoubleFreeStops) {
  void* a = MyMalloc(16);
  MyFree(a);
  EXPECT_DEATH(MyFree(a), "!!! Error: MyFree !!!");
}

TEST_F(HeapDeathTest, FreeOfAForeignBlockStops) {
  void* foreign = ee::Malloc(16);
  EXPECT_DEATH(MyFree(foreign), "!!! Error: MyFree !!!");
}

TEST_F(HeapDeathTest, AFullSlotTableStopsLikeAFailedAllocation) {
  for (int i = 0; i < kHeapSlots; ++i) MyMalloc(1);
  EXPECT_DEATH(MyMalloc(1), "!!! Error: Can not malloc !!!");
}

TEST_F(HeapDeathTest, AnAllocationTheAllocatorRefusesStops) {
  EXPECT_DEATH(MyMalloc(64u << 20), "!!! Error: Can not malloc !!!");
}

}  // namespace

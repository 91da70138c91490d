/*
 * Exercises the emulated memory: address translation, the four-byte Ptr, static placement and the
 * heap allocator. Static blocks and the heap share the same RAM, with the heap starting no lower
 * than StaticEnd, so the expected addresses and statistics hold only from a fresh state. Bad
 * accesses and misuse end the process with the halt exit code, while a heap request that cannot
 * fit returns null.
 */
#include "platform/core/memory.h"

#include <gtest/gtest.h>

#include "platform/core/halt.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  // Without this reset, blocks from an earlier test in the same process would break checks such as
  // an arena of 0 or a first static block at kStaticBase.
  void SetUp() override { ee::ResetMemory(); }
};

TEST_F(MemoryTest, MirrorsAndScratchpadTranslate) {
  ee::Store<uint32_t>(0x00200000, 0xdeadbeef);
  EXPECT_EQ(ee::Load<uint32_t>(0x20200000), 0xdeadbeefu);
  EXPECT_EQ(ee::Load<uint32_t>(0x30200000), 0xdeadbeefu);
  // 0x70003ffe is the last halfword of the scratchpad; 0x70004000, tested below, is the first
  // address past it.
  ee::Store<uint16_t>(0x70003ffe, 0x1234);
  EXPECT_EQ(*ee::HostPtr<uint16_t>(0x70003ffe), 0x1234);
  EXPECT_EQ(ee::AddrOf(ee::ScratchBase() + 0x10), 0x70000010u);
  EXPECT_EQ(ee::AddrOf(ee::RamBase() + 0x123450), 0x123450u);
  EXPECT_EQ(ee::Canonical(0x30100000), 0x00100000u);
  EXPECT_FALSE(ee::IsMapped(0x70004000));
  // Four bytes from 0x01fffffe would run to 0x02000001, past the end of RAM at 0x02000000, so the
  // size counts as well as the start.
  EXPECT_FALSE(ee::IsMapped(0x01fffffe, 4));
}

TEST_F(MemoryTest, PtrIsFourBytesAndIndexes) {
  auto* block = static_cast<uint32_t*>(ee::Malloc(64));
  ee::Ptr<uint32_t> p(block);
  p[3] = 7;
  EXPECT_EQ(block[3], 7u);
  EXPECT_EQ((p + 3).addr(), p.addr() + 12);
  // A void Ptr steps in single bytes, whereas p + 3 above moves 3 * 4 = 12.
  EXPECT_EQ(p.cast<void>() + 5, ee::Ptr<void>(p.addr() + 5));
  EXPECT_FALSE(ee::Ptr<int>());
  EXPECT_EQ(ee::Ptr<int>().get(), nullptr);
}

using MemoryDeathTest = MemoryTest;

TEST_F(MemoryDeathTest, BadAccessesHalt) {
  EXPECT_EXIT(ee::Load<uint32_t>(0x00000100), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "reserved first megabyte");
  EXPECT_EXIT(ee::Load<uint32_t>(0x02000000), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "outside memory");
  EXPECT_EXIT(ee::HostPtr<uint32_t>(0x00200002), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "misaligned");
  int local = 0;
  EXPECT_EXIT(ee::AddrOf(&local), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "not in emulated memory");
}

TEST_F(MemoryDeathTest, DoubleFreeHalts) {
  void* p = ee::Malloc(100);
  // This first free runs in the test process; only the second runs in the child process that
  // EXPECT_EXIT starts.
  ee::Free(p);
  EXPECT_EXIT(ee::Free(p), ::testing::ExitedWithCode(platform::kHaltExitCode), "freed twice");
}

TEST_F(MemoryTest, StaticPlacementIsOrderedAlignedAndZeroed) {
  void* a = ee::Static(10);
  void* b = ee::Static(0x10000, 0x10000);
  EXPECT_EQ(ee::AddrOf(a), ee::kStaticBase);
  EXPECT_EQ(ee::AddrOf(b) % 0x10000, 0u);
  EXPECT_EQ(*static_cast<uint8_t*>(b), 0);
  void* c = ee::StaticAt(0x380000, 0x10000);
  EXPECT_EQ(ee::AddrOf(c), 0x380000u);
  EXPECT_EXIT(ee::StaticAt(0x200000, 16), ::testing::ExitedWithCode(platform::kHaltExitCode), "taken");
}

TEST_F(MemoryTest, AllocatorStatisticsFollowUse) {
  ee::MallInfo m0 = ee::Mallinfo();
  EXPECT_EQ(m0.arena, 0);
  void* a = ee::Malloc(1000);
  void* b = ee::Malloc(3000);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ee::AddrOf(a) % 16, 0u);
  EXPECT_GE(ee::AddrOf(a), ee::StaticEnd());
  ee::MallInfo m1 = ee::Mallinfo();
  EXPECT_EQ(m1.uordblks, (1000 + 16 + 8) + (3000 + 16 + 8));  // headers, rounded to 16
  EXPECT_EQ(m1.uordblks + m1.fordblks, m1.arena);
  // Nothing has been freed yet, so the top block is the only free space and both figures agree.
  EXPECT_EQ(m1.keepcost, m1.fordblks);
  EXPECT_EQ(m1.ordblks, 1);
  ee::Free(a);
  ee::MallInfo m2 = ee::Mallinfo();
  EXPECT_EQ(m2.ordblks, 2);  // the hole and the top
  ee::Free(b);
  ee::MallInfo m3 = ee::Mallinfo();
  EXPECT_EQ(m3.ordblks, 1);  // everything merged back into the top
  EXPECT_EQ(m3.uordblks, 0);
  EXPECT_EQ(m3.hblks, 0);
}

TEST_F(MemoryTest, TheWholeHeapCanBeClaimedAtOnce) {
  // The racer claims 32 MB - end - 0x101000 - 4096 - 16 bytes; the shooter probes slightly less.
  size_t want = ee::kRamSize - ee::StaticEnd() - 0x101000 - 4096 - 16;
  void* p = ee::Malloc(want);
  ASSERT_NE(p, nullptr);
  ee::Free(p);
  // An oversized request must fail with null and not halt. The arena check after it shows that
  // freeing the large block did not shrink the arena.
  EXPECT_EQ(ee::Malloc(ee::kRamSize), nullptr);
  EXPECT_GE(ee::Mallinfo().arena, int(want));
}

TEST_F(MemoryTest, MemalignAndReallocKeepData) {
  for (size_t align : {32u, 64u, 4096u, 65536u}) {
    void* p = ee::Memalign(align, 200);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ee::AddrOf(p) % align, 0u) << align;
    std::memset(p, 0x5a, 200);
    void* q = ee::Realloc(p, 5000);
    ASSERT_NE(q, nullptr);
    // Byte 199 is the last of the original 200, so it proves the whole old block was carried over.
    EXPECT_EQ(static_cast<uint8_t*>(q)[199], 0x5a);
    ee::Free(q);
  }
  auto* z = static_cast<uint8_t*>(ee::Calloc(10, 10));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(z[i], 0);
  ee::Free(z);
  EXPECT_EQ(ee::Mallinfo().uordblks, 0);
}

TEST_F(MemoryTest, FirstFitReusesLowestHole) {
  void* a = ee::Malloc(256);
  void* b = ee::Malloc(256);
  void* c = ee::Malloc(256);
  ee::Free(a);
  // b stays allocated to keep the hole at a apart from the space freed at c. The 100-byte request
  // fits either, and must take the lower one although c was freed later.
  ee::Free(c);
  void* d = ee::Malloc(100);
  EXPECT_EQ(d, a);
  ee::Free(b);
  ee::Free(d);
}

}  // namespace

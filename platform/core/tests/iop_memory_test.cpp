/*
 * Checks the I/O memory allocator's placement, rounding and merging, and the address checks behind
 * Load, Store and Ptr, with memory reset before each test.
 */
#include "platform/core/iop_memory.h"

#include <gtest/gtest.h>

#include "platform/core/halt.h"

namespace {

class IopMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { iop::ResetMemory(); }
};

TEST_F(IopMemoryTest, AllocatorKeepsOutOfTheFixedArea) {
  uint32_t total = iop::QueryTotalFreeMemSize();
  EXPECT_EQ(total, iop::kFixedBase - iop::kHeapBase);
  uint32_t low = iop::AllocSysMemory(iop::kAllocLow, 100);
  uint32_t high = iop::AllocSysMemory(iop::kAllocHigh, 0x1000);
  EXPECT_EQ(low, iop::kHeapBase);
  EXPECT_EQ(high, iop::kFixedBase - 0x1000);
  EXPECT_EQ(iop::QueryBlockSize(low), 256u);  // rounded to the kernel's granule
  EXPECT_EQ(iop::QueryTotalFreeMemSize(), total - 256 - 0x1000);
  // More than is left free, so the answer is address 0.
  EXPECT_EQ(iop::AllocSysMemory(iop::kAllocLow, iop::kFixedBase), 0u);
  uint32_t at = iop::AllocSysMemory(iop::kAllocAt, 512, 0x20000);
  EXPECT_EQ(at, 0x20000u);
  // 512 bytes from 0x20000 reach to 0x201ff, so 0x20100 lies inside the block.
  EXPECT_EQ(iop::AllocSysMemory(iop::kAllocAt, 512, 0x20100), 0u);  // taken
  EXPECT_EQ(iop::FreeSysMemory(at), 0);
  EXPECT_EQ(iop::FreeSysMemory(at), -1);
  EXPECT_EQ(iop::FreeSysMemory(low), 0);
  EXPECT_EQ(iop::FreeSysMemory(high), 0);
  EXPECT_EQ(iop::QueryTotalFreeMemSize(), total);
  // The largest block equals the total only if the freed neighbours merged back into one.
  EXPECT_EQ(iop::QueryMaxFreeMemSize(), total);
}

TEST_F(IopMemoryTest, PointersTranslateAndFixedBlocksAreReachable) {
  iop::Store<uint32_t>(0x1cf7c0, 0x12345678);
  iop::Ptr<uint32_t> p(0x1cf7c0);
  EXPECT_EQ(*p, 0x12345678u);
  EXPECT_EQ(iop::AddrOf(p.get()), 0x1cf7c0u);
  EXPECT_EQ(iop::Load<uint32_t>(0x801cf7c0), 0x12345678u);  // kseg0 mirror
  // These checks run in a child process, since the access ends the process with the halt code; the
  // pattern must match its error output.
  EXPECT_EXIT(iop::Load<uint32_t>(0x200000), ::testing::ExitedWithCode(platform::kHaltExitCode), "outside");
  EXPECT_EXIT(iop::Load<uint32_t>(0x100), ::testing::ExitedWithCode(platform::kHaltExitCode), "kernel");
}

}  // namespace

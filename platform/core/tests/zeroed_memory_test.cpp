#include "platform/core/zeroed_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/core/memory.h"

namespace {

bool AllZero(const uint8_t* p, size_t bytes) {
  return std::all_of(p, p + bytes, [](uint8_t b) { return b == 0; });
}

TEST(ZeroedMemory, ReadsZeroFromTheStartAndAfterEveryClearing) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t bytes = 5 * page + 100;  // not a whole number of pages
  uint8_t* m = platform::MapZeroed(bytes, "a test block");
  ASSERT_EQ(reinterpret_cast<uintptr_t>(m) % page, 0u);
  EXPECT_TRUE(AllZero(m, bytes));
  const size_t offsets[] = {0, page - 1, page, 3 * page + 7, bytes - 1};
  for (int round = 0; round < 2; ++round) {
    for (size_t at : offsets) m[at] = uint8_t(0x5a + round);
    for (size_t at : offsets) EXPECT_EQ(m[at], 0x5a + round) << at;
    platform::ClearZeroed(m, bytes);
    EXPECT_TRUE(AllZero(m, bytes)) << "round " << round;
  }
}

// Every byte of main memory and scratchpad, and of I/O processor memory, is zero after a reset,
// whatever was written before, and the memories work as before afterwards.
TEST(ZeroedMemory, MachineMemoriesResetToZero) {
  ee::ResetMemory();
  const uint32_t ram_writes[] = {ee::kReservedEnd, 0x00123456, ee::kRamSize - 4};
  for (uint32_t a : ram_writes) ee::Store<uint32_t>(a, 0xdeadbeef);
  ee::Store<uint32_t>(ee::kScratchBase, 0x01020304);
  ee::Store<uint32_t>(ee::kScratchBase + ee::kScratchSize - 4, 0x05060708);
  void* block = ee::Malloc(0x20000);
  std::fill_n(static_cast<uint8_t*>(block), 0x20000, uint8_t(0xee));
  ee::ResetMemory();
  EXPECT_TRUE(AllZero(ee::RamBase(), ee::kRamSize));
  EXPECT_TRUE(AllZero(ee::ScratchBase(), ee::kScratchSize));
  // The heap starts afresh: the same block comes back, zeroed.
  void* again = ee::Calloc(1, 0x20000);
  EXPECT_EQ(again, block);
  EXPECT_TRUE(AllZero(static_cast<uint8_t*>(again), 0x20000));

  iop::ResetMemory();
  iop::Store<uint32_t>(iop::kReservedEnd, 0xcafef00d);
  iop::Store<uint32_t>(iop::kMemSize - 4, 0xcafef00d);
  iop::ResetMemory();
  EXPECT_TRUE(AllZero(iop::MemBase(), iop::kMemSize));
  EXPECT_EQ(iop::Load<uint32_t>(iop::kMemSize - 4), 0u);
}

}  // namespace

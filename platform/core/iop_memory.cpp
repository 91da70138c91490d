/*
 * Holds the I/O processor's memory as one zeroed host mapping, converts between its addresses and
 * host pointers, and hands out blocks from the range between kHeapBase and kFixedBase. Just the
 * used blocks are recorded; free space is worked out from the gaps between them, so freed
 * neighbours join without extra work.
 */
#include "platform/core/iop_memory.h"

#include <map>

#include "platform/core/halt.h"
#include "platform/core/zeroed_memory.h"

namespace iop {
namespace {

uint8_t* Mem() {
  static uint8_t* mem = platform::MapZeroed(kMemSize, "I/O processor memory");
  return mem;
}

constexpr uint32_t kGranule = 256;
// Sizes are multiples of kGranule, and ForEachGap relies on the map's ascending order.
std::map<uint32_t, uint32_t> g_used;  // address -> size

uint32_t RoundUp(uint32_t v) { return (v + kGranule - 1) & ~(kGranule - 1); }

// Walks the free gaps of the allocator's range in address order.
template <class F>
void ForEachGap(F f) {
  uint32_t cursor = kHeapBase;
  for (auto& [addr, size] : g_used) {
    if (addr > cursor) f(cursor, addr - cursor);
    cursor = addr + size;
  }
  if (cursor < kFixedBase) f(cursor, kFixedBase - cursor);
}

}  // namespace

uint8_t* MemBase() { return Mem(); }

uint8_t* Translate(uint32_t addr, uint32_t size) {
  // 0x80012340 and 0xa0012340 both become 0x00012340.
  uint32_t a = addr & 0x1fffffff;  // the IOP sees its memory through kseg mirrors too
  if (size == 0) size = 1;
  // Added in 64 bits, so a huge size cannot wrap around and pass.
  if (uint64_t(a) + size > kMemSize) platform::Halt("iop memory: access of %u bytes at 0x%08x outside memory", size, addr);
  if (a < kReservedEnd) platform::Halt("iop memory: access of %u bytes at 0x%08x in the kernel's area", size, addr);
  return Mem() + a;
}

uint32_t AddrOf(const void* p) {
  if (!p) return 0;
  auto* b = static_cast<const uint8_t*>(p);
  if (b >= Mem() && b < Mem() + kMemSize) return uint32_t(b - Mem());
  platform::Halt("iop memory: host pointer %p is not in I/O processor memory", p);
}

void CheckAlign(uint32_t addr, uint32_t align) {
  if (addr & (align - 1)) platform::Halt("iop memory: address 0x%08x misaligned for a %u-byte access", addr, align);
}

uint32_t AllocSysMemory(AllocMode mode, uint32_t size, uint32_t at) {
  // Refusing large sizes here also keeps RoundUp from wrapping to 0. Returning 0 means failure.
  if (size == 0 || size > kFixedBase) return 0;
  uint32_t want = RoundUp(size);
  uint32_t found = 0;
  bool have = false;
  ForEachGap([&](uint32_t gap, uint32_t len) {
    if (len < want) return;
    switch (mode) {
      case kAllocLow:
        if (!have) found = gap, have = true;
        break;
      case kAllocHigh:
        // Overwritten by each later gap that fits, so the highest wins, and the block sits at its
        // end: 0x300 bytes in a gap of 0x800 at 0x10000 land at 0x10500.
        found = gap + len - want, have = true;
        break;
      case kAllocAt:
        if (at >= gap && uint64_t(at) + want <= uint64_t(gap) + len && (at % kGranule) == 0) found = at, have = true;
        break;
    }
  });
  if (!have) return 0;
  g_used[found] = want;
  return found;
}

// Takes the exact start of a block; an address inside one returns -1.
int FreeSysMemory(uint32_t addr) {
  auto it = g_used.find(addr);
  if (it == g_used.end()) return -1;
  g_used.erase(it);
  return 0;
}

uint32_t QueryTotalFreeMemSize() {
  uint32_t total = 0;
  ForEachGap([&](uint32_t, uint32_t len) { total += len; });
  return total;
}

uint32_t QueryMaxFreeMemSize() {
  uint32_t best = 0;
  ForEachGap([&](uint32_t, uint32_t len) { best = len > best ? len : best; });
  return best;
}

uint32_t QueryBlockSize(uint32_t addr) {
  auto it = g_used.find(addr);
  return it == g_used.end() ? 0 : it->second;
}

void ResetMemory() {
  platform::ClearZeroed(Mem(), kMemSize);
  g_used.clear();
}

}  // namespace iop

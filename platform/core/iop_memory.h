// Memory of the I/O processor: 2 MB addressed from 0, with the system allocator that modules
// and the main CPU's I/O heap service draw from.
//
// Layout: 0x000000-0x00ffff reserved for the IOP kernel (accesses halt); the allocator serves
// 0x010000-0x17ffff; 0x180000-0x1fffff is kept out of the allocator for blocks that modules place
// by address (the sound server's stream buffers and bank headers live there).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/core/ptr.h"

namespace iop {

constexpr uint32_t kMemSize = 2u << 20;
constexpr uint32_t kReservedEnd = 0x010000;
constexpr uint32_t kHeapBase = 0x010000;
constexpr uint32_t kFixedBase = 0x180000;  // fixed blocks placed by modules, up to kMemSize

uint8_t* Translate(uint32_t addr, uint32_t size = 1);
uint32_t AddrOf(const void* p);
uint8_t* MemBase();
void CheckAlign(uint32_t addr, uint32_t align);

template <class T>
T* HostPtr(uint32_t addr) {
  if (addr == 0) return nullptr;
  if constexpr (platform::kElemSize<T> > 1 && !std::is_void_v<T>) CheckAlign(addr, alignof(T));
  return reinterpret_cast<T*>(Translate(addr, platform::kElemSize<T>));
}

struct Space {
  template <class T>
  static T* Host(uint32_t addr) { return HostPtr<T>(addr); }
  static uint32_t AddrOf(const void* p) { return iop::AddrOf(p); }
};

template <class T>
using Ptr = platform::BasicPtr<Space, T>;

template <class T>
T Load(uint32_t addr) {
  T v;
  std::memcpy(&v, Translate(addr, sizeof(T)), sizeof(T));
  return v;
}
template <class T>
void Store(uint32_t addr, T v) {
  std::memcpy(Translate(addr, sizeof(T)), &v, sizeof(T));
}

// The system allocator. Modes as the IOP kernel takes them: lowest free address first, highest
// first, or at a given address (which must lie in a free part of the allocator's range).
enum AllocMode { kAllocLow = 0, kAllocHigh = 1, kAllocAt = 2 };
// Returns the block's address (16-byte aligned, size rounded up to 256 bytes as the IOP kernel
// does), or 0 when it does not fit.
uint32_t AllocSysMemory(AllocMode mode, uint32_t size, uint32_t at = 0);
// 0 on success, -1 for an address that is not the start of an allocated block.
int FreeSysMemory(uint32_t addr);
uint32_t QueryTotalFreeMemSize();
uint32_t QueryMaxFreeMemSize();
uint32_t QueryBlockSize(uint32_t addr);  // 0 when not a block
// Clears the memory and the allocator (I/O processor reset and the start of a run).
void ResetMemory();

}  // namespace iop

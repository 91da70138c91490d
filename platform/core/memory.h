// Main memory of the emulated console: 32 MB of RAM with its uncached mirrors, the 16 KB
// scratchpad, the programs' static region and their runtime allocator.
//
// An emulated address is a 32-bit word. The arena is one host allocation; translation is an
// offset into it and is always checked: an address outside RAM and scratchpad, in the reserved
// first megabyte, or misaligned for the type read, halts the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/core/ptr.h"

namespace ee {

constexpr uint32_t kRamSize = 32u << 20;
constexpr uint32_t kRamMask = kRamSize - 1;
constexpr uint32_t kUncachedBase = 0x20000000;     // uncached mirror of RAM
constexpr uint32_t kAcceleratedBase = 0x30000000;  // uncached accelerated mirror (0x30100000 upward)
constexpr uint32_t kScratchBase = 0x70000000;
constexpr uint32_t kScratchSize = 16u << 10;
constexpr uint32_t kReservedEnd = 0x00100000;   // 0..0xfffff: reads and writes halt
constexpr uint32_t kStaticBase = 0x00100000;    // the program's static region starts here
constexpr uint32_t kDefaultStaticEnd = 0x00400000;
constexpr uint32_t kStackRegionSize = 1u << 20;  // the top megabyte holds emulated thread stacks
constexpr uint32_t kStackRegionBase = kRamSize - kStackRegionSize;

// Translates an emulated address to a host pointer for `size` bytes. Halts when any byte of the
// range lies outside RAM (or a mirror) and scratchpad, or in the reserved first megabyte.
uint8_t* Translate(uint32_t addr, uint32_t size = 1);
// The canonical address (RAM offset or scratchpad address) of a host pointer into the arena.
// Halts for a pointer outside the arena. A null pointer gives 0.
uint32_t AddrOf(const void* p);
// True when `addr` lies in RAM, a mirror or scratchpad (the reserved megabyte included).
bool IsMapped(uint32_t addr, uint32_t size = 1);
// The canonical form of an address: RAM mirrors fold to 0..32 MB, scratchpad stays.
uint32_t Canonical(uint32_t addr);
// Raw host views of RAM and scratchpad, for devices that move data (DMA, tests).
uint8_t* RamBase();
uint8_t* ScratchBase();

// Halts when `addr` is not a multiple of `align`.
void CheckAlign(uint32_t addr, uint32_t align);

template <class T>
constexpr uint32_t kElemAlign = 1;
template <class T>
  requires(!std::is_void_v<T>)
constexpr uint32_t kElemAlign<T> = alignof(T);

// The host pointer for an emulated address, checked for range and alignment; 0 gives null.
template <class T>
T* HostPtr(uint32_t addr) {
  if (addr == 0) return nullptr;
  if constexpr (kElemAlign<T> > 1) CheckAlign(addr, kElemAlign<T>);
  return reinterpret_cast<T*>(Translate(addr, platform::kElemSize<T>));
}

struct Space {
  template <class T>
  static T* Host(uint32_t addr) { return HostPtr<T>(addr); }
  static uint32_t AddrOf(const void* p);
};

// A 32-bit pointer into main memory or the scratchpad (see platform/core/ptr.h).
template <class T>
using Ptr = platform::BasicPtr<Space, T>;
static_assert(sizeof(Ptr<int>) == 4);

// Reads and writes of plain values at an emulated address, little-endian as on the console.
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

// ---- Static region -------------------------------------------------------------------------
// The program's static data lives between kStaticBase and the static end. Placement is
// deterministic: blocks are handed out upward in call order. Memory comes zeroed.

// Sets the end of the static region (the end of the program image). Only before the first
// static placement or allocation; halts otherwise.
void ConfigureStaticEnd(uint32_t end);
uint32_t StaticEnd();
// Places `size` bytes aligned to `align` (a power of two) in the static region.
void* Static(uint32_t size, uint32_t align = 16);
// Places `size` bytes at a fixed address of the static region (halts if taken or outside).
void* StaticAt(uint32_t addr, uint32_t size);
template <class T>
T* StaticNew(uint32_t count = 1, uint32_t align = alignof(T) < 16 ? 16 : alignof(T)) {
  return static_cast<T*>(Static(uint32_t(sizeof(T) * count), align));
}

// ---- Runtime allocator ----------------------------------------------------------------------
// The programs' malloc over the heap between the static end and the stack region. Blocks are
// 16-byte aligned; the heap grows upward on demand, so `arena` shows what was claimed.

void* Malloc(size_t size);
void Free(void* p);
void* Calloc(size_t count, size_t size);
void* Realloc(void* p, size_t size);
void* Memalign(size_t align, size_t size);

struct MallInfo {
  int arena;     // bytes claimed from the heap region
  int ordblks;   // free chunks (the top chunk included)
  int hblks;     // always 0: no separately mapped blocks
  int hblkhd;    // always 0
  int uordblks;  // bytes in use, chunk headers included
  int fordblks;  // bytes free
  int keepcost;  // size of the top chunk, which could be given back
};
MallInfo Mallinfo();

// Clears RAM, scratchpad, the static region and the heap. For the start of a run and for tests.
void ResetMemory();

}  // namespace ee

/*
 * Serves allocations from one caller-supplied region by moving a pointer upwards. Single blocks
 * cannot be given back; starting again or resetting forgets them all.
 */
#include "platform/dav/heap.h"

#include "platform/core/memory.h"

namespace dav {
namespace {

uint32_t g_base = 0;  // emulated address of the region, 0 before the start
uint32_t g_end = 0;
uint32_t g_next = 0;

}  // namespace

int StartHeap(void* buffer, uint32_t size) {
  if (!buffer || size == 0) return 1;
  g_base = ee::AddrOf(buffer);
  g_end = g_base + size;
  g_next = g_base;
  return 0;
}

void* HeapAlloc(uint32_t size, uint32_t align) {
  if (g_base == 0 || align < 16 || (align & (align - 1)) != 0) return nullptr;
  // Summed in 64 bits so that large sizes cannot wrap past the end check. From 0x1010, an
  // alignment of 64 gives 0x1040.
  const uint64_t at = (uint64_t(g_next) + align - 1) & ~uint64_t(align - 1);
  if (at + size > g_end) return nullptr;
  g_next = uint32_t(at + size);
  return ee::Translate(uint32_t(at), size);
}

uint32_t HeapFree() { return g_base == 0 ? 0 : g_end - g_next; }

void ResetHeap() { g_base = g_end = g_next = 0; }

}  // namespace dav

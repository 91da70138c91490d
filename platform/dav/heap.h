// The graphics framework's heap: one region handed over at start-up, carved upward for the
// framework's own long-lived buffers (the chain buffers of the DMA service). Nothing carved from
// it is ever given back; the region lives as long as the program.
#pragma once

#include <cstdint>

namespace dav {

// Takes `size` bytes at `buffer` (emulated memory) as the heap. Returns 0; 1 for a null buffer
// or a zero size. A second start replaces the region (what was carved before stays where it is).
int StartHeap(void* buffer, uint32_t size);
// `size` bytes aligned to `align` (a power of two, at least 16) from the heap; null when the heap
// is not started or has no room left.
void* HeapAlloc(uint32_t size, uint32_t align);
// Bytes not yet carved (0 before the start).
uint32_t HeapFree();
// Forgets the region, as before the start (tests that reset memory).
void ResetHeap();

}  // namespace dav

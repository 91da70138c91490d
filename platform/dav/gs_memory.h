// The graphics framework's GS memory manager and its image-size rule.
//
// GS memory (4 MB, 0x100000 32-bit words) is handed out in blocks described by a GsBlock. The
// manager serves one range of words given at its start; a block is placed at the lowest word
// address that has the requested alignment and room for it (first fit by address). Descriptors
// are the manager's: a block is given back with GsFree and its descriptor is gone afterwards.
#pragma once

#include <cstdint>

namespace dav {

struct GsBlock {
  uint32_t word;   // first 32-bit word of the block in GS memory (block address = word / 64)
  uint32_t words;  // size in words
  uint32_t align;  // alignment it was placed with, in words
};

constexpr uint32_t kGsWords = 0x100000;  // the whole of GS memory
constexpr uint32_t kGsPageWords = 2048;  // one 8 KB page
constexpr uint32_t kGsBlockWords = 64;   // one 256-byte block

// Starts (or restarts) the manager over words first .. first + words - 1. Every block handed out
// before is forgotten. Returns 0; 1 when the range leaves GS memory or is empty.
int StartGsMemory(uint32_t first, uint32_t words);
// Words 0 .. words - 1 hold the display's frame buffers and depth buffer (the GS service says so
// whenever it lays them out): no block is placed there from then on. Blocks handed out before
// stay where they are.
void SetGsReserved(uint32_t words);
// A block of `words` words aligned to `align` words (a power of two). Null when the manager is
// not started, the arguments are bad (zero size, alignment not a power of two) or no gap fits.
GsBlock* GsAlloc(uint32_t align, uint32_t words);
// Gives a block back. A descriptor the manager did not hand out (or one given back already)
// stops the machine: it is a fault of the caller.
void GsFree(GsBlock* block);
// Words not handed out, and the number of blocks handed out (for tests and statistics).
uint32_t GsFreeWords();
uint32_t GsBlockCount();

// GS memory taken by a width x height image of pixel format `psm`, in words: whole pages,
// ceil(width / page width) x ceil(height / page height) of the format's page. 0 for a format
// that has no page (not one of the GS's storage formats).
uint32_t GsImageWords(uint32_t width, uint32_t height, int32_t psm);
// The page of a format in pixels; false for a format without one.
bool GsPageSize(int32_t psm, uint32_t* width, uint32_t* height);

}  // namespace dav

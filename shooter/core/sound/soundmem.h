// The sound-memory allocator of the main CPU: hands out blocks of the sound processor's 2 MB
// memory for sample bodies and stream buffers. It only keeps the books (the memory itself is
// the sound processor's); the caller gives it a work area of block records, whose size limits
// how many blocks can be live at once.
//
// The managed range leaves out the bottom of sound memory (the processor's own areas) and the
// top, where the effect work areas of both cores lie.
#pragma once

#include <cstdint>

constexpr uint32_t kSoundMemFirst = 0x5010;   // first byte handed out
constexpr uint32_t kSoundMemEnd = 0x19ff00;   // end of the managed range
constexpr uint32_t kSoundMemAlign = 16;       // ADPCM block size

struct SoundMemBlock {
  uint32_t address;  // sound-memory byte address
  uint32_t size;     // bytes, a multiple of 16; 0: the record is free
};

// Starts the allocator over `entries` records of `work` (all cleared): 0, or -1 for a null work
// area or no entries.
int SoundMemInit(SoundMemBlock* work, int entries);
// A block of `size` bytes (rounded up to 16), placed first fit by address: its address, or -1
// when the allocator has not started, `size` is 0, nothing fits, or every record is in use.
int32_t SoundMemAlloc(uint32_t size);
// Frees the block at `address`: 0, or -1 when no live block starts there.
int SoundMemFree(uint32_t address);
// Ends the allocator; every block is forgotten.
void SoundMemQuit();
// Bytes free in all, for tests and statistics (0 when not started).
uint32_t SoundMemFreeBytes();

// Memory streams: eight numbered read cursors over buffers already in memory.
//
// A stream either owns its buffer (QdxMem_Close frees it with ee::Free) or borrows it
// (QdxMem_Release leaves it alone). Cursors stay inside the buffer: seeks clamp the position to
// 0..size and reads copy only the bytes that are there, so a damaged header cannot make a reader
// leave its buffer. Calls with a slot number that is not an open stream do nothing.
#pragma once

#include <cstdint>

constexpr int32_t kQdxMemSlots = 8;

struct QdxMemStream {
  int32_t busy;      // 0 free, 1 taken
  uint8_t* buffer;   // first byte; null while free
  int32_t size;      // bytes
  int32_t position;  // offset of the next read
};

extern QdxMemStream QdxMemStreams[kQdxMemSlots];

// Clears the eight slots and creates the stream semaphore.
void QdxMem_Init();
// Opens a stream at position 0 over `size` bytes at `buffer`. Returns the slot 0-7, or -1 when
// the buffer is null, the size negative or every slot is busy (nothing changes then).
int32_t QdxMem_Open(void* buffer, int32_t size);
// mode 0: position = offset; 1: position += offset; 2: position = size - offset; others: no
// change. The position is clamped to 0..size.
void QdxMem_Seek(int32_t slot, int32_t offset, int32_t mode);
// Copies `count` bytes from the position to `destination` and advances past them. Bytes beyond
// the end of the buffer are not there: the destination's rest is zero-filled and the position
// stops at the end. Returns the bytes copied from the buffer.
int32_t QdxMem_Read(int32_t slot, void* destination, int32_t count);
// buffer + position (null for a slot that is not open).
uint8_t* QdxMem_Ptr(int32_t slot);
// Bytes from the position to the end (0 for a slot that is not open).
int32_t QdxMem_Left(int32_t slot);
// Clears the slot without freeing the buffer.
void QdxMem_Release(int32_t slot);
// Frees the buffer (when there is one) and clears the slot.
void QdxMem_Close(int32_t slot);

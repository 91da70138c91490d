// Memory streams.
#include "racer/qdx/qdx_mem.h"

#include <algorithm>
#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/memory.h"

QdxMemStream QdxMemStreams[kQdxMemSlots];

namespace {

int32_t g_mem_sema = -1;

// The slot check shared by the calls below: null for a number out of range or a slot that is not
// open.
QdxMemStream* Stream(int32_t slot) {
  if (slot < 0 || slot >= kQdxMemSlots || !QdxMemStreams[slot].busy) return nullptr;
  return &QdxMemStreams[slot];
}

void Clear(QdxMemStream& s) {
  s.busy = 0;
  s.buffer = nullptr;
  s.size = 0;
  s.position = 0;
}

}  // namespace

void QdxMem_Init() {
  for (QdxMemStream& s : QdxMemStreams) Clear(s);
  ee::SemaParam param;
  param.init_count = 1;
  param.max_count = 1;
  g_mem_sema = ee::CreateSema(param);
}

int32_t QdxMem_Open(void* buffer, int32_t size) {
  if (!buffer || size < 0) return -1;
  ee::WaitSema(g_mem_sema);
  int32_t slot = 0;
  while (slot < kQdxMemSlots && QdxMemStreams[slot].busy) ++slot;
  // On failure the buffer still belongs to the caller, who has to free it.
  if (slot == kQdxMemSlots) {
    ee::SignalSema(g_mem_sema);
    return -1;
  }
  QdxMemStreams[slot].busy = 1;
  // Only the search and the claim need the semaphore. Once busy is set, no other open picks this
  // slot, so its fields can be filled in afterwards.
  ee::SignalSema(g_mem_sema);
  QdxMemStreams[slot].buffer = static_cast<uint8_t*>(buffer);
  QdxMemStreams[slot].size = size;
  QdxMemStreams[slot].position = 0;
  return slot;
}

void QdxMem_Seek(int32_t slot, int32_t offset, int32_t mode) {
  QdxMemStream* s = Stream(slot);
  if (!s) return;
  // The sum is made in 64 bits so that it cannot overflow before the clamp. With size 100 and
  // position 40, mode 1 with offset -50 gives -10, clamped to 0; mode 2 with offset 10 gives 90.
  int64_t pos;
  switch (mode) {
    case 0: pos = offset; break;
    case 1: pos = int64_t(s->position) + offset; break;
    case 2: pos = int64_t(s->size) - offset; break;
    default: return;
  }
  s->position = int32_t(std::clamp<int64_t>(pos, 0, s->size));
}

int32_t QdxMem_Read(int32_t slot, void* destination, int32_t count) {
  if (count <= 0) return 0;
  QdxMemStream* s = Stream(slot);
  // With 10 bytes left, a read of 16 copies 10, zeroes 6 and returns 10. A slot that is not open
  // has nothing to give, so the whole destination is zeroed.
  const int32_t have = s ? std::min(count, s->size - s->position) : 0;
  if (have > 0) std::memcpy(destination, s->buffer + s->position, size_t(have));
  if (have < count) std::memset(static_cast<uint8_t*>(destination) + have, 0, size_t(count - have));
  if (s) s->position += have;
  return have;
}

uint8_t* QdxMem_Ptr(int32_t slot) {
  QdxMemStream* s = Stream(slot);
  return s ? s->buffer + s->position : nullptr;
}

int32_t QdxMem_Left(int32_t slot) {
  QdxMemStream* s = Stream(slot);
  return s ? s->size - s->position : 0;
}

void QdxMem_Release(int32_t slot) {
  if (QdxMemStream* s = Stream(slot)) Clear(*s);
}

void QdxMem_Close(int32_t slot) {
  QdxMemStream* s = Stream(slot);
  if (!s) return;
  if (s->buffer) ee::Free(s->buffer);
  Clear(*s);
}

#include "shooter/core/draw/texture_pack.h"

#include "platform/core/kernel.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "shooter/core/base/heap.h"
#include "shooter/tav/nlobject.h"

void SendTexturePack(uint32_t gsBase, void* pack, const TavTexEntry* table) {
  ee::FlushCache(0);
  nlTexRelocate(gsBase, pack, table);
  nlTexSend(pack);
  dma::Sync(dma::GetChannel(dma::kGif), 0);
}

uint32_t UploadTexturePack(PackBlock* texture, uint32_t* gsWord, const TavTexEntry* table) {
  const uint32_t base = *gsWord;
  if (texture->block == nullptr) return base;
  SendTexturePack(base, texture->block, table);
  *gsWord += texture->size & ~7u;
  MyFree(texture->block);
  *texture = PackBlock{};
  return base;
}

void* PackModelAt(const PackBlock& models, uint32_t offset) {
  if (models.block == nullptr || uint64_t(offset) + kTavObjTags > models.size) return nullptr;
  return static_cast<uint8_t*>(models.block) + offset;
}

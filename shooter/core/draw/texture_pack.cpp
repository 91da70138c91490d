/*
 * The calls stack up: an upload tests for a block, the checked send halts on a fault, and only
 * then does the plain send relocate and transfer. Models are not copied but returned as pointers
 * into the caller's block.
 */
#include "shooter/core/draw/texture_pack.h"

#include "platform/core/halt.h"
#include "platform/core/kernel.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "shooter/core/base/heap.h"
#include "shooter/tav/nlobject.h"

void SendTexturePack(uint32_t gsBase, void* pack, const TavTexEntry* table) {
  ee::FlushCache(0);
  nlTexRelocate(gsBase, pack, table);
  nlTexSend(pack);
  // The transfer reads the pack from main memory, so the caller may free it only after this wait.
  dma::Sync(dma::GetChannel(dma::kGif), 0);
}

void SendTexturePack(uint32_t gsBase, void* pack, uint32_t size, const TavTexEntry* table,
                     const char* name) {
  if (const char* fault = nlTexPackFault(pack, size, table))
    platform::Halt("%s: damaged texture pack: %s\n", name, fault);
  SendTexturePack(gsBase, pack, table);
}

uint32_t UploadTexturePack(PackBlock* texture, uint32_t* gsWord, const TavTexEntry* table,
                           const char* name) {
  const uint32_t base = *gsWord;
  if (texture->block == nullptr) return base;
  SendTexturePack(base, texture->block, texture->size, table, name);
  *gsWord += texture->size & ~7u;
  // Clearing the record after the free makes a repeated upload return at the null test.
  MyFree(texture->block);
  *texture = PackBlock{};
  return base;
}

uint32_t UploadTexturePack(PackBlock* texture, uint32_t* gsWord, const TavTexEntry* table) {
  return UploadTexturePack(texture, gsWord, table, "texture pack");
}

void* PackModelAt(const PackBlock& models, uint32_t offset, const char* name) {
  // The 64-bit sum keeps an offset near 0xffffffff from wrapping past the test.
  if (models.block == nullptr || uint64_t(offset) + kTavObjTags > models.size) return nullptr;
  void* model = static_cast<uint8_t*>(models.block) + offset;
  if (const char* fault = nlObjFault(model, models.size - offset))
    platform::Halt("%s: damaged model object at offset %08x: %s\n", name, offset, fault);
  return model;
}

void* PackModelAt(const PackBlock& models, uint32_t offset) {
  return PackModelAt(models, offset, "model block");
}

#include "shooter/core/startup/ending_models.h"

#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nltexture.h"

const char kEndingPackPath[] = "cdrom0:\\TELVO\\ETC00\\THEEND.BIN;1";
void* EndingModelTable[kEndingModels];

namespace {

void* g_outputs[2];

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  for (void*& m : EndingModelTable) m = nullptr;
});

}  // namespace

void LoadEndingModels() {
  LoadPack(kEndingPackPath, PackDirectory{EndingPackEntries, EndingPackNames, g_outputs, 2});
  PackBlock models{}, texture{};
  FindPackEntry(&models, "POL_END.BIN");
  for (int i = 0; i < kEndingModels; ++i) {
    // A model that would not lie inside the entry is left out (null draws nothing).
    const bool inside = models.block != nullptr && EndingModelOffsets[i] + kTavObjTags <= models.size;
    EndingModelTable[i] = inside ? static_cast<uint8_t*>(models.block) + EndingModelOffsets[i] : nullptr;
  }
  FindPackEntry(&texture, "THEEND.BIN");
  const uint32_t base = GsTexPointer;
  if (texture.block != nullptr) {
    ee::FlushCache(0);
    nlTexRelocate(base, texture.block, EndingTextureTable);
    nlTexSend(texture.block);
    WaitGifIdle();
  }
  for (void* model : EndingModelTable)
    if (model != nullptr) nlObjPrepare(model, base, EndingTextureTable, nullptr, -1);
  if (texture.block != nullptr) {
    GsTexPointer += texture.size & ~7u;
    MyFree(texture.block);
  }
  if (models.block != nullptr) KeepBlock(models.block);
}

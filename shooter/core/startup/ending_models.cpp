/*
 * Reads the ending's pack into memory, finds its models by fixed offsets, sends its textures and
 * binds the models to them.
 */
#include "shooter/core/startup/ending_models.h"

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/tav/nlobject.h"

const char kEndingPackPath[] = "cdrom0:\\TELVO\\ETC00\\THEEND.BIN;1";
void* EndingModelTable[kEndingModels];

namespace {

void* g_outputs[2];

// Clears the pointers on a module reset, so that none outlives the heap block it points into.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  for (void*& m : EndingModelTable) m = nullptr;
});

}  // namespace

void LoadEndingModels() {
  LoadPack(kEndingPackPath, PackDirectory{EndingPackEntries, EndingPackNames, g_outputs, 2});
  PackBlock models{}, texture{};
  FindPackEntry(&models, "POL_END.BIN");
  for (int i = 0; i < kEndingModels; ++i)
    EndingModelTable[i] = PackModelAt(models, EndingModelOffsets[i], "POL_END.BIN");  // null draws nothing
  FindPackEntry(&texture, "THEEND.BIN");
  // Must come before the loop below, which needs the returned base to prepare each model.
  const uint32_t base = UploadTexturePack(&texture, &GsTexPointer, EndingTextureTable, "THEEND.BIN");
  for (void* model : EndingModelTable)
    if (model != nullptr) nlObjPrepare(model, base, EndingTextureTable, nullptr, -1);
  // The table points into this block, so it has to stay allocated.
  if (models.block != nullptr) KeepBlock(models.block);
}

/*
 * Loads what one game keeps across its stages. LoadGameAssets sets GsTexPointer back to GsTexBase
 * once, then both texture packs are uploaded through that same pointer. Each upload returns the
 * base that its users, the effect slots or the built-in models, are bound to.
 */
#include "shooter/core/stage/game_assets.h"

#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/tav/nlobject.h"

void* BuiltInModels[kBuiltInModels];

namespace {

// The built-in objects are made absolute in place when they are prepared, so each game prepares
// fresh copies of the program's images in one block of the tracked heap, kept for the game.
constexpr size_t kModelBytes = kBuiltInModelWords * sizeof(uint32_t);

// The pointers lead into a heap block, so a machine reset must not leave them set.
[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  for (void*& m : BuiltInModels) m = nullptr;
});

void LoadEffectPack() {
  PackBlock pack{};
  LoadWholeFile(&pack, "cdrom0:\\TELVO\\ETC\\BIN\\SCN1.BIN;1");
  if (pack.block == nullptr) return;
  const uint32_t base = UploadTexturePack(&pack, &GsTexPointer, EffectTextureTable);
  EffectInit(base, EffectTextureTable);
}

void LoadBuiltInModels() {
  PackBlock pack{};
  LoadWholeFile(&pack, "cdrom0:\\TELVO\\ETC\\BIN\\SSOTHER.BIN;1");
  const uint32_t base = UploadTexturePack(&pack, &GsTexPointer, BuiltInTextureTable);
  auto* store = static_cast<uint8_t*>(MyMalloc(kBuiltInModels * kModelBytes));
  // EndStage calls FreeAllButKept between stages; without this mark the models would be lost after
  // the first one.
  KeepBlockTemporarily(store);
  for (int k = 0; k < kBuiltInModels; ++k) {
    const BuiltInModelImage& image = BuiltInModelImages[k];
    // Slots have equal size whatever the image's length: model 2 starts at store + 2 *
    // kModelBytes. An image must therefore fit in kBuiltInModelWords.
    BuiltInModels[k] = store + size_t(k) * kModelBytes;
    std::memcpy(BuiltInModels[k], image.words, image.count * sizeof(uint32_t));
    nlObjPrepare(BuiltInModels[k], base, BuiltInTextureTable, nullptr, -1);
  }
  FlameObject = BuiltInModels[kFlameModel];
}

}  // namespace

void LoadGameAssets() {
  GsTexPointer = GsTexBase;
  LoadShots();
  StageLoopLinks.loadShop();
  LoadEffectPack();
  LoadBuiltInModels();
  ShipLinks.buildEquipMenu();
}

/*
 * Forwards model and texture requests to the link table of the model layer and to the texture
 * manager, and turns their status codes into the simple results the callers see. Pack loads first
 * look up the entry's bytes and then hand them on; file loads pass the path along. A failed load
 * only formats a text into one shared buffer, which the next failure overwrites.
 */
#include "racer/frontend/myCF_Load.h"

#include <cstdio>

#include "platform/core/memory.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

namespace {

// The failure texts are formatted here and never shown.
char scratch[256];

void NoteModelFailure(const char* name) {
  std::snprintf(scratch, sizeof(scratch), "モデルロード失敗 : [%s] \n", name ? name : "");
}

}  // namespace

int32_t myModelLoadPack(ModelInstance** out, const char* name) {
  RhmFrame_Sync();
  uint32_t size = 0;
  const uint8_t* data = myCF_ModelLayerLinks.cur_pack_find(name, &size);
  if (myCF_ModelLayerLinks.cache_load(out, data, size, name, nullptr) != QDX_OK) NoteModelFailure(name);
  return 0;
}

int32_t myModelLoad(ModelInstance** out, const char* path, RhmTexture* texture) {
  RhmFrame_Sync();
  if (myCF_ModelLayerLinks.cache_load_file(out, path, texture) != QDX_OK) NoteModelFailure(path);
  return 0;
}

void myModelFree(ModelInstance** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  // The wait comes after the empty test, so clearing an already empty slot costs no frame time.
  RhmFrame_Sync();
  myCF_ModelLayerLinks.release(*slot);
  *slot = nullptr;
}

int32_t myTM2Load(RhmTexture** out, const char* name, int32_t picture, uint32_t flags) {
  RhmFrame_Sync();
  if (out == nullptr || name == nullptr) return 0;
  uint32_t size = 0;
  const uint8_t* data = myCF_ModelLayerLinks.cur_pack_find(name, &size);
  // The second call runs only when the pack lookup has failed, so a pack entry wins over a file of
  // the same name.
  if (myCF_ModelLayerLinks.load_texture(out, data, name, picture, flags) != QDX_OK &&
      RhmTex_Load(out, name, picture, flags) != QDX_OK) {
    std::snprintf(scratch, sizeof(scratch), "テクスチャロード失敗 : [%s] \n", name);
    return 0;
  }
  // Reached from both sources, so the caller may override the filter afterwards, as the scene
  // manager does.
  RhmTex_SetFilter(*out, 1);
  RhmTex_SetUploadMode(*out, 0);
  return 0;
}

int32_t myTM2Free(RhmTexture** slot) {
  if (slot == nullptr || *slot == nullptr) return 1;
  RhmFrame_Sync();
  const int32_t status = RhmTex_Free(*slot);
  *slot = nullptr;
  return status;
}

void* myMemAlloc(const char*, int, size_t size) { return ee::Malloc(size); }

int32_t myMemFree(const char*, int, void* block) {
  if (block == nullptr) return 0;
  ee::Free(block);
  return 1;
}

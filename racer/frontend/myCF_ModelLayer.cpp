#include "racer/frontend/myCF_ModelLayer.h"

#include <cstring>

#include "racer/qdx/qdx_pac.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/rhm_tim2.h"

namespace {

QdxPack* current_pack = nullptr;

const char* FilePart(const char* name) {
  const char* slash = std::strrchr(name, '\\');
  return slash ? slash + 1 : name;
}

int32_t PackOpen(const char* path) {
  current_pack = nullptr;
  current_pack = QdxPac_Open(path);
  return current_pack ? 0 : int32_t(0x80000000u);
}

const uint8_t* PackFind(const char* name, uint32_t* size) {
  if (size) *size = 0;
  if (current_pack == nullptr || name == nullptr) return nullptr;
  return QdxPac_Find(current_pack, FilePart(name), size);
}

int32_t PackClose() {
  if (current_pack) QdxPac_Close(current_pack);
  current_pack = nullptr;
  return 0;
}

int32_t NoModel(ModelInstance**, const void*, uint32_t, const char*, RhmTexture*) { return QDX_ERR_LOAD; }
int32_t NoModelFile(ModelInstance**, const char*, RhmTexture*) { return QDX_ERR_LOAD; }
int32_t NoReferences(const char*) { return 0; }
void Nothing() {}
int32_t NoRelease(ModelInstance*) { return 0; }
void NoTint(ModelInstance*, uint32_t, uint32_t) {}

int32_t LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture,
                    uint32_t flags) {
  if (out == nullptr || name == nullptr) return QDX_ERR_BAD_ARG;
  if (RhmTexMgr_Find(name, out) == QDX_OK) return QDX_OK;
  if (data == nullptr) return QDX_ERR_LOAD;
  const int32_t status = RhmTex_CreateFromTim2(out, data, picture, flags);
  if (status != QDX_OK) return status;
  return RhmTexMgr_Add(name, *out);
}

constexpr myCF_ModelLayer kDefaultModels = {PackOpen, PackFind,     PackClose, NoModel,
                                            NoModelFile, NoReferences, Nothing,   Nothing,
                                            NoRelease, LoadTexture,  NoTint};

int32_t NoObjects(int32_t, int32_t, uint32_t, uint32_t) { return 0; }
void NoUpdate(int32_t) {}
void NoDraw(int32_t, int32_t, int32_t, int32_t) {}
constexpr myCF_MapObjRoutines kDefaultMapObj = {NoObjects, NoUpdate, NoDraw, Nothing};

}  // namespace

myCF_ModelLayer myCF_Models = kDefaultModels;
myCF_MapObjRoutines myCF_MapObj = kDefaultMapObj;

void myCF_SetModelLayer(const myCF_ModelLayer* layer) { myCF_Models = layer ? *layer : kDefaultModels; }

void myCF_SetMapObjRoutines(const myCF_MapObjRoutines* routines) {
  myCF_MapObj = routines ? *routines : kDefaultMapObj;
}

QdxPack* myCF_DefaultCurrentPack() { return current_pack; }

// The model layer: the current pack, the cache of named models, and model instances built from
// model data (racer/race/model_data.h) into RHM primitive sets and drawable objects, drawn part
// by part or node by node along their hierarchy.
//
// One current pack is open while a set of files is loaded. Models are asked for by path; the
// cache knows them by the path's file-name part (after the last backslash, at most 15
// characters, compared with letter case), builds a name once and hands out clones of that first
// instance (the owner) afterwards. A clone shares the owner's textures and primitive sets, so the
// owner must outlive its clones. Status results are QDX codes.
#pragma once

#include <cstdint>

#include "racer/qdx/qdx_pac.h"
#include "racer/qdx/rhm/rhm_anim.h"
#include "racer/qdx/rhm/rhm_hrchy.h"
#include "racer/qdx/rhm/rhm_obj.h"
#include "racer/qdx/rhm/rhm_prim.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_tim2.h"

struct ModelPart {
  RhmTexture* texture;      // loaded for the part's material; null when none
  RhmTexture* drawTexture;  // bound when drawn
  RhmPrim* primitives;
  RhmObject* object;        // each instance has its own
  uint32_t spare;
  int8_t blendMode;         // 0..6, or -1 to leave the current mode
  uint64_t testRegister;    // raw TEST value sent before drawing, 0 to leave it
  int32_t shape;
  int32_t hidden;           // non-zero: not drawn
};

constexpr uint32_t kModelShared = 1;  // flags: a clone

struct ModelInstance {
  ModelPart* parts;
  uint32_t partCount;
  RhmHrchy* hierarchy;  // null for a model without one
  RhmAnim* animation;   // null for a model without animation
  uint32_t flags;
};

constexpr int32_t kModelCacheSlots = 128;
constexpr int32_t kModelCacheName = 16;

struct ModelCacheSlot {
  char name[kModelCacheName];
  ModelInstance* owner;
  int32_t references;
};

struct ModelCacheTable {
  uint32_t count;
  ModelCacheSlot slots[kModelCacheSlots];
};

extern QdxPack* CurrentPack;
extern ModelCacheTable ModelCache;

// The loader a build calls for each material texture name: fills the slot (or leaves it null).
using ModelTextureLoader = int32_t (*)(RhmTexture** out, const char* name);

// ---- Current pack ---------------------------------------------------------------------------

// 0, or 0x80000000 when the pack cannot be opened. A pack still open is not closed.
int32_t CurPack_Open(const char* path);
// The current pack's entry for the file-name part of `name` and its size (through `size`, may be
// null); null without a pack or such an entry.
const uint8_t* CurPack_Find(const char* name, uint32_t* size);
// Closes the current pack (every pointer CurPack_Find gave becomes invalid). 0.
int32_t CurPack_Close();

// ---- Model cache ----------------------------------------------------------------------------

void ModelCache_Reset();
// Forgets the names (and owners) of the built slots; claimed slots stay claimed.
void ModelCache_ClearNames();
// References handed out under the file-name part of `path`; 0 when not cached.
int32_t ModelCache_RefCount(const char* path);
// An instance of the model named by the file-name part of `path`: built from `data`/`size` or
// cloned from the cached owner. `texture`, when given, is drawn on every part and the model's own
// textures are not loaded. 8 for a null `out` or path, or a name that is empty or longer than 15
// characters; 1 when not cached and `data` is null, or all 128 slots are claimed.
int32_t ModelCache_Load(ModelInstance** out, const void* data, uint32_t size, const char* path,
                        RhmTexture* texture);
// The same with the model read from the disc file `path` when it is not cached.
int32_t ModelCache_LoadFile(ModelInstance** out, const char* path, RhmTexture* texture);
// Build from pack data without the cache; noTextures builds without material textures, else
// they come from the current pack.
int32_t ModelCache_Build(ModelInstance** out, const void* data, uint32_t size, int32_t noTextures);

// ---- Instances ------------------------------------------------------------------------------

// Builds an instance from model data. `loader` null: textures through RhmTex_Load (name, 0, 0).
// With `copy` set the data is first copied into a block of its own. 0; 1 damaged data or a
// missing required item; 5 out of memory; an RHM status. On failure nothing stays allocated.
int32_t Model_Build(ModelInstance** out, const void* data, uint32_t size,
                    ModelTextureLoader loader, int32_t copy);
// An instance sharing the source's textures and primitive sets. 0, 5, or 8 for null arguments.
int32_t Model_Clone(ModelInstance** out, const ModelInstance* source);
int32_t Model_Free(ModelInstance* instance);
int32_t Model_Release(ModelInstance* instance);
// The local-world matrix of the following draws (RhmView_SetLocalWorld, then RhmView_Update).
void Model_SetLocalWorld(const Mat4& m);
// Queues every visible part with the current local-world matrix.
int32_t Model_Draw(ModelInstance* instance);
// Queues part `index` alone, as Model_Draw queues it; nothing for a hidden part or an index
// out of range.
int32_t Model_DrawPart(ModelInstance* instance, uint32_t index);
// Queues the parts of each node's shape with local-world = the node's world matrix x the
// caller's local-world matrix. Nothing without a hierarchy.
int32_t Model_DrawHierarchy(ModelInstance* instance);
// Writes the world matrix of every node with a bone slot into that slot of every part's object.
int32_t Model_ApplyNodes(ModelInstance* instance);

// A texture by file name: shared from the texture manager, else built from the TIM2 `data` and
// recorded. 8 for a null `out`; 1 for a new name without data; else the builder's status.
// `size` bounds the reads of the TIM2 data (kTim2SizeUnknown: the data's length is not known).
int32_t Model_LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture,
                          uint32_t flags, uint32_t size = kTim2SizeUnknown);
// Model_LoadTexture with the current pack's entry for the name, picture 0, flags 0.
int32_t Model_TextureFromPack(RhmTexture** out, const char* name);

// The file-name part of a path: after its last backslash.
const char* Model_FileName(const char* path);

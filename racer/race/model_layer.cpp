/*
 * Turns model data into drawable instances, shares them through a cache keyed by file name, and
 * poses and draws them. A load first looks its name up: a slot with an owner is answered by a
 * clone, otherwise Model_Build parses the data, builds hierarchy, animation and parts, and the
 * result becomes the owner. Clones borrow the owner's textures and primitives, so the owner must
 * outlive them. Builds that take textures from CurrentPack need that pack opened first. For
 * skinned models, Model_ApplyNodes copies the current node matrices into the objects.
 */
#include "racer/race/model_layer.h"

#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/rhm_tim2.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/race/model_data.h"

QdxPack* CurrentPack = nullptr;
ModelCacheTable ModelCache = {};

namespace {

constexpr int32_t kPackOpenFailed = int32_t(0x80000000u);
constexpr uint32_t kBoneSlots = 32;
// Bone 5 sits at 44 + 3 * 5 = 59 and bone 31 at 137, so the 32 slots end at address 139.
constexpr uint32_t kPaletteAddress = 44;  // VU1 address of bone slot 0; each slot is 3 quadwords

// The zero fill matters to cleanup: Model_Free tests each pointer for null, so an instance that
// was only partly built can be freed at any stage. Suits only types for which all-zero bytes are a
// valid state.
template <typename T>
T* AllocCleared(size_t bytes) {
  void* p = ee::Malloc(bytes);
  if (p) std::memset(p, 0, bytes);
  return static_cast<T*>(p);
}

// A plain byte copy, so both matrix types must keep the same element order and Mat4 must be at
// least as large as RhmMatrix.
RhmMatrix ToRhm(const Mat4& m) {
  RhmMatrix r;
  std::memcpy(&r, &m, sizeof r);
  return r;
}

// Stands in as loader when the model's own textures are not wanted. BuildPart takes the error as
// "no texture" and carries on, so the build still succeeds.
int32_t NoTexture(RhmTexture** out, const char*) {
  *out = nullptr;
  return QDX_ERR_LOAD;
}

// The slot of the name, or -1. Every slot is compared, not only the claimed ones.
int32_t FindSlot(const char* name) {
  // With nothing claimed there is nothing to find. Otherwise unclaimed slots hold empty names,
  // which cannot match a name that passed ValidName.
  if (ModelCache.count == 0) return -1;
  for (int32_t i = 0; i < kModelCacheSlots; ++i) {
    if (std::strcmp(ModelCache.slots[i].name, name) == 0) return i;
  }
  return -1;
}

// An empty name is refused because it would match any cleared slot in FindSlot. The upper limit
// leaves room for the terminating NUL.
bool ValidName(const char* name) {
  const size_t n = std::strlen(name);
  return n > 0 && n < size_t(kModelCacheName);
}

// Changes only what is drawn, not part.texture, which is the texture Model_Free releases. A
// texture passed in by the caller therefore stays the caller's to free.
void SetDrawTexture(ModelInstance* m, RhmTexture* texture) {
  for (uint32_t i = 0; i < m->partCount; ++i) m->parts[i].drawTexture = texture;
}

// ---- Build steps ----------------------------------------------------------------------------

int32_t BuildHierarchy(ModelInstance* m, const davmodel::Parse& p) {
  if (!p.hasHrchy) return QDX_OK;
  // A single node without animation gets no hierarchy; Model_DrawHierarchy and Model_ApplyNodes
  // then return without doing anything.
  if (!p.hasAnime && p.nodes.count < 2) return QDX_OK;
  RhmHrchy* h = nullptr;
  int32_t status = RhmHrchy_Create(&h, int32_t(p.nodes.count));
  if (status != QDX_OK) return status;
  // Stored before the nodes are filled, so that Model_Free finds it if a later build step fails.
  m->hierarchy = h;
  Mat4 identity;
  Mat4_Identity(identity);
  for (uint32_t i = 0; i < p.nodes.count; ++i) {
    const davmodel::Node n = davmodel::GetNode(p, i);
    Mat4 local;
    davmodel::TransformMatrix(local, davmodel::GetTransform(p, i), n.flags);
    const Mat4 second = davmodel::GetSecondMatrix(p, i);
    const int8_t node = int8_t(i);
    RhmHrchy_SetParent(h, int8_t(n.parent), node);
    RhmHrchy_SetMatrix0(h, node, &local);
    RhmHrchy_SetMatrix1(h, node, &second);
    // The base matrix starts as zero; a node that no track drives would get a zero world.
    RhmHrchy_SetMatrix2(h, node, &identity);
    // The shape number travels as one byte: -1 becomes 255 and Model_DrawHierarchy casts it back
    // to -1. This is why the format limits shapes to 126.
    RhmHrchy_SetTag(h, node, uint8_t(int8_t(n.shape)));
  }
  if (p.hasSkin) {
    uint8_t slots = 0;
    for (uint32_t b = 0; b < kBoneSlots; ++b) {
      const int32_t node = davmodel::GetBoneNode(p, b);
      // Bones bound to a node that does not exist are passed over and leave no slot behind.
      if (node < 0 || node >= int32_t(p.nodes.count)) continue;
      RhmHrchy_SetSlot(h, int8_t(node), int8_t(b));
      // Ends as the highest bound bone plus one, not the number of bound bones: with only bones 0
      // and 4 bound it is 5.
      slots = uint8_t(b + 1);
    }
    h->slotCount = slots;
  }
  return QDX_OK;
}

// Makes one track per animation entry and turns every key's scale, rotation and translation into a
// matrix at load time, so the rotation order is needed only here.
int32_t BuildAnimation(ModelInstance* m, const davmodel::Parse& p) {
  if (!p.hasAnime || p.entries.count == 0) return QDX_OK;
  RhmAnim* a = nullptr;
  int32_t status = RhmAnim_Create(&a, int32_t(p.entries.count));
  if (status != QDX_OK) return status;
  m->animation = a;
  for (uint32_t c = 0; c < p.entries.count; ++c) {
    const davmodel::Entry e = davmodel::GetEntry(p, c);
    // The rotation order belongs to the node, not to the key values. An entry naming a node out of
    // range falls back to order 0, x y z.
    const uint32_t flags =
        (e.node >= 0 && uint32_t(e.node) < p.nodes.count) ? davmodel::GetNode(p, uint32_t(e.node)).flags : 0;
    // The period is the time of the last key, which relies on keys being stored in rising time:
    // keys at 0, 10 and 30 give 30. An entry without keys gets 0.
    const int32_t period =
        e.keyCount > 0 ? int32_t(davmodel::GetKey(p, e.firstKey + e.keyCount - 1).time) : 0;
    RhmTrack* t = nullptr;
    status = RhmTrack_Create(&t, int32_t(e.keyCount), period, e.node);
    if (status != QDX_OK) return status;
    for (uint32_t k = 0; k < e.keyCount; ++k) {
      const davmodel::Key key = davmodel::GetKey(p, e.firstKey + k);
      // Keys refer to values by index, so several keys can share one value record.
      davmodel::TransformMatrix(t->keys[k].matrix, davmodel::GetValue(p, key.value), flags);
      t->keys[k].time = key.time;
    }
    RhmAnim_SetTrack(a, int32_t(c), t);
  }
  return QDX_OK;
}

// Stores the skin weights and bone addresses into the kind-4 elements of the part that holds
// (shape, material, geometry).
void ApplyWeights(const davmodel::Parse& p, uint32_t shape, uint32_t material,
                  uint32_t geometry, RhmPrim* set) {
  // Scans the whole weight table for each part, so load time grows with parts times weight
  // records. If two records name the same vertex, the later one wins.
  for (uint32_t i = 0; i < p.weights.count; ++i) {
    const davmodel::Weight w = davmodel::GetWeight(p, i);
    if (w.shape != shape || w.material != material || w.geometry != geometry) continue;
    if (w.vertex >= uint32_t(set->count)) continue;
    float* e = reinterpret_cast<float*>(set->elements + size_t(w.vertex) * 80);
    // The weights go into components the four vertex vectors leave free: w of the position, w of
    // the normal, then z and w of the texture coordinates. BuildPart must therefore copy the
    // vertices first, or its copy would overwrite them.
    e[3] = w.weights[0];
    e[7] = w.weights[1];
    e[10] = w.weights[2];
    e[11] = w.weights[3];
    uint32_t addresses[4];
    for (int k = 0; k < 4; ++k) {
      int32_t bone = w.bones[k];
      // Bone numbers are clamped so that each address stays inside the palette: -1 gives address
      // 44 and 40 is read as bone 31, address 137.
      if (bone < 0) bone = 0;
      if (bone > 31) bone = 31;
      addresses[k] = kPaletteAddress + 3 * uint32_t(bone);
    }
    // Written as integer bits into the fifth vector, bytes 64 to 79, which only the 80-byte
    // elements have.
    std::memcpy(e + 16, addresses, sizeof addresses);
  }
}

// Builds one part from one geometry. The shape, material and geometry numbers are relative, as
// weight records use them, while geometryIndex counts through the whole geometry table.
int32_t BuildPart(ModelPart* part, const davmodel::Parse& p, uint32_t shape, uint32_t material,
                  uint32_t geometry, uint32_t geometryIndex, uint32_t texture,
                  ModelTextureLoader loader) {
  const davmodel::Geometry g = davmodel::GetGeometry(p, geometryIndex);
  const uint8_t kind = p.hasSkin ? 4 : 0;
  // Four vectors of 16 bytes make 64; a skinned element adds a fifth for the bone addresses.
  // ApplyWeights assumes the 80-byte size.
  const uint32_t stride = kind == 4 ? 80 : 64;
  RhmPrim* set = nullptr;
  int32_t status = RhmPrim_Create(&set, uint8_t(g.type & 7), kind, int32_t(g.vertexCount));
  if (status != QDX_OK) return status;
  part->primitives = set;
  for (uint32_t v = 0; v < g.vertexCount; ++v) {
    float* e = reinterpret_cast<float*>(set->elements + size_t(v) * stride);
    for (int which = 0; which < 4; ++which) {
      const Vec4 x = davmodel::GetVertexVector(g, v, which);
      std::memcpy(e + 4 * which, &x, sizeof x);
    }
  }
  if (p.hasSkin) {
    ApplyWeights(p, shape, material, geometry, set);
    // The palette takes the smallest of node count, 32 and matrix count: 40 nodes with 25 base
    // matrices give 25. Without a hierarchy block it stays empty.
    uint32_t n = p.hasHrchy ? p.nodes.count : 0;
    if (n > kBoneSlots) n = kBoneSlots;
    if (n > p.baseMatrices.count) n = p.baseMatrices.count;
    for (uint32_t i = 0; i < n; ++i) set->palette[i] = ToRhm(davmodel::GetMatrix(p.baseMatrices, i));
    set->matrixCount = int32_t(n);
  }
  RhmPrim_ResetBounds(set);
  status = RhmObject_Create(&part->object, set);
  if (status != QDX_OK) {
    part->object = nullptr;
    return status;
  }
  char name[davmodel::kTextureName] = {};
  if (p.hasTim2 && texture < p.textures.count) davmodel::GetTextureName(p, texture, name);
  if (name[0] != '\0') {
    const int32_t loaded = loader ? loader(&part->texture, name) : RhmTex_Load(&part->texture, name, 0, 0);
    if (loaded != QDX_OK) part->texture = nullptr;  // drawn without a texture of its own
    part->drawTexture = part->texture;
  } else {
    part->drawTexture = nullptr;
  }
  // Has to be set by hand, since -1 means "send no blend mode" and the cleared memory would mean
  // mode 0.
  part->blendMode = -1;
  part->shape = int32_t(shape);
  return QDX_OK;
}

// Counts the parts first, allocates them in one array, then builds them in the same shape,
// material, geometry order, so `next` stays within the array.
int32_t BuildFrom(ModelInstance* m, const davmodel::Parse& p, ModelTextureLoader loader) {
  // Summed in 64 bits because shapes may point at the same materials: the total can exceed the
  // geometry count, and a 32-bit sum could wrap below the limit.
  uint64_t parts = 0;
  for (uint32_t s = 0; s < p.shapeCount; ++s) {
    const davmodel::Shape sh = davmodel::GetShape(p, s);
    for (uint32_t k = 0; k < sh.materialCount; ++k) {
      parts += davmodel::GetMaterial(p, sh.firstMaterial + k).geometryCount;
    }
  }
  if (parts > 0xffff) return QDX_ERR_LOAD;
  // Set before any part is built. After a failure Model_Free walks all of them, and the untouched
  // ones hold null pointers.
  m->partCount = uint32_t(parts);
  if (parts > 0) {
    m->parts = AllocCleared<ModelPart>(sizeof(ModelPart) * parts);
    if (!m->parts) {
      m->partCount = 0;
      return QDX_ERR_NO_MEMORY;
    }
  }
  int32_t status = BuildHierarchy(m, p);
  if (status == QDX_OK) status = BuildAnimation(m, p);
  uint32_t next = 0;
  for (uint32_t s = 0; s < p.shapeCount && status == QDX_OK; ++s) {
    const davmodel::Shape sh = davmodel::GetShape(p, s);
    for (uint32_t k = 0; k < sh.materialCount && status == QDX_OK; ++k) {
      const davmodel::Material mat = davmodel::GetMaterial(p, sh.firstMaterial + k);
      for (uint32_t g = 0; g < mat.geometryCount && status == QDX_OK; ++g) {
        status = BuildPart(&m->parts[next++], p, s, k, g, mat.firstGeometry + g, mat.texture,
                           loader);
      }
    }
  }
  return status;
}

// Sends a part's state and queues its object.
void DrawPart(const ModelPart& part) {
  // With -1 here, or 0 for the test register, nothing is sent and whatever state was set earlier
  // stays in force.
  if (part.blendMode != -1) RhmState_SetBlend(part.blendMode);
  if (part.testRegister != 0) RhmState_SetTestRaw(part.testRegister);
  RhmTex_Bind(part.drawTexture, 1);
  RhmObject_Draw(part.object);
}

// Not cached (slot -1) or cached without an owner: build into the slot, claiming a new one when
// needed. `build` makes the instance.
template <typename Build>
int32_t LoadInto(ModelInstance** out, const char* name, int32_t slot, RhmTexture* texture,
                 Build build) {
  // Slots are claimed in order and the claim comes before the build. If the build fails, the name
  // stays without an owner, and the next load of that name tries again in the same slot instead of
  // using another.
  if (slot < 0) {
    if (ModelCache.count >= uint32_t(kModelCacheSlots)) return QDX_ERR_LOAD;
    slot = int32_t(ModelCache.count);
    ModelCacheSlot& s = ModelCache.slots[slot];
    s.references = 0;
    std::memset(s.name, 0, sizeof s.name);
    std::memcpy(s.name, name, std::strlen(name));
    ++ModelCache.count;
  }
  ModelCacheSlot& s = ModelCache.slots[slot];
  ModelInstance* m = nullptr;
  const int32_t status = build(&m);
  if (status != QDX_OK) return status;
  // Counts the owner as the first reference; CloneFrom adds one per clone. Model_Free does not
  // touch the cache, so freeing an instance leaves the count unchanged.
  ++s.references;
  s.owner = m;
  if (texture) SetDrawTexture(m, texture);
  *out = m;
  return QDX_OK;
}

int32_t CloneFrom(ModelInstance** out, ModelCacheSlot& s, RhmTexture* texture) {
  ModelInstance* m = nullptr;
  const int32_t status = Model_Clone(&m, s.owner);
  if (status != QDX_OK) return status;
  ++s.references;
  if (texture) SetDrawTexture(m, texture);
  *out = m;
  return QDX_OK;
}

}  // namespace

// Only the backslash separates directories: "cars\a.dav" gives "a.dav", while "cars/a.dav" comes
// back whole. The path must not be null.
const char* Model_FileName(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// ---- Current pack -----------------------------------------------------------------------------

int32_t CurPack_Open(const char* path) {
  CurrentPack = nullptr;
  if (path == nullptr) return kPackOpenFailed;
  CurrentPack = QdxPac_Open(path);
  return CurrentPack ? 0 : kPackOpenFailed;
}

const uint8_t* CurPack_Find(const char* name, uint32_t* size) {
  // Cleared first, so a failed search with no open pack or no name leaves a size of 0.
  if (size) *size = 0;
  if (CurrentPack == nullptr || name == nullptr) return nullptr;
  return QdxPac_Find(CurrentPack, Model_FileName(name), size);
}

int32_t CurPack_Close() {
  if (CurrentPack) QdxPac_Close(CurrentPack);
  CurrentPack = nullptr;
  return 0;
}

// ---- Model cache ------------------------------------------------------------------------------

void ModelCache_Reset() { std::memset(&ModelCache, 0, sizeof ModelCache); }

// Makes the cache forget its owners without freeing them, so later loads build anew. Slots without
// an owner keep their names, and the slot count is unchanged, so new names take further slots
// until ModelCache_Reset.
void ModelCache_ClearNames() {
  for (ModelCacheSlot& s : ModelCache.slots) {
    if (s.owner == nullptr) continue;
    std::memset(s.name, 0, sizeof s.name);
    s.owner = nullptr;
  }
}

int32_t ModelCache_RefCount(const char* path) {
  if (path == nullptr) return 0;
  const char* name = Model_FileName(path);
  if (!ValidName(name)) return 0;
  const int32_t slot = FindSlot(name);
  return slot < 0 ? 0 : ModelCache.slots[slot].references;
}

int32_t ModelCache_Load(ModelInstance** out, const void* data, uint32_t size, const char* path,
                        RhmTexture* texture) {
  if (out == nullptr || path == nullptr) return QDX_ERR_BAD_ARG;
  const char* name = Model_FileName(path);
  if (!ValidName(name)) return QDX_ERR_BAD_ARG;
  const int32_t slot = FindSlot(name);
  // On a hit the data is not looked at and may be null. Without a hit, null data fails before a
  // slot is claimed.
  if (slot >= 0 && ModelCache.slots[slot].owner) return CloneFrom(out, ModelCache.slots[slot], texture);
  if (data == nullptr) return QDX_ERR_LOAD;
  return LoadInto(out, name, slot, texture, [&](ModelInstance** m) {
    return Model_Build(m, data, size, texture ? NoTexture : Model_TextureFromPack, 0);
  });
}

int32_t ModelCache_LoadFile(ModelInstance** out, const char* path, RhmTexture* texture) {
  if (out == nullptr || path == nullptr) return QDX_ERR_BAD_ARG;
  const char* name = Model_FileName(path);
  if (!ValidName(name)) return QDX_ERR_BAD_ARG;
  const int32_t slot = FindSlot(name);
  if (slot >= 0 && ModelCache.slots[slot].owner) return CloneFrom(out, ModelCache.slots[slot], texture);
  // The file is read inside the callback, so a full cache is reported without reading it.
  return LoadInto(out, name, slot, texture, [&](ModelInstance** m) {
    uint32_t bytes = 0;
    uint8_t* file = QdxFile_Load(path, &bytes);
    if (file == nullptr) return int32_t(QDX_ERR_LOAD);
    // A null loader makes BuildPart load textures through RhmTex_Load by name instead of from the
    // current pack.
    const int32_t status = Model_Build(m, file, bytes, texture ? NoTexture : nullptr, 1);
    ee::Free(file);
    return status;
  });
}

int32_t ModelCache_Build(ModelInstance** out, const void* data, uint32_t size, int32_t noTextures) {
  return Model_Build(out, data, size, noTextures ? NoTexture : Model_TextureFromPack, 0);
}

// ---- Instances --------------------------------------------------------------------------------

int32_t Model_Build(ModelInstance** out, const void* data, uint32_t size,
                    ModelTextureLoader loader, int32_t copy) {
  if (out == nullptr || data == nullptr) return QDX_ERR_BAD_ARG;
  ModelInstance* m = AllocCleared<ModelInstance>(sizeof(ModelInstance));
  if (!m) return QDX_ERR_NO_MEMORY;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint8_t* own = nullptr;
  if (copy) {
    // At least one byte is requested, so that a null result can only mean lack of memory.
    own = static_cast<uint8_t*>(ee::Memalign(64, size ? size : 1));
    if (!own) {
      ee::Free(m);
      return QDX_ERR_NO_MEMORY;
    }
    std::memcpy(own, data, size);
    bytes = own;
  }
  davmodel::Parse parse;
  int32_t status = davmodel::ParseModel(bytes, size, &parse);
  if (status == QDX_OK) status = BuildFrom(m, parse, loader);
  // The parse points into this copy, so it can go only after BuildFrom, which has by then copied
  // vertices, matrices and names out of it.
  if (own) ee::Free(own);
  if (status != QDX_OK) {
    Model_Free(m);
    return status;
  }
  *out = m;
  return QDX_OK;
}

int32_t Model_Clone(ModelInstance** out, const ModelInstance* source) {
  if (out == nullptr || source == nullptr) return QDX_ERR_BAD_ARG;
  ModelInstance* m = AllocCleared<ModelInstance>(sizeof(ModelInstance));
  if (!m) return QDX_ERR_NO_MEMORY;
  // Set before anything can fail: on the error path Model_Free must already know not to free the
  // source's textures and primitives.
  m->flags = kModelShared;
  int32_t status = QDX_OK;
  if (source->partCount > 0) {
    m->parts = AllocCleared<ModelPart>(sizeof(ModelPart) * source->partCount);
    if (!m->parts) status = QDX_ERR_NO_MEMORY;
  }
  // Set only once the array exists, since Model_Free indexes parts up to this count.
  if (status == QDX_OK) m->partCount = source->partCount;
  if (status == QDX_OK && source->hierarchy) {
    status = RhmHrchy_CreateFromData(&m->hierarchy, source->hierarchy);
    if (status != QDX_OK) m->hierarchy = nullptr;
  }
  if (status == QDX_OK && source->animation) {
    status = RhmAnim_Clone(&m->animation, source->animation);
    if (status != QDX_OK) m->animation = nullptr;
  }
  for (uint32_t i = 0; i < m->partCount && status == QDX_OK; ++i) {
    const ModelPart& from = source->parts[i];
    ModelPart& to = m->parts[i];
    to.texture = from.texture;
    to.drawTexture = from.drawTexture;
    to.primitives = from.primitives;
    to.spare = from.spare;
    to.blendMode = from.blendMode;
    to.testRegister = from.testRegister;
    to.shape = from.shape;
    // A clone starts with all parts visible, even where the source has hidden some.
    to.hidden = 0;
    // Each clone gets its own objects over the shared primitives, so Model_ApplyNodes can pose it
    // separately from its source.
    status = RhmObject_Create(&to.object, to.primitives);
    if (status != QDX_OK) to.object = nullptr;
  }
  if (status != QDX_OK) {
    Model_Free(m);
    return status;
  }
  *out = m;
  return QDX_OK;
}

int32_t Model_Free(ModelInstance* instance) {
  if (instance == nullptr) return 0;
  const bool shared = (instance->flags & kModelShared) != 0;
  for (uint32_t i = 0; i < instance->partCount; ++i) {
    ModelPart& part = instance->parts[i];
    // A clone only borrows textures and primitives; its objects, hierarchy, animation and part
    // array are its own and are freed below in either case.
    if (!shared) {
      if (part.texture) RhmTex_Free(part.texture);
      part.texture = nullptr;
      part.drawTexture = nullptr;
      if (part.primitives) RhmPrim_Free(part.primitives);
      part.primitives = nullptr;
    }
    if (part.object) RhmObject_Free(part.object);
    part.object = nullptr;
  }
  if (instance->hierarchy) RhmHrchy_Free(instance->hierarchy);
  if (instance->animation) RhmAnim_Free(instance->animation);
  if (instance->parts) ee::Free(instance->parts);
  ee::Free(instance);
  return 0;
}

int32_t Model_Release(ModelInstance* instance) { return Model_Free(instance); }

void Model_SetLocalWorld(const Mat4& m) {
  const RhmMatrix r = ToRhm(m);
  RhmView_SetLocalWorld(&r);
  RhmView_Update();
}

int32_t Model_Draw(ModelInstance* instance) {
  if (instance == nullptr) return 0;
  for (uint32_t i = 0; i < instance->partCount; ++i) {
    if (instance->parts[i].hidden == 0) DrawPart(instance->parts[i]);
  }
  return 0;
}

int32_t Model_DrawPart(ModelInstance* instance, uint32_t index) {
  if (instance == nullptr || index >= instance->partCount) return 0;
  if (instance->parts[index].hidden == 0) DrawPart(instance->parts[index]);
  return 0;
}

int32_t Model_DrawHierarchy(ModelInstance* instance) {
  if (instance == nullptr || instance->hierarchy == nullptr) return 0;
  RhmMatrix caller;
  // Taken once before the loop, because each drawn node overwrites the view's local-world matrix;
  // reading it inside would chain one node's matrix onto the next.
  RhmView_GetLocalWorld(&caller);
  const RhmHrchy* h = instance->hierarchy;
  for (int8_t n = 0; n < h->count; ++n) {
    const int8_t shape = int8_t(h->nodes[n].tag);
    if (shape == -1) continue;
    Mat4 world;
    RhmHrchy_GetWorldMatrix(h, n, &world);
    // Row-vector order: the node's world matrix applies first, then the caller's. The last drawn
    // node's matrix remains in the view on return.
    const RhmMatrix lw = RhmView_Multiply(ToRhm(world), caller);
    RhmView_SetLocalWorld(&lw);
    RhmView_Update();
    for (uint32_t i = 0; i < instance->partCount; ++i) {
      const ModelPart& part = instance->parts[i];
      if (part.shape == shape && part.hidden == 0) DrawPart(part);
    }
  }
  return 0;
}

// Reads the world matrices as they stand, so the nodes must be posed before this call.
int32_t Model_ApplyNodes(ModelInstance* instance) {
  if (instance == nullptr || instance->hierarchy == nullptr) return 0;
  const RhmHrchy* h = instance->hierarchy;
  for (int8_t n = 0; n < h->count; ++n) {
    const int8_t slot = h->nodes[n].slot;
    // Nodes that carry no bone are skipped, and the upper bound keeps the copy inside the 32-slot
    // palette.
    if (slot < 0 || slot >= int8_t(kBoneSlots)) continue;
    Mat4 w;
    RhmHrchy_GetWorldMatrix(h, n, &w);
    // Packs an affine matrix into three quadwords: each holds one rotation row, with one
    // translation component in w. The matrix's fourth column is dropped.
    const float rows[3][4] = {{w.row[0].x, w.row[0].y, w.row[0].z, w.row[3].x},
                              {w.row[1].x, w.row[1].y, w.row[1].z, w.row[3].y},
                              {w.row[2].x, w.row[2].y, w.row[2].z, w.row[3].z}};
    for (uint32_t i = 0; i < instance->partCount; ++i) {
      RhmObject* o = instance->parts[i].object;
      if (o == nullptr) continue;
      std::memcpy(o->staging + kRhmObjPalette + 3 * uint32_t(slot), rows, sizeof rows);
    }
  }
  return 0;
}

int32_t Model_LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture,
                          uint32_t flags, uint32_t size) {
  if (out == nullptr) return QDX_ERR_BAD_ARG;
  if (name == nullptr) return QDX_ERR_BAD_ARG;
  // A texture already registered under this name is returned without touching the data, so a null
  // pointer is an error only for a new name.
  if (RhmTexMgr_Find(name, out) == QDX_OK) return QDX_OK;
  if (data == nullptr) return QDX_ERR_LOAD;
  int32_t status = RhmTex_CreateFromTim2(out, data, picture, flags, size);
  if (status != QDX_OK) return status;
  status = RhmTexMgr_Add(name, *out);
  if (status != QDX_OK) {
    // An unregistered texture is not handed out: it is released and the caller's pointer cleared.
    RhmTexMgr_Release(*out);
    *out = nullptr;
  }
  return status;
}

int32_t Model_TextureFromPack(RhmTexture** out, const char* name) {
  if (name == nullptr) return QDX_ERR_BAD_ARG;
  uint32_t size = 0;
  // The pack is searched by bare file name, but the texture is registered under the full name as
  // given. A name missing from the pack still succeeds if it is already registered.
  const uint8_t* data = CurPack_Find(name, &size);
  return Model_LoadTexture(out, data, name, 0, 0, size);
}

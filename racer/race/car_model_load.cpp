// Car models: the set, loading each car from its car pack, clones for the split screen, the
// zone targets, and the teardown.
#include <cstdio>
#include <cstring>

#include "platform/core/memory.h"
#include "platform/gs/graph.h"
#include "racer/data/car_files.h"
#include "racer/qdx/rhm/rhm_anim.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/car_model.h"
#include "racer/race/car_trail.h"
#include "racer/race/model_material.h"

// Offsets are subtracted when placed, so a positive y is above the car's position and a negative x
// is to its right. Exhaust and smoke have negative z, the tail side. In model 3 the steering wheel
// and needle share x = -0.29, so they sit off centre together, and its second exhaust is at x =
// +0.3397.
const CarModelDrawTable CarModelDrawTables[kCarModels] = {
    {{0, 0.3914f, 0.9032f, 0}, {0, 0.3943f, 0.9759f, 0}, {-0.135f, 0.1712f, -1.729f, 0},
     {-0.67f, 0, -1.95f, 0}},
    {{0, 0.62f, 0.15f, 0}, {0, 0.621f, 0.2235f, 0}, {-0.3561f, 0.1011f, -1.8726f, 0},
     {-0.65f, 0, -2.2f, 0}},
    {{0, 0.53f, 1.18f, 0}, {0, 0.5299f, 1.2551f, 0}, {-0.576f, 0.1064f, -1.6847f, 0},
     {-0.6f, 0, -2.09f, 0}},
    {{-0.29f, 0.69f, 0.54f, 0}, {-0.29f, 0.6944f, 0.6187f, 0}, {-0.3397f, 0.2481f, -1.6881f, 0},
     {-0.5f, 0, -2.01f, 0}},
    {{-0.225f, 0.655f, -0.27f, 0}, {-0.225f, 0.6587f, -0.1887f, 0}, {-0.4f, 0.2401f, -1.7282f, 0},
     {-0.4f, 0, -2.0f, 0}},
};
// The negative y puts both scrape points below the car's position; the sign of z separates nose
// from tail.
const Vec4 kCarFrontScrape = {-1.112f, -0.324f, 1.181f, 0};
const Vec4 kCarRearScrape = {-1.04f, -0.27f, -1.24f, 0};

CarTextureCache CarTextureCaches[2] = {};
CarModelLinkTable CarModelLinks;

namespace {

// Must equal the size of the viewport that CarModel_RenderZoneView sets, or the picture would not
// match the target.
constexpr int32_t kZoneSize = 128;
constexpr uint32_t kEffectsComputer = 0x80;   // kind 7 only
constexpr uint32_t kEffectsSecondPlayer = 0x17f;  // every kind but 7
constexpr float kNeutral[4] = {128, 128, 128, 128};

// What LoadCar needs besides the entry.
struct CarLoad {
  CarModelEntry* entry;
  const float* colourOffset;
  const float* colourFactor;
  // Filled in by BodyTexture before a model is loaded, because the models take the pointer.
  RhmTexture* bodyTexture;
};

// A model of the car by file name, through the model cache from the current pack.
int32_t Load(ModelInstance** out, const char* name, RhmTexture* texture) {
  uint32_t size = 0;
  // The name is looked up in the current pack and is also the cache key. The result is not tested
  // here, and every failure of the cache load becomes kCarModelFailed.
  const uint8_t* data = CurPack_Find(name, &size);
  return ModelCache_Load(out, data, size, name, texture) == 0 ? 0 : kCarModelFailed;
}

// Vertex tints change the vertices every instance of a name shares: only the load that built
// the model tints it.
void TintOnce(ModelInstance* model, const char* name, const CarLoad& l) {
  // The count is 1 just after the first load and 2 after a second car asks for the same name.
  // Without the test, the second car would add the colour offset to the shared vertices again.
  if (ModelCache_RefCount(name) == 1) Model_TintVertexColor(model, l.colourOffset, l.colourFactor);
}

int32_t LoadTinted(ModelInstance** out, const char* name, const CarLoad& l) {
  if (Load(out, name, l.bodyTexture) != 0) return kCarModelFailed;
  TintOnce(*out, name, l);
  return 0;
}

int32_t LoadFile(ModelInstance** out, int32_t file, RhmTexture* texture, const CarLoad& l) {
  char name[kModelCacheName];
  CarFileName(name, sizeof name, l.entry->model, file);
  return Load(out, name, texture);
}

int32_t LoadFileTinted(ModelInstance** out, int32_t file, const CarLoad& l) {
  char name[kModelCacheName];
  CarFileName(name, sizeof name, l.entry->model, file);
  return LoadTinted(out, name, l);
}

// The body texture cache of the entry's model, filled from the open pack the first time.
int32_t BodyTexture(const CarModelEntry* e, RhmTexture** out) {
  // Models 0 to 3 share one cache, so whichever of them loads first fills it for all four. Later
  // cars take their texture from it without touching the pack.
  CarTextureCache& cache = CarTextureCaches[e->model == 4 ? 1 : 0];
  if (cache.loaded == 0) {
    for (int32_t livery = 0; livery < kCarLiveries; ++livery) {
      char name[kModelCacheName];
      CarLiveryFileName(name, sizeof name, e->model, livery);
      RhmTexture*& t = cache.textures[livery];
      // On failure the cache is not marked loaded, but textures already created stay in the array,
      // where CarModel_Free finds them.
      if (Model_TextureFromPack(&t, name) != 0 || t == nullptr) return kCarModelFailed;
      RhmTex_SetFilter(t, 0);
      RhmTex_LockTarget(t, 1);
    }
    cache.loaded = 1;
  }
  // A livery outside 0..8 takes texture 0.
  const int32_t livery = e->livery >= 0 && e->livery < kCarLiveries ? e->livery : 0;
  *out = cache.textures[livery];
  return 0;
}

int32_t LoadZoneView(CarModelEntry* e, const CarLoad& l) {
  // The target is created before the two overlays because they are loaded with it as their
  // texture.
  if (RhmTex_Create(&e->zoneTarget, kRhmPsmCt32, kZoneSize, kZoneSize, nullptr, kRhmSurfTarget) != 0) {
    // Cleared so that FreeEntry does not release a target that was never made. Failures further
    // down leave the target in the entry for FreeEntry to release.
    e->zoneTarget = nullptr;
    return kCarModelFailed;
  }
  if (RhmTex_LockTarget(e->zoneTarget, 1) != 0) return kCarModelFailed;
  if (LoadFile(&e->bodyZone, kCarFileBodyZone, e->zoneTarget, l) != 0) return kCarModelFailed;
  Model_SetVertexColor(e->bodyZone, kNeutral);
  if (LoadFile(&e->cockpitZone, kCarFileCockpitZone, e->zoneTarget, l) != 0) return kCarModelFailed;
  Model_SetVertexColor(e->cockpitZone, kNeutral);
  return 0;
}

int32_t LoadBrakeLights(CarModelEntry* e, uint32_t split, const CarLoad& l) {
  if (split == 0) {
    if (LoadFile(&e->brakeLights, kCarFileBrakeLights, nullptr, l) != 0) return kCarModelFailed;
  } else {
    char name[kModelCacheName];
    CarFileName(name, sizeof name, e->model, kCarFileBrakeLights);
    uint32_t size = 0;
    const uint8_t* data = CurPack_Find(name, &size);
    // In the split screen each car builds its own brake lights instead of taking them from the
    // cache by name. Both players may drive the same model, and one shared model could not carry
    // two different brake levels.
    if (data == nullptr || ModelCache_Build(&e->brakeLights, data, size, 1) != 0) {
      e->brakeLights = nullptr;
      return kCarModelFailed;
    }
  }
  // The level is 0 after CarModel_SetEntry, so the lights start out dark.
  Model_SetAlpha(e->brakeLights, e->brakeLevel);
  return 0;
}

int32_t LoadShadow(CarModelEntry* e, uint32_t split, const float* shadowOffset) {
  char name[kModelCacheName];
  CarFileName(name, sizeof name, e->model, split != 0 ? kCarFileShadowSplit : kCarFileShadow);
  if (Load(&e->shadow, name, nullptr) != 0) return kCarModelFailed;
  // The same rule as in TintOnce: cars of one model share the shadow's vertices, and subtracting
  // the offset again for the next car would change its colour twice.
  if (ModelCache_RefCount(name) == 1) {
    Model_SetAlpha(e->shadow, kCarShadowAlpha);
    Model_SubVertexColor(e->shadow, shadowOffset);
  }
  return 0;
}

// Stops at the first model that fails and leaves the earlier ones in the entry, so the caller
// releases a half-loaded car through CarModel_Free.
int32_t LoadPlayerCar(CarModelEntry* e, uint32_t split, const float* shadowOffset, const CarLoad& l) {
  if (LoadFileTinted(&e->body, kCarFileBody, l) != 0) return kCarModelFailed;
  if (LoadFileTinted(&e->cockpit, kCarFileCockpit, l) != 0) return kCarModelFailed;
  // Reflection and zone overlays are drawn by the one-screen path only, so the split screen does
  // not spend memory on them.
  if (split == 0) {
    if (LoadFile(&e->bodyReflection, kCarFileBodyReflection, nullptr, l) != 0) return kCarModelFailed;
    if (LoadFile(&e->cockpitReflection, kCarFileCockpitReflection, nullptr, l) != 0) return kCarModelFailed;
    if (LoadZoneView(e, l) != 0) return kCarModelFailed;
  }
  if (LoadBrakeLights(e, split, l) != 0) return kCarModelFailed;
  if (LoadShadow(e, split, shadowOffset) != 0) return kCarModelFailed;
  if (LoadFileTinted(&e->steeringWheel, kCarFileSteeringWheel, l) != 0) return kCarModelFailed;
  // The load above succeeded, so the model exists, but it need not be animated.
  if (e->steeringWheel->animation != nullptr) {
    RhmAnim_SetLoop(e->steeringWheel->animation, 1);
    RhmAnim_SetRange(e->steeringWheel->animation, 1, 2);
  }
  if (split == 0 && LoadFile(&e->needle, kCarFileNeedle, l.bodyTexture, l) != 0) return kCarModelFailed;
  for (int32_t w = 0; w < kCarWheels; ++w) {
    char name[kModelCacheName];
    CarWheelFileName(name, sizeof name, e->model, w);
    if (Load(&e->wheels[w], name, nullptr) != 0) return kCarModelFailed;
    TintOnce(e->wheels[w], name, l);
  }
  // In the split screen each player also appears in the other's viewport, where CarModel_SelectLod
  // can return 0, 1 or 2, so all three levels are needed. The one-screen race draws its player car
  // in full only.
  if (split != 0) {
    for (int32_t level = 0; level < kCarLodLevels; ++level) {
      char name[kModelCacheName];
      CarLodFileName(name, sizeof name, e->model, level, false);
      if (LoadTinted(&e->farModels[level], name, l) != 0) return kCarModelFailed;
    }
  }
  return 0;
}

int32_t LoadOtherCar(CarModelEntry* e, uint32_t split, const CarLoad& l) {
  if (split != 0) return kCarModelFailed;  // the split screen has player cars only
  // Two levels are enough because CarModel_SelectLod returns no 2 in one screen. The third pointer
  // stays null.
  for (int32_t level = 0; level < 2; ++level) {
    char name[kModelCacheName];
    CarLodFileName(name, sizeof name, e->model, level, true);
    if (LoadTinted(&e->farModels[level], name, l) != 0) return kCarModelFailed;
  }
  return 0;
}

int32_t LoadEffects(CarModelSet* set, const float* colourOffset) {
  // The effects are loaded once, into the first player car, and the other cars copy from it. If no
  // player car is found, entry 0 is the source, as it is in the split screen.
  int32_t first = 0;
  if (set->split == 0) {
    for (int32_t i = 0; i < set->count; ++i) {
      if (set->entries[i].kind == kCarPlayer) {
        first = i;
        break;
      }
    }
  }
  CarEffectRecord* source = &set->entries[first].effects;
  CarEffect_Clear(source);
  if (CarEffect_LoadChecked(source, colourOffset) != 0) return kCarModelFailed;
  for (int32_t i = 0; i < set->count; ++i) {
    // In the split screen only entry 1 receives a copy. In a one-screen race of four cars with the
    // player at 0, entries 1, 2 and 3 each get kind 7 alone.
    if (i == first || (set->split != 0 && i != 1)) continue;
    CarEffectRecord* r = &set->entries[i].effects;
    CarEffect_Clear(r);
    const uint32_t mask = set->split != 0 ? kEffectsSecondPlayer : kEffectsComputer;
    if (CarEffect_Copy(r, source, mask) != 0) return kCarModelFailed;
  }
  return 0;
}

// Nulling the caller's pointer keeps a second teardown from freeing the model twice. It is also
// called with null, since a computer car lacks most of the models.
void FreeModel(ModelInstance*& m) {
  Model_Free(m);
  m = nullptr;
}

void FreeEntry(CarModelEntry& e) {
  // Clones go before the models they share.
  FreeModel(e.brakeLightsClone);
  for (ModelInstance*& m : e.farModelClones) FreeModel(m);
  for (ModelInstance*& m : e.wheelClones) FreeModel(m);
  ModelInstance** models[] = {&e.body, &e.cockpit, &e.bodyReflection, &e.cockpitReflection,
                              &e.bodyZone, &e.cockpitZone, &e.steeringWheel, &e.needle,
                              &e.shadow, &e.brakeLights};
  for (ModelInstance** m : models) FreeModel(*m);
  for (ModelInstance*& m : e.farModels) FreeModel(m);
  for (ModelInstance*& m : e.wheels) FreeModel(m);
  e.reflectionTexture = nullptr;
  // The overlays that draw with the target are already gone here. The lock taken in LoadZoneView
  // is lifted before the release.
  if (e.zoneTarget != nullptr) {
    RhmTex_LockTarget(e.zoneTarget, 0);
    RhmTex_Release(e.zoneTarget);
    e.zoneTarget = nullptr;
  }
  CarEffect_Free(&e.effects);
}

}  // namespace

int32_t CarModel_Alloc(CarModelSet* set, int32_t count, uint32_t split) {
  if (set == nullptr || count <= 0) return kCarModelFailed;
  const size_t bytes = sizeof(CarModelEntry) * size_t(count);
  // The entries hold four-float vectors, and the console's quadword loads and stores need 16-byte
  // alignment.
  void* p = ee::Memalign(16, bytes);
  if (p == nullptr) return kCarModelFailed;
  // Null pointers mean "not loaded" everywhere: drawing skips them, and FreeEntry can run on a car
  // that was loaded halfway or not at all.
  std::memset(p, 0, bytes);
  set->split = split;
  set->count = count;
  set->entries = static_cast<CarModelEntry*>(p);
  // The caches are cleared without freeing anything, so an earlier set must have gone through
  // CarModel_Free before this call.
  std::memset(CarTextureCaches, 0, sizeof CarTextureCaches);
  return 0;
}

void CarModel_SetEntry(CarModelSet* set, int32_t model, int32_t livery, int32_t index, int32_t kind,
                       int32_t screen) {
  // Comes after CarModel_Alloc and before loading, which reads model, livery and kind from here.
  // Model pointers are not touched, so calling it on a loaded car keeps its models.
  if (set == nullptr || index < 0 || index >= set->count) return;
  CarModelEntry& e = set->entries[index];
  e.model = model;
  e.livery = livery;
  e.index = index;
  e.kind = kind;
  e.screen = screen;
  const CarModelDrawTable& t = CarModelDrawTables[model >= 0 && model < kCarModels ? model : 0];
  e.steeringPivot = t.steeringPivot;
  e.needlePivot = t.needlePivot;
  e.reflectionTexture = nullptr;
  e.section = e.sectionEntry = e.reverse = 0;
  e.zoneCounter = e.handTime = 0;
  e.steeringAngle = e.needleAngle = e.brakeLevel = 0.0f;
  e.handState = 2;
  // All bits set: every wheel counts as on the car until an update clears its bit.
  e.wheelMask = ~0u;
}

int32_t CarModel_LoadCar(CarModelEntry* entry, const char* packPath, const float* colourOffset,
                         const float* colourFactor, const float* shadowOffset, uint32_t split,
                         int32_t openPack) {
  if (entry == nullptr) return kCarModelFailed;
  // Loading refuses a model outside the range, although CarModel_SetEntry accepts it and gives it
  // the pivots of model 0.
  if (entry->model < 0 || entry->model >= kCarModels) return kCarModelFailed;
  if (openPack != 0 && CurPack_Open(packPath) != 0) return kCarModelFailed;
  CarLoad l{entry, colourOffset, colourFactor, nullptr};
  // The body texture comes first because the car's models are bound to it as they load.
  int32_t status = BodyTexture(entry, &l.bodyTexture);
  if (status == 0) {
    status = entry->kind == kCarPlayer ? LoadPlayerCar(entry, split, shadowOffset, l)
                                       : LoadOtherCar(entry, split, l);
  }
  if (openPack != 0) CurPack_Close();  // also after a failure: no pack stays open
  return status;
}

int32_t CarModel_LoadAll(CarModelSet* set, const float* colourOffset, const float* colourFactor,
                         const float* shadowOffset) {
  if (set == nullptr || set->count <= 0) return kCarModelFailed;
  Trail_Alloc(set->split, colourOffset, colourFactor);
  // Going model by model brings cars of one model together, so a computer car can follow another
  // that has just loaded the same files.
  for (int32_t model = 0; model < kCarModels; ++model) {
    int32_t previousKind = -1;
    for (int32_t i = 0; i < set->count; ++i) {
      CarModelEntry& e = set->entries[i];
      if (e.model != model) continue;
      char pack[kModelCacheName], path[64];
      const int32_t packKind = set->split != 0       ? kCarPackSplit
                               : e.kind == kCarPlayer ? kCarPackPlayer
                                                      : kCarPackComputer;
      CarPackName(pack, sizeof pack, model, packKind);
      std::snprintf(path, sizeof path, "%s\\%s", kCarDir, pack);
      // LoadCar closes the pack again, so a car with open = 0 finds none open and depends on the
      // texture and model caches. Take a player and two computer cars of model 2 and one computer
      // car of model 3: the player opens a pack, the first computer car opens another, the second
      // opens none, and the model 3 car opens its own because previousKind starts again at -1.
      const int32_t open = e.kind == kCarPlayer || previousKind != e.kind ? 1 : 0;
      previousKind = e.kind;
      const int32_t status =
          CarModel_LoadCar(&e, path, colourOffset, colourFactor, shadowOffset, set->split, open);
      if (status != 0) return kCarModelFailed;
    }
  }
  // Effects come last, once for the whole set, since the cars copy them from one another.
  return LoadEffects(set, colourOffset);
}

int32_t CarModel_CreateInstances(CarModelSet* set, int32_t index) {
  if (set == nullptr || index < 0 || index >= set->count) return kCarModelFailed;
  CarModelEntry& e = set->entries[index];
  for (int32_t w = 0; w < kCarWheels; ++w) {
    // Needs the car loaded first: a model that is still null is passed over without an error and
    // gets no clone. A failed clone is set to null so that the teardown does not free it.
    if (e.wheels[w] != nullptr && Model_Clone(&e.wheelClones[w], e.wheels[w]) != 0) {
      e.wheelClones[w] = nullptr;
      return kCarModelFailed;
    }
  }
  if (e.brakeLights != nullptr && Model_Clone(&e.brakeLightsClone, e.brakeLights) != 0) {
    e.brakeLightsClone = nullptr;
    return kCarModelFailed;
  }
  CarEffect_CreateInstances(&e.effects);
  return 0;
}

void CarModel_PrepareTargets(CarModelSet* set) {
  if (set == nullptr) return;
  for (int32_t i = 0; i < set->count; ++i) {
    CarModelEntry& e = set->entries[i];
    if (e.kind != kCarPlayer || e.zoneTarget == nullptr) continue;
    // The frame draws nothing; binding the target is enough to bring it into graphics memory. Each
    // target gets a frame of its own, and the sync and the wait for the vertical blank let it
    // finish before the next begins.
    if (RhmFrame_Begin() == 0) {
      RhmTex_Bind(e.zoneTarget, 1);
      RhmFrame_End();
    }
    RhmFrame_Sync();
    gs::SyncV(0);
  }
}

int32_t CarModel_Free(CarModelSet* set) {
  if (set == nullptr) return 0;
  // Cars that share another car's models (clones) go first.
  for (int32_t i = set->count - 1; i >= 0; --i) FreeEntry(set->entries[i]);
  // The liveries go after all entries because the models still refer to them until then. Clearing
  // the loaded flag makes the next race read them from the pack again.
  for (CarTextureCache& cache : CarTextureCaches) {
    for (RhmTexture*& t : cache.textures) {
      if (t != nullptr) RhmTex_Free(t);
      t = nullptr;
    }
    cache.loaded = 0;
  }
  if (set->entries != nullptr) ee::Free(set->entries);
  // With entries null and count 0, a second call finds no cars to free, and the drawing functions
  // have nothing to loop over.
  set->entries = nullptr;
  set->count = 0;
  Trail_Free();
  return 0;
}

/*
 * Fills and empties three separate groups of graphics: the scene's pack set, the course object
 * models and the memory-card textures. A load opens a pack, builds an array of handles from a name
 * list, loads into it while that pack is current and closes the pack again.
 * mCF_PackLoad_ReleaseSet and mCF_PackLoad_LoadSet ask the same decision function, so the
 * manager's scene state must not change between the two calls. An array pointer and its count move
 * together: null goes with 0, also after a failed allocation.
 */
#include "racer/frontend/mCF_PackLoad.h"

#include <cstdio>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_ModelLayer.h"

const char* const kPackMenu = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\CF_A.PAC";
const char* const kPackRaceSide = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\CFRACE_A.PAC";
const char* const kPackCard = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\MC_A.PAC";
const char* const kPackMapObj = "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\MAPOBJ.PAC";

const char* const kMenuTextures[kMenuTextureCount + 1] = {
    "memoc.tm2",    "memoc2.tm2",   "memoc3.tm2",   "carRef.tm2",   "cous00.tm2",   "Form_t.tm2",
    "Form00.tm2",   "Form01.tm2",   "Form02.tm2",   "Form03.tm2",   "Form04.tm2",   "Form05.tm2",
    "Form06.tm2",   "Form07.tm2",   "FormEx00.tm2", "FormEx01.tm2", "FormEx02.tm2", "FormEx03.tm2",
    "FormEx04.tm2", "FormEx05.tm2", "FormEx06.tm2", "FormEx07.tm2", nullptr};
const char* const kMenuModels[kMenuModelCount + 1] = {
    "ac_sele.bin",  "ba_sele.bin",  "be_sele.bin",  "bi_sele.bin",  "is_sele.bin",
    "mo_sele.bin",  "CarSel00.bin", "CarSel01.bin", "CarSel02.bin", "CarSel03.bin",
    "CarSel04.bin", "carsel0r.bin", "carsel1r.bin", "carsel2r.bin", "carsel3r.bin",
    "carsel4r.bin", "hundle.bin",   "ac.bin",       nullptr};
const char* const kAttractModels[2] = {"orin.bin", nullptr};
const char* const kResultModels[5] = {"goal.bin", "over.bin", "next.bin", "time.bin", nullptr};
// Indexed by course number and without a null at its end, so it must be read with an explicit
// count and not passed to CountNames.
const char* const kCourseMaps[kCourseCount] = {"Cmap00.tm2", "Cmap01.tm2", "Cmap02.tm2",
                                               "Cmap03.tm2", "Cmap04.tm2", "Cmap05.tm2"};

namespace {

const char* const kCourse0Objects[] = {"kan.bin", "guru_d.bin", "guru_u.bin", "hune.bin", "sya.bin",
                                       nullptr};
const char* const kCourse1Objects[] = {
    "tori00a.bin", "tori00b.bin", "tori01a.bin", "tori01b.bin", "hu00.bin",
    "yz00.bin",    "yz01.bin",    "yz02.bin",    "cow.bin",     "cow_s.bin",
    "gate00.bin",  "ya_mi.bin",   "ys_s.bin",    "yashi.bin",   "yashi_s.bin", nullptr};
const char* const kCourse2Objects[] = {"tori00a.bin", "tori00b.bin", "tori01a.bin",
                                       "tori01b.bin", "yz02.bin",    "yot00.bin",
                                       "yot01.bin",   "yot02.bin",   "yot03.bin", nullptr};
const char* const kCourse3Objects[] = {"yz01.bin", "yz02.bin", nullptr};
const char* const kCourse4Objects[] = {"yz02.bin", "yot00.bin", "yot01.bin", "yot02.bin",
                                       "yot03.bin", nullptr};
// A null first entry marks a course without objects; mCF_PackLoad_LoadMapObj tests for it and
// returns before it opens the pack.
const char* const kCourse5Objects[] = {nullptr};

constexpr const char* kTag = "mCF_PackLoad";
// Model paths: a directory and the file name ("cdrom0:\ZEPT\DATA\SYUHEN\%s" and
// "cdrom0:\ZEPT\DATA\MAPOBJ\%s").
constexpr const char* kSceneModelPath = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\";
constexpr const char* kMapObjModelPath = "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\";

int32_t CountNames(const char* const* names) {
  int32_t n = 0;
  while (names[n]) ++n;
  return n;
}

// Gives a zeroed array, or null when count is 0 or less or the memory runs out. Callers derive
// their own count from the result, so after a failure their loading loops simply do not run.
template <typename T>
T** NewHandles(int32_t count) {
  if (count <= 0) return nullptr;
  T** handles = static_cast<T**>(myMemAlloc(kTag, __LINE__, sizeof(T*) * size_t(count)));
  if (handles) std::memset(static_cast<void*>(handles), 0, sizeof(T*) * size_t(count));
  return handles;
}

// Textures by name into a new handle array; the number of handles through `count`.
RhmTexture** LoadTextures(const char* const* names, int32_t n, int32_t* count) {
  RhmTexture** handles = NewHandles<RhmTexture>(n);
  *count = handles ? n : 0;
  for (int32_t i = 0; i < *count; ++i) myTM2Load(&handles[i], names[i], 0, 0);
  return handles;
}

// The entering scene's resolved texture set, its leading non-empty slots.
void LoadSceneTextures() {
  const char* names[kTextureSlots];
  // The bound is tested before the lookup, so names is not written past its end. The scan stops at
  // the first empty slot: with slots 0, 1 and 3 filled, n is 2 and slot 3 is not loaded here.
  int32_t n = 0;
  while (n < kTextureSlots && (names[n] = myCF_Manager_TextureName(n)) != nullptr) ++n;
  mCF_PackSet.scene_textures = LoadTextures(names, n, &mCF_PackSet.scene_texture_count);
}

// Models are named by their full path, textures by the bare file name. The directory has 25
// characters and the longest listed file name 12, so path has ample room; a name too long for it
// would be cut short by snprintf.
void LoadModels(const char* dir, const char* const* names, ModelInstance*** out, int32_t* count) {
  const int32_t n = CountNames(names);
  *out = NewHandles<ModelInstance>(n);
  *count = *out ? n : 0;
  char path[128];
  for (int32_t i = 0; i < *count; ++i) {
    std::snprintf(path, sizeof(path), "%s%s", dir, names[i]);
    myModelLoadPack(&(*out)[i], path);
  }
}

// Takes the addresses of the pointer and the count so that it can clear both. The handles go
// first, because they live in the array that is freed after them. A second call finds null and
// does nothing.
void FreeTextures(RhmTexture*** handles, int32_t* count) {
  if (*handles) {
    for (int32_t i = 0; i < *count; ++i) myTM2Free(&(*handles)[i]);
    myMemFree(kTag, __LINE__, *handles);
  }
  *handles = nullptr;
  *count = 0;
}

void FreeModels(ModelInstance*** handles, int32_t* count) {
  if (*handles) {
    for (int32_t i = 0; i < *count; ++i) myModelFree(&(*handles)[i]);
    myMemFree(kTag, __LINE__, *handles);
  }
  *handles = nullptr;
  *count = 0;
}

// Frees whatever the set holds; a menu set also makes the cache forget its names.
void FreeSet() {
  FreeTextures(&mCF_PackSet.scene_textures, &mCF_PackSet.scene_texture_count);
  FreeTextures(&mCF_PackSet.common_textures, &mCF_PackSet.common_texture_count);
  FreeModels(&mCF_PackSet.models, &mCF_PackSet.model_count);
  if (mCF_PackSet.menu_set) myCF_ModelLayerLinks.cache_clear_names();
  mCF_PackSet.menu_set = 0;
}

// Judged by the arrays and not by menu_set, which can be 1 with nothing loaded, for instance when
// the texture set index is 0.
bool SetHeld() {
  return mCF_PackSet.scene_textures || mCF_PackSet.common_textures || mCF_PackSet.models;
}

// The decision tables: pack sets 0 and 2 are kept when the scene they follow shares them, 3 and
// 4 never load or release, every other set (and no scene) always does.
int32_t Decide() {
  // Going from one title-set scene to another gives 0, so the set in memory stays; coming from a
  // scene of a different set gives 1. The menu case compares with the return scene instead of the
  // previous one.
  const myCF_SceneId scene = myCF_Manager_GetScene();
  switch (myCF_Manager_PackSetOf(scene)) {
    case kPackSetTitle:
      return myCF_Manager_PackSetOf(myCF_Manager_GetPrevScene()) != kPackSetTitle;
    case kPackSetMenu:
      return myCF_Manager_PackSetOf(myCF_Manager_GetReturnScene()) != kPackSetMenu;
    case kPackSetRanking:
    case kPackSetCard:
      return 0;
    default:
      return 1;
  }
}

}  // namespace

const char* const* const kMapObjModels[kCourseCount] = {kCourse0Objects, kCourse1Objects,
                                                        kCourse2Objects, kCourse3Objects,
                                                        kCourse4Objects, kCourse5Objects};
const char* const kCardTextures[kCardTextureCount + 1] = {"memoc.tm2", "memoc2.tm2", "memoc3.tm2",
                                                          nullptr};

mCF_LoadedSet mCF_PackSet = {};
mCF_MapObjModels mCF_MapObjSet = {};
RhmTexture** mCF_CardTextures = nullptr;

namespace {
// A new boot has nothing loaded (the sets lived in the memory the boot cleared).
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  mCF_PackSet = {};
  mCF_MapObjSet = {};
  mCF_CardTextures = nullptr;
});
}  // namespace

// Both questions have one answer: for a given scene state a set is either released and loaded
// anew, or left alone on both sides.
int32_t mCF_PackLoad_NeedsLoad() { return Decide(); }
int32_t mCF_PackLoad_NeedsRelease() { return Decide(); }

void mCF_PackLoad_LoadSet() {
  mCF_PackSet.menu_set = 0;
  if (!mCF_PackLoad_NeedsLoad()) return;
  // A set still held (its release was not called for) is let go before another is loaded.
  if (SetHeld()) FreeSet();
  if (myCF_Manager_GetCurrentGroup() == kGroupRace) {
    // Nonzero means that the pack did not open. The arrays are all null at this point, so the set
    // just stays empty.
    if (myCF_ModelLayerLinks.cur_pack_open(kPackRaceSide) != 0) return;
    LoadSceneTextures();
    const int32_t mode = Settings_GetPlayMode();
    if (mode == kPlayAttract) {
      LoadModels(kSceneModelPath, kAttractModels, &mCF_PackSet.models, &mCF_PackSet.model_count);
    } else {
      LoadModels(kSceneModelPath, kResultModels, &mCF_PackSet.models, &mCF_PackSet.model_count);
      Settings settings;
      Settings_Get(&settings);
      const int32_t course = settings.ints[kSetCourse];
      // Two-player races go without the course map. The range test protects the index into
      // kCourseMaps.
      if (mode != kPlayTwoPlayer && course >= 0 && course < kCourseCount) {
        // The address of one entry serves as a list of one name: course 2 loads just "Cmap02.tm2".
        mCF_PackSet.common_textures =
            LoadTextures(&kCourseMaps[course], 1, &mCF_PackSet.common_texture_count);
      }
    }
    myCF_ModelLayerLinks.cur_pack_close();
    return;
  }
  myCF_ModelLayerLinks.cache_reset();
  // Set ahead of the two early returns below, so a release that follows still clears the cache's
  // names when no texture or model was loaded.
  mCF_PackSet.menu_set = 1;
  if (myCF_Manager_TextureSetIndex() == 0) return;
  if (myCF_ModelLayerLinks.cur_pack_open(kPackMenu) != 0) return;
  LoadSceneTextures();
  mCF_PackSet.common_textures =
      LoadTextures(kMenuTextures, kMenuTextureCount, &mCF_PackSet.common_texture_count);
  LoadModels(kSceneModelPath, kMenuModels, &mCF_PackSet.models, &mCF_PackSet.model_count);
  myCF_ModelLayerLinks.cur_pack_close();
}

void mCF_PackLoad_ReleaseSet() {
  if (!mCF_PackLoad_NeedsRelease()) return;
  FreeSet();
}

// The result is 0 on success and on failure alike; whether models are there shows only in
// mCF_MapObjSet.
int32_t mCF_PackLoad_LoadMapObj(uint32_t multiply, uint32_t subtract) {
  Settings settings;
  Settings_Get(&settings);
  const int32_t course = settings.ints[kSetCourse];
  if (course < 0 || course >= kCourseCount || kMapObjModels[course][0] == nullptr) return 0;
  if (myCF_ModelLayerLinks.cur_pack_open(kPackMapObj) != 0) return 0;
  // The old models are let go only once the pack is open. A course without objects, or a pack that
  // fails to open, returns above and leaves the earlier models held.
  mCF_PackLoad_FreeMapObjModels();
  const char* const* names = kMapObjModels[course];
  const int32_t n = CountNames(names);
  mCF_MapObjSet.models = NewHandles<ModelInstance>(n);
  mCF_MapObjSet.count = mCF_MapObjSet.models ? n : 0;
  char path[128];
  for (int32_t i = 0; i < mCF_MapObjSet.count; ++i) {
    std::snprintf(path, sizeof(path), "%s%s", kMapObjModelPath, names[i]);
    myModelLoadPack(&mCF_MapObjSet.models[i], path);
    // The path is the cache's key. A count of 1 means that this load holds the sole reference, so
    // the model is new and still untinted. With 2 or more it is shared with an earlier load, and
    // tinting it again would apply the colour change twice.
    if (mCF_MapObjSet.models[i] && myCF_ModelLayerLinks.cache_ref_count(path) == 1) {
      myCF_ModelLayerLinks.tint(mCF_MapObjSet.models[i], multiply, subtract);
    }
  }
  myCF_ModelLayerLinks.cur_pack_close();
  return 0;
}

void mCF_PackLoad_FreeMapObjModels() { FreeModels(&mCF_MapObjSet.models, &mCF_MapObjSet.count); }

void mCF_PackLoad_LoadCardTextures() {
  if (myCF_ModelLayerLinks.cur_pack_open(kPackCard) != 0) return;
  mCF_PackLoad_FreeCardTextures();
  int32_t count = 0;
  // The count is dropped on purpose of the all-or-nothing result: the array is either null or has
  // kCardTextureCount entries, so the pointer alone tells how many there are.
  mCF_CardTextures = LoadTextures(kCardTextures, kCardTextureCount, &count);
  myCF_ModelLayerLinks.cur_pack_close();
}

void mCF_PackLoad_FreeCardTextures() {
  // Rebuilds the count from the pointer. FreeTextures then sets the global to null, which makes
  // repeated calls harmless.
  int32_t count = mCF_CardTextures ? kCardTextureCount : 0;
  FreeTextures(&mCF_CardTextures, &count);
}

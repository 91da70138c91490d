// Pack sets: the front end's graphics kept in memory while a group of scenes runs. Loading a
// set opens one PAC pack as the current pack, loads the textures and models that the group's
// scenes use, and closes the pack; the textures stay in the texture manager's shared cache, so
// the scenes' own loads by name find them there. A set is released when a scene that does not
// share it is entered. Also the course objects' models of a race and the three memory-card
// window textures.
#pragma once

#include <cstdint>

#include "racer/data/course_tables.h"  // kCourseCount

struct ModelInstance;
struct RhmTexture;

extern const char* const kPackMenu;       // "cdrom0:\ZEPT\DATA\SYUHEN\CF_A.PAC"
extern const char* const kPackRaceSide;   // "cdrom0:\ZEPT\DATA\SYUHEN\CFRACE_A.PAC"
extern const char* const kPackCard;       // "cdrom0:\ZEPT\DATA\SYUHEN\MC_A.PAC"
extern const char* const kPackMapObj;     // "cdrom0:\ZEPT\DATA\MAPOBJ\MAPOBJ.PAC"

constexpr int kMenuTextureCount = 22;
constexpr int kMenuModelCount = 18;
constexpr int kCardTextureCount = 3;

// Name lists, each ending with null.
extern const char* const kMenuTextures[kMenuTextureCount + 1];
extern const char* const kMenuModels[kMenuModelCount + 1];
extern const char* const kAttractModels[2];
extern const char* const kResultModels[5];
extern const char* const kCourseMaps[kCourseCount];
extern const char* const* const kMapObjModels[kCourseCount];
extern const char* const kCardTextures[kCardTextureCount + 1];

// The loaded set.
struct mCF_LoadedSet {
  RhmTexture** scene_textures;
  int32_t scene_texture_count;
  RhmTexture** common_textures;  // the menu textures, or the course map on the race side
  int32_t common_texture_count;
  ModelInstance** models;
  int32_t model_count;
  int32_t menu_set;              // 1 when the loaded set is a menu set
};
extern mCF_LoadedSet mCF_PackSet;

struct mCF_MapObjModels {
  ModelInstance** models;
  int32_t count;
};
extern mCF_MapObjModels mCF_MapObjSet;
extern RhmTexture** mCF_CardTextures;  // three handles, null when not loaded

// Loads the set of the scene being entered, when mCF_PackLoad_NeedsLoad says so.
void mCF_PackLoad_LoadSet();
// Releases the loaded set, when mCF_PackLoad_NeedsRelease says so (the new scene already
// current).
void mCF_PackLoad_ReleaseSet();
// The decisions for the current scene and the manager's previous and return scenes: 1 or 0.
int32_t mCF_PackLoad_NeedsLoad();
int32_t mCF_PackLoad_NeedsRelease();
// The current course's object models, tinted once when first built. 0.
int32_t mCF_PackLoad_LoadMapObj(uint32_t multiply, uint32_t subtract);
void mCF_PackLoad_FreeMapObjModels();
void mCF_PackLoad_LoadCardTextures();
void mCF_PackLoad_FreeCardTextures();

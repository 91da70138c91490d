// What the front end asks of the race's model layer and of the course objects, as two tables of
// routines. The model layer and the course objects install theirs at start-up
// (myCF_SetModelLayer, myCF_SetMapObjRoutines); until then the front end runs on the defaults:
//   - the current pack: one PAC pack opened through QDX (entries found by the file-name part of
//     a name, after the last backslash);
//   - textures: a texture already known to the texture manager under that file name is shared,
//     else it is built from the TIM2 data given and recorded under the name;
//   - models: none can be built (every model load fails with 1 and leaves the handle null);
//     the cache operations do nothing and report no references;
//   - course objects: nothing is created, updated, drawn or released.
#pragma once

#include <cstdint>

struct ModelInstance;  // a drawable model of the model layer; held only by pointer
struct RhmTexture;

struct myCF_ModelLayer {
  // 0, or 0x80000000 when the pack cannot be opened.
  int32_t (*cur_pack_open)(const char* path);
  // The data of the current pack's entry for the file-name part of `name` (null without a pack
  // or entry), with its size.
  const uint8_t* (*cur_pack_find)(const char* name, uint32_t* size);
  int32_t (*cur_pack_close)();
  // An instance of the model named by the file-name part of `path`, from pack data or shared
  // from the cache; `texture`, when not null, is drawn on every part. QDX status.
  int32_t (*cache_load)(ModelInstance** out, const void* data, uint32_t size, const char* path,
                        RhmTexture* texture);
  // The same with the model read from the disc file `path`.
  int32_t (*cache_load_file)(ModelInstance** out, const char* path, RhmTexture* texture);
  // Instances handed out under the file-name part of `path` (1 right after the first build).
  int32_t (*cache_ref_count)(const char* path);
  void (*cache_reset)();        // every slot cleared
  void (*cache_clear_names)();  // the built names forgotten, nothing freed
  int32_t (*release)(ModelInstance* model);
  // A texture by file name: shared when known, else built from `data` (null: 1). QDX status.
  int32_t (*load_texture)(RhmTexture** out, const void* data, const char* name, int32_t picture,
                          uint32_t flags);
  // Vertex colours of every part multiplied by one colour, then another subtracted.
  void (*tint)(ModelInstance* model, uint32_t multiply, uint32_t subtract);
};

// The course objects' four entry points that the scene manager forwards to.
struct myCF_MapObjRoutines {
  int32_t (*load_all)(int32_t a, int32_t b, uint32_t multiply, uint32_t subtract);
  void (*update_all)(int32_t slot);
  void (*draw_all)(int32_t section, int32_t section_count, int32_t reverse, int32_t view);
  void (*release_all)();
};

// The routines in use. Install with a table; null puts the defaults back.
extern myCF_ModelLayer myCF_Models;
extern myCF_MapObjRoutines myCF_MapObj;
void myCF_SetModelLayer(const myCF_ModelLayer* layer);
void myCF_SetMapObjRoutines(const myCF_MapObjRoutines* routines);
// The default current pack (null when none is open).
struct QdxPack;
QdxPack* myCF_DefaultCurrentPack();

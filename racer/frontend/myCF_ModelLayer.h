// What the front end asks of the race's model layer and of the course objects. The program's
// wiring fills the table with the model layer's routines (racer/race/model_layer.h) and the
// course objects' entry points.
//   - the current pack: one pack open at a time; entries found by the file-name part of a name
//     (after the last backslash); `cur_pack_open` gives 0, or 0x80000000 when the pack cannot be
//     opened; `cur_pack_find` gives the entry's data and size (null without a pack or entry);
//   - models: `cache_load` gives an instance of the model named by the file-name part of `path`,
//     from pack data or shared from the cache, `cache_load_file` the same read from the disc
//     file `path` (`texture`, when not null, is drawn on every part; QDX status);
//     `cache_ref_count` the instances handed out under that name (1 right after the first
//     build); `cache_reset` clears every slot, `cache_clear_names` forgets the built names and
//     frees nothing;
//   - `load_texture`: a texture by file name, shared when known, else built from `data` (null:
//     1); QDX status;
//   - `tint`: vertex colours of every part multiplied by one colour, then another subtracted;
//   - the course objects' four entry points that the scene manager forwards to.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct ModelInstance;  // a drawable model of the model layer; held only by pointer
struct RhmTexture;

#define MYCF_MODEL_LAYER_LINKS(X)                                                             \
  X(cur_pack_open, int32_t (*)(const char* path))                                             \
  X(cur_pack_find, const uint8_t* (*)(const char* name, uint32_t* size))                      \
  X(cur_pack_close, int32_t (*)())                                                            \
  X(cache_load, int32_t (*)(ModelInstance** out, const void* data, uint32_t size,            \
                            const char* path, RhmTexture* texture))                           \
  X(cache_load_file, int32_t (*)(ModelInstance** out, const char* path, RhmTexture* texture)) \
  X(cache_ref_count, int32_t (*)(const char* path))                                           \
  X(cache_reset, void (*)())                                                                  \
  X(cache_clear_names, void (*)())                                                            \
  X(release, int32_t (*)(ModelInstance* model))                                              \
  X(load_texture, int32_t (*)(RhmTexture** out, const void* data, const char* name,          \
                              int32_t picture, uint32_t flags))                               \
  X(tint, void (*)(ModelInstance* model, uint32_t multiply, uint32_t subtract))              \
  X(map_obj_load_all, int32_t (*)(int32_t a, int32_t b, uint32_t multiply, uint32_t subtract)) \
  X(map_obj_update_all, void (*)(int32_t slot))                                               \
  X(map_obj_draw_all, void (*)(int32_t section, int32_t section_count, int32_t reverse,       \
                               int32_t view))                                                 \
  X(map_obj_release_all, void (*)())
PLATFORM_LINK_TABLE(myCF_ModelLayerLinkTable, MYCF_MODEL_LAYER_LINKS);
extern myCF_ModelLayerLinkTable myCF_ModelLayerLinks;

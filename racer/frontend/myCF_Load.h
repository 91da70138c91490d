// Model and texture loading for the front end and the course objects: thin wrappers over the
// model layer and the RHM texture calls. Every wrapper first waits until the frame being drawn
// is finished, so that no graphics data is loaded or freed while it is still drawn. Failures
// are absorbed: the loads return 0 and the handle keeps what the lower layer left in it
// (callers that must know test the handle). Handles belong to the caller; a slot freed here is
// cleared, so freeing twice is harmless.
#pragma once

#include <cstddef>
#include <cstdint>

struct ModelInstance;
struct RhmTexture;

// A model from the current pack's entry `name`, through the model cache. 0.
int32_t myModelLoadPack(ModelInstance** out, const char* name);
// A model from the disc file `path` through the cache; `texture`, when given, on every part. 0.
int32_t myModelLoad(ModelInstance** out, const char* path, RhmTexture* texture);
// Frees the model in the slot and clears the slot; an empty slot does nothing (no frame wait).
void myModelFree(ModelInstance** slot);
// A texture: the current pack's entry `name` (or a texture of that name already known), else
// the file from the texture manager's base directory. Loaded textures get bilinear filtering and
// upload mode 0. 0.
int32_t myTM2Load(RhmTexture** out, const char* name, int32_t picture, uint32_t flags);
// 1 for an empty slot; else the texture's reference is dropped, the slot cleared, and the
// status of the release returned.
int32_t myTM2Free(RhmTexture** slot);
// Heap blocks for the front end; tag and line name the caller and are not used.
void* myMemAlloc(const char* tag, int line, size_t size);
// 0 for null; else the block is freed and 1 returned.
int32_t myMemFree(const char* tag, int line, void* block);

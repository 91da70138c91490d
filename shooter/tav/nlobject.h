// Model objects (TavObject): preparation (addresses made absolute, texture registers from the
// pack's texture table), the direct draw through the ring, the walk over materials and blocks,
// and the colour multipliers sent with every object. nlformat.h holds the record layouts the
// microprogram reads.
#pragma once

#include <cstdint>

#include "shooter/tav/nlmat.h"
#include "shooter/tav/nltexture.h"

// Object header offsets.
constexpr uint32_t kTavObjMagic = 0x1000;
constexpr uint32_t kTavObjSize = 0x04;
constexpr uint32_t kTavObjSphere = 0x0c;
constexpr uint32_t kTavObjRadius = 0x18;
constexpr uint32_t kTavObjFlags = 0x1c;
constexpr uint32_t kTavObjTagCount = 0x2c;
constexpr uint32_t kTavObjTags = 0x30;
constexpr uint32_t kTavObjHeadBytes = 48;  // the VIF stream head after the tags
// Object flags.
constexpr uint32_t kTavObjFlagUpload = 1u << 0;
constexpr uint32_t kTavObjFlagPrepared = 1u << 1;
constexpr uint32_t kTavObjFlagBlockTags = 1u << 2;
constexpr uint32_t kTavObjFlagTwoTags = 1u << 3;
constexpr uint32_t kTavObjFlagLeadHolders = 1u << 4;
constexpr uint32_t kTavObjFlagTailHolders = 1u << 5;
// The first VIF word of a placeholder entry.
constexpr uint32_t kTavPlaceholder = 15;
// The object header the direct path builds in front of the tag list.
constexpr uint32_t kTavObjHeaderQw = 14;

// The colour state sent with every object: the scale row (0, 0, 0, scale), colour rows A and B.
struct alignas(16) TavColourState {
  float scale[4];
  float rowA[4];
  float rowB[4];
};
extern TavColourState g_tavColour;

using TavRowHook = const TavTexEntry* (*)(void* material, int textureIndex);
using TavRecordHook = uint32_t (*)(void* material, int textureIndex);

// Whether the model object at `object`, loaded into a block with `available` bytes from the
// object on, stays inside it: its head, its size field (which every walk and send trusts) and
// each tag entry's referenced data (offsets into the object, absolute once prepared). A block
// that is not a model object (no magic word) is never walked and passes. Null for a whole
// object, else what is wrong with it.
const char* nlObjFault(const void* object, uint32_t available);

int nlObjPrepare(void* object, uint32_t gsBase, const TavTexEntry* textureTable, void* pack,
                 int bufferWidth);
int nlObjPrepareEx(void* object, uint32_t gsBase, const TavTexEntry* textureTable, void* pack,
                   int bufferWidth, TavRowHook rowHook, TavRecordHook textureHook,
                   TavRecordHook paletteHook, TavRowHook paletteRowHook);
void nlObjPut(void* object);
void nlObjDraw(void* object);

// materialCallback(material, materialIndex, context, blocks of the previous material);
// blockCallback(block, blockIndex, context, material). Either may be null.
using TavMaterialFn = void (*)(void* material, int index, void* context, int lastBlockCount);
using TavBlockFn = void (*)(void* block, int index, void* context, void* material);
void nlMdlWalk(void* object, TavMaterialFn materialCallback, TavBlockFn blockCallback,
               void* context);

void nlColorSet(float r, float g, float b);

// Sends the object header with the given colour state and matrices (current x camera, current)
// and the object's tag list through the ring, leaving out embedded uploads already in place.
void nlObjSend(void* object, const TavColourState& colour, const TavMatrix& screen,
               const TavMatrix& current);
// The number of tag entries the direct path sent and the upload groups it skipped or sent, for
// the frame statistics.
struct TavObjStats {
  uint32_t objects;
  uint32_t entries;
  uint32_t uploadsSkipped;
  uint32_t uploadsSent;
};
extern TavObjStats g_tavObjStats;

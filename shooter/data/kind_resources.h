// The resources of the small-enemy kinds: for each kind the disc path of its pack file, the
// pack's directory (the pack files carry no table of contents of their own), the entry area the
// search paths name, the texture list that binds its texture pack to its models, and the offsets
// of its models inside its model entry. The program and the sample-disc writer both read them,
// so the packs on the disc lie exactly where the program looks.
//
// Entries per pack, in directory order: the model block POL_Enn first, the hierarchies H_Enn_k,
// the motions EnnXnn and the texture pack ENEnnn last; the name list ends with ENEnnn_LS.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

constexpr int kSmallKindCount = 34;
constexpr int kKindPackMax = 16;
constexpr int kKindObjectsMax = 60;
constexpr int kKindTextureRowsMax = 6;

enum KindEntryType { kEntryModel, kEntryHierarchy, kEntryMotion, kEntryTexture };

struct KindResource {
  int32_t kind;
  char packPath[40];            // "cdrom0:\TELVO\ZAKO01\ENE001.BIN;1"
  const char* area;             // "ENE" (kinds 1-16), "ENE2" (kinds 17-34) or "BASE"
  const char* folders[4];       // by KindEntryType: the folder of each entry's search path
  int32_t entryCount;
  PackEntry entries[kKindPackMax];
  PackName names[kKindPackMax + 1];
  int32_t textureRows;
  TavTexEntry textureList[kKindTextureRowsMax + 1];  // ended by an all-zero row
  int32_t objectCount;          // models at fixed offsets (flip-book cells and lone objects)
  uint32_t objectOffsets[kKindObjectsMax];
};

// The resource record of small kind 1-34, or null for a kind whose pack this program does not
// describe yet (and for any other number).
const KindResource* SmallKindResource(int kind);
// What an entry name holds: POL_ model, H_ hierarchy, the pack's own name texture, else motion.
KindEntryType KindEntryTypeOf(const KindResource& res, int entry);
// The disc-style search path of an entry: "cdrom0:\TELVO\<area>\<folder>\<name>.BIN;1" (motions
// .MTB), the folder by type (small kinds BIN2, HIE, MTB and BIN). `out` holds at least 64
// characters.
void KindEntryPath(const KindResource& res, int entry, char* out);

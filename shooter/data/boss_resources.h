// The resources of the twelve boss kinds (kinds 35-46, BOSS001-BOSS012): for each boss the disc
// path of its pack file, the pack's directory, the texture list that binds its texture pack to
// its models, the offsets of its model objects inside its model entry, and which of its
// hierarchies are prepared and drawn. The program and the sample-disc writer both read them.
//
// Entries per pack, in directory order: POL_Bnn first, the hierarchies H_Bnn_k and the motions
// Bnn<letter>nn (BOSS001 and BOSS004 only), the texture pack BOSSnnn last; the name list ends
// with BOSSnnn_LS. BOSS001's hierarchy names are listed so that no name is the start of a later
// one (H_B01_1 after H_B01_10 ... H_B01_12).
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/data/kind_resources.h"
#include "shooter/tav/nltexture.h"

constexpr int kBossKindCount = 12;
constexpr int kFirstBossResourceKind = 35;
constexpr int kBossObjectsMax = 180;
constexpr int kBossTextureRowsMax = 16;
constexpr int kBossHierarchiesMax = 13;
constexpr int kBossMotionsMax = 5;
// Nodes of each sample hierarchy (a root and three children: BOSS001's mouth has its two jaws
// as third and fourth nodes).
constexpr int kBossHierarchyNodes = 4;

struct BossResource {
  int32_t kind;                 // 35-46
  char packPath[40];            // "cdrom0:\TELVO\BOSUBE\BOSS001.BIN;1"
  const char* binFolder;        // "BIN" (BOSS001-005) or "BIN2"
  int32_t entryCount;
  PackEntry entries[kKindPackMax];
  PackName names[kKindPackMax + 1];
  int32_t textureRows;
  TavTexEntry textureList[kBossTextureRowsMax + 1];  // ended by an all-zero row
  int32_t objectCount;
  uint32_t objectOffsets[kBossObjectsMax];
  int32_t hierarchyCount;       // H_ entries, in directory order
  uint32_t preparedHierarchies; // bit h: hierarchy h (directory order) is prepared and drawn
  int32_t motionCount;
  int32_t textureEntry;         // index of the texture pack (the last entry)
};

// The resource record of boss kind 35-46, or null for any other number.
const BossResource* BossKindResource(int kind);
// What an entry holds: POL_ model, H_ hierarchy, the last entry the texture pack, else motion.
KindEntryType BossEntryTypeOf(const BossResource& res, int entry);
// The disc-style search path of an entry: "cdrom0:\TELVO\BOSS\<folder>\<name>.BIN;1", folder
// MTB (with .MTB) for motions, else the boss's BIN folder. `out` holds at least 64 characters.
void BossEntryPath(const BossResource& res, int entry, char* out);

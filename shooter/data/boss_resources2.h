// The resources of the bosses BOSS006-BOSS012 (kinds 40-46): for each the disc path of its pack
// file, the pack's directory (the model block POL_Bnn and the texture pack BOSSnnn, the name
// list ended by BOSSnnn_LS), the texture list that binds the texture pack to the models, and
// the offsets of the boss's models inside its model block, in the order the boss's module reads
// them. The program and the sample-disc writer both read them.
//
// These bosses find both entries under "cdrom0:\TELVO\BOSS\BIN2\".
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

constexpr int kBossPack2First = 40;  // BOSS006
constexpr int kBossPack2Last = 46;   // BOSS012
constexpr int kBossPack2Entries = 2;
constexpr int kBossObjectsMax = 180;
constexpr int kBossTextureRowsMax = 7;

struct BossPackResource {
  int32_t kind;
  char packPath[40];                                 // "cdrom0:\TELVO\BOSUBE\BOSS006.BIN;1"
  PackEntry entries[kBossPack2Entries];              // model block, texture pack
  PackName names[kBossPack2Entries + 1];             // POL_Bnn, BOSSnnn, BOSSnnn_LS
  int32_t textureRows;
  TavTexEntry textureList[kBossTextureRowsMax + 1];  // ended by an all-zero row
  int32_t objectCount;
  uint32_t objectOffsets[kBossObjectsMax];
};

// The record of boss kind 40-46, or null for any other number.
const BossPackResource* BossPack2Resource(int kind);
// The search path of entry 0 (model) or 1 (texture pack):
// "cdrom0:\TELVO\BOSS\BIN2\<name>.BIN;1". `out` holds at least 64 characters.
void BossPack2EntryPath(const BossPackResource& res, int entry, char* out);

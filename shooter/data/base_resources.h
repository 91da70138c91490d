// The resources of the eleven base kinds (kinds 47-57: BASE001-BASE007 and BASE009-BASE012): for
// each its pack file "cdrom0:\TELVO\BOSUBE\BASEnnn.BIN;1", the pack's directory with the offsets
// and sizes of the disc's packs, the search paths under "cdrom0:\TELVO\BASE\", the texture list
// and the offsets of its model objects inside POL_Knn. They use the small kinds' resource record,
// so the bases load with the kinds' own pack loader; the program and the sample-disc writer both
// read them.
//
// Entries per pack, in directory order: the model POL_Knn, the hierarchies H_Knn_k (folder HIE,
// HIE2 from BASE007 on), the motions KnnXnn and the texture pack BASEnnn; the name list ends
// with BASEnnn_LS.
#pragma once

#include <cstdint>

#include "shooter/data/kind_resources.h"

constexpr int kBaseKindFirst = 47;
constexpr int kBaseKindLast = 57;
constexpr int kBaseTextureRows = 2;

// The module number of base kind 47-57 (1-7, 9-12), or 0 for any other kind.
int BaseModuleNumber(int kind);
// The resource record of base kind 47-57, or null for any other number.
const KindResource* BaseKindResource(int kind);

// The object offsets of each base, in the order its load keeps them: BASE001 body, wreck, six
// looks, 27 opening frames; BASE002 body, ruin, looks; BASE003 body, wreck 1, wreck 2, looks,
// 15 light frames; BASE004 top, lid, body, looks; BASE005 body, ruin, looks, 10 flame frames,
// 2 ruin frames; BASE006 main object, wreck, looks; BASE007 body, wreck 1, wreck 2, looks, 20
// opening frames; BASE009 body, ruin, looks; BASE010 body, ruin; BASE011 body, extra part, ruin,
// looks; BASE012 none.

// The routines of the small-enemy kinds 1-34, one row a kind: what the wiring puts in the
// framework's four kind routine tables and what the stage loaders and the gallery call to load
// and unload a kind. A kind whose module is not built yet has an empty row.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

struct SmallKindRoutines {
  void (*load)();
  void (*unload)();
  KindRoutine spawn;
  KindRoutine think;
  KindRoutine move;
  KindRoutine draw;
  SmallKindAssets* assets;  // what the load keeps (read by the viewer and the tests)
};

// Row kind - 1 of kinds 1-34.
extern const SmallKindRoutines SmallKindTable[34];
// The row of `kind`, or null outside 1-34 and for a kind not built yet.
const SmallKindRoutines* FindSmallKind(int kind);
// Fills KindSpawnTable, KindThinkTable, KindMoveTable and KindDrawTable for every built kind.
void InstallSmallKindRoutines();

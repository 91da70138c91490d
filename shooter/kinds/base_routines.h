// The routines of the base kinds 47-57 (BASE001-BASE007, BASE009-BASE012), one row a kind: what
// the wiring puts in the framework's four kind routine tables, what the stage loaders and the
// gallery call to load and unload a base, and the small kind each base launches with its launch
// routine. A launched kind whose module is not built yet has no launch routine: its base opens
// and closes and launches nothing (with a line in the log).
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/kinds/small_frame.h"

struct BaseKindRoutines {
  void (*load)();
  void (*unload)();
  KindRoutine spawn;
  KindRoutine think;
  KindRoutine move;
  KindRoutine draw;
  SmallKindAssets* assets;  // what the load keeps (read by the tests)
  int launchedKind;         // the small kind the base launches
  BaseLaunch launch;        // its SpawnEneNNNAtBase; null while that kind is not built
};

// Row kind - 47 of kinds 47-57.
extern const BaseKindRoutines BaseKindTable[11];
// The row of `kind`, or null outside 47-57.
const BaseKindRoutines* FindBaseKind(int kind);
// Fills KindSpawnTable, KindThinkTable, KindMoveTable and KindDrawTable for every base.
void InstallBaseKindRoutines();

/*
 * Ties each base kind to its routines and to the small kind it launches. A range-checked lookup
 * turns a kind number into a row of one constant table. The installer walks the same range and
 * copies four pointers from each row into the framework's tables.
 */
#include "shooter/kinds/base_routines.h"

#include "shooter/kinds/aiming_kinds.h"
#include "shooter/kinds/base004.h"
#include "shooter/kinds/base_launched.h"
#include "shooter/kinds/base_risers.h"
#include "shooter/kinds/flipbook_bases.h"
#include "shooter/kinds/four_player_bases.h"
#include "shooter/kinds/motion_bases.h"
#include "shooter/kinds/orbit_kinds.h"
#include "shooter/kinds/pass_fliers.h"

#define BASE_KIND(n, kind, launch)                                                               \
  {LoadBase##n, UnloadBase##n, SpawnBase##n, ThinkBase##n, MoveBase##n, DrawBase##n, &Base##n##Assets, \
   kind, launch}

// Position is the index, so a row put in out of kind order shifts the bases after it: kind 50
// reads row 3, BASE004.
const BaseKindRoutines BaseKindTable[11] = {
    BASE_KIND(001, 1, SpawnEne001AtBase),  BASE_KIND(002, 6, SpawnEne006AtBase),   // 47-48
    BASE_KIND(003, 11, SpawnEne011AtBase), BASE_KIND(004, 15, SpawnEne015AtBase),  // 49-50
    BASE_KIND(005, 4, SpawnEne004AtBase),  BASE_KIND(006, 23, SpawnEne023AtBase),  // 51-52
    BASE_KIND(007, 1, SpawnEne001AtBase),  BASE_KIND(009, 26, SpawnEne026AtBase),  // 53-54
    BASE_KIND(010, 28, SpawnEne028AtBase), BASE_KIND(011, 32, SpawnEne032AtBase),  // 55-56
    BASE_KIND(012, 33, SpawnEne033AtBase),                                         // 57
};

const BaseKindRoutines* FindBaseKind(int kind) {
  if (kind < kFirstBaseKind || kind > kKindCount) return nullptr;
  return &BaseKindTable[kind - kFirstBaseKind];
}

void InstallBaseKindRoutines() {
  for (int kind = kFirstBaseKind; kind <= kKindCount; ++kind) {
    const BaseKindRoutines* r = FindBaseKind(kind);
    // The framework's tables start at kind 1, so kind 47 fills row 46 here but comes from row 0 of
    // BaseKindTable.
    KindSpawnTable[kind - 1] = r->spawn;
    KindThinkTable[kind - 1] = r->think;
    KindMoveTable[kind - 1] = r->move;
    KindDrawTable[kind - 1] = r->draw;
  }
}

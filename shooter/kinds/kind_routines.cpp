/*
 * Gathers the routines of the small-enemy kinds in one constant table and copies them into the
 * framework's spawn, think, move and draw tables. Lookups go through FindSmallKind, which turns a
 * kind counted from 1 into a row counted from 0.
 */
#include "shooter/kinds/kind_routines.h"

#include "shooter/kinds/aiming_kinds.h"
#include "shooter/kinds/base_launched.h"
#include "shooter/kinds/base_risers.h"
#include "shooter/kinds/bobbing_fliers.h"
#include "shooter/kinds/camera_frame_kinds.h"
#include "shooter/kinds/chasers.h"
#include "shooter/kinds/formation_waves.h"
#include "shooter/kinds/orbit_kinds.h"
#include "shooter/kinds/pass_fliers.h"
#include "shooter/kinds/path_fliers.h"
#include "shooter/kinds/pattern_fliers.h"
#include "shooter/kinds/turning_fliers.h"

// Pastes the number as text, so SMALL_KIND(018) names LoadEne018 and Ene018Assets, and the leading
// zeros are never read as octal.
#define SMALL_KIND(n) \
  {LoadEne##n, UnloadEne##n, SpawnEne##n, ThinkEne##n, MoveEne##n, DrawEne##n, &Ene##n##Assets}

const SmallKindRoutines SmallKindTable[34] = {
    SMALL_KIND(001), SMALL_KIND(002), SMALL_KIND(003), SMALL_KIND(004),  // 1-4
    SMALL_KIND(005), SMALL_KIND(006), SMALL_KIND(007), SMALL_KIND(008),  // 5-8
    SMALL_KIND(009), SMALL_KIND(010), SMALL_KIND(011), SMALL_KIND(012),  // 9-12
    SMALL_KIND(013), SMALL_KIND(014), SMALL_KIND(015), SMALL_KIND(016),  // 13-16
    SMALL_KIND(017), SMALL_KIND(018), SMALL_KIND(019), SMALL_KIND(020),  // 17-20
    SMALL_KIND(021), SMALL_KIND(022), SMALL_KIND(023), SMALL_KIND(024),  // 21-24
    SMALL_KIND(025), SMALL_KIND(026), SMALL_KIND(027), SMALL_KIND(028),  // 25-28
    SMALL_KIND(029), SMALL_KIND(030), SMALL_KIND(031), SMALL_KIND(032),  // 29-32
    SMALL_KIND(033), SMALL_KIND(034),                                    // 33-34
};

// A null spawn marks an empty row, so callers must test the result.
const SmallKindRoutines* FindSmallKind(int kind) {
  if (kind < 1 || kind > 34) return nullptr;
  const SmallKindRoutines& r = SmallKindTable[kind - 1];
  return r.spawn != nullptr ? &r : nullptr;
}

// Kinds without a row keep what their table entries already hold. Loading is left to the callers.
void InstallSmallKindRoutines() {
  for (int kind = 1; kind <= 34; ++kind) {
    const SmallKindRoutines* r = FindSmallKind(kind);
    if (r == nullptr) continue;
    KindSpawnTable[kind - 1] = r->spawn;
    KindThinkTable[kind - 1] = r->think;
    KindMoveTable[kind - 1] = r->move;
    KindDrawTable[kind - 1] = r->draw;
  }
}

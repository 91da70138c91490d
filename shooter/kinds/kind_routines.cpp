#include "shooter/kinds/kind_routines.h"

#include "shooter/kinds/base_risers.h"
#include "shooter/kinds/bobbing_fliers.h"
#include "shooter/kinds/chasers.h"
#include "shooter/kinds/orbit_kinds.h"
#include "shooter/kinds/pass_fliers.h"
#include "shooter/kinds/path_fliers.h"
#include "shooter/kinds/turning_fliers.h"

#define SMALL_KIND(n) \
  {LoadEne##n, UnloadEne##n, SpawnEne##n, ThinkEne##n, MoveEne##n, DrawEne##n, &Ene##n##Assets}
#define NO_KIND {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

const SmallKindRoutines SmallKindTable[34] = {
    SMALL_KIND(001), SMALL_KIND(002), SMALL_KIND(003), SMALL_KIND(004),  // 1-4
    SMALL_KIND(005), SMALL_KIND(006), SMALL_KIND(007), SMALL_KIND(008),  // 5-8
    SMALL_KIND(009), SMALL_KIND(010), SMALL_KIND(011), SMALL_KIND(012),  // 9-12
    SMALL_KIND(013), SMALL_KIND(014), SMALL_KIND(015), SMALL_KIND(016),  // 13-16
    SMALL_KIND(017), NO_KIND,         NO_KIND,         NO_KIND,          // 17-20
    NO_KIND,         NO_KIND,         NO_KIND,         NO_KIND,          // 21-24
    SMALL_KIND(025), NO_KIND,         NO_KIND,         NO_KIND,          // 25-28
    NO_KIND,         NO_KIND,         NO_KIND,         SMALL_KIND(032),  // 29-32
    NO_KIND,         NO_KIND,                                            // 33-34
};

const SmallKindRoutines* FindSmallKind(int kind) {
  if (kind < 1 || kind > 34) return nullptr;
  const SmallKindRoutines& r = SmallKindTable[kind - 1];
  return r.spawn != nullptr ? &r : nullptr;
}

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

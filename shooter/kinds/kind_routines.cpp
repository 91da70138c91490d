#include "shooter/kinds/kind_routines.h"

#include "shooter/kinds/bobbing_fliers.h"
#include "shooter/kinds/pass_fliers.h"
#include "shooter/kinds/path_fliers.h"

#define SMALL_KIND(n) \
  {LoadEne##n, UnloadEne##n, SpawnEne##n, ThinkEne##n, MoveEne##n, DrawEne##n, &Ene##n##Assets}
#define NO_KIND {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

const SmallKindRoutines SmallKindTable[34] = {
    SMALL_KIND(001), SMALL_KIND(002), NO_KIND, SMALL_KIND(004), SMALL_KIND(005), NO_KIND,  // 1-6
    SMALL_KIND(007), SMALL_KIND(008), SMALL_KIND(009), NO_KIND, NO_KIND, SMALL_KIND(012),  // 7-12
    NO_KIND, NO_KIND, NO_KIND, SMALL_KIND(016), NO_KIND, NO_KIND,  // 13-18
    NO_KIND, NO_KIND, NO_KIND, NO_KIND, NO_KIND, NO_KIND,                  // 19-24
    NO_KIND, NO_KIND, NO_KIND, NO_KIND, NO_KIND, NO_KIND,                  // 25-30
    NO_KIND, NO_KIND, NO_KIND, NO_KIND,                                    // 31-34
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

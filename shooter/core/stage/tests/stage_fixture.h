// For the stage tests: an empty machine memory, heap and group list, with every kind spawned by
// `spawn`.
#pragma once

#include <cstring>

#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/heap.h"

inline void ResetStageActors(KindRoutine spawn) {
  ee::ResetMemory();
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  ResetKeptBlocks();
  EnemyGroupHead = EnemyGroupTail = nullptr;
  EnemyGroupCount = 0;
  for (KindRoutine& r : KindSpawnTable) r = spawn;
}

// For the kinds' tests: an empty heap, group, shot, coin, pop-up and effect list, the core's
// link tables, a flat view (screen x = world x, screen y = half the world y), the ship at
// (0, 200) facing +x, the camera's eye at x 0, 60 Hz speeds, NORMAL play, no fire, and the small
// kinds' routines in the framework's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/tests/links/test_links.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/kind_routines.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

namespace kindtest {

// The sound effects the kinds played, in order.
inline std::vector<int>& Sounds() {
  static std::vector<int> sounds;
  return sounds;
}
inline void RecordSe(int number, int) { Sounds().push_back(number); }

// Seeds the standard generator so that its next draw mod `n` is `want` (the kinds that draw a
// formation or a corner once a wave).
inline void SeedRandFor(int n, int want) {
  for (unsigned seed = 1;; ++seed) {
    std::srand(seed);
    if (std::rand() % n == want) {
      std::srand(seed);
      return;
    }
  }
}

inline void SetFlatView() {
  nlVu0LoadTrigConsts();
  nlMatIdentity();
  g_tavCamera = nlMatIdentityValue();
  g_tavCamera.m[1][1] = 0.5f;
  g_tavViewport.offsetX = 0.0f;
  g_tavViewport.offsetY = 0.0f;
}

class KindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ee::ResetMemory();
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    ResetKeptBlocks();
    InstallCoreLinks();
    EnemyGroupHead = EnemyGroupTail = nullptr;
    EnemyGroupCount = 0;
    PlayerShots = EnemyShots = ShotList{};
    CoinHead = CoinTail = nullptr;
    CoinCount = 0;
    PopupHead = PopupTail = nullptr;
    PopupCount = 0;
    EffectHead = EffectTail = nullptr;
    EffectCount = 0;
    InstallSmallKindRoutines();
    SmallKindLinks.playSe = RecordSe;
    ShotLinks.playSe = RecordSe;  // the fire wind-up
    ShipLinks.playSe = [](int number) { RecordSe(number, 0); };  // a lost ship
    Sounds().clear();
    SetFlatView();
    Ship = ShipRecord{};
    Ship.x = 0;
    Ship.y = 200;
    Ship.hitShape = 1;
    CameraRecords[0] = CameraRecord{};
    FrameRate = 60;
    FrequencySetting = 1;
    SetEnemySpeeds();
    SceneState = 3;
    PlayMode = 0;
    Score = 0;
    FireLevel = -1;
    for (int32_t& t : FireThresholds) t = 1 << 30;
    StageClock = 1;
    CurrentSpawnParams = SpawnParams{0, 1, 0, 300.0f};
  }

  // One frame of play: the move pass, then the think pass.
  static void Frame() {
    MoveEnemyGroups();
    ThinkEnemyGroups();
  }
  static EnemyGroup* Spawn(int kind, SpawnParams params) {
    CurrentSpawnParams = params;
    CreateEnemyGroup(kind);
    return EnemyGroupTail;
  }
  static std::vector<EnemyMember*> Members(const EnemyGroup* g) {
    std::vector<EnemyMember*> v;
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) v.push_back(m);
    return v;
  }
  static int Count(const ShotList& list) {
    int n = 0;
    for (ShotNode* s = list.head; s != nullptr; s = s->next) ++n;
    return n;
  }
  // A player shot of `kind` resting at (x, y) with a small circle shape.
  static ShotNode* ShotAt(int kind, float x, float y) {
    ShotNode* s = NewShotNode(kind);
    s->x = x;
    s->y = y;
    s->z = 0;
    s->hitShape = 106;
    return s;
  }
};

}  // namespace kindtest

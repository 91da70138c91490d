// BOSS011 (kind 45), the boss of stage index 10: a core in a wheel of orbiting balls - six rings
// at different radii and speeds, clustered with gaps - and sixteen spokes. The balls block shots
// and push the ship aside; the spokes cost the ship on contact. Every ten seconds the rings stop,
// reverse and start again. The core bobs up and down and creeps towards the ship; it must be hit
// through the gaps.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

extern BossKindAssets Boss011Assets;

constexpr int kBoss011Pieces = 14;
constexpr int kBoss011Orbiters = 129;

struct Boss011Words {
  EnemyMember* pieces[kBoss011Pieces];  // pieces[0] is the core
  int32_t frames;                       // capped at 100000; 0 when the fight begins
  float creepSpeed;
  int32_t cycleState, cycleTimer;
  int32_t started;                      // the entrance's first frame is over
  int32_t marked;
  BossDefeat defeat;
};
extern Boss011Words Boss011;

// Rows of the wheel: ring 1-6 and the spokes (ring 7).
struct Boss011Ring {
  int32_t count;
  float radius;
  int32_t speed;
  int32_t counterClockwise;
};
extern const Boss011Ring Boss011Rings[7];

void LoadBoss011();
void UnloadBoss011();
int SpawnBoss011(EnemyGroup* group);
int MoveBoss011(EnemyGroup* group);
int DrawBoss011(EnemyGroup* group);
int EnterBoss011(EnemyGroup* group);
int FightBoss011(EnemyGroup* group);
int DefeatBoss011(EnemyGroup* group);

// BOSS006 (kind 40), the boss of stage index 5: an eye-like core that keeps its place on the
// screen, ringed by 36 satellites on six spiral arms that turn around it ever faster. Only the
// core takes damage, one point a hit, and only while its lid stands open; every accepted hit
// swings the lid shut and open again.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

extern BossKindAssets Boss006Assets;

// The module's words, for the tests.
struct Boss006Words {
  EnemyMember* firstSatellite;
  int32_t entranceStep;
  int32_t lidBusy;       // 1 while the lid swings (the core cannot be damaged)
  int32_t orbitSpeed;    // Angle16 a frame
  float radiusUnit;
  BossDefeat defeat;
};
extern Boss006Words Boss006;

void LoadBoss006();
void UnloadBoss006();
int SpawnBoss006(EnemyGroup* group);
int MoveBoss006(EnemyGroup* group);
int DrawBoss006(EnemyGroup* group);
int EnterBoss006(EnemyGroup* group);
int FightBoss006(EnemyGroup* group);
int DefeatBoss006(EnemyGroup* group);

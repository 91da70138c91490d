// BOSS007 (kind 41), the boss of stage index 6: a body of 30 blocks in a 6 x 5 grid around an
// invisible core. The blocks fly apart and gather again where the ship was, turning once about
// the vertical axis on the way (not in ARCADE play); only while the body is whole, for half a
// second, can the core be hit or touch the ship. It fires nothing and has no entrance.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

extern BossKindAssets Boss007Assets;

struct Boss007Words {
  EnemyMember* firstBlock;
  StepRecord spin;
  float target[3];
  float scatterTime, travelTime, wholeTime;  // T1, T2, T3
  int32_t step;                              // 0 scatter, 1 aim, 2 gather, 3 whole
  float cycles, cycleStep;
  int32_t hitLock, hitLockTimer;
  BossDefeat defeat;
};
extern Boss007Words Boss007;

void LoadBoss007();
void UnloadBoss007();
int SpawnBoss007(EnemyGroup* group);
int MoveBoss007(EnemyGroup* group);
int DrawBoss007(EnemyGroup* group);
int EnterBoss007(EnemyGroup* group);
int FightBoss007(EnemyGroup* group);
int DefeatBoss007(EnemyGroup* group);

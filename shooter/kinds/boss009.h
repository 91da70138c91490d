// BOSS009 (kind 43), the boss of stage index 8: a tower of a main body on four stacked units.
// Each unit has a shield beside it, a side part on its right and an arm (a head and seven
// links) on its left that shoots out to the left and comes back. Shots into an arm are
// absorbed; the units can be destroyed, and then the main body comes loose, bounces, charges
// and fires until it is destroyed. After two minutes the tower creeps towards the ship.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

extern BossKindAssets Boss009Assets;

constexpr int kBoss009Pieces = 19;
constexpr int kBoss009Units = 4;
constexpr int kBoss009Links = 7;

struct Boss009Arm {
  EnemyMember* head;
  EnemyMember* links[kBoss009Links];
};

struct Boss009Words {
  EnemyMember* pieces[kBoss009Pieces];  // pieces[0] is the main body
  EnemyMember* units[kBoss009Units];
  EnemyMember* shields[kBoss009Units];
  EnemyMember* sides[kBoss009Units];
  Boss009Arm arms[kBoss009Units];
  int32_t alive[kBoss009Units];
  int32_t frames;          // from the end of the entrance's first second
  int32_t livingUnits;
  float advanceSpeed;
  float fireLoss;
  int32_t advanceStopped;
  int32_t subState;        // 0 the tower, 1 units exploding, 2 the main body alone
  int32_t moveState;       // the main body alone: 0-2
  int32_t shakeState, shakeCounter;
  int32_t waited;          // the entrance's first second is over
  int32_t extraTurnDone, broken;
  BossDefeat defeat;
};
extern Boss009Words Boss009;

void LoadBoss009();
void UnloadBoss009();
int SpawnBoss009(EnemyGroup* group);
int MoveBoss009(EnemyGroup* group);
int DrawBoss009(EnemyGroup* group);
int EnterBoss009(EnemyGroup* group);
int FightBoss009(EnemyGroup* group);
int DefeatBoss009(EnemyGroup* group);
// Picks an arm at random; a resting arm of a living unit goes out (1), else nothing (0).
int LaunchBoss009Arm();

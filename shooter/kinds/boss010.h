// BOSS010 (kind 44), the boss of stage index 9: a flower. The body circles slowly in the middle
// of the screen, four rings turn around it in steps and shield it, and eight petal arms pump in
// turn and spit seeds that burst into fans of fragments - the more arms are destroyed, the
// larger the fans. Destroying all eight arms ends the fight; the body cannot be hurt. After two
// minutes the body chases the ship.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

extern BossKindAssets Boss010Assets;

constexpr int kBoss010Pieces = 17;
constexpr int kBoss010Rings = 4;
constexpr int kBoss010Arms = 8;
enum Boss010Part { kBodyPiece = 0, kRing = 1, kArm = 2, kSeed = 3, kFragment = 4 };

struct Boss010Words {
  EnemyMember* pieces[kBoss010Pieces];  // pieces[0] is the core
  EnemyMember* rings[kBoss010Rings];
  EnemyMember* arms[kBoss010Arms];
  int32_t frames;        // from the spawn
  float chaseSpeed;
  int32_t activeSet;     // 0 or 1
  int32_t entranceStep;
  int32_t waited;
  int32_t broken;
  BossDefeat defeat;
};
extern Boss010Words Boss010;

// The fan of fragments a seed bursts into, by the number of destroyed arms 0-7.
extern const int32_t Boss010FanSizes[8];

void LoadBoss010();
void UnloadBoss010();
int SpawnBoss010(EnemyGroup* group);
int MoveBoss010(EnemyGroup* group);
int DrawBoss010(EnemyGroup* group);
int EnterBoss010(EnemyGroup* group);
int FightBoss010(EnemyGroup* group);
int DefeatBoss010(EnemyGroup* group);

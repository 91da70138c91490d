// The pattern fliers, whose members run long scripts of timed legs, turns and zigzags:
// ENE022 (kind 22) flies a line of up to 14 that dips, loops over the top, turns back and humps
// before it climbs away; ENE024 (kind 24) zigzags up or down across the screen (pattern A,
// pattern words 0 and 1) or dances a long choreography of hops and zigzags (pattern B, 2).
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene022Assets, Ene024Assets;

void LoadEne022();
void UnloadEne022();
int SpawnEne022(EnemyGroup* group);
int ThinkEne022(EnemyGroup* group);
int MoveEne022(EnemyGroup* group);
int DrawEne022(EnemyGroup* group);

void LoadEne024();
void UnloadEne024();
int SpawnEne024(EnemyGroup* group);
int ThinkEne024(EnemyGroup* group);
int MoveEne024(EnemyGroup* group);
int DrawEne024(EnemyGroup* group);
// ENE024's two scripts: A the sawtooth at 3.5 (leg timer in the timer word), B the dance at
// the speed constant (leg timer in the pass-count word, leg counter in the timer word).
void MoveEne024PatternA(EnemyMember* member);
void MoveEne024PatternB(EnemyMember* member);
// Its pattern table by the group's pattern word: A, A, B.
extern void (*const Ene024PatternTable[3])(EnemyMember* member);

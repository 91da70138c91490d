// The scripted-path fliers, whose members follow fixed scripts of timed legs: ENE007 (kind 7)
// comes in as a line, loops and snakes away; ENE008 (kind 8) is a diamond of four spinners
// circling in two closed loops while the diamond drifts forward; ENE012 (kind 12) is an
// arrowhead of ten climbing a staircase; ENE016 (kind 16) is a line that zigzags in one of two
// scripts.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene007Assets, Ene008Assets, Ene012Assets, Ene016Assets;

void LoadEne007();
void UnloadEne007();
int SpawnEne007(EnemyGroup* group);
int ThinkEne007(EnemyGroup* group);
int MoveEne007(EnemyGroup* group);
int DrawEne007(EnemyGroup* group);

void LoadEne008();
void UnloadEne008();
int SpawnEne008(EnemyGroup* group);
int ThinkEne008(EnemyGroup* group);
int MoveEne008(EnemyGroup* group);
int DrawEne008(EnemyGroup* group);

void LoadEne012();
void UnloadEne012();
int SpawnEne012(EnemyGroup* group);
int ThinkEne012(EnemyGroup* group);
int MoveEne012(EnemyGroup* group);
int DrawEne012(EnemyGroup* group);

void LoadEne016();
void UnloadEne016();
int SpawnEne016(EnemyGroup* group);
int ThinkEne016(EnemyGroup* group);
int MoveEne016(EnemyGroup* group);
int DrawEne016(EnemyGroup* group);
// The arrowhead of ten in rows of 1, 2, 3 and 4 that ENE012 and ENE029 fly, at the SpawnParams
// y, with the fire wait and the motion player of `kind`.
void SpawnArrowhead(EnemyGroup* group, int kind, const SmallKindAssets& assets);
// One frame of their staircase: 40 frames forward and down, then four loops of up 35, forward
// 35, up 30, forward and down 55, then up for good (multiples of the speed).
void ClimbStaircase(EnemyMember* member);

// ENE016's two scripts, chosen by the group's pattern word (0 A, 1 B).
void MoveEne016PatternA(EnemyMember* member);
void MoveEne016PatternB(EnemyMember* member);

// ENE012's sway: 30 yaw angles in degrees, one a drawn frame.
extern const float Ene012SwayTable[30];
// ENE016's leg sequence for script A, indexed by the leg count after it is raised.
extern const int32_t Ene016LegSequence[18];

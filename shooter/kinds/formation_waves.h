// The formation waves, whose members all fly one script of timed legs: ENE018 (kind 18) comes
// in as a bunch of eight and fans out into a column; ENE020 (kind 20) walks a staircase down
// and up; ENE021 (kind 21) flies a slanted line that speeds up after three seconds; ENE029
// (kind 29) flies ENE012's arrowhead of ten and staircase, rolling with its climbs and dives.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene018Assets, Ene020Assets, Ene021Assets, Ene029Assets;

void LoadEne018();
void UnloadEne018();
int SpawnEne018(EnemyGroup* group);
int ThinkEne018(EnemyGroup* group);
int MoveEne018(EnemyGroup* group);
int DrawEne018(EnemyGroup* group);

void LoadEne020();
void UnloadEne020();
int SpawnEne020(EnemyGroup* group);
int ThinkEne020(EnemyGroup* group);
int MoveEne020(EnemyGroup* group);
int DrawEne020(EnemyGroup* group);

void LoadEne021();
void UnloadEne021();
int SpawnEne021(EnemyGroup* group);
int ThinkEne021(EnemyGroup* group);
int MoveEne021(EnemyGroup* group);
int DrawEne021(EnemyGroup* group);
// The pre-order walk of an ENE021 hierarchy from `node`: every node but the root takes its rest
// translation from row `frame` of Ene021NodeTable (clamped to its 30 rows), node k from entry
// k - 1 (nodes past the third keep theirs). Ene021NodeCounter numbers the nodes; the draw
// clears it before the walk.
void PoseEne021Nodes(HierarchyNode* node, int frame);
extern int32_t Ene021NodeCounter;
// ENE021's side and middle parts by motion frame: 30 rows of three (x, y, z).
extern const float Ene021NodeTable[30][3][3];

void LoadEne029();
void UnloadEne029();
int SpawnEne029(EnemyGroup* group);
int ThinkEne029(EnemyGroup* group);
int MoveEne029(EnemyGroup* group);
int DrawEne029(EnemyGroup* group);

// ENE020's script: the state of each step, a step every 20 frames (state 3 lasts for good).
extern const int32_t Ene020StepTable[12];

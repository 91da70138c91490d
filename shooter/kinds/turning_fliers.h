// The turning and orbiting fliers: ENE003 (kind 3), whose eight outer nodes pulse, cruises in
// from a quarter of the screen and turns two arcs or weaves, then climbs away; ENE013 (kind 13)
// drops in from above in tight loops, loops once and climbs away in arcs; ENE017 (kind 17), an
// object in a pulsing shell, stops, shoots, swings half an orbit up, five swings in all, and
// rises away. ENE013 and ENE017 ride along with the scrolling screen.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene003Assets, Ene013Assets, Ene017Assets;

void LoadEne003();
void UnloadEne003();
int SpawnEne003(EnemyGroup* group);
int ThinkEne003(EnemyGroup* group);
int MoveEne003(EnemyGroup* group);
int DrawEne003(EnemyGroup* group);
// ENE003's two scripts, chosen by the member's state word (0 A, 1 B).
void MoveEne003PatternA(EnemyMember* member);
void MoveEne003PatternB(EnemyMember* member);
// Sets the translation of every node below the root from the pulse table at `column`, the
// nodes numbered in visiting order (node, child's subtree, sibling's) from the node counter.
void PoseEne003Nodes(HierarchyNode* node, int column);
// The node counter of PoseEne003Nodes; the draw sets it to 0 before each walk.
extern int32_t Ene003NodeCounter;
// ENE003's node offset at pulse-table row 1-8 and column 0-29 (out of range: clamped).
void Ene003NodeOffset(int row, int column, float out[3]);

void LoadEne013();
void UnloadEne013();
int SpawnEne013(EnemyGroup* group);
int ThinkEne013(EnemyGroup* group);
int MoveEne013(EnemyGroup* group);
int DrawEne013(EnemyGroup* group);

void LoadEne017();
void UnloadEne017();
int SpawnEne017(EnemyGroup* group);
int ThinkEne017(EnemyGroup* group);
int MoveEne017(EnemyGroup* group);
int DrawEne017(EnemyGroup* group);
// ENE017's shell scale by frame, rows {x, y, z}.
extern const float Ene017PulseTable[30][3];

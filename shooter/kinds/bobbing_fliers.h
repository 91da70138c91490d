// The bobbing fliers, drawn as hierarchies posed by their motions: ENE002 (kind 2) bobs along
// in a column, every second bob twice as high, and speeds up after 360 frames; ENE005 (kind 5)
// weaves in a line of alternating high and low members; ENE009 (kind 9) surges forward and
// back, rolls at random intervals and climbs away.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene002Assets, Ene005Assets, Ene009Assets;

void LoadEne002();
void UnloadEne002();
int SpawnEne002(EnemyGroup* group);
int ThinkEne002(EnemyGroup* group);
int MoveEne002(EnemyGroup* group);
int DrawEne002(EnemyGroup* group);

void LoadEne005();
void UnloadEne005();
int SpawnEne005(EnemyGroup* group);
int ThinkEne005(EnemyGroup* group);
int MoveEne005(EnemyGroup* group);
int DrawEne005(EnemyGroup* group);

void LoadEne009();
void UnloadEne009();
int SpawnEne009(EnemyGroup* group);
int ThinkEne009(EnemyGroup* group);
int MoveEne009(EnemyGroup* group);
int DrawEne009(EnemyGroup* group);

// ENE002's column spacing by the SpawnParams formation (formations past the table take its
// last row).
float Ene002Spacing(int formation);

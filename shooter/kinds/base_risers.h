// The kinds that only bases launch: ENE006 (kind 6) hops up out of a background base while it
// comes forward to the play plane; ENE011 (kind 11) drops to the ground, walks at the ship,
// jumps and shoots, and after six seconds runs off; ENE015 (kind 15), launched in pairs, rises
// to the ship's height, dashes along banking onto its side and climbs away. Their spawn routines
// make the bare member the gallery shows.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene006Assets, Ene011Assets, Ene015Assets;

void LoadEne006();
void UnloadEne006();
int SpawnEne006(EnemyGroup* group);
int ThinkEne006(EnemyGroup* group);
int MoveEne006(EnemyGroup* group);
int DrawEne006(EnemyGroup* group);
void SpawnEne006AtBase(EnemyGroup* base);

void LoadEne011();
void UnloadEne011();
int SpawnEne011(EnemyGroup* group);
int ThinkEne011(EnemyGroup* group);
int MoveEne011(EnemyGroup* group);
int DrawEne011(EnemyGroup* group);
void SpawnEne011AtBase(EnemyGroup* base);

void LoadEne015();
void UnloadEne015();
int SpawnEne015(EnemyGroup* group);
int ThinkEne015(EnemyGroup* group);
int MoveEne015(EnemyGroup* group);
int DrawEne015(EnemyGroup* group);
// Two ENE015 at the base, 32 apart in height, in one group; nothing for a null group.
void SpawnEne015AtBase(EnemyGroup* base);

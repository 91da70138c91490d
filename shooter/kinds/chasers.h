// The chasers: ENE010 (kind 10) homes on the ship for four seconds and then turns away upward;
// ENE014 (kind 14) hunts the ship in right-angled legs and after six seconds climbs away in a
// staircase.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene010Assets, Ene014Assets;

void LoadEne010();
void UnloadEne010();
int SpawnEne010(EnemyGroup* group);
int ThinkEne010(EnemyGroup* group);
int MoveEne010(EnemyGroup* group);
int DrawEne010(EnemyGroup* group);

void LoadEne014();
void UnloadEne014();
int SpawnEne014(EnemyGroup* group);
int ThinkEne014(EnemyGroup* group);
int MoveEne014(EnemyGroup* group);
int DrawEne014(EnemyGroup* group);

// ENE014's hierarchy yaw in degrees by its motion frame (60 rows; later frames take the last).
extern const float Ene014TurnTable[60];

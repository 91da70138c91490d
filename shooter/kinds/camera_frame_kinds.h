// The kinds that move in the frame of the camera: their move adds the camera's scroll to
// their position, so they keep their place on the screen while the world scrolls. ENE030
// (kind 30) walks in from the left along the ground and then climbs the screen in hops; ENE031
// (kind 31) bounces diagonally in a box about the screen centre for ten seconds; ENE034 (kind
// 34) flies a lap round a rectangle of four corners fixed to the camera, resting at each, and
// leaves.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene030Assets, Ene031Assets, Ene034Assets;

void LoadEne030();
void UnloadEne030();
int SpawnEne030(EnemyGroup* group);
int ThinkEne030(EnemyGroup* group);
int MoveEne030(EnemyGroup* group);
int DrawEne030(EnemyGroup* group);
// ENE030's squash by the frame of its second motion: 60 rows {scale x, y, z}.
extern const float Ene030SquashTable[60][3];

void LoadEne031();
void UnloadEne031();
int SpawnEne031(EnemyGroup* group);
int ThinkEne031(EnemyGroup* group);
int MoveEne031(EnemyGroup* group);
int DrawEne031(EnemyGroup* group);

void LoadEne034();
void UnloadEne034();
int SpawnEne034(EnemyGroup* group);
int ThinkEne034(EnemyGroup* group);
int MoveEne034(EnemyGroup* group);
int DrawEne034(EnemyGroup* group);
// Shared by every ENE034 group: the camera's target y at the last think, and its change since
// the think before (the vertical scroll the members follow).
extern float Ene034CameraY;
extern float Ene034VerticalScroll;

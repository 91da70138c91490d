// The kinds that steer at the ship: ENE019 (kind 19) comes down from a half circle high above
// the ship, each member diving at the point 80 above the ground under it, and slides along the
// ground line after landing; ENE027 (kind 27) and ENE033 (kind 33) home on the ship for four
// seconds, re-aiming every third and every tenth frame, then turn upward and leave. ENE033 is
// launched in pairs by its base.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene019Assets, Ene027Assets, Ene033Assets;

void LoadEne019();
void UnloadEne019();
int SpawnEne019(EnemyGroup* group);
int ThinkEne019(EnemyGroup* group);
int MoveEne019(EnemyGroup* group);
int DrawEne019(EnemyGroup* group);
// Heads an ENE019 member at (ship x, 80) at its speed; the heading word is left; null is ignored.
void AimEne019(EnemyMember* member);
// ENE019's parts by frame: rows {X, Y, Z degrees, offset x, y, z} for objects 0 and 1, and
// {scale x, y, z, X, Y, Z degrees} for object 2.
extern const float Ene019PartTables[3][30][6];

void LoadEne027();
void UnloadEne027();
int SpawnEne027(EnemyGroup* group);
int ThinkEne027(EnemyGroup* group);
int MoveEne027(EnemyGroup* group);
int DrawEne027(EnemyGroup* group);

void LoadEne033();
void UnloadEne033();
// One zeroed member: the launch fills it in.
int SpawnEne033(EnemyGroup* group);
int ThinkEne033(EnemyGroup* group);
int MoveEne033(EnemyGroup* group);
int DrawEne033(EnemyGroup* group);
// A group of two ENE033 at the base's first member, heading out at 330 and 210 degrees;
// nothing for a null group.
void SpawnEne033AtBase(EnemyGroup* base);

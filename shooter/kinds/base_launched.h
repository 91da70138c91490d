// The kinds that come out of bases: ENE023 (kind 23), a spinning drone that its base drops one
// at a time and that waves also bring in twos and threes, weaves towards the ship's height;
// ENE026 (kind 26), dropped onto the ground, rolls, crouches and jumps in a loop, firing while
// it rolls; ENE028 (kind 28) rises out of its base to the ship's height and bobs to and fro
// around the ship until it drifts away upward.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene023Assets, Ene026Assets, Ene028Assets;

void LoadEne023();
void UnloadEne023();
int SpawnEne023(EnemyGroup* group);
int ThinkEne023(EnemyGroup* group);
int MoveEne023(EnemyGroup* group);
int DrawEne023(EnemyGroup* group);
// One ENE023 on the base's first member, waiting 20 frames before it drops; nothing for null.
void SpawnEne023AtBase(EnemyGroup* base);
// ENE023's turn and stretch by frame: rows {scale x, y, z, X degrees, 0, 0}.
extern const float Ene023SpinTable[30][6];

void LoadEne026();
void UnloadEne026();
// One zeroed member: the launch fills it in.
int SpawnEne026(EnemyGroup* group);
int ThinkEne026(EnemyGroup* group);
int MoveEne026(EnemyGroup* group);
int DrawEne026(EnemyGroup* group);
// One ENE026 at the base's first member, facing the ship; nothing for null.
void SpawnEne026AtBase(EnemyGroup* base);
// ENE026's falling and rising speeds, one per ten frames.
extern const float Ene026SpeedRamp[6];

void LoadEne028();
void UnloadEne028();
// One member with the kind's motion player: the launch fills in the rest.
int SpawnEne028(EnemyGroup* group);
int ThinkEne028(EnemyGroup* group);
int MoveEne028(EnemyGroup* group);
int DrawEne028(EnemyGroup* group);
// One ENE028 at the base's first member; nothing for null.
void SpawnEne028AtBase(EnemyGroup* base);

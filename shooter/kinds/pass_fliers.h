// The pass-and-turn fliers: ENE001 (kind 1) flies in from the side the ship faces, passes it,
// doubles back over the top and climbs away; launched from a base it drops out, makes two
// passes and weaves upward. ENE004 (kind 4) does the same in waves and banks with its climb;
// launched from a base it drops, swings out level and loops back and forth over the ship.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene001Assets, Ene004Assets;

void LoadEne001();
void UnloadEne001();
int SpawnEne001(EnemyGroup* group);
int ThinkEne001(EnemyGroup* group);
int MoveEne001(EnemyGroup* group);
int DrawEne001(EnemyGroup* group);
// A group of one ENE001 at the base's first member; nothing for a null group.
void SpawnEne001AtBase(EnemyGroup* base);

void LoadEne004();
void UnloadEne004();
int SpawnEne004(EnemyGroup* group);
int ThinkEne004(EnemyGroup* group);
int MoveEne004(EnemyGroup* group);
int DrawEne004(EnemyGroup* group);
void SpawnEne004AtBase(EnemyGroup* base);
// The behaviours of ENE004's pattern table: waves (A) and base launches (B).
void MoveEne004PatternA(EnemyMember* member);
void MoveEne004PatternB(EnemyMember* member);
// The bank of a climbing or diving member: the roll follows the vertical velocity by 273 a
// frame up to +-limit and eases back to 0 in level flight.
void BankWithClimb(EnemyMember* member, int limit);

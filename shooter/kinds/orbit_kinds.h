// The orbiting kinds and the circle routines they share with ENE017: ENE025 (kind 25) dives at
// the ship's place in a wave of eight, circles it once and flies away; ENE032 (kind 32),
// launched by its base, rises out of it and rolls along in half loops, over and under.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Ene025Assets, Ene032Assets;

// The Angle16 direction from one point to another in 0..0xFFFF; straight down and up give
// 0xBFF4 and 0x3F48.
int AngleToPoint(float fromX, float fromY, float toX, float toY);
// One step of the member along the circle of its centre and radius (second speed): the
// velocity that puts it on the circle `step` further round, and its heading; null is ignored.
void OrbitStep(EnemyMember* member, int step);
// The ship's place becomes the member's centre, and the member heads at it.
void AimEne025(EnemyMember* member);

void LoadEne025();
void UnloadEne025();
int SpawnEne025(EnemyGroup* group);
int ThinkEne025(EnemyGroup* group);
int MoveEne025(EnemyGroup* group);
int DrawEne025(EnemyGroup* group);

void LoadEne032();
void UnloadEne032();
int SpawnEne032(EnemyGroup* group);
int ThinkEne032(EnemyGroup* group);
int MoveEne032(EnemyGroup* group);
int DrawEne032(EnemyGroup* group);
// A group of one ENE032 at the base's first member, behind the play plane; nothing for null.
void SpawnEne032AtBase(EnemyGroup* base);

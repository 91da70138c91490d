// BASE004 (kind 50, stage index 3): a base without hierarchies or motions that launches ENE015
// pairs. Three objects: a top that spins while the base is in view, a lid that sinks 30 units in
// 60 frames to open the base, stays down 60 frames and rises in 60, and the body; the base is
// drawn under a light raised for it alone. While open it is hit 30 units higher; destroyed, it
// vanishes with its explosion.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Base004Assets;

void LoadBase004();
void UnloadBase004();
int SpawnBase004(EnemyGroup* group);
int ThinkBase004(EnemyGroup* group);
int MoveBase004(EnemyGroup* group);
int DrawBase004(EnemyGroup* group);

// The bases that open as a row of model objects: BASE001 (kind 47, stage index 0) and BASE007
// (kind 53, stage index 6), both launching ENE001. They bob; the opening steps one object frame
// every second frame (27 frames; BASE007 20, with a spinning moving part); open, the base
// launches (BASE007 twice, a second apart), closes and rests (3 seconds; BASE007 4) and opens
// again without waiting for the ship. Destroyed, the base falls 3 a frame with its fall motion,
// swaying in NORMAL and CHALLENGE play, and settles at y 13 as a wreck.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Base001Assets, Base007Assets;

void LoadBase001();
void UnloadBase001();
int SpawnBase001(EnemyGroup* group);
int ThinkBase001(EnemyGroup* group);
int MoveBase001(EnemyGroup* group);
int DrawBase001(EnemyGroup* group);

void LoadBase007();
void UnloadBase007();
int SpawnBase007(EnemyGroup* group);
int ThinkBase007(EnemyGroup* group);
int MoveBase007(EnemyGroup* group);
int DrawBase007(EnemyGroup* group);

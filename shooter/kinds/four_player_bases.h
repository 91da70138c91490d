// The bases built of several hierarchies, each posed by its own motion player, whose cycle
// starts, stops and restarts the four players together: BASE006 (kind 52, stage index 5,
// launching ENE023) opens while its four motions play to frame 45, launches twice, and closes
// while they play on to their end; BASE010 (kind 55, stage index 9, launching ENE028) opens with
// three of its players, tilts a part down by 485 a frame for 30 frames while the fourth plays to
// frame 10, launches twice, tilts back and closes. BASE010 wears its damage as six whole
// hierarchies sharing player 4. The motions advance only while the base is in view.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Base006Assets, Base010Assets;

void LoadBase006();
void UnloadBase006();
int SpawnBase006(EnemyGroup* group);
int ThinkBase006(EnemyGroup* group);
int MoveBase006(EnemyGroup* group);
int DrawBase006(EnemyGroup* group);

void LoadBase010();
void UnloadBase010();
int SpawnBase010(EnemyGroup* group);
int ThinkBase010(EnemyGroup* group);
int MoveBase010(EnemyGroup* group);
int DrawBase010(EnemyGroup* group);

// The six bases that open by playing one motion of a hierarchy (the opener) forwards to its last
// frame and close by playing it backwards to frame 0: BASE002 (kind 48, launching ENE006),
// BASE003 (49, ENE011), BASE005 (51, ENE004), BASE009 (54, ENE026), BASE011 (56, ENE032) and
// BASE012 (57, ENE033). Their cycle: idle until the ship comes near, opening, open (one or two
// launches), closing, resting 4 seconds, idle again. BASE003 bobs and sweeps a light; BASE012
// wears its damage as six whole hierarchies. Destroyed: BASE002, BASE009 and BASE011 leave a
// ruin; BASE003 sinks, sways and backs off, then lowers its lid; BASE005's ruin flickers between
// two frames under its flames; BASE012 falls with its fall motion and stops at y 3.
#pragma once

#include <cstdint>

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

extern SmallKindAssets Base002Assets, Base003Assets, Base005Assets, Base009Assets, Base011Assets,
    Base012Assets;
// BASE005's flame frame (0-9), one for the kind: it steps once for every base drawn.
extern int32_t Base005FlameFrame;

#define MOTION_BASE_ROUTINES(n) \
  void LoadBase##n();           \
  void UnloadBase##n();         \
  int SpawnBase##n(EnemyGroup* group); \
  int ThinkBase##n(EnemyGroup* group); \
  int MoveBase##n(EnemyGroup* group);  \
  int DrawBase##n(EnemyGroup* group);
MOTION_BASE_ROUTINES(002)
MOTION_BASE_ROUTINES(003)
MOTION_BASE_ROUTINES(005)
MOTION_BASE_ROUTINES(009)
MOTION_BASE_ROUTINES(011)
MOTION_BASE_ROUTINES(012)
#undef MOTION_BASE_ROUTINES

// The routines of the bosses BOSS006-BOSS012 (kinds 40-46), one row a boss: what the wiring puts
// in the framework's kind routine tables, and what the stage loaders, the boss rush's texture
// reload and the gallery call.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

struct Boss2Routines {
  int kind;
  void (*load)();
  void (*unload)();
  KindRoutine spawn;
  KindRoutine move;
  KindRoutine draw;
  BossAssets2* assets;
};

extern const Boss2Routines Boss2Table[7];
// The row of boss kind 40-46, or null.
const Boss2Routines* FindBoss2(int kind);
// Spawn, move and draw slots of kinds 40-46, their think slots NoThink.
void InstallBoss2Routines();
// The boss rush's texture reload for boss kind 40-46 (nothing for another kind).
void ReloadBoss2Textures(int kind);

/*
 * Ties boss kinds 40 to 46 to their handlers through one constant table, which is searched by kind
 * or copied into the framework's per-kind tables.
 */
#include "shooter/kinds/boss_routines2.h"

#include "shooter/kinds/boss006.h"
#include "shooter/kinds/boss007.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss009.h"
#include "shooter/kinds/boss010.h"
#include "shooter/kinds/boss011.h"
#include "shooter/kinds/boss012.h"

// Both the search and the installer go by the kind field, so the order of the rows is free. Keep
// each kind to one row: with two, the search would take the first and the installer the last.
const Boss2Routines Boss2Table[7] = {
    {40, LoadBoss006, UnloadBoss006, SpawnBoss006, MoveBoss006, DrawBoss006, &Boss006Assets},
    {41, LoadBoss007, UnloadBoss007, SpawnBoss007, MoveBoss007, DrawBoss007, &Boss007Assets},
    {42, LoadBoss008, UnloadBoss008, SpawnBoss008, MoveBoss008, DrawBoss008, &Boss008Assets},
    {43, LoadBoss009, UnloadBoss009, SpawnBoss009, MoveBoss009, DrawBoss009, &Boss009Assets},
    {44, LoadBoss010, UnloadBoss010, SpawnBoss010, MoveBoss010, DrawBoss010, &Boss010Assets},
    {45, LoadBoss011, UnloadBoss011, SpawnBoss011, MoveBoss011, DrawBoss011, &Boss011Assets},
    {46, LoadBoss012, UnloadBoss012, SpawnBoss012, MoveBoss012, DrawBoss012, &Boss012Assets},
};

const Boss2Routines* FindBoss2(int kind) {
  for (const Boss2Routines& r : Boss2Table)
    if (r.kind == kind) return &r;
  return nullptr;
}

void InstallBoss2Routines() {
  for (const Boss2Routines& r : Boss2Table) {
    // The framework's tables count from kind 1, so kind 40 fills slot 39.
    KindSpawnTable[r.kind - 1] = r.spawn;
    KindMoveTable[r.kind - 1] = r.move;
    KindDrawTable[r.kind - 1] = r.draw;
    KindThinkTable[r.kind - 1] = NoThink;
  }
}

void ReloadBoss2Textures(int kind) {
  if (const Boss2Routines* r = FindBoss2(kind)) ReloadBossPack2Textures(kind, r->assets);
}

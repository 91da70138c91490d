// The player's weapons: shot kinds 0-12 of the player shot list. Weapon 1 (the main gun) and
// weapon 2 (the bombs) each name one of them; the ship turns the pad into SpawnShot and
// PlayerFire calls, PlayerFire applies the fire gates, and the routines below create, move and
// draw each kind (the shot system calls them through ShotKindTables).
//
// Kinds: 0 SHOT, 1 LASER, 2 WIDE, 3 7 WAY, 4 WILD, 5 14WAY, 6 1.BOMB, 7 2.BOMB, 8 F.BOMB,
// 9 S.BOMB, 10 H.BOMB, 11 G.BOMBS, 12 mS.BOMB. Kinds 3 and 5 make shots of kind 3, kind 12 a
// shot of kind 9.
#pragma once

#include <cstdint>

struct ShotNode;

// The boss-rush hook's final phase (0 while it does not run); the bombs read it. Defined here
// until the boss-rush stage's own module holds it.
extern int32_t RushFinalPhase;
// The laser's toggle: segments made while it was 0 can hit; it flips at every laser create.
extern int32_t LaserBeamToggle;
// The smart-bomb flag words of BOSS005 and BOSS006. Each points at the boss module's word; by
// default at a word of this module.
extern int32_t* Boss005SmartBombFlag;
extern int32_t* Boss006SmartBombFlag;

// Fires weapon `kind` (0-12) through the fire gates. Does not check the stock.
void PlayerFire(int kind);

// ---- Kind routines (owner: the ShipRecord; null means the ship) -----------------------------
ShotNode* CreateTwinShot(const void* owner, ShotNode* node);
ShotNode* CreateLaser(const void* owner, ShotNode* node);
ShotNode* CreateWide(const void* owner, ShotNode* node);
ShotNode* CreateSevenWay(const void* owner, ShotNode* node);
ShotNode* CreateWild(const void* owner, ShotNode* node);
ShotNode* CreateFourteenWay(const void* owner, ShotNode* node);
ShotNode* CreateBomb(const void* owner, ShotNode* node);
ShotNode* CreateFireBomb(const void* owner, ShotNode* node);
ShotNode* CreateSmartBomb(const void* owner, ShotNode* node);
ShotNode* CreateHeavyBomb(const void* owner, ShotNode* node);
ShotNode* CreateHeavyBombs(const void* owner, ShotNode* node);

void UpdateCommonShot(ShotNode* node);
void UpdateLaser(ShotNode* node);
void UpdateBomb(ShotNode* node);
void UpdateFireBomb(ShotNode* node);
void UpdateSmartBomb(ShotNode* node);
void UpdateHeavyBomb(ShotNode* node);

// The model turned by the facing byte / the model without turn.
void DrawFacingShot(ShotNode* node);
void DrawPlainShot(ShotNode* node);
void DrawNothing(ShotNode* node);
void DrawLaser(ShotNode* node);
void DrawWide(ShotNode* node);
void DrawWild(ShotNode* node);
void DrawFireBomb(ShotNode* node);
void DrawSmartBomb(ShotNode* node);

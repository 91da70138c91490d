// Enemy bullets: shot kinds 13-31 of the enemy shot list. The small enemies fire kinds 13-17
// (by the fire level), the bosses their own kinds; the owner passed to SpawnShot is the firing
// member (a boss part for the boss kinds). The shot system calls these routines through
// ShotKindTables.
//
// Kinds: 13-17 and 22 aimed bullets, 18 BOSS001's bending spread, 19 BOSS002's drifting bullet,
// 20-21 BOSS003's growing beam, 23-26 BOSS005's aimed spread, 27-28 BOSS008's trail pieces,
// 29-30 BOSS009's bullets, 31 BOSS012's rising bubbles.
#pragma once

#include "platform/core/links.h"

struct ShotNode;

// The start z of the BOSS008 trail piece being laid, from the boss module.
#define BULLET_LINKS(X) X(trailPieceStartZ, float (*)())
PLATFORM_LINK_TABLE(BulletLinkTable, BULLET_LINKS);
extern BulletLinkTable BulletLinks;

// Create routines take the firing member as owner; a null owner creates nothing (kind 31 reads
// no owner).
ShotNode* CreateAimedBullet(const void* owner, ShotNode* node);
ShotNode* CreateBendingBullet(const void* owner, ShotNode* node);
ShotNode* CreateDriftBullet(const void* owner, ShotNode* node);
ShotNode* CreateBeamBullet(const void* owner, ShotNode* node);
ShotNode* CreateSpreadBullet(const void* owner, ShotNode* node);
ShotNode* CreateTrailPiece(const void* owner, ShotNode* node);
ShotNode* CreateBoss009Bullet(const void* owner, ShotNode* node);
ShotNode* CreateBubble(const void* owner, ShotNode* node);

void UpdateAimedBullet(ShotNode* node);
void UpdateBendingBullet(ShotNode* node);
void UpdateDriftBullet(ShotNode* node);
void UpdateBeamBullet(ShotNode* node);
void UpdateTrailPiece(ShotNode* node);
void UpdateScrollingBullet(ShotNode* node);
void UpdateBubble(ShotNode* node);

void DrawAimedBullet(ShotNode* node);
void DrawSpinningBullet(ShotNode* node);
void DrawDriftBullet(ShotNode* node);
void DrawBeamBullet(ShotNode* node);

// BOSS008 (kind 42), the final boss, fought as the last boss of the boss rush: a large body at
// the back of the arena and six heads in front of it. The heads come out one at a time; the
// current head runs over the screen in straight legs and right-angle turns and lays a wall (the
// trail, boss008_trail.h) that stops the ship and drifts slowly to the right. Heads 0-3 run the
// four fixed paths; heads 4 and 5 steer towards the ship and turn at their own trail. A dead
// head's trail rolls back into it and the next head comes out; the sixth head's death ends the
// fight, and the defeat of boss008_ending.h follows.
#pragma once

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

// What the final boss reads and ends of the boss rush and of the screens after it: the rush's
// approach step, the alive word it clears, and the ending's screens (the end screen, the
// alternative end and the ranking).
#define BOSS008_LINKS(X)                                                                     \
  X(rushApproachStep, int (*)())                                                             \
  X(clearRushBossAlive, void (*)())                                                          \
  X(runTheEndScreen, int (*)(int counter))       /* 0 when the end screen has run */         \
  X(resetWrongEnd, void (*)())                                                               \
  X(drawWrongEnd, int (*)(int offset, float x, float y)) /* 0 when it has run */             \
  X(rankingScreen, void (*)())                                                               \
  X(rankingPending, int (*)())
PLATFORM_LINK_TABLE(Boss008LinkTable, BOSS008_LINKS);
extern Boss008LinkTable Boss008Links;

extern BossKindAssets Boss008Assets;

// Object numbers of the model block.
enum Boss008Object {
  kB0 = 0, kB1, kB2, kB3, kB4,
  kH0 = 5,          // the waiting head; H1-H7 the current head at looks 0-6
  kEye = 13, kEyeFlash = 14,
  kM0 = 15,         // mouth frames M0-M14
  kE0 = 30, kE1 = 31,
};

struct Boss008Words {
  EnemyMember* body;
  EnemyMember* heads[6];
  int32_t entranceStep, countdown;
  int32_t headIndex;
  int32_t slide;
  int32_t legState;      // 0 start a leg, 1 turning, 2 running
  int32_t waypoint;
  int32_t legFrames;
  int32_t direction, previousDirection;
  int32_t turnRate;
  int32_t hitFlash;
  int32_t runStep;       // free-running heads: 0 lay, 1 run, 2 stop and turn
  float verticalStart;
  int32_t moved32, chase, firstVertical;
  int32_t trailTouched;  // the head ran into its trail this frame
  float heightCorrection;
  int32_t defeated;
};
extern Boss008Words Boss008;
// 1 while the gallery shows the final boss's head instead of its body (the gallery sets it).
extern int32_t Boss008GalleryHead;

void LoadBoss008();
void UnloadBoss008();
int SpawnBoss008(EnemyGroup* group);
int MoveBoss008(EnemyGroup* group);
int DrawBoss008(EnemyGroup* group);
int EnterBoss008(EnemyGroup* group);
int FightBoss008(EnemyGroup* group);
int FightBoss008Form1(EnemyMember* head);
int FightBoss008Form2(EnemyMember* head);
int FightBoss008Form3(EnemyMember* head);
// Lays one trail piece at the head (corner flag, depth z) with its enemy shot.
void FireBoss008Shots(EnemyMember* head, int corner, float depth);
void RetractBoss008Trail(EnemyMember* head);
void DrawBoss008Trail();

// The hit code's view of the trail (HitShapeLinks) and the bullets' (BulletLinks).
int Boss008TrailCurrent();
int Boss008TrailDirection(int piece);
float Boss008TrailLength(int piece);
int Boss008TrailCorner(int piece);
float Boss008TrailStartZ();

// BOSS004 (kind 38), the boss of stage index 3: a body of 21 pieces slides in from the right and
// gathers; two chains of eleven links hang from it, one above and one below, swinging like
// pendulums with a delay along the links, each ending in an animated head that fires every half
// second. The body cannot be hurt; the boss is beaten when all 22 links are spent. The
// stage-clear scene of stage index 3 swings the chains again with ResetBoss004Chains and
// DrawBoss004ClearChain.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_frame.h"

constexpr int kBoss004Kind = 38;
constexpr int kBoss004Pieces = 21;
constexpr int kBoss004Links = 11;
constexpr int kBoss004LinkHitPoints = 6;
constexpr int kBoss004History = 88;

enum Boss004Object {
  kBoss004Joined = 0,   // 21 pieces
  kBoss004Loose = 21,   // 21 pieces
  kBoss004Link = 42,    // 5 damage looks
};

extern BossKindAssets Boss004Assets;

void LoadBoss004();
void UnloadBoss004();
int SpawnBoss004(EnemyGroup* group);
int MoveBoss004(EnemyGroup* group);
int DrawBoss004(EnemyGroup* group);
EnemyMember* AddBoss004Part(EnemyGroup* group);
int EnterBoss004(EnemyGroup* group);
int FightBoss004(EnemyGroup* group);
int DefeatBoss004(EnemyGroup* group);

// Both chains: the angle history and the lead angle 270 degrees, the link length 0.
void InitBoss004Chains();
// For the stage-clear scene (the boss group still exists): every link's offset 0, history and
// lead angle 270, link length 0, directions -1 (chain A) and +1 (chain B), speed 1.
void ResetBoss004Chains();
// One frame of chain k (0 upper, 1 lower) in the fight: the link offsets, the swing, its timer.
void DrawBoss004Chain(int k);
// The same for the stage-clear scene: turned about y, a quicker reach, a narrower swing.
void DrawBoss004ClearChain(int k);

struct Boss004Chain {
  float history[kBoss004History];  // lead angle in degrees, newest first
  float lead;
  float length;
  float direction;  // degrees a frame
  float speed;
  int32_t timer;    // 0-999
  EnemyMember* links[kBoss004Links];
};

struct Boss004State {
  // The body pieces (not members): x, y, z are the offset from the body; state 1 loose,
  // 0 joined; the alpha, landing state and velocity words of the member layout.
  EnemyMember pieces[kBoss004Pieces];
  int32_t entranceStep;  // 0 slide, 1 gather, 2 join, 3 swing-in
  int32_t shapeSet;
  float spread;
  int32_t gather;
  BossSwing rock;        // the body's rock between 0 and -30 degrees
  int32_t linksBurst;
  BossDefeat defeat;
  float floorOffsets[kBoss004Pieces];
};
extern Boss004State Boss004;
// The chains keep their directions and timers from one fight to the next.
extern Boss004Chain Boss004Chains[2];

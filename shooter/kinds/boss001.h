// BOSS001 (kind 35), the boss of stage index 0: twenty pieces fall from above the screen and
// join into one figure; its mouth opens twice a cycle, fires while open and is the only place
// that takes damage. The figure bobs towards the ship's height, shakes from side to side (not in
// ARCADE play) and, after the first minute, drifts towards the ship's x.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_frame.h"

constexpr int kBoss001Kind = 35;
constexpr int kBoss001Pieces = 20;
constexpr int kBoss001MouthHitPoints = 18;

// Objects of the model entry, in the order of its offset table.
enum Boss001Object {
  kBoss001CoreA = 0,
  kBoss001CoreB = 1,
  kBoss001Joined = 2,                    // 20 pieces drawn together at the lead piece
  kBoss001Loose = 22,                    // the same 20 pieces, each at its own part
  kBoss001ClearObjects = 42,             // lists of 17, 22, 7 and 10 and three single objects
  kBoss001ClearCount = 59,
};

extern BossKindAssets Boss001Assets;

void LoadBoss001();
void UnloadBoss001();
int SpawnBoss001(EnemyGroup* group);
int MoveBoss001(EnemyGroup* group);
int DrawBoss001(EnemyGroup* group);
EnemyMember* AddBoss001Part(EnemyGroup* group);
int EnterBoss001(EnemyGroup* group);
int FightBoss001(EnemyGroup* group);
int DefeatBoss001(EnemyGroup* group);

// Module state read by the tests.
struct Boss001State {
  BossSwing swing;       // the yaw of the figure
  int32_t swingGate;     // 1 closed
  int32_t driftAngle;
  int32_t driftStep;
  float driftAmplitude;
  float drift;
  BossDefeat defeat;
  float floorOffsets[kBoss001Pieces];
};
extern Boss001State Boss001;

// BOSS003 (kind 37), the boss of stage index 2: a body of 25 segments fades in, settles and
// (not in ARCADE play) turns once and shakes; nine arms along an arc on its left poke out one
// after another in a wave that runs up and down the arc, each firing at the end of its poke, the
// wave quicker with every sweep. Only the arms can be destroyed (1,000 each); the boss is beaten
// when all nine are gone (10,000 more).
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_frame.h"

constexpr int kBoss003Kind = 37;
constexpr int kBoss003Segments = 25;
constexpr int kBoss003Spares = 16;
constexpr int kBoss003Arms = 9;
constexpr int kBoss003ArmHitPoints = 26;
constexpr int kBoss003ArmShape = 67;
constexpr int kBoss003CoreShape = 66;

enum Boss003Object {
  kBoss003Joined = 0,   // 25 segments
  kBoss003Loose = 25,   // 25 segments
  kBoss003Pulse = 50,   // 16 looks of the core
  kBoss003Arm = 66,     // 7 damage looks
  kBoss003Cap = 73,
};

extern BossKindAssets Boss003Assets;

void LoadBoss003();
void UnloadBoss003();
int SpawnBoss003(EnemyGroup* group);
int MoveBoss003(EnemyGroup* group);
int DrawBoss003(EnemyGroup* group);
EnemyMember* AddBoss003Part(EnemyGroup* group);
int EnterBoss003(EnemyGroup* group);
int FightBoss003(EnemyGroup* group);
int DefeatBoss003(EnemyGroup* group);

struct Boss003Arm {
  float x, y, z;       // offset from the core
  float velocityX;     // of the offset
  int32_t state;       // 0 resting, 1 poking out, 2 coming back
  int32_t tick;
  int32_t hitPoints;
  float alpha;
  int32_t hitShape;
  int32_t damageLook;
};

struct Boss003State {
  Boss003Arm arms[kBoss003Arms];
  int32_t frame;           // the boss frame counter
  int32_t entranceStep;    // 0 fade-in, 1 settle, 2 turn and shake
  BossSwing swing;
  float amplitude;         // degrees
  int32_t waveCountdown;
  int32_t waveStarted;
  int32_t lastLaunched;
  int32_t direction;       // 0 upwards, 1 downwards
  int32_t period;          // the wave period D
  BossDefeat defeat;
  float floorOffsets[kBoss003Segments];
};
extern Boss003State Boss003;

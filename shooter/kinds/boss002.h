// BOSS002 (kind 36), the boss of stage index 1: a core rises from below the screen and two rings
// of eight parts close in on it, an armoured inner ring turning slowly one way and a breakable
// outer ring spinning fast the other way. The boss is beaten when all eight outer parts are
// destroyed; the core fires a burst every 5.6 seconds and after the first minute follows the
// ship.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_frame.h"

constexpr int kBoss002Kind = 36;
constexpr int kBoss002Pieces = 22;
constexpr int kBoss002RingParts = 8;
constexpr int kBoss002InnerShape = 65;
constexpr int kBoss002OuterShape = 64;

// Objects of the model entry, in the order of its offset table.
enum Boss002Object {
  kBoss002Core1 = 0,
  kBoss002Core2 = 1,
  kBoss002Joined = 2,   // 22 pieces
  kBoss002Loose = 24,   // 22 pieces
  kBoss002Inner = 46,
  kBoss002Outer = 47,   // five damage looks
  kBoss002ClearObjects = 52,
  kBoss002ClearCount = 19,
};

extern BossKindAssets Boss002Assets;

void LoadBoss002();
void UnloadBoss002();
int SpawnBoss002(EnemyGroup* group);
int MoveBoss002(EnemyGroup* group);
int DrawBoss002(EnemyGroup* group);
EnemyMember* AddBoss002Part(EnemyGroup* group);
int EnterBoss002(EnemyGroup* group);
int FightBoss002(EnemyGroup* group);
int DefeatBoss002(EnemyGroup* group);
void OrbitBoss002PartA(EnemyGroup* group);
void OrbitBoss002PartB(EnemyGroup* group);
bool TestBoss002LastShape(const EnemyGroup* group);

struct Boss002State {
  int32_t entranceStep;  // 0 rise, 1 inner ring closes, 2 outer ring closes
  int32_t shapesSet;
  BossSwing swing;
  int32_t swingGate;     // 1 closed
  BossDefeat defeat;
  float pieceOffsets[kBoss002Pieces];
  float innerOffsets[kBoss002RingParts];
};
extern Boss002State Boss002;

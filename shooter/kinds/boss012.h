// BOSS012 (kind 46), the boss of stage index 11: a heavy body with four swinging satellite arms.
// It leaps in from the depth of the scene, hovers on one side of the screen in a slow loop,
// jumps over to the other side through the background, lands low with a quake that sends up
// volleys of rising shots from below the screen, and climbs back to hover height on the new
// side. After a minute it chases the ship instead.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_common2.h"

extern BossKindAssets Boss012Assets;

constexpr int kBoss012Body = 24;
constexpr int kBoss012Shell = 15;
constexpr int kBoss012Satellites = 4;

struct Boss012Words {
  EnemyMember* body[kBoss012Body];  // body[0] is the core
  EnemyMember* shell[kBoss012Shell];
  EnemyMember* satellites[kBoss012Satellites];
  int32_t side;          // 1 right, 0 left
  int32_t hover;         // T
  float chaseSpeed;
  int32_t tilt;          // Angle16 about x
  int32_t jumpStep;      // 0-3
  float savedX, savedY, jumpX, jumpY;
  int32_t swingX, swingY;
  int32_t entranceStep;
  int32_t frames;
  int32_t galleryAngles[kBoss012Satellites], gallerySpeeds[kBoss012Satellites];
  int32_t broken;
  BossDefeat defeat;
};
extern Boss012Words Boss012;

// The satellites' swing: start angles, upper and lower limits (Angle16).
extern const int32_t Boss012SwingStart[4], Boss012SwingUpper[4], Boss012SwingLower[4];

void LoadBoss012();
void UnloadBoss012();
int SpawnBoss012(EnemyGroup* group);
int MoveBoss012(EnemyGroup* group);
int DrawBoss012(EnemyGroup* group);
int EnterBoss012(EnemyGroup* group);
int FightBoss012(EnemyGroup* group);
int DefeatBoss012(EnemyGroup* group);

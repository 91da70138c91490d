// Constant tables that the kinds share: the fire and drop row copied into each new group, the
// score and item-coin chance of each kind, the damage of each player weapon against bases and
// bosses, the coins of a boss's death shower, and the per-stage values of the bases.
#pragma once

#include <cstdint>

constexpr int kKindRows = 35;        // kinds 0-34 (row 0 all zero)
constexpr int kKindValueSlots = 60;  // kinds 0-59
constexpr int kPlayerShotKinds = 13;
constexpr int kBosses = 12;
constexpr int kShowerSteps = 25;
constexpr int kStageCount = 12;
constexpr int kBaseKinds = 11;
constexpr int kItemCoinKind = 9;

struct KindRow {
  int32_t canFire;      // 1: the members fire through UpdateEnemyFire
  float fireInterval;   // seconds between wind-ups
  int32_t dropRule;     // 0 none, 1 every kill, 2 when the last member dies
  int32_t coinKind;
};

extern const KindRow KindRowTable[kKindRows];
extern const int32_t KindScoreTable[kKindValueSlots];
// Percent chance of the item coin in CHALLENGE play.
extern const int32_t KindItemChanceTable[kKindValueSlots];
// Damage of one hit by player shot kind 0-12; a hit code from HitEnemy reads entry code - 2.
extern const int32_t HitDamageTable[kPlayerShotKinds];
// Row = boss number - 1, column = shower step.
extern const int32_t BossCoinShowerTable[kBosses][kShowerSteps];
extern const int32_t BossCoinShowerCount[kBosses];

// The world positions of the ten bases of each base kind, row r for the base created r-th:
// BASE001-BASE007 then BASE009-BASE012 (kinds 47-57 in order).
using BasePositionTable = float[10][3];
extern const BasePositionTable BasePositionTables[kBaseKinds];
// Per stage index: the base kind's positions (stage 7, without bases, points at stage 0's).
extern const BasePositionTable* const BasePositionsByStage[kStageCount];
extern const int32_t BaseHitPointsTable[kStageCount];
extern const int32_t BaseCoinKindTable[kStageCount];

// The percent added to the item-coin chances (kept by the challenge hub).
extern int32_t ItemBonus;

// Lookups with the index checked: a value outside the table gives 0 (an all-zero row).
const KindRow& GetKindRow(int kind);
int GetKindScore(int kind);
int GetKindItemChance(int kind);
// Damage for a HitEnemy hit code 2-14; 0 for any other code.
int GetHitDamage(int hitCode);

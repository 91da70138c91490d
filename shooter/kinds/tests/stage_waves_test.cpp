// The small kinds under the round timeline of the first stages: every wave the schedule
// releases comes in with its members, the members fire once the fire level allows it, the ones
// shot die with their score, and the rest fly off the screen, their groups freed.
#include <gtest/gtest.h>

#include <map>

#include "shooter/core/ship/effects.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

// The waves released, by kind, with the members each spawn made.
std::map<int, int> g_released;
int g_emptyWaves = 0;
int CountingSpawn(EnemyGroup* g) {
  const int result = FindSmallKind(g->kind)->spawn(g);
  ++g_released[g->kind];
  if (g->memberCount == 0) ++g_emptyWaves;
  return result;
}

TEST_F(KindTest, FirstStagesWavesFlyFireAndDie) {
  for (int kind = 1; kind <= 34; ++kind)
    if (FindSmallKind(kind) != nullptr) KindSpawnTable[kind - 1] = CountingSpawn;
  for (int stage : {0, 1}) {
    g_released.clear();
    g_emptyWaves = 0;
    FireLevel = 0;
    Ship.x = 0;
    Ship.y = 240;
    ResetRoundTimeline();
    SpawnClock = 0;
    int kills = 0, bullets = 0;
    for (int f = 0; f < 60 * 40; ++f) {
      RunRoundTimeline(stage);
      // Every 100 frames a shot at the first member of the newest wave.
      if (f % 100 == 99 && EnemyGroupTail != nullptr && EnemyGroupTail->firstMember != nullptr) {
        const EnemyMember* m = EnemyGroupTail->firstMember;
        ShotAt(0, m->x, m->y);
      }
      const int scoreBefore = Score;
      MoveEnemyGroups();
      kills += (Score - scoreBefore) / 100;
      FreePlayerShots();
      ThinkEnemyGroups();
      bullets += Count(EnemyShots);
      FreeEnemyShots();
      ++SpawnClock;
    }
    EXPECT_EQ(g_released.size(), stage == 0 ? 3u : 4u) << "stage " << stage << ": all its wave kinds came";
    EXPECT_EQ(g_emptyWaves, 0) << "stage " << stage;
    EXPECT_GT(kills, 10) << "stage " << stage;
    EXPECT_GT(bullets, 0) << "stage " << stage;
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, LaterStagesWavesComeWithTheirMembersAndDie) {
  for (int kind = 1; kind <= 34; ++kind)
    if (FindSmallKind(kind) != nullptr) KindSpawnTable[kind - 1] = CountingSpawn;
  std::map<int, int> seen;
  for (int stage : {3, 4, 5, 6, 8, 9, 10, 11}) {
    g_released.clear();
    g_emptyWaves = 0;
    FireLevel = 0;
    Ship.x = 0;
    Ship.y = 240;
    ResetRoundTimeline();
    SpawnClock = 0;
    int kills = 0;
    for (int f = 0; f < 60 * 90; ++f) {
      RunRoundTimeline(stage);
      if (f % 50 == 49 && EnemyGroupTail != nullptr && EnemyGroupTail->firstMember != nullptr) {
        const EnemyMember* m = EnemyGroupTail->firstMember;
        ShotAt(0, m->x, m->y);
      }
      const int scoreBefore = Score;
      MoveEnemyGroups();
      kills += (Score - scoreBefore) / 100;
      FreePlayerShots();
      ThinkEnemyGroups();
      FreeEnemyShots();
      // What the kills leave is not played out here: coins, pop-ups and death effects.
      FreeAllCoins();
      FreeAllPopups();
      FreeAllEffects();
      ++SpawnClock;
    }
    EXPECT_EQ(g_emptyWaves, 0) << "stage " << stage;
    EXPECT_GT(kills, 5) << "stage " << stage;
    for (const auto& [kind, waves] : g_released) seen[kind] += waves;
    FreeAllEnemyGroups();
  }
  // Every schedule kind of 18-34 flies in some stage (26, 28 and 33 only come from bases).
  for (int kind : {18, 19, 20, 21, 22, 23, 24, 27, 29, 30, 31, 34}) EXPECT_GT(seen[kind], 0) << "kind " << kind;
}

}  // namespace

// For the bosses' tests: the kinds' fixture with the bosses' routines installed, their sounds
// recorded, the ship out of the way, and helpers to run frames, hit a part with a player shot
// and count the enemy bullets by kind.
#pragma once

#include <functional>
#include <string>

#include "platform/core/console.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace bosstest {

inline int& RushEnds() {
  static int n = 0;
  return n;
}

class BossTest : public kindtest::KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    // The heap is new: the effect anchors and pop-ups of an earlier test are gone with it.
    EffectHead = EffectTail = nullptr;
    EffectCount = 0;
    PopupHead = PopupTail = nullptr;
    PopupCount = 0;
    InstallBossKindRoutines();
    BossKindLinks.playSe = kindtest::RecordSe;
    BossKindLinks.rushBossDefeated = [] { ++RushEnds(); };
    RushEnds() = 0;
    BossPhase = 0;
    BossDefeatStep = 0;
    BossRushActive = 0;
    PauseState = 0;
    ShowerStep = 0;
    Ship.x = -3000;  // out of the boss's reach
    platform::ClearConsoleLog();
  }
  void TearDown() override {
    FreeAllEnemyGroups();
    FreePlayerShots();
    FreeEnemyShots();
    BossRushActive = 0;
    PauseState = 0;
    BossDefeatStep = 0;
  }

  static EnemyGroup* SpawnBoss(int kind) {
    CreateEnemyGroup(kind);
    return EnemyGroupTail;
  }
  // Move passes until `done` holds or `limit` frames have run; the frames run.
  static int RunUntil(const std::function<bool()>& done, int limit) {
    int frames = 0;
    while (!done() && frames < limit) {
      MoveEnemyGroups();
      ++frames;
    }
    return frames;
  }
  static int RunToPhase(int phase, int limit) {
    return RunUntil([phase] { return BossPhase == phase; }, limit);
  }
  // One frame with a player shot of `kind` on `part`; the sounds of that frame.
  static std::vector<int> HitFrame(EnemyMember* part, int shotKind) {
    kindtest::Sounds().clear();
    ShotAt(shotKind, part->x, part->y);
    MoveEnemyGroups();
    FreePlayerShots();
    return kindtest::Sounds();
  }
  static bool Played(int se) {
    for (int s : kindtest::Sounds())
      if (s == se) return true;
    return false;
  }
  static int EnemyShotsOfKind(int kind) {
    int n = 0;
    for (ShotNode* s = EnemyShots.head; s != nullptr; s = s->next) n += s->kind == kind;
    return n;
  }
  static bool Logged(const std::string& line) { return platform::ConsoleLog().find(line) != std::string::npos; }
};

}  // namespace bosstest

// For the tests of the bosses BOSS006-BOSS012: the bosses' fixture with the stage loop's slots
// filled (a defeat may end the stage), and helpers that fight a boss frame by frame, keep a log
// of its phases and hit points, find where a shot hits a part and run a defeat to its end.
#pragma once

#include <string>
#include <vector>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/tests/boss_fixture.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace bosstest {

class Boss2Test : public BossTest {
 protected:
  void SetUp() override {
    BossTest::SetUp();
    BossKindLinks.rushBossDefeated = [] {
      ++RushEnds();
      FreeAllEnemyGroups();
    };
    FillEmptyLinks(Boss008Links);
    FillEmptyLinks(StageLoopLinks);  // the end of a stage reaches the stage loop's slots
    StageIndex = 0;
    GameState = kBossFight;
    Ship.barrier = 0;
    log.clear();
  }

  // A player shot of kind 0 resting on the member (one frame; the frame clears the shots).
  static void ShootAt(const EnemyMember* m) { ShotAt(0, m->x, m->y); }

  // One frame: the move pass (the boss's frame), then the shots cleared; a phase or hit-point
  // change of `watched` goes to the log.
  void Frame(const EnemyMember* watched = nullptr) {
    MoveEnemyGroups();
    FreePlayerShots();
    ++frame;
    const int hp = watched != nullptr && EnemyGroupCount > 0 ? watched->hitPoints : -1;
    if (BossPhase != lastPhase || hp != lastHitPoints) {
      log.push_back("frame " + std::to_string(frame) + ": phase " + std::to_string(BossPhase) +
                    " hp " + std::to_string(hp));
      lastPhase = BossPhase;
      lastHitPoints = hp;
    }
  }
  // Frames until BossPhase is `phase` (at most `limit`); the number of frames run.
  int RunUntilPhase(int phase, int limit, const EnemyMember* watched = nullptr) {
    int n = 0;
    while (BossPhase != phase && n < limit) {
      Frame(watched);
      ++n;
    }
    return n;
  }
  // A place where a player shot hits a copy of `part` (a part's boxes may lie off its centre).
  struct Point {
    float x, y;
  };
  static bool Hits(const EnemyMember& part, Point p) {
    EnemyMember copy = part;
    ShotAt(0, p.x, p.y);
    const int hit = HitEnemy(&copy);
    FreePlayerShots();
    return hit >= 2;
  }
  // ... and misses every part of `clear`.
  static Point PointThatHits(const EnemyMember& part, const std::vector<const EnemyMember*>& clear = {}) {
    for (float dy = 0; dy < 200; dy += 4)
      for (float dx = 0; dx < 200; dx += 4)
        for (int s = 0; s < 4; ++s) {
          const Point p{part.x + ((s & 1) ? -dx : dx), part.y + ((s & 2) ? -dy : dy)};
          if (!Hits(part, p)) continue;
          bool free = true;
          for (const EnemyMember* c : clear) free = free && !Hits(*c, p);
          if (free) return p;
        }
    return {part.x, part.y};
  }
  static int CountSounds(int number) {
    int n = 0;
    for (int s : kindtest::Sounds()) n += s == number;
    return n;
  }

  // What a defeat outside NORMAL play did, run until it ends.
  struct DefeatSeen {
    int frames = 0, maxStep = 0, coins = 0;
    int pausedAt = -1, endedAt = -1;
  };
  DefeatSeen RunDefeat(int limit = 3000) {
    DefeatSeen d;
    for (; d.frames < limit && BossPhase == 2; ++d.frames) {
      Frame();
      d.maxStep = std::max(d.maxStep, int(BossDefeatStep));
      d.coins = std::max(d.coins, CoinCount);
      if (PauseState == 3 && d.pausedAt < 0) d.pausedAt = d.frames + 1;
    }
    if (BossPhase == 0) d.endedAt = d.frames;
    return d;
  }

  std::vector<std::string> log;
  int frame = 0;
  int lastPhase = -1, lastHitPoints = -2;
};

}  // namespace bosstest

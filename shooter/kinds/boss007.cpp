/*
 * Runs a boss that repeats one cycle held in the step word: the blocks spread, the core takes aim
 * at the ship, all travel there, and the assembled body then stands open to hits. Block positions
 * are offsets from the core, the group's first member, and an offset of zero puts a block in its
 * place in the body. SpawnBoss007 must come first, as it sets the timers and firstBlock, from
 * which EachBlock walks the member list.
 */
#include "shooter/kinds/boss007.h"

#include <algorithm>

#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"

BossKindAssets Boss007Assets;
Boss007Words Boss007;

namespace {

constexpr int kKind = 41;
constexpr int kBlocks = 30;
constexpr int kLooks = 6;
constexpr float kColumns[6] = {-275, -167, -54, 54, 167, 275};
constexpr float kRows[5] = {220, 100, 0, -100, -220};
constexpr float kFallSpeeds[5] = {7.0f, 6.5f, 6.0f, 5.5f, 5.0f};
constexpr int kCoreShape = 78;

float ColumnX(int block) { return kColumns[block % 6]; }
float RowY(int block) { return kRows[block / 6]; }

// The running number matches the grid place because the blocks are added last and in order. A
// member added after them would be passed as block 30, outside the tables.
template <typename F>
void EachBlock(F f) {
  int b = 0;
  for (EnemyMember* m = Boss007.firstBlock; m != nullptr; m = m->next) f(*m, b++);
}

bool Turning() { return PlayMode == kNormalPlay || PlayMode == kChallengePlay; }

// The looks change every 18 points: 76 points give look 2, 22 give look 5. Below 5 the previous
// look stays.
int LookFor(int hitPoints, int look) {
  if (hitPoints >= 95) return 0;
  if (hitPoints >= 77) return 1;
  if (hitPoints >= 59) return 2;
  if (hitPoints >= 41) return 3;
  if (hitPoints >= 23) return 4;
  return hitPoints >= 5 ? 5 : look;
}

int ShotCost(int hitCode) {
  if (hitCode == 8 || hitCode == 9) return 5;
  if (hitCode == 12 || hitCode == 13) return 3;
  return BossShotDamage(hitCode);
}

// The list holds the 30 blocks of look 0, then those of look 1 and so on: look 2, block 7 is entry
// 2 * 30 + 7 = 67.
void* BlockObject(int look, int block) {
  return Boss007Assets.objects[std::clamp(look, 0, kLooks - 1) * kBlocks + block];
}

void Whole(EnemyMember& core) {
  Boss007.wholeTime -= 1.0f;
  if (Boss007.wholeTime >= 0) {
    const int hit = HitEnemy(&core);
    if (hit == 1) AnswerShipContact();
    // The lock skips one frame after a hit: the timer goes from 2 to 1 in the frame of the hit and
    // to 0 in the next, where no shot counts. A 30-frame window thus takes at most 15 hits.
    if (hit >= 2 && Boss007.hitLock == 0) {
      Boss007.hitLock = 1;
      Boss007.hitLockTimer = 2;
      core.hitPoints -= ShotCost(hit);
      if (core.hitPoints > 0) PlayBossSe(6);
    }
    if (Boss007.hitLock != 0 && --Boss007.hitLockTimer <= 0) Boss007.hitLock = 0;
    return;
  }
  Boss007.wholeTime = 30.0f;
  EachBlock([](EnemyMember& b, int k) {
    b.velocityX = ColumnX(k) / Boss007.scatterTime;
    b.velocityY = RowY(k) / Boss007.scatterTime;
  });
  Boss007.hitLock = 0;
  Boss007.step = 0;
  core.hitShape = 0;
  Boss007.spin = {0, 0x10000, 2184};
  Boss007.cycles += Boss007.cycleStep;
}

}  // namespace

void LoadBoss007() { LoadBossKind(kKind, &Boss007Assets); }
void UnloadBoss007() { UnloadBossKind(&Boss007Assets); }

int SpawnBoss007(EnemyGroup* g) {
  EnemyMember* core = AddEnemyMember(g);
  core->x = Ship.x;
  core->y = Ship.y;
  core->z = Ship.z;
  core->hitPoints = 112;
  PartAlpha(*core) = 1.0f;
  Boss007.firstBlock = nullptr;
  for (int b = 0; b < kBlocks; ++b) {
    EnemyMember* m = AddEnemyMember(g);
    if (Boss007.firstBlock == nullptr) Boss007.firstBlock = m;
    m->x = ColumnX(b);
    m->y = RowY(b);
    // The first pass through step 0 uses these inward speeds, so blocks that begin spread out
    // creep in at first: from x 275 by 2.29 a frame. Later passes use the outward speeds set in
    // Whole.
    m->velocityX = -ColumnX(b) / 120.0f;
    m->velocityY = -RowY(b) / 120.0f;
    PartAlpha(*m) = 1.0f;
  }
  Boss007.step = 0;
  Boss007.scatterTime = 30.0f;
  Boss007.travelTime = 120.0f;
  Boss007.wholeTime = 30.0f;
  Boss007.cycles = 0;
  Boss007.cycleStep = StageIndex == kBossRushStage ? 3.0f : 1.5f;
  Boss007.hitLock = Boss007.hitLockTimer = 0;
  Boss007.spin = {0, 0x10000, 2184};
  Boss007.defeat = {};
  return 0;
}

int EnterBoss007(EnemyGroup*) { return 1; }

int FightBoss007(EnemyGroup* g) {
  EnemyMember& core = *g->firstMember;
  if (Boss007.firstBlock != nullptr) {
    const float first = Boss007.firstBlock->x;
    // All blocks shift by the same 4096, judged by the first one, so the formation keeps its
    // spacing: -3100 becomes 996.
    const float shift = first <= -3000.0f ? 4096.0f : first >= 3000.0f ? -4096.0f : 0.0f;
    if (shift != 0) EachBlock([&](EnemyMember& b, int) { b.x += shift; });
  }
  switch (Boss007.step) {
    case 0:
      if (Turning()) StepValueToTarget(&Boss007.spin);
      EachBlock([](EnemyMember& b, int) {
        b.x += b.velocityX;
        b.y += b.velocityY;
      });
      Boss007.scatterTime -= 1.0f;
      if (Boss007.scatterTime < 0) {
        Boss007.spin.current = 0;
        Boss007.scatterTime = 30.0f;
        Boss007.step = 1;
      }
      break;
    case 1:
      Boss007.target[0] = Ship.x;
      Boss007.target[1] = Ship.y;
      Boss007.target[2] = Ship.z;
      // The ship's position is read once a cycle, so the core heads for where the ship was. The
      // blocks get speeds for the same travel time and close up on the way.
      core.velocityX = (Boss007.target[0] - core.x) / Boss007.travelTime;
      core.velocityY = (Boss007.target[1] - core.y) / Boss007.travelTime;
      EachBlock([](EnemyMember& b, int k) {
        b.velocityX = -ColumnX(k) / Boss007.travelTime;
        b.velocityY = -RowY(k) / Boss007.travelTime;
      });
      Boss007.spin = {0, 0x10000, int32_t(65536.0f / Boss007.travelTime)};
      Boss007.step = 2;
      break;
    case 2:
      if (Turning()) StepValueToTarget(&Boss007.spin);
      core.x += core.velocityX;
      core.y += core.velocityY;
      EachBlock([](EnemyMember& b, int) {
        b.x += b.velocityX;
        b.y += b.velocityY;
      });
      Boss007.travelTime -= 1.0f;
      if (Boss007.travelTime < 0) {
        // The next travel time is 100 after the first gather, then 97 and 94 with a cycleStep of
        // 1.5, or 94 and 88 with 3.0, down to a floor of 10.
        Boss007.travelTime = std::max(100.0f - 2.0f * Boss007.cycles, 10.0f);
        Boss007.step = 3;
        // Removes whatever offset the speeds left, so the body is exactly assembled when the core
        // gets its hit shape.
        EachBlock([](EnemyMember& b, int) { b.x = b.y = 0; });
        core.hitShape = kCoreShape;
        Boss007.spin.current = 0;
      }
      break;
    default:
      Whole(core);
      break;
  }
  if (core.hitPoints <= 0) {
    KillBoss(&core, g->kind);
    ClearBossShapes(g);
    return 2;
  }
  core.damageLook = LookFor(core.hitPoints, core.damageLook);
  return 1;
}

int DefeatBoss007(EnemyGroup* g) {
  if (NormalBossEnding()) return RunNormalBossEnding(&Boss007.defeat, false);
  BossDefeat& w = Boss007.defeat;
  EnemyMember& core = *g->firstMember;
  switch (BossDefeatStep) {
    case 0:
      StartBossBreakUp(&w, 9);
      core.hitShape = 0;
      EachBlock([&](EnemyMember& b, int k) {
        void* object = BlockObject(0, k);
        b.velocityX = CentreOf(object).x / 30.0f;
        b.velocityY = kFallSpeeds[k / 6];
        PartFloorOffset(b) = core.y + CentreOf(object).y;
        PartLanding(b) = 0;
      });
      RollRushItemCoin(g);
      EndBossBreakUp(&w);
      return 2;
    case 1: {
      int gone = 0;
      EachBlock([&](EnemyMember& b, int) {
        // FallPiece gets a copy in world coordinates, because the block's own position is relative
        // to the core.
        EnemyMember at = b;
        at.x = core.x + b.x;
        at.y = core.y + b.y;
        at.z = core.z + b.z;
        gone += FallPiece(&b, BossFall(g), &at);
      });
      if (gone >= kBlocks) BossDefeatStep = 2;
      return 2;
    }
    default:
      return RunBossClosingCount(&w);
  }
}

int MoveBoss007(EnemyGroup* g) {
  MoveLeadAndDispatch(g, g->firstMember, {EnterBoss007, FightBoss007, DefeatBoss007});
  return 0;
}

int DrawBoss007(EnemyGroup* g) {
  EnemyMember& core = *g->firstMember;
  const bool gallery = SceneState == 5;
  EachBlock([&](EnemyMember& b, int k) {
    void* object = BlockObject(core.damageLook, k);
    if (object == nullptr) return;
    nlMatPush(nullptr);
    nlMatTranslate(core.x, core.y, core.z);
    // The rotation comes before the block's offset, so the grid turns about the core as one. The
    // gallery skips both, which shows the body assembled.
    if (!gallery) {
      nlMatRotY(Boss007.spin.current);
      nlMatTranslate(b.x, b.y, b.z);
    }
    nlObjPutAlpha(object, gallery ? 1.0f : PartAlpha(b));
    nlMatPop(1);
  });
  return 0;
}

/*
 * Runs a fight against a core shielded by members that circle it. Spawning builds the core's
 * pieces before the orbiters, since an orbiter is placed from the core's position. MoveBoss011
 * runs the entrance, fight or defeat, and a phase's return value names the next one: 0 entering, 1
 * fighting, 2 defeated. The fight moves the core, places and tests the orbiters, tests the core,
 * then lets RingCycle change the ball speeds. Shared state sits in Boss011, which spawning resets;
 * an orbiter's own state sits in reused member fields.
 */
#include "shooter/kinds/boss011.h"

#include <algorithm>
#include <cmath>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/effects.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlview.h"

BossKindAssets Boss011Assets;
Boss011Words Boss011;
const Boss011Ring Boss011Rings[7] = {
    {36, 500, 51, 1}, {30, 395, 68, 0}, {20, 290, 85, 1}, {12, 185, 102, 0},
    {8, 80, 238, 1},  {7, 80, 238, 1},  {16, 0, 0, 0},
};

namespace {

constexpr int kKind = 45;
constexpr int kBodyRow = 15;
constexpr int kCentre = 105, kBall = 107, kSpoke = 108;
constexpr int kCoreShape = 88, kBallShape = 89, kSpokeShape = 90;
constexpr int kSpokeLook = 5;
// Indexed by damage look. Braking and restarting divide these by FrameRate; with 51 in place of 60
// the integer step of look 0 would be 0 at 60 frames a second.
constexpr int kBaseSpeed[5] = {60, 68, 85, 102, 238};
// Each spoke group turns midway between two ball rings: 133 lies between radius 80 and 185, 448
// between 395 and 500.
constexpr float kSpokeRadius[4] = {133, 238, 343, 448};
constexpr int kSpokeSpeed[4] = {80, 64, 48, 32};

Boss011Words& W() { return Boss011; }
EnemyMember& Core() { return *W().pieces[0]; }

// Orbiter words: the angle, the radius, the turning direction, the object (0 ball, 1 spoke),
// the ring (damage look) and the speed (hit-point word). A body piece's mark.
float& Radius(EnemyMember& m) { return m.accelX; }
int32_t& CounterClockwise(EnemyMember& m) { return m.state; }
int32_t& ObjectKind(EnemyMember& m) { return m.work; }
int32_t& Speed(EnemyMember& m) { return m.hitPoints; }
int32_t& Marked(EnemyMember& m) { return m.work2; }
// Spawning stores the ring index plus one, which leaves 0 to mean a body piece.
bool IsOrbiter(const EnemyMember& m) { return m.work3 != 0; }
bool IsBall(const EnemyMember& m) { return IsOrbiter(m) && m.damageLook < kSpokeLook; }

// Six bands of five hit points: 30-26 gives look 0, 18 falls in 20-16 and gives look 2, 5 or less
// gives look 5.
int LookOfCore(int hp) {
  return hp >= 26 ? 0 : hp >= 21 ? 1 : hp >= 16 ? 2 : hp >= 11 ? 3 : hp >= 6 ? 4 : 5;
}

// Angles run 65536 to the turn. The core must have moved first, or the wheel trails it by a frame.
void Place(EnemyMember& m) {
  m.x = Core().x + Radius(m) * nlCos(m.angle);
  m.y = Core().y + Radius(m) * nlSin(m.angle);
  m.z = Core().z;
}

// Reads m->next after calling f, so f must not free the member.
template <typename F>
void EachOrbiter(EnemyGroup* g, F f) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next)
    if (IsOrbiter(*m)) f(*m);
}

// Four states share a timer that restarts at each change: 600 frames of steady turning, a second
// of braking, 60 frames at rest, a second of speeding up. Spokes are left out and keep turning.
void RingCycle(EnemyGroup* g) {
  ++W().cycleTimer;
  switch (W().cycleState) {
    case 0:
      if (W().cycleTimer >= 600) W().cycleState = 1, W().cycleTimer = 0;
      break;
    case 1:
      EachOrbiter(g, [](EnemyMember& m) {
        if (!IsBall(m)) return;
        // Integer division loses the remainder: at 60 frames a second a 238 ball loses 3 a frame
        // and would still have 58 after a second, so the end of this state forces 0 before the
        // direction flips.
        Speed(m) -= kBaseSpeed[m.damageLook] / FrameRate;
        if (Speed(m) < 0) Speed(m) = 0;
      });
      if (W().cycleTimer >= FrameRate) {
        EachOrbiter(g, [](EnemyMember& m) {
          if (!IsBall(m)) return;
          Speed(m) = 0;
          CounterClockwise(m) ^= 1;
        });
        W().cycleState = 2;
        W().cycleTimer = 0;
      }
      break;
    case 2:
      if (W().cycleTimer >= 60) W().cycleState = 3, W().cycleTimer = 0;
      break;
    default: {
      const bool second = W().cycleTimer >= FrameRate;
      EachOrbiter(g, [&](EnemyMember& m) {
        if (!IsBall(m)) return;
        const int base = kBaseSpeed[m.damageLook];
        Speed(m) += base / FrameRate;
        // The same rounding brings a 238 ball to just 180 in a second, so the last frame sets the
        // full speed outright. Look 0 ends at 51, its spawn speed.
        if (Speed(m) >= base || second) Speed(m) = m.damageLook == 0 ? 51 : base;
      });
      if (second) W().cycleState = 0, W().cycleTimer = 0;
      break;
    }
  }
}

void* BodyObject(int row, int k) { return Boss011Assets.objects[row * kBodyRow + k]; }

}  // namespace

void LoadBoss011() { LoadBossKind(kKind, &Boss011Assets); }
void UnloadBoss011() { UnloadBossKind(&Boss011Assets); }

int SpawnBoss011(EnemyGroup* g) {
  // Clears the piece pointers too, so Core() is unusable until the loop below has stored the first
  // piece.
  W() = Boss011Words{};
  for (int k = 0; k < kBoss011Pieces; ++k) {
    EnemyMember* m = AddEnemyMember(g);
    m->x = BossTargetX() + 1280.0f;
    m->y = BossTargetY();
    PartAlpha(*m) = 1.0f;
    W().pieces[k] = m;
  }
  Core().hitPoints = 30;
  Core().velocityY = 0.25f;
  // Steps and cluster gaps together close the circle: ring 0 takes 36 * 1456 + 6 * 2185 = 65526 of
  // 65536.
  static const int kStep[4] = {1456, 1820, 2439, 3641}, kGap[4] = {2185, 1820, 3350, 5461};
  static const int kCluster[4] = {6, 5, 4, 3};
  auto add = [&](int ring, int angle, float radius, int speed, int ccw, int kind, int look) {
    EnemyMember* m = AddEnemyMember(g);
    m->work3 = ring + 1;
    m->angle = angle & 0xffff;
    Radius(*m) = radius;
    Speed(*m) = speed;
    CounterClockwise(*m) = ccw;
    ObjectKind(*m) = kind;
    m->damageLook = look;
    PartAlpha(*m) = 1.0f;
    Place(*m);
  };
  for (int r = 0; r < 4; ++r) {
    int a = 0;
    for (int i = 0; i < Boss011Rings[r].count; ++i) {
      a += kStep[r];
      if (i % kCluster[r] == 0) a += kGap[r];
      add(r, a, Boss011Rings[r].radius, Boss011Rings[r].speed, Boss011Rings[r].counterClockwise, 0, r);
    }
  }
  // These two rings share speed, direction and look, so RingCycle keeps them aligned. The eight
  // balls stand at 40 to 320 degrees and the seven at 60 to 300, behind the spaces between them,
  // which leaves one opening around angle 0.
  for (int i = 0; i < 8; ++i) add(4, 7282 * (i + 1), 80, 238, 1, 0, 4);
  for (int i = 0; i < 7; ++i) add(5, 3641 + 7282 * (i + 1), 66, 238, 1, 0, 4);
  for (int s = 0; s < 16; ++s) {
    const int group = s / 4, i = s % 4;
    // Spokes of a group stand a quarter turn apart, and each group is an eighth further on. The
    // sum may pass a full turn; add wraps it, as in group 3, spoke 3: 73728 becomes 8192.
    add(6, group * 8192 + i * 16384, kSpokeRadius[group], kSpokeSpeed[group], group % 2, 1, kSpokeLook);
  }
  W().creepSpeed = 0.05f;
  return 0;
}

// Slides the wheel in without turning it. Orbiters already answer shots with a sound, but the core
// is not tested until the fight.
int EnterBoss011(EnemyGroup* g) {
  EnemyMember& core = Core();
  if (W().started == 0) {
    core.hitShape = kCoreShape;
    EachOrbiter(g, [](EnemyMember& m) { m.hitShape = ObjectKind(m) == 1 ? kSpokeShape : kBallShape; });
    W().started = 1;
  }
  core.x -= 2.5f;
  for (EnemyMember* p : W().pieces) p->x = core.x, p->y = core.y;
  EachOrbiter(g, [](EnemyMember& m) {
    Place(m);
    if (HitEnemy(&m) >= 2) PlayBossSe(21);
  });
  if (core.x <= BossTargetX() + 264.0f) {
    core.x = BossTargetX() + 264.0f;
    W().frames = 0;
    return 1;
  }
  return 0;
}

int FightBoss011(EnemyGroup* g) {
  EnemyMember& core = Core();
  core.y += core.velocityY;
  // The core must enter inside this band: more than a step outside it, the sign would flip each
  // frame and hold the core there.
  if (core.y >= 350.0f || core.y <= 150.0f) core.velocityY = -core.velocityY;
  if (W().frames >= FrameRate) {
    if (core.x < Ship.x) core.x = std::fmin(core.x + W().creepSpeed, Ship.x);
    else if (core.x > Ship.x) core.x = std::fmax(core.x - W().creepSpeed, Ship.x);
  }
  for (EnemyMember* p : W().pieces) p->x = core.x, p->y = core.y;
  bool blocked = false;
  // Orbiters go before the core because a shot hit on any of them sets blocked, which spares the
  // core for this frame even if it was hit too.
  EachOrbiter(g, [&](EnemyMember& m) {
    Place(m);
    m.angle = (m.angle + (CounterClockwise(m) != 0 ? Speed(m) : -Speed(m))) & 0xffff;
    const int hit = HitEnemy(&m);
    if (hit >= 2) {
      PlayBossSe(21);
      blocked = true;
    } else if (hit == 1 && ObjectKind(m) == 1) {
      AnswerShipContact();
    }
  });
  const int hit = HitEnemy(&core);
  if (hit == 1) AnswerShipContact();
  if (hit >= 2 && !blocked && core.hitPoints > 0) {
    core.hitPoints -= BossShotDamage(hit);
    PlayBossSe(6);
    if (core.hitPoints <= 0) {
      core.hitPoints = 0;
      core.hitShape = 0;
      PlayBossSe(10);
    }
  }
  core.damageLook = LookOfCore(core.hitPoints);
  RingCycle(g);
  // From one minute on the spokes gain 1 each second: 80 becomes 81 at one minute and 111 at a
  // minute and a half.
  if (W().frames >= 60 * FrameRate && W().frames % FrameRate == 0)
    EachOrbiter(g, [](EnemyMember& m) {
      if (ObjectKind(m) == 1) ++Speed(m);
    });
  if (core.hitPoints > 0) return 1;
  // z is copied as well here, since the defeat draws each piece from its own coordinates and not
  // from the core's.
  for (EnemyMember* p : W().pieces) p->x = core.x, p->y = core.y, p->z = core.z;
  ClearBossShapes(g);
  const float at[3] = {core.x, core.y, core.z};
  AddEffect(at, 2);
  AddScore(g->kind);
  return 2;
}

// The defeat's break-up and fall (the frame's defeat routine runs them).
namespace {

void BreakUpBoss011(EnemyGroup* g) {
  BossDefeat& w = W().defeat;
  if (W().frames % 5 == 0 && W().marked < kBodyRow) {
    int i = 0;
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next, ++i)
      if (i == W().marked) Marked(*m) = 1;
    ++W().marked;
  }
  if (W().marked < kBodyRow) return;
  // Frees the undrawn inner balls, saving next first because the member is gone afterwards.
  for (EnemyMember* m = g->firstMember; m != nullptr;) {
    EnemyMember* next = m->next;
    if (m->work3 == 6) FreeEnemyMember(g, m);
    m = next;
  }
  for (int k = 0; k < kBoss011Pieces; ++k) {
    EnemyMember& p = *W().pieces[k];
    // The pieces share one position and differ by where their models lie, so a model's centre
    // gives the direction to fly apart: a centre at x 60 moves 2 units a frame.
    p.velocityX = CentreOf(BodyObject(1, k)).x / 30.0f;
    p.velocityY = CentreOf(BodyObject(1, k)).y / 30.0f;
    PartFloorOffset(p) = CentreOf(BodyObject(1, k)).y;
  }
  EachOrbiter(g, [](EnemyMember& m) {
    m.velocityX = -(Radius(m) * nlCos(m.angle)) / 80.0f;
    m.velocityY = Radius(m) * nlSin(m.angle) / 100.0f;
    // Borrows the offset of piece 1, so the loop over the pieces has to run first.
    PartFloorOffset(m) = PartFloorOffset(*W().pieces[1]);
  });
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) PartLanding(*m) = 0;
  EndBossBreakUp(&w);
}

bool FallBoss011(EnemyGroup* g) {
  int gone = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) gone += FallPiece(m, BossFall(g, kBossFloor, !IsOrbiter(*m)));
  return gone >= g->memberCount;
}

}  // namespace

int DefeatBoss011(EnemyGroup* g) {
  return RunBossDefeat(g, &W().defeat, {true, BreakUpBoss011, FallBoss011, 0});
}

int MoveBoss011(EnemyGroup* g) {
  // At 60 frames a second the cap comes after nearly 28 minutes; 100000 % 60 is 40, so the spokes
  // stop gaining speed there.
  if (MoveLeadAndDispatch(g, &Core(), {EnterBoss011, FightBoss011, DefeatBoss011}) && W().frames < 100000) ++W().frames;
  return 0;
}

int DrawBoss011(EnemyGroup* g) {
  void* const* o = Boss011Assets.objects;
  EnemyMember& core = Core();
  const bool gallery = SceneState == 5;
  if (BossPhase == 2 && !gallery) {
    for (int k = 0; k < kBoss011Pieces; ++k) {
      EnemyMember& p = *W().pieces[k];
      PutBossObjectAt(p.x, p.y, p.z, BodyObject(Marked(p) != 0 ? 6 : 5, k), PartAlpha(p));
    }
    EachOrbiter(g, [&](EnemyMember& m) {
      if (m.work3 != 6) PutBossObjectAt(m.x, m.y, m.z, o[ObjectKind(m) == 1 ? kSpoke : kBall], PartAlpha(m));
    });
    if (BossDefeatStep == 0) PutBossObjectAt(core.x, core.y, core.z, o[kCentre + (W().frames & 1)], 1.0f);
    return 0;
  }
  const int look = core.damageLook > 5 ? 5 : core.damageLook;
  for (int k = 0; k < kBodyRow; ++k) PutBossObjectAt(core.x, core.y, core.z, BodyObject(look, k), 1.0f);
  PutBossObjectAt(core.x, core.y, core.z, o[kCentre], 1.0f);
  EachOrbiter(g, [&](EnemyMember& m) {
    if (m.work3 == 6) return;  // ring 6 is an invisible shield
    void* object = o[ObjectKind(m) == 1 ? kSpoke : kBall];
    if (object == nullptr) return;
    float x = m.x, y = m.y;
    if (gallery) {
      // Carries the orbiter's offset from the target point over to wherever the gallery shows the
      // core.
      x = core.x + (m.x - BossTargetX());
      y = core.y + (m.y - BossTargetY());
    }
    nlMatPush(nullptr);
    nlMatTranslate(x, y, m.z);
    if (nlObjIsVisible(object) != 0) nlObjPut(object);
    nlMatPop(1);
  });
  return 0;
}

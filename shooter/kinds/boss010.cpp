/*
 * Runs a boss whose parts turn about one centre. pieces[0] is that centre: until the defeat it
 * moves, and the body pieces, rings and arms are put onto it. In the fight the rings' turning
 * picks whether the even or the odd arms can shoot and be hit. Arms throw seeds and seeds burst
 * into fragments; both live as extra members in the same group list, so loops over it tell members
 * apart by type. Once the arms are gone, the loose members are freed and the body breaks up.
 */
#include "shooter/kinds/boss010.h"

#include <algorithm>
#include <cmath>

#include "platform/core/crt.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/effects.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobjput.h"

BossKindAssets Boss010Assets;
Boss010Words Boss010;
// Indexed by the number of destroyed arms, so bursts grow as arms are lost; with none destroyed a
// seed ends without fragments.
const int32_t Boss010FanSizes[8] = {0, 2, 2, 4, 4, 8, 8, 16};

namespace {

constexpr int kKind = 44;
constexpr int kStem = 34, kArmObjects = 35, kRingObject = 45, kSeedObject = 47, kFragmentObject = 48;
constexpr int kRingShape = 87, kArmShape = 86, kSeedShape = 115, kFragmentShape = 116;
// 12288 is 67.5 degrees, the direction from the core to an arm's firing point at turn 0. The kPump
// offsets lie on the same line but point inwards; entry 4, the deepest, is about 8.16 long.
constexpr int kPodTurn = 12288;
constexpr float kPod = 88.0f;
constexpr float kPump[20][2] = {
    {0, 0},           {-0.427f, -1.032f}, {-1.400f, -3.380f}, {-2.453f, -5.923f}, {-3.123f, -7.539f},
    {-3.088f, -7.455f}, {-2.646f, -6.388f}, {-2.258f, -5.450f}, {-2.038f, -4.921f}, {-1.801f, -4.348f},
    {-1.554f, -3.751f}, {-1.302f, -3.144f}, {-1.054f, -2.545f}, {-0.817f, -1.971f}, {-0.596f, -1.439f},
    {-0.400f, -0.966f}, {-0.236f, -0.569f}, {-0.109f, -0.264f}, {-0.029f, -0.069f}, {0, 0},
};

Boss010Words& W() { return Boss010; }
EnemyMember& Core() { return *W().pieces[0]; }

// Member words: the part type, the cycle counter, the turn angle (it turns the hit shape too),
// the pump index, the row of a body piece and the fly-out distance of an arm.
int32_t& Type(EnemyMember& m) { return m.work; }
int32_t& Counter(EnemyMember& m) { return m.tick; }
int32_t& Turn(EnemyMember& m) { return m.yawOffset; }
int32_t& Pump(EnemyMember& m) { return m.work2; }
int32_t& Row(EnemyMember& m) { return m.state; }
float& FlyOut(EnemyMember& m) { return m.accelX; }

bool TwoMinutes() { return W().frames >= 120 * FrameRate; }

int LookOfArm(int hp) { return hp >= 19 ? 0 : hp >= 13 ? 1 : hp >= 7 ? 2 : hp >= 1 ? 3 : 4; }

void AtCore(EnemyMember& m) {
  m.x = Core().x;
  m.y = Core().y;
  m.z = Core().z;
}

// The hit code of a part tested at the core with `shape` and its own angle.
int HitAsCopy(const EnemyMember& part, int shape) {
  // The rings and arms get their hit shapes only when the entrance ends, so until then a copy is
  // tested at the core and the real member stays unchanged.
  EnemyMember copy = part;
  copy.x = Core().x;
  copy.y = Core().y;
  copy.hitShape = shape;
  return HitEnemy(&copy);
}

int DestroyedArms() {
  int n = 0;
  for (EnemyMember* a : W().arms) n += a->hitPoints <= 0;
  return n;
}

void AddLoose(EnemyGroup* g, int type, float x, float y, int angle, float speed, float dx) {
  EnemyMember* m = AddEnemyMember(g);
  Type(*m) = type;
  m->x = x;
  m->y = y;
  m->hitPoints = 1;
  PartAlpha(*m) = 1.0f;
  // The two kinds measure the angle differently: at angle 0 a seed flies along x and a fragment
  // along y. dx is the camera's move at birth and stays in the velocity. A seed lasts 46 to 60
  // frames.
  if (type == kSeed) {
    m->velocityX = dx + speed * nlCos(angle);
    m->velocityY = speed * nlSin(angle);
    Counter(*m) = 60 - ee::Rand() % 15;
    m->hitShape = kSeedShape;
  } else {
    m->velocityX = dx + speed * nlSin(angle);
    m->velocityY = speed * nlCos(angle);
    m->hitShape = kFragmentShape;
  }
}

void MoveLoose(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr;) {
    EnemyMember* next = m->next;
    if (Type(*m) == kSeed) {
      m->x += m->velocityX;
      m->y += m->velocityY;
      const int hit = HitEnemy(m);
      if (hit == 1) AnswerShipContact();
      // The countdown is tested before the shot, so a seed hit on its last frame still bursts.
      // With n 0 the loop body, and so the division by n, is not reached; n 4 gives s, s + 0x4000,
      // s + 0x8000 and s + 0xc000. The seed is freed last because the fan reads its position.
      if (--Counter(*m) <= 0) {
        const float at[3] = {m->x, m->y, m->z};
        AddEffect(at, 0);
        const int n = Boss010FanSizes[DestroyedArms() & 7];
        const int s = (ee::Rand() % 10) * 4096;
        for (int i = 0; i < n; ++i) AddLoose(g, kFragment, m->x, m->y, s + i * 0x10000 / n, 2.0f, CameraMoveX());
        FreeEnemyMember(g, m);
      } else if (hit >= 2) {
        FreeEnemyMember(g, m);
      }
    } else if (Type(*m) == kFragment) {
      m->x += m->velocityX;
      m->y += m->velocityY;
      if (BossTouchesShip(*m)) AnswerShipContact();
      if (IsOnScreen(m) == 0) FreeEnemyMember(g, m);
    }
    m = next;
  }
}

// Leaves just the boss's own parts in the list, since FallBoss010 later walks and counts whatever
// is there.
void FreeLoose(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr;) {
    EnemyMember* next = m->next;
    if (Type(*m) == kSeed || Type(*m) == kFragment) FreeEnemyMember(g, m);
    m = next;
  }
}

// The offset is applied inside the turn, so it lies along the part's own axes; that is how one
// pump table serves arms at every angle.
void PutTurned(void* object, const EnemyMember& at, int turn, float dx, float dy, float alpha) {
  if (object == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(at.x, at.y, at.z);
  nlMatRotZ(turn);
  nlMatTranslate(dx, dy, 0);
  if (alpha >= 1.0f) nlObjPut(object);
  else nlObjPutAlpha(object, alpha);
  nlMatPop(1);
}

// The place is passed apart from the arm: it is the core in the fight and the arm itself in the
// defeat.
void DrawArm(const EnemyMember& arm, const EnemyMember& at, int pump, float alpha) {
  const int look = arm.damageLook < 0 ? 0 : arm.damageLook > 4 ? 4 : arm.damageLook;
  PutTurned(Boss010Assets.objects[kArmObjects + 2 * look], at, arm.yawOffset, 0, 0, alpha);
  PutTurned(Boss010Assets.objects[kArmObjects + 2 * look + 1], at, arm.yawOffset,
            kPump[pump][0], kPump[pump][1], alpha);
}

}  // namespace

void LoadBoss010() { LoadBossKind(kKind, &Boss010Assets); }
void UnloadBoss010() { UnloadBossKind(&Boss010Assets); }

int SpawnBoss010(EnemyGroup* g) {
  W() = Boss010Words{};
  for (int k = 0; k < kBoss010Pieces; ++k) {
    EnemyMember* m = AddEnemyMember(g);
    m->x = BossTargetX() + 50.0f;
    m->y = BossTargetY() + 800.0f;
    m->hitShape = 85;
    PartPieceIndex(*m) = k;
    PartAlpha(*m) = 1.0f;
    W().pieces[k] = m;
  }
  for (int i = 0; i < kBoss010Rings; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    Type(*m) = kRing;
    Turn(*m) = i * 0x4000;
    PartAlpha(*m) = 1.0f;
    W().rings[i] = m;
  }
  for (int j = 0; j < kBoss010Arms; ++j) {
    EnemyMember* m = AddEnemyMember(g);
    Type(*m) = kArm;
    Turn(*m) = -0x2000 * j;
    m->hitPoints = 24;
    // An arm starts on look 4 and the entrance counts it down to 0, one look on each fifth frame.
    // Arm j first waits 20 * j frames, and its four looks take 20, so one arm finishes as the next
    // begins.
    m->damageLook = SceneState == 5 ? 0 : 4;
    Counter(*m) = 20 * j;
    PartAlpha(*m) = 1.0f;
    W().arms[j] = m;
  }
  W().chaseSpeed = 0.5f;
  StartSecondTimer();
  return 0;
}

int EnterBoss010(EnemyGroup*) {
  EnemyMember& core = Core();
  for (EnemyMember* r : W().rings)
    if (HitAsCopy(*r, kRingShape) >= 2) PlayBossSe(21);
  for (EnemyMember* a : W().arms)
    if (HitAsCopy(*a, kArmShape) >= 2) PlayBossSe(21);
  if (HitEnemy(&core) >= 2) PlayBossSe(21);
  if (W().waited == 0) {
    if (TickSecondTimer() == 0) return 0;
    W().waited = 1;
  }
  if (W().entranceStep == 0) {
    core.y -= 5.0f;
    if (core.y <= 256.0f) {
      core.y = 256.0f;
      W().entranceStep = 1;
    }
  } else {
    ++Counter(core);
    bool unfolded = true;
    for (EnemyMember* a : W().arms) {
      if (Counter(*a) > 0) --Counter(*a);
      else if (Counter(core) % 5 == 0 && a->damageLook > 0) --a->damageLook;
      unfolded = unfolded && a->damageLook == 0;
    }
    for (EnemyMember* r : W().rings) Turn(*r) += 409;
    if (unfolded) {
      // The fight uses this same counter for its 30-frame cycle, which has to start at 0.
      Counter(core) = 0;
      for (EnemyMember* r : W().rings) r->hitShape = kRingShape;
      for (EnemyMember* a : W().arms) a->hitShape = kArmShape;
      W().entranceStep = 0;
      for (EnemyMember* p : W().pieces) AtCore(*p);
      return 1;
    }
  }
  for (EnemyMember* p : W().pieces) AtCore(*p);
  for (EnemyMember* r : W().rings) AtCore(*r);
  for (EnemyMember* a : W().arms) AtCore(*a);
  return 0;
}

int FightBoss010(EnemyGroup* g) {
  EnemyMember& core = Core();
  const int cycle = Counter(core) % 30;
  if (cycle >= 20) Turn(core) -= 409;
  ++Counter(core);
  HitEnemy(&core);  // takes away the shots that touch it, nothing more
  if (!TwoMinutes()) {
    core.angle = (core.angle - 17) & 0xffff;
    // Angle 0 gives target + 50 and 256, where the entrance ends. A lap takes 65536 / 17, about
    // 3855 frames.
    core.x = BossTargetX() + 50.0f * nlCos(core.angle);
    core.y = 256.0f + 50.0f * nlSin(core.angle);
  } else {
    core.speed = W().chaseSpeed;
    AimAtPlayer(&core);
    core.x += core.velocityX;
    core.y += core.velocityY;
    if (W().frames % 10 == 0) W().chaseSpeed += 0.001f;
  }
  for (EnemyMember* p : W().pieces) AtCore(*p);
  bool absorbed = false;
  int ringCycle = 0;
  for (EnemyMember* r : W().rings) {
    ringCycle = Counter(*r) % 60;
    if (ringCycle >= 50) Turn(*r) += 819;
    ++Counter(*r);
    AtCore(*r);
    if (HitEnemy(r) >= 2) {
      PlayBossSe(21);
      absorbed = true;
    }
  }
  // The rings' counters run in step, so the last ring's cycle stands for them all.
  const bool resting = ringCycle < 20;
  // The rings turn 10 * 819 = 8190 a cycle, nearly 0x2000, the spacing of the arms, so the set
  // normally changes with each cycle. A turn of 0x2100 gives 1 and (1 + 1) % 2 = 0, the even arms;
  // a cycle later 0x40fe gives 2 and so the odd ones.
  if (resting) W().activeSet = ((Turn(*W().rings[0]) & 0xffff) / 0x2000 + 1) % 2;
  for (int j = 0; j < kBoss010Arms; ++j) {
    EnemyMember& arm = *W().arms[j];
    AtCore(arm);
    if (arm.hitPoints > 0) {
      if (resting) {
        // The 20 resting frames take the pump once through its table, so a living arm passes 10,
        // its firing point, once a cycle.
        Pump(arm) = (Pump(arm) + 1) % 20;
        if (Pump(arm) == 10 && j % 2 == W().activeSet) {
          PlayBossSe(32);
          const int a = Turn(arm) + kPodTurn;
          AddLoose(g, kSeed, core.x + kPod * nlCos(a), core.y + kPod * nlSin(a), a, 2.5f, CameraMoveX());
        }
      }
    } else if (!resting && Pump(arm) != 4) {
      Pump(arm) += Pump(arm) < 4 ? 1 : -1;
    }
    // Arms of the other set are not tested at all. For a tested arm, a shot into a ring earlier in
    // this frame still cancels the damage.
    if (arm.hitPoints > 0 && j % 2 == W().activeSet) {
      const int hit = HitEnemy(&arm);
      if (hit == 1) AnswerShipContact();
      if (hit >= 2 && !absorbed) {
        arm.hitPoints -= BossShotDamage(hit);
        PlayBossSe(6);
        if (arm.hitPoints <= 0) {
          arm.hitPoints = 0;
          arm.hitShape = 0;
          const int a = Turn(arm) + kPodTurn;
          const float at[3] = {core.x + kPod * nlCos(a), core.y + kPod * nlSin(a), core.z};
          AddEffect(at, 1);
          PlayBossSe(10);
        }
      }
    }
    arm.damageLook = LookOfArm(arm.hitPoints);
  }
  MoveLoose(g);
  if (DestroyedArms() < kBoss010Arms) return 1;
  // Seeds and fragments must go first; what is left is gathered at the core without hit shapes,
  // ready for the break-up.
  FreeLoose(g);
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->hitShape = 0;
    AtCore(*m);
  }
  const float at[3] = {core.x, core.y, core.z};
  AddEffect(at, 2);
  AddScore(g->kind);
  return 2;
}

// The defeat's break-up and fall (the frame's defeat routine runs them).
namespace {

void BreakUpBoss010(EnemyGroup* g) {
  BossDefeat& w = W().defeat;
  void* const* o = Boss010Assets.objects;
  if (W().frames % 5 == 0 && W().broken < kBoss010Pieces) Row(*W().pieces[W().broken++]) = 1;
  if (W().broken < kBoss010Pieces) return;
  for (int k = 0; k < kBoss010Pieces; ++k) {
    EnemyMember& p = *W().pieces[k];
    p.velocityX = CentreOf(o[kBoss010Pieces + k]).x / 30.0f;
    p.velocityY = CentreOf(o[kBoss010Pieces + k]).y / 30.0f;
    PartFloorOffset(p) = CentreOf(o[kBoss010Pieces + k]).y;
  }
  for (int i = 0; i < kBoss010Rings; ++i) {
    static const int kSmall[4] = {kRingObject, kRingObject + 1, kSeedObject, kFragmentObject};
    EnemyMember& r = *W().rings[i];
    r.velocityX = CentreOf(o[kSmall[i]]).x / 30.0f;
    r.velocityY = CentreOf(o[kSmall[i]]).y / 30.0f;
    PartFloorOffset(r) = CentreOf(o[kSmall[i]]).y;
  }
  for (EnemyMember* a : W().arms) {
    const int angle = Turn(*a) + kPodTurn;
    a->velocityX = nlCos(angle);
    a->velocityY = nlSin(angle);
    PartFloorOffset(*a) = CentreOf(o[kArmObjects + 1]).y;
    FlyOut(*a) = 0;
  }
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) PartLanding(*m) = 0;
  EndBossBreakUp(&w);
}

bool FallBoss010(EnemyGroup* g) {
  int gone = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    // An arm first shoots outwards in steps of 0, 0.96, 1.92 and so on up to 11.52, which is 13
    // frames and about 75 units, and falls only after that.
    if (Type(*m) == kArm && FlyOut(*m) < 12.0f) {
      const int angle = Turn(*m) + kPodTurn;
      m->x += FlyOut(*m) * nlCos(angle);
      m->y += FlyOut(*m) * nlSin(angle);
      FlyOut(*m) += 0.96f;
      continue;
    }
    gone += FallPiece(m, BossFall(g, 20.0f));
  }
  return gone >= 21;
}

}  // namespace

int DefeatBoss010(EnemyGroup* g) {
  return RunBossDefeat(g, &W().defeat, {true, BreakUpBoss010, FallBoss010, 0});
}

int MoveBoss010(EnemyGroup* g) {
  if (MoveLeadAndDispatch(g, &Core(), {EnterBoss010, FightBoss010, DefeatBoss010})) ++W().frames;
  return 0;
}

int DrawBoss010(EnemyGroup* g) {
  void* const* o = Boss010Assets.objects;
  EnemyMember& core = Core();
  if (BossPhase == 2 && SceneState != 5) {
    // From here on the parts have their own places and alpha, and the row picks between the two
    // sets of body objects.
    for (int k = 0; k < kBoss010Pieces; ++k) {
      EnemyMember& p = *W().pieces[k];
      PutTurned(o[Row(p) * kBoss010Pieces + k], p, Turn(core), 0, 0, PartAlpha(p));
    }
    for (int i = 0; i < kBoss010Rings; ++i)
      PutTurned(o[kRingObject + i % 2], *W().rings[i], Turn(*W().rings[i]), 0, 0, PartAlpha(*W().rings[i]));
    for (EnemyMember* a : W().arms) DrawArm(*a, *a, 4, PartAlpha(*a));
    return 0;
  }
  // Until the defeat the rings and arms are drawn at the core's place, so their own positions
  // matter for the hit tests alone.
  PutBossObjectAt(core.x, core.y, core.z, o[kStem], 1.0f);
  for (int k = 0; k < kBoss010Pieces; ++k) PutTurned(o[k], core, Turn(core), 0, 0, 1.0f);
  for (int i = 0; i < kBoss010Rings; ++i) PutTurned(o[kRingObject + i % 2], core, Turn(*W().rings[i]), 0, 0, 1.0f);
  for (EnemyMember* a : W().arms) DrawArm(*a, core, Pump(*a), 1.0f);
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next)
    if (Type(*m) == kSeed || Type(*m) == kFragment)
      PutBossObjectAt(m->x, m->y, m->z, o[Type(*m) == kSeed ? kSeedObject : kFragmentObject], 1.0f);
  return 0;
}

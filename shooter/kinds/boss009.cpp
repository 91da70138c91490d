/*
 * Runs a boss as a row of stages that share one global record. SpawnBoss009 resets it and adds the
 * members; MoveBoss009 then passes control through entrance, fight and defeat, and within the
 * fight subState leads from the tower to the exploding units to the lone main body. W().frames is
 * the common clock: it times the descent, the two-minute change and the break-up. The members'
 * generic words are reused, so fireCounter means one thing in an arm head and another in the main
 * body.
 */
#include "shooter/kinds/boss009.h"

#include <algorithm>
#include <cmath>

#include "platform/core/crt.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"

BossKindAssets Boss009Assets;
Boss009Words Boss009;

namespace {

constexpr int kKind = 43;
constexpr int kMainBodyObject = 38, kUnitObject = 43, kF0 = 47, kF1 = 48, kF2 = 49;
constexpr int kHeadObject = 50, kLinkObject = 51;
// Start frames of units 0 to 3. Unit 3 is the lowest, at y 44, and starts first, so the tower
// builds from the bottom up.
constexpr int kUnitStart[4] = {65, 55, 45, 0};
constexpr float kOutSpeeds[3] = {-5.0f, -7.5f, -10.0f};
constexpr float kFall = 15.0f;
constexpr float kDockY = 397.0f;

Boss009Words& W() { return Boss009; }
EnemyMember& Main() { return *W().pieces[0]; }

// Member words: the arm's state (1 resting, -1 out) and launch result; the main body's state
// (0 docked, 1 charging), fire countdown and spin about y; a piece's row.
int32_t& ArmState(EnemyMember& m) { return m.state; }
int32_t& Launched(EnemyMember& m) { return m.fireCounter; }
int32_t& FireCountdown(EnemyMember& m) { return m.fireCounter; }
int32_t& SpinY(EnemyMember& m) { return m.yaw; }
int32_t& Row(EnemyMember& m) { return m.work; }

float OutSpeed() { return kOutSpeeds[ee::Rand() % 3]; }
bool TwoMinutes() { return W().frames >= 120 * FrameRate; }
float UnitY(int i) { return 305.0f - 87.0f * float(i); }

template <typename F>
void EachArmPart(int i, F f) {
  f(*W().arms[i].head);
  for (EnemyMember* l : W().arms[i].links) f(*l);
}

// Comes down 15 a frame from frame `start`; 1 on the frame it is (or was already) in place.
int Descend(EnemyMember& m, int start, float to) {
  // Three answers: 1 when already in place, 2 on the frame it arrives, which lets EnterBoss009
  // play the landing sound once, and 0 before the start or on the way. From 700 to 44 takes 44
  // frames, the last step being cut to land exactly.
  if (m.y <= to) return 1;
  if (W().frames < start) return 0;
  m.y -= kFall;
  if (m.y <= to) {
    m.y = to;
    return 2;
  }
  return 0;
}

// The x at which an arm counts as home. Before the two minutes it is the spawn place, target + 250
// - 40 = target + 210; once the creep has stopped it hangs from the unit instead.
float RestX(int i) {
  EnemyMember& unit = *W().units[i];
  if (W().advanceStopped != 0) return unit.x - 40.0f;
  if (TwoMinutes()) return unit.x - W().advanceSpeed * float(W().frames - 120 * FrameRate) - 40.0f;
  return BossTargetX() + 210.0f;
}

// The arm pulls out like a telescope: link k hangs 90 * k left of the unit, but not further left
// than 40 short of the head. With the unit at 250 and the head at -50, the links stand at 250,
// 160, 70 and then four at -10; with the head home at 210 they lie together at 250.
void PlaceLinks(int i) {
  Boss009Arm& a = W().arms[i];
  for (int k = 0; k < kBoss009Links; ++k) {
    a.links[k]->x = std::fmax(a.head->x + 40.0f, W().units[i]->x - 90.0f * float(k));
    a.links[k]->y = a.head->y;
  }
}

int LookOfUnit(int hp) { return hp >= 17 ? 0 : hp >= 9 ? 1 : hp >= 1 ? 2 : 3; }
int LookOfMain(int hp) { return hp >= 33 ? 0 : hp >= 25 ? 1 : hp >= 17 ? 2 : hp >= 9 ? 3 : 4; }

void Fire(int kind) {
  SpawnShot(&Main(), kind);
  PlayBossSe(16);
}

void MoveArms() {
  int resting = 0;
  for (int i = 0; i < kBoss009Units; ++i) resting += ArmState(*W().arms[i].head) == 1;
  for (int i = 0; i < kBoss009Units; ++i) {
    EnemyMember& head = *W().arms[i].head;
    if (ArmState(head) == -1) {
      head.x += head.velocityX;
      if (head.x <= BossTargetX() - 300.0f) head.velocityX = -OutSpeed();
      // While left of target - 80, an arm tries each frame to send out another until one goes. The
      // flag then holds until it is home again, so an outing starts at most one other arm.
      if (head.x <= BossTargetX() - 80.0f && Launched(head) == 0) Launched(head) = LaunchBoss009Arm();
      const float rest = RestX(i);
      if (head.velocityX > 0 && head.x >= rest) {
        head.x = rest;
        ArmState(head) = 1;
        head.velocityX = OutSpeed();
        Launched(head) = 0;
      }
    }
    PlaceLinks(i);
  }
  // With four living units this means that no arm was out. The resting arm of a destroyed unit
  // still counts, so with three units left a launch can come while one arm is out.
  if (resting >= W().livingUnits) LaunchBoss009Arm();
}

void Advance() {
  if (W().advanceStopped != 0 || !TwoMinutes()) return;
  EnemyMember& unit0 = *W().units[0];
  IsOnScreen(&unit0);
  if (unit0.screenX <= 320.0f) {
    W().advanceStopped = 1;
    return;
  }
  const float step = 2.0f * W().advanceSpeed;
  for (int i = 0; i < kBoss009Units; ++i) {
    W().units[i]->x -= step;
    W().sides[i]->x -= step;
    W().shields[i]->x = W().units[i]->x + step / 2.0f;
    EachArmPart(i, [&](EnemyMember& m) { m.x -= step; });
  }
  // A docked main body rides with the tower; a charging one is left alone and takes its place when
  // it docks.
  if (ArmState(Main()) == 0) Main().x = unit0.x;
}

void MainBodyDocked() {
  EnemyMember& main = Main();
  if (ArmState(main) == 0) {
    if (std::fabs(Ship.y - main.y) <= 60.0f) {
      ArmState(main) = 1;
      main.velocityX = -10.0f;
    }
    SpinY(main) = 0;
    if (FireCountdown(main) == 0) {
      Fire(29);
      // Each destroyed unit adds 0.2 to fireLoss, so the wait falls by a fifth of a second: were
      // FrameRate 60, from 60 frames to about 48, 36 and 24.
      FireCountdown(main) = int(float(FrameRate) * (1.0f - W().fireLoss));
    } else {
      --FireCountdown(main);
    }
    return;
  }
  main.x += main.velocityX;
  if (main.x <= BossTargetX() - 300.0f) main.velocityX = -main.velocityX;
  float rest = W().units[0]->x;
  if (TwoMinutes() && W().advanceStopped == 0) rest -= W().advanceSpeed * float(W().frames - 120 * FrameRate);
  if (main.velocityX > 0 && main.x >= rest) {
    main.x = rest;
    ArmState(main) = 0;
    main.velocityX = 0;
  }
  SpinY(main) += 1092;
}

// Arms are tested before units because a shot into one arm shields every unit for that frame.
// HitEnemy gives 1 for contact with the ship and 2 or more for a shot.
void TowerFight() {
  bool blocked = false;
  for (int i = 0; i < kBoss009Units; ++i) {
    if (W().alive[i] == 0) {
      EachArmPart(i, [](EnemyMember& m) { m.hitShape = 0; });
      continue;
    }
    const int hit = HitEnemy(W().arms[i].head);
    if (hit == 1) AnswerShipContact();
    bool shot = hit >= 2;
    // HitEnemy stands first so that it runs for each link even when shot is already true; swapped,
    // the later links would be skipped.
    for (EnemyMember* l : W().arms[i].links) shot = HitEnemy(l) >= 2 || shot;
    if (shot) {
      PlayBossSe(21);
      blocked = true;
    }
  }
  for (int i = 0; i < kBoss009Units; ++i) {
    EnemyMember& unit = *W().units[i];
    EnemyMember& shield = *W().shields[i];
    shield.y = unit.y;
    if (BossTouchesShip(shield)) AnswerShipContact();
    const int hit = HitEnemy(&unit);
    if (hit == 1) AnswerShipContact();
    if (hit >= 2 && !blocked) {
      if (unit.hitPoints > 0) {
        PlayBossSe(6);
        unit.hitPoints -= BossShotDamage(hit);
        if (unit.hitPoints <= 0) {
          unit.hitPoints = 0;
          W().fireLoss += 0.2f;
          PlayBossSe(10);
          EachArmPart(i, [](EnemyMember& m) {
            const float at[3] = {m.x, m.y, m.z};
            AddEffect(at, 1);
          });
          // The arm loses its hit shapes in the next frame's first loop. The unit itself stays
          // solid at 0 hit points and answers shots with sound 21 until UnitsExplode removes it.
          W().alive[i] = 0;
        }
      } else {
        PlayBossSe(21);
      }
    }
    unit.damageLook = LookOfUnit(unit.hitPoints);
  }
  if (HitBossPart(&Main()) != 0) PlayBossSe(21);
  MoveArms();
  MainBodyDocked();
  Advance();
  // livingUnits was counted before this frame's hits, so the change comes one frame after the last
  // unit falls.
  if (W().livingUnits == 0) {
    for (int i = 0; i < kBoss009Units; ++i) EachArmPart(i, [](EnemyMember& m) { m.hitShape = 0; });
    W().subState = 1;
  }
}

// Removes one unit on each fifth frame. 0 hit points means waiting and -1 exploded, which
// DrawBoss009 also reads to stop drawing it. A pass that finds none waiting moves on, so four
// units take five passes.
void UnitsExplode() {
  if (W().frames % 5 != 0) return;
  for (int i = 0; i < kBoss009Units; ++i) {
    EnemyMember& unit = *W().units[i];
    if (unit.hitPoints != 0) continue;
    unit.hitShape = W().shields[i]->hitShape = 0;
    const float at[3] = {unit.x, unit.y, unit.z};
    AddEffect(at, 1);
    unit.hitPoints = -1;
    return;
  }
  W().subState = 2;
  // This speed matters if the two minutes are already over; before that MainBodyAlone replaces it
  // each frame.
  W().advanceSpeed = 3.0f;
}

int MainBodyAlone(EnemyGroup* g) {
  EnemyMember& main = Main();
  if (!TwoMinutes()) {
    switch (W().moveState) {
      case 0:
        W().moveState = main.x < BossTargetX() + 250.0f ? 2 : 1;
        main.velocityY = 2.0f;
        break;
      case 1:
        main.y += main.velocityY;
        if (main.y >= kDockY) {
          main.y = kDockY;
          main.velocityY *= -1.05f;
        } else if (main.y <= 44.0f) {
          main.y = 44.0f;
          main.velocityY *= -1.05f;
        }
        if (std::fabs(Ship.y - main.y) <= 60.0f) {
          W().moveState = 2;
          main.velocityX = -7.5f;
        }
        break;
      default:
        main.x += main.velocityX;
        if (main.x <= BossTargetX() - 300.0f) main.velocityX = -main.velocityX;
        if (main.velocityX > 0 && main.x >= BossTargetX() + 250.0f) {
          main.x = BossTargetX() + 250.0f;
          W().moveState = 1;
        }
        break;
    }
    // Keeps ready the speed with which the chase will start: 7.5 is cut to 7, and the integer
    // halving gives 3.
    W().advanceSpeed = float(int(std::fabs(main.velocityX)) / 2);
  } else {
    main.speed = W().advanceSpeed;
    AimAtPlayer(&main);
    // MoveBoss009 has already added the camera's move, so a leftward step takes it off again; a
    // rightward one keeps it.
    main.x += main.velocityX < 0 ? main.velocityX - CameraMoveX() : main.velocityX;
    main.y += main.velocityY;
    if (W().frames % 10 == 0) W().advanceSpeed += 0.001f;
  }
  SpinY(main) += 1092;
  if (FireCountdown(main) <= 0) {
    Fire(30);
    FireCountdown(main) = 18;
  } else {
    --FireCountdown(main);
  }
  const int hit = HitBossPart(&main);
  if (hit != 0) {
    main.hitPoints -= BossShotDamage(hit);
    PlayBossSe(6);
  }
  main.damageLook = LookOfMain(main.hitPoints);
  if (main.hitPoints > 0) return 1;
  main.hitPoints = 0;
  main.hitShape = 0;
  // Pieces 1 to 18 did not follow the main body through the fight and are drawn from the next
  // phase on, so they must be brought to it before the break-up.
  for (EnemyMember* p : W().pieces) {
    p->x = main.x;
    p->y = main.y;
    p->z = main.z;
  }
  KillBoss(&main, g->kind);
    ClearBossShapes(g);
  return 2;
}

}  // namespace

void LoadBoss009() { LoadBossKind(kKind, &Boss009Assets); }
void UnloadBoss009() { UnloadBossKind(&Boss009Assets); }

int LaunchBoss009Arm() {
  const int i = ee::Rand() % 4;
  EnemyMember& head = *W().arms[i].head;
  if (W().alive[i] == 0 || ArmState(head) != 1) return 0;
  ArmState(head) = -1;
  return 1;
}

int SpawnBoss009(EnemyGroup* g) {
  W() = Boss009Words{};
  const float x0 = BossTargetX() + 250.0f;
  auto add = [&](float x, int shape) {
    EnemyMember* m = AddEnemyMember(g);
    m->x = x;
    m->y = 700.0f;
    m->hitShape = shape;
    PartAlpha(*m) = 1.0f;
    return m;
  };
  for (int k = 0; k < kBoss009Pieces; ++k) {
    W().pieces[k] = add(x0, k == 0 ? 80 : 0);
    W().pieces[k]->velocityX = -10.0f;
  }
  Main().hitPoints = 40;
  FireCountdown(Main()) = 30;
  for (int i = 0; i < kBoss009Units; ++i) {
    W().units[i] = add(x0, 82);
    W().units[i]->hitPoints = 32;
    W().alive[i] = 1;
  }
  for (int i = 0; i < kBoss009Units; ++i) W().shields[i] = add(x0, 81);
  for (int i = 0; i < kBoss009Units; ++i) W().sides[i] = add(x0 + 40.0f, 0);
  for (int i = 0; i < kBoss009Units; ++i) {
    Boss009Arm& a = W().arms[i];
    a.head = add(x0 - 40.0f, 83);
    // Arm 2 counts as out from the start, so the fight opens with it moving; the entrance lowers
    // it but does not run it.
    ArmState(*a.head) = i == 2 ? -1 : 1;
    a.head->velocityX = OutSpeed();
    for (EnemyMember*& l : a.links) l = add(x0 - 40.0f, 84);
  }
  W().advanceSpeed = 0.2f;
  StartSecondTimer();
  return 0;
}

int EnterBoss009(EnemyGroup*) {
  if (W().waited == 0) {
    // The clock is held at 0 during the first second, since the start frames count from its end.
    W().frames = 0;
    if (TickSecondTimer() == 0) return 0;
    W().waited = 1;
  }
  bool mainIn = Descend(Main(), 75, kDockY) != 0;
  int unitsIn = 0;
  for (int i = 0; i < kBoss009Units; ++i) {
    const int start = kUnitStart[i];
    const float to = UnitY(i);
    const int r = Descend(*W().units[i], start, to);
    if (r == 2) PlayBossSe(31);
    unitsIn += r != 0;
    Descend(*W().sides[i], start, to);
    EachArmPart(i, [&](EnemyMember& m) { Descend(m, start, to); });
    W().shields[i]->y = W().units[i]->y;
  }
  for (int k = 1; k < kBoss009Pieces; ++k) W().pieces[k]->y = Main().y;
  const bool unit3In = W().units[3]->y <= UnitY(3);
  // shakeState runs from 0, waiting for unit 3, through 1, the first shake, 2, waiting for the
  // rest, and 3, the second shake, back to 0 as the entrance returns 1. Each shake ends with one
  // call whose second argument is 1.
  if (W().shakeState == 0 && unit3In) {
    W().shakeState = 1;
    W().shakeCounter = 0;
  }
  if (W().shakeState == 1) {
    if (W().shakeCounter++ < 20) ShakeCamera(2, 0, 2.0f, 0.0f);
    else {
      ShakeCamera(2, 1, 2.0f, 0.0f);
      W().shakeState = 2;
    }
  }
  if (W().shakeState == 2 && mainIn && unitsIn == kBoss009Units) {
    W().shakeState = 3;
    W().shakeCounter = 0;
  }
  if (W().shakeState == 3) {
    if (W().shakeCounter++ < 30) {
      ShakeCamera(3, 0, 3.0f, 0.0f);
    } else {
      ShakeCamera(3, 1, 3.0f, 0.0f);
      W().shakeState = 0;
      return 1;
    }
  }
  return 0;
}

int FightBoss009(EnemyGroup* g) {
  W().livingUnits = 0;
  for (int i = 0; i < kBoss009Units; ++i) W().livingUnits += W().alive[i];
  switch (W().subState) {
    case 0: TowerFight(); return 1;
    case 1: UnitsExplode(); return 1;
    default: return MainBodyAlone(g);
  }
}

// The defeat's break-up and fall (the frame's defeat routine runs them).
namespace {

void BreakUpBoss009(EnemyGroup*) {
  BossDefeat& w = W().defeat;
  // Row 1 makes DrawBoss009 take object 19 + k instead of k, so on each fifth frame one more piece
  // changes to its second object.
  if (W().frames % 5 == 0 && W().broken < kBoss009Pieces) Row(*W().pieces[W().broken++]) = 1;
  if (W().broken == kBoss009Pieces) {
    for (int k = 0; k < kBoss009Pieces; ++k) {
      EnemyMember& p = *W().pieces[k];
      void* object = Boss009Assets.objects[kBoss009Pieces + k];
      // Pieces fly away from the middle: one whose centre lies 60 to the right moves 2 a frame.
      p.velocityX = CentreOf(object).x / 30.0f;
      p.velocityY = CentreOf(object).y / 30.0f;
      PartFloorOffset(p) = CentreOf(object).y;
      PartLanding(p) = 0;
    }
    EndBossBreakUp(&w);
  }
}

bool FallBoss009(EnemyGroup* g) {
  int gone = 0;
  for (EnemyMember* p : W().pieces) gone += FallPiece(p, BossFall(g, 20.0f));
  return gone >= kBoss009Pieces;
}

}  // namespace

int DefeatBoss009(EnemyGroup* g) {
  EnemyMember& main = Main();
  if (W().extraTurnDone == 0) {
    // From 0 the turn takes 41 frames of 1638. The fight does not wrap the spin, so it may already
    // be past 0x10000 and end the turn on the first call.
    SpinY(main) += 1638;
    if (SpinY(main) >= 0x10000) {
      SpinY(main) = 0;
      W().extraTurnDone = 1;
    }
    return 2;
  }
  return RunBossDefeat(g, &W().defeat, {true, BreakUpBoss009, FallBoss009, 0});
}

int MoveBoss009(EnemyGroup* g) {
  if (BossPhase == 0 || BossPhase == 1)
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->x += CameraMoveX();
  if (DispatchBossPhase(g, {EnterBoss009, FightBoss009, DefeatBoss009})) ++W().frames;
  return 0;
}

int DrawBoss009(EnemyGroup*) {
  void* const* o = Boss009Assets.objects;
  EnemyMember& main = Main();
  if (SceneState == 5) {
    PutBossObjectAt(main.x, main.y + 45.0f, main.z, o[kMainBodyObject], 1.0f);
    PutBossObjectAt(main.x, main.y + 45.0f, main.z, o[kF0], 1.0f);
    for (int i = 0; i < kBoss009Units; ++i) {
      const float y = main.y - 87.0f * float(i);
      PutBossObjectAt(main.x, y, main.z, o[kUnitObject], 1.0f);
      PutBossObjectAt(main.x + 40.0f, y, main.z, o[kHeadObject], 1.0f);
      PutBossObjectAt(main.x - 40.0f, y, main.z, o[kHeadObject], 1.0f);
    }
    return 0;
  }
  if (BossPhase == 2) {
    for (int k = 0; k < kBoss009Pieces; ++k) {
      EnemyMember& p = *W().pieces[k];
      PutBossObjectAt(p.x, p.y, p.z, o[Row(p) * kBoss009Pieces + k], PartAlpha(p));
    }
    if (BossDefeatStep == 0) PutBossObjectAt(main.x, main.y, main.z, o[(W().frames & 1) != 0 ? kF1 : kF2], 1.0f);
    return 0;
  }
  nlMatPush(nullptr);
  nlMatTranslate(main.x, main.y, main.z);
  nlMatRotY(SpinY(main));
  if (o[kMainBodyObject + main.damageLook] != nullptr) nlObjPut(o[kMainBodyObject + main.damageLook]);
  if (o[kF0] != nullptr) nlObjPut(o[kF0]);
  nlMatPop(1);
  for (int i = 0; i < kBoss009Units; ++i) {
    EnemyMember& unit = *W().units[i];
    // An exploded unit goes together with its side part; a unit at 0 hit points is still drawn,
    // but without its arm.
    if (unit.hitPoints < 0) continue;
    PutBossObjectAt(unit.x, unit.y, unit.z, o[kUnitObject + (unit.damageLook > 3 ? 3 : unit.damageLook)], 1.0f);
    PutBossObjectAt(unit.x, unit.y, unit.z, o[kF2], 1.0f);
    PutBossObjectAt(W().sides[i]->x, W().sides[i]->y, W().sides[i]->z, o[kHeadObject], 1.0f);
    if (unit.hitPoints > 0)
      EachArmPart(i, [&](EnemyMember& m) {
        PutBossObjectAt(m.x, m.y, m.z, o[&m == W().arms[i].head ? kHeadObject : kLinkObject], 1.0f);
      });
  }
  return 0;
}

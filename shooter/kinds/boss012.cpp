/*
 * Runs a fight against a core with swinging satellites that hovers on one side, jumps to the
 * middle while firing volleys, and returns on the other side. MoveBoss012 dispatches to entrance,
 * fight or defeat, and their return values choose the next phase. In the fight the sign of hover
 * decides between hovering and jumping, and after a minute the hover gives way to a chase. Body
 * and shell pieces follow the core unseen until the defeat draws them in place of the whole body.
 */
#include "shooter/kinds/boss012.h"

#include <algorithm>
#include <cmath>

#include "shooter/core/base/globals.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobjput.h"

BossKindAssets Boss012Assets;
Boss012Words Boss012;
// In units of 65536 to the turn, satellite 0 swings between 15 and 75 degrees, and the others do
// the same a quarter turn further on each. Starts alternate between upper and lower limit.
const int32_t Boss012SwingStart[4] = {0x3555, 0x4aab, 0xb555, 0xcaab};
const int32_t Boss012SwingUpper[4] = {0x3555, 0x7555, 0xb555, 0xf555};
const int32_t Boss012SwingLower[4] = {0x0aab, 0x4aab, 0x8aab, 0xcaab};

namespace {

constexpr int kKind = 46;
constexpr int kF0 = 0, kF1 = 1, kBodyLooks = 2, kBodyPieces = 10, kShellPieces = 58, kSatellite = 88;
constexpr int kCoreShape = 91, kSatelliteShape = 92;
constexpr float kHoverY = 216.0f, kLowY = 68.5f;
constexpr int kVolleyShots = 8;

Boss012Words& W() { return Boss012; }
EnemyMember& Core() { return *W().body[0]; }

// Member words: a satellite's swing speed (hit-point word), a piece's row (0 whole, 1 broken).
int32_t& SwingSpeed(EnemyMember& m) { return m.hitPoints; }
int32_t& Row(EnemyMember& m) { return m.state; }

// Seven bands of 20 hit points from 140 down: 75 falls in 80-61 and gives look 3, 20 or less gives
// look 6.
int LookOfCore(int hp) {
  if (hp >= 121) return 0;
  if (hp >= 101) return 1;
  if (hp >= 81) return 2;
  if (hp >= 61) return 3;
  if (hp >= 41) return 4;
  return hp >= 21 ? 5 : 6;
}

void PlaceSatellites() {
  for (EnemyMember* s : W().satellites) {
    s->x = Core().x + 100.0f * nlCos(s->angle);
    s->y = Core().y + 100.0f * nlSin(s->angle);
    s->z = Core().z;
  }
}

void PiecesAtCore() {
  for (EnemyMember* p : W().body) p->x = Core().x, p->y = Core().y, p->z = Core().z;
  for (EnemyMember* p : W().shell) p->x = Core().x, p->y = Core().y, p->z = Core().z;
}

void SetSatelliteShapes(int shape) {
  for (EnemyMember* s : W().satellites) s->hitShape = shape;
}

// Stops exactly at the target instead of stepping past it; step must not be negative.
void MoveTowards(float* v, float to, float step) {
  if (*v < to) *v = std::fmin(*v + step, to);
  else *v = std::fmax(*v - step, to);
}

// Called with hover at 0 or below, it fires eight shots at 0, -9, -18 and so on, and the sound
// joins in from -27. Counting down here also times the stay in the middle.
void Volleys() {
  if (W().hover % 9 == 0) {
    for (int i = 0; i < kVolleyShots; ++i) SpawnShot(&Core(), 31);
    if (W().hover <= -27) PlayBossSe(35);
  }
  --W().hover;
}

// Steps: save the start and launch, fly to the middle, stay there firing, return to the other
// side. hover stands still during the flight, so the stay begins at 0.
void Jump() {
  EnemyMember& core = Core();
  switch (W().jumpStep) {
    case 0:
      core.velocityY = 20.5f;
      W().savedX = core.x;
      W().savedY = core.y;
      // Whole-number distances that later set the speeds. From 270 units out the flight moves 9 a
      // frame and the return 4.5.
      W().jumpX = float(int(std::fabs(core.x - BossTargetX())));
      W().jumpY = float(int(std::fabs(core.y - kLowY)));
      core.hitShape = 0;
      SetSatelliteShapes(0);
      W().jumpStep = 1;
      break;
    case 1:
      core.z = std::fmin(core.z + 50.0f, 1000.0f);
      MoveTowards(&core.x, BossTargetX(), W().jumpX / 30.0f);
      // Leans back up to an eighth of a turn while rising, then swings forward to a half turn
      // while falling.
      if (core.velocityY > 0) W().tilt = std::max(W().tilt - 546, -8192);
      else W().tilt = std::min(W().tilt + 3276, 0x8000);
      core.y += core.velocityY;
      core.velocityY -= 0.55f;
      if (core.y <= kLowY) {
        core.y = kLowY;
        PlayBossSe(34);
        W().jumpStep = 2;
      }
      break;
    case 2:
      ShakeCamera(5, 0, 4.0f, 0.0f);
      // True once hover reaches -31, after the volleys at 0, -9, -18 and -27. The half turn added
      // to swingX goes with the change of side, so the next hover starts where the return ends.
      if (W().hover < -30) {
        ShakeCamera(5, 1, 4.0f, 0.0f);
        W().side ^= 1;
        W().jumpX = -W().jumpX;
        W().swingX += 0x8000;
        W().jumpStep = 3;
      }
      Volleys();
      break;
    default: {
      core.z = std::fmax(core.z - 16.667f, 0.0f);
      W().tilt = std::max(W().tilt - 546, 0);
      // Mirrors the take-off point about the target: 270 to the right becomes 270 to the left,
      // matching -160 plus 110 times the cosine of the turned angle.
      const float mirrored = 2.0f * BossTargetX() - W().savedX;
      MoveTowards(&core.x, mirrored, std::fabs(W().jumpX) / 60.0f);
      core.y += W().jumpY / 60.0f;
      if (core.y >= W().savedY) {
        core.y = kHoverY;
        W().hover = 120;
        W().jumpStep = 0;
        core.hitShape = kCoreShape;
        SetSatelliteShapes(kSatelliteShape);
        return;
      }
      Volleys();
      break;
    }
  }
}

// Clamps at a limit and reverses. A satellite starting at its lower limit with -819 is clamped on
// its first step and turns upwards, so neighbours swing in opposite directions.
void Swing(int32_t* angle, int32_t* speed, int i) {
  *angle += *speed;
  if (*angle >= Boss012SwingUpper[i]) {
    *angle = Boss012SwingUpper[i];
    *speed = -*speed;
  } else if (*angle <= Boss012SwingLower[i]) {
    *angle = Boss012SwingLower[i];
    *speed = -*speed;
  }
}

void DrawBody() {
  EnemyMember& core = Core();
  void* const* o = Boss012Assets.objects;
  nlMatPush(nullptr);
  nlMatTranslate(core.x, core.y, core.z);
  nlMatRotX(W().tilt);
  for (int n : {kF0, kF1, kBodyLooks + (core.damageLook > 7 ? 7 : core.damageLook)})
    if (o[n] != nullptr) nlObjPut(o[n]);
  nlMatPop(1);
}

}  // namespace

void LoadBoss012() { LoadBossKind(kKind, &Boss012Assets); }
void UnloadBoss012() { UnloadBossKind(&Boss012Assets); }

int SpawnBoss012(EnemyGroup* g) {
  W() = Boss012Words{};
  auto add = [&] {
    EnemyMember* m = AddEnemyMember(g);
    m->x = BossTargetX();
    m->y = BossTargetY() - 500.0f;
    m->z = 1000.0f;
    PartAlpha(*m) = 1.0f;
    return m;
  };
  for (EnemyMember*& p : W().body) p = add();
  Core().hitPoints = 140;
  for (EnemyMember*& p : W().shell) p = add();
  for (int i = 0; i < kBoss012Satellites; ++i) {
    EnemyMember* s = add();
    s->angle = Boss012SwingStart[i];
    // Satellites keep their swing speed in the hit-point word, so shot damage must not be taken
    // from it.
    SwingSpeed(*s) = -819;
    W().satellites[i] = s;
    W().galleryAngles[i] = Boss012SwingStart[i];
    W().gallerySpeeds[i] = -819;
  }
  PlaceSatellites();
  W().side = 1;
  W().hover = 180;
  W().chaseSpeed = 0.5f;
  return 0;
}

// Rises at depth 1000, waits, then leaps forward to the hover height. It aims for 270 right of the
// target, which is 160 + 110, the point where the hover's swing begins.
int EnterBoss012(EnemyGroup*) {
  EnemyMember& core = Core();
  int next = 0;
  switch (W().entranceStep) {
    case 0:
      core.y += 8.0f;
      if (core.y >= BossTargetY() - 110.0f) {
        W().frames = 0;
        W().entranceStep = 1;
      }
      break;
    case 1:
      // Tests for equality, so frames must advance by one at a time from the 0 set in the step
      // before.
      if (W().frames == 30) {
        core.velocityY = 35.5f;
        W().entranceStep = 2;
      }
      break;
    default:
      core.z = std::fmax(core.z - 50.0f, 0.0f);
      core.x = std::fmin(core.x + 10.0f, BossTargetX() + 270.0f);
      core.y += core.velocityY;
      core.velocityY -= 0.55f;
      // The velocity test lets the core pass this height on its way up; without it a start below
      // would count as landed at once.
      if (core.velocityY < 0 && core.y <= kHoverY) {
        core.y = kHoverY;
        W().frames = 0;
        SetSatelliteShapes(kSatelliteShape);
        W().entranceStep = 0;
        next = 1;
      }
      break;
  }
  PiecesAtCore();
  PlaceSatellites();
  return next;
}

int FightBoss012(EnemyGroup* g) {
  EnemyMember& core = Core();
  // The chase does not lower hover, so no further jump follows. If the minute ends during a jump,
  // hover is 0 or less and the jump finishes first.
  if (W().frames >= 60 * FrameRate && W().hover > 0) {
    core.speed = W().chaseSpeed;
    AimAtPlayer(&core);
    core.x += core.velocityX;
    core.y += core.velocityY;
    if (W().frames % 10 == 0) W().chaseSpeed += 0.001f;
  } else if (W().hover > 0) {
    W().swingX += 136;
    W().swingY += 546;
    // At 136 and 546 a frame the swing takes about 482 frames across and 120 up and down. The
    // first 180 frames make about one and a half vertical turns, so the hover ends near kHoverY,
    // ready for the jump.
    core.x = BossTargetX() + (W().side != 0 ? 160.0f : -160.0f) + 110.0f * nlCos(W().swingX);
    core.y = kHoverY + 100.0f * nlSin(W().swingY);
    W().jumpStep = 0;
    --W().hover;
  } else {
    Jump();
  }
  for (int i = 0; i < kBoss012Satellites; ++i) {
    EnemyMember& s = *W().satellites[i];
    Swing(&s.angle, &SwingSpeed(s), i);
  }
  PlaceSatellites();
  // A hit on a satellite just makes a sound; unlike a flag-based shield it does not cancel damage
  // to the core in the same frame.
  for (EnemyMember* s : W().satellites)
    if (HitBossPart(s) != 0) PlayBossSe(21);
  const int hit = HitBossPart(&core);
  if (hit != 0) {
    core.hitPoints -= BossShotDamage(hit);
    PlayBossSe(6);
  }
  PiecesAtCore();
  if (core.hitPoints > 0) {
    core.damageLook = LookOfCore(core.hitPoints);
    return 1;
  }
  core.hitPoints = 0;
  PlayBossSe(10);
  KillBoss(&core, g->kind);
    ClearBossShapes(g);
  return 2;
}

// The defeat's break-up and fall (the frame's defeat routine runs them).
namespace {

// Switches a body piece to its broken row on every fifth frame. Once the last is done, the same
// call sets the speeds for the fall and ends the step.
void BreakUpBoss012(EnemyGroup* g) {
  BossDefeat& w = W().defeat;
  void* const* o = Boss012Assets.objects;
  if (W().frames % 5 == 0 && W().broken < kBoss012Body) {
    const int k = W().broken++;
    Row(*W().body[k]) = 1;
    // The shell follows four pieces behind: body piece 4 breaks together with shell piece 0.
    if (k >= 4 && k - 4 < kBoss012Shell) Row(*W().shell[k - 4]) = 1;
  }
  if (W().broken < kBoss012Body) return;
  for (int k = 0; k < kBoss012Body; ++k) {
    // Taken from the broken row, the one on show by now. Its centre, divided by 30, sends the
    // piece away from the core.
    void* object = o[kBodyPieces + kBoss012Body + k];
    W().body[k]->velocityX = CentreOf(object).x / 30.0f;
    W().body[k]->velocityY = CentreOf(object).y / 30.0f;
    PartFloorOffset(*W().body[k]) = CentreOf(object).y;
  }
  for (int k = 0; k < kBoss012Shell; ++k) {
    void* object = o[kShellPieces + kBoss012Shell + k];
    W().shell[k]->velocityX = CentreOf(object).x / 30.0f;
    W().shell[k]->velocityY = CentreOf(object).y / 30.0f;
    PartFloorOffset(*W().shell[k]) = CentreOf(object).y;
  }
  for (EnemyMember* s : W().satellites) {
    s->velocityX = 100.0f * nlCos(s->angle) / 80.0f;
    s->velocityY = 100.0f * nlSin(s->angle) / 100.0f;
    PartFloorOffset(*s) = 20.0f;
  }
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) PartLanding(*m) = 0;
  EndBossBreakUp(&w);
}

bool FallBoss012(EnemyGroup* g) {
  int gone = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) gone += FallPiece(m, BossFall(g, 20.0f));
  // Ends with one member still not counted as gone.
  return gone >= g->memberCount - 1;
}

}  // namespace

int DefeatBoss012(EnemyGroup* g) {
  return RunBossDefeat(g, &W().defeat, {true, BreakUpBoss012, FallBoss012, 0});
}

int MoveBoss012(EnemyGroup* g) {
  if (MoveLeadAndDispatch(g, &Core(), {EnterBoss012, FightBoss012, DefeatBoss012})) ++W().frames;
  return 0;
}

int DrawBoss012(EnemyGroup*) {
  void* const* o = Boss012Assets.objects;
  EnemyMember& core = Core();
  if (SceneState == 5) {
    DrawBody();
    for (int i = 0; i < kBoss012Satellites; ++i) {
      // The gallery swings its own copies of angle and speed, so drawing leaves the satellites'
      // fight state untouched.
      Swing(&W().galleryAngles[i], &W().gallerySpeeds[i], i);
      PutBossObjectAt(core.x + 100.0f * nlCos(W().galleryAngles[i]), core.y + 100.0f * nlSin(W().galleryAngles[i]), core.z, o[kSatellite], 1.0f);
    }
    return 0;
  }
  if (BossPhase == 2) {
    for (int k = 0; k < kBoss012Body; ++k) {
      EnemyMember& p = *W().body[k];
      PutBossObjectAt(p.x, p.y, p.z, o[kBodyPieces + Row(p) * kBoss012Body + k], PartAlpha(p));
    }
    for (int k = 0; k < kBoss012Shell; ++k) {
      EnemyMember& p = *W().shell[k];
      PutBossObjectAt(p.x, p.y, p.z, o[kShellPieces + Row(p) * kBoss012Shell + k], PartAlpha(p));
    }
  } else {
    DrawBody();
  }
  for (EnemyMember* s : W().satellites) PutBossObjectAt(s->x, s->y, s->z, o[kSatellite], PartAlpha(*s));
  return 0;
}

/*
 * Runs a boss made of a core and 36 satellites set in six straight arms around it. The core must
 * be the first member of the group, since the move, draw and phase routines look for it there; the
 * satellites are reached through a shared pointer to the first one. The entrance brings the core
 * to the camera's x and pulls the arms in, the fight turns them and lets the core be hurt only
 * between lid swings, and the defeat lets all members fall.
 */
#include "shooter/kinds/boss006.h"

#include <algorithm>
#include <cmath>

#include "shooter/core/base/globals.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobjput.h"

BossKindAssets Boss006Assets;
Boss006Words Boss006;

namespace {

constexpr int kKind = 40;
constexpr int kArms = 6, kPlaces = 6;
constexpr int kSatellites = kArms * kPlaces;
constexpr int kBodyLooks = 5;
constexpr int kLid = 5, kSatellite = 6, kRushSatellite = 7;
constexpr int kLidStep = 1365;
// With 65536 to the full turn, these are 360 and about 230 degrees, so the lid swings through some
// 130 degrees.
constexpr int kLidOpen = 0x10000, kLidShut = 0xa390;
constexpr int kSpinStep = 2184;

// Member words: the lid angle and swing of the core, the arm angle and radius of a satellite.
int32_t& LidAngle(EnemyMember& m) { return m.roll; }
int32_t& LidClosing(EnemyMember& m) { return m.state; }
int32_t& ArmAngle(EnemyMember& m) { return m.angle; }
float& OrbitRadius(EnemyMember& m) { return m.accelX; }
int32_t& Spin(EnemyMember& m) { return m.yawOffset; }

// One correction is enough because callers subtract at most 0xffff from a value already in range:
// -65540 becomes -4.
int32_t Wrap(int32_t a) { return a < -0xffff ? a + 0x10000 : a; }

void PlaceSatellite(const EnemyMember& core, EnemyMember& s) {
  s.x = core.x + nlCos(ArmAngle(s)) * OrbitRadius(s);
  s.y = core.y + nlSin(ArmAngle(s)) * OrbitRadius(s);
  s.z = core.z;
}

// Runs to the end of the member list, so it relies on the core being added before the satellites.
// The next pointer is read after the call, so the callback must not free the member.
template <typename F>
void EachSatellite(F f) {
  for (EnemyMember* s = Boss006.firstSatellite; s != nullptr; s = s->next) f(*s);
}

// Shots on the satellites only sound; contact follows the first hit rule.
void HitSatellites() {
  EachSatellite([](EnemyMember& s) {
    if (HitBossPart(&s) != 0) PlayBossSe(21);
  });
}

int LookFor(int hitPoints) {
  if (hitPoints >= 9) return 0;
  if (hitPoints >= 5) return 1;
  if (hitPoints >= 3) return 2;
  return hitPoints >= 2 ? 3 : 4;
}

// Raises the lid angle to 0x10000, then lowers it until it is below 0xa390, and only then clears
// lidBusy. From its resting value 40966 that is 18 steps up and 18 down, so the core can lose at
// most one point every 36 frames.
void SwingLid(EnemyMember& core) {
  if (Boss006.lidBusy == 0) return;
  if (LidClosing(core) == 0) {
    LidAngle(core) += kLidStep;
    if (LidAngle(core) >= kLidOpen) LidClosing(core) = 1;
  } else {
    LidAngle(core) -= kLidStep;
    if (LidAngle(core) < kLidShut) {
      LidClosing(core) = 0;
      Boss006.lidBusy = 0;
    }
  }
}

// The tilt of the lid towards a ship below the core.
int LidTilt(const EnemyMember& core) {
  // Straight down (0xc000) gives the full 3641, about 20 degrees, falling to 0 at either
  // horizontal, so the lid does not jump when the ship crosses the core's height. At 0xa000 the
  // result is 3641 - 1820 = 1821.
  const int direction = AngleToShip(&core) & 0xffff;
  if (direction < 0x8000) return 0;
  const float degrees = 20.0f * float(std::abs(0xc000 - direction)) / 16384.0f;
  return 3641 - int(std::lround(65536.0f * degrees / 360.0f));
}

void DrawCore(EnemyMember& core, bool gallery) {
  const float alpha = PartAlpha(core);
  nlMatPush(nullptr);
  nlMatTranslate(core.x, core.y, core.z - (gallery ? 0.0f : 1.0f));
  if (!gallery) {
    nlMatRotZ(AngleToShip(&core));
    nlMatRotY(6144);
  }
  void* body = Boss006Assets.objects[core.damageLook < kBodyLooks ? core.damageLook : kBodyLooks - 1];
  if (body != nullptr) nlObjPutAlpha(body, alpha);
  nlMatPop(1);
  nlMatPush(nullptr);
  nlMatTranslate(core.x, core.y, core.z);
  nlMatRotX(LidAngle(core) + (gallery ? 0 : LidTilt(core)));
  if (Boss006Assets.objects[kLid] != nullptr) nlObjPutAlpha(Boss006Assets.objects[kLid], alpha);
  nlMatPop(1);
}

void DrawGalleryArms(EnemyMember& core) {
  Spin(core) = Wrap(Spin(core) - kSpinStep);
  for (int k = 0; k < kArms; ++k) {
    const int arm = (16200 + 10920 * (k + 1)) & 0xffff;
    for (int j = 0; j < kPlaces; ++j) {
      const float r = 52.0f * float(j + 1);
      nlMatPush(nullptr);
      nlMatTranslate(core.x + nlCos(arm) * r, core.y + nlSin(arm) * r, core.z + 20.0f * float(j + 1));
      nlMatRotZ(Spin(core));
      if (Boss006Assets.objects[kSatellite] != nullptr) nlObjPut(Boss006Assets.objects[kSatellite]);
      nlMatPop(1);
    }
  }
}

}  // namespace

void LoadBoss006() { LoadBossKind(kKind, &Boss006Assets); }
void UnloadBoss006() { UnloadBossKind(&Boss006Assets); }

int SpawnBoss006(EnemyGroup* g) {
  EnemyMember* core = AddEnemyMember(g);
  core->x = CameraEyeX() - 380.0f;
  core->y = 222.0f;
  LidAngle(*core) = kLidOpen;
  core->hitShape = 75;
  core->hitPoints = 12;
  PartAlpha(*core) = 1.0f;
  Boss006.firstSatellite = nullptr;
  for (int i = 0; i < kArms; ++i)
    for (int j = 0; j < kPlaces; ++j) {
      EnemyMember* s = AddEnemyMember(g);
      if (Boss006.firstSatellite == nullptr) Boss006.firstSatellite = s;
      // The six places of an arm share one angle and differ only in radius; the arms stand 60
      // degrees apart.
      ArmAngle(*s) = i * 10922 + 16384;
      PartPieceIndex(*s) = j;
      // Keeps the satellites far away until the second entrance step gives them their places.
      s->y = -5000.0f;
      s->hitShape = j == 0 ? 76 : 77;
      PartAlpha(*s) = 1.0f;
    }
  Boss006.lidBusy = 0;
  Boss006.radiusUnit = 300.0f;
  Boss006.entranceStep = 0;
  Boss006.orbitSpeed = 91;
  Boss006.defeat = {};
  // The smart bomb's flag is the lid word itself, so raising it starts a swing, which shields the
  // core and costs it no hit points.
  Boss006SmartBombFlag = &Boss006.lidBusy;
  StartSecondTimer();
  return 0;
}

int EnterBoss006(EnemyGroup* g) {
  EnemyMember& core = *g->firstMember;
  if (TickSecondTimer() == 0) return 0;
  if (Boss006.entranceStep == 0) {
    core.x += CameraMoveX();
    if (core.x >= CameraEyeX()) {
      core.x = CameraEyeX();
      Boss006.entranceStep = 1;
    }
  } else {
    EachSatellite([&](EnemyMember& s) {
      OrbitRadius(s) = float(PartPieceIndex(s) + 1) * Boss006.radiusUnit;
      PlaceSatellite(core, s);
    });
    // The unit shrinks from 300 by 6 a frame, passing 54 and then 48, so the fight begins after 42
    // frames of gathering. It begins with the lid swinging, so the core cannot be hurt at once.
    Boss006.radiusUnit -= 6.0f;
    HitSatellites();
  }
  if (HitBossPart(&core) != 0) PlayBossSe(21);
  if (Boss006.entranceStep == 1 && Boss006.radiusUnit <= 52.0f) {
    Boss006.radiusUnit = 52.0f;
    Boss006.entranceStep = 0;
    Boss006.lidBusy = 1;
    return 1;
  }
  return 0;
}

int FightBoss006(EnemyGroup* g) {
  EnemyMember& core = *g->firstMember;
  EachSatellite([&](EnemyMember& s) {
    PlaceSatellite(core, s);
    ArmAngle(s) = Wrap(ArmAngle(s) - Boss006.orbitSpeed);
  });
  SwingLid(core);
  HitSatellites();
  // The hit test stands first so that shots and contact are still handled while the lid swings;
  // only the loss of a point depends on lidBusy.
  if (HitBossPart(&core) != 0 && Boss006.lidBusy == 0) {
    Boss006.lidBusy = 1;
    core.hitPoints -= 1;
    PlayBossSe(6);
  }
  if (core.hitPoints <= 0) {
    PlayBossSe(10);
    KillBoss(&core, g->kind);
    ClearBossShapes(g);
    return 2;
  }
  core.damageLook = LookFor(core.hitPoints);
  // Every hundredth counted frame adds 5 to the turning speed. The starting 91 makes a full turn
  // in about 720 frames.
  if (core.frame % 100 == 99 && Boss006.orbitSpeed < 0xffff)
    Boss006.orbitSpeed = std::min(Boss006.orbitSpeed + 5, 0xffff);
  return 1;
}

int DefeatBoss006(EnemyGroup* g) {
  if (NormalBossEnding()) return RunNormalBossEnding(&Boss006.defeat, false);
  BossDefeat& w = Boss006.defeat;
  switch (BossDefeatStep) {
    case 0: {
      StartBossBreakUp(&w, 9);
      EnemyMember& core = *g->firstMember;
      core.velocityX = core.velocityY = 0;
      EachSatellite([](EnemyMember& s) {
        // At this speed a satellite would cover its horizontal distance to the core in 80 frames:
        // one 160 to the right gets -2 a frame.
        s.velocityX = -(nlCos(ArmAngle(s)) * OrbitRadius(s)) / 80.0f;
        s.velocityY = 3.0f;
      });
      for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
        PartLanding(*m) = 0;
        PartFloorOffset(*m) = 0;
      }
      ClearBossShapes(g);
      RollRushItemCoin(g);
      EndBossBreakUp(&w);
      return 2;
    }
    case 1: {
      // Counted afresh each frame, so the step ends only when the core and all satellites are gone
      // together.
      int gone = 0;
      for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) gone += FallPiece(m, BossFall(g, 30.0f));
      if (gone >= g->memberCount) BossDefeatStep = 2;
      return 2;
    }
    default:
      return RunBossClosingCount(&w);
  }
}

int MoveBoss006(EnemyGroup* g) {
  EnemyMember& core = *g->firstMember;
  // The core's counter, which times the speeding up of the arms, advances only on frames where the
  // dispatch reports true.
  if (MoveLeadAndDispatch(g, &core, {EnterBoss006, FightBoss006, DefeatBoss006})) ++core.frame;
  return 0;
}

int DrawBoss006(EnemyGroup* g) {
  EnemyMember& core = *g->firstMember;
  if (SceneState == 5) {
    // Just below kLidShut, the end of a swing, so the gallery shows the lid as it rests between
    // hits.
    LidAngle(core) = 0xa38f;
    DrawCore(core, true);
    DrawGalleryArms(core);
    return 0;
  }
  DrawCore(core, false);
  void* satellite = Boss006Assets.objects[StageIndex == kBossRushStage ? kRushSatellite : kSatellite];
  EachSatellite([&](EnemyMember& s) {
    Spin(s) = Wrap(Spin(s) - kSpinStep);
    nlMatPush(nullptr);
    nlMatTranslate(s.x, s.y, s.z);
    nlMatRotZ(Spin(s));
    if (satellite != nullptr) nlObjPutAlpha(satellite, PartAlpha(s));
    nlMatPop(1);
  });
  return 0;
}

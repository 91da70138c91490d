/*
 * Holds what the base kinds share: loading their assets, placing the single member, timing helpers
 * for their launch cycles, the per-frame move with its hit test, and drawing helpers. A kind
 * describes itself with a BaseModule and hooks its own behaviour into MoveBase through a
 * BaseMoveRule. Hit points steer the flow: while they are above zero a base bobs, changes its look
 * and can be hit, and once DestroyBase clears them only the wreck hook still runs.
 */
#include "shooter/kinds/base_frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/console.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/world/motion.h"
#include "shooter/data/base_resources.h"
#include "shooter/kinds/base_routines.h"
#include "shooter/tav/nlview.h"

namespace {

constexpr int kBaseRows = 10;
constexpr float kBobAmplitude = 0.5f;
constexpr int32_t kBobStep = 273;
constexpr int kBlastEffect = 1, kDebrisEffect = 8;
constexpr int kHitSe = 14, kBlastSe = 13;
constexpr int32_t kSwayStep = 273, kSwayTurn = 1820;

}  // namespace

// ---- load ------------------------------------------------------------------------------------

void LoadBaseKind(int kind, SmallKindAssets* a) {
  // Cleared first, so a kind without a pack description is left with null objects, which
  // ModelVisible reports as not visible.
  std::memset(a, 0, sizeof *a);
  char loader[16];
  std::snprintf(loader, sizeof loader, "LoadBase%03d", BaseModuleNumber(kind));
  const KindResource* res = BaseKindResource(kind);
  if (res == nullptr) {
    platform::Printf("%s: no pack description\n", loader);
    return;
  }
  LoadKindResource(*res, loader, a);
}

// ---- spawn -----------------------------------------------------------------------------------

int BaseRow(int kind) {
  // The group count picks the position row; a count of 12 is reported and uses row 9, and a
  // negative one uses row 0.
  const int row = EnemyGroupCount;
  if (row < kBaseRows) return row < 0 ? 0 : row;
  platform::Printf("SpawnBase%03d: group %d is past the ten base rows, row %d used\n",
                   BaseModuleNumber(kind), row, kBaseRows - 1);
  return kBaseRows - 1;
}

EnemyMember* SpawnBaseMember(EnemyGroup* g, const BaseModule& module, const SmallKindAssets& a,
                             int players, uint32_t playerFlags) {
  EnemyMember* m = AddEnemyMember(g);
  for (int p = 0; p < players; ++p) {
    CopyKindPlayer(m, p, a, p);
    if (m->motions[p] != nullptr) m->motions[p]->flags |= playerFlags;
  }
  // The kind must not be below kBaseKindFirst, as the difference indexes the table directly.
  const float* at = BasePositionTables[module.kind - kBaseKindFirst][BaseRow(module.kind)];
  m->x = at[0];
  m->y = at[1];
  m->z = at[2];
  m->hitPoints = module.hitPoints;
  m->hitShape = module.closedShape;
  m->speed = kBobAmplitude;
  return m;
}

// ---- the launch cycle ------------------------------------------------------------------------

bool BasesHeld() { return BaseHoldTimer > 0; }

bool ShipNearBase(const EnemyMember* m) {
  // Only the horizontal distance counts; the ship's height does not matter.
  return int32_t(std::fabs(Ship.x - m->x)) < kBaseShipNear;
}

void LaunchFromBase(EnemyGroup* g) {
  if (InGallery()) return;
  const BaseKindRoutines* row = FindBaseKind(g->kind);
  if (row == nullptr || row->launch == nullptr) return;
  row->launch(g);
}

int32_t BaseFrames(float seconds) { return int32_t(float(FrameRate) * seconds); }

bool PlayerReached(MotionPlayer* p, float frame) {
  if (p == nullptr) return false;
  // The frame the last step passed: forwards within [frame, frame + speed), backwards within
  // (frame - speed, frame].
  const bool reached = (p->flags & kMotionBackwards) != 0
                           ? p->frame <= frame && p->frame > frame - p->speed
                           : p->frame >= frame && p->frame < frame + p->speed;
  // Snaps back to the exact frame, so a caller can pause on that pose. At speed 0.5, frame 10.4
  // counts as reaching 10 and 10.5 does not. Asked again before the player moves on, it answers
  // true again, so the caller should change its state at once.
  if (reached) p->frame = frame;
  return reached;
}

float LastFrame(const MotionPlayer* p) { return p == nullptr ? 0.0f : float(p->frameCount - 1); }

void PausePlayer(MotionPlayer* p) {
  if (p != nullptr) p->flags |= kMotionPaused;
}

void RunPlayer(MotionPlayer* p) {
  if (p != nullptr) p->flags &= ~uint32_t(kMotionPaused);
}

// ---- move ------------------------------------------------------------------------------------

int32_t BaseLook(const BaseModule& module, int32_t hitPoints, int32_t look) {
  // The thresholds must descend, since the first one met wins. With {31, 23, 15, 13, 5, 1}, 20 hit
  // points give look 2; 0 meets none and keeps the old look.
  for (int i = 0; i < kBaseLooks; ++i)
    if (hitPoints >= module.looks[i]) return i;
  return look;
}

void DestroyBase(EnemyGroup* g, EnemyMember* m) {
  // Zero sends later MoveBase calls into the wreck branch, so the blast, score and coin come only
  // once.
  m->hitPoints = 0;
  const float position[3] = {m->x, m->y, m->z};
  AddEffect(position, kBlastEffect);
  AddEffect(position, kDebrisEffect);
  AddEffect(position, kDebrisEffect);
  SmallKindLinks.playSe(kBlastSe, 0);
  m->hitShape = 0;
  AddScore(g->kind);
  DropBaseCoin(g, m, g->kind);
}

void SwayWreck(int32_t* angle, int32_t* direction) {
  *angle += *direction == 0 ? kSwayStep : -kSwayStep;
  // The turn is tested after the step, so from 0 the angle reaches 7 x 273 = 1911 before it swings
  // back, and then -1911.
  if (*angle >= kSwayTurn) *direction = 1;
  if (*angle < -(kSwayTurn - 1)) *direction = 0;
}

void MoveBase(EnemyGroup* g, const BaseModule& module, const BaseMoveRule& rule) {
  if (g == nullptr || g->firstMember == nullptr) return;
  EnemyMember* m = g->firstMember;
  WrapMemberX(m);
  // Off screen the base stands still: no bobbing, no hit test and no wreck motion. The wrap comes
  // first so that this test sees the final x.
  if (IsOnScreen(m) == 0) return;
  if (m->hitPoints <= 0) {
    if (rule.wreck != nullptr) rule.wreck(m);
    return;
  }
  if (rule.bob) {
    SetMemberVelYFromAngle(m);
    m->angle += kBobStep;
    if (m->angle >= 0x10000) m->angle -= 0x10000;
  }
  m->damageLook = BaseLook(module, m->hitPoints, m->damageLook);
  if (rule.standing != nullptr) rule.standing(m);
  int hit;
  if (rule.hitProbe != nullptr) {
    // The hook changes a copy, so a shifted height or cleared velocity affects the hit test but
    // not the base itself; damage is taken from the real member below.
    EnemyMember probe = *m;
    rule.hitProbe(&probe);
    hit = HitEnemy(&probe);
  } else {
    hit = HitEnemy(m);
  }
  // A result of 1 destroys the base whatever hit points are left and charges the ship for the ram;
  // higher results are looked up as damage.
  if (hit == 1) {
    DestroyBase(g, m);
    ChargeShipForRam();
  } else if (hit >= 2) {
    m->hitPoints -= GetHitDamage(hit);
    if (m->hitPoints > 0) SmallKindLinks.playSe(kHitSe, 0);
    else DestroyBase(g, m);
  } else if (rule.bob) {
    // The bob moves the base only on frames without a hit.
    m->y += m->velocityY;
  }
}

// ---- draw ------------------------------------------------------------------------------------

bool ModelVisible(const void* object) { return object != nullptr && nlObjIsVisible(object) == 1; }

void* LookObject(const SmallKindAssets& a, int first, const EnemyMember* m) {
  // The looks are consecutive objects from first on, so the clamp keeps the index inside their
  // range.
  const int look = m->damageLook < 0 ? 0 : m->damageLook >= kBaseLooks ? kBaseLooks - 1 : m->damageLook;
  return a.objects[first + look];
}

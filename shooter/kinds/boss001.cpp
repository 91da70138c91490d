/*
 * Runs a boss built from falling pieces, a mouth and a box member through entrance, fight and
 * break-up. Piece 0 leads: its velocity moves all the members, and its tick and frame counters
 * time the mouth, the shake and the drift. The move routine shifts the members and then dispatches
 * to the phase routine, whose return value names the phase to be in next. During the fight the
 * whole figure is drawn from the lead's position. Spawn has to run before move, since the phase
 * code uses the stored member pointers unchecked.
 */
#include "shooter/kinds/boss001.h"

#include <cstring>

#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/world/motion.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

BossKindAssets Boss001Assets;
Boss001State Boss001;

namespace {

constexpr float kRest = 222.0f;
constexpr float kFallSpeed = 5.0f;
constexpr int kMouthOpenSe = 3;
constexpr int kMouthShot = 18;
constexpr int kLegsPerShake = 5;
constexpr int kShakeYaw = 4096;
constexpr int kCycle = 348;
// Hit codes of the beams (player shot kinds 2 and 4) that the open mouth ignores.
constexpr int kBeamCodeA = 4, kBeamCodeB = 6;

const float kRise[kBoss001Pieces] = {500,  550,  600,  650,  700,  750,  800,  850,  1450, 900,
                                     950,  1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350, 1400};
// Mouth hierarchy (directory order of the H_ entries) of damage looks 0-7: H_B01_0, H_B01_1,
// H_B01_10, H_B01_12, H_B01_2, H_B01_11, H_B01_3, H_B01_4.
const int kMouthHierarchy[8] = {0, 12, 1, 3, 4, 2, 5, 6};

EnemyMember* g_pieces[kBoss001Pieces];
EnemyMember* g_mouth;
EnemyMember* g_box;

EnemyMember* Lead() { return g_pieces[0]; }

StepRecord ShakeStart() { return {0, kShakeYaw, HalfSecondStep(kShakeYaw * 9)}; }
// After the first minute the shake never comes back to rest: it swings on from its fourth leg.
void ShakeArrived(BossSwing* s) {
  if (Lead()->frame >= 60 * FrameRate && s->legsDone == 4) s->legsDone = 0;
}
void ShakeNext(BossSwing* s) {
  // The five targets are 4096, -4096, 4096, -4096 and 0, and the step changes sign for each leg.
  // When ShakeArrived puts legsDone back to 0, this picks 4096 in place of the final 0, so the
  // swing goes on.
  s->yaw.target = s->legsDone == 4 ? 0 : s->legsDone % 2 == 0 ? kShakeYaw : -kShakeYaw;
  s->yaw.step = -s->yaw.step;
}
const BossSwingRule kShake = {kLegsPerShake, ShakeStart, ShakeArrived, ShakeNext};

int MouthLook(int hp) {
  // Each look but the last covers two hit points: a full mouth at 18 shows look 0, and 4 or fewer
  // show look 7.
  if (hp >= 17) return 0;
  if (hp >= 15) return 1;
  if (hp >= 13) return 2;
  if (hp >= 11) return 3;
  if (hp >= 9) return 4;
  if (hp >= 7) return 5;
  if (hp >= 5) return 6;
  return 7;
}

// Turns a wrapped Angle16 by `step` towards `target`, stopping there.
int32_t TurnTowards(int32_t angle, int32_t target, int32_t step) {
  // The masked difference is folded into -0x8000 to 0x7fff so that the turn goes the short way:
  // from 0xF000 to 0x1000 it is +0x2000, through zero. A difference within one step lands on the
  // target, which keeps the angle from swinging about it.
  int32_t diff = (target - angle) & 0xffff;
  if (diff >= 0x8000) diff -= 0x10000;
  if (diff >= -step && diff <= step) return target;
  return (angle + (diff > 0 ? step : -step)) & 0xffff;
}

MotionPlayer* MouthMotion() { return g_mouth != nullptr ? g_mouth->motions[0] : nullptr; }

void SetMouthPaused(bool paused) {
  if (MotionPlayer* p = MouthMotion()) {
    if (paused) p->flags |= kMotionPaused;
    else p->flags &= ~uint32_t(kMotionPaused);
  }
}

bool MouthOpen(int tick) { return (tick >= 120 && tick <= 151) || (tick >= 272 && tick <= kCycle); }

void Bob(EnemyMember* lead) {
  // Height is steered through the angle: 0x4000 gives full speed up and 0xc000 full speed down.
  // With the ship within 20, or the lead already past the height limit on that side, the angle
  // simply runs on at the same step, one turn in two seconds.
  lead->velocityY = lead->speed * nlSin(lead->angle);
  const int32_t step = 0x10000 / (2 * FrameRate);
  if (Ship.y > lead->y + 20.0f && lead->y <= 362.97f) lead->angle = TurnTowards(lead->angle, 0x4000, step);
  else if (Ship.y < lead->y - 20.0f && lead->y >= 131.531f) lead->angle = TurnTowards(lead->angle, 0xc000, step);
  else lead->angle = (lead->angle + step) & 0xffff;
}

void Drift(EnemyMember* lead) {
  Boss001State& s = Boss001;
  const int32_t minute = 60 * FrameRate;
  // During the first minute the drift values are rewritten on each call, so the later swing starts
  // from known numbers.
  if (lead->frame < minute) {
    s.driftAngle = 0;
    s.driftStep = 273;
    s.drift = 0.0f;
    s.driftAmplitude = 0.25f;
    lead->velocityX = 0.0f;
    return;
  }
  lead->velocityX = lead->x < Ship.x ? 0.25f : lead->x > Ship.x ? -0.25f : 0.0f;
  s.drift = s.driftAmplitude * nlCos(s.driftAngle);
  s.driftAngle = (s.driftAngle + s.driftStep) & 0xffff;
  // Reopening the gate on each call keeps the shake going after the first minute, whatever tick
  // the mouth cycle is at.
  s.swingGate = 0;
  // Thirty frames into the drift it gets stronger: the amplitude goes from 0.25 to 0.75 and the
  // angle step from 273 to 289.
  if (lead->frame == minute + 30) {
    s.driftAmplitude += 0.5f;
    s.driftStep += 16;
  }
}

void MouthCycle(EnemyMember* lead) {
  const int tick = lead->tick;
  if (tick == 105 || tick == 152 || tick == 257) SetMouthPaused(false);
  if (MouthOpen(tick)) {
    if (tick == 120 || tick == 272) PlayBossSe(kMouthOpenSe);
    // Fires on the first open tick and on each fourth one after it: 120, 124 and so on to 148,
    // eight shots in the first window. That window leaves the counter at 4, so the second one also
    // fires at once, at 272.
    if (PartSubCounter(*lead) % 4 == 0) {
      SpawnShot(lead, kMouthShot);
      PartSubCounter(*lead) = 0;
    }
    ++PartSubCounter(*lead);
    // Tick 348 still fires and then ends the cycle. FightBoss001 increments the zeroed tick in the
    // same call, so the next call sees 1.
    if (tick == kCycle) {
      lead->tick = 0;
      PartSubCounter(*lead) = 0;
      SetMouthPaused(false);
    }
  }
  if (MotionPlayer* p = MouthMotion(); p != nullptr && lead->tick != 0 && (p->frame == 15.0f || p->frame == 0.0f))
    p->flags |= kMotionPaused;
}

void Hits(EnemyMember* lead, bool open) {
  // Both parts are tested before anything is decided, so ship contact with one is answered even
  // when a shot hit the other. Code 1 is contact; 2 and up are shots. A beam in the open mouth
  // gives neither damage nor sound, and a shot on the mouth takes precedence over the body's
  // blocked sound.
  const int mouth = HitEnemy(g_mouth);
  const int body = HitEnemy(lead);
  if (mouth >= 2) {
    if (!open) PlayBossSe(kBossBlockedSe);
    else if (mouth != kBeamCodeA && mouth != kBeamCodeB) {
      g_mouth->hitPoints -= BossShotDamage(mouth);
      PlayBossSe(kBossHitSe);
    }
  } else if (body >= 2) {
    PlayBossSe(kBossBlockedSe);
  }
  if (mouth == 1 || body == 1) AnswerShipContact();
}

void Shake(EnemyMember* lead) {
  Boss001State& s = Boss001;
  // The gate opens twice a cycle and closes when RunBossSwing reports the end of the swing. Tick 0
  // can be seen here only because this runs after MouthCycle has zeroed it and before FightBoss001
  // increments it.
  if (lead->tick == 0 || lead->tick == 151) s.swingGate = 0;
  if (!BossShakePlay() || s.swingGate != 0) return;
  if (RunBossSwing(&s.swing, kShake)) s.swingGate = 1;
}

const BossPhaseRoutines kPhases = {EnterBoss001, FightBoss001, DefeatBoss001};

}  // namespace

void LoadBoss001() { LoadBossKind(kBoss001Kind, &Boss001Assets); }

void UnloadBoss001() {
  UnloadBossKind(&Boss001Assets);
  // Clearing the pointers makes Lead() null, which DrawBoss001 tests before it touches a member.
  std::memset(g_pieces, 0, sizeof g_pieces);
  g_mouth = g_box = nullptr;
}

EnemyMember* AddBoss001Part(EnemyGroup* group) { return AddBossPart(group); }

int SpawnBoss001(EnemyGroup* g) {
  const float x0 = CameraEyeX() + 210.0f;
  for (int i = 0; i < kBoss001Pieces; ++i) {
    EnemyMember* m = AddBoss001Part(g);
    m->x = x0;
    m->y = kRest + kRise[i];
    // State 1 marks a piece as still falling; EnterBoss001 skips the others and clears the mark on
    // landing.
    m->state = 1;
    m->speed = 1.0f;
    PartAlpha(*m) = 1.0f;
    g_pieces[i] = m;
  }
  g_mouth = AddBoss001Part(g);
  g_mouth->x = x0;
  g_mouth->y = kRest;
  g_mouth->hitPoints = kBoss001MouthHitPoints;
  g_mouth->speed = 0.5f;
  PartAlpha(*g_mouth) = 1.0f;
  if (Boss001Assets.motionCount > 0 && Boss001Assets.players[0] != nullptr) {
    // The mouth gets its own copy of the player, so pausing and rewinding it leaves the one kept
    // in the assets as it was.
    auto* copy = static_cast<MotionPlayer*>(MyMalloc(sizeof(MotionPlayer)));
    std::memcpy(copy, Boss001Assets.players[0], sizeof(MotionPlayer));
    copy->flags |= kMotionPaused;
    g_mouth->motions[0] = copy;
    g_mouth->motionSlots[0] = Boss001Assets.motionSlots[0];
  }
  g_box = AddBoss001Part(g);
  PartAlpha(*g_box) = 1.0f;
  Boss001 = Boss001State{};
  Boss001.swing.yaw = ShakeStart();
  Boss001.swingGate = 1;
  Boss001.driftStep = 273;
  Boss001.driftAmplitude = 0.25f;
  return 0;
}

int MoveBoss001(EnemyGroup* g) {
  EnemyMember* lead = Lead();
  if (BossPhase == 0 || BossPhase == 1) {
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
      // The drift offset added on the last move is taken out here and the new one is added at the
      // end, so the drift swings about the base position and does not pile up.
      m->x += CameraMoveX() + lead->velocityX - Boss001.drift;
      m->y += lead->velocityY;
      if (BossPhase == 1 && m->y > 382.0f) {
        // Past either limit the member is put back 1 inside it and its angle is pushed on by 819.
        // Of these angles only the lead's feeds Bob.
        m->y = 381.0f;
        m->angle = (m->angle + 819) & 0xffff;
      } else if (BossPhase == 1 && m->y < 130.0f) {
        m->y = 131.0f;
        m->angle = (m->angle + 819) & 0xffff;
      }
    }
  }
  if (!DispatchBossPhase(g, kPhases)) return 0;
  // The box takes the lead's position before the drift loop below, which then shifts both by the
  // same amount.
  g_box->x = lead->x;
  g_box->y = lead->y;
  g_box->z = lead->z;
  if (PauseState == 0) {
    ++lead->frame;
    if (BossPhase == 0 || BossPhase == 1)
      for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->x += Boss001.drift;
  }
  return 0;
}

int EnterBoss001(EnemyGroup*) {
  bool moved = false;
  // The piece with the highest start, 1450 above rest, needs 290 calls at 5 a call. Landing still
  // counts as movement, so the fight begins on the call after the last landing.
  for (EnemyMember* m : g_pieces) {
    if (m->state != 1) continue;
    m->y -= kFallSpeed;
    if (m->y <= kRest) {
      m->y = kRest;
      m->state = 0;
    }
    moved = true;
  }
  if (moved) return 0;
  EnemyMember* lead = Lead();
  lead->hitShape = 60;
  g_mouth->hitShape = 61;
  g_box->hitShape = 62;
  lead->tick = 0;
  if (MotionPlayer* p = MouthMotion()) p->frame = 0.0f;
  // MoveBoss001 adds one after this returns, unless paused, so FightBoss001 sees frame 0 on its
  // first call and does its set-up there.
  lead->frame = -1;
  return 1;
}

int FightBoss001(EnemyGroup* g) {
  EnemyMember* lead = Lead();
  if (lead->frame == 0) {
    lead->tick = 0;
    if (MotionPlayer* p = MouthMotion()) p->frame = 0.0f;
    SetMouthPaused(true);
  }
  Bob(lead);
  Drift(lead);
  // Must be read before MouthCycle, which zeroes the tick at 348; read afterwards, the last open
  // frame would count as closed and block shots.
  const bool open = MouthOpen(lead->tick);
  MouthCycle(lead);
  Hits(lead, open);
  if (g_mouth->hitPoints <= 0) {
    KillBoss(lead, g->kind);
    lead->hitShape = g_mouth->hitShape = g_box->hitShape = 0;
    return 2;
  }
  g_mouth->damageLook = MouthLook(g_mouth->hitPoints);
  Shake(lead);
  ++lead->tick;
  return 1;
}

namespace {

void BreakUp001(EnemyGroup*) {
  Boss001State& s = Boss001;
  // One piece comes loose every fifth frame. Once LoosenNextPiece finds none left, the pieces are
  // thrown together with their loose objects and the break-up step ends.
  if (Lead()->frame % 5 != 0 || LoosenNextPiece(g_pieces, kBoss001Pieces)) return;
  ThrowPieces(g_pieces, &Boss001Assets.objects[kBoss001Loose], kBoss001Pieces, s.floorOffsets);
  EndBossBreakUp(&s.defeat);
}

// Every member falls; the mouth, which has no piece of its own, with floor offset 0.
bool Fall001(EnemyGroup* g) {
  BossFallRule rule;
  rule.coinRow = 0;
  rule.coinKind = g->kind;
  // Counted afresh on each call, so the fall lasts until the mouth and the box are gone as well as
  // the pieces.
  int gone = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    const float offset = m == g_mouth ? 0.0f : Boss001.floorOffsets[ClampRow(PartPieceIndex(*m), kBoss001Pieces)];
    gone += FallBossPiece(m, offset, rule);
  }
  return gone >= g->memberCount;
}

const BossDefeatSteps kDefeat = {true, BreakUp001, Fall001, 0};

}  // namespace

int DefeatBoss001(EnemyGroup* g) { return RunBossDefeat(g, &Boss001.defeat, kDefeat); }

// ---- draw --------------------------------------------------------------------------------------

namespace {

void PutPiecesAtLead(int yaw) {
  EnemyMember* lead = Lead();
  nlMatPush(nullptr);
  // The core and the joined pieces share the lead's position, so the yaw turns them as one body;
  // the other pieces' own coordinates play no part here.
  nlMatTranslate(lead->x, lead->y, lead->z);
  nlMatRotY(yaw);
  PutBossObject(Boss001Assets.objects[kBoss001CoreA]);
  for (int i = 0; i < kBoss001Pieces; ++i) PutBossObject(Boss001Assets.objects[kBoss001Joined + i]);
  nlMatPop(1);
}

// The jaws: the third and fourth nodes in child-then-sibling walk order.
void SetJaws(HierarchyNode* root, int frame) {
  HierarchyNode* order[4] = {};
  int n = 0;
  HierarchyNode* stack[kHierarchyMaxNodes];
  int top = 0;
  stack[top++] = root;
  // The sibling is pushed before the child so that the child is popped first. The walk stops at
  // four nodes, and in a smaller tree the missing entries stay null and are skipped below.
  while (top > 0 && n < 4) {
    HierarchyNode* node = stack[--top];
    order[n++] = node;
    if (node->sibling && top < kHierarchyMaxNodes) stack[top++] = node->sibling.get();
    if (node->child && top < kHierarchyMaxNodes) stack[top++] = node->child.get();
  }
  const int f = frame < 0 ? 0 : frame > 30 ? 30 : frame;
  // The opening is a triangle over frames 0 to 30 with its peak at 15: there m is 15 and the jaws
  // stand at 17.1368 and -8.8632, 13 to either side of 4.1368. At 0 and 30 both are at 4.1368.
  const float m = float(f <= 15 ? f : 30 - f);
  const float jaw[2] = {4.1368f + 13.0f / 15.0f * m, 4.1368f - 13.0f / 15.0f * m};
  for (int k = 0; k < 2; ++k) {
    HierarchyNode* node = order[2 + k];
    if (node == nullptr) continue;
    node->rest[0] = 54.5773f;
    node->rest[1] = jaw[k];
    node->rest[2] = -11.6989f;
  }
}

void DrawMouth(int look, int yaw) {
  HierarchyNode* h = Boss001Assets.hierarchies[kMouthHierarchy[ClampRow(look, 8)]];
  MotionPlayer* p = MouthMotion();
  if (h == nullptr || p == nullptr) return;
  EnemyMember* lead = Lead();
  nlMatPush(nullptr);
  nlMatTranslate(lead->x, lead->y, lead->z);
  nlMatRotY(yaw);
  SetJaws(h, static_cast<int>(p->frame));
  AnimateHierarchy(p, h);
  DrawHierarchy(h);
  nlMatPop(1);
}

}  // namespace

int DrawBoss001(EnemyGroup*) {
  if (Lead() == nullptr) return 0;
  const int yaw = Boss001.swing.yaw.current;
  if (BossInGallery() || BossPhase == 1) {
    PutPiecesAtLead(yaw);
    DrawMouth(g_mouth->damageLook, yaw);
    return 0;
  }
  if (BossPhase == 0) {
    for (int i = 0; i < kBoss001Pieces; ++i) PutBossObjectAtMember(g_pieces[i], Boss001Assets.objects[kBoss001Loose + i], 1.0f);
    return 0;
  }
  if (BossPhase != 2) return 0;
  for (int i = 0; i < kBoss001Pieces; ++i) {
    EnemyMember* m = g_pieces[i];
    // A loosened piece has a nonzero state and changes from its joined object to its loose one.
    // The mouth stays, in its last look, until piece 19 comes loose.
    const int set = m->state == 0 ? kBoss001Joined : kBoss001Loose;
    PutBossObjectAtMember(m, Boss001Assets.objects[set + i], PartAlpha(*m));
  }
  if (g_pieces[kBoss001Pieces - 1]->state == 0) DrawMouth(7, 0);
  // While the pieces come loose the core flickers, alternating two objects by the parity of the
  // lead's frame counter.
  if (BossDefeatStep == 0)
    PutBossObjectAtMember(Lead(), Boss001Assets.objects[(Lead()->frame & 1) == 0 ? kBoss001CoreA : kBoss001CoreB], 1.0f);
  return 0;
}


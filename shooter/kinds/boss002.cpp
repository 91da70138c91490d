/*
 * Runs a boss whose core carries a figure and two rings of parts that turn in opposite directions.
 * The order of the member list is the layout: pieces, core, inner ring, outer ring. Inner parts
 * block shots, while outer parts lose hit points and are freed, and the fight ends once the last
 * member is an inner part. The rings are placed anew around the core on each orbit call, so its
 * movement carries them. Spawn has to keep the order, because the inner ring is found by counting
 * from the front and the outer ring by walking from the back.
 */
#include "shooter/kinds/boss002.h"

#include <cstring>

#include "platform/core/crt.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/shots.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

BossKindAssets Boss002Assets;
Boss002State Boss002;

namespace {

constexpr float kRest = 222.0f;
constexpr int kCoreShape = 63;
constexpr int kBurstShot = 19;
constexpr int kBurstSe = 4;
constexpr int kSwingYaw = 1820;
constexpr int kLegs = 11;
// Draw classes of the members.
constexpr int kClassNone = -1, kClassPiece = 0, kClassInner = 1;

EnemyMember* g_core;
EnemyMember* g_pieces[kBoss002Pieces];

int32_t& DrawClass(EnemyMember& m) { return m.work; }
// The orbit radius lives in accelX, so anything that writes accelX on a ring member moves it to
// another orbit.
float& Radius(EnemyMember& m) { return m.accelX; }

StepRecord SwingStart() { return {0, kSwingYaw, HalfSecondStep(65536)}; }
// Once the counter has reached 3900 the figure shakes without end.
void SwingArrived(BossSwing* s) {
  // Going back to 0 after ten legs leaves out the eleventh, the full turn, so only the short
  // swings repeat.
  if (g_core->frame >= 3900 && s->legsDone == 10) s->legsDone = 0;
}
void SwingNext(BossSwing* s) { NextShakeLeg(s, kSwingYaw, -65536); }  // the last leg: one turn
const BossSwingRule kSwing = {kLegs, SwingStart, SwingArrived, SwingNext};

EnemyMember* FirstInner(const EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  // Steps over the pieces and the core, which SpawnBoss002 adds first. The result is null when the
  // list is shorter than that.
  for (int i = 0; i < kBoss002Pieces + 1 && m != nullptr; ++i) m = m->next;
  return m;
}

void Place(EnemyMember* m) {
  // Position is worked out from core, radius and angle alone, so whatever MoveBossPart did to a
  // ring member's x and y is overwritten.
  m->x = g_core->x + Radius(*m) * nlCos(m->angle);
  m->y = g_core->y + Radius(*m) * nlSin(m->angle);
}

int OuterLook(int hp) {
  // A fresh part has 10 hit points and shows look 0; at 2 or fewer it shows look 4.
  if (hp >= 9) return 0;
  if (hp >= 7) return 1;
  if (hp >= 5) return 2;
  if (hp >= 3) return 3;
  return 4;
}

void Swing() {
  Boss002State& s = Boss002;
  if (!BossShakePlay() || s.swingGate != 0) return;
  if (RunBossSwing(&s.swing, kSwing)) s.swingGate = 1;
}

void Burst() {
  const int32_t F = FrameRate;
  int32_t& t = g_core->timer;
  // At 60 frames a second the window is t = 300 to 336: a shot call on each of 37 frames, with the
  // sound at 300, 312 and 324. Multiplying before dividing keeps the tenths of a second exact. The
  // reset at the end, followed by the increment, makes later cycles 336 frames long.
  if (t >= 5 * F && t <= F * 56 / 10) {
    if (t == 5 * F || t == F * 52 / 10 || t == F * 54 / 10) PlayBossSe(kBurstSe);
    SpawnShot(g_core, kBurstShot);
    if (t >= F * 56 / 10) t = 0;
  }
  // At 60 frames a second this starts the swing 51 frames before the burst; Swing closes the gate
  // again when the legs are done.
  if (t == 249) Boss002.swingGate = 0;
  ++t;
}

const BossPhaseRoutines kPhases = {EnterBoss002, FightBoss002, DefeatBoss002};

}  // namespace

void LoadBoss002() { LoadBossKind(kBoss002Kind, &Boss002Assets); }

void UnloadBoss002() {
  UnloadBossKind(&Boss002Assets);
  g_core = nullptr;
  for (EnemyMember*& m : g_pieces) m = nullptr;
}

EnemyMember* AddBoss002Part(EnemyGroup* group) { return AddBossPart(group); }

int SpawnBoss002(EnemyGroup* g) {
  const float x0 = CameraEyeX() + 210.0f;
  for (int i = 0; i < kBoss002Pieces; ++i) {
    EnemyMember* m = AddBoss002Part(g);
    m->x = x0;
    m->y = kRest;
    m->hitShape = -1;
    PartPieceIndex(*m) = i;
    DrawClass(*m) = kClassPiece;
    PartAlpha(*m) = 1.0f;
    g_pieces[i] = m;
  }
  g_core = AddBoss002Part(g);
  g_core->x = x0;
  g_core->y = -98.0f;
  g_core->hitPoints = 10;
  g_core->speed = 0.5f;
  DrawClass(*g_core) = kClassNone;
  PartAlpha(*g_core) = 1.0f;
  for (int k = 0; k < kBoss002RingParts; ++k) {
    EnemyMember* m = AddBoss002Part(g);
    m->z = 15.0f;
    // 8192 is an eighth of a turn, which spaces the parts evenly. The large radius keeps them far
    // out until EnterBoss002 draws them in.
    m->angle = 8192 * (k + 1);
    Radius(*m) = 800.0f;
    DrawClass(*m) = kClassInner;
    PartAlpha(*m) = 1.0f;
  }
  for (int k = 0; k < kBoss002RingParts; ++k) {
    EnemyMember* m = AddBoss002Part(g);
    m->z = 52.0f;
    m->angle = 8192 * (k + 1);
    Radius(*m) = 1410.0f;
    m->hitPoints = 10;
    DrawClass(*m) = kClassNone;
    PartAlpha(*m) = 1.0f;
  }
  // Gives the rings coordinates before the first draw. It has to follow the setting of g_core and
  // of the angles and radii that Place reads.
  OrbitBoss002PartA(g);
  OrbitBoss002PartB(g);
  Boss002 = Boss002State{};
  Boss002.swing.yaw = SwingStart();
  Boss002.swingGate = 1;
  StartSecondTimer();
  return 0;
}

void OrbitBoss002PartA(EnemyGroup* g) {
  EnemyMember* m = FirstInner(g);
  for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next) {
    // 256 a call makes a full turn in 256 calls; the outer ring goes the other way at 1365 a call,
    // a turn in about 48.
    m->angle = (m->angle + 256) & 0xffff;
    Place(m);
    const int hit = HitEnemy(m);
    if (hit >= 2) PlayBossSe(kBossBlockedSe);
    else if (hit == 1) AnswerShipContact();
  }
}

void OrbitBoss002PartB(EnemyGroup* g) {
  bool struck = false;
  EnemyMember* m = g->lastMember;
  // Walking from the back meets the outer parts first. Once some have been freed, the inner shape
  // ends the walk; before the entrance has given the inner parts that shape, the count alone does.
  for (int k = 0; k < kBoss002RingParts && m != nullptr && m->hitShape != kBoss002InnerShape; ++k) {
    // Saved first because m may be freed below, after which its links can no longer be read.
    EnemyMember* prev = m->prev;
    m->angle = (m->angle - 1365) & 0xffff;
    Place(m);
    const int hit = HitEnemy(m);
    // Only one outer part takes shot damage in a call. Shots that strike further parts in the same
    // call cost them nothing and make no sound.
    if (hit >= 2 && !struck) {
      struck = true;
      m->hitPoints -= BossShotDamage(hit);
      PlayBossSe(kBossHitSe);
    } else if (hit == 1) {
      AnswerShipContact();
    }
    if (m->hitPoints <= 0) {
      FreeEnemyMember(g, m);
      PlayBossSe(kBossBreakSe);
    } else {
      m->damageLook = OuterLook(m->hitPoints);
    }
    m = prev;
  }
}

bool TestBoss002LastShape(const EnemyGroup* g) {
  // Destroyed outer parts leave the list, so an inner part at the end means the outer ring is
  // empty. This holds only after the entrance has set the inner shape.
  return g->lastMember != nullptr && g->lastMember->hitShape == kBoss002InnerShape;
}

int MoveBoss002(EnemyGroup* g) {
  if (BossPhase == 0 || BossPhase == 1)
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) MoveBossPart(m);
  EnemyMember* core = g_core;
  if (!DispatchBossPhase(g, kPhases)) return 0;
  ++core->frame;
  return 0;
}

int EnterBoss002(EnemyGroup* g) {
  Boss002State& s = Boss002;
  // The entrance waits for the timer that SpawnBoss002 started.
  if (TickSecondTimer() == 0) return 0;
  if (s.shapesSet == 0) {
    g_core->hitShape = kCoreShape;
    s.shapesSet = 1;
  }
  if (HitEnemy(g_core) >= 2) PlayBossSe(kBossBlockedSe);
  // By these steps alone the core rises from -98 to 222 in 160 calls at 2 a call, then the inner
  // ring closes from 800 to 80 in 72 calls, then the outer ring from 1410 to 60 in 90.
  if (s.entranceStep == 0) {
    g_core->y += 2.0f;
    if (g_core->y >= kRest) {
      g_core->y = kRest;
      s.entranceStep = 1;
    }
  } else if (s.entranceStep == 1) {
    EnemyMember* m = FirstInner(g);
    for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next) {
      Radius(*m) -= 10.0f;
      if (Radius(*m) <= 80.0f) {
        Radius(*m) = 80.0f;
        m->hitShape = kBoss002InnerShape;
        s.entranceStep = 2;
      }
    }
  } else {
    int arrived = 0;
    EnemyMember* m = g->lastMember;
    for (int k = 0; k < kBoss002RingParts && m != nullptr && m->hitShape != kBoss002InnerShape; ++k, m = m->prev) {
      Radius(*m) -= 15.0f;
      if (Radius(*m) <= 60.0f) {
        Radius(*m) = 60.0f;
        m->hitShape = kBoss002OuterShape;
        ++arrived;
      }
    }
    // The outer radii start equal and shrink together, so the parts arrive in the same call and
    // one count is enough.
    if (arrived == kBoss002RingParts) {
      s.entranceStep = 0;
      // Burst first fires at five seconds on this timer, so starting at four leaves one second of
      // fight before it.
      g_core->timer = 4 * FrameRate;
      return 1;
    }
  }
  OrbitBoss002PartA(g);
  OrbitBoss002PartB(g);
  return 0;
}

int FightBoss002(EnemyGroup* g) {
  OrbitBoss002PartA(g);
  OrbitBoss002PartB(g);
  // EnterBoss002 does not reset frame, so the time spent on the entrance counts towards this
  // minute. Afterwards the bursts stop and the core goes for the player.
  if (g_core->frame < 60 * FrameRate) {
    Burst();
  } else {
    if (g_core->frame % 10 == 0) g_core->speed += 0.001f;
    AimAtPlayer(g_core);
    // After the cap MoveBoss002 adds one, so later calls begin at 5101, no multiple of ten, and
    // the speed stops growing. At 60 frames a second it gains 0.001 at 3600, 3610 and so on to
    // 5100, 151 times, which takes it from 0.5 to about 0.651.
    if (g_core->frame > 5100) g_core->frame = 5100;
    Boss002.swingGate = 0;
  }
  Swing();
  // Tested after the orbit calls, so losing the last outer part ends the fight in the same call.
  if (!TestBoss002LastShape(g)) return 1;
  KillBoss(g_core, g->kind);
  ClearBossShapes(g);
  EnemyMember* m = g->firstMember;
  // During the fight the figure is drawn at the core and the pieces' own positions do not show.
  // They are brought to the core here because the defeat draws each piece at its own member.
  for (int i = 0; i < kBoss002Pieces && m != nullptr; ++i, m = m->next) {
    m->x = g_core->x;
    m->y = g_core->y;
    m->z = g_core->z;
    PartPieceIndex(*m) = i;
  }
  return 2;
}

namespace {

void BreakUp002(EnemyGroup* g) {
  Boss002State& s = Boss002;
  ClearBossShapes(g);
  // A piece comes loose every fifth frame; the code below runs once, when none is left to loosen.
  if (g_core->frame % 5 != 0 || LoosenNextPiece(g_pieces, kBoss002Pieces)) return;
  for (EnemyMember* m : g_pieces) {
    m->x = g_core->x;
    m->y = g_core->y;
    DrawClass(*m) = kClassPiece;
  }
  ThrowPieces(g_pieces, &Boss002Assets.objects[kBoss002Loose], kBoss002Pieces, s.pieceOffsets);
  EnemyMember* piece0 = g_pieces[0];
  float icx, icy;
  ObjectCentre(Boss002Assets.objects[kBoss002Inner], &icx, &icy);
  EnemyMember* m = FirstInner(g);
  for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next) {
    // Inner parts fly off to the side of piece 0 they are on, at 3 a frame, or straight up when
    // level with it. The upward speed is 1, 2 or 3.
    m->velocityX = m->x > piece0->x ? 3.0f : m->x < piece0->x ? -3.0f : 0.0f;
    m->velocityY = 1.0f + float(ee::Rand() % 3);
    s.innerOffsets[k] = icy;
    // The index field counts within a class: it selects from innerOffsets here and from
    // pieceOffsets for the pieces, so Fall002 has to check the draw class before using it.
    PartPieceIndex(*m) = k;
    DrawClass(*m) = kClassInner;
  }
  EndBossBreakUp(&s.defeat);
}

// The pieces and the inner ring fall by their class's floor offsets; the core falls unseen and
// is not waited for.
bool Fall002(EnemyGroup* g) {
  BossFallRule rule;
  rule.coinRow = 1;
  rule.coinKind = g->kind;
  int gone = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    const int c = DrawClass(*m);
    const int i = PartPieceIndex(*m);
    // The core is the one member left with no class, so it drops no coin and falls with floor
    // offset 0.
    rule.coin = c != kClassNone;
    const float offset = c == kClassPiece ? Boss002.pieceOffsets[ClampRow(i, kBoss002Pieces)]
                         : c == kClassInner ? Boss002.innerOffsets[ClampRow(i, kBoss002RingParts)]
                                            : 0.0f;
    gone += FallBossPiece(m, offset, rule);
  }
  return gone >= g->memberCount - 1;
}

const BossDefeatSteps kDefeat = {true, BreakUp002, Fall002, 0};

}  // namespace

int DefeatBoss002(EnemyGroup* g) { return RunBossDefeat(g, &Boss002.defeat, kDefeat); }

// ---- draw --------------------------------------------------------------------------------------

namespace {

void PutFigure(const EnemyMember* at, int yaw) {
  nlMatPush(nullptr);
  nlMatTranslate(at->x, at->y, at->z);
  nlMatRotY(yaw);
  PutBossObject(Boss002Assets.objects[kBoss002Core1]);
  PutBossObject(Boss002Assets.objects[kBoss002Core2]);
  for (int i = 0; i < kBoss002Pieces; ++i) PutBossObject(Boss002Assets.objects[kBoss002Joined + i]);
  nlMatPop(1);
}

void* OuterObject(const EnemyMember* m) { return Boss002Assets.objects[kBoss002Outer + ClampRow(m->damageLook, 5)]; }

void DrawGallery(EnemyGroup* g) {
  const EnemyMember* first = g->firstMember;
  PutFigure(first, 0);
  static const float kInner[8] = {22.5f, -22.5f, -67.5f, -112.5f, 202.5f, 157.5f, 112.5f, 67.5f};
  static const float kOuter[8] = {45, 0, -45, -90, -135, 180, 135, 90};
  // The gallery sets the ring parts at fixed angles around the first member, at three quarters of
  // the radii 80 and 60, and ignores their orbit positions.
  for (float a : kInner) {
    const int t = DegreesToAngle(a);
    PutBossObjectAt(first->x - 55 + 0.75f * 80 * nlCos(t), first->y + 56 + 0.75f * 80 * nlSin(t), first->z + 5,
          Boss002Assets.objects[kBoss002Inner]);
  }
  const EnemyMember* m = g->lastMember;
  for (float a : kOuter) {
    // Stops early when fewer outer parts are left than there are angles.
    if (m == nullptr || m->hitShape == kBoss002InnerShape) break;
    const int t = DegreesToAngle(a);
    PutBossObjectAt(first->x - 55 + 0.75f * 60 * nlCos(t), first->y + 23 + 0.75f * 60 * nlSin(t), first->z + 38, OuterObject(m));
    m = m->prev;
  }
}

}  // namespace

int DrawBoss002(EnemyGroup* g) {
  if (g_core == nullptr) return 0;
  if (BossInGallery()) {
    DrawGallery(g);
    return 0;
  }
  if (BossPhase == 0 || BossPhase == 1) {
    PutFigure(g_core, Boss002.swing.yaw.current);
    EnemyMember* m = FirstInner(g);
    // Ring parts are drawn at their own coordinates and do not take the figure's yaw.
    for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next)
      PutBossObjectAt(m->x, m->y, m->z, Boss002Assets.objects[kBoss002Inner]);
    m = g->lastMember;
    for (int k = 0; k < kBoss002RingParts && m != nullptr && m->hitShape != kBoss002InnerShape; ++k, m = m->prev)
      PutBossObjectAt(m->x, m->y, m->z, OuterObject(m));
    return 0;
  }
  // From defeat step 2 on nothing is drawn.
  if (BossPhase != 2 || BossDefeatStep > 1) return 0;
  int i = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next, ++i) {
    if (DrawClass(*m) == kClassPiece) {
      const int p = ClampRow(PartPieceIndex(*m), kBoss002Pieces);
      PutBossObjectAt(m->x, m->y, m->z, Boss002Assets.objects[(m->state == 0 ? kBoss002Joined : kBoss002Loose) + p], PartAlpha(*m));
    } else if (DrawClass(*m) == kClassInner) {
      PutBossObjectAt(m->x, m->y, m->z, Boss002Assets.objects[kBoss002Inner], PartAlpha(*m));
    }
  }
  if (BossDefeatStep == 0) {
    const EnemyMember* p0 = g->firstMember;
    // The core is shown at the first piece, alternating two objects by the parity of frame, and
    // only while pieces are still coming loose.
    PutBossObjectAt(p0->x, p0->y, p0->z, Boss002Assets.objects[(g_core->frame & 1) == 0 ? kBoss002Core1 : kBoss002Core2]);
  }
  return 0;
}


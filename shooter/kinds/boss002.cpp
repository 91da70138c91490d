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

int32_t& DrawClass(EnemyMember& m) { return m.work; }
float& Radius(EnemyMember& m) { return m.accelX; }

int SwingStep() { return static_cast<int>(65536.0f / (float(FrameRate) * 0.5f)); }

EnemyMember* FirstInner(const EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  for (int i = 0; i < kBoss002Pieces + 1 && m != nullptr; ++i) m = m->next;
  return m;
}

void Place(EnemyMember* m) {
  m->x = g_core->x + Radius(*m) * nlCos(m->angle);
  m->y = g_core->y + Radius(*m) * nlSin(m->angle);
}

int OuterLook(int hp) {
  if (hp >= 9) return 0;
  if (hp >= 7) return 1;
  if (hp >= 5) return 2;
  if (hp >= 3) return 3;
  return 4;
}

void Swing() {
  Boss002State& s = Boss002;
  if (!BossShakePlay() || s.swingGate != 0) return;
  switch (s.swingState) {
    case 0:
      s.legsDone = 0;
      s.swing = {0, kSwingYaw, SwingStep()};
      s.swingState = 1;
      break;
    case 1:
      if (StepValueToTarget(&s.swing) != 0) {
        s.swingState = 2;
        ++s.legsDone;
        if (g_core->frame >= 3900 && s.legsDone == 10) s.legsDone = 0;
      }
      break;
    case 2:
      if (s.legsDone == kLegs) {
        s.swingState = 0;
        s.swingGate = 1;
        break;
      }
      if (s.legsDone < 10) {
        s.swing.target = s.legsDone % 2 == 0 ? kSwingYaw : -kSwingYaw;
        s.swing.step = -s.swing.step;
      } else {
        s.swing.target = -65536;  // the last leg turns the figure once round
      }
      s.swingState = 1;
      break;
    default:
      break;
  }
}

void Burst() {
  const int32_t F = FrameRate;
  int32_t& t = g_core->timer;
  if (t >= 5 * F && t <= F * 56 / 10) {
    if (t == 5 * F || t == F * 52 / 10 || t == F * 54 / 10) PlayBossSe(kBurstSe);
    SpawnShot(g_core, kBurstShot);
    if (t >= F * 56 / 10) t = 0;
  }
  if (t == 249) Boss002.swingGate = 0;
  ++t;
}

const BossPhaseRoutines kPhases = {EnterBoss002, FightBoss002, DefeatBoss002};

}  // namespace

void LoadBoss002() { LoadBossKind(kBoss002Kind, &Boss002Assets); }

void UnloadBoss002() {
  UnloadBossKind(&Boss002Assets);
  g_core = nullptr;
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
  OrbitBoss002PartA(g);
  OrbitBoss002PartB(g);
  Boss002 = Boss002State{};
  Boss002.swing = {0, kSwingYaw, SwingStep()};
  Boss002.swingGate = 1;
  StartSecondTimer();
  return 0;
}

void OrbitBoss002PartA(EnemyGroup* g) {
  EnemyMember* m = FirstInner(g);
  for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next) {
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
  for (int k = 0; k < kBoss002RingParts && m != nullptr && m->hitShape != kBoss002InnerShape; ++k) {
    EnemyMember* prev = m->prev;
    m->angle = (m->angle - 1365) & 0xffff;
    Place(m);
    const int hit = HitEnemy(m);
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
  if (TickSecondTimer() == 0) return 0;
  if (s.shapesSet == 0) {
    g_core->hitShape = kCoreShape;
    s.shapesSet = 1;
  }
  if (HitEnemy(g_core) >= 2) PlayBossSe(kBossBlockedSe);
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
    if (arrived == kBoss002RingParts) {
      s.entranceStep = 0;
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
  if (g_core->frame < 60 * FrameRate) {
    Burst();
  } else {
    if (g_core->frame % 10 == 0) g_core->speed += 0.001f;
    AimAtPlayer(g_core);
    if (g_core->frame > 5100) g_core->frame = 5100;
    Boss002.swingGate = 0;
  }
  Swing();
  if (!TestBoss002LastShape(g)) return 1;
  KillBoss(g_core, g->kind);
  ClearBossShapes(g);
  EnemyMember* m = g->firstMember;
  for (int i = 0; i < kBoss002Pieces && m != nullptr; ++i, m = m->next) {
    m->x = g_core->x;
    m->y = g_core->y;
    m->z = g_core->z;
    PartPieceIndex(*m) = i;
  }
  return 2;
}

int DefeatBoss002(EnemyGroup* g) {
  Boss002State& s = Boss002;
  if (NormalBossEnding()) return RunNormalBossEnding(&s.defeat, true);
  switch (BossDefeatStep) {
    case 0: {
      StartBossBreakUp(&s.defeat, kBossDefeatSe);
      ClearBossShapes(g);
      if (g_core->frame % 5 != 0) break;
      EnemyMember* m = g->firstMember;
      for (int i = 0; i < kBoss002Pieces && m != nullptr; ++i, m = m->next)
        if (m->state == 0) {
          m->state = 1;
          return 2;
        }
      EnemyMember* piece0 = g->firstMember;
      m = g->firstMember;
      for (int i = 0; i < kBoss002Pieces && m != nullptr; ++i, m = m->next) {
        float cx, cy;
        ObjectCentre(Boss002Assets.objects[kBoss002Loose + i], &cx, &cy);
        m->x = g_core->x;
        m->y = g_core->y;
        m->velocityX = cx / 30.0f;
        m->velocityY = cy / 30.0f;
        s.pieceOffsets[i] = cy;
        DrawClass(*m) = kClassPiece;
      }
      float icx, icy;
      ObjectCentre(Boss002Assets.objects[kBoss002Inner], &icx, &icy);
      m = FirstInner(g);
      for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next) {
        m->velocityX = m->x > piece0->x ? 3.0f : m->x < piece0->x ? -3.0f : 0.0f;
        m->velocityY = 1.0f + float(ee::Rand() % 3);
        s.innerOffsets[k] = icy;
        PartPieceIndex(*m) = k;
        DrawClass(*m) = kClassInner;
      }
      EndBossBreakUp(&s.defeat);
      break;
    }
    case 1: {
      StartBossFall(&s.defeat, g->firstMember, g->kind);
      BossFallRule rule;
      rule.coinRow = 1;
      rule.coinKind = g->kind;
      int gone = 0;
      for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
        const int c = DrawClass(*m);
        const int i = PartPieceIndex(*m);
        rule.coin = c != kClassNone;
        const float offset = c == kClassPiece ? s.pieceOffsets[ClampRow(i, kBoss002Pieces)]
                             : c == kClassInner ? s.innerOffsets[ClampRow(i, kBoss002RingParts)]
                                                : 0.0f;
        gone += FallBossPiece(m, offset, rule);
      }
      if (gone >= g->memberCount - 1) BossDefeatStep = 2;
      break;
    }
    case 2:
      return RunBossClosingCount(&s.defeat);
    default:
      break;
  }
  return 2;
}

// ---- draw --------------------------------------------------------------------------------------

namespace {

void PutAt(float x, float y, float z, void* object, float alpha = 1.0f) {
  nlMatPush(nullptr);
  nlMatTranslate(x, y, z);
  PutBossObject(object, alpha);
  nlMatPop(1);
}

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
  for (float a : kInner) {
    const int t = DegreesToAngle(a);
    PutAt(first->x - 55 + 0.75f * 80 * nlCos(t), first->y + 56 + 0.75f * 80 * nlSin(t), first->z + 5,
          Boss002Assets.objects[kBoss002Inner]);
  }
  const EnemyMember* m = g->lastMember;
  for (float a : kOuter) {
    if (m == nullptr || m->hitShape == kBoss002InnerShape) break;
    const int t = DegreesToAngle(a);
    PutAt(first->x - 55 + 0.75f * 60 * nlCos(t), first->y + 23 + 0.75f * 60 * nlSin(t), first->z + 38, OuterObject(m));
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
    PutFigure(g_core, Boss002.swing.current);
    EnemyMember* m = FirstInner(g);
    for (int k = 0; k < kBoss002RingParts && m != nullptr; ++k, m = m->next)
      PutAt(m->x, m->y, m->z, Boss002Assets.objects[kBoss002Inner]);
    m = g->lastMember;
    for (int k = 0; k < kBoss002RingParts && m != nullptr && m->hitShape != kBoss002InnerShape; ++k, m = m->prev)
      PutAt(m->x, m->y, m->z, OuterObject(m));
    return 0;
  }
  if (BossPhase != 2 || BossDefeatStep > 1) return 0;
  int i = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next, ++i) {
    if (DrawClass(*m) == kClassPiece) {
      const int p = ClampRow(PartPieceIndex(*m), kBoss002Pieces);
      PutAt(m->x, m->y, m->z, Boss002Assets.objects[(m->state == 0 ? kBoss002Joined : kBoss002Loose) + p], PartAlpha(*m));
    } else if (DrawClass(*m) == kClassInner) {
      PutAt(m->x, m->y, m->z, Boss002Assets.objects[kBoss002Inner], PartAlpha(*m));
    }
  }
  if (BossDefeatStep == 0) {
    const EnemyMember* p0 = g->firstMember;
    PutAt(p0->x, p0->y, p0->z, Boss002Assets.objects[(g_core->frame & 1) == 0 ? kBoss002Core1 : kBoss002Core2]);
  }
  return 0;
}

void* Boss002ClearObject(int row) {
  if (row < 0 || row >= kBoss002ClearCount) return nullptr;
  return Boss002Assets.objects[kBoss002ClearObjects + row];
}

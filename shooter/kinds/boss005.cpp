/*
 * Runs a boss made of one body in 22 pieces and a tree of nodes placed around piece 0. Each
 * movement frame turns the node positions into offsets from piece 0, moves the body and sways the
 * nodes; the entrance or fight routine then turns the offsets back before it tests hits, so the
 * two conversions must stay paired. The broken set, worked out once a fight frame, decides which
 * level can be hurt and how the body drifts. Spawning fills the piece, node and walk tables that
 * the rest relies on. The defeat works on the body pieces alone.
 */
#include "shooter/kinds/boss005.h"

#include "platform/core/crt.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

BossKindAssets Boss005Assets;
Boss005State Boss005;

namespace {

constexpr float kRest = 222.0f;
// Angles here have 65536 to the full turn, so 1820 is about 10 degrees.
constexpr int kShakeYaw = 1820;
constexpr int kLegs = 11;
constexpr int kTipShape = 71;
// By level (tips, twigs, branches, root).
constexpr int kLevelShape[4] = {71, 72, 73, 74};
constexpr float kAmplitude[4] = {8.4f, 18.0f, 43.2f, 54.0f};
constexpr int kHitPoints[4] = {2, 4, 16, 32};
constexpr int kFirstFire[4] = {20, 15, 10, 0};
constexpr int kShotKind[4] = {23, 24, 25, 26};
constexpr int kFireBase[4] = {60, 50, 30, 5};
constexpr int kFireSpread[4] = {10, 10, 10, 20};
// Offsets from piece 0, so the negative columns put the outer levels to the left of the body.
constexpr float kLevelX[4] = {-225, -162, -96, 0};
// Nodes of each level: first index and count.
constexpr int kLevelFirst[4] = {7, 3, 1, 0};
constexpr int kLevelCount[4] = {8, 4, 2, 1};
constexpr float kRestY[kBoss005Nodes] = {0,   100, -100, 148, 45, -45, -148, 176,
                                         118, 76,  20,   -20, -76, -118, -176};

EnemyMember* g_pieces[kBoss005Pieces];
EnemyMember* g_nodes[kBoss005Nodes];
int g_walk[kBoss005Nodes];  // node numbers in child-first walk order

// The object a piece falls with: its loose look, or pieces 20 and 21 themselves.
int LooseObject(int i) { return i < 20 ? kBoss005Loose + i : i == 20 ? kBoss005Piece20 : kBoss005Piece21; }
int LevelOf(int n) { return n == 0 ? 3 : n <= 2 ? 2 : n <= 6 ? 1 : 0; }
EnemyMember* P0() { return g_pieces[0]; }
// These accessors give general member words their meaning for a node. They return references, so
// assigning through them writes the member itself.
float& RestX(EnemyMember& m) { return m.centreX; }
float& RestY(EnemyMember& m) { return m.centreY; }
float& Amplitude(EnemyMember& m) { return m.accelX; }
int32_t& SwayAngle(EnemyMember& m) { return m.roll; }
int32_t& NodeIndex(EnemyMember& m) { return m.work3; }
int32_t& FirstChild(EnemyMember& m) { return m.lead[0]; }   // node number, -1 none
int32_t& NextSibling(EnemyMember& m) { return m.lead[1]; }
int32_t& Parent(EnemyMember& m) { return m.lead[2]; }
// Links use -1 for none; a number out of range gives null, which is what ends the sibling loop in
// HasBoss005LivePart.
EnemyMember* NodeAt(int32_t n) { return n >= 0 && n < kBoss005Nodes ? g_nodes[n] : nullptr; }

StepRecord ShakeStart() { return {0, kShakeYaw, HalfSecondStep(65536)}; }
void ShakeNext(BossSwing* s) { NextShakeLeg(s, kShakeYaw, 0); }
const BossSwingRule kShake = {kLegs, ShakeStart, nullptr, ShakeNext};
int32_t NewWait() { return 3 * FrameRate + ee::Rand() % 500; }

// Writes a node before its children and finishes its subtree before the next sibling: 0, 1, 3, 7,
// 8, 4, 9, 10, 2, 5, 11, 12, 6, 13, 14. Shake slots are matched to nodes by their place in this
// order.
void Walk(int n, int* at) {
  for (int s = n; s >= 0; s = NextSibling(*g_nodes[s])) {
    g_walk[(*at)++] = s;
    if (FirstChild(*g_nodes[s]) >= 0) Walk(FirstChild(*g_nodes[s]), at);
  }
}

// Takes piece 0's position off the nodes when true and adds it back when false. The body moves
// between the two calls, which is what carries the nodes along; a missing call would leave them
// wrong by the whole body position.
void Relative(bool toP0) {
  const float sx = toP0 ? -P0()->x : P0()->x, sy = toP0 ? -P0()->y : P0()->y;
  for (EnemyMember* m : g_nodes) {
    m->x += sx;
    m->y += sy;
  }
}

// Picks the damage look from the hit points left. A root with 20 points misses the bands 29, 25
// and 21 and meets 17, so it gets look 3. Close to destruction the root and the branches keep the
// look they have.
int Look(int level, int hp, int current) {
  switch (level) {
    case 3: {
      if (hp < 5) return current;
      const int bands[6] = {29, 25, 21, 17, 13, 9};
      for (int i = 0; i < 6; ++i)
        if (hp >= bands[i]) return i;
      return 6;
    }
    case 2: {
      if (hp < 3) return current;
      const int bands[6] = {15, 13, 11, 9, 7, 5};
      for (int i = 0; i < 6; ++i)
        if (hp >= bands[i]) return i;
      return 6;
    }
    case 1: return hp >= 4 ? 0 : hp == 3 ? 1 : hp == 2 ? 2 : 3;
    default: return hp >= 2 ? 0 : 1;
  }
}

float ScreenX(const EnemyMember* m) {
  const float p[3] = {m->x, m->y, m->z};
  float out[2];
  nlViewProject(p, out);
  return out[0];
}

void Burst(EnemyMember* m, int effect) {
  const float p[3] = {m->x, m->y, m->z};
  AddEffect(p, effect);
}

// A wait of zero means the swing is running; when it reports its end, a new wait is drawn. The
// late chase uses this, setting the waits to zero to start the shakes at once.
void Shakes() {
  for (Boss005Shake& s : Boss005.shakes) {
    if (s.wait != 0) {
      --s.wait;
      continue;
    }
    if (RunBossSwing(&s.swing, kShake)) s.wait = NewWait();
  }
}

// One node's frame of the fight; true when the root has just been destroyed.
bool FightNode(int n, int target, bool minute) {
  EnemyMember* m = g_nodes[n];
  const int level = LevelOf(n);
  const bool isTarget = minute || level == target;
  const int hit = HitEnemy(m);
  if (hit >= 2 && isTarget) {
    m->hitPoints -= BossShotDamage(hit);
    if (level == 3 || m->hitPoints > 0) PlayBossSe(kBossHitSe);
    if (m->hitPoints <= 0) {
      Burst(m, level == 3 ? kBossKillEffect : kBossBurstEffect);
      if (level != 3) PlayBossSe(kBossBreakSe);
      m->hitShape = 0;
    }
  } else if (hit == 1) {
    AnswerShipContact();
  }
  // Inner levels have no hit shape of their own until they become the target, so a copy with the
  // level's shape is tested instead. The node itself keeps shape 0 and loses no hit points.
  if (!minute && level > target && m->hitPoints > 0) {
    EnemyMember shield = *m;
    shield.hitShape = kLevelShape[level];
    const int blocked = HitEnemy(&shield);
    if (blocked >= 2) PlayBossSe(kBossBlockedSe);
    else if (blocked == 1) AnswerShipContact();
  }
  // The bomb takes 2 points from each living target node, so a tip, which starts with 2, is
  // destroyed outright. The hit point test skips a node that a shot has just destroyed, so it does
  // not burst twice.
  if (Boss005.smartBomb != 0 && (level == target || level == 0) && m->hitPoints > 0) {
    m->hitPoints -= 2;
    if (m->hitPoints <= 0) {
      Burst(m, kBossBurstEffect);
      PlayBossSe(kBossBreakSe);
      m->hitShape = 0;
    }
  }
  if (level == 3 && m->hitPoints <= 0) {
    FreeEnemyShots();
    FreePlayerShots();
    m->hitPoints = 0;
    PlayBossSe(kBossBreakSe);
    AddScore(kBoss005Kind);
    return true;  // the caller clears every hit shape: no node is drawn in the defeat
  }
  // The order of the tests matters: the counter runs only once the children are gone. A twig
  // therefore fires 15 frames after losing its last tip, then every 50 to 59 frames.
  const bool childless = FirstChild(*m) < 0 || !HasBoss005LivePart(NodeAt(FirstChild(*m)));
  if (!minute && childless && m->hitPoints > 0 && --m->fireCounter <= 0) {
    SpawnShot(m, kShotKind[level]);
    m->fireCounter = kFireBase[level] + ee::Rand() % kFireSpread[level];
  }
  if (level != 3 && m->hitPoints < 0) m->hitPoints = 0;
  m->damageLook = Look(level, m->hitPoints, m->damageLook);
  return false;
}

const BossPhaseRoutines kPhases = {EnterBoss005, FightBoss005, DefeatBoss005};

}  // namespace

EnemyMember* Boss005Node(int n) { return NodeAt(n); }

// The player's smart bomb raises the module's flag instead of taking hit points.
void LoadBoss005() {
  LoadBossKind(kBoss005Kind, &Boss005Assets);
  Boss005SmartBombFlag = &Boss005.smartBomb;
}

void UnloadBoss005() {
  UnloadBossKind(&Boss005Assets);
  Boss005SmartBombFlag = nullptr;
  // With piece 0 null, DrawBoss005 returns at once instead of using a member of the old group.
  for (EnemyMember*& m : g_pieces) m = nullptr;
  for (EnemyMember*& m : g_nodes) m = nullptr;
}

EnemyMember* AddBoss005Part(EnemyGroup* group) { return AddBossPart(group); }

int SpawnBoss005(EnemyGroup* g) {
  const float x0 = CameraEyeX() + 580.0f;
  // All pieces get the same position, because the joined body is drawn as a whole under piece 0's
  // matrix.
  for (int i = 0; i < kBoss005Pieces; ++i) {
    EnemyMember* m = AddBoss005Part(g);
    m->x = x0;
    m->y = kRest;
    PartAlpha(*m) = 1.0f;
    PartPieceIndex(*m) = i;
    g_pieces[i] = m;
  }
  for (int n = 0; n < kBoss005Nodes; ++n) {
    EnemyMember* m = AddBoss005Part(g);
    const int level = LevelOf(n);
    const int inLevel = n - kLevelFirst[level];
    RestX(*m) = kLevelX[level];
    RestY(*m) = kRestY[n];
    m->x = x0 + RestX(*m);
    m->y = kRest + RestY(*m);
    Amplitude(*m) = kAmplitude[level];
    // Siblings start half a turn apart, one at the top of its sway and the other at the bottom, so
    // they bob in opposition.
    SwayAngle(*m) = level == 3 || inLevel % 2 == 0 ? 16384 : 49152;
    m->hitPoints = kHitPoints[level];
    m->hitShape = level == 0 ? kTipShape : 0;
    m->fireCounter = kFirstFire[level];
    NodeIndex(*m) = n;
    PartAlpha(*m) = 1.0f;
    // The links follow from the numbering. Twig 4 is second in its level (inLevel 1), so its first
    // child is 7 + 2 = 9, it has no next sibling, and its parent is 1 + 1 / 2 = 1.
    FirstChild(*m) = level == 0 ? -1 : kLevelFirst[level - 1] + 2 * inLevel;
    NextSibling(*m) = level != 3 && inLevel % 2 == 0 ? n + 1 : -1;
    Parent(*m) = level == 3 ? -1 : kLevelFirst[level + 1] + inLevel / 2;
    g_nodes[n] = m;
  }
  // The walk follows the links through g_nodes, so it has to wait until all nodes are stored.
  int at = 0;
  Walk(0, &at);
  Boss005 = Boss005State{};
  for (Boss005Shake& s : Boss005.shakes) s = {{ShakeStart(), 0, 0}, NewWait()};
  Boss005.drift = 0.6f;
  return 0;
}

// Writes y as an offset from piece 0, so it must run before the nodes are made absolute again. A
// full bob takes about 160 frames. After 60 seconds each angle returns to 0 by the shorter way and
// stays there: 300 would step to -109 and is set to 0, leaving the node at its rest height.
void SwayBoss005Parts() {
  const bool early = Boss005.swayTimer <= 60 * FrameRate;
  for (int n : g_walk) {
    EnemyMember* m = g_nodes[n];
    m->y = RestY(*m) + Amplitude(*m) * nlSin(SwayAngle(*m));
    int32_t& a = SwayAngle(*m);
    if (early) {
      a = (a + 409) & 0xffff;
    } else if (a != 0) {
      a += a < 0x8000 ? -409 : 409;
      if (a <= 0 || a >= 0x10000) a = 0;
    }
  }
}

// Looks at the given node and the siblings after it, so a caller must pass the first child to
// cover all children of a parent. Null gives false.
bool HasBoss005LivePart(const EnemyMember* node) {
  for (const EnemyMember* m = node; m != nullptr; m = NodeAt(NextSibling(*const_cast<EnemyMember*>(m))))
    if (m->hitPoints > 0) return true;
  return false;
}

// Tests from the inside out, because during the chase branches can fall while tips still live.
// With both branches gone the answer is 3, whatever is left further out.
int GetBoss005BrokenSet() {
  auto spent = [](int level) {
    for (int i = 0; i < kLevelCount[level]; ++i)
      if (g_nodes[kLevelFirst[level] + i]->hitPoints > 0) return false;
    return true;
  };
  if (spent(kBoss005Branches)) return 3;
  if (spent(kBoss005Twigs)) return 2;
  if (spent(kBoss005Tips)) return 1;
  return 0;
}

int MoveBoss005(EnemyGroup* g) {
  Boss005State& s = Boss005;
  EnemyMember* p0 = P0();
  if (BossPhase == 0 || BossPhase == 1) {
    Relative(true);
    const bool minute = p0->frame > 60 * FrameRate;
    if (minute) {
      // The aim is taken on a copy, so piece 0 keeps its own speed and velocity. Drift is
      // subtracted from x below, hence the changed sign here; chaseY is added as it is.
      EnemyMember chase = *p0;
      chase.speed = 1.0f;
      AimAtPlayer(&chase);
      s.drift = -chase.velocityX;
      s.chaseY = chase.velocityY;
      for (Boss005Shake& k : s.shakes) k.wait = 0;
      for (int n = 0; n < kBoss005Nodes; ++n)
        if (g_nodes[n]->hitPoints > 0) g_nodes[n]->hitShape = kLevelShape[LevelOf(n)];
    }
    for (EnemyMember* m : g_pieces) {
      // The camera's own move is added first, which makes drift the body's speed to the left
      // relative to the camera.
      m->x += CameraMoveX() - s.drift;
      if (minute) m->y += s.chaseY;
    }
    // Holding the counter far above the 60-second mark keeps the chase on and stops the counter
    // from growing without end.
    if (minute) p0->frame = 200 * FrameRate;
    SwayBoss005Parts();
    if (g_nodes[0]->x < -500.0f || g_nodes[0]->x > 500.0f)
      for (int n = 0; n < kBoss005Nodes; ++n) g_nodes[n]->x = kLevelX[LevelOf(n)];
    ++p0->frame;
  }
  if (BossPhase == 0) s.swayTimer = 0;
  if (!DispatchBossPhase(g, kPhases)) return 0;
  if (s.swayTimer < 3000 * FrameRate) ++s.swayTimer;
  // Cleared only after the phase routine has read it, so one bomb acts for a single frame.
  s.smartBomb = 0;
  return 0;
}

// Shots on the tips only sound during the entrance. Restarting piece 0's counter at the end makes
// the minute before the chase count from the start of the fight.
int EnterBoss005(EnemyGroup*) {
  Relative(false);
  for (int n = kLevelFirst[0]; n < kBoss005Nodes; ++n) {
    EnemyMember* m = g_nodes[n];
    m->hitShape = kTipShape;
    const int hit = HitEnemy(m);
    if (hit >= 2) PlayBossSe(kBossBlockedSe);
    else if (hit == 1) AnswerShipContact();
  }
  if (P0()->frame < 190) return 0;
  P0()->frame = 0;
  Boss005.drift = 0.12f;
  return 1;
}

int FightBoss005(EnemyGroup* g) {
  Boss005State& s = Boss005;
  Relative(false);
  const bool minute = P0()->frame > 60 * FrameRate;
  // Taken once, before any node is hit, so a newly uncovered level opens on the next frame and one
  // bomb cannot cut through two levels.
  const int target = GetBoss005BrokenSet();
  if (target >= 1) {
    for (int i = 0; i < kLevelCount[target]; ++i) {
      EnemyMember* m = g_nodes[kLevelFirst[target] + i];
      if (m->hitPoints > 0) m->hitShape = kLevelShape[target];
    }
    // The body hurries while the new target level is at 535 or beyond on the screen, then creeps,
    // and stops once it reaches 320. In the chase MoveBoss005 replaces this drift before using it.
    s.drift = ScreenX(g_nodes[kLevelFirst[target]]) < 535.0f ? 0.12f : target == 3 ? 3.0f : 2.0f;
  }
  if (!minute && ScreenX(g_nodes[kLevelFirst[target]]) <= 320.0f) s.drift = 0.0f;
  for (int level = 3; level >= 0; --level)
    for (int i = 0; i < kLevelCount[level]; ++i) {
      const int n = kLevelFirst[level] + i;
      if (g_nodes[n]->hitPoints <= 0 && level != kBoss005RootLevel) continue;
      if (FightNode(n, target, minute)) {
        ClearBossShapes(g);
        return 2;
      }
    }
  if (BossShakePlay()) Shakes();
  return 1;
}

namespace {

// Acts on every fifth call. The other calls put drawStep back to 0, so the core vanishes for a
// moment whenever a piece is loosened. When none of the first 20 is left to loosen, all 22 are
// thrown.
void BreakUp005(EnemyGroup*) {
  Boss005State& s = Boss005;
  P0()->hitShape = 0;
  s.drawStep = 0;
  if (++s.defeat.counter % 5 != 0) return;
  if (LoosenNextPiece(g_pieces, 20)) {
    s.drawStep = 1;
    return;
  }
  void* objects[kBoss005Pieces];
  for (int i = 0; i < kBoss005Pieces; ++i) objects[i] = Boss005Assets.objects[LooseObject(i)];
  BossThrow lob;
  lob.fromCentre = false;
  lob.vy = 3.0f;
  ThrowPieces(g_pieces, objects, kBoss005Pieces, s.floorOffsets, lob);
  s.drawStep = 2;
  EndBossBreakUp(&s.defeat);
}

// The count starts from zero each frame, so the fall ends only on a frame in which all 22 pieces
// report that they are gone.
bool Fall005(EnemyGroup* g) {
  BossFallRule rule;
  rule.coinRow = 4;
  rule.coinKind = g->kind;
  int gone = 0;
  for (int i = 0; i < kBoss005Pieces; ++i) gone += FallBossPiece(g_pieces[i], Boss005.floorOffsets[i], rule);
  return gone >= kBoss005Pieces;
}

const BossDefeatSteps kDefeat = {false, BreakUp005, Fall005, 0};

}  // namespace

int DefeatBoss005(EnemyGroup* g) { return RunBossDefeat(g, &Boss005.defeat, kDefeat); }

// ---- draw --------------------------------------------------------------------------------------

namespace {

void* Object(int at) { return at >= 0 && at < kBossObjectsMax ? Boss005Assets.objects[at] : nullptr; }

constexpr int kLook[4] = {kBoss005Tip, kBoss005Twig, kBoss005Branch, kBoss005Root};
constexpr int kCap[3] = {kBoss005TipCap, kBoss005TwigCap, kBoss005BranchCap};
constexpr int kLooks[4] = {2, 4, 8, 7};

void PutNode(int n, int look) {
  const int level = LevelOf(n);
  PutBossObject(Object(kLook[level] + ClampRow(look, kLooks[level])));
  if (level == 3) {
    PutBossObject(Object(kBoss005CoreA));
    PutBossObject(Object(kBoss005Fitting));
  } else {
    PutBossObject(Object(kCap[level]));
  }
}

}  // namespace

int DrawBoss005(EnemyGroup*) {
  EnemyMember* p0 = P0();
  if (p0 == nullptr) return 0;
  Boss005State& s = Boss005;
  if (BossInGallery()) {
    for (int n = 0; n < kBoss005Nodes; ++n) {
      PushAtMember(p0);
      nlMatTranslate(100.0f + RestX(*g_nodes[n]), RestY(*g_nodes[n]), 0.0f);
      PutNode(n, 0);
      nlMatPop(1);
    }
    return 0;
  }
  if (BossPhase == 0 || BossPhase == 1) {
    for (int index = 0; index < kBoss005Nodes; ++index) {
      EnemyMember* m = g_nodes[g_walk[index]];
      if (m->hitPoints <= 0) continue;
      PushAtMember(p0);
      nlMatTranslate(m->x - p0->x, m->y - p0->y, m->z - p0->z);
      // Shakes go by place in the walk, not by node number: index 2 turns node 3.
      nlMatRotY(s.shakes[index].swing.yaw.current);
      PutNode(g_walk[index], m->damageLook);
      nlMatPop(1);
    }
    return 0;
  }
  if (BossPhase != 2) return 0;
  if (s.drawStep == 2) {
    for (int i = 0; i < kBoss005Pieces; ++i) PutBossObjectAtMember(g_pieces[i], Object(LooseObject(i)), PartAlpha(*g_pieces[i]));
    return 0;
  }
  PushAtMember(p0);
  if (s.drawStep == 0) {
    s.blink ^= 1;
    PutBossObject(Object(s.blink != 0 ? kBoss005CoreA : kBoss005CoreB));
  }
  // The first 20 pieces change their object when loosened; pieces 20 and 21 use one object for
  // both states.
  for (int i = 0; i < 20; ++i) PutBossObject(Object((g_pieces[i]->state == 0 ? kBoss005Joined : kBoss005Loose) + i));
  PutBossObject(Object(kBoss005Piece20));
  PutBossObject(Object(kBoss005Piece21));
  nlMatPop(1);
  return 0;
}


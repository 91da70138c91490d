/*
 * Runs a boss whose segments and arms are group members, while each arm's motion state lives in
 * Boss003.arms as an offset from the core. MoveBoss003 first shifts the segments by the core's
 * velocity, then dispatches the entrance, fight or defeat routine for the current phase. In the
 * fight, hit points are copied in from the arm members, the wave moves on, hits are resolved, and
 * the points are copied back. SpawnBoss003 has to run before the movement and phase routines
 * because it fills g_segments and g_arms, which they dereference unchecked.
 */
#include "shooter/kinds/boss003.h"

#include "platform/core/crt.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/shots.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"

BossKindAssets Boss003Assets;
Boss003State Boss003;

namespace {

constexpr float kRest = 222.0f;
constexpr int kArmShot = 20;
constexpr int kArmSe = 5;
constexpr int kLegs = 11;
// Rest offsets (x, y) from the core, from arm 0 at y 65.1 down to arm 8 at -65.1, with arm 4
// furthest out at x -26.322. A returning poke stops at the x given here.
constexpr float kHome[kBoss003Arms][2] = {{12.734f, 65.1f},   {-6.93f, 48.825f},  {-16.956f, 32.55f},
                                           {-22.802f, 16.275f}, {-26.322f, 0.0f},   {-22.802f, -16.275f},
                                           {-16.956f, -32.55f}, {-6.93f, -48.825f}, {12.734f, -65.1f}};
// The segment each arm fades in with.
constexpr int kArmSegment[kBoss003Arms] = {1, 5, 8, 8, 8, 14, 14, 19, 22};

EnemyMember* g_segments[kBoss003Segments];
EnemyMember* g_arms[kBoss003Arms];

EnemyMember* Core() { return g_segments[0]; }
int32_t& CoinFlag(EnemyMember& m) { return m.lead[0]; }
int32_t& PulseCount(EnemyMember& m) { return m.passCount; }
int32_t& PulseFalling(EnemyMember& m) { return m.work; }

// These four take alpha and state from the segment before them, so index 0 can't be one of them.
// FadeIn and Settle leave them out of their counts, which is why EnterBoss003 waits for 25 - 4 =
// 21; a change to this list must change that 4 too.
bool Copier(int i) { return i == 2 || i == 4 || i == 21 || i == 23; }

// One turn and a bit, then a shake that dies down: -22.5, +18.5, -18, +14, ... back to 0.
StepRecord TurnStart() { return {0, DegreesToAngle(Boss003.amplitude) + 65536, HalfSecondStep(65536)}; }
// A full turn is 65536, so the first leg ends at 4096 + 65536 = 69632 for 22.5 degrees. Dropping
// back to 4096 keeps the same pose and spares the next leg from unwinding the whole turn.
void TurnArrived(BossSwing* s) {
  if (s->legsDone == 1) s->yaw.current = DegreesToAngle(Boss003.amplitude);  // the full turn folded away
}
void TurnNext(BossSwing* s) {
  float& amplitude = Boss003.amplitude;
  if (s->legsDone == 10) {
    s->yaw.target = 0;
    return;
  }
  if (s->legsDone % 2 == 1) {
    s->yaw.target = -DegreesToAngle(amplitude);
    amplitude -= 4.0f;
  } else {
    s->yaw.target = DegreesToAngle(amplitude);
    amplitude -= 0.5f;
  }
  s->yaw.step = -s->yaw.step;
}
const BossSwingRule kTurn = {kLegs, TurnStart, TurnArrived, TurnNext};

// Each look covers four points below 23: a fresh arm with 26 shows look 0, 22 shows look 1, and 2
// or fewer shows look 6.
int ArmLook(int hp) {
  if (hp >= 23) return 0;
  if (hp >= 19) return 1;
  if (hp >= 15) return 2;
  if (hp >= 11) return 3;
  if (hp >= 7) return 4;
  if (hp >= 3) return 5;
  return 6;
}

// Derives the member's position afresh from the core, so the offset in Boss003.arms is what must
// change to move an arm.
void PlaceArm(int k) {
  EnemyMember* core = Core();
  g_arms[k]->x = core->x + Boss003.arms[k].x;
  g_arms[k]->y = core->y + Boss003.arms[k].y;
  g_arms[k]->z = core->z + Boss003.arms[k].z;
}

// The speed scales inversely with the period: at 60 an arm moves about 0.27 a frame for about 30
// frames, some 8 units. A shorter period therefore makes the poke quicker at roughly the same
// reach.
void Launch(int k) {
  Boss003Arm& a = Boss003.arms[k];
  a.state = 1;
  a.velocityX = -16.0f / float(Boss003.period);
  Boss003.lastLaunched = k;
}

// Searches strictly beyond the given arm and returns -1 when none rests that way. Hit points
// aren't looked at, so destroyed arms still take their turn in the wave.
int NearestResting(int from, int step) {
  for (int j = from + step; j >= 0 && j < kBoss003Arms; j += step)
    if (Boss003.arms[j].state == 0) return j;
  return -1;
}

// The wave moves on from arm k: on in its direction, else turned round with a shorter period.
void HandOn(int k) {
  // Direction 0 runs towards higher indices, which lie at lower y. Arms still coming back are
  // passed over.
  Boss003State& s = Boss003;
  const int ahead = s.direction == 0 ? 1 : -1;
  int next = NearestResting(k, ahead);
  if (next < 0) {
    next = NearestResting(k, -ahead);
    s.direction ^= 1;
    // Each reversal shortens the period by 2, from 60 to 58 and on down to 6; the next would give
    // 4, which becomes 5 and stays there.
    s.period -= 2;
    if (s.period < 6) s.period = 5;
  }
  if (next >= 0) Launch(next);
}

void StepArms(int living) {
  Boss003State& s = Boss003;
  for (int k = 0; k < kBoss003Arms; ++k) {
    Boss003Arm& a = s.arms[k];
    // Taken before the state changes below, so an arm that turns or gets home in this frame still
    // has its tick raised, from 0 to 1.
    const bool moving = a.state == 1 || a.state == 2;
    if (a.state == 1) {
      if (a.tick <= s.period / 2) {
        a.x += a.velocityX;
      } else {
        a.tick = 0;
        // A destroyed arm goes through the same motion silently, which keeps the wave's tempo
        // independent of how many arms are left.
        if (a.hitPoints > 0) {
          PlayBossSe(kArmSe);
          // The core has moved since the arm was last placed, so the member is brought up to date
          // before the shot starts from it.
          PlaceArm(k);
          SpawnShot(g_arms[k], kArmShot);
        }
        a.velocityX = -a.velocityX;
        a.state = 2;
        // A single survivor doesn't pass the wave on; FightBoss003 relaunches it each time it
        // rests.
        if (living >= 2) HandOn(k);
      }
    } else if (a.state == 2) {
      a.x += a.velocityX;
      if (a.x >= kHome[k][0]) {
        a.x = kHome[k][0];
        a.state = 0;
        a.tick = 0;
      }
    }
    if (moving) ++a.tick;
    PlaceArm(k);
  }
}

void Pulse() {
  EnemyMember* core = Core();
  // Steps on every second call and runs 0 to 15 and back, so a full cycle takes 60 frames. The
  // range matches the 16 core looks that DrawBoss003 picks from.
  if (++core->tick % 2 != 0) return;
  core->tick = 0;
  PulseCount(*core) += PulseFalling(*core) == 0 ? 1 : -1;
  if (PulseCount(*core) >= 15) PulseFalling(*core) = 1;
  else if (PulseCount(*core) <= 0) PulseFalling(*core) = 0;
}

void ArmHits() {
  for (int k = 0; k < kBoss003Arms; ++k) {
    Boss003Arm& a = Boss003.arms[k];
    if (a.hitPoints <= 0) continue;
    const int hit = HitEnemy(g_arms[k]);
    if (hit >= 2) {
      a.hitPoints -= BossShotDamage(hit);
      if (a.hitPoints <= 0) {
        const float p[3] = {g_arms[k]->x, g_arms[k]->y, g_arms[k]->z};
        AddEffect(p, kBossBurstEffect);
        PlayBossSe(kBossBreakSe);
        // Resting the broken arm takes it out of the moving count, so FightBoss003 can restart a
        // wave that was waiting on it.
        a.state = 0;
        AddScore(kBoss003Kind);
      } else {
        PlayBossSe(kBossHitSe);
      }
    } else if (hit == 1) {
      AnswerShipContact();
    }
    a.damageLook = ArmLook(a.hitPoints);
  }
}

void CoreMotion() {
  EnemyMember* core = Core();
  if (Boss003.frame < 60 * FrameRate) {
    // Bounces between y 104 and 366 at constant speed for the first minute, without homing on the
    // ship.
    if (core->y >= 366.0f || core->y <= 104.0f) core->speed = -core->speed;
    core->velocityY = core->speed;
    return;
  }
  core->speed = Boss003.frame == 5100 ? 1.5f : 0.4f;
  AimAtPlayer(core);
  // Only the outward part of the aimed velocity is cancelled at the limits, so the core can still
  // leave the edge when the ship is on the other side.
  if ((core->y >= 366.0f && core->velocityY > 0) || (core->y <= 104.0f && core->velocityY < 0)) core->velocityY = 0;
  if (Boss003.frame > 5100) Boss003.frame = 5100;
}

int FadeIn() {
  int done = 0;
  for (int i = 0; i < kBoss003Segments; ++i) {
    EnemyMember* m = g_segments[i];
    float& alpha = PartAlpha(*m);
    if (Copier(i)) {
      // The previous segment was already updated in this pass, so a copier shows the same alpha in
      // the same frame.
      alpha = PartAlpha(*g_segments[i - 1]);
    } else if (i == 0 || PartAlpha(*g_segments[i - 1]) >= 0.25f) {
      alpha += 0.05f;
      // Arms fade only in this branch, so an entry of kArmSegment naming segment 0 or a copier
      // would leave its arm transparent.
      if (i > 0)
        for (int k = 0; k < kBoss003Arms; ++k)
          if (kArmSegment[k] == i && (Boss003.arms[k].alpha += 0.05f) > 1.0f) Boss003.arms[k].alpha = 1.0f;
    }
    if (alpha >= 1.0f) {
      alpha = 1.0f;
      done += Copier(i) ? 0 : 1;
    }
    ++m->tick;
  }
  return done;
}

int Settle() {
  int done = 0;
  for (int i = 0; i < kBoss003Segments; ++i) {
    EnemyMember* m = g_segments[i];
    if (Copier(i)) {
      m->state = g_segments[i - 1]->state;
      continue;
    }
    // The tick is tested before it is raised, and a segment starts counting once its predecessor
    // has settled, so counted segments settle five frames apart.
    if (m->tick >= 5) {
      m->state = 0;
      ++done;
    }
    if (i == 0 || g_segments[i - 1]->state == 0) ++m->tick;
  }
  return done;
}

int TurnAndShake() {
  Boss003State& s = Boss003;
  if (s.frame % 30 == 0) {
    EnemyMember* core = Core();
    const float dx = float(ee::Rand() % 128 - 64), dy = float(ee::Rand() % 128 - 64);
    SpawnPopup(PopupSource{core->x + dx, core->y + dy, core->z, -1});
  }
  if (!RunBossSwing(&s.swing, kTurn)) return 0;
  s.swing.yaw.step = 0;
  // Restarts the count so that the minute in CoreMotion is measured from the end of the turn.
  s.frame = 0;
  return 1;
}

const BossPhaseRoutines kPhases = {EnterBoss003, FightBoss003, DefeatBoss003};

}  // namespace

void LoadBoss003() { LoadBossKind(kBoss003Kind, &Boss003Assets); }

void UnloadBoss003() {
  UnloadBossKind(&Boss003Assets);
  // DrawBoss003 tests the core pointer, so clearing it makes a draw after unloading do nothing.
  for (EnemyMember*& m : g_segments) m = nullptr;
  for (EnemyMember*& m : g_arms) m = nullptr;
}

EnemyMember* AddBoss003Part(EnemyGroup* group) { return AddBossPart(group); }

int SpawnBoss003(EnemyGroup* g) {
  const float x0 = CameraEyeX() + 210.0f;
  for (int i = 0; i < kBoss003Segments; ++i) {
    EnemyMember* m = AddBoss003Part(g);
    m->x = x0;
    m->y = kRest;
    m->speed = -0.3f;
    PartPieceIndex(*m) = i;
    CoinFlag(*m) = 1;
    g_segments[i] = m;
  }
  for (int i = 0; i < kBoss003Spares; ++i) AddBoss003Part(g);
  // Has to come before the arm loop, which stores its offsets and hit points in this state.
  Boss003 = Boss003State{};
  for (int k = 0; k < kBoss003Arms; ++k) {
    EnemyMember* m = AddBoss003Part(g);
    m->hitPoints = kBoss003ArmHitPoints;
    m->hitShape = kBoss003ArmShape;
    g_arms[k] = m;
    Boss003Arm& a = Boss003.arms[k];
    a.x = kHome[k][0];
    a.y = kHome[k][1];
    a.hitPoints = kBoss003ArmHitPoints;
    PlaceArm(k);
  }
  Boss003.amplitude = 22.5f;
  Boss003.waveCountdown = 48;
  Boss003.lastLaunched = 1;
  Boss003.period = 60;
  Boss003.swing.yaw.step = HalfSecondStep(65536);
  return 0;
}

int MoveBoss003(EnemyGroup* g) {
  if (BossPhase == 0 || BossPhase == 1) {
    EnemyMember* core = Core();
    const float vx = core->velocityX, vy = core->velocityY;
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
      // Arms are skipped because PlaceArm sets them from the core; adding the velocity here as
      // well would have no lasting effect.
      if (m->hitShape == kBoss003ArmShape) continue;
      m->x += vx + CameraMoveX();
      m->y += vy;
    }
    for (int k = 0; k < kBoss003Arms; ++k) {
      Boss003Arm& a = Boss003.arms[k];
      // An arm broken in mid-poke keeps its offset and can be launched from there, so the distance
      // from home is bounded at 20 units.
      if (a.x <= kHome[k][0] - 20.0f) a.x = kHome[k][0] + a.velocityX;
    }
  }
  if (!DispatchBossPhase(g, kPhases)) return 0;
  ++Boss003.frame;
  return 0;
}

int EnterBoss003(EnemyGroup*) {
  Boss003State& s = Boss003;
  for (int k = 0; k < kBoss003Arms; ++k) PlaceArm(k);
  if (s.entranceStep == 0) {
    if (FadeIn() == kBoss003Segments - 4) {
      for (EnemyMember* m : g_segments) {
        // FadeIn raised these ticks too, and Settle would take the leftover values as segments
        // already due.
        m->tick = 0;
        m->state = 1;
      }
      s.entranceStep = 1;
    }
    return 0;
  }
  if (s.entranceStep == 1) {
    if (Settle() != kBoss003Segments - 4) return 0;
    Core()->tick = 0;
    Core()->hitShape = kBoss003CoreShape;
    for (Boss003Arm& a : s.arms) a.hitShape = kBoss003ArmShape;
    if (BossShakePlay()) {
      s.entranceStep = 2;
      return 0;
    }
    s.entranceStep = 0;
    return 1;
  }
  return TurnAndShake();
}

int FightBoss003(EnemyGroup* g) {
  Boss003State& s = Boss003;
  // The members hold the points between frames; the copies in Boss003.arms are worked on until
  // they are written back below.
  for (int k = 0; k < kBoss003Arms; ++k) s.arms[k].hitPoints = g_arms[k]->hitPoints;
  CoreMotion();
  int living = 0, moving = 0, lone = -1;
  for (int k = 0; k < kBoss003Arms; ++k) {
    if (s.arms[k].hitPoints > 0) {
      ++living;
      lone = k;
    }
    moving += s.arms[k].state == 1 || s.arms[k].state == 2;
  }
  // The last living arm is sent out whenever it rests (outwards, as every other launch).
  if (living == 1 && s.arms[lone].state == 0) Launch(lone);
  // Restarts the wave from its last arm when nothing moves, as after the moving arm was shot down
  // or HandOn found no resting arm.
  if (s.waveStarted != 0 && moving == 0) Launch(s.lastLaunched);
  // Counts down from 48 once, then opens with arm 1, so the first sweep leaves arm 0 out until the
  // wave turns back.
  if (s.waveStarted == 0 && --s.waveCountdown <= 0) {
    s.waveStarted = 1;
    Launch(1);
    for (Boss003Arm& a : s.arms) a.tick = 0;
  }
  StepArms(living);
  Pulse();
  ArmHits();
  const int core = HitEnemy(Core());
  if (core >= 2) PlayBossSe(kBossBlockedSe);
  else if (core == 1) AnswerShipContact();
  bool allGone = true;
  for (int k = 0; k < kBoss003Arms; ++k) {
    g_arms[k]->hitPoints = s.arms[k].hitPoints;
    allGone = allGone && s.arms[k].hitPoints <= 0;
  }
  if (!allGone) return 1;
  Score = Score + 10000 > kScoreCap ? kScoreCap : Score + 10000;
  ClearBossShapes(g);
  for (Boss003Arm& a : s.arms) a.hitShape = 0;
  FreeEnemyShots();
  FreePlayerShots();
  return 2;
}

namespace {

void BreakUp003(EnemyGroup*) {
  Boss003State& s = Boss003;
  Core()->hitShape = 0;
  // Loosens one segment every fifth frame, and throws them all once none is left to loosen.
  if (s.frame % 5 != 0 || LoosenNextPiece(g_segments, kBoss003Segments)) return;
  ThrowPieces(g_segments, &Boss003Assets.objects[kBoss003Loose], kBoss003Segments, s.floorOffsets);
  EndBossBreakUp(&s.defeat);
}

// All 50 members fall; only the segments (coin flag 1) pay a coin.
bool Fall003(EnemyGroup* g) {
  BossFallRule rule;
  rule.coinRow = 2;
  rule.coinKind = g->kind;
  int gone = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    // The spares and arms are members as well and must finish falling before the count reaches
    // memberCount.
    rule.coin = CoinFlag(*m) == 1;
    gone += FallBossPiece(m, Boss003.floorOffsets[ClampRow(PartPieceIndex(*m), kBoss003Segments)], rule);
  }
  return gone >= g->memberCount;
}

const BossDefeatSteps kDefeat = {false, BreakUp003, Fall003, 0};

}  // namespace

int DefeatBoss003(EnemyGroup* g) { return RunBossDefeat(g, &Boss003.defeat, kDefeat); }

// ---- draw --------------------------------------------------------------------------------------

namespace {

void* Object(int at) { return at >= 0 && at < kBossObjectsMax ? Boss003Assets.objects[at] : nullptr; }

void PutArm(const Boss003Arm& a, int look, float dz, float alpha) {
  nlMatPush(nullptr);
  nlMatTranslate(a.x, a.y, a.z + dz);
  PutBossObject(Object(kBoss003Arm + ClampRow(look, 7)), alpha);
  PutBossObject(Object(kBoss003Cap), alpha);
  nlMatPop(1);
}

// Leaves a matrix pushed that the caller must pop. Arm offsets can be drawn directly inside it
// because they are relative to the core.
void PushAtCore(int yaw) {
  const EnemyMember* core = Core();
  nlMatPush(nullptr);
  nlMatTranslate(core->x, core->y, core->z);
  nlMatRotY(yaw);
}

}  // namespace

int DrawBoss003(EnemyGroup*) {
  if (Core() == nullptr) return 0;
  const Boss003State& s = Boss003;
  if (BossInGallery()) {
    PushAtCore(0);
    for (int i = 0; i < kBoss003Segments; ++i) PutBossObject(Object(kBoss003Joined + i));
    for (const Boss003Arm& a : s.arms)
      if (a.hitPoints > 0) PutArm(a, 0, 0, 1.0f);
    nlMatPop(1);
    return 0;
  }
  if (BossPhase == 0) {
    const bool fading = s.entranceStep == 0;
    PushAtCore(fading ? 0 : s.swing.yaw.current);
    for (int i = 0; i < kBoss003Segments; ++i) {
      EnemyMember* m = g_segments[i];
      const int set = fading || m->state != 0 ? kBoss003Loose : kBoss003Joined;
      PutBossObject(Object(set + i), PartAlpha(*m));
    }
    for (const Boss003Arm& a : s.arms) PutArm(a, 0, 0, fading ? a.alpha : 1.0f);
    nlMatPop(1);
    return 0;
  }
  if (BossPhase == 1) {
    PushAtCore(0);
    // The segments left out here give way to the pulsing core look drawn after the loop.
    for (int i = 0; i < kBoss003Segments; ++i)
      if (i != 0 && i != 1 && i != 3 && i != 21 && i != 23 && i != 24) PutBossObject(Object(kBoss003Joined + i));
    PutBossObject(Object(kBoss003Pulse + ClampRow(PulseCount(*Core()), 16)));
    for (const Boss003Arm& a : s.arms)
      if (a.hitPoints > 0) PutArm(a, a.damageLook, -16.0f, 1.0f);
    nlMatPop(1);
    return 0;
  }
  if (BossPhase != 2) return 0;
  // Once thrown, segments no longer share the core's position, so each is drawn at its own member.
  for (int i = 0; i < kBoss003Segments; ++i) {
    EnemyMember* m = g_segments[i];
    PutBossObjectAtMember(m, Object((m->state == 0 ? kBoss003Joined : kBoss003Loose) + i), PartAlpha(*m));
  }
  return 0;
}


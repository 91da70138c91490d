/*
 * Runs a boss made of one moving body with two swinging chains, where body pieces and links are
 * kept as offsets from the body. Each chain has a lead angle that swings back and forth; its past
 * values are stored in a history, and links further out read older entries, which gives the
 * whip-like delay. The entrance and fight routines advance the chains, then turn link offsets into
 * world positions for hit tests, and drawing adds the same offsets to the body again. The fight
 * ends when every link of both chains has run out of hit points; the body itself takes no damage.
 */
#include "shooter/kinds/boss004.h"

#include <cstring>

#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/shots.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

BossKindAssets Boss004Assets;
Boss004State Boss004;
Boss004Chain Boss004Chains[2] = {{{}, 0, 0, 1.0f, 0, 0, {}}, {{}, 0, 0, -3.0f, 0, 0, {}}};

namespace {

constexpr int kBodyShape = 68;
constexpr int kLinkShape = 69;
constexpr int kHeadShape = 70;
constexpr int kHeadShot = 13;
constexpr int kRockYaw = -5461;
constexpr int kHeads = 5;

EnemyMember* g_body;
// Point into Boss004.pieces, not at group members, so the shared loosen and throw helpers can take
// the pieces as a pointer array.
EnemyMember* g_pieces[kBoss004Pieces];  // the body pieces of Boss004

// The centre fields of links hold the offset from the chain's root, while x, y and z are
// overwritten with world positions by TestLink.
float& OffsetX(EnemyMember& m) { return m.centreX; }
float& OffsetY(EnemyMember& m) { return m.centreY; }
float& OffsetZ(EnemyMember& m) { return m.centreZ; }
int32_t& Hidden(EnemyMember& m) { return m.lead[0]; }

float ChainSide(int k) { return k == 0 ? Boss004.spread : -Boss004.spread; }

// The chains trade speeds over a 1000-frame cycle: one runs at 1 while the other runs at 6, with
// both at 3 from 500 to 799.
void SpeedByTimer(Boss004Chain& c, int k) {
  const float slow = 1.0f, mid = 3.0f, fast = 6.0f;
  if (c.timer < 500) c.speed = k == 0 ? slow : fast;
  else if (c.timer < 800) c.speed = mid;
  else c.speed = k == 0 ? fast : slow;
}

void PushHistory(Boss004Chain& c) {
  std::memmove(&c.history[1], &c.history[0], sizeof(float) * (kBoss004History - 1));
  c.history[0] = c.lead;
}

// Link l + 1 hangs from link l at the angle the lead had 8 l frames ago.
void LayLinks(Boss004Chain& c, bool aboutY) {
  // The first link stays at the root, and each later one adds a step of the chain's length. At 270
  // degrees the cosine is 0 and the sine -1, so a resting chain hangs straight towards lower y.
  float x = 0, y = 0, z = 0;
  for (int l = 0; l < kBoss004Links; ++l) {
    if (EnemyMember* m = c.links[l]) {
      OffsetX(*m) = x;
      OffsetY(*m) = y;
      OffsetZ(*m) = z;
    }
    if (l == kBoss004Links - 1) break;
    // The last read is at 8 * (kBoss004Links - 2), so kBoss004History must be greater than that.
    const int a = DegreesToAngle(c.history[8 * l]);
    x += c.length * nlCos(a);
    if (aboutY) z -= c.length * nlSin(a);
    else y += c.length * nlSin(a);
  }
}

int LinkLook(int hp) {
  if (hp >= 5) return 0;
  if (hp == 4) return 1;
  if (hp == 3) return 2;
  if (hp >= 1) return 3;
  return 4;
}

// Places link member m for its hit test (body + the chain's side + its offset) with its shape.
int TestLink(EnemyMember* m, int k, int l) {
  m->x = g_body->x + OffsetX(*m);
  m->y = g_body->y + ChainSide(k) + OffsetY(*m);
  m->z = g_body->z + OffsetZ(*m);
  // The shape is set just for this test and cleared again below, so links carry no hit shape
  // between tests.
  m->hitShape = l == kBoss004Links - 1 ? kHeadShape : kLinkShape;
  const int hit = HitEnemy(m);
  m->hitShape = 0;
  return hit;
}

// With 65536 to the turn, -5461 is about -30 degrees; at 16 a frame one leg takes about 342
// frames.
StepRecord RockStart() { return {0, kRockYaw, -16}; }
void RockNext(BossSwing* s) {
  // Odd counts head back to 0 and even counts out to -5461, with the step reversed to match.
  s->yaw.target = s->legsDone % 2 == 0 ? kRockYaw : 0;
  s->yaw.step = -s->yaw.step;
}
const BossSwingRule kRock = {-1, RockStart, nullptr, RockNext};  // for as long as the fight lasts

void BurstLinks() {
  for (Boss004Chain& c : Boss004Chains)
    for (int l = 0; l < kBoss004Links; ++l) {
      EnemyMember* m = c.links[l];
      if (m == nullptr) continue;
      const int k = &c == &Boss004Chains[0] ? 0 : 1;
      // Turns the offset into a world position in place. This may run once only, since a second
      // pass would add the body's position again; linksBurst guards that.
      OffsetX(*m) += g_body->x;
      OffsetY(*m) += g_body->y + ChainSide(k);
      OffsetZ(*m) += g_body->z;
      const float p[3] = {OffsetX(*m), OffsetY(*m), OffsetZ(*m)};
      AddEffect(p, kBossBurstEffect);
      // For links a non-zero alpha means gone: DrawChain skips them outside the gallery.
      PartAlpha(*m) = 1.0f;
    }
}

const BossPhaseRoutines kPhases = {EnterBoss004, FightBoss004, DefeatBoss004};

}  // namespace

// Starts with the whole history at 270 so the links hang straight as the chain grows from length
// 0. Direction, speed and timer keep their earlier values here.
void InitBoss004Chains() {
  for (Boss004Chain& c : Boss004Chains) {
    for (float& h : c.history) h = 270.0f;
    c.lead = 270.0f;
    c.length = 0.0f;
  }
}

// Also clears the link offsets and sets opposite directions with speed 1, while the timer is left
// alone.
void ResetBoss004Chains() {
  for (int k = 0; k < 2; ++k) {
    Boss004Chain& c = Boss004Chains[k];
    for (EnemyMember* m : c.links)
      if (m != nullptr) OffsetX(*m) = OffsetY(*m) = OffsetZ(*m) = 0.0f;
    for (float& h : c.history) h = 270.0f;
    c.lead = 270.0f;
    c.length = 0.0f;
    c.direction = k == 0 ? -1.0f : 1.0f;
    c.speed = 1.0f;
  }
}

// Advances the chain by one frame and draws nothing, so it must run once per frame for each chain;
// a second call would double the swing and the growth.
void DrawBoss004Chain(int k) {
  Boss004Chain& c = Boss004Chains[k & 1];
  LayLinks(c, false);
  // Growing by 0.35 a frame, the chain needs about 100 frames to reach its full 35 per link.
  c.length = c.length + 0.35f > 35.0f ? 35.0f : c.length + 0.35f;
  c.lead += c.direction;
  // The speed enters the direction only at the ends of the swing, 45 and 315 degrees, so a change
  // by the timer takes effect at the next turn.
  if (c.lead < 45.0f) c.direction = c.speed;
  else if (c.lead > 315.0f) c.direction = -c.speed;
  c.timer = (c.timer + 1) % 1000;
  SpeedByTimer(c, k & 1);
  PushHistory(c);
}

// Lays the links in the x-z plane and swings between 240 and 300 degrees. The timer isn't run, so
// the speed stays as it was set before.
void DrawBoss004ClearChain(int k) {
  Boss004Chain& c = Boss004Chains[k & 1];
  LayLinks(c, true);
  c.length = c.length + 1.125f > 35.0f ? 35.0f : c.length + 1.125f;
  c.lead += c.direction;
  if (c.lead > 300.0f) c.direction = -c.speed;
  else if (c.lead < 240.0f) c.direction = c.speed;
  PushHistory(c);
}

void LoadBoss004() { LoadBossKind(kBoss004Kind, &Boss004Assets); }

void UnloadBoss004() {
  UnloadBossKind(&Boss004Assets);
  g_body = nullptr;
  for (Boss004Chain& c : Boss004Chains)
    for (EnemyMember*& m : c.links) m = nullptr;
}

EnemyMember* AddBoss004Part(EnemyGroup* group) { return AddBossPart(group); }

int SpawnBoss004(EnemyGroup* g) {
  g_body = AddBoss004Part(g);
  g_body->x = CameraEyeX() + 400.0f;
  g_body->y = 250.0f;
  // Sized so that the 160 units between the fight's limits, 170 and 330, take 30 seconds to cross.
  g_body->speed = -160.0f / (30.0f * float(FrameRate));
  PartAlpha(*g_body) = 1.0f;
  Boss004 = Boss004State{};
  for (int i = 0; i < kBoss004Pieces; ++i) {
    EnemyMember& p = Boss004.pieces[i];
    g_pieces[i] = &p;
    float cx, cy;
    ObjectCentre(Boss004Assets.objects[kBoss004Joined + i], &cx, &cy);
    // Puts the piece's centre on the body's origin. Its velocity is a fortieth of the way back, so
    // the offset shrinks towards 0, the place it has in the model.
    p.x = -cx;
    p.y = -cy;
    p.velocityX = cx / 40.0f;
    p.velocityY = cy / 40.0f;
    p.state = 1;
    PartAlpha(p) = 1.0f;
  }
  for (Boss004Chain& c : Boss004Chains)
    for (int l = 0; l < kBoss004Links; ++l) {
      EnemyMember* m = AddBoss004Part(g);
      m->hitPoints = kBoss004LinkHitPoints;
      c.links[l] = m;
      if (l != kBoss004Links - 1) continue;
      // Only the last link, the head, gets players. A missing one leaves its slot unassigned.
      for (int h = 0; h < kHeads && h < Boss004Assets.motionCount; ++h) {
        if (Boss004Assets.players[h] == nullptr) continue;
        auto* copy = static_cast<MotionPlayer*>(MyMalloc(sizeof(MotionPlayer)));
        // Gives each head its own player state. The copy is bytewise, so whatever the player
        // points to is still shared with the assets.
        std::memcpy(copy, Boss004Assets.players[h], sizeof(MotionPlayer));
        m->motions[h] = copy;
        m->motionSlots[h] = Boss004Assets.motionSlots[h];
      }
    }
  InitBoss004Chains();
  Boss004.rock.yaw.step = 1;
  StartSecondTimer();
  return 0;
}

int MoveBoss004(EnemyGroup* g) {
  // Moving the body is enough, as pieces and links are placed relative to it.
  if (BossPhase == 0 || BossPhase == 1) MoveBossPart(g_body);
  EnemyMember* body = g_body;
  if (!DispatchBossPhase(g, kPhases)) return 0;
  ++body->frame;
  return 0;
}

int EnterBoss004(EnemyGroup*) {
  Boss004State& s = Boss004;
  if (TickSecondTimer() == 0) return 0;
  // The body can be hit only from here on, after the second timer has let the entrance begin.
  if (s.shapeSet == 0) {
    g_body->hitShape = kBodyShape;
    s.shapeSet = 1;
    return 0;
  }
  int result = 0;
  switch (s.entranceStep) {
    case 0:
      g_body->x -= 5.0f;
      // From 400 to the right of the camera eye, 36 steps of 5 bring it to 220, the first value
      // within the limit.
      if (g_body->x - CameraEyeX() <= 222.0f) s.entranceStep = 1;
      break;
    case 1:
      // Makes 39 moves, which also carry the chain roots out to 39 * 2.375 = 92.625 on either side
      // of the body.
      if (++s.gather < 40) {
        for (EnemyMember& p : s.pieces) {
          p.x += p.velocityX;
          p.y += p.velocityY;
        }
        s.spread += 2.375f;
      } else {
        s.gather = 0;
        s.entranceStep = 2;
      }
      break;
    case 2:
      // Joins one piece every second frame, in index order: a piece waits until the one before it
      // has joined.
      if (g_body->frame % 2 == 0)
        for (int i = 0; i < kBoss004Pieces; ++i)
          if (s.pieces[i].state == 1 && (i == 0 || s.pieces[i - 1].state == 0)) {
            s.pieces[i].state = 0;
            if (i == kBoss004Pieces - 1) {
              s.entranceStep = 3;
              // Restarts the count for the three-second wait in the next step.
              g_body->frame = 0;
            }
            break;
          }
      DrawBoss004Chain(0);
      DrawBoss004Chain(1);
      break;
    default:
      DrawBoss004Chain(0);
      DrawBoss004Chain(1);
      if (g_body->frame >= 3 * FrameRate) {
        s.entranceStep = 0;
        // Zeroed again so that the fight's first minute counts from here.
        g_body->frame = 0;
        result = 1;
      }
      break;
  }
  if (HitEnemy(g_body) >= 2) PlayBossSe(kBossBlockedSe);
  // The step is already back at 0 in the closing frame, so the result is checked as well to keep
  // the links tested then.
  if (s.entranceStep >= 2 || result == 1)
    for (int k = 0; k < 2; ++k)
      for (int l = 0; l < kBoss004Links; ++l)
        if (TestLink(Boss004Chains[k].links[l], k, l) >= 2) PlayBossSe(kBossBlockedSe);
  return result;
}

int FightBoss004(EnemyGroup* g) {
  if (g_body->y >= 330.0f || g_body->y <= 170.0f) g_body->speed = -g_body->speed;
  g_body->velocityY = g_body->speed;
  // After a minute the body drifts at 0.2 a frame towards the ship's x, and stands still in x when
  // level with it.
  if (g_body->frame >= 60 * FrameRate) g_body->velocityX = g_body->x < Ship.x ? 0.2f : g_body->x > Ship.x ? -0.2f : 0.0f;
  DrawBoss004Chain(0);
  DrawBoss004Chain(1);
  const int body = HitEnemy(g_body);
  if (body >= 2) PlayBossSe(kBossBlockedSe);
  else if (body == 1) AnswerShipContact();
  bool spent = true;
  const bool fire = g_body->frame % 30 == 0;
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < kBoss004Links; ++l) {
      EnemyMember* m = Boss004Chains[k].links[l];
      const int hit = TestLink(m, k, l);
      // Spent links still stop shots, with the blocked sound and no further damage.
      if (hit >= 2 && m->hitPoints > 0) {
        m->hitPoints -= BossShotDamage(hit);
        PlayBossSe(kBossHitSe);
      } else if (hit >= 2) {
        PlayBossSe(kBossBlockedSe);
      } else if (hit == 1) {
        AnswerShipContact();
      }
      m->damageLook = LinkLook(m->hitPoints);
      // Relies on the TestLink call above, which has just put the head at its world position. Both
      // heads fire every 30 frames, whatever their hit points.
      if (fire && l == kBoss004Links - 1) SpawnShot(m, kHeadShot);
      spent = spent && m->hitPoints <= 0;
    }
  if (BossShakePlay()) RunBossSwing(&Boss004.rock, kRock);
  if (!spent) return 1;
  KillBoss(g_body, g->kind);
  ClearBossShapes(g);
  return 2;
}

namespace {

void BreakUp004(EnemyGroup*) {
  Boss004State& s = Boss004;
  // The effects and the change to world positions belong to the first frame of the break-up only.
  if (s.linksBurst == 0) {
    BurstLinks();
    s.linksBurst = 1;
  }
  g_body->hitShape = 0;
  if (g_body->frame % 5 != 0 || LoosenNextPiece(g_pieces, kBoss004Pieces)) return;
  BossThrow level;
  level.fromCentre = false;
  level.floorBase = 250.0f;
  ThrowPieces(g_pieces, &Boss004Assets.objects[kBoss004Loose], kBoss004Pieces, s.floorOffsets, level);
  EndBossBreakUp(&s.defeat);
  s.defeat.counter = 1;  // the closing count starts one frame on
}

// The body pieces fall by their offsets from the body; a coin drops at the piece's world place.
bool Fall004(EnemyGroup* g) {
  BossFallRule rule;
  rule.coinRow = 3;
  rule.coinKind = g->kind;
  rule.keepY = true;
  int gone = 0;
  for (int i = 0; i < kBoss004Pieces; ++i) {
    EnemyMember& p = Boss004.pieces[i];
    // A scratch copy carrying the piece's world position, since the piece itself keeps falling in
    // offsets from the body.
    EnemyMember at = *g_body;
    at.x = g_body->x + p.x;
    at.y = g_body->y + p.y;
    at.z = g_body->z + p.z;
    gone += FallBossPiece(&p, Boss004.floorOffsets[i], rule, &at);
  }
  // Counts against the number of pieces, not memberCount, because the pieces aren't members of the
  // group.
  return gone >= kBoss004Pieces;
}

const BossDefeatSteps kDefeat = {false, BreakUp004, Fall004, 1};

}  // namespace

int DefeatBoss004(EnemyGroup* g) { return RunBossDefeat(g, &Boss004.defeat, kDefeat); }

// ---- draw --------------------------------------------------------------------------------------

namespace {

void* Object(int at) { return at >= 0 && at < kBossObjectsMax ? Boss004Assets.objects[at] : nullptr; }

void DrawHead(EnemyMember* head, int look) {
  const int h = ClampRow(look, kHeads);
  DrawPosedHierarchy(head->motions[h], Boss004Assets.hierarchies[h]);
}

void DrawChain(int k, bool gallery) {
  const Boss004Chain& c = Boss004Chains[k];
  for (int l = 0; l < kBoss004Links; ++l) {
    EnemyMember* m = c.links[l];
    if (m == nullptr) continue;
    if (!gallery && PartAlpha(*m) != 0.0f) continue;
    // The gallery places the roots at a fixed 88, because the spread is raised only by the
    // entrance. It also sets each link 28 further along z than the one before.
    nlMatPush(nullptr);
    if (gallery)
      nlMatTranslate(g_body->x + OffsetX(*m), g_body->y + OffsetY(*m) + (k == 0 ? 88.0f : -88.0f),
                     g_body->z + OffsetZ(*m) + 28.0f * float(l + 1));
    else
      nlMatTranslate(g_body->x + OffsetX(*m), g_body->y + ChainSide(k) + OffsetY(*m), g_body->z + OffsetZ(*m) + 52.0f);
    if (l < kBoss004Links - 1) PutBossObject(Object(kBoss004Link + (gallery ? 0 : ClampRow(m->damageLook, 5))));
    else DrawHead(m, gallery ? 0 : m->damageLook);
    nlMatPop(1);
  }
}

}  // namespace

int DrawBoss004(EnemyGroup*) {
  if (g_body == nullptr) return 0;
  Boss004State& s = Boss004;
  if (BossInGallery()) {
    // The chains are stepped here for the gallery, the one case where drawing advances them.
    DrawBoss004Chain(0);
    DrawBoss004Chain(1);
    PushAtMember(g_body);
    for (int i = 0; i < kBoss004Pieces; ++i) {
      s.pieces[i].state = 0;
      PutBossObject(Object(kBoss004Joined + i));
    }
    nlMatPop(1);
    DrawChain(0, true);
    DrawChain(1, true);
    return 0;
  }
  PushAtMember(g_body);
  // The rocking turns only the body pieces; the chains are drawn after the pop and stay unrotated.
  nlMatRotY(s.rock.yaw.current);
  for (int i = 0; i < kBoss004Pieces; ++i) {
    EnemyMember& p = s.pieces[i];
    if (Hidden(p) != 0) continue;
    nlMatPush(nullptr);
    nlMatTranslate(p.x, p.y, p.z);
    PutBossObject(Object((p.state == 0 ? kBoss004Joined : kBoss004Loose) + i), PartAlpha(p));
    nlMatPop(1);
  }
  nlMatPop(1);
  // The chains stay hidden while the body is still sliding in.
  if (BossPhase == 0 && s.entranceStep == 0) return 0;
  DrawChain(0, false);
  DrawChain(1, false);
  return 0;
}


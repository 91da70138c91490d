/*
 * Runs six enemy bases through one cycle of opening, launching, closing and resting, with a
 * constant rule for each base holding its differences in timing and player. The opener plays
 * forward to its last frame to open and is then rebound to play back to frame 0 to close. Think
 * keeps the state in the member's work word and the count in tick; the moves pass MoveBase small
 * hooks for a light or a wreck, and these reuse member words that the draws read. Each base's
 * assets must be loaded before its spawn and draw use them.
 */
#include "shooter/kinds/motion_bases.h"

#include "shooter/core/base/globals.h"
#include "shooter/core/world/motion.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/tav/nlmat.h"

SmallKindAssets Base002Assets, Base003Assets, Base005Assets, Base009Assets, Base011Assets,
    Base012Assets;
// Shared by all BASE005 members and advanced by the draw, so it stands still while none is
// visible.
int32_t Base005FlameFrame = 0;

namespace {

// Idle is 0, so a zeroed member starts there.
enum LaunchState { kIdle, kStart, kOpening, kOpen, kClosing, kResting };

// How one of the six runs its cycle.
struct MotionBaseRule {
  BaseModule module;
  // An index into motions and motionSlots alike, so a rebind finds the opener's own motion.
  int opener;                // the member's player that opens the base (0 = player 1)
  float secondLaunch;        // seconds into the open state of the second launch; 0: none
  int32_t closeTick;         // the open state's count at which it closes (-1: one second)
  // With a close at 50 and tick starting from 0, raising first closes on the 50th think and
  // raising after on the 51st. Raising after also leaves tick at 1 for the closing and the rest.
  bool closeRaiseFirst;      // the tick is raised before the close test (else after it)
  bool restRaiseFirst;       // the same for the rest's test
  // Needed where tick may not be 0 on opening; BASE002 and BASE003 do without it because their
  // rest ends with tick at 0.
  bool restartTickOnOpen;    // tick 0 when the opening has played
  // An ordinary think runs the opener again straight after this pause, so it only lasts when the
  // think returns early.
  bool pauseAtStart;         // the opener is paused in the start state too (BASE011)
};

// BASE002 and BASE009 open with their second player, so the first is left out of the cycle's
// pausing and running.
constexpr MotionBaseRule kBase002{{48, 32, 38, 39, {29, 21, 19, 11, 3, 1}}, 1, 1.6f, 110, true, true, false, false};
constexpr MotionBaseRule kBase003{{49, 40, 40, 41, {33, 25, 23, 13, 3, 1}}, 0, 0.5f, -1, true, true, false, false};
constexpr MotionBaseRule kBase005{{51, 44, 44, 45, {37, 29, 23, 11, 7, 1}}, 0, 0.5f, 50, true, false, true, false};
constexpr MotionBaseRule kBase009{{54, 44, 52, 53, {37, 27, 21, 9, 3, 1}}, 1, 0.5f, 50, false, false, true, false};
constexpr MotionBaseRule kBase011{{56, 48, 56, 57, {41, 31, 23, 11, 3, 1}}, 0, 0.5f, 50, false, false, true, true};
constexpr MotionBaseRule kBase012{{57, 50, 58, 59, {43, 33, 23, 11, 3, 1}}, 0, 0.0f, 50, false, false, true, false};

// The lid comes down from 6 by 0.2 a frame, in about 30 frames.
constexpr float kLidLift = 6.0f, kLidStep = 0.2f;
constexpr float kWreckGround = 13.0f, kBase012Ground = 3.0f, kSinkStep = 2.0f;
constexpr float kBackOffZ = -60.0f;
constexpr int32_t kLightFrames = 15;
constexpr int kFlameFrames = 10;
constexpr float kFlameLift = 35.0f;

// The member: zeroed, at its row, the opener paused at frame 0 and holding at its ends (the
// closing stops on frame 0 and the opening on its last frame at either frame rate).
EnemyMember* Spawn(EnemyGroup* g, const MotionBaseRule& rule, const SmallKindAssets& a, int players) {
  EnemyMember* m = SpawnBaseMember(g, rule.module, a, players, 0);
  // Only the opener is paused and held; a second player is left unpaused, as BASE012's must be for
  // its falling motion.
  if (MotionPlayer* p = m->motions[rule.opener]) p->flags |= kMotionPaused | kMotionHold;
  return m;
}

void Launch(EnemyGroup* g, EnemyMember* m, const MotionBaseRule& rule) {
  // Called before the tick is raised, so tick 0 gives the first launch. A second launch of 0
  // seconds means none, as for BASE012.
  if (m->tick == 0 || (rule.secondLaunch > 0.0f && m->tick == BaseFrames(rule.secondLaunch))) LaunchFromBase(g);
}

// One think of the cycle. The opener is paused before the BasesHeld test, so a waiting or open
// base stands still while held. Idle comes before the hit point test; past idle, a destroyed base
// goes no further, which leaves tick and the other words free for the wreck hooks.
void Think(EnemyGroup* g, const MotionBaseRule& rule) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr) return;
  MotionPlayer* opener = m->motions[rule.opener];
  const int32_t state = m->work;
  if (state == kIdle || state == kOpen || state == kResting || (rule.pauseAtStart && state == kStart))
    PausePlayer(opener);
  if (BasesHeld()) return;
  if (state == kIdle) {
    if (ShipNearBase(m)) m->work = kStart;
    return;
  }
  if (m->hitPoints == 0) return;
  // A negative close tick follows the current frame rate; the others are fixed counts, whatever
  // the rate.
  const int32_t close = rule.closeTick < 0 ? FrameRate : rule.closeTick;
  switch (state) {
    case kStart:
      RunPlayer(opener);
      m->work = kOpening;
      break;
    case kOpening:
      if (PlayerReached(opener, LastFrame(opener))) {
        PausePlayer(opener);
        m->work = kOpen;
        m->hitShape = rule.module.openShape;
        if (rule.restartTickOnOpen) m->tick = 0;
      }
      break;
    case kOpen:
      Launch(g, m, rule);
      if (rule.closeRaiseFirst) ++m->tick;
      if (m->tick == close) {
        m->tick = 0;
        // Rebound in the other direction before it runs, so the lid goes back the way it came and
        // the closing ends on frame 0.
        if (opener != nullptr) BindMotion(opener, m->motionSlots[rule.opener], 0, 1);
        RunPlayer(opener);
        m->work = kClosing;
      }
      if (!rule.closeRaiseFirst) ++m->tick;
      break;
    case kClosing:
      if (PlayerReached(opener, 0.0f)) {
        // Bound forward again for the next cycle, then paused until the start state runs it.
        if (opener != nullptr) BindMotion(opener, m->motionSlots[rule.opener], 0, 0);
        PausePlayer(opener);
        m->work = kResting;
        m->hitShape = rule.module.closedShape;
      }
      break;
    case kResting:
      if (rule.restRaiseFirst) ++m->tick;
      // For BASE009, which enters with tick at 1, the rest ends on think number BaseFrames(4.0f);
      // BASE005 enters with 0 and takes one more. The reset leaves tick at 0 for idle.
      if (m->tick == BaseFrames(4.0f)) {
        m->tick = 0;
        m->work = kIdle;
      } else if (!rule.restRaiseFirst) {
        ++m->tick;
      }
      break;
    default:
      break;
  }
}

// ---- the wrecks and BASE003's light --------------------------------------------------------

void StepLight(EnemyMember* m) {
  // Bounces work3 between 0 and 14, with work2 as the direction: reaching 14 turns it down and
  // reaching 0 turns it up. Each end shows once, so the loop is 28 frames long.
  m->work3 += m->work2 == 0 ? 1 : -1;
  if (m->work3 >= kLightFrames - 1) m->work2 = 1;
  if (m->work3 <= 0) m->work2 = 0;
}

// The wreck loses 2 of height a frame and sways, drifting back until z reaches -60. Once at or
// below 13 it is pinned there on each call, its sway is levelled and the lid settles onto it,
// stopping at 0.
void SinkBase003(EnemyMember* m) {
  m->y -= kSinkStep;
  if (m->y > kWreckGround) {
    SwayWreck(&m->yawOffset, &m->roll);
    if (m->z > kBackOffZ) m->z -= 1.0f;
  } else {
    m->y = kWreckGround;
    m->speed2 -= kLidStep;
    if (m->speed2 < 0.0f) m->speed2 = 0.0f;
    m->yawOffset = 0;
  }
}

void FlickerBase005(EnemyMember* m) {
  // The frame moves only on every fourth tick, so frames 0 and 1 each last four ticks; at 2 both
  // words go back to 0, a loop of eight.
  if (++m->tick % 4 == 0 && ++m->frame == 2) m->frame = m->tick = 0;
}

void FallBase012(EnemyMember* m) {
  if (m->y > kBase012Ground) m->y -= kSinkStep;
  // Catches a step that overshoots: a height of 4 drops to 2 and is set back to 3.
  if (m->y <= kBase012Ground) m->y = kBase012Ground;
}

// ---- draw helpers ----------------------------------------------------------------------------

MotionPlayer* Player(const EnemyMember* m, int p) { return m->motions[p]; }

// Puts `object` when loaded (the looks and frames index inside the loaded table).
void* Object(const SmallKindAssets& a, int first, int index, int count) {
  // The clamp works on the index before the offset is added, so a wild index cannot reach into the
  // next group of objects.
  return a.objects[first + ClampRow(index, count)];
}

}  // namespace

// ---- BASE002 ---------------------------------------------------------------------------------

void LoadBase002() { LoadBaseKind(kBase002.module.kind, &Base002Assets); }
void UnloadBase002() { UnloadSmallKind(&Base002Assets); }
int SpawnBase002(EnemyGroup* g) {
  Spawn(g, kBase002, Base002Assets, 2);
  return 0;
}
int ThinkBase002(EnemyGroup* g) {
  Think(g, kBase002);
  return 0;
}
int MoveBase002(EnemyGroup* g) {
  MoveBase(g, kBase002.module, {});
  return 0;
}
int DrawBase002(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base002Assets;
  enum { kBody, kRuin, kLooks };
  PushAtMember(m);
  // The gallery shows the intact base whatever its hit points.
  if (m->hitPoints > 0 || InGallery()) {
    if (InGallery() || ModelVisible(a.objects[kBody])) {
      PutModel(a.objects[kBody]);
      PutModel(LookObject(a, kLooks, m));
    }
    // Outside the visibility test, so both hierarchies are posed and drawn even when the body is
    // not visible.
    DrawPosedHierarchy(Player(m, 0), a.hierarchies[0]);
    DrawPosedHierarchy(Player(m, 1), a.hierarchies[1]);
  } else if (ModelVisible(a.objects[kRuin])) {
    PutModel(a.objects[kRuin]);
  }
  nlMatPop(1);
  return 0;
}

// ---- BASE003 ---------------------------------------------------------------------------------

void LoadBase003() { LoadBaseKind(kBase003.module.kind, &Base003Assets); }
void UnloadBase003() { UnloadSmallKind(&Base003Assets); }
int SpawnBase003(EnemyGroup* g) {
  // speed2 serves as the height of the wreck's lid, which SinkBase003 lowers after landing.
  Spawn(g, kBase003, Base003Assets, 1)->speed2 = kLidLift;
  return 0;
}
int ThinkBase003(EnemyGroup* g) {
  Think(g, kBase003);
  return 0;
}
int MoveBase003(EnemyGroup* g) {
  // The light steps while the base stands; SinkBase003 takes over for the wreck.
  MoveBase(g, kBase003.module, {.bob = true, .standing = StepLight, .wreck = SinkBase003});
  return 0;
}
int DrawBase003(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base003Assets;
  // The six looks fill objects 3 to 8, which is why the lights begin at 9 and end at 23.
  enum { kBody, kWreck1, kWreck2, kLooks, kLights = 9 };
  PushAtMember(m);
  if (m->hitPoints > 0) {
    if (ModelVisible(a.objects[kBody])) {
      PutModel(a.objects[kBody]);
      PutModel(LookObject(a, kLooks, m));
      PutModel(Object(a, kLights, m->work3, kLightFrames));
      DrawPosedHierarchy(Player(m, 0), a.hierarchies[0]);
    }
  } else {
    // SwayWreck's yawOffset is used as a roll about z here, so both wreck pieces rock together.
    nlMatRotZ(m->yawOffset);
    if (ModelVisible(a.objects[kWreck1])) {
      PutModel(a.objects[kWreck1]);
      // Must come after the first piece, so that only the lid is raised.
      nlMatTranslate(0.0f, m->speed2, 0.0f);
      PutModel(a.objects[kWreck2]);
    }
  }
  nlMatPop(1);
  return 0;
}

// ---- BASE005 ---------------------------------------------------------------------------------

void LoadBase005() {
  LoadBaseKind(kBase005.module.kind, &Base005Assets);
  // A fresh load starts the flame at its first frame.
  Base005FlameFrame = 0;
}
void UnloadBase005() { UnloadSmallKind(&Base005Assets); }
int SpawnBase005(EnemyGroup* g) {
  Spawn(g, kBase005, Base005Assets, 1);
  return 0;
}
int ThinkBase005(EnemyGroup* g) {
  Think(g, kBase005);
  return 0;
}
int MoveBase005(EnemyGroup* g) {
  MoveBase(g, kBase005.module, {.wreck = FlickerBase005});
  return 0;
}
int DrawBase005(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base005Assets;
  // Looks are objects 2 to 7, flames 8 to 17 and the ruin's two frames 18 and 19.
  enum { kBody, kRuin, kLooks, kFlames = 8, kRuinFrames = 18 };
  const bool gallery = InGallery();
  PushAtMember(m);
  // The body's visibility decides for the ruin too, so the flame goes on burning over a visible
  // wreck.
  if (ModelVisible(a.objects[kBody])) {
    void* flame = Object(a, kFlames, gallery ? 0 : Base005FlameFrame, kFlameFrames);
    if (m->hitPoints > 0 || gallery) {
      PutModel(a.objects[kBody]);
      PutModel(LookObject(a, kLooks, m));
      DrawPosedHierarchy(Player(m, 0), a.hierarchies[0]);
      // Not undone until the final pop, so it has to follow everything that belongs at the base's
      // own position. The ruin draws its flame without this shift.
      nlMatTranslate(0.0f, 0.0f, kFlameLift);
      PutModel(flame);
    } else {
      PutModel(a.objects[kRuin]);
      PutModel(flame);
      PutModel(Object(a, kRuinFrames, m->frame, 2));
    }
    // Steps once a visible draw and wraps from 9 to 0; the gallery keeps the first flame.
    if (!gallery && ++Base005FlameFrame >= kFlameFrames) Base005FlameFrame = 0;
  }
  nlMatPop(1);
  return 0;
}

// ---- BASE009 ---------------------------------------------------------------------------------

void LoadBase009() { LoadBaseKind(kBase009.module.kind, &Base009Assets); }
void UnloadBase009() { UnloadSmallKind(&Base009Assets); }
int SpawnBase009(EnemyGroup* g) {
  Spawn(g, kBase009, Base009Assets, 2);
  return 0;
}
int ThinkBase009(EnemyGroup* g) {
  Think(g, kBase009);
  return 0;
}
int MoveBase009(EnemyGroup* g) {
  MoveBase(g, kBase009.module, {});
  return 0;
}
int DrawBase009(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base009Assets;
  enum { kBody, kRuin, kLooks };
  PushAtMember(m);
  if (m->hitPoints > 0) {
    if (ModelVisible(a.objects[kBody])) {
      PutModel(a.objects[kBody]);
      PutModel(LookObject(a, kLooks, m));
      // Here both hierarchies depend on the body being visible, unlike BASE002's.
      DrawPosedHierarchy(Player(m, 0), a.hierarchies[0]);
      DrawPosedHierarchy(Player(m, 1), a.hierarchies[1]);
    }
  } else if (ModelVisible(a.objects[kRuin])) {
    PutModel(a.objects[kRuin]);
  }
  nlMatPop(1);
  return 0;
}

// ---- BASE011 ---------------------------------------------------------------------------------

void LoadBase011() { LoadBaseKind(kBase011.module.kind, &Base011Assets); }
void UnloadBase011() { UnloadSmallKind(&Base011Assets); }
int SpawnBase011(EnemyGroup* g) {
  Spawn(g, kBase011, Base011Assets, 1);
  return 0;
}
int ThinkBase011(EnemyGroup* g) {
  Think(g, kBase011);
  return 0;
}
int MoveBase011(EnemyGroup* g) {
  MoveBase(g, kBase011.module, {});
  return 0;
}
int DrawBase011(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base011Assets;
  // The extra model sits between body and ruin, so the looks start at object 3.
  enum { kBody, kExtra, kRuin, kLooks };
  PushAtMember(m);
  if (m->hitPoints > 0) {
    if (ModelVisible(a.objects[kBody])) {
      PutModel(a.objects[kBody]);
      DrawPosedHierarchy(Player(m, 0), a.hierarchies[0]);
      PutModel(LookObject(a, kLooks, m));
      PutModel(a.objects[kExtra]);
    }
  } else if (ModelVisible(a.objects[kRuin])) {
    PutModel(a.objects[kRuin]);
  }
  nlMatPop(1);
  return 0;
}

// ---- BASE012 ---------------------------------------------------------------------------------

void LoadBase012() { LoadBaseKind(kBase012.module.kind, &Base012Assets); }
void UnloadBase012() { UnloadSmallKind(&Base012Assets); }
int SpawnBase012(EnemyGroup* g) {
  // The first player opens the base and the second poses the falling wreck.
  Spawn(g, kBase012, Base012Assets, 2);
  return 0;
}
int ThinkBase012(EnemyGroup* g) {
  Think(g, kBase012);
  return 0;
}
int MoveBase012(EnemyGroup* g) {
  MoveBase(g, kBase012.module, {.wreck = FallBase012});
  return 0;
}
int DrawBase012(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base012Assets;
  constexpr int kFallingTree = 6;
  PushAtMember(m);
  // Hierarchies 0 to 5 are the damage looks, all posed by the first player, and the falling tree
  // follows at 6. There is no visibility test and no separate body model here.
  if (m->hitPoints > 0) DrawPosedHierarchy(Player(m, 0), a.hierarchies[ClampRow(m->damageLook, 6)]);
  else DrawPosedHierarchy(Player(m, 1), a.hierarchies[kFallingTree]);
  nlMatPop(1);
  return 0;
}

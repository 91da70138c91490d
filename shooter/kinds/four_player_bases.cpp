/*
 * Steps two enemy bases through a repeating cycle kept in the member's work word: wait for the
 * ship, open, launch, close, rest. Each think first pauses the players that must stand still in
 * the current state, then, unless the bases are held, advances the state, with tick counting the
 * timed ones. The move hands over to MoveBase with no extra hooks, and the draw poses the
 * hierarchies from the same players, so what is seen follows the think's pausing and running. With
 * no hit points left nothing launches and the draw shows the wreck.
 */
#include "shooter/kinds/four_player_bases.h"

#include <initializer_list>

#include "shooter/core/base/globals.h"
#include "shooter/core/world/motion.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/tav/nlmat.h"

SmallKindAssets Base006Assets, Base010Assets;

namespace {

constexpr BaseModule kBase006{52, 46, 46, 47, {39, 29, 25, 13, 3, 1}};
constexpr BaseModule kBase010{55, 44, 54, 54, {37, 27, 21, 9, 3, 1}};
constexpr int kPlayers = 4;
// One motion holds both halves of the cycle: the frames up to 45 open the base and those from 45
// to the end close it.
constexpr float kOpenFrame = 45.0f;
constexpr int32_t kOpenTicks = 50;          // BASE006's open state
// Thirty steps of 485 bring the tilt to -14550 before the base launches.
constexpr int32_t kTiltStep = 485, kTiltFrames = 30, kBase010OpenTicks = 120;
constexpr float kPartStopDown = 10.0f, kPartStopBack = 20.0f;
constexpr float kTiltPivotY = 42.0f, kTiltPivotZ = -26.0f;
constexpr int kLookTrees = 3;               // BASE010's look n is hierarchy 3 + n

void Pause(EnemyMember* m, std::initializer_list<int> players) {
  for (int p : players) PausePlayer(m->motions[p]);
}
void Run(EnemyMember* m, std::initializer_list<int> players) {
  for (int p : players) RunPlayer(m->motions[p]);
}

// True at the start of the open state and again half a second in. It must be asked before the tick
// is raised, or the launch at tick 0 is lost.
bool AtLaunchTick(const EnemyMember* m) { return m->tick == 0 || m->tick == BaseFrames(0.5f); }

}  // namespace

// ---- BASE006 ---------------------------------------------------------------------------------

namespace {
// Kept in the member's work word; idle has to stay 0, the state of a freshly zeroed member.
enum Base006State { k6Idle, k6Start, k6Opening, k6Open, k6Closing, k6Resting };
enum Base006Object { k6Main, k6Wreck, k6Looks };
}  // namespace

void LoadBase006() { LoadBaseKind(kBase006.kind, &Base006Assets); }
void UnloadBase006() { UnloadSmallKind(&Base006Assets); }

int SpawnBase006(EnemyGroup* g) {
  // The hold keeps a motion on its last frame, where the closing state looks for it, instead of
  // letting it run round.
  SpawnBaseMember(g, kBase006, Base006Assets, kPlayers, kMotionPaused | kMotionHold);
  return 0;
}

// The pausing precedes the BasesHeld test, so a resting base stands still even while the bases are
// held. The state is read once at the top: a change made here takes effect in the next think,
// which is why the cases that stop the players also pause them themselves.
int ThinkBase006(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const int32_t state = m->work;
  if (state == k6Idle || state == k6Open || state == k6Resting) Pause(m, {0, 1, 2, 3});
  if (BasesHeld()) return 0;
  if (state == k6Idle) {
    if (ShipNearBase(m)) m->work = k6Start;
    return 0;
  }
  // A destroyed base stays frozen in its state, so it neither launches nor changes its hit shape
  // again.
  if (m->hitPoints == 0) return 0;
  switch (state) {
    case k6Start:
      for (int p = 0; p < kPlayers; ++p) {
        // Rebinding puts all four motions back on frame 0, since the last closing left them at
        // their end.
        BindMotion(m->motions[p], m->motionSlots[p], 0, 0);
        RunPlayer(m->motions[p]);
      }
      m->work = k6Opening;
      break;
    case k6Opening:
      if (PlayerReached(m->motions[0], kOpenFrame)) {
        Pause(m, {0, 1, 2, 3});
        m->work = k6Open;
        m->tick = 0;
        m->hitShape = kBase006.openShape;
      }
      break;
    case k6Open:
      if (AtLaunchTick(m)) LaunchFromBase(g);
      // Raised before the test: the state sees ticks 0 to 49 and closes on its 50th think.
      if (++m->tick == kOpenTicks) {
        m->tick = 0;
        Run(m, {0, 1, 2, 3});
        m->work = k6Closing;
      }
      break;
    case k6Closing:
      if (PlayerReached(m->motions[0], LastFrame(m->motions[0]))) {
        Pause(m, {0, 1, 2, 3});
        m->work = k6Resting;
        m->hitShape = kBase006.closedShape;
      }
      break;
    case k6Resting:
      // Tested before the raise, so the rest lasts one think more than BaseFrames(4.0f). The 1
      // that stays in tick on the way to idle is cleared when the opening ends.
      if (m->tick == BaseFrames(4.0f)) {
        m->tick = 0;
        m->work = k6Idle;
      }
      ++m->tick;
      break;
    default:
      break;
  }
  return 0;
}

int MoveBase006(EnemyGroup* g) {
  MoveBase(g, kBase006, {});
  return 0;
}

int DrawBase006(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base006Assets;
  PushAtMember(m);
  if (m->hitPoints > 0) {
    if (ModelVisible(a.objects[k6Main])) {
      DrawPosedHierarchy(m->motions[0], a.hierarchies[0]);
      DrawPosedHierarchy(m->motions[1], a.hierarchies[1]);
      // The fourth hierarchy is posed with the third and only the third is drawn.
      nlMatPush(nullptr);
      if (m->motions[2] != nullptr && a.hierarchies[2] != nullptr) AnimateHierarchy(m->motions[2], a.hierarchies[2]);
      if (m->motions[3] != nullptr && a.hierarchies[3] != nullptr) AnimateHierarchy(m->motions[3], a.hierarchies[3]);
      if (a.hierarchies[2] != nullptr) DrawHierarchy(a.hierarchies[2]);
      nlMatPop(1);
      PutModel(a.objects[k6Main]);
      PutModel(LookObject(a, k6Looks, m));
    }
  } else if (ModelVisible(a.objects[k6Wreck])) {
    PutModel(a.objects[k6Wreck]);
  }
  nlMatPop(1);
  return 0;
}

// ---- BASE010 ---------------------------------------------------------------------------------

namespace {
// The order of the cycle; the two tilt states are the ones in which player 3 moves.
enum Base010State { k10Idle, k10Start, k10TiltDown, k10Open, k10TiltBack, k10Closing, k10Resting };
enum Base010Object { k10Body, k10Wreck };
}  // namespace

void LoadBase010() { LoadBaseKind(kBase010.kind, &Base010Assets); }
void UnloadBase010() { UnloadSmallKind(&Base010Assets); }

int SpawnBase010(EnemyGroup* g) {
  // No hold here: the think sets and clears it on player 1 as the cycle needs.
  SpawnBaseMember(g, kBase010, Base010Assets, kPlayers, kMotionPaused);
  return 0;
}

// Works like ThinkBase006 with two tilt states around the launches, but never rebinds the motions
// or changes the hit shape. Players 1, 2 and 4 carry the opening and closing, while player 3 moves
// only during the tilts, so the two sets are paused by separate tests.
int ThinkBase010(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const int32_t state = m->work;
  if (state != k10Start && state != k10Closing) Pause(m, {0, 1, 3});
  if (state != k10TiltDown && state != k10TiltBack) Pause(m, {2});
  if (BasesHeld()) return 0;
  if (state == k10Idle) {
    if (ShipNearBase(m)) m->work = k10Start;
    return 0;
  }
  if (m->hitPoints == 0) return 0;
  MotionPlayer* lead = m->motions[0];
  MotionPlayer* part = m->motions[2];
  switch (state) {
    case k10Start:
      // Player 1 runs on past its end again (it held there for the closing).
      if (lead != nullptr) lead->flags &= ~uint32_t(kMotionHold);
      Run(m, {0, 1, 3});
      if (PlayerReached(lead, kOpenFrame)) {
        Pause(m, {0, 1, 3});
        m->tick = 0;
        m->work = k10TiltDown;
      }
      break;
    case k10TiltDown:
      m->roll -= kTiltStep;
      if (++m->tick == kTiltFrames) {
        m->tick = 0;
        m->work = k10Open;
      }
      RunPlayer(part);
      // The run above is repeated on each tick of the tilt, so this pause has to follow it to keep
      // the part stopped at frame 10 until the 30 ticks are over.
      if (PlayerReached(part, kPartStopDown)) PausePlayer(part);
      break;
    case k10Open:
      if (AtLaunchTick(m)) LaunchFromBase(g);
      if (m->tick == kBase010OpenTicks) {
        m->tick = 0;
        m->work = k10TiltBack;
      }
      // Also raised on the tick that leaves the state, so the tilt back starts with tick at 1.
      ++m->tick;
      break;
    case k10TiltBack:
      m->roll += kTiltStep;
      if (++m->tick == kTiltFrames) {
        m->tick = 0;
        m->work = k10Closing;
        // Starting from tick 1, the way back has 29 steps: -14550 + 29 * 485 = -485. Setting 0
        // removes that remainder, which would otherwise add up from cycle to cycle.
        m->roll = 0;
      }
      RunPlayer(part);
      if (PlayerReached(part, kPartStopBack)) {
        PausePlayer(part);
        part->frame = 0.0f;
      }
      break;
    case k10Closing:
      // Player 1 holds at its end, so that it stops there at either frame rate.
      if (lead != nullptr) lead->flags |= kMotionHold;
      Run(m, {0, 1, 3});
      if (PlayerReached(lead, LastFrame(lead))) {
        Pause(m, {0, 1, 3});
        m->tick = 0;
        m->work = k10Resting;
      }
      break;
    case k10Resting:
      if (m->tick == BaseFrames(4.0f)) {
        m->tick = 0;
        m->work = k10Idle;
      }
      ++m->tick;
      break;
    default:
      break;
  }
  return 0;
}

int MoveBase010(EnemyGroup* g) {
  MoveBase(g, kBase010, {});
  return 0;
}

int DrawBase010(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base010Assets;
  PushAtMember(m);
  if (m->hitPoints > 0) {
    if (ModelVisible(a.objects[k10Body])) {
      PutModel(a.objects[k10Body]);
      DrawPosedHierarchy(m->motions[0], a.hierarchies[0]);
      nlMatPush(nullptr);
      // Turns about the point (0, 42, -26): it is moved to the origin, rotated and moved back, so
      // it stays in place. The inner push and pop keep the tilt off the hierarchies drawn after
      // it.
      nlMatTranslate(0.0f, kTiltPivotY, kTiltPivotZ);
      nlMatRotX(m->roll);
      nlMatTranslate(0.0f, -kTiltPivotY, -kTiltPivotZ);
      DrawPosedHierarchy(m->motions[1], a.hierarchies[1]);
      nlMatPop(1);
      DrawPosedHierarchy(m->motions[2], a.hierarchies[2]);
      // Look 0 picks hierarchy 3 and look 5 hierarchy 8; the same player poses whichever is
      // picked, so a change of look does not restart the motion.
      DrawPosedHierarchy(m->motions[3], a.hierarchies[kLookTrees + ClampRow(m->damageLook, 6)]);
    }
  } else if (ModelVisible(a.objects[k10Wreck])) {
    PutModel(a.objects[k10Wreck]);
  }
  nlMatPop(1);
  return 0;
}

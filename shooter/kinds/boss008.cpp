/*
 * Fights six heads in turn, each laying a trail of straight and corner pieces behind it.
 * MoveBoss008 carries the members along with the camera and dispatches the phase; FightBoss008
 * picks the current head and its form, and KeepHeight then corrects heights. A leg closes the
 * straight piece being laid, turns the head, and lays a corner and a new straight piece, whose end
 * follows the head. The trail's count names the slot in use, and piece i is drawn at the place of
 * the i-th enemy shot, so pieces and shots must be created and cleared together.
 */
#include "shooter/kinds/boss008.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/boss008_ending.h"
#include "shooter/kinds/boss008_trail.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"

Boss008LinkTable Boss008Links;
BossKindAssets Boss008Assets;
Boss008Words Boss008;
int32_t Boss008GalleryHead;

namespace {

constexpr int kKind = 42;
constexpr int kHeads = 6;
constexpr int kHeadShape = 79;
constexpr int kStraightShot = 27, kCornerShot = 28;
constexpr int kTurnStep = 2730;
constexpr float kForm1Speeds[4] = {3, 4, 5, 6};

// Head words: the turn angle (about z), the mouth frame and its direction, the current flag.
int32_t& TurnAngle(EnemyMember& m) { return m.yawOffset; }
int32_t& Mouth(EnemyMember& m) { return m.work2; }
int32_t& MouthBack(EnemyMember& m) { return m.state; }
int32_t& Current(EnemyMember& m) { return m.work; }

bool Horizontal(int direction) { return direction == kLeft || direction == kRight; }

void* Object(int n) { return Boss008Assets.objects[n]; }

EnemyMember& CurrentHead() { return *Boss008.heads[Boss008.headIndex < kHeads ? Boss008.headIndex : kHeads - 1]; }

// ---- the legs --------------------------------------------------------------------------------

void TurnBoss008Head(EnemyMember& head) {
  const int from = Boss008.previousDirection, to = Boss008.direction;
  const int target = Boss008DirectionAngle(to);
  Boss008.turnRate = 0;
  if (from == kLeft && to == kUp) {
    TurnAngle(head) += 0x10000;
    Boss008.turnRate = -kTurnStep;
  } else if (from == kUp && to == kLeft) {
    TurnAngle(head) -= 0x10000;
    Boss008.turnRate = kTurnStep;
  } else if (std::abs(to - from) == 1) {
    Boss008.turnRate = target < TurnAngle(head) ? -kTurnStep : kTurnStep;
  }
}

// One turning frame: 1 once the head faces its new direction.
int StepBoss008Turn(EnemyMember& head) {
  const int target = Boss008DirectionAngle(Boss008.direction);
  TurnAngle(head) += Boss008.turnRate;
  // Passing the target counts as arriving, since the steps need not land on it: six steps of 2730
  // make 16380, 4 short of a right angle of 16384, so a seventh frame ends the turn and the exact
  // angle is set.
  const bool there = Boss008.turnRate == 0 || (Boss008.turnRate > 0 && TurnAngle(head) >= target) ||
                     (Boss008.turnRate < 0 && TurnAngle(head) <= target);
  if (there) TurnAngle(head) = target;
  return there ? 1 : 0;
}

float AxisDistance(const Boss008TrailPiece& p) {
  return Horizontal(p.direction) ? std::fabs(p.end[0] - p.start[0]) : std::fabs(p.end[1] - p.start[1]);
}

void MoveBoss008Head(EnemyMember& head) {
  head.x += head.velocityX;
  head.y += head.velocityY;
  Boss008TrailPiece& p = TrailPiece(Boss008TrailRecord.count);
  p.end[0] = head.x;
  p.end[1] = head.y;
  // Length is in units of 16, with one extra so that the growing piece reaches under the head: a
  // distance of 40 gives 2 + 1 = 3.
  p.length = std::floor(float(int(AxisDistance(p))) / 16.0f) + 1.0f;
}

// Fixes the piece being laid at the head's position and moves on to the next slot. The extra unit
// of MoveBoss008Head is dropped, so 40 gives 2. The piece in slot 0 is measured along x with 16
// taken from its end: running left from 100 to 20 it gets 96 / 16 = 6 units, not 5.
void CloseBoss008Piece(EnemyMember& head) {
  Boss008Trail& t = Boss008TrailRecord;
  Boss008TrailPiece& p = TrailPiece(t.count);
  p.end[0] = head.x;
  p.end[1] = head.y;
  const float distance = t.count == 0 ? std::fabs(p.end[0] - 16.0f - p.start[0]) : AxisDistance(p);
  p.length = std::floor(distance / 16.0f);
  t.count = TrailSlot(t.count + 1);
}

void SetVelocityAlong(EnemyMember& head, float speed) {
  static const float kX[4] = {-1, 0, 1, 0}, kY[4] = {0, -1, 0, 1};
  head.velocityX = speed * kX[Boss008.direction & 3];
  head.velocityY = speed * kY[Boss008.direction & 3];
}

// Hits on the current head: damage, the flash, its death sounds; ship contact; trail contact.
void HitHead(EnemyMember& head, bool form1) {
  Boss008.hitFlash = 0;
  Boss008.trailTouched = 0;
  const int hit = HitEnemy(&head);
  if (hit == 1) AnswerShipContact();
  if (hit == -1) Boss008.trailTouched = 1;
  // The test for points left keeps the death sound and the coin to a single time, as HitHead still
  // runs each frame while a dead head's trail rolls back.
  if (hit >= 2 && head.hitPoints > 0) {
    PlayBossSe(6);
    head.hitPoints -= BossShotDamage(hit);
    Boss008.hitFlash = 1;
    if (head.hitPoints <= 0) {
      PlayBossSe(10);
      if (form1) DropBoss8ItemCoin(&head);
    }
  }
  const int h = Boss008.headIndex;
  // The limits grow with the head's index, as its points do. Head 3 starts with 32 and changes
  // look below 24, 21, 18, 15, 12 and 9; head 0 has limits of 0 and keeps look 0. Under 2 points
  // the last look stays.
  if (head.hitPoints >= 8 * h) head.damageLook = 0;
  else if (head.hitPoints >= 7 * h) head.damageLook = 1;
  else if (head.hitPoints >= 6 * h) head.damageLook = 2;
  else if (head.hitPoints >= 5 * h) head.damageLook = 3;
  else if (head.hitPoints >= 4 * h) head.damageLook = 4;
  else if (head.hitPoints >= 3 * h) head.damageLook = 5;
  else if (head.hitPoints >= 2) head.damageLook = 6;
}

// The head's death frame for heads 0-4: the trail rolls back; once it is gone the next head.
void HeadDies(EnemyMember& head) {
  // The last head has no successor, so its trail is not rolled back. Setting defeated makes
  // FightBoss008 return 2 in this same frame.
  if (Boss008.headIndex == kHeads - 1) {
    Boss008.defeated = 1;
    ShipHitHold = 1;
    BossArenaLock = 0;
    Boss008Links.clearRushBossAlive();
    StopMusic();
    AddScore(kKind);
    head.hitPoints = 0;
    head.hitShape = 0;
    return;
  }
  RetractBoss008Trail(&head);
}

// Ends a free-running leg and turns at a right angle towards the ship: a horizontal leg is
// followed by a vertical one and the other way round. The piece is closed first, while direction
// still names the axis it was laid along.
void FreeRunAfterStop(EnemyMember& head, bool form2) {
  CloseBoss008Piece(head);
  head.velocityX = head.velocityY = 0;
  Boss008.previousDirection = Boss008.direction;
  if (Horizontal(Boss008.direction)) {
    const bool up = !(Ship.y < head.y);
    Boss008.direction = up ? kUp : kDown;
    if (form2 && Boss008.firstVertical == -1) Boss008.firstVertical = up ? 1 : 0;
  } else {
    Boss008.direction = head.x < Ship.x ? kRight : kLeft;
  }
  TurnBoss008Head(head);
  Boss008.legState = 1;
}

// Snapping is done relative to the boss target, so the grid moves with it.
float SnappedX(float x) { return BossTargetX() + SnapBoss008X(x - BossTargetX()); }
float SnappedY(float y) { return BossTargetY() + SnapBoss008Y(y - BossTargetY()); }

// The free-running heads: 4 (form 2) and 5 (form 3).
int FreeRun(EnemyMember& head, bool form2) {
  const float speed = form2 ? 7.0f : 8.0f;
  HitHead(head, false);
  if (head.hitPoints <= 0) {
    HeadDies(head);
    return 1;
  }
  // A trail that has grown to this count kills the head. The death is handled on the next frame,
  // when the test above finds no points left.
  if (Boss008TrailRecord.count >= kTrailDeathCount) head.hitPoints = 0;
  if (Boss008.legState == 1) {
    if (StepBoss008Turn(head) != 0) {
      // The corner is laid only after the turn is finished. It moves the count on, so the straight
      // piece laid on the next frame gets its own slot.
      FireBoss008Shots(&head, 1, 1.0f);
      Boss008.legState = 0;
      Boss008.runStep = 0;
    }
    return 1;
  }
  SetVelocityAlong(head, speed);
  const float camX = CameraEyeX(), targetY = BossTargetY();
  const bool touched = Boss008.trailTouched != 0;
  if (Boss008.runStep == 0) {
    FireBoss008Shots(&head, 0, Horizontal(Boss008.direction) ? -1.0f : 0.0f);
    Boss008.verticalStart = head.y;
    Boss008.moved32 = 0;
    Boss008.chase = 0;
    Boss008.runStep = 1;
  } else if (Boss008.runStep == 1) {
    bool stop = false;
    switch (Boss008.direction) {
      case kLeft:
        if (touched) head.x = TrailHitX;
        stop = head.x <= camX - 320.0f || touched || (!form2 && head.x <= Ship.x);
        break;
      case kRight:
        if (form2 && head.x >= camX + 240.0f) stop = true;
        if (!form2 && head.x >= camX + 248.0f) {
          head.x = camX + 248.0f;
          stop = true;
        }
        if (touched) {
          head.x = TrailHitX - (form2 ? 16.0f : 18.0f);
          stop = true;
        }
        if (!form2 && head.x >= Ship.x) stop = true;
        break;
      case kDown:
        if (form2) {
          // KeepHeight moved the head by this amount at the end of the last frame, so the start of
          // the leg has to move too. Otherwise a camera movement would count towards the 32 units
          // that form 2 must travel before it may stop at the ship's height.
          Boss008.verticalStart += Boss008.heightCorrection;
          if (head.y <= Boss008.verticalStart - 32.0f) Boss008.moved32 = 1;
        }
        if (touched) {
          stop = true;
          if (form2) head.y = TrailHitY == 232.0f ? 200.0f : TrailHitY + 16.0f;
          else head.y = head.y <= targetY - 158.0f ? targetY - 174.0f : TrailHitY + 16.0f;
        } else if (head.y <= targetY - 174.0f) {
          stop = true;
        } else if (head.y <= Ship.y && (!form2 || Boss008.moved32 != 0)) {
          stop = true;
          if (form2) Boss008.chase = 1;
        }
        break;
      default:
        if (form2) {
          Boss008.verticalStart += Boss008.heightCorrection;
          if (head.y >= Boss008.verticalStart + 32.0f) Boss008.moved32 = 1;
        }
        if (touched) {
          stop = true;
          head.y = TrailHitY - 16.0f;
        } else if (head.y > targetY + 146.0f) {
          stop = true;
        } else if (head.y >= Ship.y && (!form2 || Boss008.moved32 != 0)) {
          stop = true;
          if (form2) Boss008.chase = 1;
        }
        break;
    }
    if (stop) Boss008.runStep = 2;
  }
  if (Boss008.runStep == 2) {
    if (Horizontal(Boss008.direction)) {
      head.x = SnappedX(head.x);
    } else if (form2 && Boss008.chase != 0) {
      if (Boss008.direction == kDown)
        head.y = SnappedY(std::fmin(head.y, Boss008.verticalStart - 40.0f) + (Boss008.firstVertical == 1 ? 8.0f : 0.0f));
      else
        head.y = SnappedY(std::fmax(head.y, Boss008.verticalStart + 32.0f) - (Boss008.firstVertical == 0 ? 8.0f : 0.0f));
    }
    FreeRunAfterStop(head, form2);
    return 1;
  }
  MoveBoss008Head(head);
  return 1;
}

// Height keeping: while the camera is low the whole boss, its shots and the piece being laid
// move with it, 13 above the camera's eye.
void KeepHeight(EnemyGroup* g) {
  Boss008.heightCorrection = 0;
  if (CameraRecords[0].eye[1] >= 280.0f) return;
  const float d = CameraRecords[0].eye[1] + 13.0f - Boss008.body->y;
  Boss008.heightCorrection = d;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->y += d;
  for (ShotNode* s = EnemyShots.head; s != nullptr; s = s->next) s->y += d;
  Boss008TrailPiece& p = TrailPiece(Boss008TrailRecord.count);
  p.start[1] += d;
  p.end[1] += d;
}

void DrawHead(EnemyMember& head) {
  const bool current = Current(head) != 0;
  nlMatPush(nullptr);
  nlMatTranslate(head.x, head.y, head.z);
  nlMatRotZ(TurnAngle(head));
  void* model = current ? Object(kH0 + 1 + (head.damageLook > 6 ? 6 : head.damageLook)) : Object(kH0);
  if (model != nullptr) nlObjPut(model);
  void* mouth = Object(kM0 + (current ? (Mouth(head) < 0 ? 0 : Mouth(head) > 14 ? 14 : Mouth(head)) : 0));
  if (mouth != nullptr) nlObjPut(mouth);
  void* eye = Object(current && Boss008.hitFlash != 0 ? kEyeFlash : kEye);
  if (eye != nullptr) nlObjPut(eye);
  nlMatPop(1);
}

void DrawBody(int object) {
  EnemyMember& b = *Boss008.body;
  PutBossObjectAt(b.x, b.y, b.z, Object(object), 1.0f);
}

// The gallery's head view: H1 at the body, its mouth bouncing between frames 0 and 14 (one step
// a frame, the first draw showing frame 1), turned by the body's angle.
void DrawGalleryHead() {
  EnemyMember& b = *Boss008.body;
  if (MouthBack(b) == 0) {
    if (++Mouth(b) >= 14) MouthBack(b) = 1;
  } else if (--Mouth(b) <= 0) {
    MouthBack(b) = 0;
  }
  nlMatPush(nullptr);
  nlMatTranslate(b.x, b.y, b.z);
  nlMatRotZ(TurnAngle(b));
  for (void* model : {Object(kH0 + 1), Object(kM0 + (Mouth(b) < 0 ? 0 : Mouth(b) > 14 ? 14 : Mouth(b)))})
    if (model != nullptr) nlObjPut(model);
  nlMatPop(1);
}

}  // namespace

void LoadBoss008() { LoadBossKind(kKind, &Boss008Assets); }
void UnloadBoss008() { UnloadBossKind(&Boss008Assets); }

int SpawnBoss008(EnemyGroup* g) {
  // Clears the words of an earlier fight, so the first head begins at waypoint 0, facing left,
  // with no leg under way.
  Boss008 = Boss008Words{};
  Boss008.body = AddEnemyMember(g);
  Boss008.body->x = 358.0f;
  Boss008.body->y = 207.0f;
  Boss008.body->z = -325.0f;
  AddEnemyMember(g);  // the anchor
  for (int k = 0; k < kHeads; ++k) {
    EnemyMember* h = AddEnemyMember(g);
    h->x = Boss008.body->x - 166.0f + 39.0f * float(k);
    h->y = Boss008.body->y - 27.0f;
    h->hitPoints = 8 * (k + 1);
    PartAlpha(*h) = 1.0f;
    Boss008.heads[k] = h;
  }
  ClearBoss008Trail();
  // 13 frames at 3 units make 39, the spacing of the heads. The waiting heads move up one place
  // each time, so every new head starts from the same spot in front of the body.
  Boss008.slide = 13;
  Boss008.firstVertical = -1;
  ResetBoss008Ending();
  BossPhase = 0;
  return 0;
}

int EnterBoss008(EnemyGroup* g) {
  EnemyMember& body = *Boss008.body;
  int next = 0;
  if (Boss008.entranceStep == 0) {
    // From -325 this takes 200 frames. The group then moves right for 61 frames, 60 of countdown
    // and the one that finds it at 0, or 414.8 in all.
    body.z += 1.625f;
    if (body.z >= 0) {
      body.z = 0;
      Boss008.countdown = 60;
      Boss008.entranceStep = 1;
    }
  } else {
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->x += 6.8f;
    if (Boss008.countdown != 0) {
      --Boss008.countdown;
    } else {
      ShipSteerHold = 0;
      CameraHold = 0;
      Boss008.entranceStep = 0;
      next = 1;
    }
  }
  KeepHeight(g);
  return next;
}

int FightBoss008(EnemyGroup* g) {
  EnemyMember& head = CurrentHead();
  Current(head) = 1;
  // A head without points gets no shape back, so it cannot be hit again while its trail retracts.
  if (head.hitPoints > 0 || Boss008.headIndex == kHeads - 1) head.hitShape = kHeadShape;
  if (Boss008.slide != 0) {
    for (int k = Boss008.headIndex + 1; k < kHeads; ++k) Boss008.heads[k]->x -= 3.0f;
    --Boss008.slide;
  }
  if (MouthBack(head) == 0) {
    if (++Mouth(head) >= 14) MouthBack(head) = 1;
  } else if (--Mouth(head) <= 0) {
    MouthBack(head) = 0;
  }
  if (Boss008.defeated == 0) {
    if (Boss008.headIndex < 4) FightBoss008Form1(&head);
    else if (Boss008.headIndex == 4) FightBoss008Form2(&head);
    else FightBoss008Form3(&head);
  }
  KeepHeight(g);
  return Boss008.defeated != 0 ? 2 : 1;
}

int FightBoss008Form1(EnemyMember* h) {
  EnemyMember& head = *h;
  HitHead(head, true);
  if (head.hitPoints <= 0) {
    HeadDies(head);
    return 1;
  }
  const float speed = kForm1Speeds[Boss008.headIndex & 3];
  float point[3];
  auto target = [&](float* tx, float* ty) {
    *tx = CameraEyeX() + point[0];
    *ty = point[1] - 14.0f;
  };
  switch (Boss008.legState) {
    case 0: {
      if (Boss008.waypoint == 0) Boss008.waypoint = 1;
      // When the path has no more waypoints the head is retracted as if it had been shot down, but
      // without the death sound or the coin.
      if (GetBoss008Waypoint(Boss008.headIndex, Boss008.waypoint, point) != 0) {
        RetractBoss008Trail(&head);
        return 1;
      }
      float tx, ty;
      target(&tx, &ty);
      const int sx = int((tx - head.x) / speed), sy = int((ty - head.y) / speed);
      Boss008.previousDirection = Boss008.direction;
      // The leg follows the longer axis, and a tie goes to the horizontal. The frame count is cut
      // to a whole number: 100 units at speed 3 give 33.
      if (std::abs(sx) >= std::abs(sy)) {
        Boss008.legFrames = std::abs(sx);
        Boss008.direction = sx > 0 ? kRight : kLeft;
      } else {
        Boss008.legFrames = std::abs(sy);
        Boss008.direction = sy > 0 ? kUp : kDown;
      }
      SetVelocityAlong(head, speed);
      TurnBoss008Head(head);
      // The corner goes first, as it moves the count on; the straight piece must be the last one
      // laid, since it is the one that grows.
      if (Boss008.direction != Boss008.previousDirection) FireBoss008Shots(&head, 1, 1.0f);
      FireBoss008Shots(&head, 0, Horizontal(Boss008.direction) ? -1.0f : 0.0f);
      Boss008.legState = 1;
      break;
    }
    case 1:
      if (StepBoss008Turn(head) != 0) Boss008.legState = 2;
      break;
    default:
      MoveBoss008Head(head);
      if (Boss008.legFrames == 0) {
        // The waypoint is read again because point does not outlive a call and the camera may have
        // moved. Setting the head exactly on it removes the overshoot (34 moves of 3 make 102 for
        // a leg of 100) before the piece is closed there.
        GetBoss008Waypoint(Boss008.headIndex, Boss008.waypoint, point);
        target(&head.x, &head.y);
        CloseBoss008Piece(head);
        ++Boss008.waypoint;
        Boss008.legState = 0;
      }
      --Boss008.legFrames;
      break;
  }
  return 1;
}

int FightBoss008Form2(EnemyMember* head) { return FreeRun(*head, true); }
int FightBoss008Form3(EnemyMember* head) { return FreeRun(*head, false); }

void FireBoss008Shots(EnemyMember* head, int corner, float depth) {
  Boss008Trail& t = Boss008TrailRecord;
  Boss008TrailPiece& p = TrailPiece(t.count);
  p = Boss008TrailPiece{};
  p.length = 1.0f;
  p.scaleY = p.scaleZ = 1.0f;
  p.start[0] = p.end[0] = head->x;
  p.start[1] = p.end[1] = head->y;
  p.start[2] = p.end[2] = depth;
  p.active = 1;
  p.direction = Boss008.direction;
  p.corner = corner;
  p.angle = corner != 0 ? Boss008CornerAngle(Boss008.previousDirection, Boss008.direction)
                        : Boss008DirectionAngle(Boss008.direction);
  SpawnShot(head, corner != 0 ? kCornerShot : kStraightShot);
  if (corner != 0) t.count = TrailSlot(t.count + 1);
}

// Called every frame until ShrinkBoss008Trail reports the trail gone; only then is the next head
// made current and the leg state reset. The shots are freed along with the trail, which keeps the
// two lists in step.
void RetractBoss008Trail(EnemyMember* head) {
  head->hitPoints = 0;
  head->hitShape = 0;
  if (ShrinkBoss008Trail() == 0) return;
  Current(*head) = 0;
  Boss008.waypoint = 0;
  Boss008.slide = 13;
  Boss008.direction = Boss008.previousDirection = 0;
  Boss008.legState = 0;
  ++Boss008.headIndex;
  FreeEnemyShots();
  ClearBoss008Trail();
  Boss008.runStep = 0;
  AddScore(kKind);
}

int MoveBoss008(EnemyGroup* g) {
  if ((BossPhase == 1 || Boss008Links.rushApproachStep() >= 3) && CameraHold == 0) {
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->x += CameraMoveX();
    Boss008TrailPiece& p = TrailPiece(Boss008TrailRecord.count);
    if (p.active != 0) {
      // Brings the start of the piece back to the head's side when their positions differ by a
      // turn of the 4096-wide stage: end 2000 and start -2050 give a start of 2046, a distance of
      // 46 instead of 4050.
      if (p.end[0] - p.start[0] >= 1200.0f) p.start[0] += 4096.0f;
      else if (p.end[0] - p.start[0] <= -1200.0f) p.start[0] -= 4096.0f;
    }
  }
  DispatchBossPhase(g, {EnterBoss008, FightBoss008, DefeatBoss008});
  return 0;
}

void DrawBoss008Trail() {
  int i = 0;
  for (ShotNode* s = EnemyShots.head; s != nullptr && i < kTrailSlots; s = s->next, ++i) {
    Boss008TrailPiece& p = TrailPiece(i);
    if (p.active == 0) continue;
    nlMatPush(nullptr);
    nlMatTranslate(s->x, s->y, s->z);
    nlMatRotZ(p.angle);
    nlMatScale(p.length, p.scaleY, p.scaleZ);
    void* model = ShotModels[p.corner != 0 ? kCornerShot : kStraightShot];
    if (model != nullptr) nlObjPutAuto(model);
    nlMatPop(1);
    // The pieces' start positions drift here, in the drawing, so each unpaused draw moves them by
    // 2 and a second draw in the same frame would move them again.
    if (PauseState == 0) p.start[0] += 2.0f;
  }
}

int DrawBoss008(EnemyGroup*) {
  if (SceneState == 5 && Boss008GalleryHead != 0) {
    DrawGalleryHead();
    return 0;
  }
  if (SceneState == 5) {
    DrawBody(kB4);
    DrawBody(kB2);
    return 0;
  }
  if (BossPhase == 2) {
    DrawBoss008Defeat();
    return 0;
  }
  if (BossPhase == 0) {
    DrawBody(kB0);
    DrawBody(kB2);
  } else {
    DrawBody(kB3);
  }
  for (EnemyMember* h : Boss008.heads)
    if (h->hitPoints > 0) DrawHead(*h);
  if (BossPhase == 1) DrawBoss008Trail();
  return 0;
}

int Boss008TrailCurrent() { return Boss008TrailRecord.count; }
int Boss008TrailDirection(int piece) { return TrailPiece(piece).direction; }
float Boss008TrailLength(int piece) { return TrailPiece(piece).length; }
int Boss008TrailCorner(int piece) { return TrailPiece(piece).corner; }
float Boss008TrailStartZ() { return TrailPiece(Boss008TrailRecord.count).start[2]; }

/*
 * Holds the stage's camera records and turns the current one into the view matrix. InitStageCamera
 * fills all three records, and after that each frame works on the one CurrentCamera selects.
 * UpdateScroll moves its eye and target sideways, then in height, and last folds camera, ship and
 * world lists back into the ring. ShakeCamera adds its swings to the same eye and target, so
 * scroll and shake add up. UpdateCamera reads the record as it stands, so a movement shows only in
 * a matrix built after it.
 */
#include "shooter/core/world/camera.h"

#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/data/path_table.h"
#include "shooter/data/stage_view.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmath.h"

CameraRecord CameraRecords[kCameras];
int32_t CurrentCamera;
int32_t CameraHold;
float BossScrollSpeed;
int32_t LightPitch;
int32_t LightYaw;
TavMatrix GameViewMatrix;
CameraLinkTable CameraLinks;

namespace {

constexpr float kRing = 4096.0f;

// The shake's state: frames into the current swing, the swing's direction and how far eye and
// target have been moved from where the shake began.
struct Shake {
  int counter;
  int phase;
  float offsetX, offsetY;
};
Shake g_shake;

// The variable exists only so that the hook is registered during static initialisation.
// CameraLinks is not cleared here, so the installed shift routines outlast a reset.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(CameraRecords, 0, sizeof CameraRecords);
  CurrentCamera = 0;
  CameraHold = 0;
  BossScrollSpeed = 0.0f;
  LightPitch = 0;
  LightYaw = 0;
  GameViewMatrix = TavMatrix{};
  g_shake = Shake{};
});

const StageViewRow& ViewRow() {
  // A stage number outside the table uses row 0.
  int s = StageIndex >= 0 && StageIndex < kStages ? StageIndex : 0;
  return StageViewTable[s];
}

// Point 299 of a path (its last point when it is shorter).
void LastPathPoint(int path, float* out) {
  const PathEntry& p = PathTable[path];
  // An empty path leaves out untouched, so the stage camera keeps the zeros InitStageCamera
  // cleared it to.
  if (p.count <= 0) return;
  int i = p.count < kPathMaxPoints ? p.count - 1 : kPathMaxPoints - 1;
  std::memcpy(out, p.points[i], sizeof(float) * 3);
}

void Set3(float* v, float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// The scroll's lead speed, which UpdateScroll adds to eye and target: the lead while the ship
// keeps its facing, the freeze of a turn.
float LeadSpeed(CameraRecord& cam) {
  if (BossArenaLock) return BossScrollSpeed;
  int facing = Ship.facing;
  float sx = Ship.screenX;
  float base = Ship.baseSpeed;
  float ship = Ship.speed;
  uint16_t held = GamePads[0].current;
  // A turn holds the scroll at 0 until it has lasted 20 frames or the ship is outside the open
  // band 210 to 430 on screen. Only then does lastFacing take the new facing, and the frame that
  // settles it still returns 0. Turning back before that ends the turn at once, because the
  // facings match again.
  if (facing != cam.lastFacing) {
    if (cam.turnCounter == 0) cam.leadLatch = 0;
    ++cam.turnCounter;
    if (cam.turnCounter >= 20 || sx <= 210.0f || sx >= 430.0f) {
      cam.turnCounter = 0;
      cam.lastFacing = facing;
    }
    return 0.0f;
  }
  cam.turnCounter = 0;
  if (facing == 0) {
    if (held & kPadRight) {
      // Reaching 480 while right is held sets the latch but still scrolls at base speed for this
      // frame. From the next frame the scroll runs 2 faster than the ship, which slides the ship
      // back across the screen, and once it is at 210 or less the two speeds match. Releasing the
      // button clears the latch. Facing left mirrors this with 160 and 430.
      if (sx >= 480.0f && cam.leadLatch == 0) {
        cam.leadLatch = 1;
        return base;
      }
      if (cam.leadLatch == 1) return sx <= 210.0f ? ship : ship + 2.0f;
      return base;
    }
    cam.leadLatch = 0;
    if (Ship.landed == 1) return sx <= 160.0f ? 0.0f : 1.2f;
    return sx <= 160.0f ? base : base + 1.2f;
  }
  if (held & kPadLeft) {
    if (sx <= 160.0f && cam.leadLatch == 0) {
      cam.leadLatch = 1;
      return -base;
    }
    if (cam.leadLatch == 1) return sx < 430.0f ? -(ship + 2.0f) : -ship;
    return -base;
  }
  cam.leadLatch = 0;
  if (Ship.landed == 1) return sx >= 480.0f ? 0.0f : -1.2f;
  return sx >= 480.0f ? -base : -(base + 1.2f);
}

// Once the scroll has moved eye and target along: their heights follow the ship between H0 and
// H2, and the eye tilts up to H1 above that.
void FollowHeight(CameraRecord& cam) {
  const StageViewRow& row = ViewRow();
  float h0 = row.lowerHeight, h1 = row.topEyeHeight, h2 = row.upperTargetHeight;
  float vy = Ship.velocityY;
  // At or below 135 the camera snaps to the lower height whatever the vertical speed. Above that,
  // a ship without vertical speed leaves the camera where it is.
  if (vy == 0.0f || Ship.y <= 135.0f) {
    if (Ship.y <= 135.0f) cam.eye[1] = cam.target[1] = h0;
    return;
  }
  float speeds = Ship.baseSpeed + Ship.engineSpeed;
  float step = speeds;
  bool up = vy > 0.0f;
  // Eye and target move together here, clamped between h0 and h2. A tilt of 0 means the stage has
  // no higher eye position, so this branch then serves every height.
  if ((cam.target[1] >= h0 && cam.target[1] < h2) || cam.tilt == 0) {
    if (up) {
      cam.eye[1] += step;
      cam.target[1] += step;
      if (cam.eye[1] > h2) cam.eye[1] = h2;
      // The clamp stores h2 itself, which is what lets the exact float comparison with h2 further
      // down succeed.
      if (cam.target[1] > h2) cam.target[1] = h2;
    } else {
      cam.eye[1] -= step;
      cam.target[1] -= step;
      if (cam.eye[1] < h0) cam.eye[1] = h0;
      if (cam.target[1] < h0) cam.target[1] = h0;
    }
  } else if (cam.target[1] == h2) {
    // The eye climbs from H2 to H1 while the ship climbs from H2 to the ceiling (448 + 18).
    step = nlDivSafe(h1 - h2, nlDivSafe(18.0f + 448.0f - h2, speeds));
    // For example, with h2 at 266, h1 at 366 and speeds of 4, the ship needs 200 / 4 = 50 frames
    // to the ceiling, so the eye moves 100 / 50 = 2 per frame.
    if (up) {
      cam.eye[1] += step;
      if (cam.eye[1] > h1) cam.eye[1] = h1;
    } else {
      cam.eye[1] -= step;
      if (cam.eye[1] < h2) cam.eye[1] = h2;
      // The small drop takes the target off h2, so the next frame uses the first branch and eye
      // and target sink together.
      cam.target[1] -= 0.01f;
    }
  }
  cam.verticalStep = step;
}

void ShiftLists(bool left) {
  const CameraLinkTable& l = CameraLinks;
  // Row 0 moves the lists right and row 1 left. The pointers are called without a test, so all ten
  // links must be installed before the ship first crosses an end of the ring.
  void (*const routines[2][5])() = {
      {l.shiftMembersRight, l.shiftShotsRight, l.shiftCoinsRight, l.shiftBalloonRight,
       l.shiftEffectsRight},
      {l.shiftMembersLeft, l.shiftShotsLeft, l.shiftCoinsLeft, l.shiftBalloonLeft,
       l.shiftEffectsLeft},
  };
  for (void (*routine)() : routines[left ? 1 : 0]) routine();
}

}  // namespace

void InitStageCamera() {
  std::memset(CameraRecords, 0, sizeof CameraRecords);
  CurrentCamera = 0;
  CameraHold = 0;
  const StageViewRow& row = ViewRow();
  CameraRecord& cam = CameraRecords[0];
  if (SceneState != 3 && SceneState != 6) {
    Set3(cam.eye, 0.0f, 216.0f, row.eyeZ);
    Set3(cam.target, 0.0f, 216.0f, row.targetZ);
  } else if (StageIndex == 0) {
    Set3(cam.eye, 1200.0f, 216.0f, row.eyeZ);
    Set3(cam.target, 1200.0f, 216.0f, row.targetZ);
  } else if (!BossRushActive) {
    // Each stage owns three consecutive path numbers, of which the first gives the eye and the
    // second the target: stage 2 reads paths 6 and 7. The camera starts where those paths end.
    int s = StageIndex >= 0 && StageIndex < kStages ? StageIndex : 0;
    LastPathPoint(3 * s, cam.eye);
    LastPathPoint(3 * s + 1, cam.target);
  }
  cam.spread = 2.0f;
  cam.angle[0] = 0x10000;
  cam.angle[1] = 0xc000;
  cam.depth = cam.eye[2] - cam.target[2];
  // Equal heights give tilt 0, which FollowHeight takes as having no upper range. Otherwise the
  // tilt is the angle whose tangent is the height difference over the z distance: a top eye height
  // 100 above the target with dz at -1000 gives atan(0.1), about 5.7 degrees. A negative angle is
  // brought into 0 to 0xffff by adding a full turn.
  if (row.topEyeHeight == row.upperTargetHeight) {
    cam.tilt = 0;
  } else {
    float dz = cam.target[2] - cam.eye[2];
    if (dz == 0.0f) dz = 0.0001f;
    int a = nlAtanAngle((row.upperTargetHeight - row.topEyeHeight) / dz);
    if (dz <= 0.0f) {
      cam.tilt = a < 0 ? a + 0x10000 : a;
    } else {
      cam.tilt = a + 0x8000;
    }
  }
  Set3(cam.up, 0.0f, 1.0f, 0.0f);
  // Comes after the choices above so that its eye and target replace them whatever the scene
  // state.
  if (BossRushActive) {
    Set3(cam.eye, 296.9f, 216.0f, 1850.0f);
    Set3(cam.target, 296.9f, 216.0f, 150.0f);
    CameraHold = 1;
  }
  CameraRecord& close = CameraRecords[1];
  // The eye sits at the ship and the target one unit to its left, so this camera looks along
  // negative x.
  Set3(close.eye, Ship.x, Ship.y, 0.0f);
  Set3(close.target, Ship.x - 1.0f, Ship.y, 0.0f);
  Set3(close.up, 0.0f, 1.0f, 0.0f);
  close.verticalStep = 20.0f;
  close.spread = 20.0f;
  close.depth = 500.0f;
  CameraRecord& fixed = CameraRecords[2];
  Set3(fixed.eye, 500.0f, 224.0f, 1850.0f);
  Set3(fixed.target, 500.0f, 224.0f, 150.0f);
  Set3(fixed.up, 0.0f, 1.0f, 0.0f);
  fixed.spread = 2.0f;
  fixed.depth = 5500.0f;
}

void UpdateCamera() {
  const CameraRecord& cam = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
  nlMatIdentity();
  nlMatLookAt(cam.eye, cam.target, cam.up);
  nlMatGet(&GameViewMatrix);
  UpdateLightDirection();
}

void UpdateLightDirection() {
  float sp, cp, sy, cy;
  nlSinCos(LightPitch, &sp, &cp);
  nlSinCos(LightYaw, &sy, &cy);
  // The vector has length 1 for all angles. Pitch 0 with yaw 0x4000, a quarter turn, gives (1, 0,
  // 0).
  nlLightSetDir(0, cp * sy, sp, cp * cy);
  nlLightUpdate();
}

void UpdateScroll() {
  CameraRecord& cam = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
  float speed = LeadSpeed(cam);
  // The lead belongs to the stage camera; the other two move at exactly the ship's speed, signed
  // by its facing.
  if (CurrentCamera != 0) speed = Ship.facing == 1 ? -Ship.speed : Ship.speed;
  cam.scrollSpeed = speed;
  cam.eye[0] += speed;
  cam.target[0] += speed;
  if (!BossRushActive) FollowHeight(cam);
  // A ship at 4100 goes to 4, and an eye at 4000 goes to -96. Both ends are exclusive, so 0 and
  // 4096 themselves do not wrap. The target takes the eye's x, which makes the view look straight
  // ahead again. The lists are shifted while Ship.x still holds its old value.
  if (Ship.x > kRing) {
    cam.eye[0] -= kRing;
    cam.target[0] = cam.eye[0];
    ShiftLists(true);
    Ship.x -= kRing;
  } else if (Ship.x < 0.0f) {
    cam.eye[0] += kRing;
    cam.target[0] = cam.eye[0];
    ShiftLists(false);
    Ship.x += kRing;
  }
}

void ShakeCamera(int frames, int stop, float dx, float dy) {
  CameraRecord& cam = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
  // The offsets go back into the record that is current now, so CurrentCamera must not change
  // during a shake. The phase is kept, so the next shake may start in the other direction.
  if (stop) {
    cam.eye[0] += g_shake.offsetX;
    cam.target[0] += g_shake.offsetX;
    cam.eye[1] += g_shake.offsetY;
    cam.target[1] += g_shake.offsetY;
    g_shake.offsetX = g_shake.offsetY = 0.0f;
    g_shake.counter = 0;
    return;
  }
  // With frames 2 and dx 3 the eye moves +3, +3, -3, -3, while offsetX runs -3, -6, -3, 0. The
  // offset is thus the correction still needed to return to the start.
  ++g_shake.counter;
  float sx = g_shake.phase == 0 ? dx : -dx;
  float sy = g_shake.phase == 0 ? dy : -dy;
  cam.eye[0] += sx;
  cam.target[0] += sx;
  cam.eye[1] += sy;
  cam.target[1] += sy;
  g_shake.offsetX -= sx;
  g_shake.offsetY -= sy;
  if (g_shake.counter >= frames) {
    g_shake.phase ^= 1;
    g_shake.counter = 0;
  }
}

int NextPathPoint(float* out, int path, int* cursor) {
  if (path < 0 || path >= kPaths || !cursor) return 1;
  const PathEntry& p = PathTable[path];
  if (*cursor < 0 || *cursor >= p.count) return 1;
  std::memcpy(out, p.points[*cursor], sizeof(float) * 3);
  ++*cursor;
  return 0;
}

float SnapToPrevStrip(float x, float previous) {
  float d = x - previous;
  // With previous at 1000, both 1230 and 770 become 1256. The limits are exclusive, so a distance
  // of exactly 200 or 300 returns x unchanged.
  if ((d > 200.0f && d < 300.0f) || (d > -300.0f && d < -200.0f)) return previous + 256.0f;
  return x;
}

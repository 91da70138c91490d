/*
 * Runs the animated loading screen, one of three small scenes of flying ships, the first with
 * bouncing coins. PickLoadingScene draws the variant at random and sets up the camera;
 * RunLoadingScene then produces one frame per call. Everything lives in LoadingState, whose
 * initialised flag steers the stepping: while it is 0 a step places the actors, otherwise it moves
 * them. A scene that has run its course clears the flag and so starts over on the next step.
 */
#include "shooter/core/world/loadscene.h"

#include <cstring>

#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/polygon.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

LoadingScene LoadingState;

const uint32_t kLoadingBackdrop[kLoadingVariants][2] = {
    {0xffffff, 0x3b6100},
    {0xa8e8e8, 0x3662e4},
    {0xffffff, 0xe82614},
};

LoadSceneLinkTable LoadSceneLinks;

namespace {

[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { LoadingState = LoadingScene{}; });

constexpr int kActorCounts[kLoadingVariants] = {4, 2, 10};
constexpr uint32_t kClearRed = 174, kClearGreen = 232, kClearBlue = 135, kClearAlpha = 128;
constexpr float kBackdropDepth = 20.0f;
constexpr int kCoinSpin = 1638;  // Angle16 per frame

// Variant 2's phases: frames of each, and which axes move.
struct Phase {
  int frames;
  bool moveX, moveY;
  bool flipAtEnd;  // vy := -vy when the phase ends
};
// With the starting velocity (-3, 3), one round of 133 frames moves the ships up 165, down 81,
// sideways only, and down 81 again. That is 3 up and 237 to the left per round, as x moves in 55 +
// 24 frames. The two flips leave vy positive again for the next round.
constexpr Phase kPhases[4] = {
    {55, true, true, true},
    {27, false, true, false},
    {24, true, false, false},
    {27, false, true, true},
};

void Place(LoadingActor& a, float x, float y, float vx, float vy, int turned) {
  a.position[0] = x;
  a.position[1] = y;
  a.position[2] = 0.0f;
  a.velocity[0] = vx;
  a.velocity[1] = vy;
  a.velocity[2] = 0.0f;
  a.turned = turned;
  a.spin = 0;
  a.kind = 0;
  a.cursor = 0;
}

// Each actor's own copy of the ship's wing and leg players (left as they are when the ship has
// none loaded).
void CopyShipMotions(LoadingActor& a) {
  if (Ship.motions[0] != nullptr) a.motions[0] = *Ship.motions[0];
  if (Ship.motions[2] != nullptr) a.motions[1] = *Ship.motions[2];
}

void SetUp0(LoadingScene& s) {
  Place(s.actors[0], 350, 0, -3, 0, 1);
  const float ys[3] = {200, 100, 150};
  const float vxs[3] = {-6, -4, -5};
  const float vys[3] = {1, 2, 1.5f};
  for (int i = 0; i < 3; ++i) {
    LoadingActor& a = s.actors[1 + i];
    Place(a, 320, ys[i], vxs[i], vys[i], 0);
    // Has to follow Place, which sets kind to 0.
    a.kind = ee::Rand() % 9;
  }
}

void SetUp1(LoadingScene& s) {
  const int paths[2] = {kLoadingPath0, kLoadingPath1};
  for (int i = 0; i < 2; ++i) {
    LoadingActor& a = s.actors[i];
    Place(a, 0, 0, 0, 0, 0);
    // Takes the path's first point and leaves the cursor at 1, so the first update continues with
    // the second point.
    NextPathPoint(a.position, paths[i], &a.cursor);
  }
}

void SetUp2(LoadingScene& s) {
  // The V: the leader, then columns of 2, 3 and 4 ships 64 units apart behind it.
  struct Slot {
    float dx, dy;
  };
  constexpr Slot kV[kLoadingActors] = {{0, 0},     {64, 32},   {64, -32},  {128, 64}, {128, 0},
                                       {128, -64}, {192, 96},  {192, 32},  {192, -32},
                                       {192, -96}};
  // The last column, for example, starts at x 542 with y at 256, 192, 128 and 64. All ships share
  // one velocity, which keeps the formation rigid.
  for (int i = 0; i < kLoadingActors; ++i)
    Place(s.actors[i], 350 + kV[i].dx, 160 + kV[i].dy, -3, 3, 1);
}

// Nothing is placed here: the actors are still drawn once where they stand, and the next
// StepLoadingScene sets them up.
void Restart(LoadingScene& s) { s.initialised = 0; }

void Update0(LoadingScene& s) {
  LoadingActor& ship = s.actors[0];
  for (int k = 0; k < 3; ++k) ship.position[k] += ship.velocity[k];
  for (int i = 1; i < s.count; ++i) {
    LoadingActor& a = s.actors[i];
    a.position[0] += a.velocity[0];
    if (a.velocity[0] > 0.001f)
      a.velocity[0] -= 0.001f;
    else if (a.velocity[0] < -0.001f)
      a.velocity[0] += 0.001f;
    else
      a.velocity[0] = 0.0f;
    a.velocity[1] -= 0.25f;
    // The test uses the position the coin would reach, so on a bounce it stays put for a frame and
    // only its velocity turns, losing 15 percent. At y -15 with vy -8, gravity gives -8.25 and a
    // target of -23.25, so vy becomes 7.0125; the next frame moves the coin up 6.7625 to -8.2375.
    if (a.position[1] + a.velocity[1] < -20.0f)
      a.velocity[1] = -0.85f * a.velocity[1];
    else
      a.position[1] += a.velocity[1];
  }
  if (++s.frame >= kLoadingRestart0) Restart(s);
}

void Update1(LoadingScene& s) {
  NextPathPoint(s.actors[0].position, kLoadingPath0, &s.actors[0].cursor);
  // Only the second path decides the restart. If the first one ends sooner, its ship waits at the
  // last point.
  if (NextPathPoint(s.actors[1].position, kLoadingPath1, &s.actors[1].cursor) != 0) Restart(s);
  ++s.frame;
}

void Update2(LoadingScene& s) {
  const Phase& p = kPhases[s.phase & 3];
  for (int i = 0; i < s.count; ++i) {
    LoadingActor& a = s.actors[i];
    if (p.moveX) a.position[0] += a.velocity[0];
    if (p.moveY) a.position[1] += a.velocity[1];
  }
  if (++s.phaseFrame >= p.frames) {
    if (p.flipAtEnd)
      for (int i = 0; i < s.count; ++i) s.actors[i].velocity[1] = -s.actors[i].velocity[1];
    s.phase = (s.phase + 1) & 3;
    s.phaseFrame = 0;
  }
  if (++s.frame >= kLoadingRestart2) Restart(s);
}

void DrawShips(LoadingScene& s, int first, int last) {
  for (int i = first; i < last; ++i) LoadSceneLinks.shipDraw(&s.actors[i]);
}

void Draw(LoadingScene& s) {
  if (s.variant == 0) {
    DrawShips(s, 0, 1);
    for (int i = 1; i < s.count; ++i) {
      LoadingActor& a = s.actors[i];
      // The mask keeps the angle within one turn of 65536; at 1638 per frame a turn takes about 40
      // frames.
      a.spin = (a.spin + kCoinSpin) & 0xffff;
      LoadSceneLinks.coinDraw(a.kind, a.position, a.spin);
    }
  } else {
    DrawShips(s, 0, s.count);
  }
}

}  // namespace

void PickLoadingScene() {
  TavDrawEnv* env = nlEnvGetDefault();
  for (gs::ClearPacket& c : env->db.clear) {
    // Replaces the low 32 bits, which hold red, green, blue and alpha from the lowest byte up,
    // here 0x8087e8ae. The upper half of the register value is kept.
    c.rgbaq.value = (c.rgbaq.value & ~uint64_t(0xffffffff)) |
                    (kClearRed | kClearGreen << 8 | kClearBlue << 16 | kClearAlpha << 24);
  }
  // Overwrites the stage camera's record, so InitStageCamera has to run again before a stage is
  // shown.
  CameraRecord& cam = CameraRecords[0];
  const float eye[3] = {0, 0, 1680}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  std::memcpy(cam.eye, eye, sizeof eye);
  std::memcpy(cam.target, target, sizeof target);
  std::memcpy(cam.up, up, sizeof up);
  CurrentCamera = 0;

  LoadingScene& s = LoadingState;
  s.variant = ee::Rand() % kLoadingVariants;
  s.initialised = 0;
  s.frame = 0;
  s.phase = 0;
  s.phaseFrame = 0;
  s.count = kActorCounts[s.variant];

  // The pause is lifted on the ship's own players, before StepLoadingScene copies them, so the
  // actors' copies start unpaused.
  for (int i = 0; i < 3; ++i)
    if (Ship.motions[i] != nullptr) Ship.motions[i]->flags &= ~uint32_t(kMotionPaused);
}

void StepLoadingScene() {
  LoadingScene& s = LoadingState;
  if (s.variant < 0 || s.variant >= kLoadingVariants) s.variant = 0;
  // The count is renewed along with the corrected variant, because the loops over the actors rely
  // on the two matching.
  s.count = kActorCounts[s.variant];
  if (!s.initialised) {
    s.frame = 0;
    s.phase = 0;
    s.phaseFrame = 0;
    if (s.variant == 0) SetUp0(s);
    if (s.variant == 1) SetUp1(s);
    if (s.variant == 2) SetUp2(s);
    // Runs at every start of the scene, so after a restart the actors take the ship's players as
    // they are at that moment.
    for (int i = 0; i < s.count; ++i) CopyShipMotions(s.actors[i]);
    s.initialised = 1;
    // The set-up step does not move anything, so the starting positions are shown for one frame.
    return;
  }
  if (s.variant == 0) Update0(s);
  if (s.variant == 1) Update1(s);
  if (s.variant == 2) Update2(s);
}

void DrawLoadingBackdrop() {
  const int v = LoadingState.variant >= 0 && LoadingState.variant < kLoadingVariants
                    ? LoadingState.variant
                    : 0;
  const uint32_t top = kLoadingBackdrop[v][0], bottom = kLoadingBackdrop[v][1];
  const ShadedVertex quad[4] = {
      {0, 0, kBackdropDepth, top},
      {640, 0, kBackdropDepth, top},
      {0, 448, kBackdropDepth, bottom},
      {640, 448, kBackdropDepth, bottom},
  };
  DrawShadedPolygon(4, quad);
}

void RunLoadingScene() {
  ShotPlaySe(30, 1);
  DrawLoadingBackdrop();
  LoadSceneLinks.drawNowLoading();
  // Stepping comes before drawing, so even the first call draws actors that have been placed. The
  // backdrop and the text are issued before the 3D scene begins.
  StepLoadingScene();
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  // Must precede Draw, since it leaves the view matrix current for the ships and coins.
  UpdateCamera();
  Draw(LoadingState);
  nlObjPutFlush();
  nlSceneEnd();
  nlSceneClearZ();
}

/*
 * Runs the stage-clear bonus scene as a small state machine: RunStageClear sets it up on one call,
 * steps it on the following ones and reports the end on the last. StepStageClear orders a frame as
 * scene update, camera, up to three drawing layers, phase step, counters and music cues.
 * ClearPhase and ClearFrame carry the timing between these steps, and ClearPaused holds the update
 * and the counters while drawing goes on. SteerClearShip turns the pad into the position kept in
 * ClearShip, which the camera and DrawClearShip read.
 */
#include "shooter/stages/stage_clear.h"

#include <cmath>

#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/motion.h"
#include "shooter/stages/clear_coins.h"
#include "shooter/stages/clear_scenes.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsprite.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

StageClearLinkTable StageClearLinks;

int32_t ClearRunState;
int32_t ClearPaused;
int32_t ClearStage;
int32_t ClearPhase;
int32_t ClearFrame;
int32_t ClearScroll;
int32_t ClearCoinCount;
ClearShipRecord ClearShip;
int32_t ClearEngineSwing;

namespace {

constexpr int kMusicSceneClear = 2;
constexpr float kWhite[4] = {1, 1, 1, 1};

// Null for a stage outside 0-11 or a table row without an update routine. Callers test for it, so
// such a stage still runs its phases and timers.
const ClearSceneRoutines* SceneOf(int stage) {
  if (stage < 0 || stage >= 12 || ClearSceneTable[stage].update == nullptr) return nullptr;
  return &ClearSceneTable[stage];
}

void SetClearLights() {
  nlLightInit();
  nlLightSetMode(0);
  nlLightSetAmbient(kWhite);
  nlLightSetType(0, 2);
  nlLightEnable(0, 1);
  nlLightSetColor(0, kWhite);
  nlLightSetDir(0, 0, -1, 0);
}

void SetClearProjection() {
  nlMatInitStacks(nullptr, 8);
  nlMatSelectStack(3);
  nlMatIdentity();
  nlViewSetZRange(100, 15000);
  nlViewSetPerspective(0x1d28, 1.3333334f, 100, 15000);
  nlMatSelectStack(1);
}

// The eye follows only part of the ship's movement, so the ship shifts on screen instead of
// staying centred. The target drops as the ship climbs: at rest its height is 820 for y 18, 0 for
// y 100 and -750 for y 175. Velocity moves the target ahead by 30 frames of travel.
void SetClearCamera() {
  const ClearShipRecord& s = ClearShip;
  nlMatSelectStack(1);
  nlMatIdentity();
  const float eye[3] = {0.6f * s.x, 0.75f * s.y + 40, 300};
  const float target[3] = {0.5f * s.x + 30 * s.vx, 1000 + 30 * s.vy - 10 * s.y, -5000};
  const float up[3] = {0, 1, 0};
  nlMatLookAt(eye, target, up);
}

void BeginLayer() {
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
}

// The flush comes before the scene ends so that the objects put so far belong to it. Clearing Z
// afterwards lets the next layer cover this one whatever its depths.
void EndLayer() {
  nlObjPutFlush();
  nlSceneEnd();
  nlSceneClearZ();
}

void StepPhase() {
  const int32_t F = FrameRate;
  switch (ClearPhase) {
    case kClearFadeIn:
      if (ClearFrame == 0) {
        FadeStart(0, 0, 1);
        ClearCoinCount = 0;
      } else if (FadeStep() == 0) {
        ClearFrame = -1;
        ClearPhase = kClearPathObjects;
      }
      FadeDraw();
      break;
    case kClearPlay:
      if (ClearFrame >= 30 * F) {
        ClearPhase = kClearClosing;
        ClearFrame = -1;
      }
      break;
    case kClearClosing:
      if (ClearFrame >= 2 * F) {
        StopMusic();
        ClearRunState = 2;
      }
      break;
    default:
      break;
  }
}

// Both cues are exact matches, so they rely on ClearFrame rising by 1 without skipping a value.
// The call comes after the count has gone up, one ahead of what StepPhase saw.
void MusicCues() {
  if (ClearFrame == ClearMusicStopFrame()) StopMusic();
  if (ClearFrame == ClearJingleFrame()) {
    if (CountrySetting == 0)
      RequestMusic(0x1e, 0x1f);
    else
      RequestMusic(0x32, 0x33);
  }
}

// v eases to 0 by `by` without passing it.
float Ease(float v, float by) {
  if (v > 0) return v - by > 0 ? v - by : 0;
  if (v < 0) return v + by < 0 ? v + by : 0;
  return 0;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// At a FrameRate of 60 the music stops at 1800 - 512 = 1288 and the jingle follows 240 frames
// later at 1528, both before play ends at 1800.
int32_t ClearMusicStopFrame() { return 30 * FrameRate - 512; }
int32_t ClearJingleFrame() { return 30 * FrameRate - 512 + 4 * FrameRate; }

// The starting call only sets up and steps no frame. StepPhase sets state 2 during a step that
// still gives 0; the next call lands in default, gives 1 and puts the state back to 0 for the next
// clear.
int RunStageClear() {
  switch (ClearRunState) {
    case 0:
      StartStageClear(StageIndex);
      FreeClearCoins();
      StageClearLinks.resumeAllMotions();
      ClearRunState = 1;
      ClearPaused = 0;
      return 0;
    case 1:
      StepStageClear();
      return 0;
    default:
      ClearRunState = 0;
      return 1;
  }
}

void StartStageClear(int stage) {
  ClearStage = stage;
  ClearPhase = kClearFadeIn;
  ClearFrame = 0;
  ResetClearShip();
  ClearScroll = 0;
  if (const ClearSceneRoutines* scene = SceneOf(stage)) scene->init();
  SetClearLights();
  nlBlurInit();
  SetClearProjection();
  StageClearLinks.resetClearObjects();
  RequestMusic(kMusicSceneClear, 3);
}

void StepStageClear() {
  const ClearSceneRoutines* scene = SceneOf(ClearStage);
  if (!ClearPaused && scene != nullptr) scene->update();
  SetClearCamera();

  BeginLayer();
  nlMatPush(nullptr);
  nlLightUpdate();
  nlFogSend();
  if (scene != nullptr) scene->draw();
  nlMatPop(1);
  EffectUpdate();
  if (ClearPaused) DrawPauseOrGameOver(1);
  EndLayer();

  if (ClearPhase == kClearPathObjects) {
    BeginLayer();
    StageClearLinks.drawClearObjects();
    EndLayer();
  }

  BeginLayer();
  StageClearTally();
  if (ClearShip.stun > 0) {
    nlBlurSetAlpha(0x3f);
    nlBlurDraw();
  }
  StepPhase();
  // Read after StepPhase and before the counters, so a press already holds ClearFrame on this
  // call. The fade and the path objects ignore the button.
  if ((ClearPhase == kClearPlay || ClearPhase == kClearClosing) && (GamePads[0].pressed & kPadStart))
    ClearPaused ^= 1;
  EndLayer();

  if (!ClearPaused) {
    ClearScroll += 10;
    ClearFrame += 1;
  }
  MusicCues();
}

void ResetClearShip() {
  ClearShip.x = 0;
  ClearShip.y = 100;
  ClearShip.z = 0;
  ClearShip.vx = ClearShip.vy = ClearShip.vz = 0;
  ClearShip.stun = 0;
  ClearShip.gold = 0;
  ClearShip.engine = Ship.engine;
}

void SteerClearShip() {
  ClearShipRecord& s = ClearShip;
  // Engines 0 to 4 give 3, 4.5, 6, 7.5 and 9; engine 5 is set apart at 13.5, where the formula
  // would give 10.5.
  const float max = s.engine == 5 ? 13.5f : 1.5f * float(s.engine + 2);
  s.maxSpeed = max;
  const float v = 0.7f * max;
  const uint16_t held = GamePads[0].current;
  // A direction held against its limit fails its test and drops through to easing, so speed and
  // tilt fade while the clamp holds the ship at the edge.
  if (ClearPhase == kClearPlay && s.stun <= 0) {
    if ((held & kPadDown) && s.y > kClearShipMinY)
      s.vy = s.vy <= -v ? -v : s.vy - v / 3;
    else if ((held & kPadUp) && s.y < kClearShipMaxY)
      s.vy = s.vy < v ? s.vy + v / 3 : v;
    else
      s.vy = Ease(s.vy, v / 10);
    if ((held & kPadRight) && s.x < kClearShipMaxX)
      s.vx = s.vx < max ? s.vx + max / 3 : max;
    else if ((held & kPadLeft) && s.x > kClearShipMinX)
      s.vx = s.vx > -max ? s.vx - max / 3 : -max;
    else
      s.vx = Ease(s.vx, max / 10);
  } else {
    s.vy = Ease(s.vy, max / 10);
    s.vx = Ease(s.vx, max / 10);
  }
  s.x += s.vx;
  s.y += s.vy;
  s.z += s.vz;
  s.x = Clamp(s.x, kClearShipMinX, kClearShipMaxX);
  s.y = Clamp(s.y, kClearShipMinY, kClearShipMaxY);
}

void DrawShadowAt(float x, float y, float z) {
  nlMatPush(nullptr);
  nlMatTranslate(x, 0, z);
  // Higher means wider and fainter: at y 18 the scale is 33.6 and the alpha about 0.74, at y 175
  // they are 65 and about 0.22.
  nlMatScale(30 + 0.2f * y, 1, 30 + 0.2f * y);
  if (void* shadow = StageClearLinks.shadowModel()) nlObjPutAlpha(shadow, 50.0f / (50.0f + y));
  nlMatPop(1);
}

namespace {

constexpr float kHeldFrame = 4.0f;  // the pose a hierarchy holds while the ship is at the floor

// Hierarchy `tree` with the ship's motion player `player` (1-based), raised by `raise` and
// rolled; at the floor the player is put back to frame 4 before it is animated.
void DrawShipTree(int tree, int player, float raise, int roll) {
  HierarchyNode* root = ShipHierarchies[tree];
  if (root == nullptr) return;
  MotionPlayer* motion = Ship.motions[player - 1];
  nlMatPush(nullptr);
  nlMatTranslate(0, raise, 0);
  nlMatRotZ(roll);
  if (motion != nullptr) {
    // Only the height is tested, so the wings and drives hold this pose at the floor as well as
    // the legs.
    if (ClearShip.y <= kClearShipMinY) motion->frame = kHeldFrame;
    AnimateHierarchy(motion, root);
  }
  DrawHierarchy(root);
  nlMatPop(1);
}

void PutShipObject(int which) {
  if (ShipObjects[which] != nullptr) nlObjPut(ShipObjects[which]);
}

void RandomScale() { nlMatScale(1 + 0.1f * nlRandF(), 1 + 0.1f * nlRandF(), 1 + 0.1f * nlRandF()); }

// One flame ring at the current place: turned about Y at random, scaled (w, 1, w).
void PutFlameRing(float w, float alpha) {
  if (FlameObject == nullptr) return;
  nlMatPush(nullptr);
  nlMatRotY(2 * nlRand());
  nlMatScale(w, 1, w);
  nlObjPutAlpha(FlameObject, alpha);
  nlMatPop(1);
}

// Engine 2: 15 ring pairs rising out of the engine, the second of each 8 further back.
void Exhaust2() {
  PutShipObject(kShipEngine2);
  RandomScale();
  nlMatRotZ(0x4000);
  for (int i = 0; i < 15; ++i) {
    // Alpha falls from 0.3 to 0.02 while the width grows from 2 to 16. The later move by -8 starts
    // from 4, so a pair sits at z 4 and -4.
    const float alpha = 0.02f * float(15 - i);
    nlMatPush(nullptr);
    nlMatTranslate(0, float(20 + 2 * i), 4);
    PutFlameRing(float(2 + i), alpha);
    nlMatTranslate(0, 0, -8);
    PutFlameRing(float(2 + i), alpha);
    nlMatPop(1);
  }
}

// Engines 3 and 4: twenty rings trailing behind the ship, `step` apart, of widths w(i).
void TrailingRings(int engineObject, float step, float (*width)(int), float alphaStep) {
  PutShipObject(engineObject);
  RandomScale();
  for (int i = 0; i < 20; ++i) {
    nlMatPush(nullptr);
    // Moved before it is turned, so the offset runs along the ship's own X: -20 to -58 for engine
    // 3, -20 to -115 for engine 4.
    nlMatTranslate(-step * float(i) - 20, 0, 0);
    nlMatRotZ(0x4000);
    PutFlameRing(width(i), alphaStep * float(20 - i));
    nlMatPop(1);
  }
}

constexpr float kEngine4Widths[20] = {25,   27,   28.5f, 29.3f, 30,    30,    30,    30.5f, 29.7f, 29.2f,
                                      28.5f, 27.5f, 26.5f, 25.5f, 24.5f, 23.5f, 22.5f, 21.5f, 20.5f, 19.5f};
float Engine3Width(int i) { return float(5 + i); }
float Engine4Width(int i) { return kEngine4Widths[i]; }

// Engine 5: the swinging part rolled by the swing table, then its drive hierarchy.
void Exhaust5() {
  ClearEngineSwing = ClearEngineSwing >= 29 ? 0 : ClearEngineSwing + 1;
  nlMatPush(nullptr);
  // The table is in degrees and the matrix call takes 65536 units a turn, so 90 becomes 16384.
  nlMatRotZ(int(std::lround(SwingTable[ClearEngineSwing] * 65536.0f / 360.0f)));
  PutShipObject(kShipSwing);
  nlMatPop(1);
  DrawShipTree(kDrive5Tree, 2, 4, 0x1000);
}

void DrawExhaust(int engine) {
  nlMatPush(nullptr);
  switch (engine) {
    case 0:
      DrawShipTree(kWingsTree, 1, 4, 0xc00);
      break;
    case 1:
      DrawShipTree(kDrive1Tree, 2, 5, 0x1000);
      break;
    case 2:
      Exhaust2();
      break;
    case 3:
      TrailingRings(kShipEngine3, 2, Engine3Width, 0.02f);
      break;
    case 4:
      TrailingRings(kShipEngine4, 5, Engine4Width, 0.0075f);
      break;
    case 5:
      Exhaust5();
      break;
    default:
      break;
  }
  nlMatPop(1);
}

}  // namespace

void DrawClearShip() {
  const ClearShipRecord& s = ClearShip;
  DrawShadowAt(s.x, s.y, s.z);
  // There is no push here, so these moves stay on the caller's matrix. The shadow is drawn first,
  // before the ship's tilt can reach it.
  nlMatTranslate(s.x, s.y, s.z);
  nlMatRotX(int(2048.0f * s.vy / 3.0f));
  nlMatRotY(int(16384.0f - 2048.0f * s.vx / 3.0f));
  PutShipObject(kShipBody);
  DrawExhaust(s.engine);
  // At the floor the legs come out: engine 5's own when the ship record's engine is 5.
  if (s.y <= kClearShipMinY) DrawShipTree(Ship.engine == 5 ? kLegs5Tree : kLegsTree, 3, 0, 0);
}

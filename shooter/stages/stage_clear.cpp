#include "shooter/stages/stage_clear.h"

#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/sound/music.h"
#include "shooter/stages/clear_coins.h"
#include "shooter/stages/clear_scenes.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmat.h"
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

int32_t ClearMusicStopFrame() { return 30 * FrameRate - 512; }
int32_t ClearJingleFrame() { return 30 * FrameRate - 512 + 4 * FrameRate; }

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
  const float max = s.engine == 5 ? 13.5f : 1.5f * float(s.engine + 2);
  s.maxSpeed = max;
  const float v = 0.7f * max;
  const uint16_t held = GamePads[0].current;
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
  nlMatScale(30 + 0.2f * y, 1, 30 + 0.2f * y);
  if (void* shadow = StageClearLinks.shadowModel()) nlObjPutAlpha(shadow, 50.0f / (50.0f + y));
  nlMatPop(1);
}

void DrawClearShip() {
  const ClearShipRecord& s = ClearShip;
  DrawShadowAt(s.x, s.y, s.z);
  nlMatTranslate(s.x, s.y, s.z);
  nlMatRotX(int(2048.0f * s.vy / 3.0f));
  nlMatRotY(int(16384.0f - 2048.0f * s.vx / 3.0f));
  if (ShipObjects[kShipBody] != nullptr) nlObjPut(ShipObjects[kShipBody]);
  if (s.engine >= 2 && s.engine <= 4 && ShipObjects[kShipEngine2 + (s.engine - 2)] != nullptr) {
    nlMatPush(nullptr);
    nlObjPut(ShipObjects[kShipEngine2 + (s.engine - 2)]);
    nlMatPop(1);
  }
  if (s.engine == 5) ClearEngineSwing = (ClearEngineSwing + 1) % 30;
}

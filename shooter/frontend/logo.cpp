/*
 * Shows the logo picture by a frame counter and then hands the scene on. RunLogoScreen clears,
 * counts, steps the fade and runs one state: LoadLogoScreen first, then PlayLogoTimeline until it
 * raises LogoDone, then the hand-over. LogoTimer drives both the fades and the clear colour, so it
 * has to go up by exactly one a frame.
 */
#include "shooter/frontend/logo.h"

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

int32_t LogoState;
int32_t LogoTimer;
int32_t LogoDone;
uint32_t LogoGsPointer;

const char kLogoPicturePath[] = "cdrom0:\\TELVO\\ETC\\BIN\\L_LUMORA.BIN;1";

namespace {

// lw and lh are powers of two: 8 gives 256 texels.
constexpr TavTexEntry Row(int16_t bw, int16_t format, int16_t lw, int16_t lh, uint32_t image,
                          uint32_t block, uint32_t id) {
  return TavTexEntry{bw, format, 0, 0, lw, lh, image, block, id, 0, 0};
}
constexpr TavTexEntry kEnd{-1, -1, -1, -1, -1, -1, ~0u, ~0u, ~0u, ~0u, ~0u};

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  LogoState = 0;
  LogoTimer = 0;
  LogoDone = 0;
  LogoGsPointer = 0;
});

// Frames of the timeline (counted in frames whatever the frame rate).
constexpr int kFadeInFrame = 60;
constexpr int kFadeOutFrame = 301;
constexpr int kEndFrame = 421;

void SetView(int angle) {
  nlMatSelectStack(3);
  nlMatIdentity();
  nlViewSetZRange(0.3f, 10000.0f);
  nlViewSetPerspective(angle, 4.0f / 3.0f, 0.3f, 9500.0f);
  // Leaves stack 1 selected, so later matrix calls do not alter the projection set up on stack 3.
  nlMatSelectStack(1);
}

void DrawHalf(int id, float x) {
  SpriteRecord s{};
  s.x = x;
  s.y = 96.0f;
  s.depth = 0.1f;
  s.scaleX = 1.0f;
  s.scaleY = 1.0f;
  s.uLeft = 0.0f;
  s.vTop = 0.0f;
  s.uRight = 1.0f;
  s.vBottom = 1.0f;
  s.alpha = 1.0f;
  s.blend = -1;
  s.drawFlags = 5;
  s.textureId = id;
  DrawSprite(&s);
}

}  // namespace

// Two 16-bit 256 x 256 tiles: the first at image offset 0 placed 0x200 blocks in, the second at
// 0x20000 placed at the base.
const TavTexEntry LogoImageTable[3] = {
    Row(4, 2, 8, 8, 0x00000, 0x200, kLogoTextureLeft),
    Row(4, 2, 8, 8, 0x20000, 0x000, kLogoTextureRight),
    kEnd,
};

void RestoreDefaultView() { SetView(0xaab); }

void LoadLogoScreen() {
  // The load is given a copy, so GsTexBase itself keeps its value.
  LogoGsPointer = GsTexBase;
  LoadImageFile(kLogoPicturePath, &LogoGsPointer, LogoImageTable);
  // Covered in fade colour 1 until the first fade starts.
  Fade = FadeState{1, 1, 1.0f, 0, 1.0f};
  LogoTimer = 0;
  LogoDone = 0;
  InitStageCamera();
  CameraRecord& cam = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
  cam.eye[0] = 0.0f;
  cam.eye[1] = 650.0f;
  cam.eye[2] = 1950.0f;
  cam.target[0] = cam.target[1] = cam.target[2] = 0.0f;
  SetView(0x71c);
  UpdateCamera();
}

void PlayLogoTimeline() {
  // Tested for equality so that each fade starts once; a skipped count would lose it. The end test
  // uses >= instead.
  if (LogoTimer == kFadeInFrame) FadeStart(1, 0, 1);
  if (LogoTimer == kFadeOutFrame) FadeStart(1, 1, 1);
  if (LogoTimer >= kEndFrame) LogoDone = 1;
  // The halves are 256 wide and 256 apart, so they meet at x 320 and leave 64 free on either side
  // of a 640-wide screen.
  DrawHalf(kLogoTextureLeft, 64.0f);
  DrawHalf(kLogoTextureRight, 320.0f);
}

void RunLogoScreen() {
  // Read before the count goes up: the first frame after the load still sees 0 and clears to
  // black, as does the frame after LogoDone is set.
  const uint32_t clear = LogoDone ? kLogoBlack : LogoTimer != 0 ? kLogoBackground : kLogoBlack;
  nlSceneClear(clear, clear, clear);
  ++LogoTimer;
  nlSceneBegin(nullptr, 0);
  nlObjPutReset();
  FadeStep();
  FadeDraw();
  switch (LogoState) {
    case 0:
      LoadLogoScreen();
      LogoState = 1;
      break;
    case 1:
      if (LogoDone == 0) {
        PlayLogoTimeline();
      } else {
        LogoDone = 0;
        LogoState = 3;
      }
      break;
    case 3:
      SceneState = 2;
      // Back to 0, so that entering the scene again reloads the picture.
      LogoState = 0;
      Fade = FadeState{};
      StageIndex = 0;
      RestoreDefaultView();
      LogoDone = 0;
      break;
    default:
      LogoState = 0;
      break;
  }
  nlObjPutFlush();
  nlSceneEnd();
  nlSceneClearZ();
}

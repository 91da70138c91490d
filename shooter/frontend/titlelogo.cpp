/*
 * Plays the title logo from its fly-in to an endless idle motion and draws it relative to the
 * camera's look-at point. AnimateTitleLogo moves the whole logo by state, steps the pieces' model
 * frames, plays the rotation tracks and then counts the frame; DrawTitleLogo only reads the
 * result. State changes test the counter for exact values, so it must not jump over one. A new
 * fly-in needs ResetTitleLogo, since state 0 alone leaves keys, model frames and bob phase as they
 * were.
 */
#include "shooter/frontend/titlelogo.h"

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"

int32_t LogoAnimState;
int32_t LogoBobPhase;
TitleLogoRecord TitleLogo;
LogoPartRecord LogoParts[kLogoParts];
void* LogoObjects[kLogoObjects];

namespace {

constexpr TitleLogoRecord kLogoReset = {121.0f, 83.4f, 1569.0f, -150.0f, 0};
constexpr int kPromptMenuState = 1;

// The counter values where the fly-in's steps end and the idle loop wraps.
constexpr int kDriftEnd = 120, kHoldEnd = 320, kSettled = 620, kLoopEnd = 1540, kLoopStart = 691;

// A part's rotation windows (first and last counter value) and the track each plays.
struct Window {
  int part, track, first, last;
};
// Both bounds are inclusive. Windows that end past 1540 are cut by the wrap to 691, which lies
// outside every window, so StepTracks clears the keys before the tracks play again.
constexpr Window kWindows[] = {
    {kLogoLetters + 0, 0, 120, 225}, {kLogoLetters + 0, 1, 864, 1583},
    {kLogoLetters + 1, 0, 850, 1569}, {kLogoLetters + 2, 0, 840, 1559},
    {kLogoLetters + 3, 0, 850, 1569}, {kLogoLetters + 4, 0, 890, 1609},
    {0, 0, 720, 1424}, {1, 0, 735, 1434}, {2, 0, 740, 1459}, {3, 0, 755, 1475},
    {4, 0, 830, 1499}, {5, 0, 910, 1629}, {6, 0, 920, 1639},
};

// The counter values (even ones only) at which a piece steps its model frame.
struct FrameRun {
  int first, end;
};
// The end is exclusive: 600 to 630 gives 15 steps. The last run ends before 691, so the idle loop
// leaves the pieces on their final frames.
constexpr FrameRun kFrameRuns[kLogoPieces] = {{240, 340}, {600, 630}, {620, 650}, {640, 670},
                                              {660, 690}};

void RestRotations() {
  for (int p = 0; p < kLogoParts; ++p) {
    LogoParts[p].rotX = LogoRestRotation[p].x;
    LogoParts[p].rotY = LogoRestRotation[p].y;
    LogoParts[p].rotZ = LogoRestRotation[p].z;
  }
}

void StepState() {
  TitleLogoRecord& l = TitleLogo;
  switch (LogoAnimState) {
    case 0:
      l = kLogoReset;
      RestRotations();
      LogoAnimState = 1;
      break;
    case 1:
      l.x -= 0.1f;
      l.y -= 0.1f;
      l.z -= 0.1f;
      if (l.counter == kDriftEnd) LogoAnimState = 2;
      break;
    case 2:
      if (l.counter == kHoldEnd) LogoAnimState = 3;
      break;
    case 3:
      // The 300 steps from count 321 to 620 cover 108.9, 38.4 and 1557 units and 150 degrees,
      // almost exactly the way to rest; the assignments at 620 remove the remainder.
      l.x += -0.363f;
      l.y += -0.128f;
      l.z += -5.19f;
      l.yaw += 0.5f;
      if (l.counter == kSettled) {
        l.x = 0;
        l.y = kLogoRestY;
        l.z = 0;
        l.yaw = 0;
        TitleMenuState = kPromptMenuState;
        // After a skip the pieces must look as if the runs had played: 50 even counts from 240 to
        // 338, 10 from 600 to 618, and none before 620 for the third.
        LogoParts[kLogoLetters + 0].frame = 50;
        LogoParts[kLogoLetters + 1].frame = 10;
        LogoParts[kLogoLetters + 2].frame = 0;
        LogoAnimState = 4;
      }
      break;
    case 4:
      l.y = kLogoRestY + 10.0f * nlSin(LogoBobPhase);
      LogoBobPhase += 0x111;
      if (LogoBobPhase >= 0x10000) LogoBobPhase -= 0x10000;
      if (l.counter == kLoopEnd) l.counter = kLoopStart;
      break;
    default:
      break;
  }
}

void StepModelFrames() {
  const int c = TitleLogo.counter;
  if (c % 2 != 0) return;
  for (int j = 0; j < kLogoPieces; ++j)
    if (c >= kFrameRuns[j].first && c < kFrameRuns[j].end) ++LogoParts[kLogoLetters + j].frame;
}

void StepTracks() {
  const int c = TitleLogo.counter;
  for (int p = 0; p < kLogoParts; ++p) {
    bool inside = false;
    for (const Window& w : kWindows) {
      if (w.part != p || c < w.first || c > w.last) continue;
      inside = true;
      const LogoTrack track = LogoTrackOf(p, w.track);
      LogoPartRecord& r = LogoParts[p];
      if (r.key >= 0 && r.key < track.length) {
        r.rotX = track.rows[r.key].x;
        r.rotY = track.rows[r.key].y;
        r.rotZ = track.rows[r.key].z;
      }
      // The key may count past the track's end; the part then holds its last row until the window
      // closes.
      ++r.key;
    }
    if (!inside) LogoParts[p].key = 0;
  }
}

void PutPart(int part, void* object) {
  const LogoPartRecord& r = LogoParts[part];
  const LogoTrackRow& at = LogoPartPosition[part];
  nlMatPush(nullptr);
  nlMatTranslate(at.x, at.y, at.z);
  nlMatRotX(LogoAngle(r.rotX));
  nlMatRotY(LogoAngle(r.rotY));
  nlMatRotZ(LogoAngle(r.rotZ));
  if (object != nullptr) nlObjPut(object);
  nlMatPop(1);
}

}  // namespace

int LogoAngle(float degrees) {
  // For -150 degrees the cut gives -27306, and the mask makes that 38230, the same direction as
  // 210 degrees.
  return int(double(degrees) * 65536.0 / 360.0 + 0.5) & 0xffff;
}

void ResetTitleLogo() {
  TitleLogo = kLogoReset;
  for (LogoPartRecord& p : LogoParts) p = LogoPartRecord{};
  RestRotations();
  LogoBobPhase = 0;
}

void DrawTitleLogo() {
  const float* target = CameraRecords[CurrentCamera].target;
  nlMatPush(nullptr);
  nlMatTranslate(target[0], target[1], target[2]);
  nlMatTranslate(TitleLogo.x, TitleLogo.y, TitleLogo.z);
  nlMatRotY(LogoAngle(TitleLogo.yaw));
  for (int b = 0; b < kLogoBases; ++b)
    if (LogoObjects[b] != nullptr) nlObjPut(LogoObjects[b]);
  for (int i = 0; i < kLogoLetters; ++i) PutPart(i, LogoObjects[kLogoBases + i]);
  for (int j = 0; j < kLogoPieces; ++j) {
    int frame = LogoParts[kLogoLetters + j].frame;
    // Each model frame is a separate object, so the index must stay within this piece's own range.
    if (frame < 0) frame = 0;
    if (frame >= kLogoPieceFrames[j]) frame = kLogoPieceFrames[j] - 1;
    PutPart(kLogoLetters + j, LogoObjects[LogoPieceObject(j) + frame]);
  }
  nlMatPop(1);
}

void AnimateTitleLogo() {
  StepState();
  StepModelFrames();
  StepTracks();
  ++TitleLogo.counter;
  const uint16_t skip = kPadCircle | kPadCross | kPadStart;
  if (LogoAnimState >= 1 && LogoAnimState <= 3 && (GamePads[0].pressed & skip) != 0) {
    LogoAnimState = 3;
    // Set after the increment, so the next StepState sees exactly 620 and settles the logo.
    TitleLogo.counter = kSettled;
  }
}

void SettleTitleLogo() {
  // There is no stop at the rest height: y goes on stepping up and down around it.
  TitleLogo.y += TitleLogo.y <= kLogoRestY ? 0.1f : -0.1f;
}

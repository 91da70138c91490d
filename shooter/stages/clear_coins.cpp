/*
 * Keeps a fixed pool of coins for the stage-clear scenes and draws the tally overlay.
 * SpawnSceneCoin picks a kind by ClearCoinCount, StepClearCoins moves the records,
 * PickUpClearCoins pulls and collects them, and DrawClearCoins shows those in use; the sign of y
 * is the mark of use they share. The kind sequences are written as runs and expanded at compile
 * time into one flat table. StageClearTally shows the countdown, the gold and the money, and also
 * moves the scene on from the path-object phase to play.
 */
#include "shooter/stages/clear_coins.h"

#include <cstring>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/ship/coins.h"
#include "shooter/stages/stage_clear.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlview.h"

ClearCoin ClearCoinPool[kClearCoinRecords];
ClearLaunchState ClearLaunch;

const int32_t ClearCoinValues[kClearCoinKinds] = {10, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
const float ClearCoinRadii[kClearCoinKinds] = {9.0f, 10.2f, 10.8f, 11.4f, 12.0f,
                                               12.6f, 13.2f, 13.8f, 15.0f};

namespace {

struct Run {
  int16_t count;
  int8_t kind;
};

// The scenes' sequences as runs of one kind, in stage order (index 7 has none).
constexpr Run kRuns[] = {
    // stage index 0
    {1, 2}, {1, 4}, {1, 3}, {1, 2}, {1, 3}, {1, 2}, {1, 4}, {1, 2}, {1, 3}, {1, 2}, {1, 3}, {1, 4}, {1, 2}, {1, 3}, {2, 2}, {1, 3}, {6, 2}, {1, 3}, {2, 2}, {1, 3}, {1, 2}, {1, 5}, {3, 2}, {1, 5}, {3, 3}, {1, 2}, {1, 5}, {1, 3}, {1, 2}, {1, 3}, {1, 5}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {1, 2}, {1, 4}, {1, 3}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {2, 2}, {1, 3}, {1, 4}, {1, 2}, {1, 3}, {1, 5}, {1, 2}, {1, 5}, {1, 2}, {1, 3}, {1, 4}, {1, 2},
    // stage index 1
    {117, 2}, {1, 3}, {1, 4}, {1, 5},
    // stage index 2
    {90, 3}, {1, 5}, {1, 6}, {3, 4}, {2, 5},
    // stage index 3
    {1, 3}, {1, 5}, {3, 3}, {1, 4}, {12, 3}, {1, 4}, {3, 3}, {1, 4}, {2, 3}, {1, 4}, {1, 3}, {1, 4}, {1, 3}, {1, 4}, {7, 3}, {2, 4}, {12, 3}, {1, 4}, {7, 3}, {1, 4}, {6, 3}, {1, 4}, {7, 3}, {1, 4}, {3, 3}, {1, 4}, {1, 5}, {1, 6},
    // stage index 4
    {45, 2}, {1, 4}, {18, 2}, {1, 5}, {24, 2}, {22, 3}, {1, 4}, {2, 3}, {1, 6}, {43, 3}, {1, 5}, {10, 3}, {1, 4},
    // stage index 5
    {184, 3}, {10, 4}, {3, 5}, {1, 6},
    // stage index 6
    {51, 3}, {2, 4}, {7, 3}, {1, 5}, {18, 3}, {1, 6}, {38, 3}, {2, 4}, {3, 3}, {2, 5}, {2, 4}, {1, 5}, {2, 6}, {4, 3}, {2, 6}, {2, 4}, {2, 5}, {14, 4}, {2, 3}, {3, 6}, {20, 4}, {1, 6}, {11, 4}, {1, 6},
    // stage index 8
    {1, 3}, {1, 4}, {1, 6}, {1, 4}, {1, 6}, {1, 5}, {1, 3}, {1, 5}, {1, 4}, {1, 5}, {1, 3}, {1, 5}, {1, 4}, {6, 3}, {1, 4}, {6, 3}, {1, 5}, {2, 3}, {1, 6}, {1, 3}, {1, 5}, {1, 3}, {1, 6}, {2, 3}, {1, 5}, {1, 4}, {1, 3}, {1, 6}, {1, 4}, {2, 6}, {1, 5}, {1, 3}, {1, 5}, {1, 3}, {1, 4}, {1, 5}, {1, 3}, {1, 4}, {8, 3}, {1, 4}, {1, 5}, {1, 3}, {2, 6},
    // stage index 9
    {20, 3}, {20, 4}, {20, 3}, {20, 5}, {20, 3}, {20, 6}, {18, 3}, {2, 6}, {20, 5}, {20, 4}, {20, 6}, {10, 4}, {10, 5}, {13, 6},
    {3, 0},
    // stage index 10
    {20, 2}, {20, 3}, {20, 2}, {20, 3}, {20, 2}, {20, 3}, {20, 2}, {20, 3}, {20, 2}, {20, 3}, {20, 2}, {15, 4}, {5, 3}, {20, 2}, {9, 6}, {32, 2}, {3, 3}, {7, 5},
    // stage index 11
    {35, 3}, {2, 5}, {3, 2}, {32, 4}, {8, 2}, {20, 5}, {12, 6}, {8, 5},
};
constexpr int kRunCount = int(sizeof kRuns / sizeof kRuns[0]);

constexpr int Total() {
  int n = 0;
  for (const Run& r : kRuns) n += r.count;
  return n;
}
constexpr int kKindTotal = Total();

struct Kinds {
  int8_t k[kKindTotal];
};
constexpr Kinds Expand() {
  Kinds out{};
  int at = 0;
  for (const Run& r : kRuns)
    for (int i = 0; i < r.count; ++i) out.k[at++] = r.kind;
  return out;
}
constexpr Kinds kKinds = Expand();
static_assert(kRunCount > 0);

}  // namespace

const int8_t* const ClearCoinKindTable = kKinds.k;
const int ClearCoinKindCount = kKindTotal;
// Starts in the table above: the three zeros after stage index 9's sequence lie before 10's.
const int16_t ClearCoinKindLength[12] = {82, 120, 97, 81, 170, 198, 192, 0, 64, 233, 311, 120};
const int16_t ClearCoinKindStart[12] = {0,   82,  202, 299, 380, 550,
                                        748, -1,  940, 1004, 1240, 1551};
// Checks the total alone. Moving coins from one scene's runs to another's still passes, so the
// start and length tables have to be changed by hand along with the runs.
static_assert(kKindTotal == 1671, "the sequences of the eleven scenes and the three zeros");

// A negative n counts as 0, and a stage without a sequence gives kind 0. Stage 0 with n 82 reads
// the first entry of stage 1; stage 11 with n 200 would reach 1751 and is held at 1670.
int ClearCoinKindOf(int stage, int n) {
  if (stage < 0 || stage >= 12 || ClearCoinKindStart[stage] < 0) return 0;
  int at = ClearCoinKindStart[stage] + (n < 0 ? 0 : n);
  if (at >= kKindTotal) at = kKindTotal - 1;
  return kKinds.k[at];
}

// Leaves y at 0, which counts as in use because free means y below 0; FreeClearCoins is what makes
// the records available to SpawnClearCoin.
void ZeroClearCoins() { std::memset(ClearCoinPool, 0, sizeof ClearCoinPool); }

void FreeClearCoins() {
  for (ClearCoin& c : ClearCoinPool) c.y = kClearCoinFree;
}

int SpawnClearCoin(int kind, int spin, int spinSpeed, int state, int mode, float x, float y,
                   float z, float vx, float vy, float vz) {
  // Counted even when no record is free, so a coin that finds no room still uses up its place in
  // the kind sequence. SpawnSceneCoin reads the count before this, so the first coin takes entry
  // 0.
  ClearCoinCount += 1;
  for (int i = 0; i < kClearCoinsLive; ++i) {
    ClearCoin& c = ClearCoinPool[i];
    if (c.y >= 0) continue;
    c = ClearCoin{state, kind, x, y, z, vx, vy, vz, spin, spinSpeed, mode};
    return i;
  }
  return kClearCoinsLive;
}

int SpawnSceneCoin(int spin, int spinSpeed, int mode, float x, float y, float z, float vx,
                   float vy, float vz) {
  return SpawnClearCoin(ClearCoinKindOf(ClearStage, ClearCoinCount), spin, spinSpeed, 0, mode, x,
                        y, z, vx, vy, vz);
}

void RandomSpinPair(int32_t* spin, int32_t* speed) {
  *spin = 2 * nlRand();
  *speed = 64 + nlRand() * 64 / 32768;
}

namespace {

void DriftSubStep(ClearCoin& c) {
  c.x += 0.1f * c.vx;
  // A positive vy lowers a drifting coin, whereas SubStep adds vy to y; z also moves five times as
  // far for the same velocity.
  c.y -= 0.1f * c.vy;
  c.z += 0.5f * c.vz;
  c.spin += c.spinSpeed;
  if (c.y < ClearCoinRadii[c.kind]) {
    c.vy = -c.vy;
    if (c.z > 300) c.y = kClearCoinFree;
  }
}

void SubStep(ClearCoin& c, ClearCoinRule rule) {
  if (c.x > 250 && c.vx == 0) c.vx = -3;
  if (c.x < -250 && c.vx == 0) c.vx = 3;
  if (rule == kCoinDrift && c.mode == 0) {
    DriftSubStep(c);
    return;
  }
  c.x += 0.1f * c.vx;
  c.y += 0.1f * c.vy;
  c.z += 0.1f * c.vz;
  c.spin += c.spinSpeed;
  const float r = ClearCoinRadii[c.kind];
  if (c.y < r) {
    // Reflects the overshoot with 0.64, the square of the 0.8 kept of the speed. With radius 9, y
    // 8.5 becomes 9.32, and vy -2 becomes 1.6. Beyond z 300 the coin is freed instead.
    c.y = r + 0.64f * (r - c.y);
    c.vy = -0.8f * c.vy;
    if (c.z > 300) {
      c.y = kClearCoinFree;
      return;
    }
  }
  // Under kCoinDrift a coin in mode 1 is not weightless: it leaves DriftSubStep and falls at 0.016
  // a sub-step, 0.16 a frame.
  const bool weightless = (rule == kCoinCapture || rule == kCoinRemove) && c.mode != 0;
  if (!weightless) c.vy -= 0.016f;
}

}  // namespace

void StepClearCoins(ClearCoinRule rule) {
  for (int i = 0; i < kClearCoinsLive; ++i) {
    ClearCoin& c = ClearCoinPool[i];
    if (c.y < 0) continue;
    for (int k = 0; k < 10 && c.y >= 0; ++k) SubStep(c, rule);
  }
}

namespace {

void Collect(ClearCoin& c) {
  StageClearLinks.playSe(0x0b, 0);
  const int32_t value = ClearCoinValues[c.kind];
  ClearShip.gold += value;
  Money += value;
  // State 2 keeps the coin from being counted twice, as PickUpClearCoins skips it. It is thrown up
  // again from the ship, and StepClearCoins goes on moving it.
  c.state = 2;
  c.x = ClearShip.x;
  c.y = ClearShip.y + 30;
  c.z = ClearShip.z;
  c.vx = 4 + 2 * nlRandF();
  c.vy = 19 + 2 * nlRandF();
  c.vz = 2;
  SpawnPopup(PopupSource{ClearShip.x, ClearShip.y + 10, ClearShip.z, c.kind});
}

// The pull grows as q shrinks, and q must be above 0, which the caller ensures by collecting
// first. With d {30, 0, 40}, q is 2500 - 900 = 1600, so vx gains 1.875 and vz 2.5.
void Pull(ClearCoin& c, const float d[3], float q) {
  c.vx += 100 * d[0] / q;
  c.vy += 100 * d[1] / q;
  c.vz += 100 * d[2] / q;
}

}  // namespace

void PickUpClearCoins(ClearCoinRule rule) {
  for (int i = 0; i < kClearCoinsLive; ++i) {
    ClearCoin& c = ClearCoinPool[i];
    if (c.y < 0) continue;
    if (c.state == 2) {
      if (rule == kCoinRemove) {
        c = ClearCoin{};
        // Must follow the clearing, since a zeroed record has y 0 and would count as in use.
        c.y = kClearCoinFree;
      }
      continue;
    }
    const float d[3] = {0.8f * (ClearShip.x - c.x), 0.8f * (ClearShip.y - c.y),
                        0.5f * (ClearShip.z - c.z)};
    // 900 is 30 squared, so q is 0 or less within 30 weighted units: 37.5 along x or y alone, 60
    // along z. The magnet limit of 10000 reaches about 104 weighted units.
    const float q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - 900;
    if (q <= 0) {
      Collect(c);
    } else if (rule == kCoinStandard) {
      if (q < 10000) Pull(c, d, q);
    } else if (q < 10000 && c.mode == 1) {
      Pull(c, d, q);
      if (rule == kCoinRemove) c.state = 1;
    } else if (q < 2500 && c.mode == 0) {
      // Capture takes one pass, and the pull begins on the next. Nothing here sets mode back to 0,
      // so a captured coin that gets out of range is pulled again when it comes back.
      c.mode = 1;
    }
  }
}

void DrawClearCoins() {
  void* shadow = StageClearLinks.shadowModel();
  for (int i = 0; i < kClearCoinsLive; ++i) {
    const ClearCoin& c = ClearCoinPool[i];
    if (c.y < 0) continue;
    nlMatPush(nullptr);
    nlMatTranslate(c.x, c.y, c.z);
    nlMatRotY(c.spin);
    if (CoinModels[c.kind] != nullptr) nlObjPut(CoinModels[c.kind]);
    nlMatTranslate(0, -c.y, 0);
    nlMatScale(30 + 0.2f * c.y, 1, 30 + 0.2f * c.y);
    if (shadow != nullptr) nlObjPutAlpha(shadow, 50.0f / (50.0f + c.y));
    nlMatPop(1);
  }
}

namespace {

// One digit that turns over during the last 20 frames of its period: the old digit to edge-on,
// then the new one back to face-on.
void TurningDigit(int digit, int t, bool turns, int* model, int* angle) {
  *model = digit + 1;
  *angle = 0;
  // t counts down. A 7 shows model 8 until t is 10, turning to -0x4000, edge-on; from t 9 model 7,
  // the digit 6, turns from 0x3996 back to 0.
  if (!turns || t >= 20) return;
  if (t < 10) {
    *model = digit;  // digit - 1, shown by the model below it (9 below 0)
    *angle = 0x666 * t;
  } else {
    *angle = 0x666 * (t - 10) - 0x4000;
  }
}

void SetTallyProjection(bool offset) {
  nlMatSelectStack(3);
  nlMatIdentity();
  nlViewSetZRange(100, 10000);
  if (offset) nlMatTranslate(-0.7f, 0.8f, 0);
  nlViewSetPerspective(0x1d28, 1.3333334f, 100, 10000);
  nlMatSelectStack(1);
}

void DrawDigit(int model, int angle, float x) {
  nlMatPush(nullptr);
  nlMatTranslate(x, 0, 0);
  nlMatRotY(angle);
  if (void* m = StageClearLinks.timerDigitModel(model)) nlObjPut(m);
  nlMatPop(1);
}

void Text(const char* text, float x, float y, int row) {
  TextStyle style{x, y, uint8_t(row), {}, 0, 1.0f, 1, 1};
  DrawText(text, &style);
}

void Number(int value, float x, float y) {
  TextStyle style{x, y, 5, {}, 0, 1.0f, 1, 1};
  DrawNumber(value, &style);
}

void Glyph(const char* g, float x, float y, float sx, float sy) {
  TextStyle style{x, y, 7, {}, 0, 0.5f, sx, sy};
  DrawText(g, &style);
}

}  // namespace

TimerDigits ClearTimerDigits() {
  TimerDigits d{4, 1, 0, 0};  // "30"
  if (ClearPhase == kClearClosing) d = {1, 1, 0, 0};
  if (ClearPhase != kClearPlay) return d;
  const int F = FrameRate;
  // The extra second allows for a digit having turned to the next lower one when its second runs
  // out. With F at 60, ClearFrame 0 gives r 1860: tens 3, and units 1 with u 0, shown as 0, so the
  // timer reads 30. ClearFrame 60 gives r 1800, shown as 29.
  const int r = 30 * F - ClearFrame + F;
  const int tens = r / (10 * F), t = r % (10 * F);
  const int units = t / F, u = t % F;
  // A tens digit of 0 must not turn, or it would end on model 0, the 9.
  TurningDigit(tens, t, tens > 0, &d.tens, &d.tensAngle);
  TurningDigit(units, u, true, &d.units, &d.unitsAngle);
  return d;
}

void StageClearTally() {
  SetTallyProjection(true);
  nlMatIdentity();
  const float eye[3] = {0, 0, 300}, target[3] = {0, 0, -300}, up[3] = {0, 1, 0};
  nlMatLookAt(eye, target, up);
  nlLightUpdate();
  nlMatPush(nullptr);
  const TimerDigits d = ClearTimerDigits();
  DrawDigit(d.tens, d.tensAngle, -12);
  DrawDigit(d.units, d.unitsAngle, 12);
  nlMatPop(1);
  SetTallyProjection(false);

  Text("GET", 500, 20, 0);
  Number(ClearShip.gold, 500, 40);
  Text("GOLD", 500, 70, 0);
  Number(Money, 500, 90);
  TextDepthMode = 2;
  Glyph("b", 484, 0, 1, 1);
  Glyph("c", 500, 0, 9, 1);
  Glyph("f", 484, 16, 1, 5);
  Glyph("g", 500, 16, 9, 5);
  Glyph("i", 484, 96, 1, 1);
  Glyph("j", 500, 96, 9, 1);
  TextDepthMode = 0;

  // The digits were worked out before this test, so the frame that starts the play still shows 30.
  // The phase is tested first, so the path objects move in their own phase alone.
  if (ClearPhase == kClearPathObjects && StageClearLinks.moveClearObjects() != 0) {
    ClearFrame = -1;
    ClearPhase = kClearPlay;
  }
}

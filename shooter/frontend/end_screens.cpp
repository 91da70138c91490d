/*
 * Draws the two screens that can close the game. RunTheEndScreen is called once per frame and goes
 * from setting up, through the typed epilogue with its turning letters, to the ranking, returning
 * 0 when that is over. DrawWrongEnd is simpler: it keeps only counters, which ResetWrongEnd must
 * set before its first frame. Both type their text with DrawTypedText, which draws everything up
 * to the current entry anew each frame, and StepTyping, which moves that entry on.
 */
#include "shooter/frontend/end_screens.h"

#include <array>

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/startup/ending_models.h"
#include "shooter/core/world/camera.h"
#include "shooter/frontend/ending_texts.h"
#include "shooter/frontend/ranking.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

TheEndLetterRecord TheEndLetter[kTheEndLetters];
const float TheEndLetterLayout[kTheEndLetters][3] = {
    {-101.25f, 0.0f, 0.0f}, {-62.5f, -2.5f, 0.0f}, {-30.0f, -15.0f, 0.0f},
    {37.5f, 2.5f, 0.0f},    {83.75f, 3.75f, 0.0f}, {127.5f, -12.5f, 0.0f}};

int32_t TheEndState;
int32_t TheEndFrame;
int32_t TheEndSpeed;
int32_t TheEndElapsed;
int16_t EpilogueCount;
int16_t EpilogueDelay;
int16_t WrongEndCount;
int16_t WrongEndDelay;
int32_t WrongEndFrame;

namespace {

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  for (TheEndLetterRecord& l : TheEndLetter) l = TheEndLetterRecord{};
  TheEndState = TheEndFrame = TheEndSpeed = TheEndElapsed = 0;
  EpilogueCount = EpilogueDelay = 0;
  WrongEndCount = WrongEndDelay = 0;
  WrongEndFrame = 0;
});

constexpr int kLetterTurnStep = 0x333;
constexpr int kLetterQuarterTurn = -0x4000;
constexpr int kLetterTurnedAway = -0x8000;
constexpr float kLetterScale = 2.5f;
constexpr float kCell = 16.0f;

// The THE END screen's letters lie below the middle of the screen.
constexpr float kTheEndLetterShift[3] = {-20.0f, -140.0f, 0.0f};
constexpr float kEpilogueX = 32.0f, kEpilogueY = 82.0f;
constexpr uint32_t kTheEndColour = 0x0080f8f8;  // red 248, green 248, blue 128

constexpr float kWrongEndTitleX = 180.0f, kWrongEndTitleY = 100.0f, kWrongEndTitleScale = 2.0f;

void SetEndCamera() {
  // A camera number outside the table falls back to camera 0.
  CameraRecord& cam = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
  cam.eye[0] = cam.eye[1] = 0.0f;
  cam.eye[2] = 1850.0f;
  cam.target[0] = cam.target[1] = cam.target[2] = 0.0f;
}

// The letters fade in together; once letter 0 is opaque they turn.
void FadeInAndTurnLetters() {
  for (TheEndLetterRecord& l : TheEndLetter) {
    l.alpha += kLetterAlphaStep;
    if (l.alpha > 1.0f) l.alpha = 1.0f;
  }
  // The letters all start at alpha 0 and rise by the same step, so letter 0 speaks for all of
  // them.
  if (TheEndLetter[0].alpha >= 1.0f) TurnTheEndLetters();
}

// One frame of a typed text's clock: when the delay has run down, one more entry (up to the
// last) and the delay starts again; else it counts down (a negative delay counts away from 0,
// which stops the typing).
void StepTyping(int16_t* count, int16_t* delay, int last, int next) {
  // An entry comes every next + 1 frames: with next = 3 the delay runs 3, 2, 1, 0 and the
  // following call adds the entry. The count is the index of the last entry shown, so entry 0 is
  // visible from the first frame.
  if (*delay == 0) {
    if (*count < last) ++*count;
    *delay = int16_t(next);
  } else {
    --*delay;
  }
}

}  // namespace

// ---- The letters ------------------------------------------------------------------------------

void PlaceTheEndLetters(float dx, float dy, float dz) {
  for (int k = 0; k < kTheEndLetters; ++k) {
    // Also winds the letters back: turned away and fully transparent, so the fade and the turn can
    // run from the start again.
    TheEndLetter[k] = {TheEndLetterLayout[k][0] + dx, TheEndLetterLayout[k][1] + dy,
                       TheEndLetterLayout[k][2] + dz, kLetterTurnedAway, 0.0f};
  }
}

void TurnTheEndLetters() {
  for (int k = 0; k < kTheEndLetters; ++k) {
    TheEndLetterRecord& l = TheEndLetter[k];
    // A letter waits until the one before it has done a quarter turn. At 0x333 per call that takes
    // 21 calls, and since the earlier letter is moved first, letter 1 takes its first step in that
    // same 21st call.
    if (k == 0 || TheEndLetter[k - 1].angle >= kLetterQuarterTurn) l.angle += kLetterTurnStep;
    // The step does not divide the half turn evenly: after 40 steps the angle is -8 and the 41st
    // would pass 0, so it is held there, facing the viewer.
    if (l.angle >= 0) l.angle = 0;
  }
}

void DrawTheEndLetters() {
  for (int k = 0; k < kTheEndLetters; ++k) {
    const TheEndLetterRecord& l = TheEndLetter[k];
    // Skipped before the push, so every nlMatPush keeps its matching pop.
    if (EndingModelTable[k] == nullptr) continue;
    nlMatPush(nullptr);
    // The translation is set first, so the turn and the scale act about the letter's own place and
    // not about the middle of the scene.
    nlMatTranslate(l.x, l.y, l.z);
    nlMatRotY(l.angle);
    nlMatScale(kLetterScale, kLetterScale, kLetterScale);
    nlObjPutAlpha(EndingModelTable[k], l.alpha);
    nlMatPop(1);
  }
}

// ---- Texts ------------------------------------------------------------------------------------

void DrawEndText(const char* text, float x, float y, int row, float alpha, float scaleX,
                 float scaleY) {
  TextStyle s{};
  s.x = x;
  s.y = y;
  s.colourRow = uint8_t(row);
  s.alpha = alpha;
  s.scaleX = scaleX;
  s.scaleY = scaleY;
  DrawText(text, &s);
}

void DrawTypedText(const char* text, int last, float x0, float y0, int (*rowOf)(int entry)) {
  int column = 0, row = 0;
  // Stops at the end of the text even if last lies beyond it. A "/" is an entry too, so it uses up
  // a turn of the typing and counts in the indexes given to rowOf.
  for (int i = 0; i <= last && text[i] != '\0'; ++i) {
    if (text[i] == '/') {
      ++row;
      // With "AB/CD", A and B take columns 0 and 1 of the first row, C and D columns 1 and 2 of
      // the second.
      column = 1;  // the "/" takes the new row's first cell
      continue;
    }
    // Drawn one character at a time because each entry can have its own colour row.
    const char one[2] = {text[i], '\0'};
    DrawEndText(one, x0 + kCell * float(column), y0 + kCell * float(row), rowOf(i), 1.0f);
    ++column;
  }
}

// ---- THE END screen ---------------------------------------------------------------------------

int EpilogueRowOf(int entry) {
  // Per entry: inside a quoted passage (both its marks included) or not.
  static const std::array<bool, kEpilogueEntries> quoted = [] {
    // Worked out once, on the first call. For a"bc"d the flags are false, true, true, true, true,
    // false: a mark is always flagged and then switches the state for what follows.
    std::array<bool, kEpilogueEntries> q{};
    bool inside = false;
    for (int i = 0; i < kEpilogueEntries; ++i) {
      if (EpilogueText[i] == '"') {
        q[size_t(i)] = true;
        inside = !inside;
      } else {
        q[size_t(i)] = inside;
      }
    }
    return q;
  }();
  // The first eight entries have a colour of their own, which comes before the test for quotes.
  if (entry >= 0 && entry <= 7) return 4;
  if (entry >= 0 && entry < kEpilogueEntries && quoted[size_t(entry)]) return 0;
  return 2;
}

void ResetEpilogue() {
  EpilogueCount = 0;
  EpilogueDelay = 2;
}

int TypeEpilogue(int delay, float x0, float y0) {
  DrawTypedText(EpilogueText, EpilogueCount, x0, y0, EpilogueRowOf);
  StepTyping(&EpilogueCount, &EpilogueDelay, kEpilogueEntries - 1, delay);
  return 0;
}

void StartTheEndScreen(int elapsed) {
  // Whole-number division: with FrameRate 60 and elapsed 0, 1560 / 321 is 4, and less 4 leaves 0,
  // which is raised to 1, an entry every second frame. A negative delay would stop the typing.
  TheEndSpeed = (26 * FrameRate - elapsed) / 321 - 4;
  if (TheEndSpeed <= 0) TheEndSpeed = 1;
  TheEndFrame = elapsed;
  // Kept for the whole screen, so its time limits do not move when the caller's count does.
  TheEndElapsed = elapsed;
  ResetEpilogue();
  TheEndState = 1;
  PlaceTheEndLetters(kTheEndLetterShift[0], kTheEndLetterShift[1], kTheEndLetterShift[2]);
  SetEndCamera();
}

void DrawTheEndScreen(int elapsed) {
  TypeEpilogue(TheEndSpeed, kEpilogueX, kEpilogueY);
  // With FrameRate 60 and elapsed 0, the letters appear from frame 1200 and the screen ends after
  // frame 1560.
  if (TheEndFrame >= 20 * FrameRate - elapsed) {
    FadeInAndTurnLetters();
    DrawTheEndLetters();
  }
  if (TheEndFrame > 26 * FrameRate - elapsed) {
    // The state changes in the same frame, so this branch is not entered again and the final bonus
    // is added once.
    TheEndState = 2;
    AddFinalBonus();
  }
}

int RunTheEndScreen(int elapsed) {
  // The whole screen in the end screen's colour first, every frame. The screen's times count
  // from the elapsed frames it began with; the caller's count may run on while the screen shows.
  nlSceneClear(kTheEndColour, kTheEndColour, kTheEndColour);
  switch (TheEndState) {
    case 0:
      // Only sets up; apart from the background, drawing begins with the next call.
      StartTheEndScreen(elapsed);
      ++TheEndFrame;
      return 1;
    case 1:
      nlSceneBegin(nlEnvGetDefault(), 0);
      nlObjPutReset();
      DrawTheEndScreen(TheEndElapsed);
      nlObjPutFlush();
      nlSceneEnd();
      nlSceneClearZ();
      ++TheEndFrame;
      return 1;
    default:
      RankingScreen();
      if (RankingPending != 0) {
        ++TheEndFrame;
        return 1;
      }
      // Back to 0, so that a later run sets the screen up afresh.
      TheEndState = 0;
      return 0;
  }
}

// ---- The alternative end ----------------------------------------------------------------------

int WrongEndRowOf(int entry) {
  // The ranges are positions in WrongEndText, with each "/" counted, so a change to that text
  // moves what is lit.
  const bool lit = (entry >= 1 && entry <= 9) || (entry >= 12 && entry <= 16) ||
                   (entry >= 150 && entry <= 155);
  return lit ? 0 : 3;
}

void ResetWrongEnd() {
  WrongEndCount = 0;
  WrongEndFrame = 0;
  WrongEndDelay = 2;
}

int DrawWrongEnd(int elapsed, float x0, float y0) {
  DrawEndText("WRONG END", kWrongEndTitleX, kWrongEndTitleY, 0, 1.0f, kWrongEndTitleScale,
              kWrongEndTitleScale);
  // With FrameRate 60 and elapsed 0, 1500 / 168 is 8, and less 2 gives 6, so an entry is typed
  // every seventh frame.
  const int delay = (25 * FrameRate - elapsed) / 168 - 2;
  DrawTypedText(WrongEndText, WrongEndCount, x0, y0, WrongEndRowOf);
  StepTyping(&WrongEndCount, &WrongEndDelay, kWrongEndEntries - 1, delay);
  ++WrongEndFrame;
  // The frame is counted before the test. With FrameRate 60 and elapsed 0, the first 1500 calls
  // return 1 and the next returns 0.
  return WrongEndFrame + elapsed > 25 * FrameRate ? 0 : 1;
}

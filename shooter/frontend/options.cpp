/*
 * Runs the options screen: OptionsMenu sets the state up, then each frame RunOptions passes the
 * pad to the handler of the item under the cursor, and DrawOptions draws the page from the same
 * state. The handlers write straight into GameSave.settings, so leaving has nothing to copy back.
 * EXIT locks the cursor and the page while its fade runs, then moves OptionsState on to
 * LeaveOptions, which switches to the save scene. Page 2 follows PageItemEnabled, filled from the
 * lab purchases on entry.
 */
#include "shooter/frontend/options.h"

#include <cstring>

#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/data/title_tables.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/title.h"

int32_t OptionsState;
int32_t OptionsPage;
int32_t OptionsCursor;
int32_t OptionsLock;
int32_t OptionsExitState;
int32_t OptionsArrowCounter;
int32_t PageItemEnabled[kPage2Items];
int32_t SoundTestIndex;
int32_t LaserLoopFlag;
int32_t OptionsMusicMark;

// The order is fixed by number: an entry's index is the music number below 26 and the effect
// number plus 26 from there on. LASER BEAM at 45 is effect 19, for example. Adding or removing a
// title shifts this and the skips in StepSoundTest.
const char* const SoundTestTitles[kSoundTestTitles] = {
    // Music.
    "VEXVEX", "VEXVEX(NO INTRO)", "BLUE HORIZON", "SAND STORM", "DEEP CURRENT", "NIGHT FLIGHT(J)",
    "NIGHT FLIGHT(U)", "FROZEN FIELD", "IRON FOREST", "SKY FORTRESS", "CRYSTAL CAVE",
    "RED PLANET", "LAST GATE", "STARLIGHT", "STARLIGHT(NO INTRO)", "BOSS", "SHOP(TYPE A)",
    "SHOP(TYPE B)", "ROUND CLEAR(J)", "ROUND CLEAR(U)", "SPECIAL STAGE", "CHALLENGE MODE",
    "FAREWELL", "NAME ENTRY", "PLAYER MISS", "GAME OVER",
    // Sound effects 0-36.
    "FIRE BOMB", "NORMAL BOMB", "SMART BOMB", "ROUND1 BOSS SHOT", "ROUND2 BOSS SHOT",
    "ROUND3 BOSS SHOT", "BOSS DAMAGE", "ENEMY BOSS EXPLODE1", "ENEMY BOSS EXPLODE2", "NULL",
    "BOSS PARTS BROKEN", "GET COIN", "COIN DEPOSIT", "ENEMY BASE EXPLODE", "SHOOTING ENEMY BASE",
    "SMALL ENEMY EXPLODE", "ENEMY SHOT", "ENEMY SHOT READY", "7WAY SHOT", "LASER BEAM",
    "NORMAL SHOT", "SHOT REBOUND", "WIDE BEAM", "BUY", "EXTRA SHIP", "SELECT", "NOUSE($8C)",
    "NOUSE($97)", "NOUSE($AB)", "NULL", "NULL", "ROUND8 BOSS UNITE", "ROUND9 BOSS SHOT", "NOUSE",
    "ROUND11 BOSS QUAKE", "ROUND11 BOSS SHOT", "BARRIER HIT",
};

namespace {

constexpr int kSelectSe = 25;
constexpr int kLaserLoopSe = 30;
constexpr int kLaserBeamSe = 19;
constexpr int kPage1Items = 6;
constexpr int kPage1Exit = 5;
enum Page2Item { kContinue = 0, kAutoRapid = 1, kInflation = 2, kSoundTest = 3, kPage2Exit = 4 };


uint16_t Pressed() { return GamePads[0].pressed; }

void Text(const char* text, float x, float y, int row) {
  TextStyle s{};
  s.x = x;
  s.y = y;
  s.colourRow = uint8_t(row);
  s.inset = 0.0f;
  s.alpha = 1.0f;
  s.scaleX = s.scaleY = 1.0f;
  DrawText(text, &s);
}

// EXIT is left out because it is always enabled and would make the answer true with nothing
// unlocked.
bool AnyPage2Item() {
  return PageItemEnabled[kContinue] || PageItemEnabled[kAutoRapid] || PageItemEnabled[kInflation] ||
         PageItemEnabled[kSoundTest];
}

// Silent until the sound test has played effect 19. From then on effect 30 plays whenever the
// sound-test entry, the page-2 cursor or the page changes, since LaserLoopFlag is cleared only by
// InitOptions.
void LaserLoop() {
  if (LaserLoopFlag != 0) PlaySe(kLaserLoopSe, 0);
}

bool MusicActive() { return Bgm.active != 0; }

// While Bgm is active this just records the fact. RunOptions uses the mark to notice the track
// ending and calls StopMusic once for it.
void MusicRule() {
  if (MusicActive())
    OptionsMusicMark = 1;
  else
    StopMusic();
}

// A 0/1 setting: RIGHT sets it, LEFT clears it; effect 25 when it changes.
template <typename T>
void Toggle(T& value) {
  // A value other than 0 or 1 matches neither test and stays as it is.
  const uint16_t p = Pressed();
  if ((p & kPadRight) != 0 && value == 0) {
    value = 1;
    PlaySe(kSelectSe, 0);
  }
  if ((p & kPadLeft) != 0 && value == 1) {
    value = 0;
    PlaySe(kSelectSe, 0);
  }
}

void HandleLives() {
  // Stops at 1 and 5 without wrapping. At a limit the press is ignored and makes no sound.
  uint32_t& lives = GameSave.settings.lives;
  const uint16_t p = Pressed();
  if ((p & kPadRight) != 0 && lives < 5) {
    ++lives;
    PlaySe(kSelectSe, 0);
  }
  if ((p & kPadLeft) != 0 && lives > 1) {
    --lives;
    PlaySe(kSelectSe, 0);
  }
}

void HandleLevel() {
  uint32_t& level = GameSave.settings.level;
  const uint16_t p = Pressed();
  if ((p & kPadRight) != 0) {
    // Level 0 is HARD and 2 is EASY, so RIGHT counts down: EASY, NORMAL, HARD, then round to EASY
    // again. LEFT goes the other way.
    level = level == 0 ? 2 : level - 1;
    PlaySe(kSelectSe, 0);
  }
  if ((p & kPadLeft) != 0) {
    level = level == 2 ? 0 : level + 1;
    PlaySe(kSelectSe, 0);
  }
}

// Has to be called every frame until the fade ends, as it is the one that steps and draws it. That
// holds because OptionsLock, set with the first press, keeps the cursor on EXIT and the page
// unchanged.
void ConfirmOptionsExit(int page) {
  if (OptionsExitState == 0) {
    if ((Pressed() & (kPadCircle | kPadCross)) != 0) {
      FadeStart(1, 1, 1);
      OptionsExitState = 1;
      OptionsLock = 1;
    }
  } else {
    if (FadeStep() == 0) {
      OptionsExitState = 0;
      // The fade is still drawn on this frame; LeaveOptions runs on the next one.
      OptionsState = 2;
    }
    FadeDraw();
  }
  DrawOptionCaption(page, page == 0 ? kPage1Exit : kPage2Exit);
}

void RunSoundTest() {
  const uint16_t p = Pressed();
  if ((p & kPadRight) != 0) {
    SoundTestIndex = StepSoundTest(SoundTestIndex, 1);
    LaserLoop();
  }
  if ((p & kPadLeft) != 0) {
    SoundTestIndex = StepSoundTest(SoundTestIndex, -1);
    LaserLoop();
  }
  if ((p & (kPadCircle | kPadCross)) != 0) {
    if (SoundTestIndex < kSoundTestMusic) {
      // Entries below 26 are music; the rest are turned back into an effect number, so entry 49
      // plays effect 49 - 26 = 23.
      RequestMusicByNumber(SoundTestIndex);
    } else {
      const int se = SoundTestIndex - kSoundTestMusic;
      PlaySe(se, 0);
      if (se == kLaserBeamSe) LaserLoopFlag = 1;
    }
  }
  DrawOptionCaption(1, kSoundTest);
}

void RunPage1() {
  const uint16_t p = Pressed();
  if (OptionsLock == 0) {
    if ((p & kPadUp) != 0) {
      PlaySe(kSelectSe, 0);
      // Adding 5 modulo 6 is a step back that never goes negative: from item 0 it gives 5, EXIT.
      OptionsCursor = (OptionsCursor + 5) % kPage1Items;
    } else if ((p & kPadDown) != 0) {
      PlaySe(kSelectSe, 0);
      OptionsCursor = (OptionsCursor + 1) % kPage1Items;
    }
  }
  GameSettings& s = GameSave.settings;
  switch (OptionsCursor) {
    case 0:
      HandleLives();
      break;
    case 1:
      HandleLevel();
      break;
    case 2:
      Toggle(s.buttonLayout);
      break;
    case 3:
      Toggle(s.country);
      // The setting is held twice, in the save record and in this global, and both must change
      // together. The sound output below works the same way.
      CountrySetting = s.country;
      break;
    case 4:
      Toggle(s.soundOutput);
      SoundOutputSetting = s.soundOutput;
      break;
    default:
      ConfirmOptionsExit(0);
      // Returns early because ConfirmOptionsExit has already drawn the caption.
      return;
  }
  DrawOptionCaption(0, OptionsCursor);
}

void RunPage2() {
  const uint16_t p = Pressed();
  if (OptionsLock == 0 && (p & (kPadUp | kPadDown)) != 0) {
    const int step = (p & kPadUp) != 0 ? 4 : 1;
    // Steps over locked items, 4 modulo 5 being one step back. With only CONTINUE unlocked, DOWN
    // from 0 passes 1, 2 and 3 and stops at EXIT, 4. The loop is sure to end because EXIT is
    // always enabled.
    do {
      OptionsCursor = (OptionsCursor + step) % kPage2Items;
    } while (PageItemEnabled[OptionsCursor] == 0);
    PlaySe(kSelectSe, 0);
    LaserLoop();
  }
  GameSettings& s = GameSave.settings;
  switch (OptionsCursor) {
    case kContinue:
      Toggle(s.continueOn);
      DrawOptionCaption(1, kContinue);
      break;
    case kAutoRapid:
      Toggle(s.autoRapid);
      DrawOptionCaption(1, kAutoRapid);
      break;
    case kInflation:
      Toggle(s.inflation);
      DrawOptionCaption(1, kInflation);
      break;
    case kSoundTest:
      RunSoundTest();
      break;
    default:
      ConfirmOptionsExit(1);
      break;
  }
}

void SwitchPage() {
  // Switching during the exit fade would move the cursor off EXIT and leave the fade unfinished.
  if (OptionsLock != 0 || !AnyPage2Item()) return;
  const uint16_t p = Pressed();
  if ((p & kPadR1) != 0)
    OptionsPage = OptionsPage == 1 ? 0 : OptionsPage + 1;
  else if ((p & kPadL1) != 0)
    OptionsPage = OptionsPage == 0 ? 1 : OptionsPage - 1;
  else
    return;
  PlaySe(kSelectSe, 0);
  if (OptionsPage == 0) {
    OptionsCursor = 0;
  } else {
    // The cursor goes to the first unlocked setting. If none of the three is unlocked, the test at
    // the top proves that the sound test is, so the default is a valid item.
    OptionsCursor = kSoundTest;
    for (int i = kContinue; i <= kInflation; ++i)
      if (PageItemEnabled[i] != 0) {
        OptionsCursor = i;
        break;
      }
  }
  LaserLoop();
}

void InitOptions() {
  SoundTestIndex = 0;
  OptionsPage = 0;
  OptionsCursor = 0;
  OptionsLock = 0;
  LaserLoopFlag = 0;
  OptionsMusicMark = 0;
  OptionsArrowCounter = 0;
  const uint32_t lab = GameSave.LabPurchaseMask;
  // Bits 4 to 7 are the lab's items 4 to 7. The sound test has the lowest bit but the last row, so
  // the bits cannot be copied in order.
  PageItemEnabled[kContinue] = (lab >> 5) & 1;
  PageItemEnabled[kAutoRapid] = (lab >> 6) & 1;
  PageItemEnabled[kInflation] = (lab >> 7) & 1;
  PageItemEnabled[kSoundTest] = (lab >> 4) & 1;
  PageItemEnabled[kPage2Exit] = 1;
}

void RunOptions() {
  // Comes before the page handlers, so a track that ended since the last frame is dealt with
  // before a new one can be requested.
  if (OptionsMusicMark == 1 && !MusicActive()) {
    StopMusic();
    OptionsMusicMark = 0;
  }
  if (OptionsPage == 0) {
    RunPage1();
    MusicRule();
  } else {
    RunPage2();
    // Skipped on the sound test, where the rule would call StopMusic every frame that Bgm is
    // inactive and cut off the piece just chosen.
    if (OptionsCursor != kSoundTest) MusicRule();
  }
  SwitchPage();
}

void LeaveOptions() {
  PlayMode = 0;
  // Makes the next visit start with InitOptions again.
  OptionsState = 0;
  SceneState = kSceneSave;
  LeaveTitle();
  // Drawn once more before the reset, so the screen stays covered on this last frame.
  FadeDraw();
  FadeReset();
}

// The value of a setting, ending at x 560 (16 units a character); "MONAURAL" alone starts at
// 448.
void Value(const char* text, float y) {
  // Right-aligned by length: "EASY" starts at 560 - 64 = 496.
  const float x = std::strcmp(text, "MONAURAL") == 0 ? 448.0f
                                                      : 560.0f - 16.0f * float(std::strlen(text));
  Text(text, x, y, 5);
}

void DrawButtonIcons() {
  const float u[3] = {0.75f, 0.8125f, 0.9375f};
  const float x[3] = {288.0f, 384.0f, 480.0f};
  for (int i = 0; i < 3; ++i) {
    SpriteRecord s{};
    s.x = x[i];
    s.y = 176.0f;
    s.depth = 0.1f;
    s.scaleX = s.scaleY = 0.0625f;
    // Each icon is a cell one sixteenth of the texture wide and high.
    s.uLeft = u[i];
    s.uRight = u[i] + 0.0625f;
    s.vTop = 0.1875f;
    s.vBottom = 0.25f;
    s.alpha = 1.0f;
    s.blend = -1;
    s.drawFlags = 0x1005;
    s.textureId = kFontTextureLow;
    DrawSprite(&s);
  }
}

void DrawPage1() {
  static const char* const kLabels[kPage1Items] = {"NUMBER OF LIVES", "GAME LEVEL", "BUTTON",
                                                   "COUNTRY", "SOUND OUTPUT", "EXIT"};
  static const char* const kLevels[3] = {"HARD", "NORMAL", "EASY"};
  static const char* const kButtons[2][3] = {{"SHOT", "BOMB", "SHOT"}, {"BOMB", "SHOT", "BOMB"}};
  static const char* const kLives[5] = {"1", "2", "3", "4", "5"};
  for (int i = 0; i < kPage1Items; ++i) Text(kLabels[i], 80.0f, 80.0f + 48.0f * float(i), 3);
  const GameSettings& s = GameSave.settings;
  // A stored value outside the table draws nothing instead of reading past it. The level below is
  // guarded likewise, and the button layout is masked to one bit.
  if (s.lives >= 1 && s.lives <= 5) Value(kLives[s.lives - 1], 80.0f);
  if (s.level <= 2) Value(kLevels[s.level], 128.0f);
  DrawButtonIcons();
  const float wordX[3] = {304.0f, 400.0f, 496.0f};
  for (int i = 0; i < 3; ++i) Text(kButtons[s.buttonLayout & 1][i], wordX[i], 176.0f, 5);
  Value(s.country == 0 ? "JAPAN" : "USA", 224.0f);
  Value(s.soundOutput == 0 ? "STEREO" : "MONAURAL", 272.0f);
}

void DrawPage2() {
  static const char* const kLabels[4] = {"CONTINUE", "AUTO RAPID", "INFLATION", "SOUND TEST"};
  const GameSettings& s = GameSave.settings;
  const uint8_t values[3] = {s.continueOn, s.autoRapid, s.inflation};
  // A locked item leaves its row empty and the others stay put, so an item's number still gives
  // its y. The sound-test title is right-aligned like the other values, as 35 x 16 = 560.
  for (int i = 0; i < 4; ++i) {
    if (PageItemEnabled[i] == 0) continue;
    const float y = 80.0f + 48.0f * float(i);
    Text(kLabels[i], 80.0f, y, 3);
    if (i < 3)
      Value(values[i] != 0 ? "ON" : "OFF", y);
    else
      Text(SoundTestTitles[SoundTestIndex],
           16.0f * float(35 - int(std::strlen(SoundTestTitles[SoundTestIndex]))), y, 5);
  }
  Text("EXIT", 80.0f, 320.0f, 3);
}

void DrawArrows() {
  Text("L1", 144.0f, 32.0f, 5);
  Text("R1", 464.0f, 32.0f, 5);
  const int h = FrameRate / 2;
  const float left[3] = {208.0f, 192.0f, 176.0f}, right[3] = {416.0f, 432.0f, 448.0f};
  for (int k = 0; k < 3; ++k) {
    // Each arrow pair is lit for three half-seconds, starting half a second after the one inside
    // it. At a FrameRate of 60, h is 30 and the pairs show for counts 30-119, 60-149 and 90-179,
    // so they light and go out from the middle outwards.
    if ((k + 1) * h > OptionsArrowCounter || OptionsArrowCounter >= (k + 4) * h) continue;
    Text("<", left[k], 32.0f, 1);
    Text(">", right[k], 32.0f, 1);
  }
  if (OptionsArrowCounter >= 3 * FrameRate)
    OptionsArrowCounter = 0;
  else
    ++OptionsArrowCounter;
}

void Panel(float y, float depth, float w, float h, float alpha, uint32_t flags) {
  SpriteRecord s{};
  s.x = 320.0f;
  s.y = y;
  s.depth = depth;
  s.scaleX = w;
  s.scaleY = h;
  s.uRight = s.vBottom = 1.0f;
  s.alpha = alpha;
  s.blend = -1;
  s.drawFlags = flags;
  s.textureId = kFadeTextureOther;
  DrawSprite(&s);
}

void DrawOptions() {
  Text("OPTIONS", 264.0f, 32.0f, 1);
  if (AnyPage2Item()) DrawArrows();
  if (OptionsPage == 0)
    DrawPage1();
  else
    DrawPage2();
  // Page 2's EXIT is item 4, which the row formula would put at 272. It is drawn at 320, level
  // with page 1's EXIT, and needs its own case.
  const float y = OptionsPage == 1 && OptionsCursor == kPage2Exit ? 320.0f
                                                                 : 80.0f + 48.0f * float(OptionsCursor);
  Text("o", 48.0f, y, 7);
  Panel(352.0f, 0.1f, 37.0f, 4.0f, 0.5f, 6);
  Panel(224.0f, 0.2f, 42.0f, 26.0f, 0.3f, 10);
}

}  // namespace

// Wraps at both ends, 62 to 0 and 0 to 62. Going up, 54 becomes 55 and then 57; going down, 57
// becomes 56 and then 54, so the pair of NULL entries is jumped whole. Entry 35 is a single one.
int StepSoundTest(int index, int direction) {
  if (direction > 0) {
    if (index >= kSoundTestTitles - 1) return 0;
    ++index;
    if (index == 55) index = 57;
    if (index == 35) index = 36;
  } else {
    if (index <= 0) return kSoundTestTitles - 1;
    --index;
    if (index == 56) index = 54;
    if (index == 35) index = 34;
  }
  return index;
}

void DrawOptionCaption(int page, int item) {
  const int items = page == 0 ? kPage1Items : kPage2Items;
  // Keeps a bad page or item from indexing outside the caption table.
  if (page < 0 || page > 1 || item < 0 || item >= items) return;
  const OptionCaption& c = OptionCaptions[page][item];
  for (int i = 0; i < c.count; ++i) {
    const OptionCaptionPiece& piece = c.pieces[i];
    SpriteRecord s{};
    s.x = 32.0f + 64.0f * float(i);
    s.y = 352.0f;
    s.depth = 0.1f;
    s.scaleX = 1.0f;
    // Part 0 shows the whole tile, 1 its upper half and 2 its lower half. A half is also drawn at
    // half height, so its picture is not stretched.
    s.scaleY = piece.part == 0 ? 1.0f : 0.5f;
    s.uRight = 1.0f;
    s.vTop = piece.part == 2 ? 0.5f : 0.0f;
    s.vBottom = piece.part == 1 ? 0.5f : 1.0f;
    s.alpha = 1.0f;
    s.blend = -1;
    s.drawFlags = 5;
    s.textureId = piece.tile;
    DrawSprite(&s);
  }
}

// DrawOptions runs in each state, so set-up has to come first in the switch: the first frame
// already draws from the fresh values.
void OptionsMenu() {
  switch (OptionsState) {
    case 0:
      InitOptions();
      OptionsState = 1;
      break;
    case 1:
      RunOptions();
      break;
    case 2:
      LeaveOptions();
      break;
    default:
      break;
  }
  DrawOptions();
}

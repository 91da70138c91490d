/*
 * Draws the flat overlay of the game: score lines, weapon gauge, round and lives, base radar, item
 * announcements, stage captions and the pause text. Several draw calls also advance state, such as
 * the weapon time, the announcement timer and the caption fades, so calling one twice in a frame
 * runs its clock twice as fast, and skipping it stops the clock. DrawHud leads to the announcement
 * through DrawRoundAndLives. The caption functions share StageCaption, CaptionAlpha and
 * CaptionClock, which ResetStageCaption and ClearCaptionWords prepare before a caption is shown.
 */
#include "shooter/core/ship/hud.h"

#include <cstdio>
#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/data/caption_texts.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlview.h"

// Tile numbers 0-4 for one panel row; DrawHud adds 5 for the second row, so the panel uses
// textures 0-9.
const int16_t PanelTileTable[kPanelColumns] = {0, 1, 1, 2, 1, 1, 3, 1, 1, 4};
const char* const WeaponNameTable[kWeaponNames] = {
    "SHOT",   "LASER",  "WIDE",   "7 WAY",  "WILD",    "14WAY",   "1.BOMB",
    "2.BOMB", "F.BOMB", "S.BOMB", "H.BOMB", "G.BOMBS", "mS.BOMB",
};
const char* const LivesStringTable[5] = {"o", "oo", "ooo", "oooo", "ooooo"};

namespace {

// Cells count from left to right in a 4 x 4 grid of quarter-size squares. Cell 6 is column 2 of
// row 1, so its rectangle runs from (0.5, 0.25) to (0.75, 0.5).
constexpr GlyphRow Letter(char c, int cell, float width = 0.25f) {
  return GlyphRow{uint8_t(c), {0, 0, 0}, float(cell % 4) * 0.25f, float(cell / 4) * 0.25f,
                  float(cell % 4) * 0.25f + width, float(cell / 4) * 0.25f + 0.25f};
}

}  // namespace

// Cell numbers restart at Q because the letters continue in a second texture; DrawLetter makes the
// same split at P. Z is two cells wide.
const GlyphRow CaptionLetterTable[kCaptionLetters] = {
    Letter('A', 0),  Letter('B', 1),  Letter('C', 2),  Letter('D', 3),  Letter('E', 4),
    Letter('F', 5),  Letter('G', 6),  Letter('H', 7),  Letter('I', 8),  Letter('J', 9),
    Letter('K', 10), Letter('L', 11), Letter('M', 12), Letter('N', 13), Letter('O', 14),
    Letter('P', 15), Letter('Q', 0),  Letter('R', 1),  Letter('S', 2),  Letter('T', 3),
    Letter('U', 4),  Letter('V', 5),  Letter('W', 6),  Letter('X', 7),  Letter('Y', 8),
    Letter('Z', 12, 0.5f),
};
// Each value is a multiple of 16 scaled by 0.98, for example 224 x 0.98 = 219.52, which matches
// the letter advance of 32 x 0.98 = 31.36.
const float CaptionNameX[12] = {219.52f, 250.88f, 219.52f, 188.16f, 219.52f, 203.84f,
                                203.84f, 235.2f,  203.84f, 219.52f, 235.2f,  203.84f};
const float MusicTitleX[12] = {240, 176, 264, 264, 240, 224, 168, 240, 208, 216, 240, 224};

ItemAnnouncement ItemAnnounce;
StageCaptionState StageCaption;
const char* const* GalleryNameTable;

namespace {

constexpr int kTitleScene = 2;
constexpr int kChallengeScene = 6;
constexpr int kHubState = 16;
constexpr int kShopState = 10;
constexpr int kBossDefeatState = 7;
constexpr int kShotWeapon = 0;
constexpr int kSplitEntry = 57;  // announced for 2 seconds, then entry 58 for 2 more
constexpr float kNameY = 260.0f;
constexpr float kMusicY = 406.0f;
constexpr float kLetterScale = 0.245f;
constexpr float kLetterAdvance = 31.36f;

// Puts the module's state back to its defaults on a platform reset. The gallery names are then
// null until set again, which DrawAnnouncement allows for.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  ItemAnnounce = ItemAnnouncement{};
  StageCaption = StageCaptionState{};
  GalleryNameTable = nullptr;
});

TextStyle Style(float x, float y, int row, float alpha = 1.0f) {
  TextStyle s{};
  s.x = x;
  s.y = y;
  s.colourRow = uint8_t(row);
  s.alpha = alpha;
  s.scaleX = s.scaleY = 1.0f;
  return s;
}

void Text(const char* text, float x, float y, int row, float alpha = 1.0f) {
  TextStyle s = Style(x, y, row, alpha);
  DrawText(text, &s);
}

void Number(int value, float x, float y, int row) {
  TextStyle s = Style(x, y, row);
  DrawNumber(value, &s);
}

const char* WeaponName(int kind) {
  return kind >= 0 && kind < kWeaponNames ? WeaponNameTable[kind] : nullptr;
}

bool OnTitle() { return SceneState == kTitleScene; }

// Both sides are compared as unsigned bytes, since plain char may be signed. Lower case, digits
// and punctuation have no row and give null.
const GlyphRow* FindLetter(char c) {
  for (const GlyphRow& row : CaptionLetterTable)
    if (row.code == uint8_t(c)) return &row;
  return nullptr;
}

// A caption-letter sprite centred at (x, y).
void DrawLetter(const GlyphRow& row, float x, float y, float depth, float alpha) {
  SpriteRecord s{};
  s.textureId = row.code <= 'P' ? kCaptionTextureLow : kCaptionTextureHigh;
  s.x = x;
  s.y = y;
  s.depth = depth;
  s.scaleX = s.scaleY = kLetterScale;
  s.uLeft = row.left;
  s.vTop = row.top;
  s.uRight = row.right;
  s.vBottom = row.bottom;
  s.rotation = 1;
  s.alpha = alpha;
  s.blend = -1;
  s.drawFlags = 10;
  DrawSprite(&s);
}

// Draws `text` in caption letters from x on: `letter` per letter, `space` per space; other
// characters are skipped.
void DrawLetters(const char* text, float x, float y, float depth, float alpha, float space) {
  float advance = 0.0f;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == ' ') {
      advance += space;
      continue;
    }
    const GlyphRow* row = FindLetter(*p);
    if (row == nullptr) continue;
    DrawLetter(*row, x + advance, y, depth, alpha);
    advance += kLetterAdvance;
  }
}

const char* StageName() {
  if (StageIndex < 0 || StageIndex >= kCaptionStages) return nullptr;
  return StageNameTable[StageIndex];
}

// The colour row of story character i.
int IntroRow(int i) {
  // The thresholds must stay in descending order because the first one not above i wins: i = 100
  // fails 164, 149 and 109 and takes row 3 from 96. Characters before 44 fall through to row 3.
  static const struct {
    int from, row;
  } kChanges[] = {{164, 3}, {149, 1}, {109, 3}, {96, 3}, {89, 4}, {58, 3}, {44, 1}};
  for (const auto& c : kChanges)
    if (i >= c.from) return c.row;
  return 3;
}

void DrawAnnouncement() {
  if (GameState == kShopState) ItemAnnounce.timer = 0;
  if (ItemAnnounce.timer == 0) return;
  Text("GET!!", 30, 406, 1);
  if (GalleryNameTable != nullptr && ItemAnnounce.index < uint32_t(kGalleryEntries) &&
      GalleryNameTable[ItemAnnounce.index] != nullptr) {
    Text(GalleryNameTable[ItemAnnounce.index], 30, 422, 1);
  }
  // While paused the text stays on screen but its timer stands still.
  if (PauseState != 0) return;
  ItemAnnounce.timer -= 1;
  // At 60 frames a second the timer starts at 240; when it reaches 120 the entry changes to the
  // next one and gets 120 more frames. The changed index keeps this from happening again.
  if (ItemAnnounce.index == kSplitEntry && ItemAnnounce.timer <= uint32_t(2 * FrameRate)) {
    ItemAnnounce.index = kSplitEntry + 1;
    ItemAnnounce.timer = uint32_t(2 * FrameRate);
  }
}

}  // namespace

void DrawHud() {
  DrawHudText();
  DrawWeaponGauge();
  // Skipping this call also skips the item announcement, whose timer then waits.
  if (GameState != kHubState && !(OnTitle() && TitleMenuState < 2)) DrawRoundAndLives();
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < kPanelColumns; ++c) {
      SpriteRecord s{};
      s.textureId = 5 * r + PanelTileTable[c];
      s.x = float((r == 0 ? 30 : 28) + 64 * c);
      s.y = r == 0 ? 30.0f : 94.0f;
      s.depth = 0.2f;
      s.scaleX = s.scaleY = 1.0f;
      s.uRight = s.vBottom = 1.0f;
      s.alpha = 0.9f;
      s.blend = 2;
      s.drawFlags = 522;
      DrawSpriteNow(&s);
    }
  }
}

void DrawHudText() {
  // The high score is raised before it is drawn, so TOP keeps up with the score in the same frame.
  if (Score >= HighScore) HighScore = Score;
  Text("TOP", 20, 10, 0);
  if (SceneState != kChallengeScene) Number(OnTitle() ? 0 : HighScore, 72, 10, 0);
  Text("GOLD", 268, 10, 0);
  Text("WEAPON", 412, 10, 0);
  Text("1UP", 20, 30, 2);
  Number(OnTitle() ? 0 : Score, 72, 30, 2);
  Text("$", 232, 30, 2);
  Number(OnTitle() ? 0 : Money, 252, 30, 2);
  Text("2UP", 20, 50, 4);
  Text("$", 232, 50, 4);
  if (const char* w1 = WeaponName(Ship.weapon1)) Text(w1, 412, 32, 1);
  if (const char* w2 = WeaponName(Ship.weapon2)) Text(w2, 412, 50, 1);
}

void DrawWeaponGauge() {
  if (Ship.weapon1 != kShotWeapon && Ship.weaponTime != 0) {
    struct Piece {
      float x, u0, v0, u1, v1, scaleX, scaleY, depth;
    };
    const float sixteenth = 1.0f / 16.0f;
    // The second piece is the bar: its x scale is proportional to the time left, so 300 gives 1/16
    // and 150 gives 1/32.
    const Piece pieces[4] = {
        {524, 0.8125f, 0.9375f, 0.875f, 1, sixteenth, sixteenth, 0.1f},
        {540, 0.875f, 0.9375f, 0.9375f, 1, sixteenth * float(Ship.weaponTime) / 300.0f,
         sixteenth, 0.0f},
        {540, 0.9375f, 0.6875f, 1, 0.75f, 0.25f, 0.25f, 0.1f},
        {604, 0.9375f, 0.9375f, 1, 1, sixteenth, sixteenth, 0.1f},
    };
    for (const Piece& p : pieces) {
      SpriteRecord s{};
      s.textureId = kFontTextureHigh;
      s.x = p.x;
      s.y = 30.0f;
      s.depth = p.depth;
      s.scaleX = p.scaleX;
      s.scaleY = p.scaleY;
      s.uLeft = p.u0;
      s.vTop = p.v0;
      s.uRight = p.u1;
      s.vBottom = p.v1;
      s.alpha = 1.0f;
      s.blend = -1;
      s.drawFlags = 5;
      DrawSprite(&s);
    }
    // The weapon's time runs down here, as part of drawing. It holds during a pause and in the
    // boss defeat state, and the test for zero above stops the count there.
    if (PauseState == 0 && GameState != kBossDefeatState) Ship.weaponTime -= 1;
  }
  const int w2 = Ship.weapon2;
  // Weapons 6, 7 and 12 show no stock number. The range test has to pass before weaponStock is
  // indexed.
  if (w2 != 6 && w2 != 7 && w2 != 12 && w2 >= 0 && w2 < kShipWeaponStock) {
    char text[16];
    std::snprintf(text, sizeof text, "%01d", Ship.weaponStock[w2]);
    Text(text, 540, 50, 3);
  }
}

void DrawRoundAndLives() {
  TextDepthMode = 2;
  Text("R.", 464, 422, 3);
  char text[16];
  const int round = RoundCount + 1;
  // RoundCount starts from zero: 8 is shown as a separate "0" and "9", while 9 is printed whole as
  // "10".
  if (RoundCount < 9) {
    Text("0", 496, 422, 3);
    std::snprintf(text, sizeof text, "%01d", round);
    Text(text, 512, 422, 3);
  } else {
    std::snprintf(text, sizeof text, "%02d", round);
    Text(text, 496, 422, 3);
  }
  // The icons show one less than Lives: 2 gives one mark, 6 gives five, and 7 changes to a single
  // mark with "+06". Below 2 nothing is drawn.
  if (Lives >= 2 && Lives <= 6) {
    Text(LivesStringTable[Lives - 2], 544, 422, 7);
  } else if (Lives >= 7) {
    Text("o", 544, 422, 7);
    std::snprintf(text, sizeof text, "+%02d", Lives - 1);
    Text(text, 560, 422, 3);
  }
  DrawAnnouncement();
  TextDepthMode = 0;
}

void DrawBaseRadar() {
  if (StageIndex == kBossRushStage) return;
  TextDepthMode = 2;
  float positions[kBaseGroups][3] = {};
  int hitPoints[kBaseGroups] = {};
  GetBaseStatus(positions, hitPoints);
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  float ship[2];
  nlViewProject(&Ship.x, ship);
  for (int i = 0; i < kBaseGroups; ++i) {
    float base[2];
    nlViewProject(positions[i], base);
    const float x = 238.0f + 16.0f * float(i);
    const float d = base[0] - ship[0];
    // The "n" is put down first, at the same place as the base's letter, when base and ship are
    // less than 300 apart in screen x. The letter is "a" while the base has hit points and "d" at
    // zero.
    if (d > -300.0f && d < 300.0f) Text("n", x, 422, 7);
    Text(hitPoints[i] != 0 ? "a" : "d", x, 422, 7);
  }
  TextDepthMode = 0;
}

void AnnounceItemGet(int kind) {
  int index = kind;
  if (kind >= kFirstBossKind && kind <= kLastBossKind) index = kind + 11;
  else if (kind >= kFirstBaseKind && kind <= kKindCount) index = kind - 12;
  // Bosses are moved behind the bases, then one boss is taken out of order. Boss kind 42 becomes
  // 53 and then 57, the split entry; kind 43 becomes 54 and then 53, closing the gap. The else
  // keeps the new 57 from being lowered again.
  if (index == 53) index = 57;
  else if (index >= 54 && index <= 57) index -= 1;
  ItemAnnounce.timer = uint32_t(4 * FrameRate);
  ItemAnnounce.index = uint32_t(index);
}

void DrawPauseOrGameOver(int paused) {
  if (paused != 0) Text("PAUSE", 280, 216, 1);
  else Text("GAME OVER", 248, 216, 0);
}

void DrawStageCaption() {
  const char* name = StageName();
  if (CaptionAlpha <= 0.0f || name == nullptr || std::strlen(name) >= 12) return;
  // On stage 0 the name and music title borrow the intro's alpha until the intro has faded out.
  // CaptionClock is then set to half a second, so the branch at the end fades instead of setting
  // CaptionAlpha back to 1.
  if (StageIndex == 0 && CaptionStarted == 0) {
    DrawIntroText();
    CaptionAlpha = StageCaption.introAlpha;
    if (StageCaption.introAlpha <= 0.0f) {
      CaptionStarted = 1;
      CaptionClock = FrameRate / 2;
    }
  }
  const float x = CaptionNameX[StageIndex];
  DrawStageBanner(x, kNameY, int(std::strlen(name)));
  DrawLetters(name, x, kNameY, 0.5f, CaptionAlpha, 32.0f);
  DrawMusicTitle();
  if (CaptionClock < FrameRate / 2) {
    CaptionAlpha = 1.0f;
  } else {
    CaptionAlpha -= 0.05f;
    if (CaptionAlpha < 0.0f) CaptionAlpha = 0.0f;
  }
}

void DrawStageBanner(float x, float y, int letters) {
  const bool hub = GameState == kHubState;
  // One piece more than there are letters: a left end, a right end and middles between them. Five
  // letters give six pieces, four of them middles.
  for (int i = 0; i <= letters; ++i) {
    SpriteRecord s{};
    s.textureId = kCaptionTextureHigh;
    s.x = hub ? x - 16.0f + 25.6f * float(i) : 0.98f * (x - 13.0f + 32.0f * float(i));
    s.y = y;
    s.depth = hub ? 1900.1f : 0.6f;
    s.scaleX = hub ? 0.2f : 0.245f;
    s.scaleY = hub ? 0.4f : 0.49f;
    if (i == 0) {
      s.uLeft = 0.5f;
      s.uRight = 0.7422f;
    } else if (i == letters) {
      s.uLeft = 0.75f;
      s.uRight = 1.0f;
    } else {
      s.uLeft = 0.25f;
      s.uRight = 0.4922f;
    }
    s.vTop = 0.5f;
    s.vBottom = 1.0f;
    s.rotation = 1;
    s.alpha = CaptionAlpha;
    s.blend = -1;
    s.drawFlags = 10;
    DrawSprite(&s);
  }
}

void DrawIntroText() {
  StageCaptionState& c = StageCaption;
  if (c.introShown < kIntroTextLength) {
    // While the delay runs, just spaces and line breaks are passed over. It is not reloaded here,
    // so after it reaches zero one character appears per frame.
    if (c.introDelay > 0) {
      c.introDelay = int16_t(c.introDelay - 1);
      const char next = IntroText[c.introShown];
      if (next == ' ' || next == '/') c.introShown += 1;
    } else {
      c.introShown += 1;
    }
  }
  const float alpha = c.introShown >= kIntroTextLength ? c.introAlpha : 1.0f;
  float x = 32.0f, y = 82.0f;
  for (int i = 0; i < c.introShown && i < kIntroTextLength; ++i) {
    const char ch = IntroText[i];
    // A slash starts a new line and draws nothing, but it still counts as a character, so the
    // positions in IntroRow include slashes.
    if (ch == '/') {
      x = 32.0f;
      y += 17.0f;
      continue;
    }
    const char glyph[2] = {ch, 0};
    Text(glyph, x, y, IntroRow(i), alpha);
    x += 16.0f;
  }
  // The fade begins once the whole text is out and takes about 100 frames at 0.01 each. It follows
  // the drawing, so the first complete frame is still at full alpha.
  if (c.introShown >= kIntroTextLength) {
    c.introAlpha -= 0.01f;
    if (c.introAlpha < 0.0f) c.introAlpha = 0.0f;
  }
}

void DrawMusicTitle() {
  StageCaptionState& c = StageCaption;
  if (CountrySetting != 1 || c.musicDone != 0) return;
  if (StageIndex < 0 || StageIndex >= kCaptionStages) return;
  float alpha;
  if (StageIndex == kBossRushStage) {
    // On the boss rush stage the title waits at full alpha until FinalBossFlag is 1, then fades by
    // its own 0.005 a frame, about 190 frames down to the 0.05 cut-off. Other stages follow
    // CaptionAlpha.
    if (FinalBossFlag != 1) {
      c.musicAlpha = 1.0f;
      return;
    }
    alpha = c.musicAlpha;
    c.musicAlpha -= 0.005f;
  } else {
    alpha = CaptionAlpha;
  }
  if (alpha <= 0.05f) {
    // Once set, this keeps the title from being drawn until ClearCaptionWords clears it.
    c.musicDone = 1;
    return;
  }
  const float x = MusicTitleX[StageIndex];
  Text("z", x, kMusicY, 1, alpha);
  Text(MusicTitleTable[StageIndex], x + 32.0f, kMusicY, 4, alpha);
}

// Alpha has to be back at 1 before stage 0 shows its caption; at zero DrawStageCaption would end
// the intro on its first frame.
void ResetStageCaption() {
  StageCaption.introAlpha = 1.0f;
  StageCaption.introDelay = 4;
  StageCaption.introShown = 0;
}

void ClearCaptionWords() {
  CaptionClock = 0;
  StageCaption.musicDone = 0;
  StageCaption.musicAlpha = 1.0f;
}

// A space here is 8 wide instead of the stage names' 32, so the L stands at 294 + 3 x 31.36 + 8 =
// 396.08.
void DrawNowLoadingCaption() { DrawLetters("NOW LOADING", 294.0f, 384.0f, 0.3f, 1.0f, 8.0f); }

/*
 * Puts the score of a finished game into the ranking table of the current play mode, takes the
 * player's name and draws the tables, also as title pages. RankingScreen is stepped once a frame:
 * it inserts the score, then draws and reads input until the name position reaches 4, waits and
 * fades out. The name being typed lives in NameEntryState and is copied into its table row while
 * drawing. That row is searched again from Score, so Score and PlayMode must stay unchanged until
 * the entry ends.
 */
#include "shooter/frontend/ranking.h"

#include <cstdio>
#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/frontend/saverecord.h"

NameEntryRecord NameEntryState;
RankingScreenRecord RankingScreenState;
int16_t RankingPending;

namespace {

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  NameEntryState = NameEntryRecord{};
  RankingScreenState = RankingScreenRecord{};
  RankingPending = 0;
});

// The alphabet in RIGHT order, without the two marks.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ()&/ ";
constexpr int kLetterCount = int(sizeof kLetters) - 1;

// The name-entry track: the first stream row (the second is the next row).
constexpr int kNameEntryMusicRow = 42;
constexpr int kRushStage = 7;

const char* const kRowLabels[kRankingRows] = {"1ST", "2ND", "3RD", "4TH", "5TH", "6TH", "7TH"};
const char* const kPageTitles[2] = {"NORMAL", "ARCADE"};

// Colour rows of the four columns (rank, score, round, name) by country (0 JAPAN, 1 USA).
constexpr uint8_t kColumnColours[2][4] = {{3, 3, 3, 3}, {3, 2, 4, 1}};
constexpr float kColumnX[4] = {152, 216, 376, 440};
constexpr float kHeadX[4] = {136, 264, 376, 440};
const char* const kHeads[4] = {"RANK", "SCORE", "RD.", "NAME"};
constexpr uint8_t kEntryColour = 0;
constexpr uint8_t kBoxColour = 7;
constexpr uint8_t kPageTitleColour = 3;

RankingRow* TableOf(int mode) {
  if (mode < 0 || mode >= kRankingTables) return nullptr;
  return GameSave.rankings[mode];
}

bool CountryIsUsa() { return GameSave.settings.country == 1; }

TextStyle Style(float x, float y, uint8_t colour, float alpha) {
  TextStyle s{};
  s.x = x;
  s.y = y;
  s.colourRow = colour;
  s.inset = 0.0f;
  s.alpha = alpha;
  s.scaleX = 1.0f;
  s.scaleY = 1.0f;
  return s;
}

void Text(const char* text, float x, float y, uint8_t colour, float alpha, float sx = 1.0f,
          float sy = 1.0f) {
  TextStyle s = Style(x, y, colour, alpha);
  s.scaleX = sx;
  s.scaleY = sy;
  DrawText(text, &s);
}

// The frame of box glyphs behind the table (country USA only), its top row at y `top`.
void DrawBox(float top, float alpha) {
  TextDepthMode = 2;
  const float middle = top + 16, bottom = top + 256;
  // The parts fit a 16-unit grid: the fill is stretched 23 times from x 136 and ends at 136 + 23 *
  // 16 = 504, where the right edge starts. The middle row is stretched 15 times and ends at top +
  // 16 + 240, the bottom row's y.
  const struct {
    const char* left;
    const char* fill;
    const char* right;
    float y, sy;
  } rows[3] = {{"b", "c", "e", top, 1}, {"f", "g", "h", middle, 15}, {"i", "j", "k", bottom, 1}};
  for (const auto& r : rows) {
    Text(r.left, 120, r.y, kBoxColour, alpha, 1, r.sy);
    Text(r.fill, 136, r.y, kBoxColour, alpha, 23, r.sy);
    Text(r.right, 504, r.y, kBoxColour, alpha, 1, r.sy);
  }
  TextDepthMode = 0;
}

void DrawHeads(float y, float alpha) {
  const uint8_t* colours = kColumnColours[CountryIsUsa() ? 1 : 0];
  for (int c = 0; c < 4; ++c) Text(kHeads[c], kHeadX[c], y, colours[c], alpha);
}

// One row: label, score, round + 1 and a name of up to four bytes (stopping at a NUL).
void DrawRow(int i, const RankingRow& row, const char* name, float y, const uint8_t* colours,
             float alpha) {
  Text(kRowLabels[i], kColumnX[0], y, colours[0], alpha);
  TextStyle score = Style(kColumnX[1], y, colours[1], alpha);
  DrawNumber(int(row.score), &score);
  char round[16];
  std::snprintf(round, sizeof round, "%02d", int(uint32_t(row.round) + 1u));
  Text(round, kColumnX[2], y, colours[2], alpha);
  char text[5] = {};
  std::memcpy(text, name, 4);
  Text(text, kColumnX[3], y, colours[3], alpha);
}

bool IsMark(char c) { return c == kNameEndMark || c == kNameRubOutMark; }

}  // namespace

// A tie counts as reached: with rows 12000, 10000, 8000 and a score of 10000 the result is row 1.
// InsertScore compares the same way, so after the insertion this finds the new row, not the older
// equal one below it.
int RankingPlayerRow() {
  const RankingRow* table = TableOf(PlayMode);
  if (!table) return -1;
  for (int i = 0; i < kRankingRows; ++i)
    if (table[i].score <= uint32_t(Score)) return i;
  return -1;
}

char StepNameLetter(char letter, int position, int direction) {
  if (position >= 3) return letter == kNameEndMark ? kNameRubOutMark : kNameEndMark;
  // The cycle at this position: the letters, the rub-out mark above position 0, the end mark.
  char cycle[kLetterCount + 2];
  int n = 0;
  for (int i = 0; i < kLetterCount; ++i) cycle[n++] = kLetters[i];
  if (position > 0) cycle[n++] = kNameRubOutMark;
  cycle[n++] = kNameEndMark;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (cycle[i] == letter) at = i;
  if (at < 0) return direction > 0 ? cycle[0] : cycle[n - 1];  // not offered here
  // Adding n - 1 steps back by one without a negative remainder: at position 0 n is 32, so LEFT
  // from 'A' gives (0 + 31) % 32 = 31, the end mark.
  return cycle[(at + (direction > 0 ? 1 : n - 1)) % n];
}

// Walks down the table, which must be in descending order, with one displaced row in hand. A score
// of 7000 in the default table replaces 6000 at row 3; 6000, 4000 and 2000 move down one row and
// 1000 drops out. A score below the last row leaves the table alone, yet the name entry still
// starts.
void InsertScore() {
  if (RankingRow* table = TableOf(PlayMode)) {
    const uint32_t score = uint32_t(Score);
    bool carrying = false;
    RankingRow carried{};
    for (int i = 0; i < kRankingRows; ++i) {
      RankingRow& row = table[i];
      if (row.score > score) continue;
      const RankingRow old = row;
      if (!carrying) {
        // The insertion row: its name bytes stay until the entry writes the new name.
        row.score = score;
        row.round = RoundCount;
        carrying = true;
      } else {
        row.score = carried.score;
        std::memcpy(row.name, carried.name, 3);
        row.round = carried.round;
      }
      carried = old;
    }
  }
  NameEntryState.position = 0;
  NameEntryState.letter = kNameEndMark;
  std::memset(NameEntryState.name, ' ', sizeof NameEntryState.name);
  const bool rushInPlay = StageIndex == kRushStage && (PlayMode == 0 || PlayMode == 1);
  if (!rushInPlay || Lives <= 0) RequestMusic(kNameEntryMusicRow, kNameEntryMusicRow + 1);
  RankingScreenState.timer = 0;
}

void NameEntry() {
  NameEntryRecord& e = NameEntryState;
  if (e.position < 0 || e.position >= kNameFinished) return;
  RankingRow* table = TableOf(PlayMode);
  const int playerRow = RankingPlayerRow();
  // Null when the score reached no row; the entry then runs as usual but writes nothing to the
  // table.
  RankingRow* row = table && playerRow >= 0 ? &table[playerRow] : nullptr;
  const uint16_t pressed = GamePads[0].pressed;

  if (pressed & kPadRight) e.letter = StepNameLetter(e.letter, e.position, 1);
  else if (pressed & kPadLeft) e.letter = StepNameLetter(e.letter, e.position, -1);

  if (pressed & (kPadCircle | kPadCross)) {
    if (e.letter == kNameEndMark) {
      e.name[e.position] = ' ';
      // Written to the table here too, because DrawRanking stops copying the name once the
      // position is 4 and the row could keep the end mark.
      if (row) row->name[e.position] = ' ';
      e.position = kNameFinished;
    } else if (e.letter == kNameRubOutMark && e.position > 0) {
      --e.position;
      e.letter = e.name[e.position];
    } else if (e.position < 3) {
      // The accepted letter was stored in e.name on an earlier frame, so just the cursor moves;
      // the letter stays as the first choice at the next position.
      ++e.position;
      if (e.position == 3) e.letter = kNameEndMark;
    }
  }
  if (e.position < kNameFinished) e.name[e.position] = e.letter;

  // After 40 seconds, 2400 frames at a FrameRate of 60, the entry closes by itself: a letter under
  // the cursor is kept, a mark becomes a space.
  if (e.position < kNameFinished && RankingScreenState.timer >= 40 * FrameRate) {
    const char c = IsMark(e.letter) ? ' ' : e.letter;
    e.name[e.position] = c;
    if (row) row->name[e.position] = c;
    e.position = kNameFinished;
  }
}

void DrawRanking() {
  RankingRow* table = TableOf(PlayMode);
  if (!table) return;
  if (CountryIsUsa()) DrawBox(88, 1.0f);
  DrawHeads(104, 1.0f);
  const uint8_t* colours = kColumnColours[CountryIsUsa() ? 1 : 0];
  const uint8_t entryColours[4] = {kEntryColour, kEntryColour, kEntryColour, kEntryColour};
  NameEntryRecord& e = NameEntryState;
  const bool entering = e.position >= 0 && e.position < kNameFinished;
  const int playerRow = entering ? RankingPlayerRow() : -1;
  for (int i = 0; i < kRankingRows; ++i) {
    const float y = 136.0f + 32.0f * float(i);
    RankingRow& row = table[i];
    if (i == playerRow) {
      for (int k = e.position + 1; k < 4; ++k) e.name[k] = ' ';
      // Drawing also stores the name so far in the save record's row. The row is then drawn from
      // e.name, whose fourth byte holds the mark shown at position 3.
      std::memcpy(row.name, e.name, 3);
      DrawRow(i, row, e.name, y, entryColours, 1.0f);
    } else {
      DrawRow(i, row, row.name, y, colours, 1.0f);
    }
  }
}

// With a FrameRate of 60, frame 30 gives 0.5, frames 60 to 540 give 1, frame 570 gives 1 - 30 / 60
// = 0.5 and frame 600 gives 0; the clamp covers timers outside that span.
float TitleRankingAlpha(int timer) {
  const float t = float(timer), second = float(FrameRate);
  float alpha;
  if (timer <= FrameRate) alpha = t / second;
  else if (timer <= 9 * FrameRate) alpha = 1.0f;
  else alpha = 1.0f - (t - 9.0f * second) / second;
  return alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
}

void DrawTitleRanking(int page, int timer) {
  if (page < 0 || page > 1) return;
  const float alpha = TitleRankingAlpha(timer);
  if (CountryIsUsa()) DrawBox(120, alpha);
  Text(kPageTitles[page], 272, 88, kPageTitleColour, alpha);
  DrawHeads(136, alpha);
  const uint8_t* colours = kColumnColours[CountryIsUsa() ? 1 : 0];
  for (int i = 0; i < kRankingRows; ++i) {
    const RankingRow& row = GameSave.rankings[page][i];
    DrawRow(i, row, row.name, 168.0f + 32.0f * float(i), colours, alpha);
  }
}

void RankingScreen() {
  RankingScreenRecord& r = RankingScreenState;
  switch (r.state) {
    case 0:
      InsertScore();
      r.state = 1;
      break;
    case 1:
      DrawRanking();
      if (NameEntryState.position < kNameFinished) {
        NameEntry();
      } else if (++r.wait > 3 * FrameRate) {
        FadeStart(1, 1, 1);
        FadeOutMusic();
        r.wait = 0;
        r.state = 3;
      }
      break;
    case 3: {
      const int running = FadeStep();
      FadeDraw();
      DrawRanking();
      // Waits for both the fade and the music, so the screen cannot end while the track is still
      // sounding.
      if (!running && MusicSilent == 1) r.state = 2;
      break;
    }
    case 2:
      // This call draws nothing and goes back to state 0, so the caller has to stop on
      // RankingPending being 0; one more call would insert the score again.
      RankingPending = 0;
      r.state = 0;
      break;
    default:
      r.state = 0;
      break;
  }
  ++r.timer;
}

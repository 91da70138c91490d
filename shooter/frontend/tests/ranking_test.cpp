// The rankings: scores entered into the three tables, the name entry driven by pad scripts, the
// screen's wait, fade and hand-back, and the ranking pages drawn with a coded font and read back
// as pixels (a sprite at screen (x, y) lands on frame pixel (x, y / 2)).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/data/image_tables.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"

namespace {

constexpr uint32_t kBackground = 0x80000080;

// A font whose texels tell where they were read from: red the glyph column (0-15), green the
// glyph row within the band (0-3) and the band (0-3), blue the texture.
std::vector<tavw::Image> CodedFont() {
  std::vector<tavw::Image> out = imagefile::FontPictures();
  for (int t = 0; t < 2; ++t)
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint32_t r = uint32_t(x / 16) << 3;
        const uint32_t g = (uint32_t(y % 64 / 16) | uint32_t(y / 64) << 2) << 3;
        const uint32_t b = t == 0 ? 0xf8 : 0x80;
        out[size_t(t)].pixels[size_t(y) * 256 + size_t(x)] = 0xff000000u | b << 16 | g << 8 | r;
      }
  return out;
}

struct Glyph {
  int colourRow;  // 0-7, -1 for no glyph
  int column, row;
  bool operator==(const Glyph&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Glyph& g) {
  return o << "{colour row " << g.colourRow << ", cell " << g.column << "," << g.row << "}";
}
// What a pixel of the coded font says.
Glyph Decode(uint32_t p) {
  const uint32_t r = (p & 0xff) >> 3, g = ((p >> 8) & 0xff) >> 3, b = (p >> 16) & 0xff;
  const int texture = b == 0xf8 ? 0 : b == 0x80 ? 1 : -1;
  if (texture < 0) return {-1, 0, 0};
  return {texture * 4 + int(g >> 2), int(r), int(g & 3)};
}
// The glyph character c should show in colour row `row`.
Glyph Expect(char c, int row) {
  const GlyphRow* g = FindGlyph(uint8_t(c));
  if (!g) return {-1, 0, 0};
  return {row, int(g->left) / 16, int(g->top) % 64 / 16};
}

class Rankings : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(TextureRecord, 0, sizeof TextureRecord);
    InitSaveDefaults();
    FrameRate = 60;
    PlayMode = 0;
    StageIndex = 0;
    Score = 0;
    Lives = 0;
    RoundCount = 0;
    TextDepthMode = 0;
    Fade = FadeState{};
    NameEntryState = NameEntryRecord{};
    RankingScreenState = RankingScreenRecord{};
    RankingPending = 1;
    GamePads[0] = PadRecord{};
    ResetMusic();
    MusicRequests.requested[0] = MusicRequests.requested[1] = -1;
  }
  void SetTable(int mode, const std::vector<uint32_t>& scores) {
    for (int i = 0; i < kRankingRows; ++i) {
      RankingRow& r = GameSave.rankings[mode][i];
      r.score = scores[size_t(i)];
      r.name[0] = char('A' + i);
      r.name[1] = char('a' + i);
      r.name[2] = char('0' + i);
      r.name[3] = char(0x10 + i);
      r.round = 10 + i;
    }
  }
  // One frame of the screen with these buttons newly pressed.
  void Frame(uint16_t pressed = 0) {
    GamePads[0].pressed = pressed;
    BeginFrame(kBackground);
    RankingScreen();
    EndFrame();
    GamePads[0].pressed = 0;
  }
  void UploadFont() {
    void* pack = Place(imagefile::Write(FontImageTable, CodedFont()));
    UploadImage(tavtest::kTexBase, pack, FontImageTable);
  }
  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)) & 0xffffff; }
  // The glyph in slot k of a text drawn from (x, y).
  Glyph Slot(float x, float y, int k) { return Decode(At(x + 16.0f * float(k) + 8, y + 8)); }
  // Every slot shows its character's glyph (the space has one too) in colour row `row`.
  void ExpectText(const std::string& text, float x, float y, int row) {
    for (size_t k = 0; k < text.size(); ++k)
      EXPECT_EQ(Slot(x, y, int(k)), Expect(text[k], row)) << "'" << text << "' slot " << k;
  }
  bool NameMusicAsked() const {
    return MusicRequests.requested[0] == 42 || MusicRequests.queued[0] == 42;
  }
};

// ---- the insertion --------------------------------------------------------------------------

TEST_F(Rankings, ScoresGoIntoTheTableOfThePlayModeAtTheirRow) {
  const std::vector<uint32_t> table = {12000, 10000, 8000, 6000, 4000, 2000, 1000};
  const struct Case {
    const char* what;
    std::vector<uint32_t> table;
    uint32_t score;
    int row;  // -1: below every row
  } cases[] = {
      {"tie goes above", table, 8000, 2},
      {"top", table, 50000, 0},
      {"between", table, 1500, 6},
      {"below every row", table, 999, -1},
      {"zero at a last row of zero", {5, 4, 3, 2, 1, 0, 0}, 0, 5},
      {"zero against zeros only at the end", {9, 8, 7, 6, 5, 4, 0}, 0, 6},
  };
  for (int mode = 0; mode < kRankingTables; ++mode) {
    for (const Case& c : cases) {
      for (int m = 0; m < kRankingTables; ++m) SetTable(m, c.table);
      const GameSaveRecord before = GameSave;
      PlayMode = mode;
      Score = int32_t(c.score);
      RoundCount = 4;
      InsertScore();
      const std::string label = std::string(c.what) + " mode " + std::to_string(mode);
      for (int m = 0; m < kRankingTables; ++m) {
        if (m == mode) continue;
        EXPECT_EQ(std::memcmp(GameSave.rankings[m], before.rankings[m], sizeof before.rankings[m]), 0)
            << label;
      }
      const RankingRow* now = GameSave.rankings[mode];
      const RankingRow* old = before.rankings[mode];
      for (int i = 0; i < kRankingRows; ++i) {
        const std::string at = label + " row " + std::to_string(i);
        EXPECT_EQ(now[i].name[3], old[i].name[3]) << at << ": the fourth byte stays";
        if (c.row < 0 || i < c.row) {
          EXPECT_EQ(now[i].score, old[i].score) << at;
          EXPECT_EQ(std::memcmp(now[i].name, old[i].name, 3), 0) << at;
          EXPECT_EQ(now[i].round, old[i].round) << at;
        } else if (i == c.row) {
          EXPECT_EQ(now[i].score, c.score) << at;
          EXPECT_EQ(now[i].round, 4) << at;
          EXPECT_EQ(std::memcmp(now[i].name, old[i].name, 3), 0) << at << ": kept until entry";
        } else {
          EXPECT_EQ(now[i].score, old[i - 1].score) << at;
          EXPECT_EQ(std::memcmp(now[i].name, old[i - 1].name, 3), 0) << at;
          EXPECT_EQ(now[i].round, old[i - 1].round) << at;
        }
      }
      EXPECT_EQ(RankingPlayerRow(), c.row) << label;
      EXPECT_EQ(NameEntryState.position, 0);
      EXPECT_EQ(NameEntryState.letter, ';');
      EXPECT_EQ(std::string(NameEntryState.name, 4), "    ");
    }
  }
}

TEST_F(Rankings, ScoresCompareUnsigned) {
  SetTable(0, {0x90000000u, 5, 4, 3, 2, 1, 0});
  Score = 100;
  InsertScore();
  EXPECT_EQ(GameSave.rankings[0][0].score, 0x90000000u);
  EXPECT_EQ(GameSave.rankings[0][1].score, 100u);
}

TEST_F(Rankings, TheNameEntryTrackIsAskedForExceptAfterTheRushWithLivesLeft) {
  const struct {
    int stage, mode, lives;
    bool asked;
  } cases[] = {{0, 0, 2, true}, {7, 0, 2, false}, {7, 1, 1, false}, {7, 0, 0, true},
               {7, 1, -1, true}, {7, 2, 3, true}, {11, 1, 3, true}};
  for (const auto& c : cases) {
    ResetMusic();
    MusicRequests.requested[0] = -1;
    StageIndex = c.stage;
    PlayMode = c.mode;
    Lives = c.lives;
    InsertScore();
    EXPECT_EQ(NameMusicAsked(), c.asked) << c.stage << " " << c.mode << " " << c.lives;
  }
}

// ---- the name alphabet and entry ------------------------------------------------------------

TEST_F(Rankings, TheAlphabetCyclesWithTheMarksWhereTheyAreOffered) {
  const struct {
    char from;
    int position, direction;
    char to;
  } cases[] = {
      {'Z', 0, 1, '('},  {' ', 0, 1, ';'},  {' ', 1, 1, '<'},  {' ', 2, 1, '<'},
      {'<', 1, 1, ';'},  {';', 0, 1, 'A'},  {';', 2, 1, 'A'},  {'A', 0, -1, ';'},
      {'A', 2, -1, ';'}, {'(', 1, -1, 'Z'}, {';', 0, -1, ' '}, {';', 1, -1, '<'},
      {'<', 2, -1, ' '}, {'/', 0, 1, ' '},  {';', 3, 1, '<'},  {'<', 3, -1, ';'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StepNameLetter(c.from, c.position, c.direction), c.to)
        << "'" << c.from << "' at " << c.position << " dir " << c.direction;
  // The cycle is 32 characters at position 0 and 33 above it.
  for (int position : {0, 1}) {
    char c = 'A';
    int steps = 0;
    do {
      c = StepNameLetter(c, position, 1);
      ++steps;
    } while (c != 'A' && steps < 100);
    EXPECT_EQ(steps, position == 0 ? 32 : 33);
  }
}

TEST_F(Rankings, ANameEnteredByPadIsStoredInThePlayersRow) {
  UploadFont();
  SetTable(1, {12000, 10000, 8000, 6000, 4000, 2000, 1000});
  PlayMode = 1;
  Score = 9000;
  const struct {
    uint16_t pressed;
    int position;
    char letter;
  } script[] = {
      {0, 0, ';'},                    // the insertion
      {kPadRight, 0, 'A'},            {kPadCircle, 1, 'A'},  // the next position starts on A
      {kPadRight, 1, 'B'},            {kPadCross, 2, 'B'},
      {kPadLeft, 2, 'A'},             {kPadLeft, 2, ';'},
      {kPadCircle, 4, ';'},
  };
  for (const auto& s : script) {
    Frame(s.pressed);
    EXPECT_EQ(NameEntryState.position, s.position);
    EXPECT_EQ(NameEntryState.letter, s.letter);
  }
  const RankingRow& row = GameSave.rankings[1][2];
  EXPECT_EQ(row.score, 9000u);
  EXPECT_EQ(std::string(row.name, 3), "AB ");
  EXPECT_EQ(row.name[3], char(0x12)) << "the fourth byte of the row it replaced";
  EXPECT_EQ(std::string(GameSave.rankings[1][3].name, 3), "Cc2");
}

TEST_F(Rankings, RubOutAtTheLastPositionGoesBackToTheStoredLetter) {
  SetTable(0, {700, 600, 500, 400, 300, 200, 100});
  Score = 100;  // ties with the last row
  const struct {
    uint16_t pressed;
    int position;
    char letter;
  } script[] = {
      {0, 0, ';'},           {kPadRight, 0, 'A'},  {kPadCircle, 1, 'A'}, {kPadRight, 1, 'B'},
      {kPadCircle, 2, 'B'},  {kPadRight, 2, 'C'},  {kPadCircle, 3, ';'}, {kPadRight, 3, '<'},
      {kPadCircle, 2, 'C'},  {kPadLeft, 2, 'B'},   {kPadCircle, 3, ';'}, {kPadLeft, 3, '<'},
      {kPadLeft, 3, ';'},    {kPadCircle, 4, ';'},
  };
  for (const auto& s : script) {
    Frame(s.pressed);
    ASSERT_EQ(NameEntryState.position, s.position);
    ASSERT_EQ(NameEntryState.letter, s.letter);
  }
  EXPECT_EQ(std::string(GameSave.rankings[0][6].name, 4), "ABB ");
  // Rub-out is not offered at position 0: LEFT from ';' gives the space.
  InsertScore();
  Frame(kPadLeft);
  EXPECT_EQ(NameEntryState.letter, ' ');
}

TEST_F(Rankings, AnEntryLeftAloneEndsFortySecondsAfterTheInsertion) {
  FrameRate = 2;  // the waits are seconds x FrameRate
  const struct {
    uint16_t first;  // pressed on the frame after the insertion
    char stored;
  } cases[] = {{kPadRight, 'A'}, {0, ' '}, {kPadLeft, ' '}};
  for (const auto& c : cases) {
    SetTable(0, {700, 600, 500, 400, 300, 200, 100});
    Score = 650;
    RankingScreenState = RankingScreenRecord{};
    Frame();  // insertion
    Frame(c.first);
    int frames = 2;
    while (NameEntryState.position < kNameFinished && frames < 5000) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, 40 * 2 + 1) << "the insertion frame, then 40 seconds";
    EXPECT_EQ(GameSave.rankings[0][1].name[0], c.stored);
    EXPECT_EQ(std::string(GameSave.rankings[0][1].name + 1, 2), "  ") << "the row shows the blanks";
  }
}

TEST_F(Rankings, AScoreBelowEveryRowWritesNothingAndEndsOnTheFirstPress) {
  SetTable(2, {700, 600, 500, 400, 300, 200, 100});
  PlayMode = 2;
  Score = 50;
  const GameSaveRecord before = GameSave;
  Frame();
  Frame(kPadCross);
  EXPECT_EQ(NameEntryState.position, kNameFinished);
  EXPECT_EQ(std::memcmp(&before, &GameSave, sizeof before), 0);
  // The time-out writes nothing either.
  RankingScreenState = RankingScreenRecord{};
  Frame();
  Frame(kPadRight);
  FrameRate = 5;
  for (int i = 0; i < 40 * 5 && NameEntryState.position < kNameFinished; ++i) Frame();
  EXPECT_EQ(NameEntryState.position, kNameFinished);
  EXPECT_EQ(std::memcmp(&before, &GameSave, sizeof before), 0);
}

// ---- the screen's sequence ------------------------------------------------------------------

TEST_F(Rankings, AfterTheEntryTheTableStaysThenFadesAndWaitsForTheMusic) {
  SetTable(0, {700, 600, 500, 400, 300, 200, 100});
  Score = 650;
  MusicSilent = 0;
  FrameRate = 5;
  Frame();
  Frame(kPadCircle);  // ';' ends the entry at once
  ASSERT_EQ(NameEntryState.position, kNameFinished);
  int frames = 0;
  while (RankingScreenState.state == 1 && frames < 1000) {
    MusicRequest = 0;
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 3 * 5 + 1);
  EXPECT_NE(MusicRequest & kMusicFadeOut, 0u);
  EXPECT_EQ(Fade.direction, 1);
  EXPECT_EQ(Fade.colourSelect, 1);
  // The one-second fade runs; the screen then waits for the music to go silent.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(RankingScreenState.state, 3);
  EXPECT_FLOAT_EQ(Fade.level, 1.0f);
  EXPECT_EQ(RankingPending, 1);
  MusicSilent = 1;
  Frame();
  EXPECT_EQ(RankingScreenState.state, 2);
  Frame();
  EXPECT_EQ(RankingPending, 0);
  EXPECT_EQ(RankingScreenState.state, 0) << "ready for the next game";
}

TEST_F(Rankings, TheFadeOutTakesOneSecond) {
  SetTable(0, {700, 600, 500, 400, 300, 200, 100});
  MusicSilent = 1;
  FrameRate = 5;
  Frame();
  Frame(kPadCircle);
  while (RankingScreenState.state == 1) Frame();
  int frames = 0;
  while (RankingScreenState.state == 3 && frames < 1000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 5);
}

// ---- drawing --------------------------------------------------------------------------------

TEST_F(Rankings, TheTableIsDrawnWithTheEntryRowInColourRowZero) {
  UploadFont();
  SetTable(0, {700, 600, 500, 400, 300, 200, 100});
  Score = 450;
  RoundCount = 2;
  Frame();                  // inserted as 4TH (row 3)
  Frame(kPadRight);         // 'A'
  Frame(kPadCircle);        // position 1, 'A' shown at the cursor
  Frame(kPadRight);         // 'B' at the cursor
  Frame();                  // drawn before the entry reads the pad: this frame shows "AB"
  // The last frame's picture: heads, rows, the entry row with "AB".
  ExpectText("RANK", 136, 104, 3);
  ExpectText("SCORE", 264, 104, 3);
  ExpectText("RD.", 376, 104, 3);
  ExpectText("NAME", 440, 104, 3);
  ExpectText("1ST", 152, 136, 3);
  ExpectText("     700", 216, 136, 3);
  ExpectText("11", 376, 136, 3);  // round 10 shown plus one
  ExpectText("7TH", 152, 136 + 32 * 6, 3);
  ExpectText("     200", 216, 136 + 32 * 6, 3);  // 100 dropped out
  const float y = 136 + 32 * 3;
  ExpectText("4TH", 152, y, 0);
  ExpectText("     450", 216, y, 0);
  ExpectText("03", 376, y, 0);
  ExpectText("AB  ", 440, y, 0);
  EXPECT_EQ(std::string(GameSave.rankings[0][3].name, 3), "AB ");
  // The box is drawn only with country USA.
  EXPECT_EQ(At(128, 96), kBackground & 0xffffff);
}

TEST_F(Rankings, WithCountryUsaTheBoxAndTheColumnColoursChange) {
  UploadFont();
  GameSave.settings.country = 1;
  SetTable(0, {700, 600, 500, 400, 300, 200, 100});
  Score = 10;  // below every row: no entry row
  Frame();
  Frame();
  ExpectText("RANK", 136, 104, 3);
  ExpectText("SCORE", 264, 104, 2);
  ExpectText("RD.", 376, 104, 4);
  ExpectText("NAME", 440, 104, 1);
  ExpectText("2ND", 152, 168, 3);
  ExpectText("600", 216 + 5 * 16, 168, 2);  // the box's middle fills the blank slots
  ExpectText("12", 376, 168, 4);
  // Corners and the stretched edges of the box, colour row 7 (the name cells are covered by the
  // box's middle, so only the box's own free cells are read).
  EXPECT_EQ(Decode(At(128, 96)), Expect('b', 7));
  EXPECT_EQ(Decode(At(512, 96)), Expect('e', 7));
  EXPECT_EQ(Decode(At(300, 96)), Expect('c', 7));
  EXPECT_EQ(Decode(At(128, 352)), Expect('i', 7));
  EXPECT_EQ(Decode(At(512, 352)), Expect('k', 7));
  EXPECT_EQ(Decode(At(128, 200)), Expect('f', 7));
  EXPECT_EQ(Decode(At(512, 200)), Expect('h', 7));
  EXPECT_EQ(At(528, 96), kBackground & 0xffffff);
  EXPECT_EQ(At(128, 372), kBackground & 0xffffff);
  EXPECT_EQ(TextDepthMode, 0);
}

TEST_F(Rankings, TitlePagesFadeInHoldAndFadeOut) {
  const struct {
    int timer;
    float alpha;
  } cases[] = {{0, 0}, {30, 0.5f}, {60, 1}, {61, 1}, {540, 1}, {570, 0.5f}, {600, 0}, {700, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TitleRankingAlpha(c.timer), c.alpha) << c.timer;

  UploadFont();
  SetTable(1, {9000, 8000, 7000, 6000, 5000, 4000, 3000});
  for (int page : {0, 1}) {
    BeginFrame(kBackground);
    DrawTitleRanking(page, 300);
    EndFrame();
    ExpectText(page == 0 ? "NORMAL" : "ARCADE", 272, 88, 3);
    ExpectText("RANK", 136, 136, 3);
    ExpectText("1ST", 152, 168, 3);
    ExpectText(page == 0 ? "   12000" : "    9000", 216, 168, 3);
  }
  // At the page's first frame nothing shows.
  BeginFrame(kBackground);
  DrawTitleRanking(0, 0);
  EndFrame();
  EXPECT_EQ(At(272 + 8, 96), kBackground & 0xffffff);
  // Pages other than 0 and 1 draw nothing.
  BeginFrame(kBackground);
  DrawTitleRanking(2, 300);
  EndFrame();
  EXPECT_EQ(At(272 + 8, 96), kBackground & 0xffffff);
}

}  // namespace

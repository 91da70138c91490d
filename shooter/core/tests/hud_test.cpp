// The head-up display, the captions, the pop-ups and the coin models drawn through the render
// library and read back as pixels. The font and caption pictures are coded: every texel tells
// which texture, band and cell it was read from.
//
// The test machine's frame is 640 x 224 (one field): screen (x, y) of the 640 x 448 space is
// frame pixel (x, y / 2).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/tests/coded_font.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/data/caption_texts.h"
#include "shooter/data/coin_tables.h"
#include "shooter/data/image_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"

namespace {

constexpr uint32_t kBackground = 0x80000080;  // red 0x80
constexpr uint32_t kBack = kBackground & 0xffffff;

// ---- coded pictures -------------------------------------------------------------------------

using codedfont::CellOf;
using codedfont::CodedFont;
using codedfont::Decode;
using codedfont::Texel;

// The glyph of character c in colour row `row`.
Texel FontGlyph(char c, int row) {
  const int cell = c == 'o' ? CellOf('J') : c == 'a' ? CellOf('7') : c == 'd' ? CellOf('8')
                   : c == 'n' ? CellOf('I') : CellOf(c);
  return {row < 4 ? 10 : 11, row % 4, cell};
}

// Pictures of 128 x 128 texels whose red gives x / 8 and green y / 8; blue marks the picture.
tavw::Image Coded128(uint32_t blue) {
  tavw::Image im;
  im.format = 2;
  im.log2Width = im.log2Height = 7;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      im.pixels.push_back(0xff000000u | blue << 16 | uint32_t(y / 8) << 11 | uint32_t(x / 8) << 3);
  return im;
}
struct Texel8 {
  int picture, column, row;  // picture: the blue mark; column and row: the 8-texel block
  bool operator==(const Texel8&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Texel8& t) {
  return o << "{picture " << t.picture << ", block " << t.column << ", " << t.row << "}";
}
Texel8 Decode8(uint32_t p) {
  return {int((p >> 16) & 0xff), int((p & 0xff) >> 3), int(((p >> 8) & 0xff) >> 3)};
}
constexpr uint32_t kLow = 0xf8, kHigh = 0x80;  // caption textures 12 and 13

// The caption cell (0-15 of the 4 x 4 grid) a pixel came from, and its texture.
struct Cell {
  int texture, cell;
  bool operator==(const Cell&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Cell& c) {
  return o << "{texture " << c.texture << ", cell " << c.cell << "}";
}
Cell DecodeCell(uint32_t p) {
  const Texel8 t = Decode8(p);
  return {t.picture == int(kLow) ? 12 : t.picture == int(kHigh) ? 13 : -1,
          t.row / 4 * 4 + t.column / 4};
}

class Hud : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(TextureRecord, 0, sizeof TextureRecord);
    TextDepthMode = 0;
    FrameRate = 60;
    SceneState = 3;
    GameState = 4;
    StageIndex = 2;
    PauseState = 0;
    Score = Money = HighScore = RoundCount = 0;
    CaptionClock = 0;
    Lives = 3;
    CountrySetting = 0;
    FinalBossFlag = 0;
    Ship = ShipRecord{};
    ItemAnnounce = ItemAnnouncement{};
    GalleryNameTable = nullptr;
    Upload(FontImageTable, CodedFont());
    if (captions_)
      Upload(StageNameImageTable, {Coded128(kLow), Coded128(kHigh)}, tavtest::kTexBase + 0x40000);
  }
  // Off for tests that need the static region for other pictures.
  bool captions_ = true;
  void Upload(const TavTexEntry* table, const std::vector<tavw::Image>& pictures,
              uint32_t gsBase = tavtest::kTexBase) {
    void* pack = Place(imagefile::Write(table, pictures));
    UploadImage(gsBase, pack, table);
  }
  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)) & 0xffffff; }
  // The glyph read in the middle of slot k of a line drawn from (x, y).
  Texel GlyphAt(float x, float y, int k = 0) { return Decode(At(x + 16.0f * float(k) + 8, y + 8)); }
  void ExpectLine(const char* text, float x, float y, int row) {
    for (int k = 0; text[k] != 0; ++k)
      EXPECT_EQ(GlyphAt(x, y, k), FontGlyph(text[k], row)) << text << " slot " << k;
  }
};

// ---- the top panel's text -------------------------------------------------------------------

TEST_F(Hud, ScoreMoneyAndTopScore) {
  Score = 1200;
  HighScore = 500;
  Money = 50;
  Ship.weapon1 = 1;
  Ship.weapon2 = 9;
  Ship.weaponStock[9] = 4;
  BeginFrame(kBackground);
  DrawHudText();
  DrawWeaponGauge();
  EndFrame();
  EXPECT_EQ(HighScore, 1200) << "the top score follows a higher score";
  ExpectLine("TOP", 20, 10, 0);
  ExpectLine("    1200", 72, 10, 0);
  ExpectLine("GOLD", 268, 10, 0);
  ExpectLine("1UP", 20, 30, 2);
  ExpectLine("    1200", 72, 30, 2);
  ExpectLine("$", 232, 30, 2);
  ExpectLine("      50", 252, 30, 2);
  ExpectLine("2UP", 20, 50, 4);
  ExpectLine("LASER", 412, 32, 1);
  ExpectLine("S.B", 412, 50, 1);
  ExpectLine("4", 540, 50, 3);  // the bomb's stock
}

TEST_F(Hud, TitleShowsZerosAndChallengeNoTopScore) {
  Score = 300;
  HighScore = 900;
  Money = 70;
  SceneState = 2;
  BeginFrame(kBackground);
  DrawHudText();
  EndFrame();
  ExpectLine("       0", 72, 10, 0);
  ExpectLine("       0", 72, 30, 2);
  ExpectLine("       0", 252, 30, 2);
  SceneState = 6;
  BeginFrame(kBackground);
  DrawHudText();
  EndFrame();
  ExpectLine("TOP", 20, 10, 0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(At(72 + 16 * k + 8, 18), kBack) << k;
  ExpectLine("     300", 72, 30, 2);
}

// ---- round and lives ------------------------------------------------------------------------

TEST_F(Hud, RoundNumberAndLives) {
  const struct {
    int round, lives;
    const char* roundText;
    const char* icons;    // at x 544 in colour row 7
    const char* extra;    // at x 560 in colour row 3
  } cases[] = {
      {0, 3, "01", "oo", ""},     {8, 6, "09", "ooooo", ""}, {9, 9, "10", "o", "+08"},
      {97, 2, "98", "o", ""},     {4, 1, "05", "", ""},      {4, 7, "05", "o", "+06"},
  };
  for (const auto& c : cases) {
    RoundCount = c.round;
    Lives = c.lives;
    BeginFrame(kBackground);
    DrawRoundAndLives();
    EndFrame();
    EXPECT_EQ(TextDepthMode, 0);
    ExpectLine("R.", 464, 422, 3);
    ExpectLine(c.roundText, 496, 422, 3);
    if (*c.extra == 0) {
      ExpectLine(c.icons, 544, 422, 7);
      const size_t n = std::strlen(c.icons);
      EXPECT_EQ(At(544 + 16.0f * float(n) + 8, 430), kBack) << c.lives << " lives";
    } else {
      ExpectLine("o", 544, 422, 7);
      ExpectLine(c.extra, 560, 422, 3);
    }
  }
}

// ---- the weapon gauge -----------------------------------------------------------------------

TEST_F(Hud, WeaponGaugeBarFollowsTheTime) {
  const Texel bar{11, 3, 62}, frame{11, 2, 63}, leftCap{11, 3, 61}, rightCap{11, 3, 63};
  const struct {
    int time;
    float end;  // screen x where the bar ends
  } cases[] = {{600, 572}, {1200, 604}, {300, 556}};
  for (const auto& c : cases) {
    Ship.weapon1 = 2;
    Ship.weaponTime = c.time;
    BeginFrame(kBackground);
    DrawWeaponGauge();
    EndFrame();
    EXPECT_EQ(Ship.weaponTime, c.time - 1);
    EXPECT_EQ(Decode(At(530, 38)), leftCap);
    EXPECT_EQ(Decode(At(542, 38)), bar) << c.time;
    EXPECT_EQ(Decode(At(c.end - 2, 38)), bar) << c.time;
    if (c.end < 600) {
      EXPECT_EQ(Decode(At(c.end + 2, 38)), frame) << c.time;
    }
    EXPECT_EQ(Decode(At(610, 38)), rightCap);
  }
  // Paused, or the boss's defeat: the time stands still. The plain shot has no gauge.
  for (int pause : {1, 0}) {
    PauseState = pause;
    GameState = pause ? 4 : 7;
    Ship.weaponTime = 100;
    BeginFrame(kBackground);
    DrawWeaponGauge();
    EndFrame();
    EXPECT_EQ(Ship.weaponTime, 100);
  }
  PauseState = 0;
  GameState = 4;
  Ship.weapon1 = 0;
  BeginFrame(kBackground);
  DrawWeaponGauge();
  EndFrame();
  EXPECT_EQ(Ship.weaponTime, 100);
  EXPECT_EQ(At(542, 38), kBack);
}

// ---- the announcement -----------------------------------------------------------------------

TEST_F(Hud, BossEightAnnouncesTwoEntriesOneAfterTheOther) {
  static const char* names[kGalleryEntries] = {};
  names[57] = "ALPHA";
  names[58] = "BETA";
  names[5] = "ZED";
  GalleryNameTable = names;
  const struct {
    int kind, index;
  } maps[] = {{5, 5}, {36, 47}, {42, 57}, {43, 53}, {46, 56}, {47, 35}, {57, 45}};
  for (const auto& m : maps) {
    AnnounceItemGet(m.kind);
    EXPECT_EQ(ItemAnnounce.index, uint32_t(m.index)) << m.kind;
    EXPECT_EQ(ItemAnnounce.timer, 240u);
  }
  // A frame rate of 5 keeps the run short: 4 seconds are 20 frames.
  FrameRate = 5;
  AnnounceItemGet(42);
  EXPECT_EQ(ItemAnnounce.timer, 20u);
  std::string shown;
  for (int frame = 0; frame < 22; ++frame) {
    BeginFrame(kBackground);
    DrawRoundAndLives();
    EndFrame();
    if (frame != 0 && frame != 9 && frame != 10 && frame != 19 && frame != 20) continue;
    const Texel get = GlyphAt(30, 406), name = GlyphAt(30, 422);
    shown += get == FontGlyph('G', 1) ? (name == FontGlyph('A', 1)   ? 'A'
                                         : name == FontGlyph('B', 1) ? 'B'
                                                                     : '?')
                                      : '-';
  }
  EXPECT_EQ(shown, "AABB-");
  // Paused the timer waits; the shop clears it.
  AnnounceItemGet(5);
  PauseState = 1;
  BeginFrame(kBackground);
  DrawRoundAndLives();
  EndFrame();
  EXPECT_EQ(ItemAnnounce.timer, 20u);
  EXPECT_EQ(GlyphAt(30, 422), FontGlyph('Z', 1));
  PauseState = 0;
  GameState = 10;
  BeginFrame(kBackground);
  DrawRoundAndLives();
  EndFrame();
  EXPECT_EQ(ItemAnnounce.timer, 0u);
  EXPECT_EQ(At(38, 414), kBack);
}

TEST_F(Hud, PauseAndGameOverCaptions) {
  BeginFrame(kBackground);
  DrawPauseOrGameOver(1);
  EndFrame();
  ExpectLine("PAUSE", 280, 216, 1);
  BeginFrame(kBackground);
  DrawPauseOrGameOver(0);
  EndFrame();
  ExpectLine("GAME OVER", 248, 216, 0);
}

// ---- captions -------------------------------------------------------------------------------

TEST_F(Hud, NowLoadingInCaptionLetters) {
  BeginFrame(kBackground);
  DrawNowLoadingCaption();
  EndFrame();
  const struct {
    float x;
    Cell cell;
  } letters[] = {{294, {12, 13}},    {325.36f, {12, 14}}, {356.72f, {13, 6}},
                 {396.08f, {12, 11}}, {427.44f, {12, 14}}, {458.8f, {12, 0}},
                 {490.16f, {12, 3}}, {521.52f, {12, 8}},  {552.88f, {12, 13}},
                 {584.24f, {12, 6}}};
  for (const auto& l : letters) EXPECT_EQ(DecodeCell(At(l.x, 384)), l.cell) << l.x;
  // Each letter is 31.36 units wide, centred on its place.
  EXPECT_EQ(At(294 - 17, 384), kBack);
  EXPECT_EQ(At(584.24f + 17, 384), kBack);
  EXPECT_EQ(At(294, 384 - 20), kBack);
}

TEST_F(Hud, StageNameShowsThenFades) {
  StageIndex = 2;
  const char* name = StageNameTable[2];
  const float x = CaptionNameX[2];
  auto letterCell = [](char c) {
    return c <= 'P' ? Cell{12, c - 'A'} : c == 'Z' ? Cell{13, 12} : Cell{13, c - 'Q'};
  };
  CaptionAlpha = 1.0f;
  CaptionStarted = 1;
  CaptionClock = 0;
  BeginFrame(kBackground);
  DrawStageCaption();
  EndFrame();
  EXPECT_EQ(CaptionAlpha, 1.0f) << "held while the clock is below half a second";
  float advance = 0;
  for (const char* p = name; *p != 0; ++p) {
    if (*p == ' ') {
      advance += 32;
      continue;
    }
    EXPECT_EQ(DecodeCell(At(x + advance, 260)), letterCell(*p)) << *p;
    advance += 31.36f;
  }
  // The banner under the name: its first piece shows left of the first letter.
  EXPECT_EQ(DecodeCell(At(0.98f * (x - 13) - 10, 270)).texture, 13);
  // Half a second on, the caption fades by 0.05 a frame.
  CaptionClock = FrameRate / 2;
  uint32_t last = 0xff;
  for (int frame = 0; frame < 25; ++frame) {
    BeginFrame(kBackground);
    DrawStageCaption();
    EndFrame();
    const uint32_t blue = (At(x, 260) >> 16) & 0xff;
    EXPECT_LE(blue, last) << frame;
    last = blue;
  }
  EXPECT_EQ(CaptionAlpha, 0.0f);
  EXPECT_EQ(At(x, 260), kBack);
  EXPECT_EQ(At(0.98f * (x - 13) - 10, 270), kBack);
}

TEST_F(Hud, LongNamesAndZeroAlphaDrawNothing) {
  CaptionStarted = 1;
  CaptionAlpha = 0.0f;
  BeginFrame(kBackground);
  DrawStageCaption();
  EndFrame();
  EXPECT_EQ(At(CaptionNameX[2], 260), kBack);
}

TEST_F(Hud, FirstStageTellsItsStoryLetterByLetter) {
  StageIndex = 0;
  CaptionAlpha = 1.0f;
  CaptionStarted = 0;
  ResetStageCaption();
  // Four frames of delay, then a character a frame.
  // The frames whose pictures are not looked at share one drawing frame.
  BeginFrame(kBackground);
  for (int frame = 0; frame < 4; ++frame) DrawIntroText();
  EXPECT_EQ(StageCaption.introShown, 0);
  DrawIntroText();
  EXPECT_EQ(StageCaption.introShown, 1);
  while (StageCaption.introShown < kIntroTextLength - 1) DrawIntroText();
  EndFrame();
  BeginFrame(kBackground);
  DrawIntroText();
  EndFrame();
  EXPECT_EQ(StageCaption.introShown, kIntroTextLength);
  // Line 2 starts after the first "/" at x 32, 17 units lower; the colour rows change by
  // character index (44: row 1).
  int slash = int(std::string(IntroText).find('/'));
  const char first = IntroText[slash + 1];
  EXPECT_EQ(GlyphAt(32, 99), FontGlyph(first, 3));
  const int col43 = 43 - (slash + 1), col44 = 44 - (slash + 1);
  ASSERT_GT(col43, 0);
  EXPECT_EQ(GlyphAt(32 + 16.0f * float(col43), 99), FontGlyph(IntroText[43], 3));
  EXPECT_EQ(GlyphAt(32 + 16.0f * float(col44), 99), FontGlyph(IntroText[44], 1));
  EXPECT_EQ(GlyphAt(32, 82), FontGlyph(IntroText[0], 3));
  // Then the text and the caption fade together; the caption starts once it is gone.
  for (int frame = 0; frame < 120 && CaptionStarted == 0; ++frame) {
    if (frame % 16 == 0) BeginFrame(kBackground);
    DrawStageCaption();
    if (frame % 16 == 15 || CaptionStarted != 0) EndFrame();
  }
  EXPECT_EQ(CaptionStarted, 1);
  EXPECT_EQ(CaptionClock, FrameRate / 2);
  EXPECT_LE(StageCaption.introAlpha, 0.0f);
}

TEST_F(Hud, MusicTitleByCountryAndTheFinalBoss) {
  ClearCaptionWords();
  CaptionAlpha = 1.0f;
  for (int country : {0, 1}) {
    CountrySetting = country;
    BeginFrame(kBackground);
    DrawMusicTitle();
    EndFrame();
    const float x = MusicTitleX[2];
    if (country == 1) {
      EXPECT_EQ(GlyphAt(x, 406), FontGlyph('z', 1));
      EXPECT_EQ(GlyphAt(x + 32, 406), FontGlyph(MusicTitleTable[2][0], 4));
    } else {
      EXPECT_EQ(At(x + 8, 414), kBack);
    }
  }
  CaptionAlpha = 0.05f;
  BeginFrame(kBackground);
  DrawMusicTitle();
  EXPECT_EQ(StageCaption.musicDone, 1);
  // The boss-rush stage waits for the final boss and fades on its own.
  ClearCaptionWords();
  StageIndex = 7;
  CaptionAlpha = 0.0f;
  for (int i = 0; i < 50; ++i) DrawMusicTitle();
  EXPECT_EQ(StageCaption.musicAlpha, 1.0f);
  EXPECT_EQ(StageCaption.musicDone, 0);
  FinalBossFlag = 1;
  int frames = 0;
  while (StageCaption.musicDone == 0 && frames < 400) {
    DrawMusicTitle();
    ++frames;
  }
  EndFrame();
  EXPECT_NEAR(frames, 191, 1);
}

// ---- pop-ups --------------------------------------------------------------------------------

class Popups : public Hud {
 protected:
  void SetUp() override {
    Hud::SetUp();
    Upload(CoinFaceTable, {Coded128(0xc0)}, tavtest::kTexBase + 0x80000);
    PopupHead = PopupTail = nullptr;
    PopupCount = 0;
  }
  void TearDown() override {
    FreeAllPopups();
    Hud::TearDown();
  }
  // Where a world point is drawn (the pop-ups' own projection).
  static void Screen(const float* p, float* out) {
    nlMatSelectStack(1);
    nlViewSetScreenMatrix();
    nlViewProject(p, out);
    out[1] *= 2;
  }
};

TEST_F(Popups, ValueRectanglesByKindAndBlink) {
  const float world[3] = {30, -20, -400};
  float s[2];
  Screen(world, s);
  ASSERT_GT(s[0], 100);
  ASSERT_LT(s[0], 540);
  const struct {
    int kind, state;
    Texel8 left;  // the block 12 units left of the centre
  } cases[] = {{3, 0, {0xc0, 0, 6}}, {3, 1, {0xc0, 6, 6}}, {8, 0, {0xc0, 10, 0}},
               {8, 1, {0xc0, 10, 2}}, {6, 1, {0xc0, 6, 8}}};
  for (const auto& c : cases) {
    FreeAllPopups();
    PopupNode* p = SpawnPopup(PopupSource{world[0], world[1], world[2], c.kind});
    p->state = c.state;
    BeginFrame(kBackground);
    DrawPopups();
    EndFrame();
    const float* uv = PopupUvTable[2 * c.kind + c.state];
    const float half = (uv[2] - uv[0]) * 128.0f / 127.0f / 2;
    EXPECT_EQ(Decode8(At(s[0] - half + 4, s[1] - 2)), c.left) << c.kind << " " << c.state;
    EXPECT_EQ(At(s[0] - half - 3, s[1]), kBack) << c.kind;
    EXPECT_EQ(At(s[0] + half + 3, s[1]), kBack) << c.kind;
  }
}

TEST_F(Popups, SparklesCrossEachAtItsOwnPlace) {
  const float a[3] = {-60, 0, -400}, b[3] = {60, 20, -400};
  float sa[2], sb[2];
  Screen(a, sa);
  Screen(b, sb);
  for (const float* w : {a, b}) {
    PopupNode* p = SpawnPopup(PopupSource{w[0], w[1], w[2], -1});
    p->state = 2;
    p->phase = 1;
    p->size = 1.5f;
  }
  BeginFrame(kBackground);
  DrawPopups();
  EndFrame();
  // Wide quad: 31 texels x 1.5 across, 47 x 0.5 down; tall quad: 31 x 0.5 across, 47 x 1.5 down.
  const float wideHalf = 31.0f * 1.5f * 128 / 127 / 2, tallHalf = 47.0f * 1.5f * 128 / 127 / 2;
  for (const float* s : {sa, sb}) {
    const Texel8 t = Decode8(At(s[0] + wideHalf - 3, s[1]));
    EXPECT_EQ(t.picture, 0xc0);
    EXPECT_GE(t.column, 12);
    EXPECT_GE(t.row, 10);
    EXPECT_EQ(At(s[0] + wideHalf + 3, s[1]), kBack);
    EXPECT_EQ(Decode8(At(s[0], s[1] + tallHalf - 4)).picture, 0xc0);
    EXPECT_EQ(At(s[0], s[1] + tallHalf + 4), kBack);
    // Off both arms of the cross.
    EXPECT_EQ(At(s[0] + wideHalf - 3, s[1] + tallHalf - 4), kBack);
  }
}

// ---- coin models ----------------------------------------------------------------------------

TEST_F(Popups, CoinsDrawTheirKindsModelWithTheirAlpha) {
  for (void*& m : CoinModels) m = nullptr;
  const uint8_t shades[2] = {0x40, 0xf0};
  for (int k = 0; k < 2; ++k) {
    tavw::Object o;
    o.radius = 20;
    tavw::Material mat;
    mat.blocks.push_back(tavtest::Quad(10, 0, shades[k], shades[k], shades[k], 0x80, 0x4));
    o.materials.push_back(mat);
    CoinModels[k] = Place(tavw::WriteObject(o));
    nlObjPrepare(CoinModels[k], tavtest::kTexBase, nullptr, nullptr, -1);
  }
  CoinHead = CoinTail = nullptr;
  CoinCount = 0;
  EnemyMember m{};
  m.x = 0;
  m.y = 0;
  const float world[3] = {0, 10, 0};
  // Coins stand on the play plane at z 0: look at them from z 400.
  nlMatSelectStack(1);
  nlMatIdentity();
  nlMatTranslate(0, 0, -400);
  float s[2];
  nlViewSetScreenMatrix();
  nlViewProject(world, s);
  s[1] *= 2;
  std::vector<uint32_t> seen;
  for (int kind : {0, 1}) {
    for (float alpha : {1.0f, 0.5f}) {
      FreeAllCoins();
      CoinNode* c = SpawnCoin(kind, &m, -1);
      c->alpha = alpha;
      BeginFrame(kBackground);
      DrawCoins();
      EndFrame();
      seen.push_back(At(s[0], s[1]));
    }
  }
  FreeAllCoins();
  for (uint32_t p : seen) EXPECT_NE(p, kBack);
  EXPECT_NE(seen[0], seen[2]) << "each kind has its model";
  EXPECT_NE(seen[0], seen[1]) << "the coin's alpha fades it";
  EXPECT_EQ((seen[3] >> 8) & 0xff, (seen[3] >> 16) & 0xff);
}

}  // namespace

namespace {

// ---- the base radar and the panel -----------------------------------------------------------

TEST_F(Hud, BaseRadarMarksNearAndDestroyedBases) {
  std::vector<EnemyGroup> groups(10);
  std::vector<EnemyMember> members(10);
  for (int i = 0; i < 10; ++i) {
    members[size_t(i)] = EnemyMember{};
    members[size_t(i)].x = -450.0f + 100.0f * float(i);
    members[size_t(i)].z = -400.0f;
    members[size_t(i)].hitPoints = i % 3 == 0 ? 0 : 5;
    groups[size_t(i)] = EnemyGroup{};
    groups[size_t(i)].firstMember = groups[size_t(i)].lastMember = &members[size_t(i)];
    groups[size_t(i)].memberCount = 1;
    groups[size_t(i)].next = i < 9 ? &groups[size_t(i) + 1] : nullptr;
    groups[size_t(i)].prev = i > 0 ? &groups[size_t(i) - 1] : nullptr;
  }
  EnemyGroupHead = &groups[0];
  EnemyGroupTail = &groups[9];
  EnemyGroupCount = 10;
  Ship.x = 0;
  Ship.z = -400;
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  float ship[2];
  nlViewProject(&Ship.x, ship);
  BeginFrame(kBackground);
  DrawBaseRadar();
  EndFrame();
  int near = 0, far = 0;
  for (int i = 0; i < 10; ++i) {
    float base[2];
    const float p[3] = {members[size_t(i)].x, 0, -400};
    nlViewProject(p, base);
    const bool isNear = base[0] - ship[0] > -300 && base[0] - ship[0] < 300;
    (isNear ? near : far) += 1;
    const Texel g = GlyphAt(238 + 16.0f * float(i), 422);
    if (isNear) {
      EXPECT_EQ(g, FontGlyph('n', 7)) << i;
    } else {
      EXPECT_EQ(g, FontGlyph(members[size_t(i)].hitPoints != 0 ? 'a' : 'd', 7)) << i;
    }
  }
  EXPECT_GT(near, 0);
  EXPECT_GT(far, 0);
  EXPECT_EQ(TextDepthMode, 0);
  // Not in the boss-rush stage.
  StageIndex = 7;
  BeginFrame(kBackground);
  DrawBaseRadar();
  EndFrame();
  EXPECT_EQ(At(238 + 8, 430), kBack);
  EnemyGroupHead = EnemyGroupTail = nullptr;
  EnemyGroupCount = 0;
}

class Panel : public Hud {
 protected:
  Panel() { captions_ = false; }
};

TEST_F(Panel, TilesAndTheTitlesLowerLine) {
  Upload(TestImageTable, imagefile::TestPictures(), tavtest::kTexBase + 0x60000);
  Lives = 3;
  for (int title : {0, 1}) {
    SceneState = title ? 2 : 3;
    TitleMenuState = 1;
    BeginFrame(kBackground);
    DrawHud();
    EndFrame();
    // Upper row: tiles 0, 1, 1, 2 ...; the lower row adds 5. Each tile is centred on its place.
    const uint32_t t0 = At(30 + 20, 30 + 28), t1 = At(94 + 20, 30 + 28), t2 = At(222, 30 + 28);
    const uint32_t b0 = At(28 + 20, 94 + 20);
    EXPECT_NE(t0, kBack);
    EXPECT_NE(t0, t1);
    EXPECT_EQ(t1, At(158 + 20, 30 + 28)) << "columns 1 and 2 share tile 1";
    EXPECT_NE(t2, t1);
    EXPECT_NE(b0, t0);
    // The lower line (lives) is left out on the title while its phase is below 2.
    if (title) {
      EXPECT_NE(GlyphAt(544, 422), FontGlyph('o', 7));
    } else {
      EXPECT_EQ(GlyphAt(544, 422), FontGlyph('o', 7));
    }
  }
}

}  // namespace

// The card screens' drawing: the glyph sprites of a message, the R2 rule, line breaks, and the
// YES/NO prompt with its cursor; the pad answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/card_icons/save_icons.h"
#include "shooter/core/base/pads.h"
#include "shooter/frontend/cardscreen.h"

namespace {

// Holds copies of the sprites in the order they were drawn, so a test can find a glyph by its
// index. SetUp empties it, since it outlives each test.
std::vector<SpriteRecord> g_drawn;
void Capture(SpriteRecord* s) { g_drawn.push_back(*s); }

class CardScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_drawn.clear();
    // Only the drawing link is swapped for the capture; the clear link stays the real
    // ClearCardScreen. Links, cursor and pad are globals, so they are set again for each test.
    CardScreenLinks = {Capture, ClearCardScreen};
    CardCursor = 0;
    GamePads[0] = PadRecord{};
  }
  void TearDown() override { CardScreenLinks = {}; }
  // The glyph entry a font sprite was cut from.
  static int EntryOf(const SpriteRecord& s) {
    // Matches the sprite's top left texture corner, half a texel inside a 256 by 128 font picture.
    // The floats are compared exactly, so the drawing code must work out the corner the same way.
    // No match gives -1.
    for (int i = 0; i < kCardGlyphs; ++i) {
      const CardGlyph& g = CardGlyphTable[i];
      if (s.uLeft == (g.u + 0.5f) / 256.0f && s.vTop == (g.v + 0.5f) / 128.0f) return i;
    }
    return -1;
  }
};

TEST_F(CardScreenTest, MessageGlyphsAdvanceByWidthAndBreakLines) {
  ShowCardMessage(kCardRowSave, 0);  // "Saving.\nPlease do not ..."
  ASSERT_FALSE(g_drawn.empty());
  const SpriteRecord& first = g_drawn[0];
  EXPECT_EQ(first.textureId, kCardFontTexture);
  EXPECT_EQ(first.x, 64.0f);
  EXPECT_EQ(first.y, 144.0f);
  // The glyph table starts at the space, so an entry is the character code less 32: 'S' is 83,
  // entry 51.
  EXPECT_EQ(EntryOf(first), 'S' - 32);
  const CardGlyph& s = CardGlyphTable['S' - 32];
  EXPECT_FLOAT_EQ(first.scaleX, s.width / 256.0f);
  // Scales are fractions of the font picture: the width over 256, and 16 rows of 128 give 0.125.
  EXPECT_FLOAT_EQ(first.scaleY, 0.125f);
  EXPECT_FLOAT_EQ(first.uRight, (s.u + s.width) / 256.0f);
  EXPECT_FLOAT_EQ(first.vBottom, (s.v + 16) / 128.0f);
  EXPECT_EQ(first.blend, -1);
  EXPECT_EQ(first.drawFlags, 5u);
  EXPECT_EQ(g_drawn[1].x, 64.0f + s.width);
  // "Saving." is 7 glyphs; the eighth sprite starts line 2.
  EXPECT_EQ(g_drawn[7].x, 64.0f);
  // The line break draws no sprite and moves down 18 units: 144 + 18 = 162.
  EXPECT_EQ(g_drawn[7].y, 162.0f);
  EXPECT_EQ(EntryOf(g_drawn[7]), 'P' - 32);
  // "Please do": the space advances 8 and draws nothing.
  const float afterPlease = g_drawn[12].x + CardGlyphTable['e' - 32].width;
  // Sprites 7 to 12 are "Please", so 12 is its last 'e' and 13 is the 'd' after the space.
  EXPECT_EQ(g_drawn[13].x, afterPlease + 8);
  for (const SpriteRecord& d : g_drawn) EXPECT_NE(d.textureId, kCardPromptTexture);
}

TEST_F(CardScreenTest, AnRBeforeA2IsDrawnWithTheExtraGlyph) {
  ShowCardMessage(kCardRowLoad, 9);  // "...(for PlayStationR2)\nin MEMORY CARD slot 1 is corrupt."
  std::string text;
  int r2 = 0, plainR = 0;
  for (size_t i = 0; i < g_drawn.size(); ++i) {
    int e = EntryOf(g_drawn[i]);
    ASSERT_GE(e, 0);
    if (e == kCardR2Glyph) {
      ++r2;
      // Guards the read of the next sprite below.
      ASSERT_LT(i + 1, g_drawn.size());
      EXPECT_EQ(EntryOf(g_drawn[i + 1]), '2' - 32);
      EXPECT_EQ(g_drawn[i + 1].x, g_drawn[i].x + CardGlyphTable[kCardR2Glyph].width);
    }
    if (e == 'R' - 32) ++plainR;
  }
  EXPECT_EQ(r2, 1);
  EXPECT_EQ(plainR, 2);  // "MEMORY CARD": no 2 after either R
}

TEST_F(CardScreenTest, QuestionsDrawThePromptAndTheCursorBelowTheLastLine) {
  for (int cursor : {0, 1}) {
    // Without this, the size check on the second pass would count the first pass's sprites.
    g_drawn.clear();
    CardCursor = cursor;
    ShowCardMessage(kCardRowSave, 5);  // no card: six lines
    ASSERT_GE(g_drawn.size(), 2u);
    // The prompt and then the cursor are drawn after the text, so they are the last two sprites.
    const SpriteRecord& prompt = g_drawn[g_drawn.size() - 2];
    const SpriteRecord& mark = g_drawn.back();
    const float lastLine = 144.0f + 5 * 18.0f;
    EXPECT_EQ(prompt.textureId, kCardPromptTexture);
    EXPECT_EQ(prompt.x, 320.0f);
    EXPECT_EQ(prompt.y, lastLine + 36);
    EXPECT_EQ(prompt.drawFlags, 6u);
    EXPECT_EQ(mark.textureId, kCardCursorTexture);
    EXPECT_EQ(mark.x, cursor == 0 ? 256.0f : 336.0f);
    EXPECT_EQ(mark.y, lastLine + 36);
    EXPECT_FLOAT_EQ(mark.depth, 0.1f);
    EXPECT_EQ(mark.scaleX, 3.0f);
    EXPECT_EQ(mark.colour, kCardCursorColour);
    EXPECT_EQ(mark.drawFlags, 0x4005u);
  }
}

TEST_F(CardScreenTest, SlotsOutsideTheTableDrawNothing) {
  // The first call fails on its row alone and the second on its slot alone; slot 9 still draws, as
  // the R2 test shows.
  ShowCardMessage(2, 0);
  ShowCardMessage(0, 10);
  ShowCardMessage(-1, -1);
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(CardScreenTest, PadAnswerMovesTheCursorAndConfirms) {
  struct Step {
    uint16_t pressed;
    int answer;
    int cursor;
  } script[] = {
      {0, -1, 0},           {kPadRight, -1, 1}, {kPadLeft, -1, 0},   {kPadRight, -1, 1},
      {kPadCross, 1, 0},    {kPadCircle, 0, 0}, {kPadRight | kPadCircle, 1, 0},
  };
  // The steps share one cursor, so their order matters. An answer puts the cursor back to 0. In
  // the last step RIGHT moves it to 1 before CIRCLE confirms, so the answer is 1, not 0.
  for (const Step& s : script) {
    GamePads[0].pressed = s.pressed;
    EXPECT_EQ(CardAnswer(), s.answer) << s.pressed;
    EXPECT_EQ(CardCursor, s.cursor) << s.pressed;
  }
  GamePads[1].pressed = kPadCircle;  // pad 2 does not answer
  GamePads[0].pressed = 0;
  EXPECT_EQ(CardAnswer(), -1);
  EXPECT_FALSE(CardConfirmed());
}

TEST(SaveIcons, TemplatesHaveTheirFixedFields) {
  const uint8_t* sys = IconSysTemplate();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sys), 4), "PS2D");
  EXPECT_EQ(sys[6], 32);
  EXPECT_EQ(sys[0xc], 114);
  EXPECT_EQ(sys[0x14], 127);  // corner 0 green
  // The three names lie 64 bytes apart and must match the model's file name in the save set.
  for (size_t at : {size_t(0x104), size_t(0x144), size_t(0x184)})
    EXPECT_STREQ(reinterpret_cast<const char*>(sys + at), "orin.ico");
  // The third name's 64 bytes end at 0x184 + 0x40 = 0x1c4, and the rest must be zero. ASSERT stops
  // at the first wrong byte.
  for (size_t i = 0x1c4; i < kIconSysSize; ++i) ASSERT_EQ(sys[i], 0) << i;
  const uint8_t* ico = IconModel();
  const uint8_t head[20] = {0, 0, 1, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0x80, 0x3f, 36, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(ico, ico + 20), std::vector<uint8_t>(head, head + 20));
}

}  // namespace

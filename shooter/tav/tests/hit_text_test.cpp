// Segment queries against a small collision mesh, and the text layer's line breaking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shooter/tav/nlhit.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nltext.h"
#include "tools/tav/tav_writer.h"

namespace {

// Two unit squares facing +z: group 7 at z 0, group 9 at z 5.
std::vector<uint8_t> TwoWalls() {
  auto square = [](float z) {
    std::vector<tavw::Triangle> t;
    t.push_back({{{-1, -1, z}, {1, -1, z}, {1, 1, z}}});
    t.push_back({{{-1, -1, z}, {1, 1, z}, {-1, 1, z}}});
    return t;
  };
  return tavw::WriteMesh({{7, square(0)}, {9, square(5)}});
}

class Hits : public ::testing::Test {
 protected:
  void SetUp() override { mesh_ = TwoWalls(); }
  uint32_t Query(std::vector<float> a, std::vector<float> b) {
    return nlHitSegment(a.data(), b.data(), mesh_.data());
  }
  std::vector<uint8_t> mesh_;
};

TEST_F(Hits, SegmentTouchingTheBoxFromOutsideMissesEverything) {
  nlHitSetOption(1);
  EXPECT_EQ(Query({2, 0, -1}, {2, 0, 6}), 0u);  // along the box's x face
  EXPECT_EQ(nlHitGetDist(), kTavFloatMax);
  EXPECT_EQ(Query({3, 3, 3}, {4, 4, 4}), 0u);
  EXPECT_EQ(nlHitGetDist(), kTavFloatMax);
}

TEST_F(Hits, DirectionOfCrossingAndTheOption) {
  // From the back (z < 0) to the front of the z-0 wall: always a hit.
  nlHitSetOption(0);
  EXPECT_EQ(Query({0.2f, 0.3f, -1}, {0.2f, 0.3f, 1}), 7u);
  EXPECT_FLOAT_EQ(nlHitGetDist(), 1.0f);
  // Front to back counts only with the option set.
  EXPECT_EQ(Query({0.2f, 0.3f, 1}, {0.2f, 0.3f, -1}), 0u);
  nlHitSetOption(1);
  EXPECT_EQ(Query({0.2f, 0.3f, 1}, {0.2f, 0.3f, -1}), 7u);
  // Outside the triangles but inside the box: no hit.
  EXPECT_EQ(Query({1.5f, 0, -1}, {0.99f, 0, 1}) , 0u);
}

TEST_F(Hits, NearestToTheEndIsKeptAndTheGettersAreCrossed) {
  nlHitSetOption(1);
  // Crosses z 0 and z 5; the end b = z 6 is nearer to the z-5 wall.
  EXPECT_EQ(Query({0.5f, -0.25f, -2}, {0.5f, -0.25f, 6}), 9u);
  EXPECT_FLOAT_EQ(nlHitGetDist(), 1.0f);
  float pos[3], nrm[3];
  nlHitGetPos(pos);     // the triangle's normal
  nlHitGetNormal(nrm);  // the hit point
  EXPECT_FLOAT_EQ(pos[2], 1.0f);
  EXPECT_FLOAT_EQ(pos[0], 0.0f);
  EXPECT_FLOAT_EQ(nrm[0], 0.5f);
  EXPECT_FLOAT_EQ(nrm[1], -0.25f);
  EXPECT_FLOAT_EQ(nrm[2], 5.0f);
  // Reversed, the end is nearer to the z-0 wall.
  EXPECT_EQ(Query({0.5f, -0.25f, 6}, {0.5f, -0.25f, -2}), 7u);
  EXPECT_FLOAT_EQ(nlHitGetDist(), 4.0f);
}

// ---- line breaking ----------------------------------------------------------------------------

std::u16string U(const char* s) {
  std::u16string r;
  for (; *s; ++s) r.push_back(char16_t(uint8_t(*s)));
  return r;
}

// Where a line of `text` overflowing at `at` ends (characters kept on the line), or -1.
int BreakAt(const std::u16string& text, size_t at) {
  const uint16_t* s = reinterpret_cast<const uint16_t*>(text.c_str());
  int back = nlTextCanBreak(1, nullptr, s, s + at);
  return back < 0 ? -1 : int(at) - back;
}

TEST(LineBreaking, LatinWordsBreakOnlyAroundSpaces) {
  const std::u16string t = U("hello world");
  for (size_t at = 7; at <= 10; ++at) EXPECT_EQ(BreakAt(t, at), 6) << at;  // before "world"
  EXPECT_EQ(BreakAt(t, 6), 6);
  EXPECT_EQ(BreakAt(t, 5), 5);   // "hello" | " world": after a letter, before the space
  EXPECT_EQ(BreakAt(U("abcdef"), 3), -1);
  EXPECT_EQ(BreakAt(U("ABC\xef"), 2), -1);
}

TEST(LineBreaking, DigitsStayTogether) {
  for (size_t at = 1; at < 5; ++at) EXPECT_EQ(BreakAt(U("12345"), at), -1) << at;
  EXPECT_EQ(BreakAt(U("x 12345"), 4), 2);
  // Full-width letters and digits count as letters and digits.
  std::u16string fw = {0xFF21, 0xFF22, 0xFF11, 0xFF12};
  EXPECT_EQ(BreakAt(fw, 1), -1);
  EXPECT_EQ(BreakAt(fw, 3), 2);  // between a letter and a digit
  EXPECT_EQ(BreakAt(fw, 2), 2);
}

TEST(LineBreaking, ClosingMarksNeverStartAndOpeningMarksNeverEndALine) {
  // Kana a-i-u then the ideographic full stop: the stop takes the character before it along.
  std::u16string t = {0x3042, 0x3044, 0x3046, 0x3002};
  EXPECT_EQ(BreakAt(t, 3), 2);
  EXPECT_EQ(BreakAt(t, 2), 2);
  // An opening corner bracket never ends a line: the break moves before it.
  std::u16string q = {0x3042, 0x3044, 0x300C, 0x3046, 0x300D};
  EXPECT_EQ(BreakAt(q, 3), 2);
  // The closing bracket does not start one either, and the opening one may not end the line
  // before it: the break goes before the opening bracket.
  EXPECT_EQ(BreakAt(q, 4), 2);
  // Small kana and the prolonged-sound mark do not start a line.
  std::u16string k = {0x30AB, 0x30C3, 0x30D7, 0x30FC};
  EXPECT_EQ(BreakAt(k, 1), -1);
  EXPECT_EQ(BreakAt(k, 3), 2);
  EXPECT_EQ(BreakAt(U("(hi"), 1), -1);
}

TEST(LineBreaking, TablesAreSortedForTheBinarySearch) {
  EXPECT_TRUE(std::is_sorted(std::begin(kTavNoLineStart), std::end(kTavNoLineStart)));
  EXPECT_TRUE(std::is_sorted(std::begin(kTavNoLineEnd), std::end(kTavNoLineEnd)));
}

TEST(LineBreaking, MarkupGroupsAndEscapesCountAsOneCharacter) {
  std::u16string t = U("a^C(red)b");
  const uint16_t* s = reinterpret_cast<const uint16_t*>(t.c_str());
  EXPECT_EQ(nlTextPrevChar(1, s + 8, s), s + 1);
  EXPECT_EQ(nlTextPrevChar(1, s + 1, s), s);
  std::u16string g = {3, 0xff00, 1, 2, 3, 4, 5};
  const uint16_t* gs = reinterpret_cast<const uint16_t*>(g.c_str());
  EXPECT_EQ(nlTextPrevChar(0, gs + 6, gs), gs + 1);
}

TEST(LineBreaking, LayoutKeepsToTheBoxWidth) {
  // A font of 10-unit glyphs for the Latin letters and the space.
  std::vector<TavGlyph> glyphs;
  for (uint16_t c = ' '; c <= 'z'; ++c) glyphs.push_back(TavGlyph{c, 0, 0, 8, 8, 0, 0, 10, {}, c});
  TavFont font{glyphs.data(), uint32_t(glyphs.size()), 0, 0, 0};
  TavTextBox box{};
  box.font = &font;
  box.scaleX = box.scaleY = 1;
  box.width = 75;  // seven glyphs
  box.fallback = ' ';
  std::u16string t = U("tiny words wrap");
  const uint16_t* s = reinterpret_cast<const uint16_t*>(t.c_str());
  float w;
  const uint16_t* e = nlTextLayoutLine(&box, s, &w);
  EXPECT_EQ(e - s, 5);  // "tiny " then "words" would not fit
  EXPECT_FLOAT_EQ(w, 50);
  const uint16_t* e2 = nlTextLayoutLine(&box, e, &w);
  EXPECT_EQ(e2 - e, 6);  // "words "
  // A word longer than the box is cut where it overflows.
  std::u16string l = U("abcdefghij");
  const uint16_t* ls = reinterpret_cast<const uint16_t*>(l.c_str());
  EXPECT_EQ(nlTextLayoutLine(&box, ls, &w) - ls, 7);
}

}  // namespace

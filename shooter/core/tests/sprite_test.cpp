// Screen sprites, the bitmap font, the fade cover and hierarchy drawing on the machine: image
// files made by the image writer are uploaded with UploadImage, drawn through the render
// library, and read back as pixels from the frame buffer in GS memory.
//
// The test machine's frame is 640 x 224 (one field): a sprite at screen (x, y) of the 640 x 448
// space lands on frame pixel (x, y / 2).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gs/regs.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/tests/coded_font.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/data/image_tables.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"
#include "tools/motion/hierarchy_writer.h"

namespace {

constexpr uint32_t kBackground = 0x80000080;  // clear colour: red 0x80

class Sprites : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(TextureRecord, 0, sizeof TextureRecord);
    TextDepthMode = 0;
    Fade = FadeState{};
    FrameRate = 60;
  }
  void Upload(const TavTexEntry* table, const std::vector<tavw::Image>& pictures,
              uint32_t gsBase = tavtest::kTexBase) {
    void* pack = Place(imagefile::Write(table, pictures));
    UploadImage(gsBase, pack, table);
  }
  // The frame pixel under screen point (x, y), colour bits only.
  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)) & 0xffffff; }

  static SpriteRecord Sprite(int id, float x, float y, float alpha, int blend) {
    SpriteRecord s{};
    s.textureId = id;
    s.x = x;
    s.y = y;
    s.scaleX = s.scaleY = 1;
    s.uRight = s.vBottom = 1;
    s.alpha = alpha;
    s.blend = blend;
    s.drawFlags = 5;
    return s;
  }
};

// ---- texture records and sprites ------------------------------------------------------------

TEST_F(Sprites, UploadBindsEveryRowAndStoresPicturesBottomRowFirst) {
  std::vector<tavw::Image> pics = imagefile::FontPictures();
  pics[0].pixels[0] = 0xff0000f8;  // a red texel at the top-left corner of texture 10
  Upload(FontImageTable, pics);
  const uint32_t base = tavtest::kTexBase / 256;
  struct Expect {
    int id;
    uint32_t tbp;
  } expect[] = {{10, base}, {11, base + 0x200}};
  for (const Expect& e : expect) {
    const uint64_t t = TextureRecord[e.id].tex0;
    EXPECT_EQ(gs::Bits(t, 0, 14), e.tbp) << e.id;
    EXPECT_EQ(gs::Bits(t, 14, 6), 4u) << e.id;   // buffer width
    EXPECT_EQ(gs::Bits(t, 20, 6), 2u) << e.id;   // 16-bit
    EXPECT_EQ(gs::Bits(t, 26, 4), 8u) << e.id;   // 256 wide
    EXPECT_EQ(gs::Bits(t, 30, 4), 8u) << e.id;   // 256 high
    EXPECT_EQ(gs::Bits(t, 34, 1), 1u) << e.id;   // TCC
    EXPECT_EQ(TextureRecord[e.id].texFlags & kTavSprTexUpload, 0u);
  }
  // Ids the table does not name stay empty.
  EXPECT_EQ(TextureRecord[12].tex0, 0u);
  EXPECT_EQ(TextureRecord[9].tex0, 0u);
  // The picture's top row is the last row in GS memory.
  auto& mem = Gs().memory();
  EXPECT_EQ(mem.ReadPixel(gs::kPSMCT16, base, 4, 0, 255), 0x801fu);
  EXPECT_EQ(mem.ReadPixel(gs::kPSMCT16, base, 4, 0, 0), 0u);
  // The second texture starts at its own block offset.
  EXPECT_NE(mem.ReadPixel(gs::kPSMCT16, base + 0x200, 4, 8, 255 - 8), 0u);
}

// Which sprites nlMdlPut defers to the sorted list, and that both kinds reach the screen.
TEST_F(Sprites, OpaqueSpritesDrawAtOnceTranslucentOnesAreSorted) {
  Upload(FadeImageTable, imagefile::FadePictures());  // 32-bit: 17 white, 18 black
  Upload(TestImageTable, imagefile::TestPictures(), tavtest::kTexBase + 0x4000);  // 16-bit
  struct Case {
    int id;
    float alpha;
    int blend;
    bool sorted;
  } cases[] = {
      {17, 1.0f, 0, false},   // opaque blend mode and full alpha
      {17, 1.0f, 4, false},
      {17, 1.0f, -1, true},   // the texture decides: a 32-bit texture carries alpha
      {0, 1.0f, -1, false},   // a 16-bit one does not
      {17, 0.99f, 0, true},   // any alpha below 1
      {0, 1.0f, 2, true},     // the translucent mode
  };
  for (const Case& c : cases) {
    BeginFrame(kBackground);
    SpriteRecord s = Sprite(c.id, 200, 200, c.alpha, c.blend);
    DrawSprite(&s);
    EXPECT_EQ(g_tavPut.count, c.sorted ? 1u : 0u) << c.id << " " << c.alpha << " " << c.blend;
    EndFrame();
    EXPECT_NE(At(208, 208), kBackground & 0xffffff) << c.id << " " << c.alpha << " " << c.blend;
    EXPECT_EQ(At(280, 208), kBackground & 0xffffff);  // the 64-unit tile ends at 263
  }
  // The record's texture words come from the id's texture record, whatever the caller left.
  SpriteRecord s = Sprite(18, 300, 300, 1, 0);
  s.tex0 = TextureRecord[17].tex0;
  BeginFrame(kBackground);
  DrawSprite(&s);
  EndFrame();
  EXPECT_EQ(s.tex0, TextureRecord[18].tex0);
  EXPECT_EQ(At(308, 308), 0u);
}

TEST_F(Sprites, SpritesOfOneDepthAreDrawnInPutOrder) {
  Upload(FadeImageTable, imagefile::FadePictures());
  for (int first : {17, 18}) {
    const int second = first == 17 ? 18 : 17;
    BeginFrame(kBackground);
    SpriteRecord a = Sprite(first, 100, 100, 1, 2), b = Sprite(second, 104, 100, 1, 2);
    a.depth = b.depth = 50;
    // Depth test greater-or-equal, so that the later one is not held back by the earlier one's
    // depth.
    a.drawFlags = b.drawFlags = 5 | 2u << kTavSprZTestShift;
    DrawSprite(&a);
    DrawSprite(&b);
    EndFrame();
    EXPECT_EQ(At(102, 108), first == 17 ? 0xffffffu : 0u);
    EXPECT_EQ(At(110, 108), second == 17 ? 0xffffffu : 0u) << "the later one is on top";
  }
}

TEST_F(Sprites, DrawSpriteNowIsNeverDeferredAndKeepsTheMatrixStack) {
  Upload(FadeImageTable, imagefile::FadePictures());
  const int16_t depth = g_tavMatStacks[0].depth;
  BeginFrame(kBackground);
  SpriteRecord s = Sprite(17, 40, 40, 0.5f, 2);
  DrawSpriteNow(&s);
  EXPECT_EQ(g_tavPut.count, 0u);
  EXPECT_EQ(g_tavMatStacks[0].depth, depth);
  EndFrame();
  // Half of white over red 0x80.
  const uint32_t p = At(48, 48);
  EXPECT_NEAR(int(p & 0xff), 0xbf, 1);
  EXPECT_NEAR(int((p >> 8) & 0xff), 0x7f, 1);
}

// ---- the bitmap font ------------------------------------------------------------------------

using codedfont::CellOf;
using codedfont::CodedFont;
using codedfont::Decode;
using codedfont::Texel;

class Font : public Sprites {
 protected:
  void SetUp() override {
    Sprites::SetUp();
    Upload(FontImageTable, CodedFont());
  }
  static TextStyle Style(float x, float y, int row) {
    TextStyle s{};
    s.x = x;
    s.y = y;
    s.colourRow = uint8_t(row);
    s.alpha = 1;
    s.scaleX = s.scaleY = 1;
    return s;
  }
  // The texel read at the middle of glyph slot k of a line drawn from (x, y).
  Texel Glyph(float x, float y, int k) { return Decode(At(x + 16.0f * float(k) + 8, y + 8)); }
};

TEST_F(Font, GlyphsFollowEachOtherAndUnknownCharactersAreSkipped) {
  TextStyle style = Style(100, 100, 2);
  BeginFrame(kBackground);
  DrawText("a%1b", &style);
  EndFrame();
  // "a" and "b" are icons in the cells of "7" and ".".
  EXPECT_EQ(Glyph(100, 100, 0), (Texel{10, 2, CellOf('7')}));
  EXPECT_EQ(Glyph(100, 100, 1), (Texel{10, 2, CellOf('1')}));
  EXPECT_EQ(Glyph(100, 100, 2), (Texel{10, 2, CellOf('.')}));
  EXPECT_EQ(At(100 + 48 + 8, 108), kBackground & 0xffffff);
  // The glyph's edges: 16 x 16 screen units from the style's position.
  EXPECT_EQ(At(99, 108), kBackground & 0xffffff);
  EXPECT_NE(At(100, 108), kBackground & 0xffffff);
  EXPECT_NE(At(147, 108), kBackground & 0xffffff);
  EXPECT_EQ(At(100, 98), kBackground & 0xffffff);
  EXPECT_NE(At(100, 114), kBackground & 0xffffff);
  EXPECT_EQ(At(100, 117), kBackground & 0xffffff);
}

TEST_F(Font, ColourRowsPickTextureAndBand) {
  const struct {
    int row, texture, band;
  } cases[] = {{0, 10, 0}, {3, 10, 3}, {4, 11, 0}, {5, 11, 1}, {7, 11, 3}};
  for (const auto& c : cases) {
    TextStyle style = Style(40, 200, c.row);
    BeginFrame(kBackground);
    DrawText("Z", &style);
    EndFrame();
    EXPECT_EQ(Glyph(40, 200, 0), (Texel{c.texture, c.band, CellOf('Z')})) << "row " << c.row;
  }
}

TEST_F(Font, LifeIconSwitchesToRowSevenForTheRestAndForTheCaller) {
  TextStyle style = Style(60, 60, 2);
  BeginFrame(kBackground);
  DrawText("AoA", &style);
  EndFrame();
  EXPECT_EQ(style.colourRow, 7);
  EXPECT_EQ(Glyph(60, 60, 0), (Texel{10, 2, CellOf('A')}));
  EXPECT_EQ(Glyph(60, 60, 1), (Texel{11, 3, CellOf('J')}));  // "o" lives in the cell of "J"
  EXPECT_EQ(Glyph(60, 60, 2), (Texel{11, 3, CellOf('A')}));
}

TEST_F(Font, ScaleWidensGlyphsAndTheAdvance) {
  TextStyle style = Style(100, 100, 0);
  style.scaleX = 2;
  BeginFrame(kBackground);
  DrawText("12", &style);
  EndFrame();
  EXPECT_EQ(Decode(At(100 + 16, 108)), (Texel{10, 0, CellOf('1')}));
  EXPECT_EQ(Decode(At(100 + 32 + 16, 108)), (Texel{10, 0, CellOf('2')}));
  EXPECT_NE(At(163, 108), kBackground & 0xffffff);
  EXPECT_EQ(At(164, 108), kBackground & 0xffffff);
}

TEST_F(Font, NumbersAreEightCharactersWithLeadingSpaces) {
  const struct {
    int value;
    const char* shown;
  } cases[] = {{0, "       0"}, {1200, "    1200"}, {12345678, "12345678"}, {100, "     100"}};
  for (const auto& c : cases) {
    TextStyle style = Style(200, 300, 1);
    BeginFrame(kBackground);
    DrawNumber(c.value, &style);
    EndFrame();
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(Glyph(200, 300, k), (Texel{10, 1, CellOf(c.shown[k])})) << c.value << " slot " << k;
  }
}

TEST_F(Font, DepthModeDecidesWhatTextIsDrawnBehind) {
  // An opaque sprite at distance 1000 covers text at 2000 (mode 1), not text at 0.1 (mode 0).
  Upload(FadeImageTable, imagefile::FadePictures(), tavtest::kTexBase + 0x40000);
  for (int mode : {0, 1, 2}) {
    TextDepthMode = mode;
    TextStyle style = Style(300, 100, 0);
    BeginFrame(kBackground);
    SpriteRecord cover = Sprite(18, 296, 96, 1, 0);
    cover.depth = 1000;
    cover.scaleX = cover.scaleY = 2;
    DrawSprite(&cover);
    DrawText("8", &style);
    EndFrame();
    if (mode == 1) EXPECT_EQ(At(308, 108), 0u) << "mode " << mode;
    else EXPECT_EQ(Decode(At(308, 108)), (Texel{10, 0, CellOf('8')})) << "mode " << mode;
  }
}

// ---- the fade cover -------------------------------------------------------------------------

TEST_F(Sprites, FadeCoverOverTheWholeScreen) {
  Upload(FadeImageTable, imagefile::FadePictures());
  // Halfway through a one-second fade to black: half of red 0x80.
  FadeStart(0, 1, 1);
  for (int i = 0; i < 30; ++i) FadeStep();
  BeginFrame(kBackground);
  FadeDraw();
  EXPECT_EQ(g_tavPut.count, 1u);
  EndFrame();
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {639.0f, 447.0f}, {320.0f, 224.0f}})
    EXPECT_NEAR(int(At(x, y) & 0xff), 0x40, 1) << x << "," << y;
  // Finished: the screen stays covered.
  while (FadeStep()) {}
  BeginFrame(kBackground);
  FadeDraw();
  EndFrame();
  EXPECT_NEAR(int(At(320, 224) & 0xff), 0, 1);  // the summed steps come within a rounding of 1
  EXPECT_EQ(At(320, 224) & 0xffff00, 0u);
  // Colour select 1 fades from white.
  FadeStart(1, 0, 1);
  BeginFrame(kBackground);
  FadeDraw();
  EndFrame();
  EXPECT_EQ(At(320, 224), 0xffffffu);
  // After a reset nothing is drawn.
  FadeReset();
  BeginFrame(kBackground);
  FadeDraw();
  EXPECT_EQ(g_tavPut.count, 0u);
  EndFrame();
  EXPECT_EQ(At(320, 224), kBackground & 0xffffff);
}

// ---- hierarchies ----------------------------------------------------------------------------

// Three nodes (a root, its child and the child's sibling), each a small square facing the
// camera; the child's square is textured with row 1 of the fade table (black).
class Hierarchy : public Sprites {
 protected:
  void SetUp() override {
    Sprites::SetUp();
    void* pack = Place(imagefile::WriteFadeFile());
    UploadImage(tavtest::kTexBase, pack, FadeImageTable);
    const uint8_t colours[3][3] = {{0x80, 0x80, 0x00}, {0x80, 0x80, 0x80}, {0x00, 0x80, 0x00}};
    std::vector<uint8_t> models;
    std::vector<hierarchyfile::Node> nodes(3);
    for (int i = 0; i < 3; ++i) {
      tavw::Object o;
      o.centre[2] = -40;
      o.radius = 3;
      tavw::Material m;
      m.textureIndex = i == 1 ? 1 : -1;
      const uint32_t prim = gs::kTriangleStrip | (i == 1 ? 1u << 4 : 0u);
      m.blocks.push_back(
          tavtest::Quad(1, -40, colours[i][0], colours[i][1], colours[i][2], 0x80, prim));
      o.materials.push_back(m);
      std::vector<uint8_t> bytes = tavw::WriteObject(o);
      nodes[size_t(i)].modelOffset = uint32_t(models.size());
      models.insert(models.end(), bytes.begin(), bytes.end());
    }
    nodes[0].child = 1;
    nodes[1].sibling = 2;
    modelBlock_ = Place(models);
    const std::vector<uint8_t> tree = hierarchyfile::Write(nodes);
    root_ = static_cast<HierarchyNode*>(Place(tree));
    RelocateHierarchy(root_, root_, uint32_t(tree.size()), modelBlock_, uint32_t(models.size()),
                      "H_FADE.BIN");
    PrepareHierarchy(root_, tavtest::kTexBase, FadeImageTable);
    // Poses: the root in the middle, the child to its left, the sibling to its right.
    const float xs[3] = {0, -3, 3};
    for (int i = 0; i < 3; ++i) {
      node(i)->world = nlMatIdentityValue();
      node(i)->world.m[3][0] = xs[i];
    }
  }
  HierarchyNode* node(int i) { return root_ + i; }
  // The colours met along the screen's middle row, left to right, each once.
  std::vector<uint32_t> Row() {
    std::vector<uint32_t> seen;
    for (int x = 0; x < 640; ++x) {
      const uint32_t p = Pixel(0, x, 112) & 0xffffff;
      if (p != (kBackground & 0xffffff) && (seen.empty() || seen.back() != p)) seen.push_back(p);
    }
    return seen;
  }
  void* modelBlock_ = nullptr;
  HierarchyNode* root_ = nullptr;
};

TEST_F(Hierarchy, PreparedEveryNodeWithTheTable) {
  for (int i = 0; i < 3; ++i) {
    const uint32_t obj = node(i)->model.addr();
    EXPECT_NE(ee::Load<uint32_t>(obj + kTavObjFlags) & kTavObjFlagPrepared, 0u) << i;
  }
  // The child's material took row 1 of the table at the GS address.
  uint32_t obj = node(1)->model.addr();
  uint32_t mat = obj + kTavObjTags + 16 * ee::Load<uint32_t>(obj + kTavObjTagCount) + kTavObjHeadBytes;
  uint64_t tex0 = ee::Load<uint64_t>(mat + kTavMatTex0);
  EXPECT_EQ(gs::Bits(tex0, 0, 14), tavtest::kTexBase / 256 + FadeImageTable[1].blockOffset);
  EXPECT_EQ(gs::Bits(tex0, 20, 6), 0u);
}

TEST_F(Hierarchy, DrawnFromTheWorldMatricesOfTheLastPose) {
  BeginFrame(kBackground);
  DrawHierarchy(root_);
  EndFrame();
  EXPECT_EQ(Row(), (std::vector<uint32_t>{0x000000, 0x008080, 0x008000}));
  // A node whose draw word is 0 is left out; its sibling still draws. The tree can be drawn
  // again from the same pose.
  node(1)->draw = 0;
  BeginFrame(kBackground);
  DrawHierarchy(root_);
  EndFrame();
  EXPECT_EQ(Row(), (std::vector<uint32_t>{0x008080, 0x008000}));
  // Moving a node's matrix moves its square.
  node(2)->world.m[3][0] = -6;  // now left of the root
  BeginFrame(kBackground);
  DrawHierarchy(root_);
  EndFrame();
  EXPECT_EQ(Row(), (std::vector<uint32_t>{0x008000, 0x008080}));
}

}  // namespace

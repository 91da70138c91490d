// Text boxes drawn glyph by glyph, the sprite binder over a texture table, and the afterimage
// pass's register set-up and picture.
#include <gtest/gtest.h>

#include "platform/gs/regs.h"
#include "shooter/tav/nlsprite.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nltext.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace tavtest {
namespace {

class TextAndBlur : public Scene {};

TEST_F(TextAndBlur, BinderFillsRecordsByTheRowIndexAndSkipsPaletteRows) {
  tavw::Image a;
  a.format = 20;
  a.log2Width = 4;
  a.log2Height = 4;
  a.pixels.assign(256, 1);
  a.palette.assign(16, 0x80ffffffu);
  a.paletteFormat = 0;
  tavw::Image b;
  b.format = 2;
  b.log2Width = 5;
  b.log2Height = 3;
  b.pixels.assign(256, 0x80ffffffu);
  tavw::Pack pk = tavw::WritePack({a, b});
  ASSERT_EQ(pk.rows.size(), 4u);
  pk.rows[0].recordIndex = 2;  // the binder's index column
  pk.rows[2].recordIndex = 0;
  std::vector<TavSprite> recs(3);
  nlMdlBindTextures(recs.data(), kTexBase, pk.rows.data(), nullptr, nullptr);
  const uint64_t t2 = recs[2].tex0, t0 = recs[0].tex0;
  EXPECT_EQ(gs::Bits(t2, 0, 14), kTexBase / 256 + pk.rows[0].blockOffset);
  EXPECT_EQ(gs::Bits(t2, 20, 6), 20u);
  EXPECT_EQ(gs::Bits(t2, 37, 14), kTexBase / 256 + pk.rows[1].blockOffset);
  EXPECT_EQ(gs::Bits(t2, 34, 1), 1u);
  EXPECT_EQ(gs::Bits(t2, 61, 3), 1u);
  EXPECT_EQ(recs[2].texFlags & kTavSprTexPalette, kTavSprTexPalette);
  EXPECT_EQ(gs::Bits(t0, 20, 6), 2u);
  EXPECT_EQ(gs::Bits(t0, 26, 4), 5u);
  EXPECT_EQ(gs::Bits(t0, 30, 4), 3u);
  EXPECT_EQ(recs[1].tex0, 0u);  // the palette row filled nothing
}

TEST_F(TextAndBlur, TextBoxDrawsOneSpritePerGlyph) {
  // A 16 x 16 font texture: glyph 'A' is a solid block at (0, 0), 'B' the right half clear.
  tavw::Image im;
  im.format = 0;
  im.log2Width = 4;
  im.log2Height = 4;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) im.pixels.push_back(x < 8 ? 0x80ffffffu : 0x00000000u);
  tavw::Pack pk = tavw::WritePack({im}, 0);
  void* pack = Place(pk.file);
  nlTexRelocate(kTexBase, pack, pk.rows.data());
  SendPack(pack);
  TavSprite bound{};
  nlMdlBindTexture(&bound, kTexBase, &pk.rows[0], -1, 0);
  const TavGlyph glyphs[] = {{' ', 0, 0, 0, 0, 0, 0, 8, {}, ' '},
                             {'A', 0, 0, 8, 16, 0, 0, 10, {}, 'A'},
                             {'B', 4, 0, 8, 16, 0, 0, 10, {}, 'B'}};
  TavFont font{glyphs, 3, bound.tex0, 0, 0};
  const std::u16string text = u"AB AA";
  TavTextBox box{};
  box.colour[0] = 1;
  box.colour[1] = 0.5f;
  box.colour[2] = 0;
  box.font = &font;
  box.x = 100;
  box.y = 100;
  box.scaleX = box.scaleY = 1;
  box.width = 35;  // "AB " fits, "AA" goes to the next line
  box.fallback = ' ';
  box.text = reinterpret_cast<const uint16_t*>(text.c_str());
  BeginFrame();
  nlTextDraw(&box);
  EndFrame();
  // Line 1 at y 100 (field line 50): 'A' solid over x 100-107, 'B' only its left half
  // (texels 4-7) over x 110-113.
  const uint32_t lit = Pixel(0, 103, 54);
  EXPECT_EQ(lit & 0xffffff, 0x007fffu) << std::hex << lit;
  EXPECT_EQ(Pixel(0, 111, 54) & 0xffffff, 0x007fffu);
  EXPECT_EQ(Pixel(0, 116, 54), 0x80000000u);
  // Line 2 at y 116 (field line 58).
  EXPECT_EQ(Pixel(0, 103, 62) & 0xffffff, 0x007fffu);
  EXPECT_EQ(Pixel(0, 113, 62) & 0xffffff, 0x007fffu);
  EXPECT_EQ(Pixel(0, 123, 54), 0x80000000u);
  // Mode 2 draws only while the frame word is set; a flush clears it.
  box.mode = 2;
  box.x = 300;
  nlTextFrameSet();
  BeginFrame();
  EndFrame();  // the flush resets the word
  BeginFrame();
  nlTextDraw(&box);
  EndFrame();
  EXPECT_EQ(Pixel(0, 303, 54), 0x80000000u);
}

TEST_F(TextAndBlur, SendRegsUsesTheRecordOffsetsAndTheContext) {
  alignas(16) uint8_t rec[0xb0] = {};
  auto put = [&](uint32_t off, uint64_t v) { std::memcpy(rec + off, &v, 8); };
  put(0x60, gs::MakeTex0(0x2000, 4, 0, 8, 8, 1, 0));
  put(0x68, 0x60);
  put(0x70, 0x44 | uint64_t(0x30) << 32);
  put(0x80, gs::MakeTest(1, 7, 0, 0, 0, 0, 1, 2));
  put(0xa0, 5);
  nlDmaStartMFifo();
  nlBlurSendRegs(1, rec);
  nlBlurSendRegs(0, rec);
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(Gs().regs().ctx[1].tex0, gs::MakeTex0(0x2000, 4, 0, 8, 8, 1, 0));
  EXPECT_EQ(Gs().regs().ctx[1].alpha, 0x44 | uint64_t(0x30) << 32);
  EXPECT_EQ(Gs().regs().ctx[0].clamp, 5u);
  EXPECT_EQ(Gs().regs().ctx[0].test, gs::MakeTest(1, 7, 0, 0, 0, 0, 1, 2));
}

}  // namespace
}  // namespace tavtest

namespace tavtest {
namespace {

TEST_F(TextAndBlur, AfterimageLaysThePreviousFrameOverTheCurrentOne) {
  // Frame 0: a red block on the left.
  BeginFrame();
  TavStripVertex v[4] = {{0x800000ff, 0, 0, 10, 0, 0},
                         {0x800000ff, 320, 0, 10, 0, 0},
                         {0x800000ff, 0, 224, 10, 0, 0},
                         {0x800000ff, 320, 224, 10, 0, 0}};
  TavStrip strip{uint32_t(gs::kTriangleStrip), 4, v};
  nlDrawStrip(&strip);
  EndFrame();
  const uint64_t fb0 = nlEnvGetFrame(nlSysGetFrame());
  nlSysCountFrame();
  nlSysFlip();
  const uint64_t fb1 = nlEnvGetFrame(nlSysGetFrame());
  ASSERT_NE(gs::Bits(fb0, 0, 9), gs::Bits(fb1, 0, 9));
  // Frame 1: cleared blue, then the afterimage at the default alpha 0x60.
  nlBlurInit();
  EXPECT_EQ(g_tavBlur.alpha, 0x60u);
  BeginFrame(0x80ff0000);
  nlBlurDraw();
  EndFrame();
  const int fb = gs::Bits(fb1, 0, 9) == 0 ? 0 : 1;
  // (Cs - Cd) x FIX + Cd with FIX 0x60 (0.75): three quarters of the previous frame (red on
  // the left, black on the right) over the blue.
  const uint32_t left = Pixel(fb, 100, 100), right = Pixel(fb, 500, 100);
  EXPECT_EQ(left & 0xff, 0xbfu) << std::hex << left;
  EXPECT_EQ((left >> 16) & 0xff, 0x3fu) << std::hex << left;
  EXPECT_EQ(right & 0xffffff, 0x3f0000u) << std::hex << right;
  nlBlurSetAlpha(0x1ff);
  EXPECT_EQ(g_tavBlur.alpha, 0xffu);
}

}  // namespace
}  // namespace tavtest

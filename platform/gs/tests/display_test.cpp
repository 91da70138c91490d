/*
 * Checks what ReadDisplay composes from the two display circuits, and that images survive a PNG
 * round trip. Each display test makes its own Gs, puts pixels straight into its memory, sets
 * PMODE, DISPFB, DISPLAY and sometimes BGCOLOR or SMODE2, and then reads the picture; registers
 * keep their values between reads, so later steps change only what they test. Colours are 32-bit
 * words with red in the lowest byte and alpha in the highest.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"

namespace gs {
namespace {

// Fills a w x h PSMCT32 buffer at frame page `fbp` with one colour.
void Fill(Gs& gs, uint32_t fbp, uint32_t w, uint32_t h, uint32_t rgba) {
  // WritePixel takes its base in blocks, 32 to a frame page, and its buffer width in units of 64
  // pixels, rounded up: 640 gives 703 / 64 = 10.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      gs.memory().WritePixel(kPSMCT32, fbp * 32, (w + 63) / 64, x, y, rgba);
}

// Widths are in clocks less one and MAGH is the clocks per pixel less one: (2559 + 1) / (3 + 1) =
// 640 pixels, by 223 + 1 = 224 lines.
constexpr uint64_t kDisplay640x224 = MakeDisplay(636, 25, 3, 0, 2559, 223);

TEST(Display, CircuitTwoAlone) {
  Gs gs;
  Fill(gs, 0, 640, 224, 0x80102030);
  // The far corner differs from the fill, so a wrong size or stride shows.
  gs.memory().WritePixel(kPSMCT32, 0, 10, 639, 223, 0x80ffffff);
  gs.WritePrivileged(kPMODE, MakePmode(false, true, 1, 0, 0, 0));
  gs.WritePrivileged(kDISPFB2, MakeDispfb(0, 10, kPSMCT32, 0, 0));
  gs.WritePrivileged(kDISPLAY2, kDisplay640x224);
  Image img;
  ReadDisplay(gs, img);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 224);
  // The stored alpha 0x80 does not reach the picture, whose alpha is 0xff.
  EXPECT_EQ(img.Pixel(0, 0), 0xff102030u);
  EXPECT_EQ(img.Pixel(639, 223), 0xffffffffu);
  // Switched off, the screen shows the background colour.
  gs.WritePrivileged(kPMODE, MakePmode(false, false, 1, 0, 0, 0));
  gs.WritePrivileged(kBGCOLOR, 0x0000ff);
  ReadDisplay(gs, img);
  EXPECT_EQ(img.Pixel(100, 100), 0xff0000ffu);
}

TEST(Display, BothCircuitsBlendAndBackground) {
  Gs gs;
  Fill(gs, 0, 640, 224, 0x800000ff);   // circuit 1: red
  // A 640 x 224 buffer takes 10 x 7 pages of 64 x 32 pixels, so page 70 is the first one free
  // after circuit 1's.
  Fill(gs, 70, 640, 224, 0x80ff0000);  // circuit 2: blue
  gs.WritePrivileged(kDISPFB1, MakeDispfb(0, 10, kPSMCT32, 0, 0));
  gs.WritePrivileged(kDISPFB2, MakeDispfb(70, 10, kPSMCT32, 0, 0));
  gs.WritePrivileged(kDISPLAY1, kDisplay640x224);
  gs.WritePrivileged(kDISPLAY2, kDisplay640x224);
  gs.WritePrivileged(kBGCOLOR, 0x00ff00);
  Image img;
  const struct { uint64_t pmode; uint32_t expected; } cases[] = {
      {MakePmode(true, true, 0, 0, 0, 0xff), 0xff0000ffu},   // ALP 1.0: circuit 1
      {MakePmode(true, true, 0, 0, 0, 0), 0xffff0000u},      // ALP 0: circuit 2
      {MakePmode(true, true, 0, 0, 0, 0x66), 0xff990066u},   // 0x66 / 255 of red over blue
      {MakePmode(true, true, 0, 0, 1, 0x66), 0xff009966u},   // SLBG: over the background
      {MakePmode(true, true, 1, 0, 0, 0), 0xff0000ffu},      // MMOD: pixel alpha 0x80 is 1.0
  };
  for (auto c : cases) {
    gs.WritePrivileged(kPMODE, c.pmode);
    ReadDisplay(gs, img);
    EXPECT_EQ(img.Pixel(320, 100), c.expected) << std::hex << c.pmode;
  }
  // Circuit 2 placed 64 pixels (256 clocks) to the right: the left part shows circuit 1 over the
  // background.
  gs.WritePrivileged(kDISPLAY2, MakeDisplay(636 + 256, 25, 3, 0, 2559, 223));
  gs.WritePrivileged(kPMODE, MakePmode(true, true, 0, 0, 0, 0));
  ReadDisplay(gs, img);
  // With ALP 0 circuit 1 adds nothing, so green background shows where circuit 2 is absent.
  EXPECT_EQ(img.Pixel(10, 10), 0xff00ff00u);
  EXPECT_EQ(img.Pixel(70, 10), 0xffff0000u);
}

TEST(Display, FrameModeDoublesLinesAndFieldModeShowsBoth) {
  Gs gs;
  // Each row holds its own number in the low 16 bits, so a pixel read back names its buffer row.
  for (uint32_t y = 0; y < 448; ++y)
    for (uint32_t x = 0; x < 4; ++x) gs.memory().WritePixel(kPSMCT32, 0, 10, x, y, 0x80000000u | y);
  gs.WritePrivileged(kPMODE, MakePmode(false, true, 1, 0, 0, 0));
  gs.WritePrivileged(kDISPFB2, MakeDispfb(0, 10, kPSMCT32, 0, 0));
  gs.WritePrivileged(kDISPLAY2, MakeDisplay(636, 50, 3, 0, 2559, 447));
  Image img;
  gs.WritePrivileged(kSMODE2, 3);  // interlaced frame mode: 224 buffer rows, each twice
  ReadDisplay(gs, img);
  ASSERT_EQ(img.height, 448);
  EXPECT_EQ(img.Pixel(0, 0) & 0xffff, 0u);
  EXPECT_EQ(img.Pixel(0, 1) & 0xffff, 0u);
  EXPECT_EQ(img.Pixel(0, 201) & 0xffff, 100u);
  gs.WritePrivileged(kSMODE2, 1);  // interlaced field mode: every buffer row
  ReadDisplay(gs, img);
  EXPECT_EQ(img.Pixel(0, 201) & 0xffff, 201u);
}

TEST(Display, SixteenBitBufferAndOffsets) {
  Gs gs;
  gs.memory().WritePixel(kPSMCT16, 0, 10, 5, 7, 31 | 0x8000);
  gs.WritePrivileged(kPMODE, MakePmode(true, false, 0, 0, 0, 0xff));
  gs.WritePrivileged(kDISPFB1, MakeDispfb(0, 10, kPSMCT16, 5, 7));  // DBX, DBY
  gs.WritePrivileged(kDISPLAY1, kDisplay640x224);
  Image img;
  ReadDisplay(gs, img);
  // Five-bit red 31 widens by a shift, 31 x 8 = 0xf8, not to 0xff.
  EXPECT_EQ(img.Pixel(0, 0), 0xff0000f8u);
}

TEST(Display, PngRoundTripAndHash) {
  Image img;
  img.width = 5;
  img.height = 3;
  for (int i = 0; i < 15; ++i) {
    img.rgba.push_back(uint8_t(i * 17));
    img.rgba.push_back(uint8_t(255 - i));
    img.rgba.push_back(uint8_t(i * 3));
    img.rgba.push_back(255);
  }
  std::string path = ::testing::TempDir() + "gs_roundtrip.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, img, &error)) << error;
  Image back;
  ASSERT_TRUE(ReadPng(path, back, &error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_EQ(HashImage(back), HashImage(img));
  // Byte 7 is the second pixel's alpha, so the hash must cover alpha too.
  back.rgba[7] ^= 1;
  EXPECT_NE(HashImage(back), HashImage(img));
  std::remove(path.c_str());
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", img, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadPng("/nonexistent-dir/x.png", back, &error));
}

}  // namespace
}  // namespace gs

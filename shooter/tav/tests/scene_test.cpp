// The test scene's picture, checked at chosen pixels of the displayed frame.
#include <gtest/gtest.h>

#include "host/tav_scene.h"
#include "platform/gs/display.h"
#include "shooter/tav/tests/fixture.h"

namespace tavtest {
namespace {

struct Rgb {
  int r, g, b;
};
Rgb At(const gs::Image& im, int x, int y) {
  uint32_t p = im.Pixel(x, y);
  return Rgb{int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff)};
}
bool Yellow(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b < 160; }

class TestScene : public Machine {};

TEST_F(TestScene, PictureShowsEveryPart) {
  tavscene::SetUp();
  tavscene::DrawFrame();
  gs::Image im;
  gs::ReadDisplay(Gs(), im);
  ASSERT_EQ(im.width, 640);
  ASSERT_EQ(im.height, 448);

  // The cleared background: dark, bluish.
  Rgb bg = At(im, 600, 20);
  EXPECT_LT(bg.r, 32);
  EXPECT_GT(bg.b, bg.r);

  // The debug text in yellow from (16, 32), and nothing below its line.
  int text = 0, below = 0;
  for (int y = 30; y < 50; ++y)
    for (int x = 16; x < 144; ++x) text += Yellow(At(im, x, y));
  for (int y = 52; y < 70; ++y)
    for (int x = 16; x < 144; ++x) below += Yellow(At(im, x, y));
  EXPECT_GT(text, 200);
  EXPECT_EQ(below, 0);

  // The lit, textured cube in the middle: orange and blue squares, both darker on the shaded
  // left face than on the front.
  Rgb front = At(im, 320, 200);
  EXPECT_GT(front.r + front.g + front.b, 150);
  int orange = 0, blue = 0;
  for (int x = 300; x < 420; x += 3) {
    Rgb c = At(im, x, 180);
    orange += c.r > c.b + 60;
    blue += c.b > c.r + 20;
  }
  EXPECT_GT(orange, 5);
  EXPECT_GT(blue, 5);

  // The translucent red square: over the background it is a darkened red, over the cube a mix.
  Rgb sq = At(im, 460, 330);
  EXPECT_GT(sq.r, 90);
  EXPECT_LT(sq.g, 40);
  EXPECT_LT(sq.r, 0xc0);  // blended, not the square's own red
  Rgb mix = At(im, 400, 300);
  EXPECT_GT(mix.r, 110);
  EXPECT_GT(mix.b, 60);

  // The opaque sprite at the lower left shows the texture's colours exactly.
  Rgb sp = At(im, 40, 370);
  bool checker = (sp.r == 255 && sp.g == 128 && sp.b == 32) ||
                 (sp.r == 160 && sp.g == 208 && sp.b == 255);
  EXPECT_TRUE(checker) << sp.r << " " << sp.g << " " << sp.b;
  // The turned sprite at the lower right is tinted green by its colour word.
  Rgb tint = At(im, 580, 380);
  EXPECT_EQ(tint.g, 255);
  // The translucent strip at the bottom lies half over the background.
  Rgb strip = At(im, 320, 392);
  EXPECT_LT(strip.r, 255);
  EXPECT_GT(strip.r, 60);
}

}  // namespace
}  // namespace tavtest

// The shaded polygon's pixels read back from the frame buffer: a vertical two-colour gradient,
// colours with alpha 0 drawn opaquely, and the refusal of more than 256 vertices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/core/console.h"
#include "shooter/core/draw/polygon.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace {

class ShadedPolygon : public tavtest::Scene {};

int Channel(uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xff); }

TEST_F(ShadedPolygon, FullScreenQuadIsAVerticalGradient) {
  const uint32_t top = 0x00ffffff, bottom = 0x003b6100;  // alpha bytes 0, as the backdrop passes
  const ShadedVertex quad[4] = {
      {0, 0, 20, top}, {640, 0, 20, top}, {0, 448, 20, bottom}, {640, 448, 20, bottom}};
  BeginFrame(0x80000000);
  DrawShadedPolygon(4, quad);
  EndFrame();
  const int height = g_tavLayout.drawHeight;
  for (int y : {0, height / 4, height / 2, height - 1}) {
    for (int x : {0, 320, 639}) {
      uint32_t p = Pixel(0, x, y);
      float t = float(y) / 448.0f;
      for (int c = 0; c < 3; ++c) {
        float expect = float(Channel(top, c)) + (float(Channel(bottom, c)) - float(Channel(top, c))) * t;
        EXPECT_NEAR(Channel(p, c), expect, 3.0) << "x " << x << " y " << y << " channel " << c;
      }
    }
  }
  // Same row, same colour; lower rows darker in red (0xff towards 0x00).
  EXPECT_EQ(Pixel(0, 10, 40), Pixel(0, 600, 40));
  EXPECT_GT(Channel(Pixel(0, 100, 10), 0), Channel(Pixel(0, 100, height - 1), 0));
}

TEST_F(ShadedPolygon, TriangleCoversOnlyItsArea) {
  const ShadedVertex tri[3] = {{100, 20, 5, 0xff0000ffu}, {300, 20, 5, 0xff0000ffu},
                               {100, 180, 5, 0xff0000ffu}};
  BeginFrame(0x80000000);
  DrawShadedPolygon(3, tri);
  EndFrame();
  EXPECT_EQ(Pixel(0, 120, 40) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(Pixel(0, 290, 170) & 0xffffff, 0u);
  EXPECT_EQ(Pixel(0, 50, 40) & 0xffffff, 0u);
}

TEST_F(ShadedPolygon, MoreThan256VerticesAreRefused) {
  std::vector<ShadedVertex> many(257);
  for (size_t i = 0; i < many.size(); ++i)
    many[i] = ShadedVertex{float(i % 2) * 640, float(i / 2) * 4, 5, 0xff00ff00u};
  platform::ClearConsoleLog();
  BeginFrame(0x80000000);
  DrawShadedPolygon(257, many.data());
  DrawShadedPolygon(0, many.data());
  EndFrame();
  EXPECT_EQ(Pixel(0, 320, 50) & 0xffffff, 0u);
  EXPECT_NE(platform::ConsoleLog().find("257 vertices refused"), std::string::npos);
  // 256 still draws.
  BeginFrame(0x80000000);
  DrawShadedPolygon(256, many.data());
  EndFrame();
  EXPECT_EQ(Pixel(0, 320, 50) & 0xffffff, 0x00ff00u);
}

}  // namespace

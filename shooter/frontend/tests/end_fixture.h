// The render machine for the end screens' tests: the placeholder font uploaded (every glyph,
// the space too, is a square in its colour row's colour), the stage loop's slots filled with
// routines that do nothing, and reading back which colour row a glyph cell shows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/links.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/data/image_tables.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"

namespace endtest {

constexpr uint32_t kBackground = 0x80000000;

class EndScene : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(TextureRecord, 0, sizeof TextureRecord);
    fonts_ = imagefile::FontPictures();
    if (WithFont())
      UploadImage(tavtest::kTexBase, Place(imagefile::Write(FontImageTable, fonts_)), FontImageTable);
    FillEmptyLinks(StageLoopLinks);
  }
  void TearDown() override {
    StageLoopLinks = {};
    Scene::TearDown();
  }
  // False for a test that needs the static region's room for pictures instead.
  virtual bool WithFont() const { return true; }
  // The frame's pixel under screen point (x, y) (a frame line is two screen units).
  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)) & 0xffffff; }
  // The colour a glyph shows at its middle in colour row `row`.
  uint32_t RowColour(int row) const {
    const tavw::Image& im = fonts_[size_t(row / 4)];
    return im.pixels[size_t(row % 4 * 64 + 8) * 256 + 8] & 0xf8f8f8;
  }
  // The colour row of the glyph cell at (x, y); -1 when it shows the ground, -2 for anything
  // else.
  int RowAt(float x, float y) {
    const uint32_t p = At(x + 8, y + 8) & 0xf8f8f8;
    for (int r = 0; r < 8; ++r)
      if (p == RowColour(r)) return r;
    return p == (ground_ & 0xf8f8f8) ? -1 : -2;
  }
  // Cell (column, row) of a typed text from (x0, y0).
  int CellRow(float x0, float y0, int column, int row) {
    return RowAt(x0 + 16.0f * float(column), y0 + 16.0f * float(row));
  }
  std::vector<tavw::Image> fonts_;
  uint32_t ground_ = kBackground;  // the screen's colour where nothing is drawn
};

}  // namespace endtest

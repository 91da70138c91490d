// The 3D parts' tests' machine: the model tests' graphics machine with the sample disc's front-end
// files on the fake disc (the packs and the loose SYUHEN files), the front end's model-layer
// table filled with the model layer's routines, a colour and depth target of the screen the
// scene draws on, and pixel counts read back from it.
#pragma once

#include <string>

#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/race/tests/model_fixture.h"

namespace front3dtest {

class Front3dTest : public racetest::ModelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes `scene` current (its group decides the view) and opens a frame on the cleared target,
  // 640 x height_ (448 unless a test says 224 before its first frame; a race-side model drawn on
  // the 448-line target lands twice as far from the middle row as on its 224-line field).
  void Screen(myCF_SceneId scene);
  // Ends the frame, runs it, and counts the target's pixels that are not the clear colour
  // (within the rectangle, or everywhere).
  int Drawn(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1);
  // The target as letters, every fourth pixel ('.' clear), for a failing test's message.
  std::string Map() const;

  int width_ = 640, height_ = 448;
  uint8_t clear_[4] = {0, 0, 0, 0x80};
  RhmTexture* colour_ = nullptr;
  RhmTexture* depth_ = nullptr;
};

}  // namespace front3dtest

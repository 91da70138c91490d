// The menu scenes' tests: the 2D drawing machine of front2d_fixture with the scene's own layout
// tables, player 0's pad driven one frame at a time, and the menu sounds and the path speed
// factor recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "racer/frontend/tests/front2d_fixture.h"

namespace menutest {

class MenuTest : public front2dtest::Front2dTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // This frame's pad of player 0: the buttons held; pressed and repeat are those newly held.
  void Hold(uint32_t held, int16_t steering = 0);
  // A wheel instead of the pad (source 0) for the frames that follow.
  void UseWheel();
  // Player 1 without any device.
  void UnplugSecondPlayer();
  // Draws with overlay list 1 chosen and shows the result on the cleared target.
  template <class Draw>
  void DrawFrame(Draw draw) {
    Clear();
    myCF_Manager.overlay_choice = 1;
    RhmPktList* list = OverlayList();
    draw();
    Show(list);
  }
  // The raw pixel (R, G, B, A bytes from the lowest).
  uint32_t Raw(int x, int y) const { return Pixel(target_, uint32_t(x), uint32_t(y)); }

  uint32_t previous_held_ = 0;

 public:
  static std::vector<int32_t> effects;  // menu sounds, in order (-1 all sound stopped, -2 the effects)
  static std::vector<float> path_speeds;
};

}  // namespace menutest

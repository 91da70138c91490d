// The developer logo screen's timeline read back as pixels (hidden, fading in, shown on the
// near-white ground, faded out) and the hand-over to the title with the view it leaves. The
// picture is uploaded by the test where the load puts it, and the screen starts in its play
// state as the load leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gs/regs.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/data/image_tables.h"
#include "shooter/frontend/logo.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"

namespace {

constexpr uint32_t kLeft = 0x2080f8, kRight = 0x08f808;  // the two halves' colours (5-bit steps)

tavw::Image Solid(uint32_t rgb) {
  tavw::Image img;
  img.format = 2;
  img.log2Width = img.log2Height = 8;
  img.pixels.assign(256 * 256, 0xff000000u | rgb);
  return img;
}

// White within the rounding of a fade's summed steps (the ground itself is 0xfbfbfb).
bool Covered(uint32_t p) {
  return (p & 0xff) >= 0xfd && ((p >> 8) & 0xff) >= 0xfd && ((p >> 16) & 0xff) >= 0xfd;
}

struct Shot {
  int scene, state;
  uint32_t ground, left, right;
};

class Logo : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(TextureRecord, 0, sizeof TextureRecord);
    FrameRate = 60;
    UploadImage(tavtest::kTexBase, Place(imagefile::WriteFadeFile()), FadeImageTable);
    GsTexBase = tavtest::kTexBase + 0x10000;
    void* picture = Place(imagefile::Write(LogoImageTable, {Solid(kLeft), Solid(kRight)}));
    UploadImage(GsTexBase, picture, LogoImageTable);
    // As the load leaves the screen.
    LogoState = 1;
    LogoTimer = 0;
    LogoDone = 0;
    Fade = FadeState{1, 1, 1.0f, 0, 1.0f};
    SceneState = 1;
    StageIndex = 5;
  }
  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)) & 0xffffff; }
  // Frames until the title's scene is set (at most `limit`); `hook` runs after each.
  std::vector<Shot> Run(int limit, const std::function<void(int)>& hook = nullptr) {
    std::vector<Shot> shots;
    for (int f = 0; f < limit && SceneState == 1; ++f) {
      nlDmaStartMFifo();
      RunLogoScreen();
      nlDmaStopMFifo(nullptr, nullptr);
      shots.push_back({SceneState, LogoState, At(20, 20), At(192, 224), At(448, 224)});
      if (hook) hook(f);
    }
    return shots;
  }
};

TEST_F(Logo, TheTimelineShowsThePictureBetweenTwoFadesAndHandsOverToTheTitle) {
  nlMatSelectStack(3);
  nlMatIdentity();
  nlViewSetPerspective(0x71c, 4.0f / 3.0f, 0.3f, 9500.0f);  // the logo's own view
  nlMatSelectStack(1);
  const float sxLogo = g_tavView.sx;
  std::vector<Shot> shots = Run(1000);
  // 421 frames of the timeline, the frame that sees it done, the hand-over.
  ASSERT_EQ(shots.size(), 423u);
  EXPECT_EQ(shots[420].state, 1);
  EXPECT_EQ(shots[421].state, 3);
  EXPECT_EQ(shots[422].scene, 2);
  EXPECT_EQ(shots[422].state, 0);
  // Frame i has the timer at i + 1.
  for (int f : {0, 30, 58, 59}) {  // covered in white up to the fade-in
    EXPECT_EQ(shots[size_t(f)].ground, 0xffffffu) << f;
    EXPECT_EQ(shots[size_t(f)].left, 0xffffffu) << f;
  }
  const uint32_t mid = shots[89].left;  // half-way into the fade-in
  EXPECT_NE(mid, 0xffffffu);
  EXPECT_NE(mid, kLeft);
  for (int f : {120, 200, 300}) {  // shown on the near-white ground
    EXPECT_EQ(shots[size_t(f)].ground, 0xfbfbfbu) << f;
    EXPECT_EQ(shots[size_t(f)].left, kLeft) << f;
    EXPECT_EQ(shots[size_t(f)].right, kRight) << f;
  }
  EXPECT_NE(shots[330].right, kRight);  // fading out
  for (int f : {361, 400, 420, 422}) {  // faded out to white again
    EXPECT_TRUE(Covered(shots[size_t(f)].ground)) << f << " " << std::hex << shots[size_t(f)].ground;
    EXPECT_TRUE(Covered(shots[size_t(f)].right)) << f << " " << std::hex << shots[size_t(f)].right;
  }
  // The title starts on stage 0 without a cover, with the title's wider view.
  EXPECT_EQ(StageIndex, 0);
  EXPECT_EQ(Fade.colourSelect, 0);
  EXPECT_EQ(Fade.direction, 0);
  EXPECT_EQ(Fade.level, 0.0f);
  EXPECT_EQ(Fade.frames, 0);
  EXPECT_FLOAT_EQ(g_tavView.far, 9500.0f);
  EXPECT_GT(sxLogo, g_tavView.sx);
  EXPECT_EQ(LogoDone, 0);
  EXPECT_EQ(GsTexBase, tavtest::kTexBase + 0x10000) << "not advanced";
}

TEST_F(Logo, TheGroundIsBlackOnTheFirstFrameAfterTheLoadThenNearWhite) {
  // Without the cover the clear colour itself shows.
  Fade = FadeState{};
  std::vector<Shot> shots = Run(3, [](int) { Fade = FadeState{}; });
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].ground, 0u);
  EXPECT_EQ(shots[1].ground, 0xfbfbfbu);
  EXPECT_EQ(shots[1].left, kLeft);
  EXPECT_EQ(shots[2].ground, 0xfbfbfbu);
}

}  // namespace

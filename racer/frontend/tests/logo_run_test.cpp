// The boot logo on a running machine: its frames, the fade and the picture freed at the end.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/machine.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/dav/gs_service.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/gs/graph.h"
#include "platform/system/console.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/qdx/qdx_core.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_sys.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/tests/fake_disc.h"
#include "tools/tim2/tim2_writer.h"

namespace {

// A run starts with every module's words at their start values (RHM's among them).
platform::RunResult RunOnMachine(std::function<void()> body) {
  platform::AssembleConsole();
  return machinetest::RunOnMachine(std::move(body), {}, "racer");
}

// A 512 x 256 picture of one colour with a red 2 x 2 corner.
std::vector<uint8_t> LogoPicture() {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = 512;
  p.height = 256;
  std::vector<uint8_t> level(tools::tim2::LevelBytes(3, 512, 256, 0));
  for (size_t i = 0; i < level.size(); i += 4) {
    const size_t texel = i / 4, x = texel % 512, y = texel / 512;
    const bool corner = x < 2 && y < 2;
    level[i] = corner ? 0x40 : 0x10;
    level[i + 1] = corner ? 0x00 : 0x40;
    level[i + 2] = 0x00;
    level[i + 3] = 0x80;
  }
  p.levels.push_back(level);
  return tools::tim2::WritePicture(p);
}

TEST(LogoRunTest, FadesInHoldsFadesOutAndFreesThePicture) {
#if defined(__SANITIZE_ADDRESS__)
  // Nearly 500 frames of full-screen drawing by the software GS take minutes here.
  GTEST_SKIP() << "too slow under the address sanitizer";
#endif
  qdxtest::FakeDisc& disc = qdxtest::InstallFakeDisc();
  disc.files["cdrom0:\\ZEPT\\DATA\\LUMORA.TM2;1"] = LogoPicture();
  myCF_FrontEndLinks.wait_vblank = [] { return int32_t(gs::SyncV(0)); };
  int32_t status = -1;
  uint32_t flips_before = 0, flips = 0;
  RhmTexture* after = reinterpret_cast<RhmTexture*>(1);
  int32_t found = 0;
  gs::Image shown;
  const auto result = RunOnMachine([&] {
    RhmLib_Init();
    RhmSys_Init();
    QdxCore_Init();
    flips_before = dav::GsState().flips;
    status = myCF_Logo_Show();
    flips = dav::GsState().flips - flips_before;
    after = myCF_Logo_Texture();
    RhmTexture* t = nullptr;
    found = RhmTexMgr_Find("lumora.tm2", &t);
    gs::ReadDisplay(shown);
  });
  qdxtest::RemoveFakeDisc();
  myCF_FrontEndLinks = {};
  ASSERT_EQ(result.end, platform::RunEnd::kReturned) << result.message;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(flips, uint32_t(kLogoFadeInFrames + kLogoHoldFrames + kLogoFadeOutFrames + 1));
  EXPECT_EQ(after, nullptr);
  EXPECT_NE(found, 0);
  EXPECT_EQ(disc.open_now, 0);
  // The last frame is faded out to black.
  ASSERT_GT(shown.width, 0);
  EXPECT_EQ(shown.Pixel(320, shown.height / 2) & 0xffffff, 0u);
}

}  // namespace

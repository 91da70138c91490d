// Set-up of the model-layer, course and race-drawing tests: the graphics machine of the RHM
// tests with a fake disc, QDX started, an empty model cache and no current pack, and the depth
// range drawn objects use.
#pragma once

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "platform/dav/object_chain.h"
#include "racer/qdx/qdx.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"
#include "racer/qdx/tests/fake_disc.h"
#include "racer/race/model_layer.h"

namespace racetest {

class ModelTest : public rhmtest::RhmGfxTest {
 protected:
  void SetUp() override {
    RhmGfxTest::SetUp();
    platform::SetConsoleEcho(false);
    disc_ = &qdxtest::InstallFakeDisc();
    QdxCore_Init();
    ModelCache_Reset();
    CurrentPack = nullptr;
    RhmState.depthStart = int32_t(0xFFFE75CCu);
    RhmState.depthEnd = 0x1D4294;
    RhmProj_Derive();
  }
  void TearDown() override {
    CurPack_Close();
    qdxtest::RemoveFakeDisc();
    RhmGfxTest::TearDown();
  }
  // Ends the frame and runs everything queued to the GS; a new frame is opened.
  void EndAndRun() {
    ASSERT_EQ(RhmFrame_End(), 0);
    ASSERT_EQ(dav::SendClosed(), 0);
    dav::SwapBuffers();
    dav::WaitDma();
    sceGsSyncPath(0, 0);
    dav::ReleaseSent();
    ASSERT_EQ(dav::OpenFrame(), 0);
  }
  static int InUse() { return ee::Mallinfo().uordblks; }

  qdxtest::FakeDisc* disc_ = nullptr;
};

}  // namespace racetest

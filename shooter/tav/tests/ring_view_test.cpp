// The MFIFO ring's free space and its stops on a held reader; projection, depth mapping,
// culling, lights and fog.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dma/registers.h"
#include "platform/dma/vif.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/tests/fixture.h"

namespace tavtest {
namespace {

class Ring : public Machine {
 protected:
  // A packet of qwc quadwords: a CNT tag and NOP data.
  void Send(uint32_t qwc) {
    nlDmaWaitSpr();
    uint32_t* w = nlDmaSprWords(qwc);
    for (uint32_t i = 0; i < qwc * 4; ++i) w[i] = 0;
    w[0] = uint32_t(dma::MakeTag(dma::kCnt, qwc - 1, 0));
    nlDmaSendMFifo(qwc);
  }
};

TEST_F(Ring, FreeSpaceWithAHeldReader) {
  sceGsResetPath();
  dma::Dmac().WriteRegister(dma::kChannelBase[dma::kVif1], dma::kChcrTte);
  nlDmaInitMFifo(kRing, 0x1000, kSpr, kSprSize);
  nlDmaStartMFifo();
  EXPECT_EQ(nlDmaMFifoFree(), 0x1000u);  // empty: the whole size
  dma::Dmac().Hold(dma::kVif1, true);
  Send(0x80);
  platform::Spin();
  EXPECT_EQ(nlDmaMFifoFree(), 0x800u);
  // One quadword fewer than free / 16 goes at once.
  platform::Ticks t0 = platform::Now();
  Send(0x7f);
  platform::Spin();
  EXPECT_EQ(platform::Now(), t0);
  EXPECT_EQ(nlDmaMFifoFree(), 0x10u);
  // Exactly free / 16 waits until the reader moves.
  platform::ScheduleAfter(500, [] { dma::Dmac().Hold(dma::kVif1, false); }, "release");
  Send(1);
  EXPECT_EQ(platform::Now(), t0 + 500);
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(nlDmaMFifoFree(), 0x1000u);
  EXPECT_FALSE(nlDmaIsMFifoOn());
}

using RingDeathTest = Ring;

TEST_F(RingDeathTest, GeometryAndStateChecksStop) {
  EXPECT_DEATH(nlDmaInitMFifo(0x388000, 0x10000, kSpr, kSprSize),
               "mfifo buffer is wrong allocation!!\n\\(m_addr:0x00388000, m_size:0x00010000\\)");
  EXPECT_DEATH(nlDmaInitMFifo(kRing, 0x18000, kSpr, kSprSize), "wrong allocation");
  nlDmaInitMFifo(kRing, 0x10000, kSpr, kSprSize);
  EXPECT_EQ(dma::ReadRegister(dma::kDRbsr), 0xfff0u);
  EXPECT_EQ(dma::ReadRegister(dma::kDRbor), kRing);
  EXPECT_DEATH(nlDmaStopMFifo(nullptr, nullptr), "nlDmaStopMFifo");
  EXPECT_DEATH(nlDmaSendMFifo(1), "nlDmaSendMFifo");
  nlDmaStartMFifo();
  EXPECT_DEATH(nlDmaStartMFifo(), "nlDmaStartMFifo");
  g_tavMFifo.busy = 1;
  EXPECT_DEATH(nlDmaSendMFifo(1), "nlDmaSendMFifo");
}

class View : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    Init();
    nlMatInitStacks(nullptr, 128);
    nlMatSelectStack(3);
    nlMatIdentity();
    nlViewSetZRange(0.3f, 8000.0f);
    nlViewSetPerspective(0xaab, 4.0f / 3.0f, 0.3f, 8000.0f);
    nlMatSelectStack(1);
  }
  static double Map(double z) { return -g_tavDepth.c - g_tavDepth.s / z; }
};

TEST_F(View, DepthMappingAndProjection) {
  EXPECT_NEAR(Map(-0.3), 268435456.0, 268435456.0 * 1e-6);
  EXPECT_NEAR(Map(-8000), 0.0, 1.0);
  float sy = 1.0f / std::tan(0x555 * 2 * 3.14159265f / 65536);
  EXPECT_NEAR(g_tavView.sy, sy, 1e-4);
  EXPECT_NEAR(g_tavView.sx, sy * 0.75f, 1e-4);
  EXPECT_EQ(g_tavView.guard, 2816.0f);
  EXPECT_EQ(g_tavViewport.x, 1728.0f);
  EXPECT_EQ(g_tavViewport.y, 1936.0f);
  EXPECT_EQ(g_tavViewport.height, 224.0f);
  // A view-space point through the camera matrix lands at GS coordinates and GS depth.
  float p[4] = {0, 0, -10, 1}, r[4] = {};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) r[j] += p[k] * g_tavCamera.m[k][j];
  EXPECT_NEAR(r[0] / r[3], 2048, 1e-3);
  EXPECT_NEAR(r[1] / r[3], 2048, 1e-3);
  EXPECT_NEAR(r[2] / r[3], Map(-10), Map(-10) * 1e-5);
  // nlViewProject gives viewport pixels: the centre of the screen.
  nlViewSetScreenMatrix();
  float pt[3] = {0, 0, -10}, out[2];
  nlViewProject(pt, out);
  EXPECT_NEAR(out[0], 320, 1e-3);
  EXPECT_NEAR(out[1], 112, 1e-3);
  // 16-bit depth maps to 1048575 at the near plane.
  nlEnvGetDefault()->db.draw[0].zbuf.value = gs::MakeZbuf(140, gs::kPSMZ16, false);
  nlViewSetZRange(0.3f, 8000.0f);
  EXPECT_NEAR(Map(-0.3), 1048575.0, 1.0);
}

TEST_F(View, SphereTest) {
  // At distance 100 the half-width of the screen is 100 / sx.
  float edge = 100.0f / g_tavView.sx;
  struct Case {
    float x, z, r;
    int far;
    int visible;
  } cases[] = {
      {0, -100, 1, 0, 1},              // centre
      {-edge, -100, 5, 0, 1},          // straddles the left edge
      {-edge - 20, -100, 5, 0, 0},     // wholly left of it
      {0, 10, 1, 0, 0},                // behind the camera
      {0, -9000, 10, 1, 0},            // beyond the far plane
      {0, -9000, 10, 0, 1},            // the same without the far test
  };
  for (const Case& c : cases) {
    float centre[3] = {c.x, 0, c.z};
    EXPECT_EQ(nlViewSphereVisible(centre, c.r, c.far), c.visible) << c.x << " " << c.z;
  }
}

TEST_F(View, LightsAreTurnedIntoModelSpace) {
  nlLightInit();
  float amb[4] = {9, 1, 1, 1};
  nlLightSetAmbient(amb);
  EXPECT_FLOAT_EQ(g_tavAmbient[0], 1.0f);
  nlLightSetType(0, 2);
  nlLightEnable(0, 1);
  nlLightSetDir(0, 0, 0, -2);  // normalised
  float col[4] = {0, 0.8f, 0.7f, 0.6f};
  nlLightSetColor(0, col);
  nlMatIdentity();
  nlMatRotY(0x4000);  // the model matrix
  nlLightUpdate();
  const uint32_t* q = vu::Vu1().Words(kTavVu1Light);
  EXPECT_EQ(q[0], 0x8000u);
  EXPECT_EQ(q[1], 3u);
  const float* d = vu::Vu1().Floats(kTavVu1Light + 4);
  // (0, 0, -1) x RotY(quarter turn): row 2 of the matrix negated.
  TavMatrix m;
  nlMatGet(&m);
  EXPECT_NEAR(d[0], -m.m[2][0], 1e-6);
  EXPECT_NEAR(d[2], -m.m[2][2], 1e-6);
  EXPECT_NEAR(std::fabs(d[0]), 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(vu::Vu1().Floats(kTavVu1Light + 2)[0], 0.8f);
  EXPECT_EQ(vu::Vu1().Words(kTavVu1Light + 2)[3], 2u);
  EXPECT_FLOAT_EQ(vu::Vu1().Floats(kTavVu1Light + 1)[3], 1.0f);  // grey last
  // A second directional light: flags bit 0 clear, bit 1 set, mask bits 15 and 14; the third
  // slot's colours are zeroed.
  nlLightSetType(2, 2);
  nlLightEnable(2, 1);
  nlLightUpdate();
  EXPECT_EQ(q[0], 0xc000u);
  EXPECT_EQ(q[1], 2u);
  EXPECT_EQ(vu::Vu1().Words(kTavVu1Light + 12)[0], 0u);
  // A point light clears bit 1 and gets w -1 in its direction quadword.
  nlLightSetType(2, 3);
  nlLightUpdate();
  EXPECT_EQ(q[1], 0u);
  EXPECT_EQ(vu::Vu1().Floats(kTavVu1Light + 9)[3], -1.0f);
}

TEST_F(View, FogRange) {
  nlFogReset();
  nlFogSetRange(5, 5);
  EXPECT_EQ(__builtin_bit_cast(float, g_tavFog.q[4][0]), 0.0f);
  EXPECT_EQ(__builtin_bit_cast(float, g_tavFog.q[4][1]), 0.0f);
  nlFogSetRange(10, 20);
  nlFogSetColor(0x123456);
  nlFogSend();
  EXPECT_FLOAT_EQ(vu::Vu1().Floats(kTavVu1Fog + 2)[0], 0.1f);
  EXPECT_FLOAT_EQ(vu::Vu1().Floats(kTavVu1Fog + 2)[1], -1.0f);
  EXPECT_EQ(Gs().regs().fogcol, 0x123456u);
  EXPECT_FALSE(nlDmaIsMFifoOn());
}

}  // namespace
}  // namespace tavtest

// One block of triangles through the ring and the microprogram, checked in GS memory; the
// program upload and the parameter blocks as they land in VU1 memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dma/vif.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/nlvu1.h"
#include "shooter/tav/tests/fixture.h"

namespace tavtest {
namespace {

uint32_t F(float v) { return __builtin_bit_cast(uint32_t, v); }

struct Vertex {
  float x, y, z;
  int8_t nx, ny, nz;
  uint8_t r, g, b, a;
  float u, v;
};

// A material record and one block of vertices, laid out as nlformat.h describes, in static
// memory. Returns the address; `bytes` gets the size (a multiple of 16).
uint32_t WriteMaterialAndBlock(const std::vector<Vertex>& vs, uint32_t prim, uint32_t blockFlags,
                               uint32_t* bytes) {
  const uint32_t n = uint32_t(vs.size());
  std::vector<uint32_t> blk;
  blk.push_back(vif::Unpack(vif::kS32, 4, 0, false, true));
  blk.push_back(n);
  blk.push_back(blockFlags);
  uint32_t primWord = 1u << 14 | prim << 15;
  blk.push_back(primWord);
  blk.push_back(primWord);
  blk.push_back(vif::Code(vif::kStcycl, 0, 0x0105));
  blk.push_back(vif::Code(vif::kStmask));
  blk.push_back(kTavBlockMask);
  blk.push_back(0);
  blk.push_back(vif::Unpack(vif::kV3_32, n, 4, false, true, true));
  for (const Vertex& v : vs) {
    blk.push_back(F(v.x));
    blk.push_back(F(v.y));
    blk.push_back(F(v.z));
  }
  blk.push_back(vif::Unpack(vif::kV4_8, n, 5, false, true, true));
  for (const Vertex& v : vs)
    blk.push_back(uint32_t(uint8_t(v.nx)) | uint32_t(uint8_t(v.ny)) << 8 | uint32_t(uint8_t(v.nz)) << 16);
  blk.push_back(vif::Unpack(vif::kV4_8, n, 6, true, true));
  for (const Vertex& v : vs)
    blk.push_back(uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | uint32_t(v.a) << 24);
  blk.push_back(vif::Unpack(vif::kV2_32, n, 7, false, true));
  for (const Vertex& v : vs) {
    blk.push_back(F(v.u));
    blk.push_back(F(v.v));
  }
  EXPECT_EQ(blk.size(), kTavBlockHeaderWords + 7 * n);  // L comes here
  blk.push_back(0);                                     // L
  blk.push_back(vif::Code(vif::kStcycl, 0, 0x0404));
  blk.push_back(vif::Code(vif::kMscal, 0, kTavSlotBlock));
  uint32_t lAt = uint32_t(kTavBlockHeaderWords + 7 * n) * 4;
  uint32_t next = (lAt + 28) & ~15u;
  while (blk.size() * 4 < next) blk.push_back(0);

  std::vector<uint32_t> mat(kTavMatSize / 4, 0);
  mat[0] = vif::Unpack(vif::kV4_32, kTavMatUnpackQw, 0, false, true);
  mat[kTavMatTexFunc / 4] = uint32_t(-1);
  mat[kTavMatTexIndex / 4] = uint32_t(-1);
  mat[kTavMatAlpha / 4] = 42;
  mat[kTavMatColour / 4] = 0x80808080;
  mat[0xd4 / 4] = vif::Code(vif::kMscal, 0, kTavSlotMaterial);
  mat[kTavMatBlockBytes / 4] = uint32_t(blk.size() * 4);
  mat.insert(mat.end(), blk.begin(), blk.end());
  *bytes = uint32_t(mat.size() * 4);
  void* p = ee::Static(*bytes, 16);
  std::memcpy(p, mat.data(), *bytes);
  return ee::AddrOf(p);
}

class Draw : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    Init();
    // The double buffers of the microprogram (BASE 0x80, OFFSET 0xc0), straight on VIF1.
    uint32_t* t = static_cast<uint32_t*>(ee::Static(16, 16));
    t[0] = uint32_t(dma::MakeTag(dma::kEnd, 0, 0));
    t[2] = vif::Code(vif::kBase, 0, 0x80);
    t[3] = vif::Code(vif::kOffset, 0, 0xc0);
    dma::SendChain(dma::GetChannel(dma::kVif1), ee::AddrOf(t));
    dma::Sync(dma::GetChannel(dma::kVif1), 0);
    // The shooter's default view.
    nlLightInit();
    nlLightSetMode(0);
    float amb[4] = {0, 0.25f, 0.25f, 0.25f};
    nlLightSetAmbient(amb);
    nlLightSetType(0, 2);
    nlLightEnable(0, 1);
    float col[4] = {0, 0.5f, 0.5f, 0.5f};
    nlLightSetColor(0, col);
    nlLightSetDir(0, 0, 0, -1);
    nlFogReset();
    nlMatInitStacks(nullptr, 128);
    nlMatSelectStack(3);
    nlMatIdentity();
    nlViewSetZRange(0.3f, 9000.0f);
    nlViewSetPerspective(0xaab, 4.0f / 3.0f, 0.3f, 8000.0f);
    nlMatSelectStack(1);
    nlLightUpdate();  // the model matrix is the identity: lights as they are
  }

  // The object header for the current matrix, then REF entries for the stream head and the
  // material, sent through the ring.
  void DrawBlock(uint32_t matAddr, uint32_t matBytes) {
    uint32_t* head = static_cast<uint32_t*>(ee::Static(48, 16));
    head[0] = vif::Code(vif::kStrow);
    for (int i = 1; i <= 4; ++i) head[i] = F(1.0f);
    head[5] = vif::Unpack(vif::kV4_32, 1, 0, false, true);
    head[6] = F(0);
    head[7] = F(0);
    head[8] = F(-40);
    head[9] = F(2);
    head[10] = vif::Code(vif::kMscal, 0, kTavSlotObject);
    TavMatrix cur, mc;
    nlMatGet(&cur);
    nlMatMulTo(&mc, cur, g_tavCamera);
    nlDmaWaitSpr();
    uint32_t* w = nlDmaSprWords(16);
    std::memset(w, 0, 16 * 16);
    w[0] = uint32_t(dma::MakeTag(dma::kCnt, 13, 0));
    w[7] = vif::Unpack(vif::kV4_32, 11, 0, false, true);
    float rows[11][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    std::memcpy(rows[3], mc.m, 64);
    std::memcpy(rows[7], cur.m, 64);
    std::memcpy(w + 8, rows, sizeof rows);
    w[4 * 13] = vif::Code(vif::kMscal, 0, kTavSlotHeader);
    uint32_t* e = w + 4 * 14;
    e[0] = uint32_t(dma::MakeTag(dma::kRef, 3, 0));
    e[1] = ee::AddrOf(head);
    e[4] = uint32_t(dma::MakeTag(dma::kRef, matBytes / 16, 0));
    e[5] = matAddr;
    nlDmaSendMFifo(16);
  }
};

TEST_F(Draw, ProgramUploadLandsInMicroMemory) {
  const TavVu1ProgDesc& d = *g_tavVu1Prog.entry[0];
  EXPECT_EQ(d.size, 15824u);
  EXPECT_EQ(g_tavVu1Prog.entry[5], g_tavVu1Prog.entry[0]);
  EXPECT_EQ(std::memcmp(vu::Vu1().Micro(), ee::Translate(d.source, d.size), d.size), 0);
  // Slot 4: a branch at an even instruction with a no-op in its delay slot.
  const uint32_t* m = reinterpret_cast<const uint32_t*>(vu::Vu1().Micro());
  EXPECT_EQ(m[8] >> 25, 0x20u);
  EXPECT_EQ(m[9], 0x2ffu);
  // The constants block at quadword 0x3f0.
  EXPECT_EQ(vu::Vu1().Floats(0x3f0)[0], 320.0f);
  EXPECT_EQ(vu::Vu1().Floats(0x3f0)[1], 112.0f);
  EXPECT_EQ(vu::Vu1().Words(0x3f1)[0], 0x8000u);
}

TEST_F(Draw, ParameterBlocksReachTheProgram) {
  // Projection block: guard band 2816 for the full-screen viewport.
  EXPECT_EQ(vu::Vu1().Floats(kTavVu1Proj + 5)[3], 1408.0f);
  EXPECT_EQ(vu::Vu1().Floats(kTavVu1Proj + 1)[0], 320.0f);
  EXPECT_EQ(vu::Vu1().Floats(kTavVu1Proj + 1)[3], 0.3f);
  EXPECT_EQ(vu::Vu1().Floats(kTavVu1Proj + 0)[3], 8000.0f);
  // Light block: one directional light.
  EXPECT_EQ(vu::Vu1().Words(kTavVu1Light)[0], 0x8000u);
  EXPECT_EQ(vu::Vu1().Words(kTavVu1Light)[1], 3u);
  EXPECT_EQ(vu::Vu1().Words(kTavVu1Light + 2)[3], 2u);
  // Fog block: FOGCOL went to the GS, the range is off.
  EXPECT_EQ(Gs().regs().fogcol, 0xffffffu);
  EXPECT_EQ(vu::Vu1().Floats(kTavVu1Fog + 3)[2], 1.0f);
}

TEST_F(Draw, OneBlockOfTrianglesThroughTheRingAndTheProgram) {
  std::vector<Vertex> tri = {
      {-1, -1, -40, 0, 0, 127, 0x80, 0x40, 0x20, 0x80, 0, 0},
      {1, -1, -40, 0, 0, 127, 0x80, 0x40, 0x20, 0x80, 0, 0},
      {0, 1, -40, 0, 0, 127, 0x80, 0x40, 0x20, 0x80, 0, 0},
      // A second triangle far to the right, wholly outside the guard band: not drawn.
      {400, -1, -40, 0, 0, 127, 0xff, 0xff, 0xff, 0x80, 0, 0},
      {402, -1, -40, 0, 0, 127, 0xff, 0xff, 0xff, 0x80, 0, 0},
      {401, 1, -40, 0, 0, 127, 0xff, 0xff, 0xff, 0x80, 0, 0},
  };
  uint32_t bytes;
  uint32_t mat = WriteMaterialAndBlock(tri, gs::kTriangle | 1u << 3, 0, &bytes);

  nlDmaStartMFifo();
  nlSceneClear(0x80000000, 0x80000000, 0x80000000);
  nlSceneBegin(nullptr, 0);
  DrawBlock(mat, bytes);
  nlSceneEnd();
  nlDmaStopMFifo(nullptr, nullptr);

  // Lit by ambient 0.25 and the light 0.5 facing the normal: 0.75 of each colour.
  EXPECT_EQ(Pixel(0, 320, 112), 0x80183060u) << std::hex << Pixel(0, 320, 112);
  EXPECT_EQ(Pixel(0, 100, 50), 0x80000000u);
  EXPECT_EQ(Pixel(0, 320, 20), 0x80000000u);
  // The view is 0xaab wide (15 degrees): sy = 1 / tan(7.5 degrees) = 7.596, sx = sy * 3 / 4.
  // Extent: x = +-5.698 / 40 * 320 = +-45.6 pixels, y = -+7.596 / 40 * 112 = -+21.3 lines.
  EXPECT_EQ(Pixel(0, 320 - 40, 112 + 18), 0x80183060u);
  EXPECT_EQ(Pixel(0, 320 - 50, 112 + 18), 0x80000000u);
  EXPECT_EQ(Pixel(0, 320, 112 + 23), 0x80000000u);
  EXPECT_EQ(Pixel(0, 320, 112 - 20), 0x80183060u);
  EXPECT_EQ(Pixel(0, 320, 112 - 23), 0x80000000u);
  // Depth of the triangle: -C - S / z at z = -40.
  double zmax = 268435456.0, n = 0.3, f = 9000.0;
  double expected = -zmax * n / (f - n) + zmax * n * f / (f - n) / 40.0;
  EXPECT_NEAR(double(Depth(320, 112)), expected, expected * 1e-5);
  // The packet buffers' markers are intact.
  EXPECT_EQ(vu::Vu1().Words(0x2bf)[0], kTavVu1Marker);
  EXPECT_EQ(vu::Vu1().Words(0x37f)[0], kTavVu1Marker);

  nlDmaStartMFifo();
  nlSceneClearZ();
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(Depth(320, 112), 0u);
  EXPECT_EQ(Pixel(0, 320, 112), 0x80183060u);
}

TEST_F(Draw, UnlitStripTakesVertexColoursAndTheMaterialColour) {
  std::vector<Vertex> strip = {
      {-2, -1, -40, 0, 0, 0, 0x10, 0x20, 0x30, 0x80, 0, 0},
      {2, -1, -40, 0, 0, 0, 0x10, 0x20, 0x30, 0x80, 0, 0},
      {-2, 1, -40, 0, 0, 0, 0x10, 0x20, 0x30, 0x80, 0, 0},
      {2, 1, -40, 0, 0, 0, 0x10, 0x20, 0x30, 0x80, 0, 0},
  };
  uint32_t bytes;
  uint32_t mat = WriteMaterialAndBlock(strip, gs::kTriangleStrip, kTavBlockFlagUnlit, &bytes);
  nlDmaStartMFifo();
  nlSceneClear(0x80000000, 0x80000000, 0x80000000);
  nlSceneBegin(nullptr, 0);
  DrawBlock(mat, bytes);
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(Pixel(0, 320, 112), 0x80302010u);
  EXPECT_EQ(Pixel(0, 320 + 60, 112 - 15), 0x80302010u);
  EXPECT_EQ(Pixel(0, 320 + 100, 112), 0x80000000u);
}

}  // namespace
}  // namespace tavtest

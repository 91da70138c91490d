#include <gtest/gtest.h>

#include <vector>

#include "platform/gs/gs.h"
#include "platform/gs/regs.h"

namespace gs {
namespace {

// A 64 x 64 PSMCT32 frame at page 0, a PSMZ32 depth buffer at page 10, no offset, tests off.
class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    W(kFRAME_1, MakeFrame(0, 1, kPSMCT32));
    W(kZBUF_1, MakeZbuf(10, 0, false));
    W(kSCISSOR_1, MakeScissor(0, 63, 0, 63));
    W(kXYOFFSET_1, MakeXyoffset(kOff, kOff));
    W(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 1, 1));
    W(kCOLCLAMP, 1);
    W(kPRMODECONT, 1);
  }
  void W(uint8_t reg, uint64_t v) { gs.WriteRegister(reg, v); }
  void Prim(uint32_t type, bool iip = false, bool tme = false, bool fge = false, bool abe = false,
            bool fst = false) {
    W(kPRIM, MakePrim(type, iip, tme, fge, abe, false, fst, false));
  }
  void Color(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0x80) { W(kRGBAQ, MakeRgbaq(r, g, b, a)); }
  // Vertex at window position (x, y) in 12.4 units (the offset of the drawing area added).
  static constexpr int kOff = 1024 * 16;
  void V(int x, int y, uint32_t z = 0) { W(kXYZ2, MakeXyz(uint32_t(x + kOff), uint32_t(y + kOff), z)); }
  uint32_t Px(int x, int y) const { return gs.memory().ReadPixel(kPSMCT32, 0, 1, x, y); }
  uint32_t Z(int x, int y) const { return gs.memory().ReadPixel(kPSMZ32, 10 * 32, 1, x, y); }
  int Covered() const {
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += Px(x, y) != 0;
    return n;
  }
  Gs gs;
};

struct Coverage {
  const char* name;
  uint32_t type;
  std::vector<std::pair<int, int>> vertices;  // 12.4
  int count;
  std::vector<std::pair<int, int>> inside, outside;
};

TEST_F(Raster, CoverageAndFillRules) {
  const Coverage cases[] = {
      {"sprite on pixel edges", kSprite, {{0, 0}, {64, 64}}, 16, {{0, 0}, {3, 3}}, {{4, 4}, {4, 0}}},
      {"sprite on half pixels", kSprite, {{8, 8}, {72, 72}}, 16, {{1, 1}, {4, 4}}, {{0, 0}, {5, 5}}},
      {"sprite a sixteenth before", kSprite, {{-1, -1}, {63, 63}}, 16, {{0, 0}, {3, 3}}, {{4, 4}}},
      {"sprite corners reversed", kSprite, {{64, 64}, {0, 0}}, 16, {{0, 0}, {3, 3}}, {{4, 4}}},
      {"sprite without width", kSprite, {{16, 0}, {16, 64}}, 0, {}, {{1, 0}}},
      {"triangle: top and left edges in, diagonal out", kTriangle, {{0, 0}, {64, 0}, {0, 64}}, 10,
       {{0, 0}, {0, 3}, {3, 0}, {1, 2}}, {{2, 2}, {4, 0}, {0, 4}}},
      {"triangle wound the other way", kTriangle, {{0, 0}, {0, 64}, {64, 0}}, 10, {{0, 3}, {3, 0}}, {{2, 2}}},
      {"triangle strip quad", kTriangleStrip, {{0, 0}, {64, 0}, {0, 64}, {64, 64}}, 16, {{3, 3}, {0, 0}}, {{4, 3}}},
      {"triangle fan quad", kTriangleFan, {{0, 0}, {64, 0}, {64, 64}, {0, 64}}, 16, {{3, 3}}, {{4, 4}}},
      {"thin triangle between centres", kTriangle, {{4, 4}, {12, 4}, {4, 12}}, 0, {}, {{0, 0}, {1, 1}}},
      {"line x-major", kLine, {{0, 8}, {64, 8}}, 4, {{0, 1}, {3, 1}}, {{4, 1}}},
      {"point", kPoint, {{40, 40}}, 1, {{3, 3}}, {}},
  };
  for (const Coverage& c : cases) {
    gs.memory().Clear();
    Color(255, 255, 255);
    Prim(c.type);
    for (auto [x, y] : c.vertices) V(x, y);
    EXPECT_EQ(Covered(), c.count) << c.name;
    for (auto [x, y] : c.inside) EXPECT_NE(Px(x, y), 0u) << c.name << " " << x << "," << y;
    for (auto [x, y] : c.outside) EXPECT_EQ(Px(x, y), 0u) << c.name << " " << x << "," << y;
  }
}

TEST_F(Raster, SharedEdgeDrawnOnce) {
  // Two triangles of a square, additively blended: every pixel exactly once.
  W(kALPHA_1, MakeAlpha(0, 2, 2, 1, 0x80));  // Cs * 1.0 + Cd
  Color(10, 0, 0);
  Prim(kTriangle, false, false, false, true);
  V(0, 0); V(128, 0); V(128, 128);
  V(0, 0); V(128, 128); V(0, 128);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(x, y) & 0xff, 10u) << x << "," << y;
  EXPECT_EQ(Px(8, 0), 0u);
}

TEST_F(Raster, GouraudAndFlatAtKnownPixels) {
  Prim(kTriangle, true);
  Color(0, 0, 0, 0); V(0, 0);
  Color(128, 64, 0, 0x80); V(64 * 16, 0);
  Color(0, 0, 200, 0x40); V(0, 64 * 16);
  EXPECT_EQ(Px(0, 0), 0u);
  EXPECT_EQ(Px(32, 0), MakeRgbaq(64, 32, 0, 0x40) & 0xffffffff);
  // (16, 8): weights 16/64 for v1, 8/64 for v2.
  EXPECT_EQ(Px(16, 8), MakeRgbaq(32, 16, 25, 0x20 + 0x08) & 0xffffffff);
  gs.memory().Clear();
  Prim(kTriangle, false);
  Color(1, 2, 3, 4); V(0, 0);
  Color(5, 6, 7, 8); V(64 * 16, 0);
  Color(9, 10, 11, 12); V(0, 64 * 16);
  EXPECT_EQ(Px(20, 5), 0x0c0b0a09u);  // the kicking vertex's colour
}

TEST_F(Raster, DepthInterpolatesAndIsFlatOnSprites) {
  Prim(kTriangle, true);
  Color(255, 255, 255);
  V(0, 0, 0); V(64 * 16, 0, 6400); V(0, 64 * 16, 0);
  EXPECT_EQ(Z(32, 0), 3200u);
  EXPECT_EQ(Z(10, 20), 1000u);
  Prim(kSprite);
  V(0, 40 * 16, 5); V(16, 41 * 16, 77);
  EXPECT_EQ(Z(0, 40), 77u);
}

// Uploads a 16 x 16 PSMCT32 texture at block `bp` whose texel (x, y) is 0x80 << 24 | y << 8 | x.
void UploadTexture(Gs& gs, uint32_t bp) {
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      gs.memory().WritePixel(kPSMCT32, bp, 1, x, y, 0x80000000u | y << 8 | x);
}

TEST_F(Raster, SpriteUvMapsTexelsToPixels) {
  UploadTexture(gs, 0x200);
  W(kTEX0_1, MakeTex0(0x200, 1, kPSMCT32, 4, 4, 1, 1));  // decal
  Prim(kSprite, false, true, false, false, true);
  W(kUV, MakeUv(8, 8)); V(0, 0);
  W(kUV, MakeUv(16 * 16 + 8, 16 * 16 + 8)); V(16 * 16, 16 * 16);
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 16; x += 3) EXPECT_EQ(Px(x, y), 0x80000000u | uint32_t(y) << 8 | uint32_t(x));
}

TEST_F(Raster, StqModulateRepeatAndBilinear) {
  UploadTexture(gs, 0x200);
  // Modulate with 0x40: half of each texel; s, t from 0 to 2 repeat the texture twice.
  W(kTEX0_1, MakeTex0(0x200, 1, kPSMCT32, 4, 4, 1, 0));
  Prim(kSprite, false, true);
  Color(0x40, 0x40, 0x40, 0x80);
  W(kST, MakeSt(0, 0)); V(0, 0);
  W(kST, MakeSt(2, 2)); V(32 * 16, 32 * 16);
  EXPECT_EQ(Px(3, 4), 0x80000000u | (4u / 2) << 8 | 3u / 2);
  EXPECT_EQ(Px(16 + 6, 0), 0x80000000u | 6u / 2);
  // Bilinear halfway between texels 2 and 3 of row 0 (u = 2.5 texels + the half-texel centre).
  gs.memory().Clear();
  UploadTexture(gs, 0x200);
  W(kTEX1_1, 0x61);  // LCM 1, bilinear magnification and minification
  Prim(kSprite, false, true, false, false, true);
  Color(0x80, 0x80, 0x80, 0x80);
  W(kTEX0_1, MakeTex0(0x200, 1, kPSMCT32, 4, 4, 1, 1));
  W(kUV, MakeUv(3 * 16, 8)); V(0, 0);
  W(kUV, MakeUv(4 * 16, 8)); V(16, 16);
  EXPECT_EQ(Px(0, 0) & 0xff, (2u * 8 + 3u * 8) / 16);
}

TEST_F(Raster, ClampModes) {
  UploadTexture(gs, 0x200);
  W(kTEX0_1, MakeTex0(0x200, 1, kPSMCT32, 4, 4, 1, 1));
  struct Case { uint64_t clamp; int u; uint32_t expected_x; } cases[] = {
      {0, 20, 4},                                         // repeat
      {1, 20, 15},                                        // clamp
      {2 | uint64_t{2} << 4 | uint64_t{5} << 14, 20, 5},  // region clamp to 2..5
      {3 | uint64_t{3} << 4 | uint64_t{8} << 14, 6, 10},  // region repeat: (6 & 3) | 8
  };
  for (const Case& c : cases) {
    W(kCLAMP_1, c.clamp);
    Prim(kSprite, false, true, false, false, true);
    W(kUV, MakeUv(uint32_t(c.u * 16 + 8), 8)); V(0, 0);
    W(kUV, MakeUv(uint32_t(c.u * 16 + 24), 24)); V(16, 16);
    EXPECT_EQ(Px(0, 0) & 0xff, c.expected_x) << c.clamp;
  }
}

TEST_F(Raster, TextureOfAnUnknownFormatReadsZero) {
  // Highlight without texture alpha: each colour channel is texel x colour / 128 + alpha, so
  // a texel of 0 leaves the vertex alpha in every channel. Each way of sampling, each code that
  // names no format.
  struct Sampling {
    const char* name;
    uint32_t type;
    bool fst;
    uint64_t tex1;
  };
  const Sampling samplings[] = {
      {"sprite, nearest, UV", kSprite, true, 0},
      {"sprite, bilinear, UV", kSprite, true, MakeTex1(1, 0, 1, 1, 0)},
      {"triangle, nearest, STQ", kTriangle, false, 0},
      {"triangle, mip levels by Q", kTriangle, false, MakeTex1(0, 2, 1, 5, 0)},
  };
  UploadTexture(gs, 0x200);
  for (uint32_t psm : {0x03u, 0x05u, 0x3fu}) {
    for (const Sampling& c : samplings) {
      gs.memory().Clear();
      W(kTEX1_1, c.tex1);
      W(kTEX0_1, MakeTex0(0x200, 1, psm, 4, 4, 0, 2));
      Prim(c.type, false, true, false, false, c.fst);
      Color(0x80, 0x80, 0x80, 0x30);
      if (c.type == kTriangle) {
        W(kST, MakeSt(0, 0)); V(0, 0);
        W(kST, MakeSt(1, 0)); V(32 * 16, 0);
        W(kST, MakeSt(0, 1)); V(0, 32 * 16);
      } else {
        W(kUV, MakeUv(8, 8)); V(0, 0);
        W(kUV, MakeUv(16 * 16, 16 * 16)); V(32 * 16, 32 * 16);
      }
      EXPECT_EQ(Px(2, 2), 0x30303030u) << c.name << ", format 0x" << std::hex << psm;
    }
  }
}

TEST_F(Raster, ClutCsm1EightBit) {
  // 8-bit texture whose texel (i, 0) is index i; a 16 x 16 PSMCT32 palette at block 0x300.
  for (uint32_t i = 0; i < 64; ++i) gs.memory().WritePixel(kPSMT8, 0x200, 2, i % 16, i / 16, i);
  // CSM1 places entries 8-15 on the second row and 16-23 at x 8-15 of the first.
  struct { uint32_t index, x, y; } where[] = {{0, 0, 0}, {7, 7, 0}, {8, 0, 1}, {16, 8, 0},
                                              {24, 8, 1}, {32, 0, 2}, {63, 15, 3}};
  for (auto w : where) gs.memory().WritePixel(kPSMCT32, 0x300, 1, w.x, w.y, 0x11000000u | w.index * 3);
  W(kTEX0_1, MakeTex0(0x200, 2, kPSMT8, 4, 4, 1, 1, 0x300, kPSMCT32, 0, 0, 1));
  Prim(kSprite, false, true, false, false, true);
  W(kUV, MakeUv(8, 8)); V(0, 0);
  W(kUV, MakeUv(16 * 16 + 8, 4 * 16 + 8)); V(16 * 16, 4 * 16);
  for (auto w : where) EXPECT_EQ(Px(int(w.index % 16), int(w.index / 16)), 0x11000000u | w.index * 3) << w.index;
}

TEST_F(Raster, ClutCsm2AndCsaFourBit) {
  // CSM2: 16-bit entries in a row at (COU x 16, COV) of a CBW-wide buffer.
  for (uint32_t i = 0; i < 16; ++i) gs.memory().WritePixel(kPSMT4, 0x200, 2, i, 0, i);
  for (uint32_t i = 0; i < 16; ++i)
    gs.memory().WritePixel(kPSMCT16, 0x300, 1, 16 + i, 3, 0x8000 | i);  // red = i << 3
  W(kTEXCLUT, 1 | 1 << 6 | 3 << 12);
  W(kTEXA, uint64_t{0x80} << 32);
  W(kTEX0_1, MakeTex0(0x200, 2, kPSMT4, 4, 4, 1, 1, 0x300, kPSMCT16, 1, 0, 1));
  Prim(kSprite, false, true, false, false, true);
  W(kUV, MakeUv(8, 8)); V(0, 0);
  W(kUV, MakeUv(16 * 16 + 8, 24)); V(16 * 16, 16);
  EXPECT_EQ(Px(5, 0), 0x80000000u | 5 << 3);
  EXPECT_EQ(Px(15, 0), 0x80000000u | 15 << 3);
  // CSA 1 with a CSM1 16-bit palette of 8 x 2: index i reads entry 16 + i of the CLUT buffer,
  // which a load with CSA 1 filled.
  gs.memory().Clear();
  for (uint32_t i = 0; i < 16; ++i) gs.memory().WritePixel(kPSMT4, 0x200, 2, i, 0, i);
  for (uint32_t i = 0; i < 16; ++i) gs.memory().WritePixel(kPSMCT16, 0x340, 1, i % 8, i / 8, 0x8000 | i << 5);
  W(kTEX0_1, MakeTex0(0x200, 2, kPSMT4, 4, 4, 1, 1, 0x340, kPSMCT16, 0, 1, 1));
  EXPECT_EQ(gs.clut()[16 + 9], 0x8000 | 9 << 5);
  Prim(kSprite, false, true, false, false, true);
  W(kUV, MakeUv(8, 8)); V(0, 0);
  W(kUV, MakeUv(16 * 16 + 8, 24)); V(16 * 16, 16);
  EXPECT_EQ(Px(9, 0), 0x80000000u | (9u << 3) << 8);
  // CLD 0 keeps the loaded CLUT when TEX0 changes.
  W(kTEX0_1, MakeTex0(0x200, 2, kPSMT4, 4, 4, 1, 1, 0, kPSMCT16, 0, 1, 0));
  EXPECT_EQ(gs.clut()[16 + 9], 0x8000 | 9 << 5);
}

TEST_F(Raster, BlendingFormula) {
  struct Case {
    const char* name;
    uint64_t alpha;
    bool colclamp, pabe;
    uint32_t src_a, expected;
  } cases[] = {
      {"(Cs-Cd)*FIX+Cd, FIX 0x40", MakeAlpha(0, 1, 2, 1, 0x40), true, false, 0x80, 150},
      {"(Cs-Cd)*As+Cd, As 0x20", MakeAlpha(0, 1, 0, 1, 0), true, false, 0x20, 125},
      {"Cs+Cd clamped", MakeAlpha(0, 2, 2, 1, 0x80), true, false, 0x80, 255},
      {"Cs+Cd masked", MakeAlpha(0, 2, 2, 1, 0x80), false, false, 0x80, (200 + 100) & 0xff},
      {"Cd-Cs clamped to 0", MakeAlpha(1, 0, 2, 2, 0x80), true, false, 0x80, 0},
      {"PABE: As below 0x80 not blended", MakeAlpha(0, 2, 2, 1, 0x80), true, true, 0x7f, 200},
      {"PABE: As 0x80 blended", MakeAlpha(0, 2, 2, 1, 0x80), true, true, 0x80, 255},
  };
  for (const Case& c : cases) {
    gs.memory().WritePixel(kPSMCT32, 0, 1, 0, 0, 0x40000000u | 100);
    W(kALPHA_1, c.alpha);
    W(kCOLCLAMP, c.colclamp);
    W(kPABE, c.pabe);
    Color(200, 0, 0, c.src_a);
    Prim(kSprite, false, false, false, true);
    V(0, 0); V(16, 16);
    EXPECT_EQ(Px(0, 0) & 0xff, c.expected) << c.name;
    EXPECT_EQ(Px(0, 0) >> 24, c.src_a) << c.name;  // blending leaves the source alpha
  }
}

TEST_F(Raster, DepthTests) {
  struct Case { uint32_t ztst; uint32_t z; bool zmsk; bool drawn; uint32_t z_after; } cases[] = {
      {0, 900, false, false, 500},  // never
      {1, 100, false, true, 100},   // always
      {2, 500, false, true, 500},   // greater or equal: equal passes
      {2, 499, false, false, 500},
      {3, 500, false, false, 500},  // greater: equal fails
      {3, 501, false, true, 501},
      {3, 900, true, true, 500},    // ZMSK: drawn, depth kept
  };
  for (const Case& c : cases) {
    gs.memory().WritePixel(kPSMCT32, 0, 1, 0, 0, 0);
    gs.memory().WritePixel(kPSMZ32, 320, 1, 0, 0, 500);
    W(kZBUF_1, MakeZbuf(10, 0, c.zmsk));
    W(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 1, c.ztst));
    Color(1, 2, 3);
    Prim(kSprite);
    V(0, 0, c.z); V(16, 16, c.z);
    EXPECT_EQ(Px(0, 0) != 0, c.drawn) << c.ztst << " " << c.z;
    EXPECT_EQ(Z(0, 0), c.z_after) << c.ztst << " " << c.z;
  }
}

TEST_F(Raster, AlphaTestAndFailActions) {
  struct Case {
    uint32_t atst, aref, afail, a;
    uint32_t color_after, z_after;
  } cases[] = {
      {1, 0, 0, 0x10, 0x10030201, 7},      // always: all written
      {0, 0, 0, 0x10, 0xff000000, 500},    // never, KEEP: nothing
      {2, 0x40, 1, 0x80, 0x80030201, 500}, // less fails, FB_ONLY: colour, no depth
      {2, 0x40, 2, 0x80, 0xff000000, 7},   // ZB_ONLY: depth, no colour
      {2, 0x40, 3, 0x80, 0xff030201, 500}, // RGB_ONLY: colour without alpha, no depth
      {4, 0x80, 0, 0x80, 0x80030201, 7},   // equal passes
      {7, 0x80, 0, 0x80, 0xff000000, 500}, // not equal fails
      {6, 0x80, 0, 0x81, 0x81030201, 7},   // greater passes
  };
  for (const Case& c : cases) {
    gs.memory().WritePixel(kPSMCT32, 0, 1, 0, 0, 0xff000000u);
    gs.memory().WritePixel(kPSMZ32, 320, 1, 0, 0, 500);
    W(kTEST_1, MakeTest(1, c.atst, c.aref, c.afail, 0, 0, 1, 1));
    Color(1, 2, 3, c.a);
    Prim(kSprite);
    V(0, 0, 7); V(16, 16, 7);
    EXPECT_EQ(Px(0, 0), c.color_after) << c.atst << "/" << c.afail;
    EXPECT_EQ(Z(0, 0), c.z_after) << c.atst << "/" << c.afail;
  }
}

TEST_F(Raster, DestinationAlphaTest) {
  gs.memory().WritePixel(kPSMCT32, 0, 1, 0, 0, 0x80000000u);
  gs.memory().WritePixel(kPSMCT32, 0, 1, 1, 0, 0x00000000u);
  W(kTEST_1, MakeTest(0, 0, 0, 0, 1, 0, 1, 1));  // DATE, DATM 0: pass where the bit is 0
  Color(9, 9, 9, 0x80);
  Prim(kSprite);
  V(0, 0); V(32, 16);
  EXPECT_EQ(Px(0, 0), 0x80000000u);
  EXPECT_EQ(Px(1, 0), 0x80090909u);
}

TEST_F(Raster, Fog) {
  W(kFOGCOL, 0x0000ff);
  Color(0, 0, 200);
  Prim(kSprite, false, false, true);
  const struct { uint32_t f; uint32_t r, b; } cases[] = {{0, 255, 0}, {255, 0, 200}, {128, 127, 100}};
  for (auto c : cases) {
    W(kXYZF2, MakeXyzf(kOff, kOff, 0, c.f));
    W(kXYZF2, MakeXyzf(kOff + 16, kOff + 16, 0, c.f));
    EXPECT_EQ(Px(0, 0) & 0xff, c.r) << c.f;
    EXPECT_EQ((Px(0, 0) >> 16) & 0xff, c.b) << c.f;
  }
}

TEST_F(Raster, ScissorMaskAndOffset) {
  W(kSCISSOR_1, MakeScissor(2, 5, 1, 3));
  W(kXYOFFSET_1, MakeXyoffset(100 * 16, 200 * 16));
  Color(255, 255, 255);
  Prim(kSprite);
  W(kXYZ2, MakeXyz(100 * 16, 200 * 16, 0));
  W(kXYZ2, MakeXyz(164 * 16, 264 * 16, 0));
  EXPECT_EQ(Covered(), 4 * 3);
  EXPECT_NE(Px(2, 1), 0u);
  EXPECT_NE(Px(5, 3), 0u);
  EXPECT_EQ(Px(6, 3), 0u);
  EXPECT_EQ(Px(2, 4), 0u);
  // FBMSK keeps the masked bits.
  W(kSCISSOR_1, MakeScissor(0, 63, 0, 63));
  W(kFRAME_1, MakeFrame(0, 1, kPSMCT32, 0xff00ff00));
  gs.memory().WritePixel(kPSMCT32, 0, 1, 10, 10, 0x11223344);
  Color(0xaa, 0xbb, 0xcc, 0x80);
  W(kXYZ2, MakeXyz(110 * 16, 210 * 16, 0));
  W(kXYZ2, MakeXyz(111 * 16, 211 * 16, 0));
  EXPECT_EQ(Px(10, 10), 0x11cc33aau);
}

TEST_F(Raster, SixteenBitFrameDitherAndFba) {
  W(kFRAME_1, MakeFrame(0, 1, kPSMCT16));
  W(kFBA_1, 1);
  Color(255, 128, 8, 0);
  Prim(kSprite);
  V(0, 0); V(16, 16);
  EXPECT_EQ(gs.memory().ReadPixel(kPSMCT16, 0, 1, 0, 0), uint32_t(31 | 16 << 5 | 1 << 10 | 0x8000));
  // Dithering adds the DIMX entry before the colour is cut to 5 bits.
  W(kFBA_1, 0);
  W(kDTHE, 1);
  W(kDIMX, uint64_t{3} << 4);  // entry (0, 1) is 3
  Color(5, 5, 5, 0);
  V(16, 0); V(32, 16);
  EXPECT_EQ(gs.memory().ReadPixel(kPSMCT16, 0, 1, 1, 0), uint32_t(1 | 1 << 5 | 1 << 10));
}

TEST_F(Raster, KickRules) {
  Color(255, 255, 255);
  Prim(kSprite);
  W(kXYZ3, MakeXyz(kOff, kOff, 0));
  W(kXYZ3, MakeXyz(kOff + 16, kOff + 16, 0));  // XYZ3 queues without drawing
  EXPECT_EQ(Covered(), 0);
  V(0, 0);
  Prim(kSprite);  // a PRIM write empties the queue: this vertex starts a new sprite
  V(32, 32);
  EXPECT_EQ(Covered(), 0);
  V(64, 64);
  EXPECT_EQ(Covered(), 4);
  // Context 2 through PRIM CTXT.
  W(kFRAME_2, MakeFrame(0, 1, kPSMCT32));
  W(kSCISSOR_2, MakeScissor(0, 63, 0, 63));
  W(kXYOFFSET_2, MakeXyoffset(kOff, kOff));
  W(kTEST_2, MakeTest(0, 0, 0, 0, 0, 0, 1, 1));
  W(kPRIM, MakePrim(kSprite, false, false, false, false, false, false, true));
  Color(7, 7, 7);
  V(40 * 16, 0); V(41 * 16, 16);
  EXPECT_EQ(Px(40, 0) & 0xff, 7u);
}

TEST_F(Raster, MipLevelFromLodAndPerspective) {
  // Level 0 (16 x 16) is all 0x10, level 1 (8 x 8, at block 0x240) all 0x20.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) gs.memory().WritePixel(kPSMCT32, 0x200, 1, x, y, 0x80000010u);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) gs.memory().WritePixel(kPSMCT32, 0x240, 1, x, y, 0x80000020u);
  W(kTEX0_1, MakeTex0(0x200, 1, kPSMCT32, 4, 4, 1, 1));
  W(kMIPTBP1_1, 0x240 | uint64_t{1} << 14);
  const struct { uint64_t tex1; float q; uint32_t expected; } cases[] = {
      {1 | 1 << 2 | 2 << 6 | uint64_t{16} << 32, 1.0f, 0x20},  // LCM 1, K 1.0: level 1
      {1 | 0 << 2 | 2 << 6 | uint64_t{16} << 32, 1.0f, 0x10},  // MXL 0 keeps level 0
      {0 | 1 << 2 | 2 << 6, 0.5f, 0x20},                       // LOD = log2(1/Q) = 1
      {0 | 1 << 2 | 2 << 6, 1.0f, 0x10},                       // LOD 0: magnification
  };
  for (auto c : cases) {
    W(kTEX1_1, c.tex1);
    Prim(kSprite, false, true);
    W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80, c.q));
    W(kST, MakeSt(0, 0)); V(0, 0);
    W(kST, MakeSt(c.q, c.q)); V(16 * 16, 16 * 16);
    EXPECT_EQ(Px(3, 3) & 0xff, c.expected) << std::hex << c.tex1;
  }
  // A perspective triangle: s/q and t/q stay exact at the vertices' texels.
  UploadTexture(gs, 0x200);
  W(kTEX1_1, 1);
  Prim(kTriangle, false, true);
  W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80, 1.0f)); W(kST, MakeSt(0.5f / 16, 0.5f / 16)); V(0, 0);
  W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80, 0.5f)); W(kST, MakeSt(0.25f, 0.5f / 32)); V(16 * 16, 0);
  W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80, 1.0f)); W(kST, MakeSt(0.5f / 16, 1.0f)); V(0, 16 * 16);
  EXPECT_EQ(Px(0, 0), 0x80000000u);
  EXPECT_EQ(Px(0, 8) & 0xffff, 8u << 8);  // q constant along the left edge: linear
}

}  // namespace
}  // namespace gs

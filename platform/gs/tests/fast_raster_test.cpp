// The rasterizer against the plain reference one: random primitives in every drawing state the
// games use, drawn by both into equal memories, compared byte for byte. And the address tables
// against the memory's own addressing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gs/address_tables.h"
#include "platform/gs/gs.h"
#include "platform/gs/raster_lanes.h"
#include "platform/gs/raster_triangle.h"
#include "platform/gs/reference_raster.h"
#include "platform/gs/regs.h"

namespace gs {
namespace {

TEST(AddressTables, EqualTheMemorysAddressing) {
  struct Format {
    uint32_t psm;
    uint32_t (*addr)(uint32_t, uint32_t, uint32_t, uint32_t);
  };
  const Format formats[] = {
      {kPSMCT32, LocalMemory::WordAddr32}, {kPSMCT24, LocalMemory::WordAddr32},
      {kPSMT8H, LocalMemory::WordAddr32},  {kPSMZ32, LocalMemory::WordAddr32Z},
      {kPSMZ24, LocalMemory::WordAddr32Z}, {kPSMCT16, LocalMemory::HalfAddr16},
      {kPSMCT16S, LocalMemory::HalfAddr16S}, {kPSMZ16, LocalMemory::HalfAddr16Z},
      {kPSMZ16S, LocalMemory::HalfAddr16SZ}, {kPSMT8, LocalMemory::ByteAddr8},
      {kPSMT4, LocalMemory::NibbleAddr4},
  };
  std::mt19937 rng(7);
  for (const Format& f : formats) {
    const AddressTable* t = AddressTableFor(f.psm);
    ASSERT_NE(t, nullptr) << f.psm;
    for (int i = 0; i < 20000; ++i) {
      // Ends of the memory and of the coordinate range included.
      uint32_t bp = i < 100 ? 16383 - uint32_t(i) : rng() % 16384;
      uint32_t bw = rng() % 64, x = rng() % 4096, y = rng() % 4096;
      ASSERT_EQ(t->Addr(bp, bw, x, y), f.addr(bp, bw, x, y))
          << "psm " << f.psm << " bp " << bp << " bw " << bw << " at " << x << "," << y;
    }
  }
  EXPECT_EQ(AddressTableFor(0x3f), nullptr);
}

// The edges' bounds set up through one reciprocal give FloorStep::Init's quotients and
// remainders: values either side of multiples of the divisor, exact multiples, negatives, and
// the largest edge values and divisors a triangle has.
TEST(EdgeBounds, OneReciprocalGivesTheDivisionsValues) {
  const int64_t dens[] = {1, 3, 16, 48, 1000 * 16 + 5, 65535 * 16, (int64_t{1} << 20) - 16};
  const int64_t bases[] = {0, 1, 7, 123456789, int64_t{1} << 33, (int64_t{1} << 35) - 1};
  for (int64_t den : dens) {
    for (int64_t base : bases) {
      for (int64_t mult : {int64_t{0}, int64_t{1}, int64_t{3}, int64_t{1} << 14}) {
        for (int64_t off : {int64_t{-1}, int64_t{0}, int64_t{1}}) {
          for (int64_t sign : {int64_t{1}, int64_t{-1}}) {
            const int64_t n = sign * (base / den * den + mult * den + off);
            const int64_t step = -n / 3 + off;
            gs::pipeline::FloorStep want, got;
            want.Init(n, step, den);
            gs::pipeline::InitFloorStep(&got, n, step, den);
            ASSERT_EQ(got.q, want.q) << n << " / " << den;
            ASSERT_EQ(got.r, want.r) << n << " / " << den;
            ASSERT_EQ(got.dq, want.dq) << step << " / " << den;
            ASSERT_EQ(got.dr, want.dr) << step << " / " << den;
            ASSERT_EQ(got.d, want.d);
          }
        }
      }
    }
  }
}

// Two GSs fed the same writes: one draws with the rasterizer, one with the reference.
class AgainstReference : public ::testing::Test {
 public:
  void SetUp() override { ref.SetDrawer(DrawWithReference); }
  void W(uint8_t reg, uint64_t v) {
    fast.WriteRegister(reg, v);
    ref.WriteRegister(reg, v);
  }
  // Both memories filled with the same noise, so that tests and blending see varied pixels.
  void Noise(uint32_t seed) {
    std::mt19937 r(seed);
    uint8_t* a = fast.memory().bytes();
    for (size_t i = 0; i < LocalMemory::kBytes; i += 4) {
      uint32_t v = r();
      std::memcpy(a + i, &v, 4);
    }
    std::memcpy(ref.memory().bytes(), a, LocalMemory::kBytes);
  }
  // The first byte where the memories differ, or -1.
  long FirstDifference() const {
    const uint8_t* a = fast.memory().bytes();
    const uint8_t* b = ref.memory().bytes();
    if (std::memcmp(a, b, LocalMemory::kBytes) == 0) return -1;
    for (size_t i = 0; i < LocalMemory::kBytes; ++i)
      if (a[i] != b[i]) return long(i);
    return -1;
  }
  Gs fast, ref;
};

// One random drawing state, described for the failure message.
struct Case {
  std::mt19937 rng;
  std::string what;
  bool blended_sprites = false;  // only untextured, blended sprites
  bool lane_states = false;      // only triangles in states the lane spans draw
  bool sprite_rows = false;      // only sprites, mostly textured, into 32- and 24-bit frames
  // The texture's width (log 2) and its columns' wrap, as the state took them.
  uint32_t tw = 0, wms = 0, minu = 0, maxu = 0;
  // With lane_states, only one of the states the lane spans fix (their depth tested and
  // written, S, T and Q, no fog or destination test): 1 Gouraud, bilinear, the common mix;
  // 2 Gouraud, opaque; 3 flat, opaque; 4 flat, alpha tested. 0: any.
  int fixed_state = 0;
  // 1 triangles a few pixels wide, 2 a few rows tall, 3 each vertex a subpixel or two off the
  // line through the two before: their attributes steep.
  int slivers = 0;
  int last_x[2] = {}, last_y[2] = {};  // (3: the two vertices before)
  int placed = 0;
  explicit Case(uint32_t seed) : rng(seed) {}
  uint32_t Pick(const char* name, std::initializer_list<uint32_t> options) {
    uint32_t v = *(options.begin() + rng() % options.size());
    what += std::string(name) + "=" + std::to_string(v) + " ";
    return v;
  }
  uint32_t Range(uint32_t n) { return rng() % n; }
  bool Chance(int percent) { return int(rng() % 100) < percent; }
};

constexpr uint32_t kOff = 1024;  // XYOFFSET in pixels

using Writer = std::function<void(uint8_t reg, uint64_t value)>;

void SetState(const Writer& W, Case& c, int ctxt) {
  const uint8_t k = uint8_t(ctxt);
  uint32_t fpsm =
      c.lane_states   ? c.Pick("fpsm", {kPSMCT32, kPSMCT32, kPSMCT24, kPSMZ32})
      : c.sprite_rows ? c.Pick("fpsm", {kPSMCT32, kPSMCT32, kPSMCT24, kPSMCT24, kPSMZ32, kPSMCT16})
                      : c.Pick("fpsm", {kPSMCT32, kPSMCT32, kPSMCT24, kPSMCT16, kPSMCT16S, kPSMZ32,
                                        kPSMT8});
  uint32_t fbmsk = c.Chance(20) ? c.rng() : 0;
  if (c.fixed_state >= 1 && c.fixed_state <= 3) fbmsk = 0;
  // Now and then the frame lies on the textures, which are then drawn into and read.
  uint32_t fbp = c.lane_states   ? 0
                 : c.sprite_rows ? c.Pick("fbp", {0, 0, 0, 0, 0, 0, 0, 128})
                                 : c.Pick("fbp", {0, 0, 0, 0, 128});
  W(kFRAME_1 + k, MakeFrame(fbp, c.Pick("fbw", {2, 3, 4}), fpsm, fbmsk));
  uint32_t zpsm = c.lane_states ? c.Pick("zpsm", {0, 1}) : c.Pick("zpsm", {0, 1, 2, 10, 3});
  W(kZBUF_1 + k, MakeZbuf(64, zpsm, c.Chance(20) && c.fixed_state == 0));
  W(kXYOFFSET_1 + k, MakeXyoffset(kOff * 16, kOff * 16));
  if (c.Chance(30)) {
    uint32_t x0 = c.Range(100), y0 = c.Range(100);
    W(kSCISSOR_1 + k, MakeScissor(x0, x0 + c.Range(120), y0, y0 + c.Range(120)));
  } else {
    W(kSCISSOR_1 + k, MakeScissor(0, 191, 0, 191));
  }
  uint32_t ate = c.sprite_rows ? c.Pick("ate", {0, 1}) : c.Pick("ate", {0, 0, 1});
  uint32_t atst = c.Range(8), aref = c.Range(256);
  uint32_t afail = c.Range(4), date = c.Pick("date", {0, 0, 0, 1}), datm = c.Range(2);
  uint32_t zte = c.Pick("zte", {0, 1, 1}), ztst = c.Pick("ztst", {0, 1, 2, 2, 3});
  if (c.fixed_state != 0) {
    c.what += "(fixed state " + std::to_string(c.fixed_state) + " over these) ";
    ate = c.fixed_state == 4;
    date = 0;
    zte = 1;
    ztst = ztst == 3 ? 3 : 2;
  }
  c.what += "atst=" + std::to_string(atst) + " afail=" + std::to_string(afail) + " ";
  W(kTEST_1 + k, MakeTest(ate, atst, aref, afail, date, datm, zte, ztst));
  // The games' usual mix, (Cs - Cd) x C + Cd, often; any other now and then.
  if (c.fixed_state == 1) {
    W(kALPHA_1 + k, MakeAlpha(0, 1, 0, 1, c.Range(256)));
  } else if (c.Chance(40)) {
    W(kALPHA_1 + k, MakeAlpha(0, 1, c.Pick("mix_c", {0, 1, 2}), 1, c.Range(256)));
  } else {
    W(kALPHA_1 + k, MakeAlpha(c.Range(3), c.Range(3), c.Range(3), c.Range(3), c.Range(256)));
  }
  W(kFBA_1 + k, c.Chance(20));
  W(kPABE, c.Chance(20) && c.fixed_state != 1);
  W(kCOLCLAMP, c.Pick("colclamp", {1, 1, 0}) || c.fixed_state == 1);
  W(kDTHE, c.Pick("dthe", {0, 0, 1}));
  W(kDIMX, uint64_t(c.rng()) << 32 | c.rng());
  W(kSCANMSK, c.Pick("scanmsk", {0, 0, 0, 2, 3}));
  W(kFOGCOL, c.rng() & 0xffffff);
  W(kTEXA, uint64_t{c.Range(256)} | uint64_t{c.Chance(50)} << 15 | uint64_t{c.Range(256)} << 32);

  uint32_t tpsm = c.Pick("tpsm", {kPSMCT32, kPSMCT24, kPSMCT16, kPSMCT16S, kPSMT8, kPSMT8,
                                  kPSMT4, kPSMT8H, kPSMT4HL, kPSMT4HH, kPSMZ32, kPSMZ16});
  uint32_t tw = c.Pick("tw", {3, 5, 6}), th = c.Pick("th", {2, 5, 6});
  uint32_t cpsm = c.Pick("cpsm", {kPSMCT32, kPSMCT16, kPSMCT16S});
  uint32_t csm = c.Range(2), csa = c.Range(32);
  uint32_t tfx = c.Pick("tfx", {0, 1, 2, 3}), tcc = c.Range(2);
  W(kTEXCLUT, uint64_t{c.Range(4)} | uint64_t{c.Range(4)} << 6 | uint64_t{c.Range(64)} << 12);
  W(kTEX0_1 + k, MakeTex0(0x1000 + c.Range(64) * 32, c.Pick("tbw", {1, 2}), tpsm, tw, th, tcc,
                          tfx, 0x3000 + c.Range(64), cpsm, csm, csa, c.Pick("cld", {0, 0, 1})));
  uint32_t wms = c.Pick("wms", {0, 1, 2, 3}), wmt = c.Pick("wmt", {0, 1, 2, 3});
  uint64_t minu = c.Range(64), maxu = c.Range(64), minv = c.Range(64), maxv = c.Range(64);
  c.tw = tw; c.wms = wms; c.minu = uint32_t(minu); c.maxu = uint32_t(maxu);
  W(kCLAMP_1 + k, uint64_t{wms} | uint64_t{wmt} << 2 | minu << 4 | maxu << 14 | minv << 24 |
                      maxv << 34);
  uint32_t lcm = c.sprite_rows ? c.Pick("lcm", {0, 1, 1, 1}) : c.Pick("lcm", {0, 0, 1});
  uint32_t mxl = c.Range(4);
  uint32_t mmag = c.Pick("mmag", {0, 1}), mmin = c.Pick("mmin", {0, 1, 1, 2, 3, 4, 5});
  if (c.lane_states && !lcm) {
    // One filter for every pixel, so that the texture is taken flat.
    mmin = c.Pick("mmin", {0, 1});
    if (c.fixed_state == 1) mmin = 1;
    mmag = mmin;
  }
  uint32_t mtba = c.Range(2), l = c.Range(4);
  uint64_t kk = c.Range(4096);
  W(kTEX1_1 + k, uint64_t{lcm} | uint64_t{mxl} << 2 | uint64_t{mmag} << 5 |
                     uint64_t{mmin} << 6 | uint64_t{mtba} << 9 | uint64_t{l} << 19 | kk << 32);
  W(kMIPTBP1_1 + k, uint64_t{0x1800} | uint64_t{2} << 14 | uint64_t{0x1900} << 20 |
                        uint64_t{1} << 34 | uint64_t{0x1940} << 40 | uint64_t{1} << 54);
  W(kMIPTBP2_1 + k, uint64_t{0x1980} | uint64_t{1} << 14 | uint64_t{0x19a0} << 20 |
                        uint64_t{1} << 34 | uint64_t{0x19c0} << 40 | uint64_t{1} << 54);
}

// A random vertex around the drawing area (sometimes far outside, sometimes large).
void Vertex(const Writer& W, Case& c, bool big) {
  float q = c.Chance(3) ? 0.0f : 0.05f + float(c.Range(2000)) / 1000.0f;
  float s = (float(c.Range(3000)) / 1000.0f - 1.0f) * q, tt = (float(c.Range(3000)) / 1000.0f - 1.0f) * q;
  W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
  W(kST, MakeSt(s, tt));
  W(kUV, MakeUv(c.Range(16384), c.Range(16384)));
  W(kFOG, uint64_t{c.Range(256)} << 56);
  int span = big ? 4000 * 16 : 200 * 16;
  int x = int(kOff * 16) - (big ? 1000 * 16 : 8 * 16) + int(c.Range(uint32_t(span)));
  int y = int(kOff * 16) - (big ? 1000 * 16 : 8 * 16) + int(c.Range(uint32_t(span)));
  // Within three pixels' width or three rows' height: many nearly flat.
  if (c.slivers == 1 && !big) x = int(kOff * 16) + 40 * 16 + int(c.Range(3 * 16));
  if (c.slivers == 2 && !big) y = int(kOff * 16) + 40 * 16 + int(c.Range(3 * 16));
  if (c.slivers == 3 && c.placed >= 2) {
    const int dx = c.last_x[1] - c.last_x[0], dy = c.last_y[1] - c.last_y[0];
    const int k = 1 + int(c.Range(3));
    x = c.last_x[0] - dx * k / 4 + int(c.Range(3)) - 1;
    y = c.last_y[0] - dy * k / 4 + int(c.Range(3)) - 1;
  }
  c.last_x[0] = c.last_x[1]; c.last_y[0] = c.last_y[1];
  c.last_x[1] = x; c.last_y[1] = y;
  ++c.placed;
  uint32_t z = c.Chance(20) ? c.rng() : c.Range(1u << 24);
  uint8_t reg = c.Chance(30) ? kXYZF2 : kXYZ2;
  uint64_t word = reg == kXYZF2 ? MakeXyzf(uint32_t(x), uint32_t(y), z, c.Range(256))
                                : MakeXyz(uint32_t(x), uint32_t(y), z);
  W(reg, word);
}

// A sprite's two corners: often 1-9 pixels wide or high, its edges on any subpixel, its
// texture coordinates stepping by less or more than a texel per pixel, now and then the
// colour 0x80 that leaves the texels as they are.
void SpriteCorners(const Writer& W, Case& c, bool xyzf) {
  int w = c.Chance(60) ? int(c.Range(10 * 16)) : int(c.Range(200 * 16));
  int h = c.Chance(50) ? int(c.Range(10 * 16)) : int(c.Range(200 * 16));
  int x = int(kOff * 16) - 8 * 16 + int(c.Range(200 * 16));
  int y = int(kOff * 16) - 8 * 16 + int(c.Range(200 * 16));
  uint32_t z = c.Chance(20) ? c.rng() : c.Range(1u << 24);
  uint32_t u = c.Range(16384), v = c.Range(16384);
  const bool plain = c.Chance(30);
  // Now and then a texel a pixel across.
  const bool one_to_one = c.Chance(30);
  if (one_to_one) u = c.Range(16384 - uint32_t(w));
  for (int corner = 0; corner < 2; ++corner) {
    float q = 0.05f + float(c.Range(2000)) / 1000.0f;
    float s = float(c.Range(3000)) / 1000.0f * q, tt = float(c.Range(3000)) / 1000.0f * q;
    if (plain) W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80, q));
    else W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
    W(kST, MakeSt(s, tt));
    W(kUV, MakeUv(u, v));
    W(kFOG, uint64_t{c.Range(256)} << 56);
    uint32_t cx = uint32_t(x + corner * w), cy = uint32_t(y + corner * h);
    W(xyzf ? kXYZF2 : kXYZ2, xyzf ? MakeXyzf(cx, cy, z, c.Range(256)) : MakeXyz(cx, cy, z));
    u = one_to_one ? u + uint32_t(w) : c.Chance(50) ? (u + c.Range(64 * 16)) & 0x3fff : c.Range(16384);
    v = c.Chance(50) ? (v + c.Range(64 * 16)) & 0x3fff : c.Range(16384);
  }
}

// A random state and a few random primitives of one type in it.
void DrawRandom(const Writer& W, Case& c) {
  int ctxt = int(c.Range(2));
  SetState(W, c, ctxt);
  if (c.sprite_rows) {
    bool tme = c.Pick("tme", {0, 1, 1, 1}), fge = c.Range(3) == 0, abe = c.Range(3) != 0;
    bool fst = c.Pick("fst", {0, 1, 1, 1});
    c.what += "fge=" + std::to_string(fge) + " abe=" + std::to_string(abe) + " ";
    W(kPRIM, MakePrim(kSprite, false, tme, fge, abe, false, fst, ctxt == 1));
    for (int i = 0; i < 3; ++i) SpriteCorners(W, c, c.Chance(30));
    return;
  }
  uint32_t type = c.blended_sprites ? uint32_t{kSprite}
                  : c.lane_states   ? c.Pick("prim", {kTriangle, kTriangleStrip, kTriangleFan})
                                    : c.Pick("prim", {kPoint, kLine, kLineStrip, kTriangle, kTriangle,
                                                      kTriangleStrip, kTriangleFan, kSprite, kSprite});
  bool iip = c.Range(2), tme = c.blended_sprites ? false : c.Pick("tme", {0, 1, 1});
  bool fge = c.Range(3) == 0;
  bool abe = c.blended_sprites || c.Range(2), fst = c.Pick("fst", {0, 1});
  if (c.fixed_state != 0) {
    iip = c.fixed_state <= 2;
    if (c.fixed_state == 1 || c.fixed_state == 4) tme = true;
    if (c.fixed_state == 1) abe = true;
    if (c.fixed_state == 2 || c.fixed_state == 3) abe = false;
    fge = fst = false;
  }
  c.what += "iip=" + std::to_string(iip) + " fge=" + std::to_string(fge) +
            " abe=" + std::to_string(abe) + " ";
  W(kPRIM, MakePrim(type, iip, tme, fge, abe, false, fst, ctxt == 1));
  bool big = c.Chance(5);
  for (int v = 0; v < 7; ++v) Vertex(W, c, big);
}

// Random primitives in `seeds` random states (only blended sprites, or only the states the lane
// spans draw, or only one they fix, when asked), drawn by both, the memories compared after
// each.
void CompareRandom(AgainstReference& t, uint32_t seeds, bool blended_sprites, bool lane_states,
                   int fixed_state = 0) {
  const Writer both = [&t](uint8_t reg, uint64_t v) { t.W(reg, v); };
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    Case c(seed);
    c.blended_sprites = blended_sprites;
    c.lane_states = lane_states;
    c.fixed_state = fixed_state;
    if (seed % 50 == 1) t.Noise(seed);
    DrawRandom(both, c);
    long at = t.FirstDifference();
    ASSERT_EQ(at, -1) << "seed " << seed << ": " << c.what << "first differing byte " << at;
  }
}

// The spans in lanes are compared on both of their instruction sets: the baseline's, and the
// CPU's own choice (AVX2 where it has it).
struct LaneChoice {
  const char* name;
  bool force_baseline;
};
constexpr LaneChoice kLaneChoices[] = {{"baseline lanes", true}, {"the CPU's lanes", false}};

TEST_F(AgainstReference, RandomPrimitivesInEveryState) {
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    pipeline::ForceBaselineLanes(lanes.force_baseline);
    CompareRandom(*this, 800, false, false);
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles in the states the lane spans draw, every test, blend, texture function, filter,
// wrap, fog and scissor among them, with spans of every length.
TEST_F(AgainstReference, LaneSpansInEveryState) {
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    pipeline::ForceBaselineLanes(lanes.force_baseline);
    CompareRandom(*this, 800, false, true);
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles in each of the states that have spans of their own, their flags fixed: every frame
// and depth kind, texture function, filter, wrap, blend (where not fixed) and scissor among them.
TEST_F(AgainstReference, LaneSpansInTheFixedStates) {
  const struct {
    const char* name;
    int fixed_state;
  } states[] = {{"Gouraud, bilinear, the common mix", 1},
                {"Gouraud, opaque", 2},
                {"flat, opaque", 3},
                {"flat, alpha tested", 4}};
  for (const auto& state : states) {
    for (const LaneChoice& lanes : kLaneChoices) {
      SCOPED_TRACE(std::string(state.name) + ", " + lanes.name);
      pipeline::ForceBaselineLanes(lanes.force_baseline);
      CompareRandom(*this, 300, false, true, state.fixed_state);
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles of every shape the lane rows' walk steps through, in random lane states: slivers,
// edges so flat that a row's first pixel jumps far from the row before, horizontal and vertical
// edges on pixel centres, rows cut by the scissor at the left and the top, one-row triangles,
// and triangles just below and just above the largest area the rows are stepped for. Each in
// every vertex order, mirrored and not (so that either side has the two edges).
TEST_F(AgainstReference, LaneRowsOfEveryShape) {
  struct Shape {
    const char* what;
    int x[3], y[3];  // pixels (x 16) from the drawing origin
    bool scissor;    // drawn inside the scissor 40..150 x 40..150
  };
  const Shape shapes[] = {
      {"steep sliver", {10 * 16, 12 * 16, 11 * 16 + 8}, {5 * 16, 180 * 16, 180 * 16 + 5}, false},
      {"flat sliver", {5 * 16, 180 * 16, 180 * 16 + 3}, {10 * 16, 12 * 16, 11 * 16 + 5}, false},
      {"rows jumping far", {0, 190 * 16, 3 * 16}, {50 * 16, 53 * 16, 57 * 16 + 7}, false},
      {"jumps both ways", {2 * 16, 95 * 16, 188 * 16}, {60 * 16, 64 * 16 + 9, 61 * 16}, false},
      {"one row", {5 * 16, 150 * 16, 80 * 16}, {20 * 16 + 3, 20 * 16 + 6, 20 * 16 + 14}, false},
      {"one pixel's row", {30 * 16 + 2, 31 * 16 + 1, 30 * 16 + 9}, {40 * 16 - 1, 40 * 16 + 1, 40 * 16 + 12}, false},
      {"horizontal top", {10 * 16, 100 * 16, 50 * 16}, {30 * 16, 30 * 16, 90 * 16}, false},
      {"horizontal bottom", {10 * 16, 100 * 16, 50 * 16}, {90 * 16, 90 * 16, 30 * 16}, false},
      {"vertical edge", {20 * 16, 20 * 16, 120 * 16}, {10 * 16, 150 * 16, 70 * 16}, false},
      {"cut at the left and top", {-30 * 16, 170 * 16, 10 * 16}, {20 * 16, 60 * 16, 190 * 16}, true},
      {"cut, flat edges", {-60 * 16, 200 * 16, 45 * 16}, {45 * 16, 52 * 16, 66 * 16}, true},
      {"largest stepped", {-1000 * 16, 1192 * 16, 2009 * 16}, {1192 * 16, -1000 * 16, 2009 * 16}, false},
      {"too large to step", {-1000 * 16, 1192 * 16, 2010 * 16}, {1192 * 16, -1000 * 16, 2010 * 16}, false},
      {"large, shallow", {-1000 * 16, 3000 * 16, 3000 * 16}, {80 * 16, 120 * 16, 1100 * 16}, false},
  };
  const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  Noise(5);
  uint32_t seed = 0;
  for (const LaneChoice& lanes : kLaneChoices) {
    pipeline::ForceBaselineLanes(lanes.force_baseline);
    for (const Shape& shape : shapes) {
      for (const auto& order : orders) {
        for (int mirror = 0; mirror < 2; ++mirror) {
          Case c(++seed * 2654435761u);
          c.lane_states = true;
          const int ctxt = int(c.Range(2));
          SetState(both, c, ctxt);
          if (shape.scissor) W(kSCISSOR_1 + ctxt, MakeScissor(40, 150, 40, 150));
          W(kPRIM, MakePrim(kTriangle, c.Range(2), c.Pick("tme", {0, 1, 1}), c.Range(3) == 0, c.Range(2),
                            false, c.Pick("fst", {0, 1}), ctxt == 1));
          for (int i : order) {
            const int x = mirror ? 191 * 16 - shape.x[i] : shape.x[i];
            const float q = 0.05f + float(c.Range(2000)) / 1000.0f;
            W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
            W(kST, MakeSt(float(c.Range(3000)) / 1000.0f * q, float(c.Range(3000)) / 1000.0f * q));
            W(kUV, MakeUv(c.Range(16384), c.Range(16384)));
            W(kXYZF2, MakeXyzf(uint32_t(int(kOff * 16) + x), uint32_t(int(kOff * 16) + shape.y[i]),
                               c.Chance(20) ? c.rng() : c.Range(1u << 24), c.Range(256)));
          }
          const long at = FirstDifference();
          ASSERT_EQ(at, -1) << lanes.name << ", " << shape.what << ", order " << order[0] << order[1]
                            << order[2] << (mirror ? ", mirrored" : "") << ": " << c.what
                            << "first differing byte " << at;
        }
      }
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// Slivers: triangles a few pixels wide, their colours and coordinates changing by far more than
// a channel's range from one pixel to the next, so that the lanes past a row's end hold values
// no pixel takes.
TEST_F(AgainstReference, LaneSpansOnSlivers) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    pipeline::ForceBaselineLanes(lanes.force_baseline);
    for (uint32_t seed = 1; seed <= 1200; ++seed) {
      Case c(seed);
      c.lane_states = true;
      c.slivers = seed % 4 == 0 ? 1 : seed % 4 == 1 ? 2 : 3;
      c.fixed_state = int(seed % 5);
      DrawRandom(both, c);
      long at = FirstDifference();
      ASSERT_EQ(at, -1) << "seed " << seed << ": " << c.what << "first differing byte " << at;
    }
  }
  pipeline::ForceBaselineLanes(false);
}

TEST_F(AgainstReference, BlendedSpritesInEveryState) { CompareRandom(*this, 300, true, false); }

// Sprites alone, in the states of their rows drawn in lanes and in those left to the pixel
// pipeline, on one drawing thread and on eight (sprites across the bands' edges), on both
// instruction sets of the lanes.
TEST_F(AgainstReference, SpriteRowsInEveryState) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    pipeline::ForceBaselineLanes(lanes.force_baseline);
    for (int threads : {1, 8}) {
      SetDrawThreads(threads);
      for (uint32_t seed = 1; seed <= (threads == 1 ? 1000u : 300u); ++seed) {
        Case c(seed * 7919);
        c.sprite_rows = true;
        if (seed % 50 == 1) Noise(seed);
        DrawRandom(both, c);
        long at = FirstDifference();
        ASSERT_EQ(at, -1) << "threads " << threads << " seed " << seed << ": " << c.what
                          << "first differing byte " << at;
      }
    }
  }
  SetDrawThreads(1);
  pipeline::ForceBaselineLanes(false);
}

// A sprite `n` pixels wide whose first pixel lies `residue` pixels past a multiple of 8, one to
// three rows high, u stepping `step` sixteenths of a texel a pixel (about, unless it is a whole
// number of texels), starting now and then just before an edge of the texture's wrap.
void LaneRowSprite(const Writer& W, Case& c, int n, int residue, int step) {
  const int x = int(kOff + 8 * c.Range(20) + uint32_t(residue)) * 16;
  const int y = int(kOff + c.Range(180)) * 16;
  const int left = int(c.Range(16)), right = int(c.Range(16));  // subpixels before each edge
  const int w = n * 16 - right + left, h = int(1 + c.Range(3)) * 16 - int(c.Range(16));
  const int du = step % 16 == 0 ? step / 16 * w : step * w / 16;
  // The columns where the wrap turns: the texture's edge, the region's ends.
  const int width = 1 << c.tw;
  const int edges[] = {width, int(c.minu), int(c.maxu) + 1, int(c.Range(1024))};
  const int edge = edges[c.Range(4)];
  int u0 = (edge - int(c.Range(4))) * 16 - int(c.Range(16)) - (du < 0 ? du : 0);
  u0 = std::clamp(u0, std::max(0, -du), 16383 - std::max(0, du));
  const uint32_t v0 = c.Range(16384), v1 = c.Chance(50) ? (v0 + c.Range(64 * 16)) & 0x3fff : c.Range(16384);
  const uint32_t z = c.Chance(20) ? c.rng() : c.Range(1u << 24);
  const bool plain = c.Chance(30);
  for (int corner = 0; corner < 2; ++corner) {
    if (plain) W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80, 1.0f));
    else W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), 1.0f));
    W(kUV, MakeUv(uint32_t(u0 + corner * du), corner ? v1 : v0));
    W(kFOG, uint64_t{c.Range(256)} << 56);
    W(kXYZF2, MakeXyzf(uint32_t(x - left + corner * w), uint32_t(y - 8 + corner * h), z, c.Range(256)));
  }
}

// Sprite rows in the states the lanes draw, on both instruction sets: every row length 1-17 at
// every start residue mod 8, u stepping below, at and above one texel a pixel (and backwards),
// across the wraps' edges.
TEST_F(AgainstReference, SpriteRowsInLanesAtEveryLengthAndStart) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  const int kSteps[] = {3, 8, 16, 24, 32, 40, -16, -8};
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    pipeline::ForceBaselineLanes(lanes.force_baseline);
    Noise(5);
    uint32_t seed = 0;
    for (int n = 1; n <= 17; ++n) {
      for (int residue = 0; residue < 8; ++residue) {
        Case c(++seed * 104729);
        c.lane_states = true;
        const int ctxt = int(c.Range(2));
        SetState(both, c, ctxt);
        const bool tme = c.Pick("tme", {0, 1, 1, 1}), fge = c.Range(3) == 0, abe = c.Range(3) != 0;
        c.what += "fge=" + std::to_string(fge) + " abe=" + std::to_string(abe) + " ";
        W(kPRIM, MakePrim(kSprite, false, tme, fge, abe, false, true, ctxt == 1));
        for (int step : kSteps) LaneRowSprite(both, c, n, residue, step);
        long at = FirstDifference();
        ASSERT_EQ(at, -1) << "length " << n << " residue " << residue << ": " << c.what
                          << "first differing byte " << at;
      }
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// A texture read again after its bytes or its palette changed between two primitives drawn with
// the same registers, in each way they can change, on one drawing thread and on eight: the
// second primitive shows the new texels.
TEST(TextureChanges, TheNextPrimitiveReadsTheNewTexels) {
  constexpr uint32_t kTex = 0x1000, kClut = 0x1100, kOther = 0x1200;
  constexpr uint32_t kOld = 0x80112233, kNew = 0x80445566;
  enum Way { kPoke, kUpload, kDrawnInto, kCopied, kPalette, kPaletteDrawnInto };
  struct Row {
    const char* what;
    Way way;
    uint32_t psm;
  };
  const Row rows[] = {
      {"bytes written into memory", kPoke, kPSMCT32},
      {"a host-to-local transfer", kUpload, kPSMCT32},
      {"a sprite drawn into it", kDrawnInto, kPSMCT32},
      {"a local-to-local copy", kCopied, kPSMCT32},
      {"a palette loaded", kPalette, kPSMT8},
      {"its indices written", kPoke, kPSMT8},
      {"its palette drawn into and loaded", kPaletteDrawnInto, kPSMT8},
  };
  for (int threads : {1, 8}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", threads " + std::to_string(threads));
      SetDrawThreads(threads);
      auto g = std::make_unique<Gs>();
      auto fill = [&](uint32_t bp, uint32_t psm, uint32_t value) {
        g->WriteRegister(kBITBLTBUF, MakeBitbltbuf(0, 0, 0, bp, 1, psm));
        g->WriteRegister(kTRXPOS, MakeTrxpos(0, 0, 0, 0));
        g->WriteRegister(kTRXREG, MakeTrxreg(16, 16));
        g->WriteRegister(kTRXDIR, 0);
        const uint64_t word = psm == kPSMT8 ? 0x0101010101010101ull * (value & 0xff)
                                            : uint64_t{value} << 32 | value;
        for (int i = 0; i < (psm == kPSMT8 ? 32 : 128); ++i) g->WriteImage(&word, 1);
      };
      // Palette entry 0 in the old colour, 1 in the new; the texels all index 0.
      fill(kClut, kPSMCT32, kOld);
      g->memory().WritePixel(kPSMCT32, kClut, 1, 1, 0, kNew);
      fill(kTex, row.psm, row.psm == kPSMT8 ? 0 : kOld);
      fill(kOther, kPSMCT32, kNew);
      g->WriteRegister(kFRAME_1, MakeFrame(0, 1, kPSMCT32));
      g->WriteRegister(kFRAME_2, MakeFrame(kTex / 32, 1, kPSMCT32));
      g->WriteRegister(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 0, 1));
      g->WriteRegister(kTEST_2, MakeTest(0, 0, 0, 0, 0, 0, 0, 1));
      g->WriteRegister(kSCISSOR_1, MakeScissor(0, 63, 0, 63));
      g->WriteRegister(kSCISSOR_2, MakeScissor(0, 15, 0, 15));
      g->WriteRegister(kTEX0_1, MakeTex0(kTex, 1, row.psm, 4, 4, 1, 1, kClut, kPSMCT32, 0, 0, 1));
      // A decal sprite over 16 x 16 pixels at `x`.
      auto draw = [&](int x) {
        g->WriteRegister(kPRIM, MakePrim(kSprite, false, true, false, false, false, true, false));
        g->WriteRegister(kUV, MakeUv(0, 0));
        g->WriteRegister(kXYZ2, MakeXyz(uint32_t(x * 16), 0, 0));
        g->WriteRegister(kUV, MakeUv(16 * 16, 16 * 16));
        g->WriteRegister(kXYZ2, MakeXyz(uint32_t(x + 16) * 16, 16 * 16, 0));
      };
      draw(0);
      switch (row.way) {
        case kPoke:
          for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
              g->memory().WritePixel(row.psm, kTex, 1, x, y, row.psm == kPSMT8 ? 1 : kNew);
          break;
        case kUpload: fill(kTex, kPSMCT32, kNew); break;
        case kDrawnInto:
        case kPaletteDrawnInto:
          if (row.way == kPaletteDrawnInto) g->WriteRegister(kFRAME_2, MakeFrame(kClut / 32, 1, kPSMCT32));
          g->WriteRegister(kPRIM, MakePrim(kSprite, false, false, false, false, false, false, true));
          g->WriteRegister(kRGBAQ, MakeRgbaq(0x66, 0x55, 0x44, 0x80));
          g->WriteRegister(kXYZ2, MakeXyz(0, 0, 0));
          g->WriteRegister(kXYZ2, MakeXyz(row.way == kPaletteDrawnInto ? 16 : 16 * 16,
                                          row.way == kPaletteDrawnInto ? 16 : 16 * 16, 0));
          if (row.way == kPaletteDrawnInto)
            g->WriteRegister(kTEX0_1, MakeTex0(kTex, 1, row.psm, 4, 4, 1, 1, kClut, kPSMCT32, 0, 0, 1));
          break;
        case kCopied:
          g->WriteRegister(kBITBLTBUF, MakeBitbltbuf(kOther, 1, kPSMCT32, kTex, 1, kPSMCT32));
          g->WriteRegister(kTRXPOS, MakeTrxpos(0, 0, 0, 0));
          g->WriteRegister(kTRXREG, MakeTrxreg(16, 16));
          g->WriteRegister(kTRXDIR, 2);
          break;
        case kPalette:
          g->memory().WritePixel(kPSMCT32, kClut, 1, 0, 0, kNew);
          g->WriteRegister(kTEX0_1, MakeTex0(kTex, 1, row.psm, 4, 4, 1, 1, kClut, kPSMCT32, 0, 0, 1));
          break;
      }
      g->WriteRegister(kPRIM, MakePrim(kSprite, false, true, false, false, false, true, false));
      draw(32);
      const LocalMemory& mem = g->memory();
      EXPECT_EQ(mem.ReadPixel(kPSMCT32, 0, 1, 5, 7), kOld);
      EXPECT_EQ(mem.ReadPixel(kPSMCT32, 0, 1, 32 + 5, 7), kNew);
    }
  }
  SetDrawThreads(1);
}

// Palette loads by their CLD mode, CBP0/CBP1, CSA, CSM and CLUT format: a sprite drawn after
// each TEX0 shows the palette the load rules leave, whether a load brings new bytes, the same
// bytes again, or is skipped; on one drawing thread and on eight.
TEST(ClutLoads, EachSpriteShowsThePaletteTheLoadRulesLeave) {
  constexpr uint32_t kTex8 = 0x1000, kTex4 = 0x1040, kA = 0x1100, kB = 0x1140, kA16 = 0x1180;
  constexpr uint32_t kRed = 0x800000ff, kGreen = 0x8000ff00, kBlue = 0x80ff0000;
  constexpr uint32_t kRed16 = 0x001f, kGreen16 = 0x03e0;  // as read: 0xf8 red, 0xf8 green
  struct Step {
    uint32_t psm, cbp, cpsm, csm, csa, cld;
    bool changed_before;  // palette A's entry 0 (and A16's) made green before the TEX0
    uint32_t expect;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
  };
  const uint32_t T8 = kPSMT8, T4 = kPSMT4, C32 = kPSMCT32, C16 = kPSMCT16;
  const Row rows[] = {
      {"the same load again", {{T8, kA, C32, 0, 0, 1, false, kRed}, {T8, kA, C32, 0, 0, 1, false, kRed}}},
      {"the bytes changed under the same TEX0",
       {{T8, kA, C32, 0, 0, 1, false, kRed}, {T8, kA, C32, 0, 0, 1, true, kGreen}}},
      {"CLD 0 keeps the palette loaded",
       {{T8, kA, C32, 0, 0, 1, false, kRed}, {T8, kA, C32, 0, 0, 0, true, kRed}}},
      {"CLD 2 and 3 load",
       {{T8, kA, C32, 0, 0, 1, false, kRed}, {T8, kA, C32, 0, 0, 2, true, kGreen},
        {T8, kB, C32, 0, 0, 3, false, kBlue}}},
      {"CLD 4 skips while CBP0 is the same, loads another",
       {{T8, kA, C32, 0, 0, 2, false, kRed}, {T8, kA, C32, 0, 0, 4, true, kRed},
        {T8, kB, C32, 0, 0, 4, false, kBlue}, {T8, kA, C32, 0, 0, 4, false, kGreen}}},
      {"CLD 5 skips while CBP1 is the same, loads another",
       {{T8, kA, C32, 0, 0, 3, false, kRed}, {T8, kA, C32, 0, 0, 5, true, kRed},
        {T8, kB, C32, 0, 0, 5, false, kBlue}}},
      {"CLD 4 looks at CBP0 alone and 5 at CBP1",
       {{T8, kB, C32, 0, 0, 2, false, kBlue}, {T8, kA, C32, 0, 0, 3, false, kRed},
        {T8, kB, C32, 0, 0, 4, false, kRed}, {T8, kB, C32, 0, 0, 5, false, kBlue}}},
      {"only CSA changes",
       {{T4, kA, C32, 0, 0, 1, false, kRed}, {T4, kB, C32, 0, 1, 1, false, kBlue},
        {T4, kA, C32, 0, 0, 0, false, kRed}, {T4, kA, C32, 0, 1, 0, false, kBlue},
        {T4, kA, C32, 0, 1, 1, false, kRed}}},
      {"CSM2, the bytes changed",
       {{T8, kA, C32, 1, 0, 1, false, kRed}, {T8, kA, C32, 1, 0, 1, true, kGreen}}},
      {"a 16-bit CLUT, the bytes changed",
       {{T8, kA16, C16, 0, 0, 1, false, 0xf8}, {T8, kA16, C16, 0, 0, 1, true, 0xf800}}},
  };
  for (int threads : {1, 8}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", threads " + std::to_string(threads));
      SetDrawThreads(threads);
      auto g = std::make_unique<Gs>();
      LocalMemory& mem = g->memory();
      mem.WritePixel(kPSMCT32, kA, 1, 0, 0, kRed);
      mem.WritePixel(kPSMCT32, kB, 1, 0, 0, kBlue);
      mem.WritePixel(kPSMCT16, kA16, 1, 0, 0, kRed16);
      for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
          mem.WritePixel(kPSMT8, kTex8, 1, x, y, 0);
          mem.WritePixel(kPSMT4, kTex4, 1, x, y, 0);
        }
      }
      g->WriteRegister(kFRAME_1, MakeFrame(0, 2, kPSMCT32));
      g->WriteRegister(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 0, 1));
      g->WriteRegister(kSCISSOR_1, MakeScissor(0, 127, 0, 63));
      g->WriteRegister(kTEXCLUT, 1);  // CSM2: a buffer 64 wide, entries from (0, 0)
      for (size_t i = 0; i < row.steps.size(); ++i) {
        const Step& st = row.steps[i];
        if (st.changed_before) {
          g->memory().WritePixel(kPSMCT32, kA, 1, 0, 0, kGreen);
          g->memory().WritePixel(kPSMCT16, kA16, 1, 0, 0, kGreen16);
        }
        g->WriteRegister(kTEX0_1, MakeTex0(st.psm == T8 ? kTex8 : kTex4, 1, st.psm, 4, 4, 1, 1,
                                           st.cbp, st.cpsm, st.csm, st.csa, st.cld));
        const uint32_t x = uint32_t(i) * 16;
        g->WriteRegister(kPRIM, MakePrim(kSprite, false, true, false, false, false, true, false));
        g->WriteRegister(kUV, MakeUv(0, 0));
        g->WriteRegister(kXYZ2, MakeXyz(x * 16, 0, 0));
        g->WriteRegister(kUV, MakeUv(16 * 16, 16 * 16));
        g->WriteRegister(kXYZ2, MakeXyz((x + 16) * 16, 16 * 16, 0));
      }
      for (size_t i = 0; i < row.steps.size(); ++i)
        EXPECT_EQ(g->memory().ReadPixel(kPSMCT32, 0, 2, uint32_t(i) * 16 + 5, 7), row.steps[i].expect)
            << "sprite " << i;
    }
  }
  SetDrawThreads(1);
}

// The same writes on one drawing thread and on more: random primitives (some drawn into the
// textures that later ones read) and long strips, with transfers both ways, copies and CLUT loads
// between them.
std::vector<uint8_t> DrawWithThreads(int threads, std::vector<uint64_t>* read_back) {
  SetDrawThreads(threads);
  auto g = std::make_unique<Gs>();
  std::mt19937 noise(3);
  uint8_t* bytes = g->memory().bytes();
  for (size_t i = 0; i < LocalMemory::kBytes; i += 4) {
    uint32_t v = noise();
    std::memcpy(bytes + i, &v, 4);
  }
  const Writer w = [&](uint8_t reg, uint64_t v) { g->WriteRegister(reg, v); };
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Case c(seed);
    DrawRandom(w, c);
    if (seed % 50 == 25) {
      // A long strip in one state beside the textures: batches long enough to be handed to the
      // drawing threads while the next one is queued.
      SetState(w, c, 0);
      w(kFRAME_1, MakeFrame(0, 3, kPSMCT32));
      w(kPRIM, MakePrim(kTriangleStrip, true, c.Chance(50), false, true, false, false, false));
      for (int v = 0; v < 2500; ++v) Vertex(w, c, false);
    }
    if (seed % 20 == 0) {
      // Into a texture, then out of the frame, then a frame area copied onto the textures.
      w(kBITBLTBUF, MakeBitbltbuf(0, 0, 0, 0x1000 + c.Range(64) * 32, 1, kPSMCT32));
      w(kTRXPOS, MakeTrxpos(0, 0, c.Range(32), c.Range(32)));
      w(kTRXREG, MakeTrxreg(8, 8));
      w(kTRXDIR, 0);
      for (int i = 0; i < 32; ++i) w(kHWREG, uint64_t(c.rng()) << 32 | c.rng());
      w(kBITBLTBUF, MakeBitbltbuf(0, 3, kPSMCT32, 0, 0, 0));
      w(kTRXPOS, MakeTrxpos(c.Range(100), c.Range(100), 0, 0));
      w(kTRXREG, MakeTrxreg(16, 4));
      w(kTRXDIR, 1);
      std::vector<uint64_t> words(32);
      g->ReadImage(words.data(), words.size());
      read_back->insert(read_back->end(), words.begin(), words.end());
      w(kBITBLTBUF, MakeBitbltbuf(0, 3, kPSMCT32, 0x1000, 2, kPSMCT32));
      w(kTRXPOS, MakeTrxpos(c.Range(100), c.Range(100), c.Range(64), c.Range(64)));
      w(kTRXREG, MakeTrxreg(32, 32));
      w(kTRXDIR, 2);
    }
  }
  const uint8_t* m = g->memory().bytes();
  std::vector<uint8_t> out(m, m + LocalMemory::kBytes);
  SetDrawThreads(1);
  return out;
}

TEST(DrawThreads, AnyCountDrawsTheSameMemoryAsOne) {
  std::vector<uint64_t> read1;
  std::vector<uint8_t> one = DrawWithThreads(1, &read1);
  // Three cuts the rows unevenly; eight and fourteen into chunks of 16 and 8 rows.
  for (int threads : {3, 8, 14}) {
    std::vector<uint64_t> read;
    std::vector<uint8_t> many = DrawWithThreads(threads, &read);
    EXPECT_EQ(read1, read) << threads << " threads";
    size_t differ = 0;
    while (differ < one.size() && one[differ] == many[differ]) ++differ;
    EXPECT_EQ(differ, one.size()) << threads << " threads: first differing byte " << differ;
  }
}

// Loads spread unevenly over the screen, so that a drawing thread's own strip of chunks holds
// most of the work or none of it and the others take its chunks: blended triangles and sprites
// (their order shows in the pixels) in runs of rows, each run long enough to be handed to the
// drawing threads while the next one is queued, and several batches drawn at once.
struct RowRun {
  int count;           // primitives
  int y0, y1;          // the rows they lie in
  int scissor_y1;      // the scissor's last row
  int threads;         // drawing threads from this run on, when more than one draws (0: as asked)
};
struct Load {
  const char* what;
  std::vector<RowRun> runs;
};

std::vector<uint8_t> DrawLoad(int threads, const Load& load) {
  SetDrawThreads(threads);
  auto g = std::make_unique<Gs>();
  std::mt19937 rng(11);
  auto range = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  g->WriteRegister(kFRAME_1, MakeFrame(0, 10, kPSMCT32));
  g->WriteRegister(kZBUF_1, MakeZbuf(0x100, kPSMZ24 & 0xf, true));
  g->WriteRegister(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 1, 1));
  g->WriteRegister(kALPHA_1, MakeAlpha(0, 1, 0, 1, 0));
  for (const RowRun& run : load.runs) {
    if (threads > 1 && run.threads > 0) SetDrawThreads(run.threads);
    g->WriteRegister(kSCISSOR_1, MakeScissor(0, 639, 0, uint32_t(run.scissor_y1)));
    for (int i = 0; i < run.count; ++i) {
      const bool sprite = i % 8 == 0;
      g->WriteRegister(kPRIM, MakePrim(sprite ? kSprite : kTriangle, true, false, false, true,
                                       false, false, false));
      // A right triangle (or a sprite) of legs at least 4 pixels within the run's rows and the
      // frame, its right angle at (cx, cy).
      const int reach = std::min(20, (run.y1 - run.y0) / 2);
      const int cx = range(30, 609), cy = range(run.y0 + reach, run.y1 - reach);
      const int w = range(4, 30) * (rng() % 2 ? 1 : -1), h = range(4, reach) * (rng() % 2 ? 1 : -1);
      const int corners[3][2] = {{cx + w, cy}, {cx, cy + h}, {cx, cy}};
      for (int k = sprite ? 1 : 0; k < 3; ++k) {
        g->WriteRegister(kRGBAQ, MakeRgbaq(rng() & 0xff, rng() & 0xff, rng() & 0xff, rng() & 0x7f));
        const int x = (sprite && k == 1 ? cx + w : corners[k][0]) * 16 + range(0, 15);
        const int y = corners[k][1] * 16 + range(0, 15);
        g->WriteRegister(kXYZ2, MakeXyz(uint32_t(x), uint32_t(y), 0));
      }
    }
  }
  const uint8_t* m = g->memory().bytes();
  std::vector<uint8_t> out(m, m + LocalMemory::kBytes);
  SetDrawThreads(1);
  return out;
}

TEST(DrawThreads, UnevenLoadsDrawTheSameMemoryAsOne) {
  const Load loads[] = {
      {"every primitive in the top rows", {{5000, 0, 40, 447, 0}}},
      {"every primitive in the bottom rows", {{5000, 400, 447, 447, 0}}},
      {"the load moving down the screen from run to run",
       {{2500, 0, 60, 447, 0}, {2500, 150, 220, 447, 0}, {2500, 380, 447, 447, 0}}},
      {"a short scissor between full ones",
       {{2500, 0, 447, 447, 0}, {2500, 0, 99, 99, 0}, {2500, 0, 447, 447, 0}}},
      {"many batches over the same few rows, each drawn after the one before",
       {{12000, 200, 240, 447, 0}}},
      {"the thread count changing between runs",
       {{2500, 0, 447, 447, 8}, {2500, 0, 447, 447, 3}, {2500, 100, 300, 447, 14}}},
  };
  for (const Load& load : loads) {
    SCOPED_TRACE(load.what);
    const std::vector<uint8_t> one = DrawLoad(1, load);
    // The drawing reached every run's rows (a 640-wide 32-bit frame at block 0).
    LocalMemory mem;
    std::memcpy(mem.bytes(), one.data(), LocalMemory::kBytes);
    for (const RowRun& run : load.runs) {
      int drawn = 0;
      for (int y = run.y0; y <= run.y1; ++y)
        for (int x = 0; x < 640; x += 4) drawn += mem.ReadPixel(kPSMCT32, 0, 10, uint32_t(x), uint32_t(y)) != 0;
      EXPECT_GT(drawn, (run.y1 - run.y0 + 1) * 160 / 4) << "rows " << run.y0 << "-" << run.y1;
    }
    for (int threads : {3, 8, 14}) {
      const std::vector<uint8_t> many = DrawLoad(threads, load);
      size_t differ = 0;
      while (differ < one.size() && one[differ] == many[differ]) ++differ;
      EXPECT_EQ(differ, one.size()) << threads << " threads: first differing byte " << differ;
    }
  }
}

// A field's drawing is in memory when the next field starts, so that a program that never reads
// memory does not gather the drawing of many fields into one batch (drawn in one long wait at
// the next read): sprites of three fields, each field's drawn at the following vertical blank.
TEST(DrawThreads, AFieldsDrawingIsInMemoryWhenTheNextFieldStarts) {
  for (int threads : {1, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    SetDrawThreads(threads);
    auto g = std::make_unique<Gs>();
    g->WriteRegister(kFRAME_1, MakeFrame(0, 10, kPSMCT32));
    g->WriteRegister(kZBUF_1, MakeZbuf(0x80, kPSMZ24 & 0xf, true));
    g->WriteRegister(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 0, 1));
    g->WriteRegister(kSCISSOR_1, MakeScissor(0, 639, 0, 447));
    g->WriteRegister(kPRIM, MakePrim(kSprite, false, false, false, false, false, false, false));
    const uint32_t colours[3] = {0x80102030, 0x80405060, 0x80708090};
    for (int field = 0; field < 3; ++field) {
      for (int i = 0; i < 40; ++i) {
        const uint32_t c = colours[field];
        g->WriteRegister(kRGBAQ, MakeRgbaq(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, c >> 24));
        g->WriteRegister(kXYZ2, MakeXyz(uint32_t(i * 16) * 16, uint32_t(field * 100) * 16, 0));
        g->WriteRegister(kXYZ2, MakeXyz(uint32_t(i * 16 + 16) * 16, uint32_t(field * 100 + 300) * 16, 0));
      }
      EXPECT_TRUE(g->Queued()) << "field " << field << "'s sprites wait in the batch";
      g->VBlank(true);
      EXPECT_FALSE(g->Queued()) << "field " << field << " drawn at the vertical blank";
    }
    const LocalMemory& mem = g->memory();
    for (int field = 0; field < 3; ++field)
      EXPECT_EQ(mem.ReadPixel(kPSMCT32, 0, 10, 5, uint32_t(field * 100 + 50)), colours[field]);
    EXPECT_EQ(mem.ReadPixel(kPSMCT32, 0, 10, 639, 390), colours[2]);
  }
  SetDrawThreads(1);
}

}  // namespace
}  // namespace gs

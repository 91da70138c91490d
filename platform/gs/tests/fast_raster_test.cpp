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

// The divider of a triangle's area built by one hardware division is Divider's own: areas at
// and beside powers of two, small ones and the largest the lanes take.
TEST(EdgeBounds, TheAreasDividerIsTheDividersOwn) {
  std::vector<uint64_t> areas = {1, 2, 3, 5, 7, 1000, 123456789, (uint64_t{1} << 31) - 1};
  for (int b = 1; b < 31; ++b)
    for (int64_t off : {-1, 0, 1}) areas.push_back(uint64_t((int64_t{1} << b) + off));
  for (uint64_t d : areas) {
    const gs::pipeline::Divider want(d), got = gs::pipeline::DividerOf(d);
    EXPECT_EQ(got.m, want.m) << d;
    EXPECT_EQ(got.shift, want.shift) << d;
  }
}

// Two GSs fed the same writes: one draws with the rasterizer, one with the reference.
struct Case;

class AgainstReference : public ::testing::Test {
 public:
  void SetUp() override { ref.SetDrawer(DrawWithReference); }
  // Case c in the games' common state (fixed state 1) over the noise of `seed`, in a context it
  // picks: the context.
  int CommonStateCase(Case& c, uint32_t seed);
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

int AgainstReference::CommonStateCase(Case& c, uint32_t seed) {
  c.lane_states = true;
  c.fixed_state = 1;
  Noise(seed);
  const int ctxt = int(c.Range(2));
  SetState([this](uint8_t reg, uint64_t v) { W(reg, v); }, c, ctxt);
  return ctxt;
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

// The spans in lanes are compared on each of their instruction sets the CPU has: the
// baseline's, AVX2's and AVX-512's (a set it lacks gives the best one below it again).
struct LaneChoice {
  const char* name;
  pipeline::LaneSet set;
};
constexpr LaneChoice kLaneChoices[] = {{"baseline lanes", pipeline::LaneSet::kBaseline},
                                       {"AVX2 lanes", pipeline::LaneSet::kAvx2},
                                       {"AVX-512 lanes", pipeline::LaneSet::kAvx512}};

TEST_F(AgainstReference, RandomPrimitivesInEveryState) {
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    CompareRandom(*this, 800, false, false);
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles in the states the lane spans draw, every test, blend, texture function, filter,
// wrap, fog and scissor among them, with spans of every length.
TEST_F(AgainstReference, LaneSpansInEveryState) {
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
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
      if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
      pipeline::ForceLanes(lanes.set);
      CompareRandom(*this, 300, false, true, state.fixed_state);
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// One triangle in context ctxt with random shading, texture, fog and blend flags, its vertices
// (x[i], y[i]) (as the registers take them) sent in the given order, each with a random colour,
// texture coordinates, depth and fog.
void LaneTriangle(const Writer& W, Case& c, int ctxt, const uint32_t* x, const uint32_t* y, const int* order) {
  W(kPRIM, MakePrim(kTriangle, c.Range(2), c.Pick("tme", {0, 1, 1}), c.Range(3) == 0, c.Range(2), false,
                    c.Pick("fst", {0, 1}), ctxt == 1));
  for (int k = 0; k < 3; ++k) {
    const int i = order[k];
    const float q = 0.05f + float(c.Range(2000)) / 1000.0f;
    W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
    W(kST, MakeSt(float(c.Range(3000)) / 1000.0f * q, float(c.Range(3000)) / 1000.0f * q));
    W(kUV, MakeUv(c.Range(16384), c.Range(16384)));
    W(kXYZF2, MakeXyzf(x[i], y[i], c.Chance(20) ? c.rng() : c.Range(1u << 24), c.Range(256)));
  }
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
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (const Shape& shape : shapes) {
      for (const auto& order : orders) {
        for (int mirror = 0; mirror < 2; ++mirror) {
          Case c(++seed * 2654435761u);
          c.lane_states = true;
          const int ctxt = int(c.Range(2));
          SetState(both, c, ctxt);
          if (shape.scissor) W(kSCISSOR_1 + ctxt, MakeScissor(40, 150, 40, 150));
          uint32_t x[3], y[3];
          for (int i = 0; i < 3; ++i) {
            x[i] = uint32_t(int(kOff * 16) + (mirror ? 191 * 16 - shape.x[i] : shape.x[i]));
            y[i] = uint32_t(int(kOff * 16) + shape.y[i]);
          }
          LaneTriangle(both, c, ctxt, x, y, order);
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

// Triangles reaching the ends of the coordinate range: two vertices in the drawing area and
// one some 4000 pixels to its left, right, above or below (the window's offset at one end,
// the vertex at the other), so that the edges to it, nearly flat or nearly upright, bound the
// rows from far away; their areas small enough for the lanes. Each in every vertex order.
TEST_F(AgainstReference, LaneRowsOfEdgesFromTheRangesEnds) {
  struct Far {
    const char* what;
    uint32_t ofx, ofy;          // the window's offset (12.4)
    uint32_t x[3], y[3];        // the vertices as the registers take them (12.4)
  };
  constexpr uint32_t kHigh = 65535 - 200 * 16;  // an offset that leaves the area just inside the range
  const Far shapes[] = {
      {"flat edges to far right", 0, 0, {10 * 16, 10 * 16, 65535}, {60 * 16, 120 * 16, 90 * 16 + 5}},
      {"flat edges to far left", kHigh, 0, {kHigh + 180 * 16, kHigh + 170 * 16, 0}, {50 * 16, 110 * 16, 80 * 16 + 7}},
      {"upright edges to far above", 0, kHigh, {20 * 16, 150 * 16, 90 * 16 + 3}, {kHigh + 150 * 16, kHigh + 160 * 16, 0}},
      {"far left and above", kHigh, kHigh, {kHigh + 150 * 16, kHigh + 60 * 16, 0}, {kHigh + 60 * 16, kHigh + 150 * 16, 0}},
      {"far right and below", 0, 0, {20 * 16, 150 * 16, 65535}, {150 * 16, 20 * 16, 65535}},
      {"an edge a subpixel tall across the range", kHigh, 0, {0, kHigh + 190 * 16, kHigh + 100 * 16},
       {100 * 16, 100 * 16 + 1, 101 * 16 + 8}},
  };
  const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  Noise(9);
  uint32_t seed = 0;
  for (const LaneChoice& lanes : kLaneChoices) {
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (const Far& shape : shapes) {
      for (const auto& order : orders) {
        Case c(++seed * 2246822519u);
        c.lane_states = true;
        const int ctxt = int(c.Range(2));
        SetState(both, c, ctxt);
        W(kXYOFFSET_1 + ctxt, MakeXyoffset(shape.ofx, shape.ofy));
        W(kSCISSOR_1 + ctxt, MakeScissor(0, 191, 0, 191));
        LaneTriangle(both, c, ctxt, shape.x, shape.y, order);
        const long at = FirstDifference();
        ASSERT_EQ(at, -1) << lanes.name << ", " << shape.what << ", order " << order[0] << order[1] << order[2]
                          << ": " << c.what << "first differing byte " << at;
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
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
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

// Each register the drawing state takes, written alone between triangles: a new value, the
// same value again, then the old one back. The triangles after each write show it, as the
// state is made again from every change and kept only while the registers come again as they
// were. (The base state makes each of them show: a 16-bit frame, dithered, depth tested,
// blended, fogged, a mip level of a texture through a 16-bit palette.)
TEST_F(AgainstReference, EachDrawRegisterWrittenAloneShowsInTheNextTriangles) {
  struct Change {
    const char* what;
    uint8_t reg;
    uint64_t base, other;
  };
  const Change changes[] = {
      {"FRAME", kFRAME_1, MakeFrame(0, 3, kPSMCT16), MakeFrame(0, 3, kPSMCT16, 0x00ff00ff)},
      {"ZBUF", kZBUF_1, MakeZbuf(64, 1, false), MakeZbuf(64, 1, true)},
      {"TEST", kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 1, 2), MakeTest(1, 5, 0x40, 1, 0, 0, 1, 3)},
      {"ALPHA", kALPHA_1, MakeAlpha(0, 1, 0, 1, 0), MakeAlpha(1, 0, 2, 2, 0x30)},
      {"FBA", kFBA_1, 0, 1},
      {"PABE", kPABE, 0, 1},
      {"COLCLAMP", kCOLCLAMP, 1, 0},
      {"DTHE", kDTHE, 1, 0},
      {"DIMX", kDIMX, 0x1234567012345670ull, 0x7654321076543210ull},
      {"SCISSOR", kSCISSOR_1, MakeScissor(0, 191, 0, 191), MakeScissor(20, 120, 10, 150)},
      {"SCANMSK", kSCANMSK, 0, 2},
      {"FOGCOL", kFOGCOL, 0x204060, 0xc08040},
      {"TEXA", kTEXA, MakeTexa(0x20, false, 0x70), MakeTexa(0x60, true, 0x10)},
      {"TEX0", kTEX0_1, MakeTex0(0x1000, 2, kPSMT8, 6, 6, 1, 0, 0x3000, kPSMCT16, 0, 0, 1),
       MakeTex0(0x1000, 2, kPSMT8, 6, 6, 0, 1, 0x3000, kPSMCT16, 0, 0, 0)},
      {"CLAMP", kCLAMP_1, MakeClamp(0, 0), MakeClamp(1, 2, 3, 20, 5, 30)},
      {"TEX1", kTEX1_1, MakeTex1(1, 2, 1, 2, 0, 0, 16), MakeTex1(1, 2, 1, 2, 0, 0, 0)},
      {"MIPTBP1", kMIPTBP1_1, MakeMiptbp(0x1800, 1, 0x1900, 1, 0x1940, 1),
       MakeMiptbp(0x1840, 1, 0x1900, 1, 0x1940, 1)},
  };
  uint32_t seed = 1;
  auto triangles = [&](const std::string& what) {
    Case cs(seed++);
    for (int v = 0; v < 6; ++v) Vertex([&](uint8_t reg, uint64_t value) { W(reg, value); }, cs, false);
    long at = FirstDifference();
    ASSERT_EQ(at, -1) << what << ": first differing byte " << at;
  };
  for (const Change& c : changes) {
    Noise(seed);
    for (const Change& b : changes) W(b.reg, b.base);
    W(kXYOFFSET_1, MakeXyoffset(kOff * 16, kOff * 16));
    W(kPRIM, MakePrim(kTriangle, true, true, true, true, false, false, false));
    triangles(std::string("the base state before ") + c.what);
    W(c.reg, c.other);
    triangles(std::string(c.what) + " changed");
    W(c.reg, c.other);
    triangles(std::string(c.what) + " written again as it was");
    W(c.reg, c.base);
    triangles(std::string(c.what) + " back");
  }
}

// Sprites alone, in the states of their rows drawn in lanes and in those left to the pixel
// pipeline, on one drawing thread and on eight (sprites across the bands' edges), on both
// instruction sets of the lanes.
TEST_F(AgainstReference, SpriteRowsInEveryState) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  for (const LaneChoice& lanes : kLaneChoices) {
    SCOPED_TRACE(lanes.name);
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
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
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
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

// The sprite states whose rows the lanes draw by routines of their own, and their neighbours:
// untextured sprites that write one value but for bits they keep of the frame's words (with
// each use of the depth buffer, an alpha test that keeps or drops the same writes everywhere or
// keeps the frame's alpha, a frame mask of whole bytes or of any bits, a blend whose A and B are
// the same), and textured ones in the games' usual state (decal or modulated by 0x80, the usual
// mix) with each filter, alpha source and depth use.
struct LineSpriteState {
  const char* what;
  bool tme, abe;
  uint32_t tfx;  // (textured) 0 modulate, 1 decal
  bool plain;    // the colour 0x80 on both corners
  uint32_t tcc, mmag;
  uint32_t ztst;  // 1: ALWAYS
  bool zmsk;
  uint32_t ate, atst, afail, fba;
  int blend;       // 0 the usual mix; A and B the same with D 1 the frame's, 2 the source's
  uint32_t fbmsk;  // the frame's mask
};
constexpr LineSpriteState kLineSpriteStates[] = {
    {"fill, depth written", false, false, 0, false, 0, 0, 1, false, 0, 0, 0, 0, 0, 0},
    {"fill, depth tested and written", false, false, 0, false, 0, 0, 2, false, 0, 0, 0, 1, 0, 0},
    {"fill, depth tested", false, false, 0, false, 0, 0, 3, true, 0, 0, 0, 0, 0, 0},
    {"fill, no depth", false, false, 0, false, 0, 0, 1, true, 0, 0, 0, 0, 0, 0},
    {"fill, alpha failing: depth only", false, false, 0, false, 0, 0, 2, false, 1, 0, 2, 0, 0, 0},
    {"fill, alpha failing: frame only", false, false, 0, false, 0, 0, 1, false, 1, 0, 1, 0, 0, 0},
    {"fill, alpha passing", false, false, 0, false, 0, 0, 1, false, 1, 6, 0, 0, 0, 0},
    {"fill, alpha failing: RGB only, depth tested", false, false, 0, false, 0, 0, 2, true, 1, 0, 3, 1, 0, 0},
    {"fill under a mask of whole bytes, depth written", false, false, 0, false, 0, 0, 1, false, 0, 0, 0, 0, 0, 0xff0000ffu},
    {"fill under a mask of any bits, depth tested and written", false, false, 0, false, 0, 0, 2, false, 0, 0, 0, 1, 0, 0x0f3c8001u},
    {"fill, a blend that keeps the frame's colour, depth written", false, true, 0, false, 0, 0, 1, false, 0, 0, 0, 0, 1, 0},
    {"fill, a blend that keeps the frame's colour, FBA, alpha tested", false, true, 0, false, 0, 0, 1, true, 1, 5, 0, 1, 1, 0},
    {"fill, a blend that keeps the source's colour, masked, depth tested", false, true, 0, false, 0, 0, 3, true, 0, 0, 0, 0, 2, 0x00ff0000u},
    {"usual: modulated by 0x80, bilinear, texture alpha, depth written", true, true, 0, true, 1, 1, 1, false, 0, 0, 0, 0, 0, 0},
    {"usual: decal, bilinear, colour alpha, depth tested and written", true, true, 1, false, 0, 1, 2, false, 0, 0, 0, 0, 0, 0},
    {"usual: decal, nearest, texture alpha, FBA, depth tested", true, true, 1, false, 1, 0, 3, true, 0, 0, 0, 1, 0, 0},
    {"usual: decal, bilinear, texture alpha, no depth", true, true, 1, true, 1, 1, 1, true, 0, 0, 0, 0, 0, 0},
    {"usual: modulated by its colour, bilinear, texture alpha", true, true, 0, false, 1, 1, 1, false, 0, 0, 0, 0, 0, 0},
    {"usual: modulated, nearest, colour alpha, alpha tested", true, true, 0, false, 0, 0, 2, false, 1, 2, 0, 0, 0, 0},
    {"usual: decal, bilinear, alpha tested", true, true, 1, false, 1, 1, 1, false, 1, 5, 0, 0, 0, 0},
    {"usual: decal, bilinear, alpha tested, frame only", true, true, 1, false, 1, 1, 2, false, 1, 6, 1, 0, 0, 0},
    {"usual: decal, bilinear, alpha tested, RGB only, FBA", true, true, 1, true, 1, 1, 2, false, 1, 3, 3, 1, 0, 0},
};

// One state of kLineSpriteStates with a frame and depth format, wraps and scissor of `c`'s
// choosing.
void SetLineSpriteState(const Writer& W, Case& c, const LineSpriteState& st, uint32_t fpsm,
                        uint32_t zpsm) {
  W(kFRAME_1, MakeFrame(0, 4, fpsm, st.fbmsk));
  W(kZBUF_1, MakeZbuf(64, zpsm, st.zmsk));
  W(kXYOFFSET_1, MakeXyoffset(kOff * 16, kOff * 16));
  if (c.Chance(30)) {
    const uint32_t x0 = c.Range(40), y0 = c.Range(40);
    W(kSCISSOR_1, MakeScissor(x0, x0 + 60 + c.Range(120), y0, y0 + 60 + c.Range(120)));
  } else {
    W(kSCISSOR_1, MakeScissor(0, 191, 0, 191));
  }
  W(kTEST_1, MakeTest(st.ate, st.atst, c.Range(256), st.afail, 0, 0, 1, st.ztst));
  if (st.blend == 0) {
    W(kALPHA_1, MakeAlpha(0, 1, 0, 1, c.Range(256)));
  } else {
    const uint32_t same = c.Range(3);  // (A and B the same: either input, or 0)
    W(kALPHA_1, MakeAlpha(same, same, c.Range(3), st.blend == 1 ? 1 : 0, c.Range(256)));
  }
  W(kFBA_1, st.fba);
  W(kPABE, 0);
  W(kCOLCLAMP, 1);
  W(kDTHE, 0);
  W(kSCANMSK, c.Pick("scanmsk", {0, 0, 0, 2, 3}));
  c.tw = c.Pick("tw", {5, 6});
  c.wms = c.Pick("wms", {0, 0, 1, 2, 3});
  c.minu = c.Range(64);
  c.maxu = c.Range(64);
  W(kTEX0_1, MakeTex0(0x1000, 1, kPSMCT32, c.tw, c.Pick("th", {5, 6}), st.tcc, st.tfx, 0x3000,
                      kPSMCT32, 0, 0, 0));
  W(kTEX1_1, uint64_t{1} | uint64_t{st.mmag} << 5 | uint64_t{st.mmag} << 6);  // one filter
  W(kCLAMP_1, uint64_t{c.wms} | uint64_t{c.Range(4)} << 2 | uint64_t{c.minu} << 4 |
                  uint64_t{c.maxu} << 14 | uint64_t{c.Range(64)} << 24 | uint64_t{c.Range(64)} << 34);
  W(kPRIM, MakePrim(kSprite, false, st.tme, false, st.abe, false, true, false));
}

// A sprite over pixels x .. x + n - 1 of rows y .. y + rows - 1 (from the drawing origin), its
// edges on random subpixels, u stepping mostly a texel a pixel, else by any other amount (or,
// where `near` is given, a texel a pixel and `near` sixteenths more over the sprite), from any
// fraction (now and then just before an edge of the wrap), v a texel a row or any other step.
constexpr int kAnyStep = 1 << 20;
void LineSprite(const Writer& W, Case& c, const LineSpriteState& st, int x, int n, int y, int rows,
                int near = kAnyStep) {
  const int left = int(c.Range(16)), right = int(c.Range(16)), top = int(c.Range(16));
  const int w = n * 16 - right + left, h = rows * 16 - int(c.Range(16)) + top;
  const int du = near != kAnyStep ? std::max(1, w + near) : c.Chance(70) ? w : int(c.Range(uint32_t(3 * w)));
  const int width = 1 << c.tw;
  const int edges[] = {width, int(c.minu), int(c.maxu) + 1, int(c.Range(1024))};
  int u0 = c.Chance(40) ? (edges[c.Range(4)] - int(c.Range(10))) * 16 - int(c.Range(16))
                        : int(c.Range(16384));
  u0 = std::clamp(u0, 0, 16383 - du);
  const int v0 = int(c.Range(16384 - 16 * 8)), v1 = c.Chance(70) ? v0 + h : int(c.Range(16384));
  const uint32_t z = c.Chance(20) ? c.rng() : c.Range(1u << 24);
  for (int corner = 0; corner < 2; ++corner) {
    if (st.plain) W(kRGBAQ, MakeRgbaq(0x80, 0x80, 0x80, 0x80));
    else W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256)));
    W(kUV, MakeUv(uint32_t(u0 + corner * du), uint32_t(corner ? v1 : v0)));
    W(kXYZ2, MakeXyz(uint32_t(int(kOff + x) * 16 - left + corner * w),
                     uint32_t(int(kOff + y) * 16 - top + corner * h), z));
  }
}

// The sprites of those states on both instruction sets, one drawing thread and eight, into 32-
// and 24-bit frames over 32- and 24-bit depth: every start x mod 8 and lengths across one, two
// and more lines, rows from even and odd tops, across the blocks' and pages' edges.
TEST_F(AgainstReference, SpriteLinesInTheirStates) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  const int kLengths[] = {1, 2, 5, 8, 9, 16, 23, 33};
  uint32_t seed = 0;
  for (const LaneChoice& lanes : kLaneChoices) {
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (int threads : {1, 8}) {
      SetDrawThreads(threads);
      for (const LineSpriteState& st : kLineSpriteStates) {
        for (uint32_t fpsm : {kPSMCT32, kPSMCT24}) {
          for (uint32_t zpsm : {0u, 1u}) {
            Case c(++seed * 7717);
            Noise(seed);
            SetLineSpriteState(both, c, st, fpsm, zpsm);
            for (int residue = 0; residue < 8; ++residue) {
              for (int n : kLengths) {
                // Every third sprite across a page's edge (64 x 32 pixels), else anywhere.
                const bool edge = c.Range(3) == 0;
                const int x = edge ? 64 - int(c.Range(3)) * 8 + residue : int(8 * c.Range(20)) + residue;
                const int y = edge ? 32 - int(c.Range(4)) : int(c.Range(180));
                LineSprite(both, c, st, x, n, y, 1 + int(c.Range(6)));
              }
            }
            const long at = FirstDifference();
            ASSERT_EQ(at, -1) << lanes.name << ", threads " << threads << ", " << st.what
                              << ", fpsm " << fpsm << " zpsm " << zpsm << ": " << c.what
                              << "first differing byte " << at;
          }
        }
      }
    }
  }
  SetDrawThreads(1);
  pipeline::ForceBaselineLanes(false);
}

// The usual textured sprites with u stepping a texel a pixel and just more or less than that
// (a sixteenth to a texel over the sprite: texels side by side in some groups, a texel skipped
// or taken twice in others, the fractions changing along the row), on both instruction sets, at
// every start x mod 8, from even and odd rows, across the blocks' and pages' edges.
TEST_F(AgainstReference, UsualSpritesAtAndNearATexelAPixel) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  const int kNear[] = {0, 1, -1, 3, -5, 16, -16};
  const int kLengths[] = {8, 9, 16, 31, 33};
  uint32_t seed = 0;
  for (const LaneChoice& lanes : kLaneChoices) {
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (const LineSpriteState& st : kLineSpriteStates) {
      if (!st.tme) continue;
      for (uint32_t fpsm : {kPSMCT32, kPSMCT24}) {
        for (uint32_t zpsm : {0u, 1u}) {
          Case c(++seed * 6007);
          Noise(seed);
          SetLineSpriteState(both, c, st, fpsm, zpsm);
          for (int near : kNear) {
            for (int residue = 0; residue < 8; ++residue) {
              const int n = kLengths[c.Range(5)];
              // Every third sprite across a page's edge (64 x 32 pixels), else anywhere.
              const bool edge = c.Range(3) == 0;
              const int x = edge ? 64 - int(c.Range(3)) * 8 + residue : int(8 * c.Range(20)) + residue;
              const int y = edge ? 32 - int(c.Range(4)) : int(c.Range(180));
              LineSprite(both, c, st, x, n, y, 1 + int(c.Range(6)), near);
            }
          }
          const long at = FirstDifference();
          ASSERT_EQ(at, -1) << lanes.name << ", " << st.what << ", fpsm " << fpsm << " zpsm " << zpsm
                            << ": " << c.what << "first differing byte " << at;
        }
      }
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles whose rows start at every pixel of a group of eight (x mod 8), on rows of both
// parities, across a block's and a page's edge in x and a page's edge in y, each row 1 to 20
// pixels long: the rows the lanes take through their frame and depth lines (AVX-512) in every
// place the lines can fall. With the depth buffer on the frame's pages too (then not drawn in
// lanes) and on the pages just after it.
TEST_F(AgainstReference, LaneSpansAtEveryStartRowAndEdge) {
  const Writer both = [this](uint8_t reg, uint64_t v) { W(reg, v); };
  struct Place {
    const char* what;
    int x, y;  // the first row's first pixel, less the residue (pixels from the drawing origin)
  };
  const Place places[] = {{"inside a block", 16, 8},        {"across a block's edge", 4, 20},
                          {"across a page's edge", 60, 29}, {"across two pages' edges", 124, 62},
                          {"at the right of the frame", 170, 94}};
  enum Depth { kApart, kOnTheFrame, kJustAfter };
  const Depth depths[] = {kApart, kOnTheFrame, kJustAfter};
  Noise(11);
  uint32_t seed = 0;
  for (const LaneChoice& lanes : kLaneChoices) {
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (const Place& place : places) {
      for (int residue = 0; residue < 8; ++residue) {
        for (int parity = 0; parity < 2; ++parity) {
          for (Depth depth : depths) {
            Case c(++seed * 40503u);
            c.lane_states = true;
            c.fixed_state = int(seed % 5);
            const int ctxt = int(c.Range(2));
            SetState(both, c, ctxt);
            // (The frame takes 2 to 4 pages a row over 192 rows: at most 24 pages.)
            if (depth != kApart) W(kZBUF_1 + ctxt, MakeZbuf(depth == kOnTheFrame ? 0 : 24, c.Pick("zpsm", {0, 1}), false));
            W(kSCISSOR_1 + ctxt, MakeScissor(0, 191, 0, 191));
            const bool iip = c.fixed_state == 0 ? c.Range(2) : c.fixed_state <= 2;
            const bool tme = c.fixed_state == 1 || c.fixed_state == 4 || (c.fixed_state == 0 && c.Range(2));
            const bool abe = c.fixed_state == 1 || (c.fixed_state != 2 && c.fixed_state != 3 && c.Range(2));
            W(kPRIM, MakePrim(kTriangle, iip, tme, false, abe, false, false, ctxt == 1));
            // A vertical left edge half a pixel before the first pixel, rows 20 pixels long at the
            // top down to one at the bottom (four rows), from the first row's parity.
            const int x = (place.x + residue) * 16 - 8, y = (place.y + parity) * 16 - 8;
            const int corners[3][2] = {{x, y}, {x + 20 * 16, y}, {x, y + 4 * 16}};
            for (const auto& corner : corners) {
              const float q = 0.05f + float(c.Range(2000)) / 1000.0f;
              W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
              W(kST, MakeSt(float(c.Range(3000)) / 1000.0f * q, float(c.Range(3000)) / 1000.0f * q));
              W(kXYZ2, MakeXyz(uint32_t(int(kOff * 16) + corner[0]), uint32_t(int(kOff * 16) + corner[1]),
                               c.Chance(20) ? c.rng() : c.Range(1u << 24)));
            }
            const long at = FirstDifference();
            ASSERT_EQ(at, -1) << lanes.name << ", " << place.what << ", residue " << residue << ", parity "
                              << parity << ", depth " << int(depth) << ": " << c.what
                              << "first differing byte " << at;
          }
        }
      }
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles in the games' common state (Gouraud, textured, bilinear, the common mix, the depth
// tested and written) over a depth buffer with stripes no pixel passes, so that whole groups of
// eight die between groups that draw: one triangle whose rows take many groups over more rows
// than one call takes, one whose rows are a group or less, one of two groups a row from every
// start in a group, and a wide one of few rows. Each on every lane set the CPU has, for both
// depth kinds.
TEST_F(AgainstReference, LaneSpansOfTheCommonStateOverDeadGroups) {
  struct Shape {
    const char* what;
    int x[3], y[3];  // pixels from the drawing origin
  };
  const Shape shapes[] = {
      {"many rows of many groups", {2, 190, 20}, {1, 10, 190}},
      {"rows of a group or less", {40, 46, 43}, {0, 0, 190}},
      {"rows of two groups", {61, 75, 68}, {3, 3, 150}},
      {"wide, few rows", {0, 191, 100}, {50, 52, 58}},
  };
  uint32_t seed = 0;
  for (const LaneChoice& lanes : kLaneChoices) {
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (const Shape& shape : shapes) {
      for (int residue = 0; residue < 8; residue += 3) {
        for (int z24 = 0; z24 < 2; ++z24) {
          Case c(++seed * 69069u);
          const int ctxt = CommonStateCase(c, seed);
          W(kZBUF_1 + ctxt, MakeZbuf(64, z24, false));
          W(kSCISSOR_1 + ctxt, MakeScissor(0, 191, 0, 191));
          W(kSCANMSK, 0);
          // The stripes: the depth's top, 16 to 31 pixels wide, 16 to 31 apart.
          W(kPRIM, MakePrim(kSprite, false, false, false, false, false, false, ctxt == 1));
          for (int x = int(c.Range(16)); x < 192; x += 32 + int(c.Range(16))) {
            const int w = 16 + int(c.Range(16));
            W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), 1.0f));
            W(kXYZ2, MakeXyz((kOff + uint32_t(x)) * 16, kOff * 16, 0xffffffffu));
            W(kXYZ2, MakeXyz((kOff + uint32_t(x + w)) * 16, (kOff + 192) * 16, 0xffffffffu));
          }
          // The triangle's depth below the stripes', above most of the noise's.
          W(kPRIM, MakePrim(kTriangle, true, true, false, true, false, false, ctxt == 1));
          for (int k = 0; k < 3; ++k) {
            const float q = 0.05f + float(c.Range(2000)) / 1000.0f;
            W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
            W(kST, MakeSt(float(c.Range(3000)) / 1000.0f * q, float(c.Range(3000)) / 1000.0f * q));
            const uint32_t z = z24 ? 0xc00000u + c.Range(0x3f0000) : 0xc0000000u + c.Range(0x3f000000);
            W(kXYZ2, MakeXyz((kOff + uint32_t(shape.x[k] + residue)) * 16 + 8, (kOff + uint32_t(shape.y[k])) * 16, z));
          }
          const long at = FirstDifference();
          ASSERT_EQ(at, -1) << lanes.name << ", " << shape.what << ", residue " << residue << ", z24 " << z24
                            << ": " << c.what << "first differing byte " << at;
        }
      }
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// Triangles in the common state whose rows reach past the frame's width (64 pixels) into the
// pages of the rows below, every other row masked, so that a row and the one 32 below it, in
// the same call of the spans, write some of the same words: the later row's pixels win, as
// when drawn one at a time. Each on every lane set the CPU has.
TEST_F(AgainstReference, LaneSpansOfTheCommonStatePastTheBuffersWidth) {
  uint32_t seed = 500;
  for (const LaneChoice& lanes : kLaneChoices) {
    if (!pipeline::CpuHasLanes(lanes.set)) continue;  // (the set below it is run already)
    pipeline::ForceLanes(lanes.set);
    for (int round = 0; round < 4; ++round) {
      Case c(++seed * 69069u);
      const int ctxt = CommonStateCase(c, seed);
      W(kFRAME_1 + ctxt, MakeFrame(0, 1, kPSMCT32, 0));
      W(kSCISSOR_1 + ctxt, MakeScissor(0, 255, 0, 127));
      W(kSCANMSK, 2 + round % 2);
      W(kPRIM, MakePrim(kTriangle, true, true, false, true, false, false, ctxt == 1));
      const int x[3] = {1, 250, 120}, y[3] = {0, 20, 127};
      for (int k = 0; k < 3; ++k) {
        const float q = 0.5f + float(c.Range(1000)) / 1000.0f;
        W(kRGBAQ, MakeRgbaq(c.Range(256), c.Range(256), c.Range(256), c.Range(256), q));
        W(kST, MakeSt(float(c.Range(3000)) / 1000.0f * q, float(c.Range(3000)) / 1000.0f * q));
        W(kXYZ2, MakeXyz((kOff + uint32_t(x[k])) * 16, (kOff + uint32_t(y[k])) * 16, 0x80000000u + c.Range(1u << 30)));
      }
      const long at = FirstDifference();
      ASSERT_EQ(at, -1) << lanes.name << ", round " << round << ": " << c.what << "first differing byte " << at;
    }
  }
  pipeline::ForceBaselineLanes(false);
}

// Rows whose pixels do not lie in their lines as the 32-bit layouts have them (a column table
// of their own: a copy of the 32-bit one, its words of some groups exchanged, or spread two
// apart; or the 32-bit table with a row part not on a line's start or two words past it), so
// that the lanes take them one word at a time, and rows that do, drawn straight by the span
// routines of each instruction set into equal memories: every set leaves the baseline's
// bytes, in a state that tests and writes the depth, in one that blends and in the games'
// common one (textured, bilinear, the common mix: drawn in passes).
TEST(LaneSpans, RowsOutOfTheirLinesGiveTheBaselinesPixels) {
  const uint32_t* ct32 = AddressTableFor(kPSMCT32)->column[0];
  struct Columns {
    const char* what;
    std::function<uint32_t(uint32_t x)> col;  // (none: the 32-bit table itself)
  };
  const Columns tables[] = {
      {"the 32-bit table", nullptr},
      {"a copy of the 32-bit table", [&](uint32_t x) { return ct32[x]; }},
      {"every third group's words exchanged in pairs", [&](uint32_t x) { return ct32[(x / 8) % 3 == 1 ? x ^ 1 : x]; }},
      {"words two apart", [](uint32_t x) { return 2 * x; }},
  };
  const pipeline::LaneSpans* sets[] = {&pipeline::baseline::kLaneSpans, &pipeline::avx2::kLaneSpans,
                                       &pipeline::avx512::kLaneSpans};
  const pipeline::LaneSet kinds[] = {pipeline::LaneSet::kBaseline, pipeline::LaneSet::kAvx2,
                                     pipeline::LaneSet::kAvx512};
  enum { kOpaque, kBlended, kCommon };
  const char* const state_names[] = {"opaque", "blended", "the common state"};
  std::vector<uint32_t> texels(16 * 16);
  std::mt19937 texel_rng(9);
  for (uint32_t& t : texels) t = texel_rng();
  for (int state : {kOpaque, kBlended, kCommon}) {
    RasterState s;
    s.iip = true;
    s.zte = true;
    s.ztst = 2;
    s.zmax = 0xffffffffu;
    s.colclamp = true;
    if (state == kBlended) {
      s.abe = true;
      s.read_dest = true;
      s.ba = 0; s.bb = 1; s.bc = 2; s.bd = 1;
      s.fix = 0x50;
    }
    if (state == kCommon) {
      // A 16 x 16 flat texture, repeated, bilinear, modulating; (Cs - Cd) x As + Cd.
      s.abe = true;
      s.read_dest = true;
      s.ba = 0; s.bb = 1; s.bc = 0; s.bd = 1;
      s.flat = texels.data();
      s.flat_width = 16;
      s.level[0].wrap_u = s.level[0].wrap_v = TexelWrap{15, 0, 0, 15};
      s.size_st[0] = s.size_st[1] = 16;
      s.fixed_linear = true;
      s.tfx = 0;
      s.tcc = true;
    }
    alignas(32) pipeline::LaneTriangle tri{};
    tri.state = &s;
    tri.area = 1;
    // S, T and Q: S rising by 0.3 a pixel, T and Q fixed by the other two edges (1 at every
    // pixel, lane i at i from lane 0, eight pixels on at 8).
    for (int i = 0; i < 8; ++i) tri.lane_e[0][i] = i;
    tri.dex8[0] = 8;
    tri.s[0] = 0.3; tri.s[1] = 0.1;
    tri.t[0] = 0.05; tri.t[1] = 0.7;
    tri.q[2] = 1;
    tri.inv = 1;
    // Colours and depth rising by 3 a pixel: lane i at 3 x i, eight pixels on at 24 (each step
    // kept as its quotient plus one and its remainder less the area).
    for (int k = 0; k < 8; ++k) {
      for (int i = 0; i < 8; ++i) {
        tri.lane_q[k][i] = uint32_t(3 * i + 1);
        tri.lane_r[k][i] = uint32_t(-1);
      }
      tri.dq1[k] = 24 + 1;
      tri.dr_less[k] = uint32_t(-1);
    }
    for (const Columns& t : tables) {
      std::vector<uint32_t> own(2048);
      for (uint32_t x = 0; t.col && x < 2048; ++x) own[x] = t.col(x);
      const uint32_t* col = t.col ? own.data() : ct32;
      std::vector<std::vector<uint8_t>> memories;
      for (int set = 0; set < 3; ++set) {
        if (!pipeline::CpuHasLanes(kinds[set])) continue;
        std::vector<uint8_t> mem(LocalMemory::kBytes);
        std::mt19937 rng(3);
        // (The depth buffer's words low enough that the depth test passes about half the time.)
        for (size_t i = 0; i < mem.size(); i += 4) {
          const uint32_t v = i >= 4 * 0x40000u ? rng() % 600 : rng();
          std::memcpy(&mem[i], &v, 4);
        }
        // Rows 1..20 pixels long from every start mod 8, their row parts on both parities (+2
        // words: the odd rows of a column) and off them (+1, +4), near the end of the
        // coordinates too.
        std::vector<pipeline::LaneRow> rows;
        for (int n = 1; n <= 20; ++n) {
          for (int residue = 0; residue < 8; ++residue) {
            pipeline::LaneRow row{};
            for (int k = 0; k < 8; ++k) row.q[k] = uint32_t(n * 7 + residue * 50);
            row.m = mem.data();
            row.e[0] = double(n == 20 ? 2040 + residue : 16 * n + residue);
            row.e[1] = 2;
            row.e[2] = 1;
            row.frame = uint32_t(64 * 64 * n + (residue < 6 ? 2 * (residue & 1) : residue == 6 ? 1 : 4));
            row.z = 0x40000u + row.frame;
            row.frame_col = col;
            row.z_col = col;
            row.x = n == 20 ? 2040 + residue : 16 * n + residue;
            row.n = n;
            rows.push_back(row);
          }
        }
        // (A call a row: these rows share pixels, as no two of a triangle's rows do, and a call's
        // pixels may be drawn eight at a time whatever row they come from.)
        for (const pipeline::LaneRow& row : rows) sets[set]->span[0][1][state == kCommon](tri, &row, 1);
        memories.push_back(std::move(mem));
      }
      for (size_t i = 1; i < memories.size(); ++i)
        EXPECT_TRUE(memories[i] == memories[0]) << t.what << ", " << state_names[state] << ": set " << i;
    }
  }
}

// A texture read again after its bytes or its palette changed between two primitives drawn with
// the same registers, in each way they can change, on one drawing thread and on eight: the
// second primitive shows the new texels.
TEST(TextureChanges, TheNextPrimitiveReadsTheNewTexels) {
  constexpr uint32_t kTex = 0x1000, kClut = 0x1100, kOther = 0x1200;
  constexpr uint32_t kOld = 0x80112233, kNew = 0x80445566;
  enum Way {
    kPoke, kUpload, kUploadRows, kDrawnInto, kDrawnIntoAgain, kCopied, kPalette, kPaletteDrawnInto
  };
  struct Row {
    const char* what;
    Way way;
    uint32_t psm;
  };
  const Row rows[] = {
      {"bytes written into memory", kPoke, kPSMCT32},
      {"a host-to-local transfer", kUpload, kPSMCT32},
      {"a transfer into rows 4-7 of it", kUploadRows, kPSMCT32},
      {"a sprite drawn into it", kDrawnInto, kPSMCT32},
      {"drawn into by the state that drew into it before it was taken", kDrawnIntoAgain, kPSMCT32},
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
      // A sprite of `colour` into the texture's blocks (context 2 draws there).
      auto draw_into = [&](uint32_t colour) {
        g->WriteRegister(kPRIM, MakePrim(kSprite, false, false, false, false, false, false, true));
        g->WriteRegister(kRGBAQ, MakeRgbaq(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff,
                                           colour >> 24));
        g->WriteRegister(kXYZ2, MakeXyz(0, 0, 0));
        g->WriteRegister(kXYZ2, MakeXyz(16 * 16, 16 * 16, 0));
      };
      if (row.way == kDrawnIntoAgain) draw_into(kOld);  // the same bytes: the texture as it was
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
        case kUploadRows:
          g->WriteRegister(kBITBLTBUF, MakeBitbltbuf(0, 0, 0, kTex, 1, kPSMCT32));
          g->WriteRegister(kTRXPOS, MakeTrxpos(0, 0, 0, 4));
          g->WriteRegister(kTRXREG, MakeTrxreg(16, 4));
          g->WriteRegister(kTRXDIR, 0);
          for (int i = 0; i < 32; ++i) {
            const uint64_t word = uint64_t{kNew} << 32 | kNew;
            g->WriteImage(&word, 1);
          }
          break;
        case kDrawnIntoAgain: draw_into(kNew); break;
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

// A load that repeats the last one is left out only while nothing can have written the
// palette's blocks since: here the state drawn last draws into them after the load, without
// being decoded again, and the same load after that brings the new entry.
TEST(ClutLoads, TheSameLoadAfterTheLastStateDrewIntoThePaletteBringsIt) {
  constexpr uint32_t kTex8 = 0x1000, kClut = 0x1100;
  constexpr uint32_t kRed = 0x800000ff, kGreen = 0x8000ff00;
  for (int threads : {1, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    SetDrawThreads(threads);
    auto g = std::make_unique<Gs>();
    LocalMemory& mem = g->memory();
    mem.WritePixel(kPSMCT32, kClut, 1, 0, 0, kRed);
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 16; ++x) mem.WritePixel(kPSMT8, kTex8, 1, x, y, 0);
    g->WriteRegister(kFRAME_1, MakeFrame(0, 2, kPSMCT32));
    g->WriteRegister(kFRAME_2, MakeFrame(kClut / 32, 1, kPSMCT32));  // onto palette entry 0
    g->WriteRegister(kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 0, 1));
    g->WriteRegister(kTEST_2, MakeTest(0, 0, 0, 0, 0, 0, 0, 1));
    g->WriteRegister(kSCISSOR_1, MakeScissor(0, 127, 0, 63));
    g->WriteRegister(kSCISSOR_2, MakeScissor(0, 0, 0, 0));
    const uint64_t tex0 = MakeTex0(kTex8, 1, kPSMT8, 4, 4, 1, 1, kClut, kPSMCT32, 0, 0, 1);
    auto entry = [&](uint32_t colour) {  // palette entry 0 drawn in context 2
      g->WriteRegister(kPRIM, MakePrim(kSprite, false, false, false, false, false, false, true));
      g->WriteRegister(kRGBAQ, MakeRgbaq(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff,
                                         colour >> 24));
      g->WriteRegister(kXYZ2, MakeXyz(0, 0, 0));
      g->WriteRegister(kXYZ2, MakeXyz(16, 16, 0));
    };
    auto sprite = [&](uint32_t i) {  // the texture through the palette, at x = 16 i
      g->WriteRegister(kPRIM, MakePrim(kSprite, false, true, false, false, false, true, false));
      g->WriteRegister(kUV, MakeUv(0, 0));
      g->WriteRegister(kXYZ2, MakeXyz(i * 16 * 16, 0, 0));
      g->WriteRegister(kUV, MakeUv(16 * 16, 16 * 16));
      g->WriteRegister(kXYZ2, MakeXyz((i + 1) * 16 * 16, 16 * 16, 0));
    };
    g->WriteRegister(kTEX0_1, tex0);
    sprite(0);
    entry(kRed);                      // the same bytes
    g->WriteRegister(kTEX0_1, tex0);  // loaded again, nothing changed: no new state
    entry(kGreen);                    // the same state draws on
    g->WriteRegister(kTEX0_1, tex0);
    sprite(1);
    EXPECT_EQ(g->memory().ReadPixel(kPSMCT32, 0, 2, 5, 7), kRed);
    EXPECT_EQ(g->memory().ReadPixel(kPSMCT32, 0, 2, 16 + 5, 7), kGreen);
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
      // (One thread draws each batch as one chunk of all its rows, here while the drawing
      // threads started before still run.)
      {"one thread between several",
       {{2500, 0, 447, 447, 8}, {5000, 0, 447, 447, 1}, {2500, 30, 400, 447, 8}}},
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

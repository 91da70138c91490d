// The VU1 programs' renderers: what each program sends to the GS for small fixtures (clipping
// at each plane of the view, fog over the depth range, material colours and lights, reflection,
// sprites of kinds 5 and 6, skinning with several bones), read back from the GS writes and from
// the pixels of a 64 x 64 target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "racer/qdx/rhm/tests/rhm_3d_fixture.h"

namespace rhmtest {
namespace {

const RhmVec4 kFacing{0, 0, -1, 0};  // towards the camera at z = -10
const RhmVec4 kGrey{128, 128, 128, 128};
const RhmVec4 kNoSt{0, 0, 0, 0};
constexpr float kBand = 40.0f;  // guard band: (64 + screen distance 16) / 2 pixels

const std::set<int> kCutting = {3, 9, 10, 11, 19};
const std::set<int> kFogging = {2, 9, 15, 19};

class Vu1Test : public Rhm3dTest {
 protected:
  void SetUp() override {
    Rhm3dTest::SetUp();
    target_ = Target(kRhmPsmCt32, 64, 64);
    ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
    ASSERT_EQ(RhmTarget_Set(target_, nullptr), 0);
    RhmState_SetAlphaBlend(0);
    RhmProj_SetScreenDist(16);
    LookAtOrigin();
    const uint8_t none[3] = {0, 0, 0}, amb[4] = {255, 255, 255, 128};
    for (int l = 0; l < 3; ++l) RhmLight_SetColor(l, none);
    RhmLight_SetAmbient(amb);
    ClearTarget();
  }
  void ClearTarget() {
    const uint8_t black[4] = {0, 0, 0, 0x80};
    ASSERT_EQ(RhmScreen_Clear(black, 0, 1), 0);
    ASSERT_EQ(RhmState_SetTest(1, 1, 0, 1, 0, 0, 1), 0);
    EndAndRun();
  }
  uint32_t Rgb(uint32_t x, uint32_t y) const { return Pixel(target_, x, y) & 0xffffff; }
  // A one-element point list at p with normal n and colour c.
  RhmObject* Point(const RhmVec4& p, const RhmVec4& n, const RhmVec4& c = kGrey) {
    RhmPrim* set = Set(0, 0, 1);
    PutElement(set, 0, p, n, kNoSt, c);
    return Object(set);
  }
  // The one vertex a point list of one element sent.
  GsVertex Only() const {
    const std::vector<GsPrim> prims = Prims();
    EXPECT_EQ(prims.size(), 1u);
    if (prims.empty() || prims[0].v.size() != 1) return GsVertex{};
    return prims[0].v[0];
  }
  static void ViewDepthValue(float k) {
    const RhmMatrix vs = {{{10, 0, 0, 0}, {0, 10, 0, 0}, {2048, 2048, 0, 1}, {0, 0, k, 0}}};
    RhmView_SetViewScreen(&vs);
    RhmView_Update();
  }
  // Light 0 of the colour shines from the camera's side (stored direction (0, 0, -1)) over a
  // grey ambient of `ambient`.
  static void LightTowardsTheCamera(uint8_t r, uint8_t g, uint8_t b, uint8_t ambient) {
    const uint8_t colour[3] = {r, g, b}, amb[4] = {ambient, ambient, ambient, 128};
    const RhmVec4 towards{0, 0, 1, 0};
    RhmLight_SetColor(0, colour);
    RhmLight_SetDirection(0, &towards);
    RhmLight_SetAmbient(amb);
  }
  RhmTexture* target_ = nullptr;
};

// ---- Clipping against the view ----------------------------------------------------------------

struct ClipCase {
  const char* plane;
  RhmVec4 v[3];
  uint32_t px, py;  // a pixel of the part inside
  int axis;         // what reaches the plane: 0 x, 1 y, 2 depth value
  bool highest;     // the fan's highest (else lowest) value along it ...
  float at;         // ... lies on the plane
};

float Along(const GsVertex& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : float(v.z); }

TEST_F(Vu1Test, EachProgramClipsATriangleCrossingEachPlane) {
  // Depth values are 1e6 / view depth: 1e6 at the near plane (1), 3333 at the far one (300).
  const ClipCase cases[] = {
      {"right", {{-10, -10, 0, 1}, {60, 0, 0, 1}, {-10, 10, 0, 1}}, 32, 32, 0, true, kBand},
      {"left", {{10, -10, 0, 1}, {-60, 0, 0, 1}, {10, 10, 0, 1}}, 32, 32, 0, false, -kBand},
      {"bottom", {{-10, -10, 0, 1}, {10, -10, 0, 1}, {0, 60, 0, 1}}, 32, 32, 1, true, kBand},
      {"top", {{-10, 10, 0, 1}, {10, 10, 0, 1}, {0, -60, 0, 1}}, 32, 32, 1, false, -kBand},
      {"near", {{-10, -10, 0, 1}, {10, -10, 0, 1}, {0, 0, -9.5f, 1}}, 32, 25, 2, true, 1e6f},
      {"far", {{-10, -10, 0, 1}, {10, -10, 0, 1}, {0, 10, 390, 1}}, 32, 24, 2, false, 3333.3f},
  };
  for (int program = 0; program < kRhmVu1Programs; ++program) {
    for (const ClipCase& c : cases) {
      SCOPED_TRACE(std::string(c.plane) + " program " + std::to_string(program));
      ClearTarget();
      RhmPrim* set = Set(3, 0, 3);
      for (int i = 0; i < 3; ++i) PutElement(set, i, c.v[i], kFacing, kNoSt, kGrey);
      DrawWith(int8_t(program), Object(set));
      const std::vector<GsPrim> prims = Prims();
      ASSERT_GE(prims.size(), 1u);
      ASSERT_EQ(prims[0].v.size(), 3u);
      EXPECT_TRUE(prims[0].v[0].kick && prims[0].v[1].kick);  // they complete nothing
      if (program == 10 && std::string(c.plane) == "far") {
        // The sky is not clipped at the far plane: the triangle is drawn whole.
        EXPECT_TRUE(prims[0].v[2].kick);
        EXPECT_EQ(prims[0].v[2].z, 2500u);
        EXPECT_EQ(prims.size(), 1u);
        EXPECT_NE(Rgb(c.px, c.py), 0u);
        continue;
      }
      EXPECT_FALSE(prims[0].v[2].kick);  // held back
      if (!kCutting.count(program)) {
        EXPECT_EQ(prims.size(), 1u);
        EXPECT_EQ(Rgb(c.px, c.py), 0u);
        continue;
      }
      ASSERT_EQ(prims.size(), 2u);
      EXPECT_EQ(prims[1].type, 5u);  // the inside part as a fan
      ASSERT_GE(prims[1].v.size(), 3u);
      float extreme = c.highest ? -1e9f : 1e9f;
      for (const GsVertex& v : prims[1].v) {
        EXPECT_LE(std::fabs(v.x), kBand + 0.0625f);
        EXPECT_LE(std::fabs(v.y), kBand + 0.0625f);
        EXPECT_LE(v.z, 1000002u);
        EXPECT_GE(v.z, 3333u);
        EXPECT_TRUE(v.kick);
        const float a = Along(v, c.axis);
        extreme = c.highest ? std::max(extreme, a) : std::min(extreme, a);
      }
      EXPECT_NEAR(extreme, c.at, c.axis == 2 ? 2.0f : 0.0625f);
      EXPECT_EQ(Rgb(c.px, c.py), 0x808080u);
    }
  }
}

TEST_F(Vu1Test, CuttingKeepsTheInsideOfStripsAndLinesAndDropsWhatLiesWhollyOutside) {
  // A strip of four: the first triangle lies inside, the second crosses the right plane, and a
  // triangle list beside it lies wholly beyond the plane.
  RhmPrim* strip = Set(4, 0, 4);
  const RhmVec4 s[4] = {{-20, -10, 0, 1}, {-20, 10, 0, 1}, {0, -10, 0, 1}, {60, 10, 0, 1}};
  for (int i = 0; i < 4; ++i) PutElement(strip, i, s[i], kFacing, kNoSt, kGrey);
  DrawWith(3, Object(strip));
  std::vector<GsPrim> prims = Prims();
  ASSERT_EQ(prims.size(), 2u);
  ASSERT_EQ(prims[0].v.size(), 4u);
  EXPECT_TRUE(prims[0].v[2].kick);
  EXPECT_FALSE(prims[0].v[3].kick);
  EXPECT_EQ(prims[1].type, 5u);

  RhmPrim* beyond = Set(3, 0, 3);
  const RhmVec4 b[3] = {{50, 0, 0, 1}, {70, 0, 0, 1}, {60, 10, 0, 1}};
  for (int i = 0; i < 3; ++i) PutElement(beyond, i, b[i], kFacing, kNoSt, kGrey);
  DrawWith(3, Object(beyond));
  prims = Prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_FALSE(prims[0].v[2].kick);

  // A line crossing the right plane keeps its inside part as a line of its own.
  RhmPrim* line = Set(1, 0, 2);
  PutElement(line, 0, {-10, 5, 0, 1}, kFacing, kNoSt, kGrey);
  PutElement(line, 1, {70, 5, 0, 1}, kFacing, kNoSt, kGrey);
  DrawWith(11, Object(line));
  prims = Prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_FALSE(prims[0].v[1].kick);
  EXPECT_EQ(prims[1].type, 1u);
  ASSERT_EQ(prims[1].v.size(), 2u);
  EXPECT_EQ((std::vector<float>{prims[1].v[0].x, prims[1].v[1].x, prims[1].v[1].y}),
            (std::vector<float>{-10, kBand, 5}));
}

// ---- Fog over the depth range -----------------------------------------------------------------

TEST_F(Vu1Test, FogFollowsTheDepthValueOverTheFixedRange) {
  // The range runs from -100916 (all fog) to 1917588 (none); depth values are k / 10 here.
  const struct {
    float depth;
    uint32_t fog;
  } cases[] = {
      {1917588, 255}, {3e6f, 255}, {912294, 128}, {0, 13}, {-200000, 0},
  };
  for (const auto& c : cases) {
    ViewDepthValue(c.depth * 10.0f);
    for (int program = 0; program < kRhmVu1Programs; ++program) {
      SCOPED_TRACE(std::to_string(c.depth) + " program " + std::to_string(program));
      DrawWith(int8_t(program), Point({0, 0, 0, 1}, kFacing));
      EXPECT_EQ(Only().fog, kFogging.count(program) ? c.fog : 255u);
    }
  }
}

TEST_F(Vu1Test, FoggedTrianglesBlendTowardsTheFogColour) {
  gs::Get().WriteRegister(gs::kFOGCOL, 0xffffff);
  RhmState_SetFog(1);
  ViewDepthValue(9122940);  // fog byte 128
  for (int program : {9, 3}) {
    ClearTarget();
    RhmPrim* set = Set(3, 0, 3);
    Triangle(set, 0);
    DrawWith(int8_t(program), Object(set));
    const uint32_t grey = program == 9 ? 191 : 128;  // (128 x 128 + 127 x 255) / 255
    EXPECT_EQ(Rgb(32, 32), grey | grey << 8 | grey << 16) << program;
  }
}

// ---- Lights and material colours --------------------------------------------------------------

struct ShadeCase {
  const char* what;
  int program;
  RhmVec4 normal;
  int material;      // -1 none
  uint8_t bytes[4];  // its value
  uint8_t rgba[4];   // what the vertex gets
};

TEST_F(Vu1Test, LitProgramsTakeTheLightsAndTheirMaterialColours) {
  // Ambient 64 and one white light towards -z (stored direction (0, 0, -1)); the element is grey
  // 128 at the origin, the eye at (0, 0, -10). Light factor 64 / 255 + 1 gives 160.
  const ShadeCase cases[] = {
      {"unlit", 0, kFacing, 0, {255, 255, 255, 128}, {128, 128, 128, 128}},
      {"diffuse", 13, kFacing, -1, {}, {160, 160, 160, 128}},
      {"diffuse, turned away", 13, {0, 0, 1, 0}, -1, {}, {32, 32, 32, 128}},
      {"diffuse reads no material", 21, kFacing, 0, {255, 255, 255, 128}, {160, 160, 160, 128}},
      {"diffuse through the local-world", 6, kFacing, -1, {}, {160, 160, 160, 128}},
      {"diffuse and fog", 2, kFacing, -1, {}, {160, 160, 160, 128}},
      {"gloss: the highlight adds the light", 4, kFacing, -1, {}, {255, 255, 255, 128}},
      {"glow: material 0 adds", 20, kFacing, 0, {0, 128, 0, 128}, {160, 224, 160, 128}},
      {"course: material 0 adds", 15, kFacing, 0, {0, 128, 0, 128}, {160, 224, 160, 128}},
      {"course: material 3 from the sky", 15, {0, -1, 0, 0}, 3, {0, 0, 255}, {32, 32, 160, 128}},
      {"course: material 2 from below", 15, {0, 1, 0, 0}, 2, {0, 255, 0}, {32, 160, 32, 128}},
      {"paint: material 1 multiplies", 14, kFacing, 1, {128, 255, 255, 64}, {80, 160, 160, 64}},
      {"paint: material 2 is the highlight", 14, kFacing, 2, {0, 64, 0}, {160, 192, 160, 128}},
      {"paint: material 3 is the edge", 14, {1, 0, 0, 0}, 3, {0, 0, 255}, {32, 32, 160, 128}},
  };
  LightTowardsTheCamera(255, 255, 255, 64);
  for (const ShadeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t zero[4] = {0, 0, 0, 0}, one[4] = {255, 255, 255, 128};
    RhmColor_Set0(zero);
    RhmColor_Set1(one);
    RhmColor_Set2(zero);
    RhmColor_Set3(zero);
    if (c.material == 0) RhmColor_Set0(c.bytes);
    if (c.material == 1) RhmColor_Set1(c.bytes);
    if (c.material == 2) RhmColor_Set2(c.bytes);
    if (c.material == 3) RhmColor_Set3(c.bytes);
    DrawWith(int8_t(c.program), Point({0, 0, 0, 1}, c.normal));
    const GsVertex v = Only();
    EXPECT_EQ((std::vector<int>{v.r, v.g, v.b, v.a}),
              (std::vector<int>{c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]}));
  }
}

TEST_F(Vu1Test, LitTrianglePixelsShowTheLightSide) {
  LightTowardsTheCamera(255, 0, 0, 0);
  RhmPrim* set = Set(3, 0, 3);
  Triangle(set, 0);
  RhmObject* o = Object(set);
  DrawWith(21, o);
  EXPECT_EQ(Rgb(32, 32), 0x000080u);  // red 128 (the target's bytes are r, g, b)
  const RhmVec4 away{0, 0, -1, 0};
  RhmLight_SetDirection(0, &away);
  ClearTarget();
  DrawWith(21, o);
  EXPECT_EQ(Rgb(32, 32), 0u);
}

// ---- Reflection -------------------------------------------------------------------------------

TEST_F(Vu1Test, ReflectionMapsTheMirroredEyeRay) {
  const struct {
    const char* what;
    RhmVec4 position, normal;
    float param[3];  // y, z, w of the parameter quadword
    float s, t;
  } cases[] = {
      {"facing the eye", {0, 0, 0, 1}, kFacing, {0, 1, 1}, 0.5f, 0.5f},
      {"turned half right", {0, 0, 0, 1}, {1, 0, -1, 0}, {0, 1, 1}, 1.0f, 0.5f},
      {"turned half right, s scaled", {0, 0, 0, 1}, {1, 0, -1, 0}, {0, 0.5f, 1}, 0.75f, 0.5f},
      {"turned half down", {0, 0, 0, 1}, {0, 1, -1, 0}, {0, 1, 1}, 0.5f, 1.0f},
      {"off the axis, drifting", {2, 0, 0, 1}, kFacing, {0.03f, 1, 1}, 0.5f + 0.098058f + 0.06f,
       0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RhmObject* o = Point(c.position, c.normal);
    DrawWith(16, o);  // the first draw fills the working block; the parameters follow it
    std::memcpy(reinterpret_cast<uint8_t*>(&o->staging[kRhmObjParam]) + 4, c.param, 12);
    gs_.writes.clear();
    ASSERT_EQ(RhmObject_Draw(o), 0);
    EndAndRun();
    const GsVertex v = Only();
    EXPECT_NEAR(v.s / v.q, c.s, 1e-4f);
    EXPECT_NEAR(v.t / v.q, c.t, 1e-4f);
    EXPECT_EQ((std::vector<int>{v.r, v.g, v.b}), (std::vector<int>{128, 128, 128}));
  }
}

// ---- Sprites of kinds 5 and 6 ------------------------------------------------------------------

// A sprite element: centre, half-size, colour and (kind 6) a texture rectangle.
void PutSprite(RhmPrim* set, int i, const RhmVec4& centre, const RhmVec4& colour,
               const RhmVec4& rect) {
  const uint32_t qw = set->kind == 6 ? 3 : 2;
  std::memcpy(set->elements + 16 * qw * i, &centre, 16);
  std::memcpy(set->elements + 16 * qw * i + 16, &colour, 16);
  if (qw == 3) std::memcpy(set->elements + 16 * qw * i + 32, &rect, 16);
}

struct SpriteOut {
  float x0, y0, x1, y1, s0, t0, s1, t1;
  bool drawn;
};

TEST_F(Vu1Test, SpritesOfKindsFiveAndSixAreDrawnTrimmedAndHeldBack) {
  const struct {
    const char* what;
    uint8_t kind;
    RhmVec4 centre, rect;
    SpriteOut out;
  } cases[] = {
      {"kind 5: the whole texture", 5, {0, 0, 0, 5}, {}, {-5, -5, 5, 5, 0, 0, 1, 1, true}},
      {"kind 6: its rectangle", 6, {0, 0, 0, 5}, {0.25f, 0.5f, 0.75f, 1}, {-5, -5, 5, 5, 0.25f, 0.5f, 0.75f, 1, true}},
      {"half-size at twice the depth", 5, {0, 0, 10, 5}, {}, {-2.5f, -2.5f, 2.5f, 2.5f, 0, 0, 1, 1, true}},
      {"trimmed at the right", 6, {35, 0, 0, 10}, {0, 0, 1, 1}, {25, -10, 40, 10, 0, 0, 0.75f, 1, true}},
      {"trimmed at the top", 6, {0, -35, 0, 10}, {0, 0, 1, 1}, {-10, -40, 10, -25, 0, 0.25f, 1, 1, true}},
      {"wholly beyond the left", 5, {-60, 0, 0, 5}, {}, {0, 0, 0, 0, 0, 0, 0, 0, false}},
      {"nearer than the near plane", 5, {0, 0, -9.5f, 1}, {}, {0, 0, 0, 0, 0, 0, 0, 0, false}},
      {"beyond the far plane", 6, {0, 0, 300, 1}, {0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, false}},
  };
  for (const auto& c : cases) {
    for (int program : {0, 9, 14}) {
      SCOPED_TRACE(std::string(c.what) + " program " + std::to_string(program));
      RhmPrim* set = Set(6, c.kind, 2);
      PutSprite(set, 0, {0, 20, 0, 1}, {10, 20, 30, 128}, {0, 0, 1, 1});  // a plain one first
      PutSprite(set, 1, c.centre, {128, 64, 32, 128}, c.rect);
      DrawWith(int8_t(program), Object(set));
      const std::vector<GsPrim> prims = Prims();
      ASSERT_EQ(prims.size(), 1u);
      EXPECT_EQ(prims[0].type, 6u);
      ASSERT_EQ(prims[0].v.size(), 4u);
      EXPECT_EQ(prims[0].v[1].r, 10);  // the first element's colour
      EXPECT_EQ(prims[0].v[0].y, 19.0f);
      EXPECT_EQ(prims[0].v[1].y, 21.0f);
      const GsVertex& a = prims[0].v[2];
      const GsVertex& b = prims[0].v[3];
      EXPECT_TRUE(a.kick);
      EXPECT_EQ(b.kick, c.out.drawn);
      EXPECT_EQ((std::vector<int>{b.r, b.g, b.b, b.a}), (std::vector<int>{128, 64, 32, 128}));
      if (!c.out.drawn) continue;
      EXPECT_EQ((std::vector<float>{a.x, a.y, b.x, b.y}),
                (std::vector<float>{c.out.x0, c.out.y0, c.out.x1, c.out.y1}));
      EXPECT_NEAR(a.s, c.out.s0, 1e-6f);
      EXPECT_NEAR(a.t, c.out.t0, 1e-6f);
      EXPECT_NEAR(b.s, c.out.s1, 1e-6f);
      EXPECT_NEAR(b.t, c.out.t1, 1e-6f);
      EXPECT_EQ(a.q, 1.0f);
    }
  }
}

TEST_F(Vu1Test, SpritePixelsAndFog) {
  for (uint8_t kind : {5, 6}) {
    ClearTarget();
    RhmPrim* set = Set(6, kind, 1);
    PutSprite(set, 0, {0, 0, 0, 5}, {128, 64, 32, 128}, {0, 0, 1, 1});
    DrawWith(19, Object(set));
    EXPECT_EQ(Rgb(32, 32), 0x204080u) << int(kind);
    EXPECT_EQ(Rgb(28, 32), 0x204080u);
    EXPECT_EQ(Rgb(38, 32), 0u);
    EXPECT_EQ(Rgb(32, 38), 0u);
    EXPECT_EQ(Prims()[0].v[1].fog, 25u);  // depth value 1e5: 255 x (1e5 + 100916) / 2018504
  }
}

// ---- Skinning ---------------------------------------------------------------------------------

TEST_F(Vu1Test, SkinnedVerticesBlendEveryBoneTheyName) {
  // Bones: 0 moves by (10, 0, 0), 1 by (0, 10, 0), 2 doubles, 3 turns a quarter about z, 31
  // moves by (0, 0, 10) (twice as far away: half the screen offset).
  RhmPrim* set = Set(0, 4, 1);
  set->matrixCount = 32;
  for (int b = 0; b < 32; ++b) set->palette[b] = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  set->palette[0].row[3] = {10, 0, 0, 1};
  set->palette[1].row[3] = {0, 10, 0, 1};
  set->palette[2] = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
  set->palette[3] = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  set->palette[31].row[3] = {0, 0, 10, 1};
  RhmObject* o = Object(set);
  const struct {
    const char* what;
    float weights[4];
    uint32_t bones[4];
    float x, y;
  } cases[] = {
      {"one bone", {1, 0, 0, 0}, {0, 0, 0, 0}, 11, 1},
      {"two halves", {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}, 6, 6},
      {"four quarters", {0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}, 3.25f, 3.75f},
      {"the last slot", {1, 0, 0, 0}, {31, 0, 0, 0}, 0.5f, 0.5f},
      {"no bone named", {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float* e = reinterpret_cast<float*>(set->elements);
    const float v[16] = {1, 1, 0, c.weights[0], 0, 0, -1, c.weights[1], 0, 0, c.weights[2],
                         c.weights[3], 128, 128, 128, 128};
    std::memcpy(e, v, sizeof v);
    uint32_t addresses[4];
    for (int k = 0; k < 4; ++k) addresses[k] = c.weights[k] != 0 ? 44 + 3 * c.bones[k] : 0;
    std::memcpy(e + 16, addresses, sizeof addresses);
    DrawWith(0, o);
    const GsVertex out = Only();
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
  }
}

TEST_F(Vu1Test, SkinnedNormalsTurnWithTheirBones) {
  // The normal (1, 0, 0) faces the light only once bone 0 turns it to (0, 0, -1).
  LightTowardsTheCamera(255, 255, 255, 0);
  RhmPrim* set = Set(0, 4, 2);
  set->matrixCount = 1;
  set->palette[0] = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
  for (int i = 0; i < 2; ++i) {
    float* e = reinterpret_cast<float*>(set->elements + 80 * i);
    const float v[16] = {float(i), 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 128, 128, 128, 128};
    std::memcpy(e, v, sizeof v);
    const uint32_t addresses[4] = {i == 0 ? 44u : 0u, 0, 0, 0};
    std::memcpy(e + 16, addresses, sizeof addresses);
  }
  RhmObject* o = Object(set);
  for (int program : {13, 6, 2}) {
    DrawWith(int8_t(program), o);
    const std::vector<GsPrim> prims = Prims();
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].v.size(), 2u);
    EXPECT_EQ(prims[0].v[0].r, 128) << program;  // turned to the light
    EXPECT_EQ(prims[0].v[1].r, 0) << program;    // unskinned: edge-on
  }
}

}  // namespace
}  // namespace rhmtest

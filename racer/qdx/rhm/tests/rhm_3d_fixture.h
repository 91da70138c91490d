// Set-up of the 3D tests: the graphics machine with the depth range and projection of
// start-up, primitive sets and objects freed at the end, a frame end that runs the chain, the
// view used by most tests, and what the GS received read back as primitives and vertices.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_obj.h"
#include "racer/qdx/rhm/rhm_prim.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"

namespace rhmtest {

// A vertex as the GS received it: screen offset from the centre 2048 in pixels, depth, fog,
// whether it drew (XYZF2) or was held back (XYZF3), and the RGBAQ and ST in force.
struct GsVertex {
  float x, y;
  uint32_t z, fog;
  bool kick;
  uint8_t r, g, b, a;
  float s, t, q;
};
struct GsPrim {
  uint32_t type;
  std::vector<GsVertex> v;
};

constexpr uint8_t kPrim = 0x00, kRgbaq = 0x01, kSt = 0x02, kXyzf2 = 0x04, kXyzf3 = 0x0c;

class Rhm3dTest : public RhmGfxTest {
 protected:
  void SetUp() override {
    RhmGfxTest::SetUp();
    RhmState.depthStart = int32_t(0xFFFE75CCu);
    RhmState.depthEnd = 0x1D4294;
    RhmProj_Derive();  // near 1, far 300, screen distance 2800, as after start-up
  }
  void TearDown() override {
    for (RhmObject* o : objects_) RhmObject_Free(o);
    for (RhmPrim* p : sets_) RhmPrim_Free(p);
    RhmGfxTest::TearDown();
  }
  // Ends the frame as the frame cycle does (staging copied over working) and runs its chain.
  void EndAndRun() {
    ASSERT_EQ(RhmFrame_End(), 0);
    SendAndReopen();
  }
  RhmPrim* Set(uint8_t type, uint8_t kind, int32_t count) {
    RhmPrim* p = nullptr;
    EXPECT_EQ(RhmPrim_Create(&p, type, kind, count), 0);
    sets_.push_back(p);
    return p;
  }
  RhmObject* Object(RhmPrim* set) {
    RhmObject* o = nullptr;
    EXPECT_EQ(RhmObject_Create(&o, set), 0);
    objects_.push_back(o);
    return o;
  }
  // The vertex counts of the batches the GS received: vertices written after each PRIM.
  std::vector<int> Batches() const {
    std::vector<int> out;
    for (const auto& [reg, value] : gs_.writes) {
      if (reg == kPrim) out.push_back(0);
      if ((reg == kXyzf2 || reg == kXyzf3) && !out.empty()) ++out.back();
    }
    return out;
  }
  // A camera at (0, 0, -10) looking along +z, and a view-screen matrix that puts view point
  // (x, y, z) at GS position 2048 + 10 x / z, 2048 + 10 y / z with w = z.
  static void LookAtOrigin() {
    const RhmVec4 camera[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -10, 1}};
    RhmView_SetCamera(camera);
    const RhmMatrix vs = {{{10, 0, 0, 0}, {0, 10, 0, 0}, {2048, 2048, 0, 1}, {0, 0, 1e6f, 0}}};
    RhmView_SetViewScreen(&vs);
    const RhmMatrix id = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    RhmView_SetLocalWorld(&id);
    RhmView_Update();
  }
  // Kind-0 triangle around the target's centre, normal towards the camera, grey at full.
  static void Triangle(RhmPrim* set, float st) {
    const float pos[3][2] = {{-20, -20}, {20, -20}, {0, 20}};
    for (int i = 0; i < 3; ++i) {
      float* e = reinterpret_cast<float*>(set->elements + 64 * i);
      const float v[16] = {pos[i][0], pos[i][1], 0, 1, 0, 0, -1, 0, st, st, 1, 0,
                           128, 128, 128, 128};
      std::memcpy(e, v, sizeof v);
    }
  }
  // The primitives the GS received: a new one at each PRIM write.
  std::vector<GsPrim> Prims() const {
    std::vector<GsPrim> out;
    GsVertex cur{};
    for (const auto& [reg, value] : gs_.writes) {
      if (reg == kPrim) out.push_back(GsPrim{uint32_t(value & 7), {}});
      if (reg == kRgbaq) {
        cur.r = uint8_t(value), cur.g = uint8_t(value >> 8), cur.b = uint8_t(value >> 16);
        cur.a = uint8_t(value >> 24);
        const uint32_t q = uint32_t(value >> 32);
        std::memcpy(&cur.q, &q, 4);
      }
      if (reg == kSt) {
        const uint32_t s = uint32_t(value), t = uint32_t(value >> 32);
        std::memcpy(&cur.s, &s, 4);
        std::memcpy(&cur.t, &t, 4);
      }
      if ((reg == kXyzf2 || reg == kXyzf3) && !out.empty()) {
        cur.x = float(value & 0xffff) / 16.0f - 2048.0f;
        cur.y = float((value >> 16) & 0xffff) / 16.0f - 2048.0f;
        cur.z = uint32_t(value >> 32) & 0xffffff;
        cur.fog = uint32_t(value >> 56);
        cur.kick = reg == kXyzf2;
        out.back().v.push_back(cur);
      }
    }
    return out;
  }
  // Draws the object once with the program and runs the frame; the GS writes are those of it.
  void DrawWith(int8_t program, RhmObject* o) {
    ASSERT_EQ(RhmLight_Update(), 0);
    ASSERT_EQ(RhmColor_Send(), 0);
    ASSERT_EQ(RhmVu1_SelectProgram(program), 0);
    gs_.writes.clear();
    ASSERT_EQ(RhmObject_Draw(o), 0);
    EndAndRun();
  }
  std::vector<RhmObject*> objects_;
  std::vector<RhmPrim*> sets_;
};

// Writes element i of a kind-0 set: position, normal, texture coordinates, colour.
inline void PutElement(RhmPrim* set, int i, const RhmVec4& p, const RhmVec4& n,
                       const RhmVec4& st, const RhmVec4& c) {
  const RhmVec4 v[4] = {p, n, st, c};
  std::memcpy(set->elements + 64 * i, v, sizeof v);
}

}  // namespace rhmtest

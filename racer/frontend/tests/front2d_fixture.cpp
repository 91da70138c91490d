/*
 * Lets a test draw through the real 2D path and read each pixel back as a texture coordinate.
 * SetUp paints the pattern textures, binds the target and points the shared manager at the
 * fixture's own context. A test then enters a scene, draws, calls Show to send the drawing and
 * decodes pixels with At, on which the row and column counters rest. The manager and the link
 * tables are globals, so TearDown puts them back before the base class tears down.
 */
#include "racer/frontend/tests/front2d_fixture.h"

#include "racer/core/input.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/qdx/rhm/rhm_tex.h"

#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"

namespace front2dtest {

void Front2dTest::SetUp() {
  RhmGfxTest::SetUp();
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(RhmTex_Create(&textures_[t], kRhmPsmCt32, 512, 512, nullptr, 0), 0);
    uint8_t* image = textures_[t]->base->image;
    for (int v = 0; v < 512; ++v) {
      for (int u = 0; u < 512; ++u) {
        uint8_t* p = image + 4 * (v * 512 + u);
        p[0] = uint8_t(u);
        p[1] = uint8_t(v);
        // Bit 0 holds bit 8 of u, bit 1 holds bit 8 of v, and the tag starts at bit 4. Texel (300,
        // 50) of the second texture gets blue 0x21, red 44 and green 50.
        p[2] = uint8_t((u >> 8) | (v >> 8) << 1 | (t + 1) << 4);
        p[3] = 0x80;
      }
    }
  }
  for (int s = 0; s < kSlots; ++s) slots_[s] = textures_[s == 0 ? 0 : 1];
  target_ = Target(kRhmPsmCt32, 640, 448);
  RhmScreen.width = 640;
  RhmScreen.height = 448;
  ASSERT_EQ(RhmTarget_Set(target_, nullptr), 0);
  const uint8_t clear[4] = {0, 0, 0, 0};
  ASSERT_EQ(RhmScreen_Clear(clear, 0, 1), 0);
  ASSERT_EQ(RhmState_SetTest(1, 0, 0, 1, 0, 0, 1), 0);
  ASSERT_EQ(RhmState_SetBlend(4), 0);
  myCF_Manager = {-1, -1, -1, -1, -1, 0.0f, nullptr, {nullptr, nullptr}, {0, 0}, 0};
  context_ = {};
  context_.bound_slot = -1;
  context_.texture_count = kSlots;
  context_.textures = slots_;
  myCF_Manager.context = &context_;
  // The menus' sounds go nowhere unless a test listens to them.
  myCF_AccessLinks.play_se = [](int32_t) {};
  myCF_AccessLinks.stop_all_se = [] {};
  myCF_AccessLinks.stop_all_sound = [] {};
}

void Front2dTest::TearDown() {
  myCF_AccessLinks = {};
  if (restore_model_links_) myCF_ModelLayerLinks = saved_model_links_;
  if (list_) RhmPkt_Free(list_);
  myCF_Manager = {-1, -1, -1, -1, -1, 0.0f, nullptr, {nullptr, nullptr}, {0, 0}, 0};
  RhmGfxTest::TearDown();
}

void Front2dTest::NoModelFiles() {
  // Only the first call saves the links; saving again would store the stubs, and TearDown would
  // then put those back.
  if (!restore_model_links_) saved_model_links_ = myCF_ModelLayerLinks;
  restore_model_links_ = true;
  myCF_ModelLayerLinks.cache_load_file = [](ModelInstance**, const char*, RhmTexture*) {
    return int32_t(-1);
  };
  myCF_ModelLayerLinks.cur_pack_find = [](const char*, uint32_t* size) {
    *size = 0;
    return static_cast<const uint8_t*>(nullptr);
  };
  myCF_ModelLayerLinks.load_texture = [](RhmTexture** out, const void*, const char*, int32_t,
                                         uint32_t) {
    return RhmTex_Create(out, kRhmPsmCt32, 8, 8, nullptr, 0);
  };
  myCF_ModelLayerLinks.release = [](ModelInstance*) { return int32_t(0); };
}

void Front2dTest::SetPad(int pad, uint32_t buttons, int source, int steering) {
  constexpr uint32_t kOnce = kVbDecide | kVbBack;
  InputState& s = Input.player[pad].state;
  s.device_bits = kInputDevPressurePad | kInputDevWheel;
  s.source = source;
  s.steering = int16_t(steering);
  s.pressed = buttons & kOnce;
  s.repeat = s.held = buttons & ~kOnce;
}

void Front2dTest::Enter(myCF_SceneId scene) {
  myCF_Manager.current = scene;
  context_.group = myCF_Manager_GroupOf(scene);
}

RhmPktList* Front2dTest::OverlayList() {
  // Created on the first call and reused after that, so a test may ask for it repeatedly; TearDown
  // frees it.
  if (!list_) {
    EXPECT_EQ(RhmPkt_Create(&list_, 4096), 0);
  }
  myCF_Manager.overlay[0] = list_;
  return list_;
}

void Front2dTest::Clear() {
  const uint8_t clear[4] = {0, 0, 0, 0};
  ASSERT_EQ(RhmScreen_Clear(clear, 0, 1), 0);
  ASSERT_EQ(RhmState_SetTest(1, 0, 0, 1, 0, 0, 1), 0);
  Run();
}

void Front2dTest::Show(RhmPktList* list) {
  if (list) {
    ASSERT_EQ(RhmPkt_Flush(list, 1), 0);
  }
  Run();
}

std::optional<Texel> Front2dTest::At(int x, int y) const {
  // Positions off the target count as not drawn, so scans may run past its edges.
  if (x < 0 || y < 0 || x >= 640 || y >= 448) return std::nullopt;
  const uint32_t p = Pixel(target_, uint32_t(x), uint32_t(y));
  const uint8_t a = uint8_t(p >> 24);
  if (a == 0) return std::nullopt;
  const uint8_t b = uint8_t(p >> 16);
  // Undoes the packing from SetUp: blue 0x21 with red 44 and green 50 gives tag 2, u 256 + 44 =
  // 300 and v 50.
  return Texel{b >> 4, int(p & 0xff) | (b & 1) << 8, int((p >> 8) & 0xff) | ((b >> 1) & 1) << 8, a};
}

std::pair<int, int> Front2dTest::RowsDrawn(int x, int y0, int y1) const {
  // Both stay -1 when nothing is drawn. Gaps do not show: rows 5 and 9 alone give {5, 9}.
  int top = -1, bottom = -1;
  for (int y = y0; y <= y1; ++y) {
    if (At(x, y)) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return {top, bottom};
}

int Front2dTest::ColumnsDrawnInRow(int y, int x0, int x1) const {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += At(x, y) ? 1 : 0;
  return n;
}

}  // namespace front2dtest

// The 2D drawing tests' machine: RHM's 2D set-up drawing into a 640 x 448 render target that is
// cleared to transparent black, and a scene context whose texture slots hold two pattern
// textures. Every texel of a pattern tells where it came from: red and green are the low bytes
// of u and v, blue holds their high bits and the texture's tag, alpha is 0x80. So a pixel read
// back says which texel of which texture landed there.
#pragma once

#include <optional>

#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"

namespace front2dtest {

struct Texel {
  int tag, u, v;
  uint8_t alpha;
  bool operator==(const Texel& o) const { return tag == o.tag && u == o.u && v == o.v; }
};

class Front2dTest : public rhmtest::RhmGfxTest {
 protected:
  static constexpr int kSlots = 20;
  // Slot 0 holds the texture of tag 1, every other slot the texture of tag 2.
  void SetUp() override;
  void TearDown() override;

  // Makes `scene` the current scene (its group decides the halving) with the test context.
  void Enter(myCF_SceneId scene);
  // The overlay list 1 of the scene (64 kilobytes).
  RhmPktList* OverlayList();
  // Clears the target to transparent black.
  void Clear();
  // Sends what was drawn; the list, when given, is flushed first.
  void Show(RhmPktList* list = nullptr);
  // What landed at a pixel of the target: nothing when still clear.
  std::optional<Texel> At(int x, int y) const;
  // Opaque texels in a column between two rows (inclusive), top and bottom drawn rows.
  std::pair<int, int> RowsDrawn(int x, int y0, int y1) const;
  int ColumnsDrawnInRow(int y, int x0, int x1) const;
  // No model files for the 3D parts (their parts stay empty) and every texture loaded by name a
  // small blank one; the model layer's links are put back at the tear-down.
  void NoModelFiles();
  // Pad `pad`'s state for the next read: decide and back as pressed, the other buttons held and
  // repeating; the wheel as the source gives the steering.
  static void SetPad(int pad, uint32_t buttons, int source, int steering);

  RhmTexture* target_ = nullptr;
  RhmTexture* textures_[2] = {};
  RhmTexture* slots_[kSlots] = {};
  myCF_SceneContext context_{};
  RhmPktList* list_ = nullptr;
  bool restore_model_links_ = false;
  myCF_ModelLayerLinkTable saved_model_links_{};
};

}  // namespace front2dtest

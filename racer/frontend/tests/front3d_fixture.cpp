/*
 * Runs the front end's 3D parts on the model layer's own routines and judges them by the pixels
 * they leave. SetUp fills the fake disc and the link table, Screen opens a frame for a scene, and
 * Drawn must end that frame before the target is read. Links and manager are globals, so TearDown
 * clears them, releasing the slots first.
 */
#include "racer/frontend/tests/front3d_fixture.h"

#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "tools/mkdisc/disc_tree.h"
#include "tools/mkdisc/racer_frontend.h"

namespace front3dtest {

namespace {

int32_t LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture, uint32_t flags) {
  return Model_LoadTexture(out, data, name, picture, flags);
}

// The sample disc's front-end files, made once.
const mkdisc::DiscTree& FrontFiles() {
  static const mkdisc::DiscTree tree = [] {
    mkdisc::DiscTree t;
    mkdisc::AddRacerFrontEnd(&t);
    return t;
  }();
  return tree;
}

}  // namespace

void Front3dTest::SetUp() {
  ModelTest::SetUp();
  for (const auto& [path, data] : FrontFiles().Files()) disc_->files["cdrom0:\\" + path + ";1"] = data;
  myCF_ModelLayerLinks.cur_pack_open = CurPack_Open;
  myCF_ModelLayerLinks.cur_pack_find = CurPack_Find;
  myCF_ModelLayerLinks.cur_pack_close = CurPack_Close;
  myCF_ModelLayerLinks.cache_load = ModelCache_Load;
  myCF_ModelLayerLinks.cache_load_file = ModelCache_LoadFile;
  myCF_ModelLayerLinks.cache_ref_count = ModelCache_RefCount;
  myCF_ModelLayerLinks.release = Model_Release;
  myCF_ModelLayerLinks.load_texture = LoadTexture;
  myCF_Manager_ResetState();
  RhmProj_SetFar(300.0f);
}

void Front3dTest::TearDown() {
  myCF_3D_ReleaseAll();
  myCF_ModelLayerLinks = {};
  myCF_Manager_ResetState();
  ModelTest::TearDown();
}

void Front3dTest::Screen(myCF_SceneId scene) {
  myCF_Manager.current = scene;
  // The targets are kept for later frames of the same test, so width_ and height_ must be settled
  // before the first call; Drawn and Map scan by them.
  if (colour_ == nullptr) {
    colour_ = Target(kRhmPsmCt32, uint16_t(width_), uint16_t(height_));
    depth_ = Target(kRhmPsmZ32, uint16_t(width_), uint16_t(height_));
  }
  ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
  ASSERT_EQ(RhmTarget_Set(colour_, depth_), 0);
  ASSERT_EQ(RhmScreen_Clear(clear_, 0, 3), 0);
  myCF_3D_SetCarSelectLights();
}

int Front3dTest::Drawn(int x0, int y0, int x1, int y1) {
  EndAndRun();
  // A negative bound means the full extent, since a default argument cannot name width_ or
  // height_.
  if (x1 < 0) x1 = width_;
  if (y1 < 0) y1 = height_;
  // Alpha is masked out on both sides, so a pixel that differs from the clear colour only in alpha
  // is not counted.
  const uint32_t clear = rhmtest::Rgba(clear_[0], clear_[1], clear_[2], 0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if ((Pixel(colour_, uint32_t(x), uint32_t(y)) & 0xffffff) != clear) ++n;
  return n;
}

std::string Front3dTest::Map() const {
  std::string s;
  // Samples every eighth row and fourth column, 160 by 56 letters at 640 x 448, so a small shape
  // that Drawn counts can be absent here.
  for (int y = 0; y < height_; y += 8) {
    for (int x = 0; x < width_; x += 4) {
      const uint32_t p = Pixel(colour_, uint32_t(x), uint32_t(y)) & 0xffffff;
      s += p == rhmtest::Rgba(clear_[0], clear_[1], clear_[2], 0) ? '.' : '#';
    }
    s += '\n';
  }
  return s;
}

}  // namespace front3dtest

// Material helpers on hand-made instances: colours and alpha of kind-0 and kind-4 sets, kinds
// left alone, and the texture filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "racer/qdx/rhm/rhm_prim.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/race/model_material.h"

namespace {

// Runs the material functions on a model instance held in the fixture and reads the results
// straight from element memory. AddPart creates a primitive set, fills in its colours and hooks it
// into the next part; a Model_ call then changes the instance, and Colour copies one element's
// four floats back out for comparison. The sets are owned by the fixture's list, which TearDown
// frees, while the parts are plain members. SetUp must come before the first AddPart, since it
// resets the heap and the part count.
class MaterialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ee::ResetMemory();
    std::memset(parts_, 0, sizeof parts_);
    model_ = ModelInstance{parts_, 0, nullptr, nullptr, 0};
  }
  void TearDown() override {
    for (RhmPrim* p : sets_) RhmPrim_Free(p);
  }
  // Adds a part over a new set of `count` elements, every colour `c`.
  RhmPrim* AddPart(uint8_t kind, int32_t count, const float (&c)[4]) {
    RhmPrim* set = nullptr;
    EXPECT_EQ(RhmPrim_Create(&set, 3, kind, count), 0);
    sets_.push_back(set);
    const uint32_t stride = RhmPrim_Kind(kind).elementBytes;
    for (int32_t e = 0; e < count; ++e) {
      // The colour is four floats at byte 48, so it ends at byte 64; shorter elements have no room
      // for it and are left as created.
      if (stride >= 64) std::memcpy(set->elements + size_t(e) * stride + 48, c, sizeof c);
    }
    // The array holds four parts and the index is not checked, so add at most four after a SetUp.
    parts_[model_.partCount++].primitives = set;
    return set;
  }
  static std::vector<float> Colour(const RhmPrim* set, int32_t e) {
    const uint32_t stride = RhmPrim_Kind(set->kind).elementBytes;
    const float* f = reinterpret_cast<const float*>(set->elements + size_t(e) * stride + 48);
    return {f[0], f[1], f[2], f[3]};
  }
  ModelPart parts_[4];
  ModelInstance model_{};
  std::vector<RhmPrim*> sets_;
};

TEST_F(MaterialTest, AlphaIsClampedToTheFullScale) {
  const float grey[4] = {100, 100, 100, 100};
  RhmPrim* set = AddPart(0, 9, grey);  // more than one unrolled group of eight
  struct Case {
    float in, out;
  } cases[] = {{200.0f, 128.0f}, {-5.0f, 0.0f}, {std::nanf(""), 128.0f}, {64.0f, 64.0f},
               {128.0f, 128.0f}};
  for (const Case& c : cases) {
    Model_SetAlpha(&model_, c.in);
    // The alpha is overwritten on every pass, so the cases do not depend on each other.
    for (int32_t e = 0; e < 9; ++e) EXPECT_EQ(Colour(set, e)[3], c.out) << c.in;
    EXPECT_EQ(Colour(set, 8)[0], 100.0f);
  }
}

TEST_F(MaterialTest, MultiplyAndSubtractClampEachComponent) {
  const float a[4] = {100, 20, 0, 128}, b[4] = {5, 50, 128, 128};
  RhmPrim* p0 = AddPart(0, 3, a);
  RhmPrim* p4 = AddPart(4, 2, b);
  const float factor[4] = {2, 2, 2, 1};
  Model_MulVertexColor(&model_, factor);
  // 100 * 2 = 200 stops at 128, while 20 * 2 = 40 fits.
  EXPECT_EQ(Colour(p0, 2), (std::vector<float>{128, 40, 0, 128}));
  EXPECT_EQ(Colour(p4, 1), (std::vector<float>{10, 100, 128, 128}));
  const float offset[4] = {10, 10, 10, 0};
  Model_SubVertexColor(&model_, offset);
  // Subtraction starts from the stored, already clamped 128, giving 118 rather than 190; 0 - 10
  // stops at 0.
  EXPECT_EQ(Colour(p0, 0), (std::vector<float>{118, 30, 0, 128}));
  EXPECT_EQ(Colour(p4, 0), (std::vector<float>{0, 90, 118, 128}));
  // Tint: multiply first, then subtract.
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f}, none[4] = {0, 0, 0, 0}, one[4] = {1, 1, 1, 1};
  Model_TintVertexColor(&model_, one, half);
  // The offset is the first argument and the factor the second: 118 * 0.5 - 1 = 58, where
  // subtracting first would give 58.5.
  EXPECT_EQ(Colour(p0, 1), (std::vector<float>{58, 14, 0, 63}));
  Model_TintVertexColor(&model_, none, one);
  EXPECT_EQ(Colour(p0, 1), (std::vector<float>{58, 14, 0, 63}));
}

TEST_F(MaterialTest, SetColourAndAlphaChangeOnlyKindZero) {
  const float a[4] = {1, 2, 3, 4};
  RhmPrim* p0 = AddPart(0, 2, a);
  RhmPrim* p4 = AddPart(4, 2, a);
  const float c[4] = {300, -1, 7, 9};
  Model_SetVertexColor(&model_, c);
  // Called after the colour, so 50 replaces the alpha of 9 just written.
  Model_SetAlpha(&model_, 50);
  EXPECT_EQ(Colour(p0, 1), (std::vector<float>{300, -1, 7, 50}));  // no clamping of the colour
  EXPECT_EQ(Colour(p4, 1), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(MaterialTest, OtherKindsKeepTheirBytes) {
  const float a[4] = {1, 2, 3, 4};
  for (uint8_t kind : {uint8_t(5), uint8_t(6)}) {
    SetUp();
    RhmPrim* set = AddPart(kind, 4, a);
    const uint32_t bytes = RhmPrim_Kind(kind).elementBytes * 4;
    std::vector<uint8_t> before(set->elements, set->elements + bytes);
    const float f[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    Model_SetAlpha(&model_, 10);
    Model_SetVertexColor(&model_, f);
    Model_MulVertexColor(&model_, f);
    Model_SubVertexColor(&model_, f);
    Model_TintVertexColor(&model_, f, f);
    EXPECT_EQ(std::vector<uint8_t>(set->elements, set->elements + bytes), before) << int(kind);
    TearDown();
    // TearDown leaves the freed pointers in the list; without this the next TearDown would free
    // them again.
    sets_.clear();
  }
}

TEST_F(MaterialTest, TextureFilterOnPartsWithATexture) {
  EXPECT_EQ(Model_SetTextureFilter(&model_, 1), 0);  // no parts
  const float a[4] = {1, 2, 3, 4};
  AddPart(0, 1, a);
  AddPart(0, 1, a);
  EXPECT_EQ(Model_SetTextureFilter(&model_, 1), 0);  // parts without a texture
  RhmTexture tex{};
  // Part 0 stays without a texture, so the filter has to get past it to reach this one.
  parts_[1].drawTexture = &tex;
  EXPECT_EQ(Model_SetTextureFilter(&model_, 1), 0);
  EXPECT_EQ(tex.filter, 1);
  EXPECT_EQ(Model_SetTextureFilter(&model_, 0), 0);
  EXPECT_EQ(tex.filter, 0);
}

}  // namespace

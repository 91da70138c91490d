// The 3D parts: every class created from the sample disc's files, updated, drawn into the screen
// it belongs to and released with the heap back at its level; the passes, the approach flight,
// the steering wheel, the car select's colours and mirror, the course cursor and the turntable.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/tests/front3d_fixture.h"
#include "racer/race/model_layer.h"

namespace front3dtest {
namespace {

class Front3dClassTest : public Front3dTest {
 protected:
  // One frame: update, draw the passes, run it; the pixels drawn in the rectangle.
  int Frame(int passes, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    myCF_3D_UpdateAll();
    for (int pass = 1; pass <= passes; ++pass) myCF_3D_DrawAll(pass);
    return Drawn(x0, y0, x1, y1);
  }
  // The mean row of the drawn pixels (after a frame was run); -1 for none.
  double MeanRow() const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if ((Pixel(colour_, uint32_t(x), uint32_t(y)) & 0xffffff) != 0) sum += y, ++n;
    return n ? sum / n : -1;
  }
};

TEST_F(Front3dClassTest, EveryClassIsCreatedDrawnAndReleasedWithTheHeapBack) {
  struct Case {
    int32_t row;
    myCF_SceneId scene;
    uint32_t parts;
    bool drawn;
  };
  const Case cases[] = {
      {kMyCF3D_Orin, kSceneTitleDemo, 1, true},        {kMyCF3D_Empty1, kSceneCourseSelect, 0, false},
      {kMyCF3D_Empty2, kSceneCourseSelect, 0, false},  {kMyCF3D_Gameover, kSceneRace, 1, true},
      {kMyCF3D_Goal, kSceneRace, 1, true},             {kMyCF3D_SelectCourse, kSceneRecords, 6, true},
      {kMyCF3D_SelectCar, kSceneCarSelect, 20, true},  {kMyCF3D_Accel, kSceneCourseSelect, 1, true},
      {kMyCF3D_Hundle, kSceneCourseSelect, 1, true},   {kMyCF3D_NextStage, kSceneRace, 1, true},
      {kMyCF3D_Congra, kSceneRace, 1, true},           {kMyCF3D_Timeover, kSceneRace, 1, true},
  };
  // The first draw sets up what stays for every later one.
  Screen(kSceneTitleDemo);
  myCF_3D_SetSlot(kMyCF3D_Orin, 1, 1, 0);
  Frame(1);
  myCF_3D_ReleaseAll();
  ModelCache_Reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class row " << c.row);
    Screen(c.scene);
    const int before = InUse();
    myCF_3D_SetupView();
    myCF_3D_SetSlot(c.row, 1, 1, 0);
    const myCF_3D_Slot& slot = myCF_3D_Slots[1];
    ASSERT_EQ(slot.partCount, c.parts);
    for (uint32_t i = 0; i < slot.partCount; ++i) EXPECT_NE(slot.parts[i].model, nullptr) << "part " << i;
    const int drawn = Frame(c.row == kMyCF3D_SelectCar ? 2 : 1);
    if (c.drawn) {
      EXPECT_GT(drawn, 50) << Map();
    } else {
      EXPECT_EQ(drawn, 0) << Map();
    }
    myCF_3D_ReleaseAll();
    EXPECT_EQ(slot.parts, nullptr);
    EXPECT_EQ(slot.textures, nullptr);
    ModelCache_Reset();
    EXPECT_EQ(InUse(), before);
  }
}

// The first vertex colour of the model's first part, as the draw sends it (floats 0..255).
std::array<float, 4> VertexColour(const ModelInstance* m) {
  std::array<float, 4> c{};
  std::memcpy(c.data(), m->parts[0].primitives->elements + 48, sizeof c);
  return c;
}

TEST_F(Front3dClassTest, TheMessagesFlyInOverThreeHundredFramesAndStay) {
  Screen(kSceneRace);
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_Goal, 3, 1, 1);
  myCF_3D_Part& part = myCF_3D_Slots[3].parts[0];
  // First frame: near the camera in the warm tint; the flight ends at (0, 0.1, 19) in neutral
  // grey, upright, its translation with w 0.
  myCF_3D_UpdateAll();
  EXPECT_EQ(VertexColour(part.model), (std::array<float, 4>{171, 112, 91, 128}));
  EXPECT_LT(part.localWorld.row[3].z, 5.0f);
  for (int f = 1; f < 310; ++f) myCF_3D_UpdateAll();
  EXPECT_EQ(part.timer, 300.0f);
  EXPECT_EQ(VertexColour(part.model), (std::array<float, 4>{128, 128, 128, 128}));
  EXPECT_FLOAT_EQ(part.localWorld.row[3].y, 0.1f);
  EXPECT_FLOAT_EQ(part.localWorld.row[3].z, 19.0f);
  EXPECT_EQ(part.localWorld.row[3].w, 0.0f);
  EXPECT_FLOAT_EQ(part.localWorld.row[1].y, 1.0f);
  // Hidden and shown again, the flight does not start over; hidden, it is neither updated nor
  // drawn.
  myCF_3D_SetShown(3, 0);
  EXPECT_EQ(Frame(1), 0);
  myCF_3D_SetShown(3, 1);
  EXPECT_GT(Frame(1), 50) << Map();
  EXPECT_EQ(part.timer, 300.0f);
}

TEST_F(Front3dClassTest, TheSteeringWheelFollowsTheWheelOrThePadWithinItsLimit) {
  Screen(kSceneCourseSelect);
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_Hundle, 1, 1, 0);
  InputState& in = Input.player[myCF_Pad_GetPlayer()].state;
  struct Case {
    int32_t source;
    int16_t steering;
    uint32_t held;
    int frames;
    float angle;
  };
  myCF_3D_State.hundleAngle = 0.0f;
  const Case cases[] = {
      {0, 100, 0, 1, 96.0f},        // the wheel's value, clamped
      {0, -40, 0, 1, -40.0f},       // the wheel's value as it is
      {1, 0, 0, 1, -36.0f},         // no input: 0.9 of it
      {1, 0, kVbRight, 5, -12.0f},  // the pad's right: 4.8 a frame
      {1, 0, kVbRight, 30, 96.0f},  // up to the limit
      {1, 0, kVbLeft, 1, 91.2f},
      {1, 0, kVbLeft | kVbRight, 1, 96.0f},  // both held: right wins
  };
  for (const Case& c : cases) {
    in = InputState{};
    in.source = c.source;
    in.steering = c.steering;
    in.held = c.held;
    for (int f = 0; f < c.frames; ++f) myCF_3D_UpdateAll();
    EXPECT_NEAR(myCF_3D_State.hundleAngle, c.angle, 1e-3f) << "source " << c.source << " held " << c.held;
  }
  // The wheel turns about the view axis by angle x pi / 160.
  const Mat4& m = myCF_3D_Slots[1].parts[0].localWorld;
  EXPECT_NEAR(m.row[0].x, std::cos(96.0f * 0.019634955f), 1e-4f);
  EXPECT_NEAR(m.row[0].y, std::sin(96.0f * 0.019634955f), 1e-4f);
  in = InputState{};
}

TEST_F(Front3dClassTest, TheCarSelectShowsTheChosenCarInItsColourAndItsMirrorInPassTwo) {
  Screen(kSceneCarSelect);
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_SelectCar, 1, 1, 0);
  const myCF_3D_Slot& slot = myCF_3D_Slots[1];
  ASSERT_EQ(slot.textureCount, 17);
  struct Case {
    int32_t car, colour, texture;  // the body's texture: Form for cars 0-3, FormEx for car 4
  };
  for (const Case& c : {Case{0, 3, 4}, Case{2, 8, 1}, Case{4, 2, 11}, Case{4, 9, 9}}) {
    myCF_SetCar(uint8_t(c.car));
    myCF_SetColour(uint8_t(c.colour));
    myCF_3D_UpdateAll();
    for (int32_t i = 0; i < 20; ++i) {
      const bool chosen = i / 4 == c.car;
      const myCF_3D_Part& part = slot.parts[i];
      EXPECT_EQ(part.pass, chosen ? (i % 4 < 2 ? 1 : 2) : 0) << "part " << i;
      if (!chosen) continue;
      EXPECT_EQ(part.model->parts[0].drawTexture, slot.textures[i % 2 == 0 ? c.texture : 0]) << "part " << i;
    }
  }
  // Pass 1 draws the car, pass 2 its mirror image below it; each part once.
  myCF_SetCar(1);
  myCF_3D_UpdateAll();
  myCF_3D_DrawAll(1);
  EXPECT_EQ(slot.parts[4].drawRequest, 0);
  EXPECT_EQ(slot.parts[6].drawRequest, 1);
  EXPECT_GT(Drawn(), 5000) << Map();
  const double car = MeanRow();
  Screen(kSceneCarSelect);
  myCF_3D_DrawAll(2);
  EXPECT_EQ(slot.parts[6].drawRequest, 0);
  EXPECT_GT(Drawn(), 5000) << Map();
  EXPECT_GT(MeanRow(), car + 40) << Map();
  Screen(kSceneCarSelect);
  myCF_3D_DrawAll(1);
  myCF_3D_DrawAll(2);
  EXPECT_EQ(Drawn(), 0) << "drawn once per update";
}

TEST_F(Front3dClassTest, TheCourseUnderTheCursorTurnsAndKeepsItsAngle) {
  Screen(kSceneRecords);
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_SelectCourse, 0, 1, 0);
  myCF_3D_Slots[0].angle = 0.0f;
  for (int32_t cursor : {0, 5}) {
    myCF_SetCoursePos(cursor);
    Screen(kSceneRecords);
    EXPECT_GT(Frame(1), 500) << "cursor " << cursor << "\n" << Map();
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(myCF_3D_Slots[0].parts[i].pass, i == cursor ? 1 : 0);
  }
  for (int32_t cursor : {-1, 6}) {
    myCF_SetCoursePos(cursor);
    Screen(kSceneRecords);
    EXPECT_EQ(Frame(1), 0) << "cursor " << cursor;
  }
  // Four frames of 0.005; bound again, the slot keeps turning from there.
  EXPECT_NEAR(myCF_3D_Slots[0].angle, -0.02f, 1e-5f);
  myCF_3D_SetSlot(kMyCF3D_SelectCourse, 0, 1, 0);
  myCF_3D_UpdateAll();
  EXPECT_NEAR(myCF_3D_Slots[0].angle, -0.025f, 1e-5f);
  myCF_SetCoursePos(0);
}

TEST(FrontAngleTest, AnglesWrapIntoMinusPiToPi) {
  struct Case {
    float in, out;
  };
  for (const Case& c : {Case{7.0f, 0.7168148f}, Case{-7.0f, -0.7168148f}, Case{3.2f, -3.0831852f},
                        Case{-3.2f, 3.0831852f}, Case{0.5f, 0.5f}, Case{1e12f, 0.0f}}) {
    float a = c.in;
    myCF_WrapAngle(&a);
    EXPECT_NEAR(a, c.out, 2e-6f) << c.in;
  }
  float three[3] = {7.0f, 0.25f, -7.0f};
  myCF_WrapAngles(three);
  EXPECT_NEAR(three[0], 0.7168148f, 2e-6f);
  EXPECT_NEAR(three[1], 0.25f, 2e-6f);
  EXPECT_NEAR(three[2], -0.7168148f, 2e-6f);
}

}  // namespace
}  // namespace front3dtest

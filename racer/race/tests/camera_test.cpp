// The race cameras: placement on the car's frame over frames, view blends, hold and swing, the
// view-screen matrix and the view-volume test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "racer/qdx/qdx.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"
#include "racer/race/camera.h"
#include "racer/race/model_layer.h"
#include "tools/model/model_writer.h"

namespace {

namespace mw = tools::model;

class CameraTest : public rhmtest::RhmGfxTest {
 protected:
  void SetUp() override {
    RhmGfxTest::SetUp();
    QdxMath_InitSin();
    Camera_ResetAll();
    Camera_SetupOneScreen();
    // The car at (10, 0, 20): right +x, down +y, heading +z (its nose towards -z).
    Mat4 base;
    Mat4_Identity(base);
    base.row[3] = kCar;
    Camera_SetBase(0, base);
  }
  static Vec4 Eye(int32_t view) {
    const Vec4 e = Camera_TableEye(0, 0, view);
    return Vec4{kCar.x + e.x, kCar.y + e.y, kCar.z + e.z, 1};
  }
  static void ExpectNear(const Vec4& a, const Vec4& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  static constexpr Vec4 kCar{10, 0, 20, 1};
};

TEST_F(CameraTest, FollowPlacesTheEyeOnTheCarsFrame) {
  Camera_Update(0);
  ExpectNear(*Camera_GetPosition(0, nullptr), Eye(1), 1e-5f);
  // The camera looks from behind and above towards the car's nose.
  const Mat4& block = *Camera_GetMatrix(0, nullptr);
  EXPECT_LT(block.row[2].z, 0);
  EXPECT_GT(block.row[2].y, 0);
  EXPECT_NEAR(Vu0_Length(block.row[0]), 1, 1e-5f);
  EXPECT_NEAR(Vu0_Dot(block.row[0], block.row[2]), 0, 1e-5f);
  // The car moves on: so does the camera.
  Mat4 base;
  Mat4_Identity(base);
  base.row[3] = Vec4{10, 0, -30, 1};
  Camera_SetBase(0, base);
  Camera_Update(0);
  EXPECT_NEAR(Camera_GetPosition(0, nullptr)->z, -30 + Camera_TableEye(0, 0, 1).z, 1e-4f);
}

TEST_F(CameraTest, ViewChangeBlendsOverFramesAndSettlesOnTheTable) {
  Camera_Update(0);
  Camera_SetView(0, 1);  // the current view: nothing
  Camera_SetView(0, 4);  // no such view: nothing
  EXPECT_EQ(Cameras.cameras[0].changing, 0);
  Camera_SetView(0, 3);
  EXPECT_EQ(Cameras.cameras[0].changing, 1);
  EXPECT_EQ(Camera_GetBlend(0), 0);
  const Vec4 from = Eye(1), to = Eye(3);
  float last = from.z;
  int32_t frames = 0;
  while (Cameras.cameras[0].changing && frames < 1000) {
    Camera_Update(0);
    ++frames;
    const float z = Camera_GetPosition(0, nullptr)->z;
    EXPECT_GT(z, last) << frames;  // straight back towards view 3's eye, never past it
    EXPECT_LE(z, to.z + 1e-4f);
    last = z;
    if (frames == 1) {
      EXPECT_NEAR(Camera_GetBlend(0), kCameraBlendRate, 1e-6f);
      EXPECT_NEAR(z, from.z + (to.z - from.z) * kCameraBlendRate, 1e-4f);
    }
  }
  EXPECT_EQ(frames, 226);
  EXPECT_EQ(Camera_GetBlend(0), 1);
  ExpectNear(*Camera_GetPosition(0, nullptr), to, 1e-5f);
  // In the replay a change completes on the next update.
  Camera_SetView(0, 0);
  Camera_EndBlend(0);
  Camera_Update(0);
  EXPECT_EQ(Cameras.cameras[0].changing, 0);
  ExpectNear(*Camera_GetPosition(0, nullptr), Eye(0), 1e-5f);
}

TEST_F(CameraTest, HoldKeepsTheCameraWhateverTheBase) {
  Camera_Update(0);
  const Mat4 kept = *Camera_GetMatrix(0, nullptr);
  Camera_SetKind(0, 1);
  Mat4 base;
  Mat4_Identity(base);
  base.row[3] = Vec4{-50, 3, 80, 1};
  Camera_SetBase(0, base);
  for (int i = 0; i < 5; ++i) Camera_Update(0);
  const Mat4& now = *Camera_GetMatrix(0, nullptr);
  for (int r = 0; r < 4; ++r) ExpectNear(now.row[r], kept.row[r], 0);
}

TEST_F(CameraTest, SwingTurnsHalfwayRoundTheCarAndEndsOnTheTarget) {
  Camera_SetKind(0, 3);
  Camera_Update(0);
  // The first step turns by 2.5 % of the quarter turn between the quaternions (towards the
  // target or its negative, the same rotation).
  const Quat& q = Cameras.cameras[0].orientation;
  EXPECT_NEAR(std::fabs(q.y), std::sin(0.025f * 1.5707964f), 2e-3f);
  for (int i = 0; i < 3000; ++i) Camera_Update(0);
  const Quat& g = Cameras.swingTarget;
  const float sign = q.y * g.y < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(q.x, sign * g.x, 1e-4f);
  EXPECT_NEAR(q.y, sign * g.y, 1e-4f);
  EXPECT_NEAR(q.z, sign * g.z, 1e-4f);
  EXPECT_NEAR(q.w, sign * g.w, 1e-4f);
  // Half a turn about y: the eye stands in front of the car.
  const Vec4 e = Camera_TableEye(0, 0, 1);
  ExpectNear(*Camera_GetPosition(0, nullptr), Vec4{kCar.x - e.x, kCar.y + e.y, kCar.z - e.z, 1}, 2e-3f);
  Camera_SetKind(0, 0);  // back to follow: the orientation restarts
  EXPECT_EQ(q.w, 1);
}

TEST_F(CameraTest, ProjectionAndAccessorsByCamera) {
  const float f = 300, n = 0.15f;
  const Mat4& vs = Cameras.cameras[0].viewScreen;
  EXPECT_FLOAT_EQ(vs.row[0].x, 512 * 0.32f);
  EXPECT_FLOAT_EQ(vs.row[1].y, 512 * 0.62f);
  EXPECT_FLOAT_EQ(vs.row[2].z, (f - 16777215.0f * n) / (f - n));
  EXPECT_FLOAT_EQ(vs.row[3].z, 16777214.0f * f * n / (f - n));
  EXPECT_EQ(vs.row[2].w, 1);
  EXPECT_EQ(Camera_GetPosition(2, nullptr), nullptr);
  Vec4 out{};
  EXPECT_EQ(Camera_GetPosition(-1, &out), nullptr);
  EXPECT_EQ(Camera_GetPosition(0, nullptr), &Cameras.cameras[0].block.row[3]);
  EXPECT_EQ(Camera_GetPosition(1, &out), &out);
  EXPECT_EQ(Camera_GetBlend(5), 0);
  Camera_SetCurrent(7);
  EXPECT_EQ(Camera_GetCurrent(), 0);
  Camera_SetupTwoScreens();
  EXPECT_EQ(Cameras.screenMode, 1);
  EXPECT_FLOAT_EQ(Cameras.cameras[1].viewScreen.row[0].x, 512 * 0.32f);
  EXPECT_EQ(Camera_TableEye(1, 0, 3).z, 33.8299f);
}

TEST_F(CameraTest, BoxTestAgainstTheViewVolume) {
  // Camera 0 at the origin looking along +z.
  Camera_LookAt(0, Vec4{0, 0, 0, 1}, Vec4{0, 0, 10, 1}, Vec4{0, 1, 0, 0});
  Camera_Apply(0);
  struct Case {
    const char* what;
    float x0, y0, z0, x1, y1, z1;
    int32_t want;
  };
  const Case cases[] = {
      {"wholly inside", -1, -1, 20, 1, 1, 22, 1},
      {"behind the near plane", -1, -1, -12, 1, 1, -10, 0},
      {"beyond the far plane", -1, -1, 190, 1, 1, 195, 0},
      {"crossing the left and right planes", -100, -1, 20, 100, 1, 22, 2},
      {"crossing the near plane", -1, -1, -5, 1, 1, 5, 2},
      {"crossing only the upper and lower planes", -0.5f, -100, 20, 0.5f, 100, 22, 1},
      {"wholly left", -200, -1, 20, -150, 1, 22, 0},
  };
  const RhmMatrix lw = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  RhmView_SetLocalWorld(&lw);
  for (const Case& k : cases) {
    std::vector<mw::Vertex> v(3);
    v[0].position = {k.x0, k.y0, k.z0, 1};
    v[1].position = {k.x1, k.y1, k.z1, 1};
    v[2].position = {k.x0, k.y1, k.z1, 1};
    const std::vector<uint8_t> d = mw::Write(mw::Triangles(v));
    ModelInstance* m = nullptr;
    ASSERT_EQ(Model_Build(&m, d.data(), uint32_t(d.size()), nullptr, 0), 0);
    EXPECT_EQ(Camera_TestBox(0, 0, m), k.want) << k.what;
    EXPECT_EQ(Camera_TestBox(0, 1, m), 0) << "no such part";
    EXPECT_EQ(Camera_ModelVisible(m), k.want != 0) << k.what;
    Model_Free(m);
  }
}

}  // namespace

namespace {

// A camera line of points 10 apart along x, 8 above the ground.
PathLine* SpotLine() {
  std::vector<uint8_t> image(4 + 32 * 30);
  const uint32_t n = 30;
  std::memcpy(image.data(), &n, 4);
  for (uint32_t i = 0; i < n; ++i) {
    const float p[4] = {10.0f * float(i), -8, 0, 1};
    std::memcpy(image.data() + 4 + 32 * i, p, sizeof p);
  }
  PathLine* line = nullptr;
  EXPECT_EQ(Path_FromData(&line, image.data(), uint32_t(image.size())), 0u);
  return line;
}

TEST_F(CameraTest, ReplayDirectorGlidesAlongSpotsAndSwitchesInZones) {
  PathLine* line = SpotLine();
  ReplayDirector d{};
  d.zoneRow = 0;
  int32_t view = 1;
  ReplayDirectorCar car{&d, 0, 1.0f, 1, Vec4{200, 0, 5, 1}, &view, line};
  // A new spot far from the car: taken, not yet gliding.
  Car_SetReplayCamSpot(car, 12, 13);
  EXPECT_EQ(d.spotStart, 12);
  EXPECT_EQ(d.spotEnd, 13);
  EXPECT_EQ(d.spotChanged, 1);
  EXPECT_EQ(d.gliding, 0);
  // Spot 12 lies in none of course 0's zones: the mode stays and the change waits.
  Car_ReplayDirector(car);
  EXPECT_EQ(d.mode, 0);
  EXPECT_EQ(d.spotChanged, 1);
  ExpectNear(*Camera_GetPosition(0, nullptr), Vec4{120, -8, 0, 1}, 1e-4f);  // at the spot's start
  // The car comes within 90 of the spot's first point: the glide begins, then moves the eye.
  car.position = Vec4{150, 0, 0, 1};
  Car_SetReplayCamSpot(car, 12, 13);
  EXPECT_EQ(d.gliding, 1);
  for (int i = 0; i < 100; ++i) Car_SetReplayCamSpot(car, 12, 13);
  EXPECT_NEAR(d.glide, 0.55f, 1e-4f);
  Car_ReplayDirector(car);
  ExpectNear(*Camera_GetPosition(0, nullptr), Vec4{125.5f, -8, 0, 1}, 1e-3f);
  // A spot starting in the zone (4, 6) while racing: the car's own view takes over.
  Car_SetReplayCamSpot(car, 5, 6);
  EXPECT_EQ(d.glide, 0);
  Car_ReplayDirector(car);
  EXPECT_EQ(d.mode, 1);
  EXPECT_EQ(view, 0);
  EXPECT_EQ(d.nextView, 1);
  EXPECT_EQ(Cameras.cameras[0].motion, kCameraFollow);
  // The next spot in a zone goes back to trackside, holding the camera.
  Car_SetReplayCamSpot(car, 8, 9);
  Car_ReplayDirector(car);
  EXPECT_EQ(d.mode, 0);
  EXPECT_EQ(view, 1);
  EXPECT_EQ(Cameras.cameras[0].motion, kCameraHold);
  // Against the course the spot runs backwards and the reverse zones are tested on its end.
  car.courseDirection = -1;
  Car_SetReplayCamSpot(car, 17, 18);
  EXPECT_EQ(d.spotStart, 18);
  EXPECT_EQ(d.spotEnd, 17);  // in the reverse zone (17, 19)
  EXPECT_TRUE(Car_ReplayInZone(car));
  car.controlState = 2;  // not racing: no zone counts
  EXPECT_FALSE(Car_ReplayInZone(car));
  Path_Free(line);
}

}  // namespace

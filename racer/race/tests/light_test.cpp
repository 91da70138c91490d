// The race lights: defaults, colour changes and what reaches the graphics layer.
#include <gtest/gtest.h>

#include "racer/qdx/rhm/rhm_state.h"
#include "racer/race/race_light.h"

namespace {

TEST(RaceLightTest, ResetSendsTheDefaultsAndKeepsThem) {
  RhmState = RhmState_Initial();
  Light_Reset();
  for (int32_t i = 0; i < kRaceLights; ++i) {
    EXPECT_EQ(RhmState.lights[i].type, 1) << i;
    EXPECT_FLOAT_EQ(RhmState.lights[i].colour.x, 220.0f / 255.0f) << i;
  }
  // Light 0 comes from (1, -1, 0): stored negated in x and z and normalised.
  EXPECT_FLOAT_EQ(RhmState.lights[0].direction.x, -0.70710677f);
  EXPECT_FLOAT_EQ(RhmState.lights[0].direction.y, -0.70710677f);
  EXPECT_FLOAT_EQ(RhmState.lights[2].direction.y, -1.0f);
  // The ambient colour is black with alpha 0; material colour 3 blue.
  const RhmVec4& ambient = RhmState.lights[0].last;
  EXPECT_EQ(ambient.x + ambient.y + ambient.z + ambient.w, 0.0f);
  EXPECT_FLOAT_EQ(RhmState.materials[3].z, 1.0f);
  EXPECT_FLOAT_EQ(RhmState.materials[1].x, 1.0f);

  const uint8_t red[4] = {200, 10, 10, 255};
  Light_SetColor(1, red);
  Light_SetColor(3, red);  // no such light
  EXPECT_FLOAT_EQ(RhmState.lights[1].colour.x, 220.0f / 255.0f);  // not sent before Apply
  Light_Apply();
  EXPECT_FLOAT_EQ(RhmState.lights[1].colour.x, 200.0f / 255.0f);
  EXPECT_FLOAT_EQ(RhmState.lights[1].colour.y, 10.0f / 255.0f);
  uint8_t out[4];
  Light_GetValue(1, out);
  EXPECT_EQ(out[0], 220);
  EXPECT_EQ(out[3], 255);
  Light_GetValue(-1, out);
  EXPECT_EQ(out[0], 0);
}

}  // namespace

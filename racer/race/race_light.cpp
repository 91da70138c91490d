/*
 * Keeps the race's lights in a table and hands them to the graphics layer. Light_SetColor changes
 * the table alone, so a new colour takes effect at the next Light_Apply, while Light_GetValue
 * reads the copy saved by Light_Reset and does not see such changes.
 */
#include "racer/race/race_light.h"

#include <cstring>

#include "racer/qdx/rhm/rhm_light.h"

RaceLight RaceLights[kRaceLights];
RaceLight RaceLightDefaults[kRaceLights];

namespace {

// Sent as written, without normalising: the first has a length of about 1.41, the others 1.
const Vec4 kDirections[kRaceLights] = {{1, -1, 0, 1}, {0, 0, -1, 1}, {0, -1, 0, 1}};
const uint8_t kLightColour[4] = {220, 220, 220, 255};
const uint8_t kMaterials[4][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}};

bool Valid(int32_t light) { return light >= 0 && light < kRaceLights; }

RhmVec4 ToRhm(const Vec4& v) { return RhmVec4{v.x, v.y, v.z, v.w}; }

}  // namespace

void Light_Reset() {
  for (int32_t i = 0; i < kRaceLights; ++i) {
    RaceLight& l = RaceLights[i];
    // The ambient colour stays zero after this, as nothing below sets it.
    std::memset(&l, 0, sizeof l);
    l.type = 1;
    std::memcpy(l.colour, kLightColour, 4);
    l.direction = kDirections[i];
    l.position = Vec4{0, 0, 0, 0};
  }
  // Saved once the loop has filled every light; an earlier copy would hold incomplete defaults.
  std::memcpy(RaceLightDefaults, RaceLights, sizeof RaceLights);
  RhmColor_Set0(kMaterials[0]);
  RhmColor_Set1(kMaterials[1]);
  RhmColor_Set2(kMaterials[2]);
  RhmColor_Set3(kMaterials[3]);
  Light_Apply();
}

void Light_Apply() {
  RhmLight_SetAmbient(RaceLights[0].ambient);
  for (int32_t i = 0; i < kRaceLights; ++i) {
    const RaceLight& l = RaceLights[i];
    const RhmVec4 direction = ToRhm(l.direction), position = ToRhm(l.position);
    RhmLight_SetType(i, l.type);
    RhmLight_SetColor(i, l.colour);
    RhmLight_SetDirection(i, &direction);
    RhmLight_SetPosition(i, &position);
  }
}

void Light_SetColor(int32_t light, const uint8_t rgba[4]) {
  if (Valid(light)) std::memcpy(RaceLights[light].colour, rgba, 4);
}

void Light_GetValue(int32_t light, uint8_t out[4]) {
  if (Valid(light)) {
    std::memcpy(out, RaceLightDefaults[light].colour, 4);
  } else {
    std::memset(out, 0, 4);
  }
}

// The race lights: three directional lights and an ambient colour kept by the race in its own
// table and sent to the graphics layer's light state, with a saved copy of the defaults whose
// light-0 colour the cars take as their body colour.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"

constexpr int32_t kRaceLights = 3;

struct RaceLight {
  int32_t type;
  uint8_t ambient[4];  // only light 0's is used: the scene's ambient colour
  uint8_t colour[4];
  Vec4 direction;
  Vec4 position;
};

extern RaceLight RaceLights[kRaceLights];         // current
extern RaceLight RaceLightDefaults[kRaceLights];  // saved by Light_Reset

// Defaults into the current lights and the saved copy, the four material colours set, and
// everything sent as Light_Apply does.
void Light_Reset();
// Sends the ambient colour and the type, colour, direction and position of the three lights.
void Light_Apply();
// Light i's colour, sent at the next Light_Apply; other lights are ignored.
void Light_SetColor(int32_t light, const uint8_t rgba[4]);
// The saved default colour of light i (zeros for another light).
void Light_GetValue(int32_t light, uint8_t out[4]);

// Lights and fog: four lights with an ambient colour, turned into the drawn object's space and
// sent to the VU1 microprogram as the light block (slot 6), and the fog block (slot 10).
#pragma once

#include <cstdint>

struct TavLight {
  int16_t on;
  int16_t type;        // 2 directional, 3 point, 4 spot
  float colour[4];     // a first value, then red, green, blue
  float colour2[4];    // the same form
  float position[3];
  float direction[3];  // normalised
  float atten[3];
  float spot[2];
  float tposition[3];  // written by nlLightUpdate
  float tdirection[3];
  float param;
};

constexpr int kTavLights = 4;
constexpr int kTavLightBlockQw = 22;

extern TavLight g_tavLights[kTavLights];
extern float g_tavAmbient[4];      // grey level, red, green, blue
extern uint16_t g_tavLightMask;    // bit 15 - i for light i on
extern uint32_t g_tavLightMode;    // stored, never read
// The data quadwords of the light block as last sent.
extern uint32_t g_tavLightBlock[kTavLightBlockQw][4];

void nlLightInit();
void nlLightEnable(int i, int on);
void nlLightSetColor(int i, const float* colour4);
void nlLightSetType(int i, int type);
void nlLightSetDir(int i, float x, float y, float z);
void nlLightSetAmbient(const float* colour4);
void nlLightSetMode(int mode);
// Builds the light block for the current matrix and sends it.
void nlLightUpdate();

// The fog block: DMA CNT 6; VIF NOPs and UNPACK V4-32 of 4 to 0 (TOPS); a GIF A+D tag of one
// register; FOGCOL; (scale, offset, 0, 0); the direction; VIF MSCALF 10.
struct alignas(16) TavFogBlock {
  uint32_t q[7][4];
};
extern TavFogBlock g_tavFog;

void nlFogReset();
void nlFogSetRange(float near, float far);
void nlFogSetColor(uint32_t rgb);
void nlFogSend();

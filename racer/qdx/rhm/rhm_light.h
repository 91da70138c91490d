// The scene's lights and material colours: three light records and the ambient colour, the four
// material colours, and their upload to VU1 data memory as constants through the open frame
// chain (light block at 32 to 43, material colours at 24 to 27).
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_state.h"

// Byte colours to floats: / 255, and the alpha of the ambient colour and of material colours 0
// and 1 by / 128.
float RhmColor_Byte(uint8_t b);
float RhmColor_Alpha(uint8_t a);

void RhmLight_SetType(int32_t light, int32_t type);
// Stores (x, -y, z, w).
void RhmLight_SetPosition(int32_t light, const RhmVec4* v);
// Stores normalize(-x, y, -z) with w 0.
void RhmLight_SetDirection(int32_t light, const RhmVec4* v);
// Copies the light's direction out with its y negated.
void RhmLight_GetDirection(int32_t light, RhmVec4* out);
void RhmLight_SetColor(int32_t light, const uint8_t rgb[3]);
void RhmLight_SetAmbient(const uint8_t rgba[4]);
// The 12 quadwords of the light block, VU1 addresses 32 to 43 in order.
void RhmLight_Block(RhmVec4 out[12]);
// Puts the light block into VU1 memory through the open frame chain. 0 (a failed put is not
// reported).
int32_t RhmLight_Update();

void RhmColor_Set0(const uint8_t rgba[4]);
void RhmColor_Set1(const uint8_t rgba[4]);
void RhmColor_Set2(const uint8_t rgb[3]);
void RhmColor_Set3(const uint8_t rgb[3]);
// Puts the four material colours into VU1 memory at 24 to 27 through the open frame chain. 0.
int32_t RhmColor_Send();

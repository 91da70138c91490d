// GIF packets of RHM: register writes as A+D pairs behind one PACKED tag, appended inline to the
// open frame chain, and the conversions of screen positions into the GS's 12.4 coordinates.
#pragma once

#include <cstdint>

// GS register addresses RHM writes.
enum RhmGsReg : uint8_t {
  kRhmRegPrim = 0x00, kRhmRegRgbaq = 0x01, kRhmRegUv = 0x03, kRhmRegXyz2 = 0x05,
  kRhmRegClamp1 = 0x08, kRhmRegXyOffset1 = 0x18, kRhmRegTexFlush = 0x3f, kRhmRegScissor1 = 0x40,
  kRhmRegAlpha1 = 0x42, kRhmRegTest1 = 0x47, kRhmRegFrame1 = 0x4c, kRhmRegZbuf1 = 0x4e,
};

// One quadword of a packet: a 64-bit value and its register address (or a GIF tag).
struct alignas(16) RhmQw {
  uint64_t lo;
  uint64_t hi;
};
static_assert(sizeof(RhmQw) == 16);

// The GIF tag of a packet of `nreg` A+D writes (NLOOP 1, EOP 1, PACKED); nreg 1..16.
RhmQw RhmGif_AdTag(uint32_t nreg);
// One A+D write.
inline RhmQw RhmGif_Reg(uint64_t value, uint8_t reg) { return RhmQw{value, reg}; }

// Appends one packet of `n` (1..16) register writes to the open frame chain. 0; 11 when the
// append fails.
int32_t RhmGif_Send(const RhmQw* regs, uint32_t n);

// RGBAQ of four colour bytes R, G, B, A with Q = 1.0.
uint64_t RhmGif_Rgbaq(const uint8_t rgba[4]);
// XYZ2 of 12.4 coordinates and a depth.
inline uint64_t RhmGif_Xyz(uint32_t x, uint32_t y, uint32_t z) {
  return uint64_t(x & 0xffff) | uint64_t(y & 0xffff) << 16 | uint64_t(z) << 32;
}
// UV of texel coordinates in 12.4 (14 bits each).
inline uint64_t RhmGif_Uv(int32_t u, int32_t v) {
  return uint64_t(uint32_t(u) & 0x3fff) | uint64_t(uint32_t(v) & 0x3fff) << 16;
}
// Texel value at its centre: 16 t + 8.
inline int32_t RhmGif_Texel(int32_t t) { return int32_t(uint32_t(t) * 16u + 8u); }

// The width and height that screen positions are measured in: the current colour target's
// base surface, or the screen when no target is set.
void RhmGif_DrawSize(int32_t* width, int32_t* height);
// 16 (2048 - size / 2): the 12.4 coordinate of the top or left edge.
inline int32_t RhmGif_Origin(int32_t size) { return 16 * (2048 - size / 2); }

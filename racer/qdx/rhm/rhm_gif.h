// GIF packets of RHM: register writes as A+D pairs behind one PACKED tag, appended inline to the
// open frame chain, and the conversions of screen positions into the GS's 12.4 coordinates.
// Register addresses are the GS's (gs::Reg); tags and register values are made with the
// platform's builders (gif::MakeTag, gs::Make*).
#pragma once

#include <cstdint>

#include "platform/gs/gif_tag.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"

// One quadword of a packet: a 64-bit value and its register address (or a GIF tag).
struct alignas(16) RhmQw {
  uint64_t lo;
  uint64_t hi;
};
static_assert(sizeof(RhmQw) == 16);

// A GIF tag as a quadword of a packet.
inline RhmQw RhmGif_Tag(const gif::Tag& tag) { return RhmQw{tag.lo, tag.hi}; }
// The GIF tag of a packet of `nreg` A+D writes (NLOOP 1, EOP 1, PACKED); nreg 1..16.
inline RhmQw RhmGif_AdTag(uint32_t nreg) { return RhmGif_Tag(gif::MakeAdTag(1, nreg)); }
// One A+D write.
inline RhmQw RhmGif_Reg(uint64_t value, uint8_t reg) { return RhmQw{value, reg}; }

// Appends one packet of `n` (1..16) register writes to the open frame chain. 0; 11 when the
// append fails.
int32_t RhmGif_Send(const RhmQw* regs, uint32_t n);

// RGBAQ of four colour bytes R, G, B, A with Q = 1.0.
inline uint64_t RhmGif_Rgbaq(const uint8_t rgba[4]) {
  return gs::MakeRgbaq(rgba[0], rgba[1], rgba[2], rgba[3]);
}
// Texel value at its centre: 16 t + 8.
inline int32_t RhmGif_Texel(int32_t t) { return int32_t(uint32_t(t) * 16u + 8u); }

// The width and height that screen positions are measured in: the current colour target's
// base surface, or the screen when no target is set.
void RhmGif_DrawSize(int32_t* width, int32_t* height);
// 16 (2048 - size / 2): the 12.4 coordinate of the top or left edge.
inline int32_t RhmGif_Origin(int32_t size) { return 16 * (2048 - size / 2); }

// Small pieces that both of the GS's rasterizers use: 12.4 rounding, floor division, colour
// packing, format classes and the inputs of one pixel. Internal to the GS.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/gs/regs.h"

namespace gs {

// ceil(a / 16) and floor(a / 16) for 12.4 values (arithmetic shifts floor negatives).
inline int Ceil16(int64_t a) { return static_cast<int>((a + 15) >> 4); }
inline int Floor16(int64_t a) { return static_cast<int>(a >> 4); }
inline int64_t FloorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}
inline int Clamp255(int c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }
inline uint32_t Pack(int r, int g, int b, int a) {
  return uint32_t(r & 0xff) | uint32_t(g & 0xff) << 8 | uint32_t(b & 0xff) << 16 |
         uint32_t(a & 0xff) << 24;
}

// floor(x) as a texel coordinate: beyond the 32-bit range (a Q of 0, huge S or T) and for NaN
// it is INT32_MIN, the value the conversion always gave on the host.
inline int32_t FloorToInt32(double x) {
  double f = std::floor(x);
  if (!(f >= -2147483648.0 && f < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(f);
}
// a - b wrapping at 32 bits (for coordinates that came out as INT32_MIN).
inline int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

inline bool Is32(uint32_t psm) { return psm == kPSMCT32 || psm == kPSMZ32; }
inline bool Is24(uint32_t psm) { return psm == kPSMCT24 || psm == kPSMZ24; }
inline bool Is16(uint32_t psm) {
  return psm == kPSMCT16 || psm == kPSMCT16S || psm == kPSMZ16 || psm == kPSMZ16S;
}

// One pixel's inputs, as the rasterizer interpolated them.
struct Fragment {
  int r, g, b, a;
  uint32_t z;
  int f;
  int32_t u, v;   // 10.4 texel coordinates (UV primitives)
  double s, t, q; // STQ primitives
};

}  // namespace gs

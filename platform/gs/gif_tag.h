// The GIF tag that heads every packet for the graphics synthesizer, with its builders: the
// general tag, the tag of A+D register writes and the PACKED register descriptor list. Packets
// are built with these wherever they are made (the render libraries, the platform, the tools).
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace gif {

// The 128-bit GIF tag: lo holds NLOOP, EOP, PRE, PRIM, FLG and NREG; hi the descriptors.
struct Tag {
  uint64_t lo;
  uint64_t hi;
};
enum Flg : uint32_t { kPacked = 0, kReglist = 1, kImage = 2 };
enum Desc : uint32_t {
  kDescPrim = 0x0, kDescRgbaq = 0x1, kDescSt = 0x2, kDescUv = 0x3, kDescXyzf2 = 0x4,
  kDescXyz2 = 0x5, kDescTex0_1 = 0x6, kDescTex0_2 = 0x7, kDescClamp1 = 0x8, kDescClamp2 = 0x9,
  kDescFog = 0xa, kDescXyzf3 = 0xc, kDescXyz3 = 0xd, kDescAd = 0xe, kDescNop = 0xf,
};

constexpr Tag MakeTag(uint32_t nloop, bool eop, bool pre, uint32_t prim, uint32_t flg,
                      uint32_t nreg, uint64_t regs) {
  return Tag{uint64_t(nloop & 0x7fff) | uint64_t(eop) << 15 | uint64_t(pre) << 46 |
                 uint64_t(prim & 0x7ff) << 47 | uint64_t(flg & 3) << 58 |
                 uint64_t(nreg & 15) << 60,
             regs};
}

// The register descriptors of a tag, the first in the lowest four bits (up to 16).
constexpr uint64_t RegList(std::initializer_list<uint32_t> descs) {
  uint64_t regs = 0;
  int shift = 0;
  for (uint32_t d : descs) {
    regs |= uint64_t(d & 15) << shift;
    shift += 4;
  }
  return regs;
}

// The PACKED tag of `nloop` loops of `nreg` (1..16; 16 is written as 0) A+D writes each, EOP
// set unless `eop` is false.
constexpr Tag MakeAdTag(uint32_t nloop, uint32_t nreg = 1, bool eop = true) {
  uint64_t regs = 0;
  for (uint32_t i = 0; i < nreg && i < 16; ++i) regs |= uint64_t{kDescAd} << (4 * i);
  return MakeTag(nloop, eop, false, 0, kPacked, nreg, regs);
}

// What a PACKED quadword writes, by descriptor: the register values (RGBAQ with the path's Q,
// which ST sets) and whether an XYZ quadword's ADC bit turns its write into the no-kick form.
constexpr uint64_t PackedLo(const uint32_t* qw) { return uint64_t(qw[0]) | uint64_t(qw[1]) << 32; }
inline float PackedQ(const uint32_t* st) {
  float q;
  std::memcpy(&q, &st[2], 4);
  return q;
}
inline uint64_t PackedRgbaq(const uint32_t* qw, float q) {
  // The low byte of each word, packed down (the bytes fit the saturating packs unchanged).
  const __m128i bytes =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(qw)), _mm_set1_epi32(0xff));
  const __m128i halves = _mm_packs_epi32(bytes, bytes);
  const uint32_t rgba = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
  uint32_t qbits;
  std::memcpy(&qbits, &q, 4);
  return uint64_t(rgba) | uint64_t(qbits) << 32;
}
constexpr uint64_t PackedUv(const uint32_t* qw) {
  return uint64_t(qw[0] & 0x3fff) | uint64_t(qw[1] & 0x3fff) << 16;
}
constexpr uint64_t PackedFog(const uint32_t* qw) { return uint64_t((qw[3] >> 4) & 0xff) << 56; }
constexpr uint64_t PackedXyzf(const uint32_t* qw) {
  return uint64_t(qw[0] & 0xffff) | uint64_t(qw[1] & 0xffff) << 16 |
         uint64_t((qw[2] >> 4) & 0xffffff) << 32 | uint64_t((qw[3] >> 4) & 0xff) << 56;
}
constexpr uint64_t PackedXyz(const uint32_t* qw) {
  return uint64_t(qw[0] & 0xffff) | uint64_t(qw[1] & 0xffff) << 16 | uint64_t(qw[2]) << 32;
}
constexpr bool PackedAdc(const uint32_t* qw) { return (qw[3] >> 15) & 1; }

}  // namespace gif

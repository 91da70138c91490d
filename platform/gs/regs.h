// Register layouts of the graphics synthesizer: pixel storage formats, privileged register
// addresses and bit fields, and small helpers to take fields out of 64-bit register values.
#pragma once

#include <cstdint>

namespace gs {

// Pixel storage formats (the PSM codes of FRAME, ZBUF, TEX0, BITBLTBUF, DISPFB).
enum Psm : uint8_t {
  kPSMCT32 = 0x00, kPSMCT24 = 0x01, kPSMCT16 = 0x02, kPSMCT16S = 0x0a,
  kPSMT8 = 0x13, kPSMT4 = 0x14, kPSMT8H = 0x1b, kPSMT4HL = 0x24, kPSMT4HH = 0x2c,
  kPSMZ32 = 0x30, kPSMZ24 = 0x31, kPSMZ16 = 0x32, kPSMZ16S = 0x3a,
};

// True for the formats above.
bool IsKnownPsm(uint32_t psm);
// Bits per pixel of a format as it is transferred (32, 24, 16, 8 or 4; 0 for unknown codes).
int BitsPerPixel(uint32_t psm);

// Primitive types of PRIM.
enum PrimType : uint8_t {
  kPoint = 0, kLine = 1, kLineStrip = 2, kTriangle = 3, kTriangleStrip = 4, kTriangleFan = 5,
  kSprite = 6,
};

// Privileged registers, by their addresses in the main CPU's address space.
enum PrivAddr : uint32_t {
  kPMODE = 0x12000000, kSMODE1 = 0x12000010, kSMODE2 = 0x12000020, kSRFSH = 0x12000030,
  kSYNCH1 = 0x12000040, kSYNCH2 = 0x12000050, kSYNCV = 0x12000060, kDISPFB1 = 0x12000070,
  kDISPLAY1 = 0x12000080, kDISPFB2 = 0x12000090, kDISPLAY2 = 0x120000a0, kEXTBUF = 0x120000b0,
  kEXTDATA = 0x120000c0, kEXTWRITE = 0x120000d0, kBGCOLOR = 0x120000e0, kCSR = 0x12001000,
  kIMR = 0x12001010, kBUSDIR = 0x12001040, kSIGLBLID = 0x12001080,
};

// CSR bits.
constexpr uint64_t kCsrSignal = 1u << 0;
constexpr uint64_t kCsrFinish = 1u << 1;
constexpr uint64_t kCsrHsInt = 1u << 2;
constexpr uint64_t kCsrVsInt = 1u << 3;
constexpr uint64_t kCsrEdwInt = 1u << 4;
constexpr uint64_t kCsrFlush = 1u << 8;
constexpr uint64_t kCsrReset = 1u << 9;
constexpr uint64_t kCsrNField = 1u << 12;
constexpr uint64_t kCsrField = 1u << 13;
// IMR mask bits (1 masks the event's interrupt).
constexpr uint64_t kImrSigMsk = 1u << 8;
constexpr uint64_t kImrFinishMsk = 1u << 9;
constexpr uint64_t kImrHsMsk = 1u << 10;
constexpr uint64_t kImrVsMsk = 1u << 11;
constexpr uint64_t kImrEdwMsk = 1u << 12;

// Field `width` bits wide at bit `pos` of a register value.
constexpr uint32_t Bits(uint64_t value, int pos, int width) {
  return static_cast<uint32_t>((value >> pos) & ((uint64_t{1} << width) - 1));
}

// Builders for the register values that the library and tests make most often.
constexpr uint64_t MakeFrame(uint32_t fbp, uint32_t fbw, uint32_t psm, uint32_t fbmsk = 0) {
  return uint64_t{fbp & 0x1ff} | uint64_t{fbw & 0x3f} << 16 | uint64_t{psm & 0x3f} << 24 |
         uint64_t{fbmsk} << 32;
}
constexpr uint64_t MakeZbuf(uint32_t zbp, uint32_t psm, bool zmsk) {
  return uint64_t{zbp & 0x1ff} | uint64_t{psm & 0xf} << 24 | uint64_t{zmsk ? 1u : 0u} << 32;
}
constexpr uint64_t MakeXyoffset(uint32_t ofx, uint32_t ofy) {
  return uint64_t{ofx & 0xffff} | uint64_t{ofy & 0xffff} << 32;
}
constexpr uint64_t MakeScissor(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  return uint64_t{x0 & 0x7ff} | uint64_t{x1 & 0x7ff} << 16 | uint64_t{y0 & 0x7ff} << 32 |
         uint64_t{y1 & 0x7ff} << 48;
}
constexpr uint64_t MakeRgbaq(uint32_t r, uint32_t g, uint32_t b, uint32_t a, float q = 1.0f) {
  return uint64_t{r & 0xff} | uint64_t{g & 0xff} << 8 | uint64_t{b & 0xff} << 16 |
         uint64_t{a & 0xff} << 24 | uint64_t{__builtin_bit_cast(uint32_t, q)} << 32;
}
constexpr uint64_t MakeXyz(uint32_t x, uint32_t y, uint32_t z) {
  return uint64_t{x & 0xffff} | uint64_t{y & 0xffff} << 16 | uint64_t{z} << 32;
}
constexpr uint64_t MakeXyzf(uint32_t x, uint32_t y, uint32_t z, uint32_t f) {
  return uint64_t{x & 0xffff} | uint64_t{y & 0xffff} << 16 | uint64_t{z & 0xffffff} << 32 |
         uint64_t{f & 0xff} << 56;
}
constexpr uint64_t MakeUv(uint32_t u, uint32_t v) {
  return uint64_t{u & 0x3fff} | uint64_t{v & 0x3fff} << 16;
}
constexpr uint64_t MakeSt(float s, float t) {
  return uint64_t{__builtin_bit_cast(uint32_t, s)} | uint64_t{__builtin_bit_cast(uint32_t, t)} << 32;
}
constexpr uint64_t MakeBitbltbuf(uint32_t sbp, uint32_t sbw, uint32_t spsm, uint32_t dbp,
                                 uint32_t dbw, uint32_t dpsm) {
  return uint64_t{sbp & 0x3fff} | uint64_t{sbw & 0x3f} << 16 | uint64_t{spsm & 0x3f} << 24 |
         uint64_t{dbp & 0x3fff} << 32 | uint64_t{dbw & 0x3f} << 48 | uint64_t{dpsm & 0x3f} << 56;
}
constexpr uint64_t MakeTrxpos(uint32_t ssax, uint32_t ssay, uint32_t dsax, uint32_t dsay,
                              uint32_t dir = 0) {
  return uint64_t{ssax & 0x7ff} | uint64_t{ssay & 0x7ff} << 16 | uint64_t{dsax & 0x7ff} << 32 |
         uint64_t{dsay & 0x7ff} << 48 | uint64_t{dir & 3} << 59;
}
constexpr uint64_t MakeTrxreg(uint32_t w, uint32_t h) {
  return uint64_t{w & 0xfff} | uint64_t{h & 0xfff} << 32;
}
// TEX0: base, buffer width, format, log2 sizes, TCC, TFX, CLUT base/format/storage/offset/load.
constexpr uint64_t MakeTex0(uint32_t tbp, uint32_t tbw, uint32_t psm, uint32_t tw, uint32_t th,
                            uint32_t tcc, uint32_t tfx, uint32_t cbp = 0, uint32_t cpsm = 0,
                            uint32_t csm = 0, uint32_t csa = 0, uint32_t cld = 0) {
  return uint64_t{tbp & 0x3fff} | uint64_t{tbw & 0x3f} << 14 | uint64_t{psm & 0x3f} << 20 |
         uint64_t{tw & 0xf} << 26 | uint64_t{th & 0xf} << 30 | uint64_t{tcc & 1} << 34 |
         uint64_t{tfx & 3} << 35 | uint64_t{cbp & 0x3fff} << 37 | uint64_t{cpsm & 0xf} << 51 |
         uint64_t{csm & 1} << 55 | uint64_t{csa & 0x1f} << 56 | uint64_t{cld & 7} << 61;
}
constexpr uint64_t MakeTest(uint32_t ate, uint32_t atst, uint32_t aref, uint32_t afail,
                            uint32_t date, uint32_t datm, uint32_t zte, uint32_t ztst) {
  return uint64_t{ate & 1} | uint64_t{atst & 7} << 1 | uint64_t{aref & 0xff} << 4 |
         uint64_t{afail & 3} << 12 | uint64_t{date & 1} << 14 | uint64_t{datm & 1} << 15 |
         uint64_t{zte & 1} << 16 | uint64_t{ztst & 3} << 17;
}
constexpr uint64_t MakeAlpha(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fix) {
  return uint64_t{a & 3} | uint64_t{b & 3} << 2 | uint64_t{c & 3} << 4 | uint64_t{d & 3} << 6 |
         uint64_t{fix & 0xff} << 32;
}
constexpr uint64_t MakePrim(uint32_t type, bool iip, bool tme, bool fge, bool abe, bool aa1,
                            bool fst, bool ctxt, bool fix = false) {
  return uint64_t{type & 7} | uint64_t{iip} << 3 | uint64_t{tme} << 4 | uint64_t{fge} << 5 |
         uint64_t{abe} << 6 | uint64_t{aa1} << 7 | uint64_t{fst} << 8 | uint64_t{ctxt} << 9 |
         uint64_t{fix} << 10;
}
// TEX1: LOD method, maximum MIP level, magnification and minification filters, MIPTBP use, L, K.
constexpr uint64_t MakeTex1(uint32_t lcm, uint32_t mxl, uint32_t mmag, uint32_t mmin,
                            uint32_t mtba, uint32_t l = 0, uint32_t k = 0) {
  return uint64_t{lcm & 1} | uint64_t{mxl & 7} << 2 | uint64_t{mmag & 1} << 5 |
         uint64_t{mmin & 7} << 6 | uint64_t{mtba & 1} << 9 | uint64_t{l & 3} << 19 |
         uint64_t{k & 0xfff} << 32;
}
// CLAMP: wrap modes of s and t, and the clamp or region bounds.
constexpr uint64_t MakeClamp(uint32_t wms, uint32_t wmt, uint32_t minu = 0, uint32_t maxu = 0,
                             uint32_t minv = 0, uint32_t maxv = 0) {
  return uint64_t{wms & 3} | uint64_t{wmt & 3} << 2 | uint64_t{minu & 0x3ff} << 4 |
         uint64_t{maxu & 0x3ff} << 14 | uint64_t{minv & 0x3ff} << 24 |
         uint64_t{maxv & 0x3ff} << 34;
}
// TEXA: the alpha of 24- and 16-bit texels (TA0 for a clear top bit, TA1 for a set one) and AEM.
constexpr uint64_t MakeTexa(uint32_t ta0, bool aem, uint32_t ta1) {
  return uint64_t{ta0 & 0xff} | uint64_t{aem} << 15 | uint64_t{ta1 & 0xff} << 32;
}
// MIPTBP1 (levels 1-3) and MIPTBP2 (levels 4-6): a base and a buffer width per level.
constexpr uint64_t MakeMiptbp(uint32_t tbp1, uint32_t tbw1, uint32_t tbp2, uint32_t tbw2,
                              uint32_t tbp3, uint32_t tbw3) {
  return uint64_t{tbp1 & 0x3fff} | uint64_t{tbw1 & 0x3f} << 14 | uint64_t{tbp2 & 0x3fff} << 20 |
         uint64_t{tbw2 & 0x3f} << 34 | uint64_t{tbp3 & 0x3fff} << 40 | uint64_t{tbw3 & 0x3f} << 54;
}
// SMODE2: interlace, field or frame mode, DPMS.
constexpr uint64_t MakeSmode2(uint32_t intr, uint32_t ffmd, uint32_t dpms = 0) {
  return uint64_t{intr & 1} | uint64_t{ffmd & 1} << 1 | uint64_t{dpms & 3} << 2;
}
constexpr uint64_t MakeDispfb(uint32_t fbp, uint32_t fbw, uint32_t psm, uint32_t dbx,
                              uint32_t dby) {
  return uint64_t{fbp & 0x1ff} | uint64_t{fbw & 0x3f} << 9 | uint64_t{psm & 0x1f} << 15 |
         uint64_t{dbx & 0x7ff} << 32 | uint64_t{dby & 0x7ff} << 43;
}
constexpr uint64_t MakeDisplay(uint32_t dx, uint32_t dy, uint32_t magh, uint32_t magv,
                               uint32_t dw, uint32_t dh) {
  return uint64_t{dx & 0xfff} | uint64_t{dy & 0x7ff} << 12 | uint64_t{magh & 0xf} << 23 |
         uint64_t{magv & 3} << 27 | uint64_t{dw & 0xfff} << 32 | uint64_t{dh & 0x7ff} << 44;
}
constexpr uint64_t MakePmode(bool en1, bool en2, uint32_t mmod, uint32_t amod, uint32_t slbg,
                             uint32_t alp) {
  return uint64_t{en1} | uint64_t{en2} << 1 | uint64_t{1} << 2 | uint64_t{mmod & 1} << 5 |
         uint64_t{amod & 1} << 6 | uint64_t{slbg & 1} << 7 | uint64_t{alp & 0xff} << 8;
}

}  // namespace gs

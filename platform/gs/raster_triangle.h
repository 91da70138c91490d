// The triangle walk of the pixel pipelines: edge functions, the span of each row and the
// attributes stepped exactly along it. Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

#include "platform/gs/raster_lanes.h"
#include "platform/gs/raster_pixels.h"

namespace gs::pipeline {

// ---- Primitives ---------------------------------------------------------------------------

// An attribute of a triangle as floor(N / area), N the weighted sum of the vertex values that
// steps by a fixed amount per pixel.
// (Left unset by its constructor: a triangle sets only the attributes it uses.)
struct Attr {
  int64_t c0, c1, c2;
  int64_t dx;  // N's change per pixel
  void Set(int64_t a0, int64_t a1, int64_t a2, const int64_t* ex) {
    c0 = a0; c1 = a1; c2 = a2;
    dx = ex[0] * c0 + ex[1] * c1 + ex[2] * c2;
  }
  // N's low 64 bits at edge values e (the sum taken modulo 2^64).
  uint64_t At(const int64_t* e) const {
    return uint64_t(e[0]) * uint64_t(c0) + uint64_t(e[1]) * uint64_t(c1) +
           uint64_t(e[2]) * uint64_t(c2);
  }
};

// The attributes of a triangle's vertices v[0..2] in `used` (a bit each, in attr's order: r, g,
// b, a; z; f; u, v), each as a sum over the edges' steps ex. (The colours taken from one word a
// vertex, so that the compiler does not gather the bytes through the stack.)
inline void SetAttrs(const Vertex* const* v, const int64_t* ex, unsigned used, Attr* attr) {
  if (used & 0xfu) {
    uint32_t c[3];
    for (int i = 0; i < 3; ++i) std::memcpy(&c[i], &v[i]->r, 4);
    for (int k = 0; k < 4; ++k)
      attr[k].Set(c[0] >> (8 * k) & 0xff, c[1] >> (8 * k) & 0xff, c[2] >> (8 * k) & 0xff, ex);
  }
  if (used & 0x10u) attr[4].Set(v[0]->z, v[1]->z, v[2]->z, ex);
  if (used & 0x20u) attr[5].Set(v[0]->f, v[1]->f, v[2]->f, ex);
  if (used & 0xc0u) {
    attr[6].Set(v[0]->u, v[1]->u, v[2]->u, ex);
    attr[7].Set(v[0]->v, v[1]->v, v[2]->v, ex);
  }
}

// The kinds of pipeline whose states the lane spans can draw (raster_lanes.h), and the span of
// one: frame kind, depth kind and texture as the spans' table orders them.
constexpr bool LaneKinds(int f, int z, int t) {
  return (f == kBuf32 || f == kBuf24) && z != kDepthAny && (t == kTexNone || t == kTexFlat);
}
template <int F, int Z, int T>
LaneSpanFn LaneSpanOf(const LaneSpans& spans) {
  return spans.span[F == kBuf24][Z][T == kTexFlat];
}

// div(n) for n < 2^63 (the divider's range), without the shift of a 128-bit product by 63 or
// more: floor(n x m / 2^s) is the high word of 2n x m (2n fits 64 bits) shifted by s - 63.
inline uint64_t DivideBelow63(const Divider& div, uint64_t n) {
  return uint64_t((static_cast<unsigned __int128>(n << 1) * div.m) >> 64) >> (div.shift - 63);
}

// floor(n / den) and its remainder in [0, den), for |n| < 2^63, by den's divider.
// (For n < 0, floor(n / den) = -1 - floor((-1 - n) / den): both as n ^ sign, without a branch.)
inline void FloorDivBy(const Divider& div, int64_t den, int64_t n, int64_t* q, int64_t* r) {
  const int64_t sign = n >> 63;
  *q = int64_t(DivideBelow63(div, uint64_t(n ^ sign))) ^ sign;
  *r = n - *q * den;
}

// Attribute a's steps per pixel (xq, xr) and per row (ey the edges' steps per row), as
// quotient and remainder in 32-bit words.
struct AttrStepWords {
  uint32_t xq = 0, xr = 0, yq = 0, yr = 0;
};
inline AttrStepWords StepWordsOf(const Attr& a, const int64_t* ey, const Divider& div, int64_t area) {
  int64_t q = 0, r = 0;
  AttrStepWords w;
  FloorDivBy(div, area, a.dx, &q, &r);
  w.xq = uint32_t(q);
  w.xr = uint32_t(r);
  FloorDivBy(div, area, int64_t(a.At(ey)), &q, &r);
  w.yq = uint32_t(q);
  w.yr = uint32_t(r);
  return w;
}

// Divider(d)'s multiplier and shift through one division of 128 by 64 bits in hardware (the
// compiler's 128-bit division is a call), for 1 <= d < 2^31: the dividend 2^(63 + l) + d - 1 has
// 2^(l - 1) < d as its high word, so that the quotient fits 64 bits.
inline Divider DividerOf(uint64_t d) {
  Divider div(1);
  if (d <= 1) return div;
  const int l = 64 - __builtin_clzll(d - 1);
  uint64_t q, r;
  asm("divq %4" : "=a"(q), "=d"(r) : "a"(d - 1), "d"(uint64_t{1} << (l - 1)), "r"(d) : "cc");
  div.m = q;
  div.shift = 63 + l;
  return div;
}

// FloorStep::Init's values through one reciprocal of the divisor instead of two divisions, each
// quotient corrected by its remainder: the same for |n|, |step| < 2^50 (the edges' values stay
// below 2^35), where the product is off the quotient by less than one.
inline void InitFloorStep(FloorStep* f, int64_t n, int64_t step, int64_t den) {
  const double inv = 1.0 / double(den);
  auto divide = [den, inv](int64_t v, int64_t* q, int64_t* r) {
    int64_t qq = int64_t(std::floor(double(v) * inv)), rr = v - qq * den;
    if (rr < 0) {
      --qq;
      rr += den;
    } else if (rr >= den) {
      ++qq;
      rr -= den;
    }
    *q = qq;
    *r = rr;
  };
  f->d = den;
  divide(n, &f->q, &f->r);
  divide(step, &f->dq, &f->dr);
}

// Eight integer attributes of a triangle (0-3 r, g, b, a; 4 z; 5 f; 6, 7 u, v), each
// floor(N / area) as quotient and remainder in 32-bit lanes as SpanSteps keeps them (the
// quotient modulo 2^32, the remainder in [0, area)).
struct AttrLanes {
  __m128i q[2], r[2];
};
// A step of them in the form SpanSteps keeps its step in: the quotient's step plus one, the
// remainder's less the area.
struct AttrStep {
  __m128i dq1[2], dr_less[2];
};
inline AttrLanes LoadAttrLanes(const uint32_t* q, const uint32_t* r) {
  AttrLanes a;
  for (int h = 0; h < 2; ++h) {
    a.q[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4 * h));
    a.r[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 4 * h));
  }
  return a;
}
inline AttrStep StepOf(const AttrLanes& a, __m128i area) {
  const __m128i one = _mm_set1_epi32(1);
  AttrStep s;
  for (int h = 0; h < 2; ++h) {
    s.dq1[h] = _mm_add_epi32(a.q[h], one);
    s.dr_less[h] = _mm_sub_epi32(a.r[h], area);
  }
  return s;
}
// a plus the step s, exactly: r + dr lies below 2 x area, so r + dr - area fits a signed lane
// and its sign tells whether the quotient gains the extra one.
inline AttrLanes Advance(const AttrLanes& a, const AttrStep& s, __m128i area) {
  AttrLanes out;
  for (int h = 0; h < 2; ++h) {
    const __m128i t = _mm_add_epi32(a.r[h], s.dr_less[h]);
    const __m128i below = _mm_srai_epi32(t, 31);
    out.r[h] = _mm_add_epi32(t, _mm_and_si128(below, area));
    out.q[h] = _mm_add_epi32(_mm_add_epi32(a.q[h], s.dq1[h]), below);
  }
  return out;
}
// a + b and -a, exactly.
inline AttrLanes Add(const AttrLanes& a, const AttrLanes& b, __m128i area) {
  return Advance(a, StepOf(b, area), area);
}
inline AttrLanes Negated(const AttrLanes& a, __m128i area) {
  AttrLanes out;
  for (int h = 0; h < 2; ++h) {
    // A remainder of 0 stays 0 and the quotient -q; any other is area - r with -q - 1.
    const __m128i whole = _mm_cmpeq_epi32(a.r[h], _mm_setzero_si128());
    out.r[h] = _mm_andnot_si128(whole, _mm_sub_epi32(area, a.r[h]));
    out.q[h] = _mm_sub_epi32(_mm_xor_si128(a.q[h], _mm_set1_epi32(-1)), whole);
  }
  return out;
}

// Four rows of four words a0..a3 (at a, b, c, d) stored as columns: out[k + j][i + n] = row n's word j.
inline void Transpose4(const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d,
                       uint32_t (*out)[8], int k, int i) {
  const __m128i r0 = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i r1 = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i r2 = _mm_load_si128(reinterpret_cast<const __m128i*>(c));
  const __m128i r3 = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
  const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k] + i), _mm_unpacklo_epi64(t0, t1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k + 1] + i), _mm_unpackhi_epi64(t0, t1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k + 2] + i), _mm_unpacklo_epi64(t2, t3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k + 3] + i), _mm_unpackhi_epi64(t2, t3));
}

// Sets the attributes' steps of a triangle's lane spans up: over each lane's distance from
// the first and over eight pixels (`steps[i]` the step over i pixels, i = 0 .. 8).
inline void SetLaneSteps(const AttrLanes* steps, int64_t area, LaneTriangle* tri) {
  const __m128i den = _mm_set1_epi32(int32_t(area));
  alignas(16) uint32_t q[8][8], r[8][8];  // [lane][attribute], as a step is kept
  for (int i = 0; i < 8; ++i) {
    const AttrStep lane = StepOf(steps[i], den);
    for (int h = 0; h < 2; ++h) {
      _mm_store_si128(reinterpret_cast<__m128i*>(q[i] + 4 * h), lane.dq1[h]);
      _mm_store_si128(reinterpret_cast<__m128i*>(r[i] + 4 * h), lane.dr_less[h]);
    }
  }
  // Turned to [attribute][lane], four by four.
  for (int lanes = 0; lanes < 8; lanes += 4) {
    for (int attrs = 0; attrs < 8; attrs += 4) {
      Transpose4(q[lanes] + attrs, q[lanes + 1] + attrs, q[lanes + 2] + attrs, q[lanes + 3] + attrs,
                 tri->lane_q, attrs, lanes);
      Transpose4(r[lanes] + attrs, r[lanes + 1] + attrs, r[lanes + 2] + attrs, r[lanes + 3] + attrs,
                 tri->lane_r, attrs, lanes);
    }
  }
  const AttrStep eight = StepOf(steps[8], den);
  for (int h = 0; h < 2; ++h) {
    _mm_store_si128(reinterpret_cast<__m128i*>(tri->dq1 + 4 * h), eight.dq1[h]);
    _mm_store_si128(reinterpret_cast<__m128i*>(tri->dr_less + 4 * h), eight.dr_less[h]);
  }
}

// Sets the rest of a triangle's lane spans up: the edges' and the texture coordinates'
// coefficients, the flat colour.
inline void SetLaneTriangle(const RasterState& s, int64_t area, const int64_t* ex, const Vertex* const* v,
                            const Vertex& flat, LaneTriangle* tri) {
  for (int k = 0; k < 3; ++k) {
    const __m128d e = _mm_set1_pd(double(ex[k]));
    for (int i = 0; i < 8; i += 2)
      _mm_storeu_pd(tri->lane_e[k] + i, _mm_mul_pd(_mm_set_pd(double(i + 1), double(i)), e));
  }
  tri->area = uint32_t(area);
  for (int k = 0; k < 3; ++k) {
    tri->dex8[k] = double(ex[k] * 8);
    tri->s[k] = v[k]->s;
    tri->t[k] = v[k]->t;
    tri->q[k] = v[k]->q;
  }
  tri->inv = 1.0 / double(area);
  tri->r = flat.r; tri->g = flat.g; tri->b = flat.b; tri->a = flat.a;
  tri->state = &s;
}

// How many rows ahead the walk asks for the buffers' cache lines, and how many rows it gathers
// before the lane spans draw them.
constexpr int kPrefetchRows = 4;
constexpr int kLaneBatch = 32;

// What the walk of a triangle's rows in lanes takes from DrawTriangle's set-up: the drawing
// area's left column x0, its width less one and its rows; the edges (their functions at x0 on
// row y0, their steps, biases and bounds); the eight attributes (r, g, b, a, z, f, u, v).
struct LaneWalk {
  const RasterState* state;
  uint8_t* m;
  LaneSpanFn span;
  int x0, y0, y1;
  int64_t width;
  int64_t area;
  const int64_t *ex, *ey, *e_row, *bias;
  const FloorStep* bound;
  const Attr* attr;
  unsigned used;  // the attributes the spans read, a bit each
  const Vertex* const* v;
  const Vertex* flat;
  bool avx2;  // the CPU has AVX2 and the spans chosen are not the baseline's
};

// The edges' bounds on the span (FloorStep's quotients), the left edges' first, then the right
// ones', in 32-bit lanes, stepped without a branch: each remainder's step less the divisor
// tells by its sign whether the quotient gains one. Every value fits: for vertices in the
// coordinate range (|x|, |y| < 2^16) and rows of the drawing area, a bound lies within 2^30
// pixels, the divisor (16 x the edge's height) and the steps below 2^21.
struct EdgeBounds {
  __m128i q, r, dq1, dr_less, d;
  // From n = 2 or 3 edges (a triangle has at most one horizontal edge), the lanes past them 0;
  // the vectors put together in registers (stored word by word and read back whole, each read
  // would wait for its stores).
  void Set(const FloorStep* const* f, int n) {
    auto lanes = [f, n](auto word) {
      return _mm_setr_epi32(word(*f[0]), word(*f[1]), n > 2 ? word(*f[2]) : 0, 0);
    };
    q = lanes([](const FloorStep& b) { return int32_t(b.q); });
    r = lanes([](const FloorStep& b) { return int32_t(b.r); });
    dq1 = lanes([](const FloorStep& b) { return int32_t(b.dq + 1); });
    dr_less = lanes([](const FloorStep& b) { return int32_t(b.dr - b.d); });
    d = lanes([](const FloorStep& b) { return int32_t(b.d); });
  }
  void Step() {
    const __m128i t = _mm_add_epi32(r, dr_less);
    const __m128i below = _mm_srai_epi32(t, 31);
    r = _mm_add_epi32(t, _mm_and_si128(below, d));
    q = _mm_add_epi32(_mm_add_epi32(q, dq1), below);
  }
};

// Which rows the scan mask leaves out: rows whose (y ^ flip) & on is set (even ones for mode 2,
// odd ones for mode 3), as RowMasked tells them.
struct ScanMask {
  uint32_t flip = 0, on = 0;
  explicit ScanMask(const RasterState& s) : flip(s.scanmsk == 2 ? 1 : 0), on(s.scanmsk >= 2 ? 1 : 0) {}
  bool Masked(int y) const { return ((uint32_t(y) ^ flip) & on) != 0; }
};

// Eight 32-bit words in one vector where the CPU has AVX2, in two where it has not (the walk
// built for either holds the same words). Held in the walk only, never passed by value.
typedef uint32_t Words8 __attribute__((vector_size(32)));
typedef int32_t SignedWords8 __attribute__((vector_size(32)));
static_assert(sizeof(AttrStep::dq1) == sizeof(Words8) && sizeof(AttrStep::dr_less) == sizeof(Words8));

// The attributes' steps from a row's first pixel to the next row's, for the first pixel moved
// by -kRowShift .. kRowShift pixels (the row step plus that many pixel steps); further moves
// divide again.
constexpr int kRowShift = 3;
struct RowSteps {
  AttrStep by[2 * kRowShift + 1];
};

// ---- The steps' set-up for CPUs with AVX2 ----------------------------------------------------
// The same sums as SetLaneSteps and DrawLaneTriangle's row steps, all eight attributes in one
// vector (each sum exact as quotient and remainder, so that any order gives the same words).
// Only called where the CPU has AVX2; no FMA (the set-up takes no double).
#define GS_SET_UP_AVX2 [[gnu::target("avx2")]]

struct Attr8 {
  __m256i q, r;
};
GS_SET_UP_AVX2 inline Attr8 Add8(const Attr8& a, const Attr8& b, __m256i area) {
  const __m256i t = _mm256_add_epi32(a.r, _mm256_sub_epi32(b.r, area));
  const __m256i below = _mm256_srai_epi32(t, 31);
  return {_mm256_add_epi32(_mm256_add_epi32(a.q, _mm256_add_epi32(b.q, _mm256_set1_epi32(1))), below),
          _mm256_add_epi32(t, _mm256_and_si256(below, area))};
}
// -a: a remainder of 0 stays 0 and the quotient -q; any other is area - r with -q - 1.
GS_SET_UP_AVX2 inline Attr8 Negated8(const Attr8& a, __m256i area) {
  const __m256i whole = _mm256_cmpeq_epi32(a.r, _mm256_setzero_si256());
  return {_mm256_sub_epi32(_mm256_xor_si256(a.q, _mm256_set1_epi32(-1)), whole),
          _mm256_andnot_si256(whole, _mm256_sub_epi32(area, a.r))};
}
// A step as SpanSteps keeps it: the quotient's plus one, the remainder's less the area.
GS_SET_UP_AVX2 inline Attr8 Kept8(const Attr8& a, __m256i area) {
  return {_mm256_add_epi32(a.q, _mm256_set1_epi32(1)), _mm256_sub_epi32(a.r, area)};
}
// The step kept (Kept8) at dq1[0..7] and dr_less[0..7].
GS_SET_UP_AVX2 inline void StoreStep8(const Attr8& a, __m256i area, uint32_t* dq1, uint32_t* dr_less) {
  const Attr8 kept = Kept8(a, area);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dq1), kept.q);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dr_less), kept.r);
}
GS_SET_UP_AVX2 inline void StoreRowStep8(const Attr8& a, __m256i area, AttrStep* step) {
  StoreStep8(a, area, reinterpret_cast<uint32_t*>(step->dq1), reinterpret_cast<uint32_t*>(step->dr_less));
}
// One word of each of eight attributes' steps.
GS_SET_UP_AVX2 inline __m256i Words8Of(const AttrStepWords* a, uint32_t AttrStepWords::*word) {
  return _mm256_setr_epi32(int(a[0].*word), int(a[1].*word), int(a[2].*word), int(a[3].*word),
                           int(a[4].*word), int(a[5].*word), int(a[6].*word), int(a[7].*word));
}
// Eight vectors (row i: the eight words of lane i) stored as columns: out[k][i] = row i's word k.
GS_SET_UP_AVX2 inline void Transpose8(const __m256i* rows, uint32_t (*out)[8]) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(rows[i], rows[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(rows[i], rows[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  // u[k] holds words k (low half) and k + 4 (high half) of rows 0-3, u[k + 4] those of rows 4-7.
  for (int k = 0; k < 4; ++k) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[k]), _mm256_permute2x128_si256(u[k], u[k + 4], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[k + 4]), _mm256_permute2x128_si256(u[k], u[k + 4], 0x31));
  }
}
// The lanes' and eight pixels' steps into the triangle and the row steps, from each used
// attribute's step per pixel and per row (StepWordsOf; 0 for the others), the words put into
// the vectors from registers (stored one by one and read back whole, the reads would wait for
// the stores).
GS_SET_UP_AVX2 [[gnu::noinline]] inline void SetStepsAvx2(const Attr* attr, unsigned used, const int64_t* ey,
                                                          const Divider& div, int64_t area, RowSteps* steps,
                                                          LaneTriangle* tri) {
  AttrStepWords a[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k)
    if (used >> k & 1) a[k] = StepWordsOf(attr[k], ey, div, area);
  const __m256i den = _mm256_set1_epi32(int32_t(area));
  Attr8 x[8];
  x[0] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
  x[1] = {Words8Of(a, &AttrStepWords::xq), Words8Of(a, &AttrStepWords::xr)};
  x[2] = Add8(x[1], x[1], den);
  x[3] = Add8(x[2], x[1], den);
  x[4] = Add8(x[2], x[2], den);
  for (int i = 5; i < 8; ++i) x[i] = Add8(x[4], x[i - 4], den);
  const Attr8 eight = Add8(x[4], x[4], den);
  StoreStep8(eight, den, tri->dq1, tri->dr_less);
  // (Each lane's step as a step is kept.)
  Attr8 kept[8];
  for (int i = 0; i < 8; ++i) kept[i] = Kept8(x[i], den);
  __m256i rows[8];
  for (int i = 0; i < 8; ++i) rows[i] = kept[i].q;
  Transpose8(rows, tri->lane_q);
  for (int i = 0; i < 8; ++i) rows[i] = kept[i].r;
  Transpose8(rows, tri->lane_r);
  const Attr8 y{Words8Of(a, &AttrStepWords::yq), Words8Of(a, &AttrStepWords::yr)};
  StoreRowStep8(y, den, &steps->by[kRowShift]);
  for (int d = 1; d <= kRowShift; ++d) {
    StoreRowStep8(Add8(y, x[d], den), den, &steps->by[kRowShift + d]);
    StoreRowStep8(Add8(y, Negated8(x[d], den), den), den, &steps->by[kRowShift - d]);
  }
}

// A buffer's row address parts by row, from its address table's terms that stay fixed for a
// drawing: AddressTable::RowBase and Column term by term (the unit shift taken into the terms,
// the sums modulo 2^32 as there).
struct RowTerms {
  uint32_t base = 0, page_row = 0, page_h_shift = 0, row_mask = 0, column_mask = 0;
  const uint32_t* row_part = nullptr;
  const uint32_t* column = nullptr;
  void Set(const AddressTable& t, uint32_t bp, uint32_t bw) {
    base = bp << t.unit_shift;
    page_row = ((t.half_width ? bw >> 1 : bw) * 32) << t.unit_shift;
    page_h_shift = t.page_h_shift;
    row_mask = (1u << t.page_h_shift) - 1;
    column_mask = t.column_rows_mask;
    row_part = t.row_part;
    column = t.column[0];
  }
  uint32_t Base(uint32_t y) const {
    y &= 2047;
    return base + (y >> page_h_shift) * page_row + row_part[y & row_mask];
  }
  const uint32_t* Column(uint32_t y) const { return column + size_t(y & column_mask) * 2048; }
};
// A buffer's row address parts (RowTerms::Base and Column) stepped from row to row, for rows
// below 2048 (where Base's wrap leaves them as they are): the page's part and the row's place
// in its page, which starts the next page after the page's last row. (Column tables that follow
// y do so by y & 15, and every page is 16 rows high or more.)
struct RowCursor {
  uint32_t page = 0, page_row = 0, row_mask = 0, at = 0, column_mask = 0;
  const uint32_t* row_part = nullptr;
  const uint32_t* column = nullptr;
  RowCursor(const RowTerms& t, uint32_t y)
      : page(t.base + (y >> t.page_h_shift) * t.page_row), page_row(t.page_row), row_mask(t.row_mask),
        at(y & t.row_mask), column_mask(t.column_mask), row_part(t.row_part), column(t.column) {}
  uint32_t Base() const { return page + row_part[at]; }
  const uint32_t* Column() const { return column + size_t(at & column_mask) * 2048; }
  void Step() {
    if (at == row_mask) {
      at = 0;
      page += page_row;
    } else {
      ++at;
    }
  }
};

// The rows of a state's frame and depth buffers (RowAt's parts).
struct RowsOf {
  RowTerms frame, z;
  bool has_z = false;
  explicit RowsOf(const RasterState& s) {
    frame.Set(*s.frame_table, s.fbp, s.fbw);
    if (s.z_table) {
      z.Set(*s.z_table, s.zbp, s.fbw);
      has_z = true;
    }
  }
  Row At(int y) const {
    Row r{y, frame.Base(uint32_t(y)), 0, frame.Column(uint32_t(y)), nullptr};
    if (has_z) {
      r.z = z.Base(uint32_t(y));
      r.z_col = z.Column(uint32_t(y));
    }
    return r;
  }
};

// Asks for the cache lines of the 8-pixel groups g0..g1 of a row of 32-bit frame and depth
// pixels (a group's pixels share a line; the depth only where the row has one). Always inlined:
// a routine of prefetches alone counts as one without effects, and calls to it vanish.
[[gnu::always_inline]] inline void PrefetchGroups32(const uint8_t* m, const Row& row, int g0, int g1) {
  for (int g = g0; g <= g1; ++g) {
    const int x = (g << 3) & 2047;
    _mm_prefetch(reinterpret_cast<const char*>(m + (((row.frame + row.frame_col[x]) << 2) & kByteMask)),
                 _MM_HINT_T0);
    if (row.z_col)
      _mm_prefetch(reinterpret_cast<const char*>(m + (((row.z + row.z_col[x]) << 2) & kByteMask)),
                   _MM_HINT_T0);
  }
}

// The rows of a triangle the lane spans draw, gathered in batches: the span of each from the
// edges bounding it on the left (kLeft of them, first in `bounds`) and the right (kRight, after
// them), and for two edges the horizontal one's function, whose rows below its bias are empty;
// the attributes at each row's first pixel stepped from the row before where it moved little.
// The edges' values go as doubles, exact (integers below 2^53: the values below 2^36, a row's
// move times a step below 2^32). Each row's addresses are looked up as it is found and its
// lines asked for (a 32-bit buffer's line holds 8 pixels of two rows, an even one and the odd
// one below it: an odd row asks only for the groups the even row above did not); once a batch
// is full, the spans draw it. kDepth: the state has a depth buffer. (Built into WalkLaneRows
// for any CPU and WalkLaneRowsAvx2 for one with AVX2, the same operations in either encoding.)
template <int kLeft, int kRight, bool kDepth>
[[gnu::always_inline]] inline void WalkRows(const LaneWalk& w, EdgeBounds bounds, int64_t h_e, int64_t h_ey,
                                            int64_t h_bias, const RowSteps& steps, const Divider& div,
                                            const LaneTriangle& tri) {
  const RasterState& s = *w.state;
  // The buffers' terms held by value, so that the stores cannot touch them.
  const RowsOf buffers(s);
  RowCursor frame(buffers.frame, uint32_t(w.y0)), depth(buffers.z, uint32_t(w.y0));
  const ScanMask scan(s);
  const uint64_t area = uint64_t(w.area);
  const int32_t width = int32_t(w.width);
  const Words8 den = Words8{} + uint32_t(area);
  const __m128d ex01 = _mm_set_pd(double(w.ex[1]), double(w.ex[0])), ex2 = _mm_set_sd(double(w.ex[2]));
  const __m128d ey01 = _mm_set_pd(double(w.ey[1]), double(w.ey[0])), ey2 = _mm_set_sd(double(w.ey[2]));
  __m128d e01 = _mm_set_pd(double(w.e_row[1]), double(w.e_row[0])), e2 = _mm_set_sd(double(w.e_row[2]));
  // The attributes at the row's first pixel, quotients and remainders.
  Words8 at_q{}, at_r{};
  // The first pixel of the row before, far away where that row had none.
  constexpr int64_t kNone = int64_t{1} << 40;
  int64_t lo_before = kNone;
  alignas(16) LaneRow rows[kLaneBatch];
  int count = 0;
  // The last row whose lines were asked for, and its first and last group.
  int asked_y = w.y0 - 2, asked_gs = 0, asked_ge = 0;
  uint8_t* const m = w.m;
  const int x0 = w.x0, y1 = w.y1;
  for (int y = w.y0; y <= y1; ++y) {
    const int32_t b0 = _mm_cvtsi128_si32(bounds.q), b1 = _mm_extract_epi32(bounds.q, 1);
    int32_t lo = 0, hi = width;
    if constexpr (kLeft == 2) {
      lo = std::max(std::max(lo, -b0), -b1);
    } else {
      lo = std::max(lo, -b0);
    }
    if constexpr (kLeft + kRight == 2) {
      hi = std::min(hi, b1);
      if (h_e < h_bias) hi = -1;
    } else if constexpr (kLeft == 2) {
      hi = std::min(hi, int32_t(_mm_extract_epi32(bounds.q, 2)));
    } else {
      hi = std::min(std::min(hi, b1), int32_t(_mm_extract_epi32(bounds.q, 2)));
    }
    if (lo <= hi) {
      const uint64_t shift = uint64_t(lo - lo_before + kRowShift);
      if (shift <= 2 * kRowShift) {
        // (As Advance, the eight attributes at once.)
        Words8 dq1, dr_less;
        std::memcpy(&dq1, steps.by[shift].dq1, sizeof dq1);
        std::memcpy(&dr_less, steps.by[shift].dr_less, sizeof dr_less);
        const Words8 t = at_r + dr_less;
        const Words8 below = Words8(SignedWords8(t) >> 31);
        at_r = t + (below & den);
        at_q = at_q + dq1 + below;
      } else {
        const int64_t dy = y - w.y0;
        const int64_t e[3] = {w.e_row[0] + dy * w.ey[0] + lo * w.ex[0], w.e_row[1] + dy * w.ey[1] + lo * w.ex[1],
                              w.e_row[2] + dy * w.ey[2] + lo * w.ex[2]};
        // Each attribute the spans read divided again (the row's first pixel is covered, so
        // that each numerator is below 2^63), the words put into the vectors from registers
        // (stored one by one and read back as a whole, the read would wait for the stores).
        uint32_t q[8] = {}, r[8] = {};
        const unsigned used = w.used;
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
          if (used >> k & 1) {
            const uint64_t n = w.attr[k].At(e);
            const uint64_t v = DivideBelow63(div, n);
            q[k] = uint32_t(v);
            r[k] = uint32_t(n - v * area);
          }
        }
        at_q = Words8{q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]};
        at_r = Words8{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
      }
      lo_before = lo;
      if (!scan.Masked(y)) {
        LaneRow& lr = rows[count];
        std::memcpy(lr.q, &at_q, sizeof at_q);
        std::memcpy(lr.r, &at_r, sizeof at_r);
        const __m128d shift_by = _mm_set1_pd(double(lo));
        _mm_storeu_pd(lr.e, _mm_add_pd(e01, _mm_mul_pd(shift_by, ex01)));
        _mm_store_sd(lr.e + 2, _mm_add_sd(e2, _mm_mul_sd(shift_by, ex2)));
        lr.x = x0 + lo;
        lr.n = hi - lo + 1;
        Row row{y, frame.Base(), 0, frame.Column(), nullptr};
        if constexpr (kDepth) {
          row.z = depth.Base();
          row.z_col = depth.Column();
        }
        // An even row (or an odd one whose even row above asked for nothing): the first and
        // the last group's lines always (the same line twice for a row of one group: no branch
        // on the row's length, which changes from row to row), those between them where there
        // are any. An odd row below an even one that asked shares its lines: only the groups
        // past the even row's ends, mostly none.
        const int gs = (x0 + lo) >> 3, ge = (x0 + hi) >> 3;
        if (!((y & 1) && asked_y == y - 1)) {
          PrefetchGroups32(m, row, gs, gs);
          PrefetchGroups32(m, row, ge, ge);
          if (ge - gs >= 2) PrefetchGroups32(m, row, gs + 1, ge - 1);
        } else {
          if (gs < asked_gs) PrefetchGroups32(m, row, gs, std::min(ge, asked_gs - 1));
          if (ge > asked_ge) PrefetchGroups32(m, row, std::max(gs, asked_ge + 1), ge);
        }
        asked_y = y;
        asked_gs = gs;
        asked_ge = ge;
        lr.m = m;
        lr.frame = row.frame;
        lr.z = row.z;
        lr.frame_col = row.frame_col;
        lr.z_col = row.z_col;
        if (++count == kLaneBatch) {
          w.span(tri, rows, count);
          count = 0;
        }
      }
    } else {
      lo_before = kNone;
    }
    e01 = _mm_add_pd(e01, ey01);
    e2 = _mm_add_sd(e2, ey2);
    h_e += h_ey;
    bounds.Step();
    frame.Step();
    if constexpr (kDepth) depth.Step();
  }
  if (count > 0) w.span(tri, rows, count);
}
template <int kLeft, int kRight, bool kDepth>
[[gnu::noinline]] void WalkLaneRows(const LaneWalk& w, EdgeBounds bounds, int64_t h_e, int64_t h_ey,
                                    int64_t h_bias, const RowSteps& steps, const Divider& div,
                                    const LaneTriangle& tri) {
  WalkRows<kLeft, kRight, kDepth>(w, bounds, h_e, h_ey, h_bias, steps, div, tri);
}
// (Only called where the CPU has AVX2: three-operand forms, fewer copies between registers.)
template <int kLeft, int kRight, bool kDepth>
GS_SET_UP_AVX2 [[gnu::noinline]] void WalkLaneRowsAvx2(const LaneWalk& w, EdgeBounds bounds, int64_t h_e,
                                                       int64_t h_ey, int64_t h_bias, const RowSteps& steps,
                                                       const Divider& div, const LaneTriangle& tri) {
  WalkRows<kLeft, kRight, kDepth>(w, bounds, h_e, h_ey, h_bias, steps, div, tri);
}

// A triangle drawn in lanes: the attributes' steps along the row and from row to row (exact,
// as quotient and remainder), the span's set-up, then its rows by the edges that bound them.
template <bool kDepth>
[[gnu::noinline]] void DrawLaneTriangle(const LaneWalk& w) {
  const int64_t area = w.area;
  const Divider div = DividerOf(uint64_t(area));
  const __m128i den = _mm_set1_epi32(int32_t(area));
  RowSteps steps;
  LaneTriangle tri;
  if (w.avx2) {
    SetStepsAvx2(w.attr, w.used, w.ey, div, area, &steps, &tri);
  } else {
    // Each attribute's step per pixel and per row, as quotient and remainder.
    alignas(16) uint32_t xq[8], xr[8], yq[8], yr[8];
    for (int k = 0; k < 8; ++k) {
      const AttrStepWords a = w.used >> k & 1 ? StepWordsOf(w.attr[k], w.ey, div, area) : AttrStepWords{};
      xq[k] = a.xq;
      xr[k] = a.xr;
      yq[k] = a.yq;
      yr[k] = a.yr;
    }
    // The steps over 0 .. 8 pixels, each the sum of two shorter ones.
    AttrLanes x[9];
    x[0] = AttrLanes{{_mm_setzero_si128(), _mm_setzero_si128()}, {_mm_setzero_si128(), _mm_setzero_si128()}};
    x[1] = LoadAttrLanes(xq, xr);
    x[2] = Add(x[1], x[1], den);
    x[3] = Add(x[2], x[1], den);
    x[4] = Add(x[2], x[2], den);
    for (int i = 5; i <= 8; ++i) x[i] = Add(x[4], x[i - 4], den);
    // From a row's first pixel to the next row's, moved by -kRowShift .. kRowShift pixels.
    const AttrLanes y = LoadAttrLanes(yq, yr);
    steps.by[kRowShift] = StepOf(y, den);
    for (int d = 1; d <= kRowShift; ++d) {
      steps.by[kRowShift + d] = StepOf(Add(y, x[d], den), den);
      steps.by[kRowShift - d] = StepOf(Add(y, Negated(x[d], den), den), den);
    }
    SetLaneSteps(x, area, &tri);
  }
  SetLaneTriangle(*w.state, area, w.ex, w.v, *w.flat, &tri);

  // The bounds in order: left edges, right edges; a horizontal edge apart.
  const FloorStep* order[3];
  int left_edges = 0, right_edges = 0;
  int64_t h_e = 0, h_ey = 0, h_bias = 0;
  for (int k = 0; k < 3; ++k)
    if (w.ex[k] > 0) order[left_edges++] = &w.bound[k];
  for (int k = 0; k < 3; ++k)
    if (w.ex[k] < 0) order[left_edges + right_edges++] = &w.bound[k];
  EdgeBounds bound;
  bound.Set(order, left_edges + right_edges);
  for (int k = 0; k < 3; ++k) {
    if (w.ex[k] == 0) {
      h_e = w.e_row[k];
      h_ey = w.ey[k];
      h_bias = w.bias[k];
    }
  }
  if (w.avx2) {
    if (left_edges == 2) WalkLaneRowsAvx2<2, 1, kDepth>(w, bound, h_e, h_ey, h_bias, steps, div, tri);
    else if (right_edges == 2) WalkLaneRowsAvx2<1, 2, kDepth>(w, bound, h_e, h_ey, h_bias, steps, div, tri);
    else WalkLaneRowsAvx2<1, 1, kDepth>(w, bound, h_e, h_ey, h_bias, steps, div, tri);
  } else {
    if (left_edges == 2) WalkLaneRows<2, 1, kDepth>(w, bound, h_e, h_ey, h_bias, steps, div, tri);
    else if (right_edges == 2) WalkLaneRows<1, 2, kDepth>(w, bound, h_e, h_ey, h_bias, steps, div, tri);
    else WalkLaneRows<1, 1, kDepth>(w, bound, h_e, h_ey, h_bias, steps, div, tri);
  }
}

template <int F, int Z, int T>
void DrawTriangle(const RasterState& state, const Clip& c, uint8_t* m, const Vertex& a,
                  const Vertex& b, const Vertex& cc) {
  const Vertex* v[3] = {&a, &b, &cc};
  const Vertex& flat = cc;  // flat shading takes the colour of the vertex that kicked
  int64_t area = int64_t(b.x - a.x) * (cc.y - a.y) - int64_t(b.y - a.y) * (cc.x - a.x);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  int64_t minx = std::min({a.x, b.x, cc.x}), maxx = std::max({a.x, b.x, cc.x});
  int64_t miny = std::min({a.y, b.y, cc.y}), maxy = std::max({a.y, b.y, cc.y});
  int x0 = std::max(Ceil16(minx), c.x0), x1 = std::min(Floor16(maxx), c.x1);
  int y0 = std::max(Ceil16(miny), c.y0), y1 = std::min(Floor16(maxy), c.y1);
  if (x0 > x1 || y0 > y1) return;
  // A copy the drawing's stores cannot touch, so its fields stay in registers (where the lane
  // spans draw, the state is read as it is: they hardly touch it).
  using StateView = std::conditional_t<LaneKinds(F, Z, T), const RasterState&, const RasterState>;
  StateView s = state;
  // The first rows' lines are asked for before the set-up, which then hides their wait.
  for (int y = y0; y <= std::min(y0 + kPrefetchRows - 2, y1); y += 2)
    PrefetchRow(s, m, y, x0, std::min(x1, x0 + 63));

  // Edge k lies opposite vertex k; its function is the weight of vertex k times the area.
  // Pixels on an edge belong to the triangle only when it is a top or a left edge.
  int64_t ex[3], ey[3], e_row[3], bias[3];
  for (int k = 0; k < 3; ++k) {
    const Vertex& p = *v[(k + 1) % 3];
    const Vertex& q = *v[(k + 2) % 3];
    int64_t dx = q.x - p.x, dy = q.y - p.y;
    ex[k] = -dy * 16;  // change per pixel to the right
    ey[k] = dx * 16;   // change per row down
    e_row[k] = dx * (int64_t{y0} * 16 - p.y) - dy * (int64_t{x0} * 16 - p.x);
    bias[k] = ((dy == 0 && dx > 0) || dy < 0) ? 0 : 1;
  }
  const Vertex& v0 = *v[0];
  const Vertex& v1 = *v[1];
  const Vertex& v2 = *v[2];
  // Each edge bounds the span on one side: from the row's value, the first (or last) pixel
  // where it reaches its bias, stepped exactly from row to row.
  FloorStep bound[3];
  for (int k = 0; k < 3; ++k)
    if (ex[k] != 0) InitFloorStep(&bound[k], e_row[k] - bias[k], ey[k], ex[k] > 0 ? ex[k] : -ex[k]);

  const bool exact = area < kDividerLimit;  // numerators of covered pixels stay below 2^63
  const bool uv = s.tme && s.fst;
  const bool stq = s.tme && !s.fst;
  const bool need_q = stq || (uv && s.lod_per_pixel);
  if constexpr (LaneKinds(F, Z, T)) {
    if (exact && state.lanes) {
      // The attributes the spans read (r, g, b, a; z; f; u, v), only those set.
      const unsigned used = (s.iip ? 0xfu : 0u) | (Z != kDepthOff ? 0x10u : 0u) | (s.fge ? 0x20u : 0u) |
                            (uv ? 0xc0u : 0u);
      Attr attr[8];
      SetAttrs(v, ex, used, attr);
      // (Any spans but the baseline's run on a CPU with AVX2.)
      const LaneSpans& spans = ChosenLaneSpans();
      const LaneWalk walk{&state, m, LaneSpanOf<F, Z, T>(spans), x0, y0, y1, x1 - x0, area, ex, ey,
                          e_row, bias, bound, attr, used, v, &flat, &spans != &baseline::kLaneSpans};
      DrawLaneTriangle<Z != kDepthOff>(walk);
      return;
    }
  }
  // (In the order the lane walk takes them: r, g, b, a; z; f; u, v; those not set stay 0.)
  Attr attr[8] = {};
  SetAttrs(v, ex, (s.iip ? 0xfu : 0u) | 0x30u | (uv ? 0xc0u : 0u), attr);
  const Attr &ar = attr[0], &ag = attr[1], &ab = attr[2], &aa = attr[3], &az = attr[4], &af = attr[5],
             &au = attr[6], &av = attr[7];
  const Divider div(exact ? uint64_t(area) : 1);
  SpanSteps steps;
  if (exact) {
    const int64_t dx[8] = {ar.dx, ag.dx, ab.dx, aa.dx, az.dx, af.dx, au.dx, av.dx};
    steps.SetSteps(dx, area);
  }
  const double s0 = v0.s, s1 = v1.s, s2 = v2.s, t0 = v0.t, t1 = v1.t, t2 = v2.t;
  const double q0 = v0.q, q1 = v1.q, q2 = v2.q;
  const __m128d st0 = _mm_set_pd(t0, s0), st1 = _mm_set_pd(t1, s1), st2 = _mm_set_pd(t2, s2);
  const double darea = double(area), inv = 1.0 / darea;
  const double dex0 = double(ex[0]), dex1 = double(ex[1]), dex2 = double(ex[2]);
  Fragment f{};
  if (!s.iip) {
    f.r = flat.r; f.g = flat.g; f.b = flat.b; f.a = flat.a;
  }
  for (int y = y0; y <= y1; ++y) {
    int64_t lo = 0, hi = x1 - x0;
    for (int k = 0; k < 3; ++k) {
      if (ex[k] > 0) lo = std::max(lo, -bound[k].q);
      else if (ex[k] < 0) hi = std::min(hi, bound[k].q);
      else if (e_row[k] < bias[k]) hi = -1;
    }
    if (lo <= hi && !RowMasked(s, y)) {
      const Row row = RowAt(s, y);
      if (y + kPrefetchRows <= y1) PrefetchRow(s, m, y + kPrefetchRows, x0 + int(lo), x0 + int(hi));
      int64_t e[3] = {e_row[0] + lo * ex[0], e_row[1] + lo * ex[1], e_row[2] + lo * ex[2]};
      const int xs = x0 + int(lo), xe = x0 + int(hi);
      if (exact) {
        const Attr* attrs[8] = {&ar, &ag, &ab, &aa, &az, &af, &au, &av};
        uint64_t n[8];
        for (int i = 0; i < 8; ++i) n[i] = attrs[i]->At(e);
        steps.Start(n, div, uint64_t(area));
        double d0 = double(e[0]), d1 = double(e[1]), d2 = double(e[2]);
        for (int x = xs; x <= xe; ++x) {
          alignas(16) uint32_t at[8];
          _mm_store_si128(reinterpret_cast<__m128i*>(at), steps.q[0]);
          _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), steps.q[1]);
          steps.Step();
          if (s.iip) {
            f.r = int(at[0]); f.g = int(at[1]); f.b = int(at[2]); f.a = int(at[3]);
          }
          f.z = at[4];
          if (s.fge) f.f = int(at[5]);
          if (uv) {
            f.u = int32_t(at[6]); f.v = int32_t(at[7]);
          }
          if (stq) {
            // S and T side by side, each through the same operations as alone.
            const __m128d st = _mm_mul_pd(
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(d0), st0), _mm_mul_pd(_mm_set1_pd(d1), st1)),
                           _mm_mul_pd(_mm_set1_pd(d2), st2)),
                _mm_set1_pd(inv));
            _mm_storel_pd(&f.s, st);
            _mm_storeh_pd(&f.t, st);
            f.q = (d0 * q0 + d1 * q1 + d2 * q2) * inv;
            d0 += dex0; d1 += dex1; d2 += dex2;
          } else if (need_q) {
            f.q = (d0 * q0 + d1 * q1 + d2 * q2) / darea;
            d0 += dex0; d1 += dex1; d2 += dex2;
          }
          Shade<F, Z, T>(s, m, row, x, f);
        }
      } else {
        // Triangles too large for the divider: every attribute divided as it is.
        for (int x = xs; x <= xe; ++x, e[0] += ex[0], e[1] += ex[1], e[2] += ex[2]) {
          auto interp = [&](const Attr& at) {
            return static_cast<int64_t>((static_cast<__int128>(e[0]) * at.c0 +
                                         static_cast<__int128>(e[1]) * at.c1 +
                                         static_cast<__int128>(e[2]) * at.c2) / area);
          };
          if (s.iip) {
            f.r = int(interp(ar)); f.g = int(interp(ag)); f.b = int(interp(ab));
            f.a = int(interp(aa));
          }
          f.z = static_cast<uint32_t>(interp(az));
          f.f = int(interp(af));
          if (uv) {
            f.u = int32_t(interp(au));
            f.v = int32_t(interp(av));
            f.q = (e[0] * q0 + e[1] * q1 + e[2] * q2) / darea;
          } else if (stq) {
            f.s = (e[0] * s0 + e[1] * s1 + e[2] * s2) * inv;
            f.t = (e[0] * t0 + e[1] * t1 + e[2] * t2) * inv;
            f.q = (e[0] * q0 + e[1] * q1 + e[2] * q2) * inv;
          }
          ShadeAny(s, m, row, x, f);
        }
      }
    }
    for (int k = 0; k < 3; ++k) {
      e_row[k] += ey[k];
      if (ex[k] != 0) bound[k].Step();
    }
  }
}

}  // namespace gs::pipeline

// The triangle walk of the pixel pipelines: edge functions, the span of each row and the
// attributes stepped exactly along it. Internal to the rasterizer.
#pragma once

#include <type_traits>

#include "platform/gs/raster_lanes.h"
#include "platform/gs/raster_pixels.h"

namespace gs::pipeline {

// ---- Primitives ---------------------------------------------------------------------------

// An attribute of a triangle as floor(N / area), N the weighted sum of the vertex values that
// steps by a fixed amount per pixel.
struct Attr {
  int64_t c0 = 0, c1 = 0, c2 = 0;
  int64_t dx = 0;  // N's change per pixel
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

// The kinds of pipeline whose states the lane spans can draw (raster_lanes.h), and the span of
// one: frame kind, depth kind and texture as the spans' table orders them.
constexpr bool LaneKinds(int f, int z, int t) {
  return (f == kBuf32 || f == kBuf24) && z != kDepthAny && (t == kTexNone || t == kTexFlat);
}
template <int F, int Z, int T>
LaneSpanFn LaneSpanOf() {
  return ChosenLaneSpans().span[F == kBuf24][Z][T == kTexFlat];
}

// Sets a triangle's lane spans up: the attributes' steps over each lane's distance from the
// first and over eight pixels, the edges' and the texture coordinates' coefficients.
inline void SetLaneTriangle(const RasterState& s, const int64_t* dx, int64_t area, const int64_t* ex,
                            const Vertex* const* v, const Vertex& flat, LaneTriangle* tri) {
  SpanSteps steps;
  steps.SetSteps(dx, area);
  const uint64_t zero[8] = {};
  steps.Start(zero, Divider(uint64_t(area)), uint64_t(area));
  for (int i = 0; i < 8; ++i) {
    alignas(16) uint32_t q[8], r[8];
    for (int h = 0; h < 2; ++h) {
      _mm_store_si128(reinterpret_cast<__m128i*>(q + 4 * h), steps.q[h]);
      _mm_store_si128(reinterpret_cast<__m128i*>(r + 4 * h), steps.r[h]);
    }
    for (int k = 0; k < 8; ++k) {
      tri->lane_q[k][i] = q[k];
      tri->lane_r[k][i] = r[k];
    }
    for (int k = 0; k < 3; ++k) tri->lane_e[k][i] = double(i * ex[k]);
    steps.Step();
  }
  // Eight steps on from lane 0 is the step over eight pixels.
  const __m128i one = _mm_set1_epi32(1), den = _mm_set1_epi32(int32_t(area));
  for (int h = 0; h < 2; ++h) {
    _mm_store_si128(reinterpret_cast<__m128i*>(tri->dq1 + 4 * h), _mm_add_epi32(steps.q[h], one));
    _mm_store_si128(reinterpret_cast<__m128i*>(tri->dr_less + 4 * h), _mm_sub_epi32(steps.r[h], den));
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
    if (ex[k] != 0) bound[k].Init(e_row[k] - bias[k], ey[k], ex[k] > 0 ? ex[k] : -ex[k]);

  const bool exact = area < kDividerLimit;  // numerators of covered pixels stay below 2^63
  const Divider div(exact ? uint64_t(area) : 1);
  Attr ar, ag, ab, aa, az, af, au, av;
  if (s.iip) {
    ar.Set(v0.r, v1.r, v2.r, ex);
    ag.Set(v0.g, v1.g, v2.g, ex);
    ab.Set(v0.b, v1.b, v2.b, ex);
    aa.Set(v0.a, v1.a, v2.a, ex);
  }
  az.Set(v0.z, v1.z, v2.z, ex);
  af.Set(v0.f, v1.f, v2.f, ex);
  const bool uv = s.tme && s.fst;
  const bool stq = s.tme && !s.fst;
  const bool need_q = stq || (uv && s.lod_per_pixel);
  if (uv) {
    au.Set(v0.u, v1.u, v2.u, ex);
    av.Set(v0.v, v1.v, v2.v, ex);
  }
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
  // The state's spans in lanes, when it has them.
  LaneSpanFn lane_span = nullptr;
  LaneTriangle lane_tri;
  LaneRow lane_rows[kLaneBatch];
  int lane_count = 0;
  // The attributes the spans read: r, g, b, a; z; f; u, v.
  const bool lane_used[8] = {s.iip, s.iip, s.iip, s.iip, Z != kDepthOff, s.fge, uv, uv};
  if constexpr (LaneKinds(F, Z, T)) {
    if (exact && s.lanes) {
      lane_span = LaneSpanOf<F, Z, T>();
      const int64_t dx[8] = {ar.dx, ag.dx, ab.dx, aa.dx, az.dx, af.dx, au.dx, av.dx};
      SetLaneTriangle(state, dx, area, ex, v, flat, &lane_tri);
    }
  }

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
      // (Rows drawn in lanes are gathered first, and their lines asked for as they are.)
      if (lane_span) PrefetchRow(s, m, y, x0 + int(lo), x0 + int(hi));
      else if (y + kPrefetchRows <= y1) PrefetchRow(s, m, y + kPrefetchRows, x0 + int(lo), x0 + int(hi));
      int64_t e[3] = {e_row[0] + lo * ex[0], e_row[1] + lo * ex[1], e_row[2] + lo * ex[2]};
      const int xs = x0 + int(lo), xe = x0 + int(hi);
      if (lane_span) {
        // The attributes the state reads at the span's first pixel, as quotient and remainder.
        const Attr* attrs[8] = {&ar, &ag, &ab, &aa, &az, &af, &au, &av};
        LaneRow& lr = lane_rows[lane_count];
        for (int k = 0; k < 8; ++k) {
          if (!lane_used[k]) continue;
          const uint64_t n = attrs[k]->At(e), q = div(n);
          lr.q[k] = uint32_t(q);
          lr.r[k] = uint32_t(n - q * uint64_t(area));
        }
        for (int k = 0; k < 3; ++k) lr.e[k] = double(e[k]);
        lr.m = m;
        lr.frame = row.frame;
        lr.z = row.z;
        lr.frame_col = row.frame_col;
        lr.z_col = row.z_col;
        lr.x = xs;
        lr.n = xe - xs + 1;
        if (++lane_count == kLaneBatch) {
          lane_span(lane_tri, lane_rows, lane_count);
          lane_count = 0;
        }
      } else if (exact) {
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
  if (lane_count > 0) lane_span(lane_tri, lane_rows, lane_count);
}

}  // namespace gs::pipeline

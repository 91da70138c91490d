// The geometric steps of the native VU1 programs: reading the map, fetching and skinning
// elements, transforming them, and clipping against the view.
#include "racer/qdx/rhm/rhm_vu1_steps.h"

#include "racer/qdx/rhm/rhm_vu1.h"

namespace rhmvu1 {

namespace {

// Turns the elements of a batch in VU1 memory into shaded vertices and cuts them to the view.
// ReadMap has to succeed first, because the other steps take addresses, element size and clip
// values from the Map it fills. Fetch yields a skinned element, MakeVertex runs it through the
// matrices and the program's shade and map stages, and PlaneDistance then decides for the outcodes
// and both cutters what is inside. Cutting works on positions not yet divided by w, after shading,
// so a new vertex gets its colour and texture coordinates by interpolation.
constexpr float kCentre = 2048.0f;  // the projection centre in GS coordinates
constexpr uint32_t kFirstBone = kRhmVu1Palette;
constexpr uint32_t kLastBone = kRhmVu1Palette + 3 * 31;

// The output area that follows an input area of `input` quadwords: a buffer half h splits into
// h - 5 x floor(h / 9) quadwords of input and the rest of output.
uint32_t OutputFor(uint32_t input) {
  // The first h that fits wins: input 202 gives h = 447, since 447 - 5 x 49 = 202, and 245
  // quadwords of output, although 452 fits too. Without a match the result is 0.
  for (uint32_t h = input; h < 1024; ++h) {
    if (h - 5 * (h / 9) == input) return h - input;
  }
  return 0;
}

// v (x, y, z) through the palette entry at `at` (rotation rows with the translation in their
// w), with `t` times the translation.
V4 Bone(const Map& m, uint32_t at, V4 v, float t) {
  // Each row's w is the translation of one component. Fetch passes t = 1 for positions and t = 0
  // for normals, which must not be moved.
  const V4 a = Load(m, at), b = Load(m, at + 1), c = Load(m, at + 2);
  return V4{v.x * a.x + v.y * b.x + v.z * c.x + t * a.w, v.x * a.y + v.y * b.y + v.z * c.y + t * b.w,
            v.x * a.z + v.y * b.z + v.z * c.z + t * c.w, 0.0f};
}

}  // namespace

V4 Unit3(V4 v) {
  const float len = std::sqrt(Dot3(v, v));
  // Written as a negated test so that a NaN length also gives the zero vector.
  if (!(len > 0.0f)) return V4{0, 0, 0, 0};
  return V4{v.x / len, v.y / len, v.z / len, 0.0f};
}

bool ReadMap(vu::Vu& u, Map* m) {
  // This has to be set before Load is used below. When false is returned, the kind, element size,
  // output and clip fields have not been filled in.
  m->u = &u;
  m->top = u.Top();
  const uint32_t* head = u.Words(m->top);
  m->count = head[0] & 0x7fff;
  m->type = head[1] & 7;
  m->input = u.Words(kRhmVu1InputSize)[0];
  switch (m->input) {
    case 202: m->kind = 0, m->elemQw = 4; break;
    case 197: m->kind = 4, m->elemQw = 5; break;
    case 221:  // kinds 5 and 6 share the buffers; 11 x tells their element size
      if (u.Words(kRhmVu1ElementSize)[0] == 3) {
        m->kind = 6, m->elemQw = 3;
      } else {
        m->kind = 5, m->elemQw = 2;
      }
      break;
    default: return false;
  }
  m->output = OutputFor(m->input);
  const uint32_t* depth = u.Words(kRhmVu1Depth);
  // Keeps bits 3 to 10; the primitive type in the low three bits comes from the header instead.
  m->flags = depth[2] & 0x7f8;
  m->depthScale = u.Floats(kRhmVu1Depth)[0];
  m->depthStart = u.Floats(kRhmVu1Depth)[1];
  m->clip = Load(*m, kRhmVu1Clip);
  return true;
}

V4 Load(const Map& m, uint32_t q) {
  const float* f = m.u->Floats(q);
  return V4{f[0], f[1], f[2], f[3]};
}

V4 MulMatrix(const Map& m, V4 v, uint32_t q) {
  const V4 r0 = Load(m, q), r1 = Load(m, q + 1), r2 = Load(m, q + 2), r3 = Load(m, q + 3);
  return V4{v.x * r0.x + v.y * r1.x + v.z * r2.x + v.w * r3.x,
            v.x * r0.y + v.y * r1.y + v.z * r2.y + v.w * r3.y,
            v.x * r0.z + v.y * r1.z + v.z * r2.z + v.w * r3.z,
            v.x * r0.w + v.y * r1.w + v.z * r2.w + v.w * r3.w};
}

V4 MulRotation(const Map& m, V4 v, uint32_t q) {
  // With w = 0 the fourth row, the translation, drops out.
  const V4 r = MulMatrix(m, V4{v.x, v.y, v.z, 0.0f}, q);
  return V4{r.x, r.y, r.z, 0.0f};
}

Element Fetch(const Map& m, uint32_t index) {
  // Two header quadwords come before the elements, so element 3 of kind 0 starts at top + 2 + 3 x
  // 4 = top + 14.
  const uint32_t e = m.top + 2 + index * m.elemQw;
  const V4 p = Load(m, e), n = Load(m, e + 1), st = Load(m, e + 2);
  Element out{V4{p.x, p.y, p.z, 1.0f}, V4{n.x, n.y, n.z, 0.0f}, Load(m, e + 3), st.x, st.y};
  if (m.kind != 4) return out;
  const uint32_t* bones = m.u->Words(e + 4);
  const float weights[4] = {p.w, n.w, st.z, st.w};
  V4 sp{0, 0, 0, 0}, sn{0, 0, 0, 0};
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    const uint32_t at = bones[k];
    const float w = weights[k];
    // A slot is skipped when its address is outside the palette or its weight is zero, infinite or
    // NaN; one such weight would spoil the whole sum.
    if (at < kFirstBone || at > kLastBone || !std::isfinite(w) || w == 0.0f) continue;
    // The sums are not divided by the total weight, so weights that do not add up to 1 scale the
    // vertex.
    sp = Add(sp, Scale(Bone(m, at, out.position, 1.0f), w));
    sn = Add(sn, Scale(Bone(m, at, out.normal, 0.0f), w));
    any = true;
  }
  if (any) {
    out.position = V4{sp.x, sp.y, sp.z, 1.0f};
    out.normal = V4{sn.x, sn.y, sn.z, 0.0f};
  }
  return out;
}

Vertex MakeVertex(const Map& m, const Program& p, const Element& e) {
  const V4 world = MulMatrix(m, e.position, kRhmVu1LocalWorld);
  Vertex v{};
  v.pos = MulMatrix(m, world, kRhmVu1WorldScreen);
  v.depth = p.viewDepth ? MulMatrix(m, world, kRhmVu1WorldView).z : v.pos.w;
  Surface s{world, V4{0, 0, 0, 0}, e.colour, e.s, e.t};
  if (p.normals == Normals::kNormalMatrix) s.normal = Unit3(MulRotation(m, e.normal, kRhmVu1Normal));
  if (p.normals == Normals::kLocalWorld) s.normal = Unit3(MulRotation(m, e.normal, kRhmVu1LocalWorld));
  v.colour = p.shade(m, s);
  p.map(m, s, &v.s, &v.t);
  return v;
}

Vertex Lerp(const Vertex& a, const Vertex& b, float k) {
  Vertex v;
  v.pos = Add(a.pos, Scale(Sub(b.pos, a.pos), k));
  v.depth = a.depth + (b.depth - a.depth) * k;
  v.colour = Add(a.colour, Scale(Sub(b.colour, a.colour), k));
  v.s = a.s + (b.s - a.s) * k;
  v.t = a.t + (b.t - a.t) * k;
  return v;
}

float PlaneDistance(const Map& m, uint32_t plane, const Vertex& v) {
  const float half = m.clip.w;
  // The offset from the centre is kept multiplied by w, which avoids a division and keeps the
  // distance linear along an edge. With half = 149.5 and clip x = 299 / 2368, the side planes lie
  // 149.5 x 2368 / 299 = 1184 pixels from the centre.
  const float dx = m.clip.x * (v.pos.x - kCentre * v.pos.w);
  const float dy = m.clip.y * (v.pos.y - kCentre * v.pos.w);
  switch (plane) {
    case kNear: return v.depth - (m.clip.z - half);
    case kFar: return m.clip.z + half - v.depth;
    case kLeft: return half * v.pos.w + dx;
    case kRight: return half * v.pos.w - dx;
    case kTop: return half * v.pos.w + dy;
    case kBottom: return half * v.pos.w - dy;
    default: return 0.0f;
  }
}

uint32_t Outcode(const Map& m, uint32_t planes, const Vertex& v) {
  uint32_t code = 0;
  for (uint32_t plane = 1; plane <= kBottom; plane <<= 1) {
    // A NaN distance fails the comparison and so counts as outside.
    if ((planes & plane) && !(PlaneDistance(m, plane, v) >= 0.0f)) code |= plane;
  }
  return code;
}

uint32_t CutPolygon(const Map& m, uint32_t planes, Vertex* poly, uint32_t n) {
  // Cutting a convex polygon at one plane adds at most one vertex, so a triangle cut at six planes
  // needs at most nine.
  Vertex next[3 + kPlanes];
  for (uint32_t plane = 1; plane <= kBottom && n > 0; plane <<= 1) {
    if (!(planes & plane)) continue;
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const Vertex& a = poly[i];
      const Vertex& b = poly[(i + 1) % n];
      const float da = PlaneDistance(m, plane, a), db = PlaneDistance(m, plane, b);
      const bool ina = da >= 0.0f, inb = db >= 0.0f;
      if (ina && k < 3 + kPlanes) next[k++] = a;
      // The signs differ here, so da - db is not zero. Distances 1 and -3 put the new vertex at 1
      // / 4 of the edge.
      if (ina != inb && k < 3 + kPlanes) next[k++] = Lerp(a, b, da / (da - db));
    }
    for (uint32_t i = 0; i < k; ++i) poly[i] = next[i];
    n = k;
  }
  return n;
}

bool CutLine(const Map& m, uint32_t planes, Vertex* a, Vertex* b) {
  float t0 = 0.0f, t1 = 1.0f;
  for (uint32_t plane = 1; plane <= kBottom; plane <<= 1) {
    if (!(planes & plane)) continue;
    const float da = PlaneDistance(m, plane, *a), db = PlaneDistance(m, plane, *b);
    if (!(da >= 0.0f) && !(db >= 0.0f)) return false;
    // Both ends stay unchanged during the loop; only the range t0 to t1 shrinks. Distances -1 and
    // 3 give t0 = -1 / -4 = 0.25.
    if (da < 0.0f) t0 = std::fmax(t0, da / (da - db));
    if (db < 0.0f) t1 = std::fmin(t1, da / (da - db));
  }
  // The segment passes a corner of the view: it leaves through one plane before it enters through
  // another.
  if (t0 > t1) return false;
  // Both results are measured on the uncut segment, so its ends are copied before *a is
  // overwritten.
  const Vertex from = *a, to = *b;
  *a = Lerp(from, to, t0);
  *b = Lerp(from, to, t1);
  return true;
}

}  // namespace rhmvu1

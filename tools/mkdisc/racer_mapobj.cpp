#include "tools/mkdisc/racer_mapobj.h"

#include <cmath>
#include <functional>
#include <map>

#include "racer/frontend/mCF_PackLoad.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"

namespace mkdisc {

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265f;

struct P {
  float x, y, z;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P operator*(P a, float s) { return {a.x * s, a.y * s, a.z * s}; }

mw::V4 Colour(float r, float g, float b, float a = 128) { return {r, g, b, a}; }

// Flat-shaded triangles in vertex colours; y is down, so up is (0, -1, 0). Faces are written
// with normals turned away from the solid's centre `inside` of each call.
class Solid {
 public:
  void Tri(P a, P b, P c, mw::V4 colour, P outward) {
    const P u = b - a, v = c - a;
    P n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (n.x * outward.x + n.y * outward.y + n.z * outward.z < 0) l = -l;
    if (l != 0) n = {n.x / l, n.y / l, n.z / l};
    for (const P& p : {a, b, c}) {
      mw::Vertex x;
      x.position = {p.x, p.y, p.z, 1};
      x.normal = {n.x, n.y, n.z, 0};
      x.colour = colour;
      vertices.push_back(x);
    }
  }
  void Quad(P a, P b, P c, P d, mw::V4 colour, P outward) {
    Tri(a, b, c, colour, outward);
    Tri(a, c, d, colour, outward);
  }
  // An axis-aligned box from two opposite corners.
  void Box(P lo, P hi, mw::V4 colour) {
    const P c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                    {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Quad(c[0], c[1], c[2], c[3], colour, {0, 0, -1});
    Quad(c[5], c[4], c[7], c[6], colour, {0, 0, 1});
    Quad(c[4], c[0], c[3], c[7], colour, {-1, 0, 0});
    Quad(c[1], c[5], c[6], c[2], colour, {1, 0, 0});
    Quad(c[4], c[5], c[1], c[0], colour, {0, -1, 0});
    Quad(c[3], c[2], c[6], c[7], colour, {0, 1, 0});
  }
  // A frustum around the vertical through `base`, `height` upward, radius r0 at the base and r1
  // at the top (0: a cone), with its caps.
  void Frustum(P base, float r0, float r1, float height, int sides, mw::V4 colour) {
    const P top = base + P{0, -height, 0};
    for (int i = 0; i < sides; ++i) {
      const float a0 = 2 * kPi * float(i) / float(sides), a1 = 2 * kPi * float(i + 1) / float(sides);
      const P d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
      const P b0 = base + d0 * r0, b1 = base + d1 * r0, t0 = top + d0 * r1, t1 = top + d1 * r1;
      Quad(b0, b1, t1, t0, colour, d0 + d1);
      Tri(base, b1, b0, colour, {0, 1, 0});
      if (r1 > 0) Tri(top, t0, t1, colour, {0, -1, 0});
    }
  }
  // A ring of `sides` boxes around the z axis through `hub` (a wheel that turns about z).
  void Spokes(P hub, float radius, int sides, float half, mw::V4 rim, mw::V4 spoke) {
    for (int i = 0; i < sides; ++i) {
      const float a = 2 * kPi * float(i) / float(sides);
      const P at = hub + P{radius * std::cos(a), radius * std::sin(a), 0};
      Box(at - P{half, half, half}, at + P{half, half, half}, rim);
      const P n{-std::sin(a) * 0.15f, std::cos(a) * 0.15f, 0};
      Quad(hub - n, hub + n, at + n, at - n, spoke, {0, 0, -1});
      Quad(hub + n, hub - n, at - n, at + n, spoke, {0, 0, 1});
    }
  }
  // A sphere of `rings` bands and `sides` segments.
  void Sphere(P centre, float radius, int rings, int sides, mw::V4 colour) {
    auto at = [&](int ring, int side) {
      const float v = kPi * float(ring) / float(rings), u = 2 * kPi * float(side) / float(sides);
      return centre + P{std::sin(v) * std::cos(u), -std::cos(v), std::sin(v) * std::sin(u)} * radius;
    };
    for (int r = 0; r < rings; ++r) {
      for (int s = 0; s < sides; ++s) {
        const P a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
        Quad(a, b, c, d, colour, a + c - centre * 2);
      }
    }
  }
  std::vector<mw::Vertex> vertices;
};

Bytes Plain(const Solid& s) { return mw::Write(mw::Triangles(s.vertices)); }

// A model whose every vertex follows node 1 under node 0, turned by one Euler rotation a key
// (`frames` apart), as the swaying and walking objects are played.
Bytes Animated(const Solid& s, const std::vector<mw::V4>& rotations, uint32_t frames) {
  mw::Model m = mw::Triangles(s.vertices);
  m.skin = true;
  for (uint32_t v = 0; v < s.vertices.size(); ++v) {
    mw::Weight w;
    w.vertex = v;
    w.bones = {1, 1, 1, 1};
    m.weights.push_back(w);
  }
  const mw::M4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m.baseMatrices = {identity, identity};
  m.hierarchy = true;
  m.nodes.resize(2);
  m.nodes[1].parent = 0;
  m.nodes[1].shape = 0;
  m.anime = true;
  mw::Track track;
  track.node = 1;
  for (size_t k = 0; k < rotations.size(); ++k) {
    mw::Key key;
    key.time = uint32_t(k) * frames;
    key.value.rotation = rotations[k];
    track.keys.push_back(key);
  }
  m.tracks.push_back(track);
  return mw::Write(m);
}

// ---- Loose props: centred on their origin, about 2.2 tall --------------------------------------

Bytes Cone() {  // yz00: a traffic cone
  Solid s;
  s.Box({-0.7f, 1.0f, -0.7f}, {0.7f, 1.08f, 0.7f}, Colour(30, 30, 30));
  s.Frustum({0, 1.0f, 0}, 0.55f, 0.08f, 2.1f, 8, Colour(128, 50, 10));
  s.Frustum({0, 0.1f, 0}, 0.36f, 0.3f, 0.35f, 8, Colour(128, 128, 128));
  return Plain(s);
}

Bytes Drum() {  // yz01: an oil drum, blue with a yellow band
  Solid s;
  s.Frustum({0, 1.08f, 0}, 0.6f, 0.6f, 2.16f, 10, Colour(20, 50, 120));
  s.Frustum({0, 0.2f, 0}, 0.62f, 0.62f, 0.4f, 10, Colour(128, 110, 10));
  return Plain(s);
}

Bytes Crate() {  // yz02: a wooden crate with dark edges
  Solid s;
  s.Box({-0.9f, -1.08f, -0.9f}, {0.9f, 1.08f, 0.9f}, Colour(110, 70, 30));
  s.Box({-0.95f, -0.1f, -0.95f}, {0.95f, 0.1f, 0.95f}, Colour(50, 30, 10));
  return Plain(s);
}

Bytes Coconut() {  // ya_mi
  Solid s;
  s.Sphere({0, 0, 0}, 0.4f, 4, 6, Colour(70, 45, 20));
  return Plain(s);
}

// ---- Palms ------------------------------------------------------------------------------------

void Palm(Solid* s, bool far) {
  s->Frustum({0, 0, 0}, 0.5f, 0.3f, 9.6f, far ? 4 : 6, Colour(90, 60, 30));
  const P crown{0, -9.6f, 0};
  if (far) {
    s->Box(crown - P{2.5f, 0.6f, 2.5f}, crown + P{2.5f, 0.3f, 2.5f}, Colour(20, 100, 20));
    return;
  }
  for (int i = 0; i < 6; ++i) {
    const float a = 2 * kPi * float(i) / 6;
    const P d{std::cos(a), 0, std::sin(a)}, n{-std::sin(a), 0, std::cos(a)};
    const P tip = crown + d * 4.5f + P{0, 1.5f, 0};
    s->Quad(crown - n * 0.6f, crown + n * 0.6f, tip + n * 0.2f, tip - n * 0.2f, Colour(30, 110, 30), {0, -1, 0});
  }
  for (int i = 0; i < 3; ++i) {
    const float a = 2 * kPi * float(i) / 3 + 0.5f;
    s->Sphere(crown + P{0.6f * std::cos(a), 0.6f, 0.6f * std::sin(a)}, 0.4f, 3, 5, Colour(70, 45, 20));
  }
}

Bytes PalmModel() {  // yashi: sways over keys 0..7
  Solid s;
  Palm(&s, false);
  std::vector<mw::V4> keys;
  for (int k = 0; k < 8; ++k) keys.push_back({0, 0, 0.04f * std::sin(2 * kPi * float(k) / 7), 0});
  return Animated(s, keys, 6);
}

Bytes FarPalm() {  // yashi_s
  Solid s;
  Palm(&s, true);
  return Plain(s);
}

// ---- Fixtures ---------------------------------------------------------------------------------

Bytes Gate() {  // gate00: a post at the pivot and a striped bar along -x, 16 long
  Solid s;
  s.Box({-0.4f, -1.6f, -0.4f}, {0.4f, 0.0f, 0.4f}, Colour(90, 90, 90));
  for (int i = 0; i < 8; ++i) {
    const float x0 = -0.3f - 2.0f * float(i), x1 = x0 - 2.0f;
    s.Box({x1, -1.45f, -0.2f}, {x0, -1.05f, 0.2f}, i % 2 ? Colour(128, 128, 128) : Colour(128, 10, 10));
  }
  return Plain(s);
}

Bytes Sign() {  // ys_s: a board on two legs; it falls about z
  Solid s;
  s.Box({-1.6f, -2.0f, -0.1f}, {-1.4f, 0, 0.1f}, Colour(60, 60, 60));
  s.Box({1.4f, -2.0f, -0.1f}, {1.6f, 0, 0.1f}, Colour(60, 60, 60));
  s.Box({-2.0f, -4.0f, -0.15f}, {2.0f, -2.0f, 0.15f}, Colour(128, 120, 10));
  s.Box({-1.6f, -3.3f, -0.2f}, {1.6f, -2.7f, 0.2f}, Colour(20, 20, 20));
  return Plain(s);
}

Bytes Swing() {  // sya: a hammer on an arm hanging 4.5 below its pivot; it swings about x
  Solid s;
  s.Box({-0.3f, -0.3f, -0.3f}, {0.3f, 4.0f, 0.3f}, Colour(100, 100, 110));
  s.Box({-1.5f, 3.6f, -1.0f}, {1.5f, 4.8f, 1.0f}, Colour(120, 40, 100));
  return Plain(s);
}

Bytes FerrisWheel() {  // kan: 12 cars on a wheel of radius 10 around its hub
  Solid s;
  s.Spokes({0, 0, 0}, 10, 12, 0.9f, Colour(40, 90, 128), Colour(110, 110, 110));
  s.Box({-0.8f, -0.8f, -0.8f}, {0.8f, 0.8f, 0.8f}, Colour(128, 128, 30));
  return Plain(s);
}

Bytes Carousel() {  // guru_u: a turning star of arms above the rocking base
  Solid s;
  s.Spokes({0, 0, 0}, 5, 6, 0.7f, Colour(128, 80, 10), Colour(90, 90, 90));
  return Plain(s);
}

Bytes CarouselBase() {  // guru_d: the rocking tower under the star
  Solid s;
  s.Box({-1.2f, -6.0f, -1.2f}, {1.2f, 2.0f, 1.2f}, Colour(100, 20, 20));
  s.Box({-3.0f, 1.5f, -3.0f}, {3.0f, 2.0f, 3.0f}, Colour(60, 60, 60));
  return Plain(s);
}

Bytes Ship() {  // hune: a boat hanging 6 below its pivot on two arms; it swings about z
  Solid s;
  s.Box({-0.2f, 0, -2.2f}, {0.2f, 6, -1.8f}, Colour(90, 90, 90));
  s.Box({-0.2f, 0, 1.8f}, {0.2f, 6, 2.2f}, Colour(90, 90, 90));
  s.Box({-1.5f, 5.5f, -5.0f}, {1.5f, 7.0f, 5.0f}, Colour(110, 60, 20));
  s.Box({-0.15f, 2.5f, -0.15f}, {0.15f, 5.5f, 0.15f}, Colour(128, 128, 128));
  return Plain(s);
}

Bytes Windmill() {  // hu00: four translucent blades around the hub, turning about z
  Solid s;
  for (int i = 0; i < 4; ++i) {
    const float a = kPi * float(i) / 2;
    const P d{std::cos(a), std::sin(a), 0}, n{-std::sin(a), std::cos(a), 0};
    s.Quad(d * 1.0f - n * 0.3f, d * 1.0f + n * 0.3f, d * 8.0f + n * 1.2f, d * 8.0f - n * 1.2f,
           Colour(128, 128, 128), {0, 0, -1});
  }
  s.Box({-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}, Colour(60, 40, 20));
  return Plain(s);
}

// ---- Animals ----------------------------------------------------------------------------------

void CowBody(Solid* s, bool far) {
  const mw::V4 white = Colour(128, 128, 120), black = Colour(15, 15, 15);
  s->Box({-0.6f, -1.6f, -1.1f}, {0.6f, -0.8f, 1.1f}, white);
  s->Box({-0.35f, -1.9f, -1.6f}, {0.35f, -1.3f, -1.0f}, far ? white : black);
  if (far) return;
  s->Box({-0.61f, -1.5f, -0.3f}, {0.61f, -1.0f, 0.4f}, black);
  for (float x : {-0.4f, 0.4f})
    for (float z : {-0.8f, 0.8f}) s->Box({x - 0.12f, -0.8f, z - 0.12f}, {x + 0.12f, 0, z + 0.12f}, black);
}

Bytes CowModel() {  // cow: nods and steps over keys 0..2
  Solid s;
  CowBody(&s, false);
  return Animated(s, {{0, 0, 0, 0}, {0.06f, 0, 0, 0}, {0, 0, 0, 0}}, 8);
}

Bytes FarCow() {  // cow_s
  Solid s;
  CowBody(&s, true);
  return Plain(s);
}

// A bird: body, head and beak; its wings folded, half raised or fully raised.
Bytes Bird(mw::V4 colour, float wing) {
  Solid s;
  s.Box({-0.2f, -0.9f, -0.45f}, {0.2f, -0.5f, 0.35f}, colour);
  s.Box({-0.12f, -1.15f, -0.65f}, {0.12f, -0.85f, -0.4f}, colour);
  s.Box({-0.04f, -1.05f, -0.85f}, {0.04f, -0.97f, -0.65f}, Colour(128, 100, 10));
  s.Box({-0.03f, -0.5f, -0.03f}, {0.03f, 0, 0.03f}, Colour(128, 100, 10));
  for (float side : {-1.0f, 1.0f}) {
    const P root{0.2f * side, -0.75f, 0};
    const P tip = root + P{0.8f * side * std::cos(wing), -0.8f * std::sin(wing), 0};
    s.Quad(root + P{0, 0, -0.3f}, root + P{0, 0, 0.3f}, tip + P{0, 0, 0.2f}, tip + P{0, 0, -0.2f}, colour,
           {0, -1, 0});
  }
  return Plain(s);
}

// A yacht: hull, mast and a sail of the given colour, `length` long.
Bytes Yacht(float length, mw::V4 sail) {
  Solid s;
  s.Box({-1.0f, -0.6f, -length / 2}, {1.0f, 0.4f, length / 2}, Colour(128, 128, 128));
  s.Box({-0.1f, -length * 1.2f, -0.1f}, {0.1f, -0.6f, 0.1f}, Colour(90, 70, 40));
  s.Quad({0, -length * 1.15f, 0}, {0, -0.9f, 0}, {0, -0.9f, length * 0.45f}, {0, -1.0f, length * 0.4f}, sail,
         {1, 0, 0});
  return Plain(s);
}

using Maker = std::function<Bytes()>;
const std::map<std::string, Maker>& Makers() {
  static const std::map<std::string, Maker> makers = {
      {"yz00.bin", Cone},
      {"yz01.bin", Drum},
      {"yz02.bin", Crate},
      {"ya_mi.bin", Coconut},
      {"yashi.bin", PalmModel},
      {"yashi_s.bin", FarPalm},
      {"gate00.bin", Gate},
      {"ys_s.bin", Sign},
      {"sya.bin", Swing},
      {"kan.bin", FerrisWheel},
      {"guru_u.bin", Carousel},
      {"guru_d.bin", CarouselBase},
      {"hune.bin", Ship},
      {"hu00.bin", Windmill},
      {"cow.bin", CowModel},
      {"cow_s.bin", FarCow},
      {"tori00a.bin", [] { return Bird(Colour(128, 128, 128), 0.2f); }},
      {"tori00b.bin", [] { return Bird(Colour(128, 128, 128), -0.2f); }},
      {"tori01a.bin", [] { return Bird(Colour(100, 100, 110), 1.0f); }},
      {"tori01b.bin", [] { return Bird(Colour(100, 100, 110), -0.6f); }},
      {"yot00.bin", [] { return Yacht(6, Colour(128, 128, 128)); }},
      {"yot01.bin", [] { return Yacht(7, Colour(128, 30, 30)); }},
      {"yot02.bin", [] { return Yacht(5, Colour(30, 60, 128)); }},
      {"yot03.bin", [] { return Yacht(8, Colour(128, 110, 20)); }},
  };
  return makers;
}

}  // namespace

std::vector<std::string> RacerMapObjNames() {
  std::vector<std::string> names;
  for (int32_t course = 0; course < kCourseCount; ++course) {
    for (const char* const* n = kMapObjModels[course]; *n != nullptr; ++n) {
      bool known = false;
      for (const std::string& m : names) known = known || m == *n;
      if (!known) names.push_back(*n);
    }
  }
  return names;
}

std::vector<uint8_t> RacerMapObjModel(const std::string& name) {
  const auto it = Makers().find(name);
  return it != Makers().end() ? it->second() : Bytes{};
}

std::vector<uint8_t> RacerMapObjPack() {
  std::vector<qdx::PacEntry> pack;
  for (const std::string& name : RacerMapObjNames()) pack.push_back({name, RacerMapObjModel(name)});
  return qdx::MakePacFile(pack);
}

void AddRacerMapObj(DiscTree* tree) {
  tree->Add(DiscPathOf(kPackMapObj), RacerMapObjPack());
}

}  // namespace mkdisc

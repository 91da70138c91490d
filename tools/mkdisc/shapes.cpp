/*
 * Builds triangle meshes from simple solids and turns them into objects for the model writer. The
 * solids all end in Mesh::Triangle, which computes the normal, bakes the light into the colour and
 * appends three unshared vertices. Object then cuts the vertex list into blocks and Bytes
 * serialises the result. Since nothing else appends vertices, their number stays a multiple of
 * three, which the cutting relies on.
 */
#include "tools/mkdisc/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gs/regs.h"
#include "shooter/tav/nltext.h"

namespace mkdisc {
namespace {

constexpr size_t kTrianglesPerBlock = 12;
// Alpha-blended triangles.
constexpr uint32_t kPrimBlended =
    uint32_t(gs::MakePrim(gs::kTriangle, false, false, false, true, false, false, false));
constexpr uint32_t kBlockUnlit = 1;

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Unit(Vec3 v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A triangle without area has a zero cross product. It gets a normal towards the viewer here
  // instead of a division by zero.
  return n > 0 ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, -1};
}

// GS colours: 0x80 is full intensity. Shade 0.45 .. 1.0 by the facing towards the light.
uint8_t Shade(uint8_t c, float light) {
  // A channel of 128 gives 57 at light 0 (57.6 cut off) and 128 at light 1, so a facet edge-on to
  // the light keeps some colour.
  const float v = float(c) * (0.45f + 0.55f * std::max(0.0f, light));
  return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// Places a point given along the axis and across it: for axis 1, along becomes y while u and v
// become x and z. Values other than 0 and 1 mean z.
Vec3 Axis(int axis, float along, float u, float v) {
  switch (axis) {
    case 0: return {along, u, v};
    case 1: return {u, along, v};
    default: return {u, v, along};
  }
}

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

void Mesh::Triangle(Vec3 a, Vec3 b, Vec3 c, Rgb colour) {
  const Vec3 n = Unit(Cross(Sub(b, a), Sub(c, a)));
  // Light from the upper left, in front of the play plane (the viewer looks along +z).
  const Vec3 light = Unit({-0.4f, 0.7f, -0.6f});
  // Faces of either winding are lit alike: the shading only tells the facets apart.
  const float l = std::fabs(n.x * light.x + n.y * light.y + n.z * light.z);
  const Rgb s{Shade(colour.r, l), Shade(colour.g, l), Shade(colour.b, l)};
  for (const Vec3& p : {a, b, c})
    vertices_.push_back({p.x, p.y, p.z, n.x, n.y, n.z, s.r, s.g, s.b, alpha_, 0, 0});
}

// Splits along the diagonal from a to c, so the corners must be given in order around the edge.
// Each half gets its own normal, and a quad that is not flat shows two shades.
void Mesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgb colour) {
  Triangle(a, b, c, colour);
  Triangle(a, c, d, colour);
}

void Mesh::Box(Vec3 o, Vec3 h, Rgb colour) {
  // Picks a corner by its signs: p(-1, 1, -1) is the left, top, front one, as smaller z is nearer
  // the viewer.
  auto p = [&](int sx, int sy, int sz) {
    return Vec3{o.x + float(sx) * h.x, o.y + float(sy) * h.y, o.z + float(sz) * h.z};
  };
  Quad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), colour);  // front
  Quad(p(1, -1, 1), p(-1, -1, 1), p(-1, 1, 1), p(1, 1, 1), colour);      // back
  Quad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), colour);      // top
  Quad(p(-1, -1, 1), p(1, -1, 1), p(1, -1, -1), p(-1, -1, -1), colour);  // bottom
  Quad(p(-1, -1, 1), p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), colour);  // left
  Quad(p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1), colour);      // right
}

void Mesh::Cylinder(Vec3 centre, int axis, float radius, float half_length, int sides, Rgb colour) {
  // Each side adds four triangles, two for the wall and one for each cap, so 8 sides give 32
  // triangles.
  for (int s = 0; s < sides; ++s) {
    const float a0 = 2 * std::numbers::pi_v<float> * float(s) / float(sides);
    const float a1 = 2 * std::numbers::pi_v<float> * float(s + 1) / float(sides);
    const float u0 = radius * std::cos(a0), v0 = radius * std::sin(a0);
    const float u1 = radius * std::cos(a1), v1 = radius * std::sin(a1);
    const Vec3 f0 = Add(centre, Axis(axis, -half_length, u0, v0));
    const Vec3 f1 = Add(centre, Axis(axis, -half_length, u1, v1));
    const Vec3 b0 = Add(centre, Axis(axis, half_length, u0, v0));
    const Vec3 b1 = Add(centre, Axis(axis, half_length, u1, v1));
    Quad(f0, f1, b1, b0, colour);
    Triangle(Add(centre, Axis(axis, -half_length, 0, 0)), f1, f0, colour);
    Triangle(Add(centre, Axis(axis, half_length, 0, 0)), b0, b1, colour);
  }
}

void Mesh::Sphere(Vec3 c, Vec3 scale, int rings, int sides, Rgb colour) {
  auto p = [&](int ring, int side) {
    const float t = std::numbers::pi_v<float> * float(ring) / float(rings);
    const float a = 2 * std::numbers::pi_v<float> * float(side) / float(sides);
    return Vec3{c.x + scale.x * std::sin(t) * std::cos(a), c.y + scale.y * std::cos(t),
                c.z + scale.z * std::sin(t) * std::sin(a)};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      // At a pole one ring shrinks to a point and one of the two triangles would have no area, so
      // it is left out. With 4 rings and 6 sides this gives 36 triangles instead of 48.
      if (r > 0) Triangle(p(r, s), p(r, s + 1), p(r + 1, s + 1), colour);
      if (r + 1 < rings) Triangle(p(r, s), p(r + 1, s + 1), p(r + 1, s), colour);
    }
}

void Mesh::Letter(char c, Vec3 centre, float cell, float depth, Rgb colour) {
  // The mask keeps the index within 0 to 127, so a character code above that draws the glyph 128
  // below it.
  const auto& bits = kTavSysFontBits[uint8_t(c) & 0x7f];
  for (int row = 0; row < 8; ++row) {
    int col = 0;
    while (col < 8) {
      if (!(bits[row] & (0x80 >> col))) {
        ++col;
        continue;
      }
      // A run of set pixels becomes one bar, without inner faces between its cells. Row bits 0x70
      // start at column 1 and end before column 4, a bar from -2.5 to 0.5 cells around the centre.
      int end = col;
      while (end < 8 && (bits[row] & (0x80 >> end))) ++end;
      // The font's glyphs fill columns 1-5 and rows 0-6: their middle is at 3.5, 3.5.
      const float x0 = centre.x + (float(col) - 3.5f) * cell, x1 = centre.x + (float(end) - 3.5f) * cell;
      // Rows count downwards while y grows upwards, so row 0 spans 3.5 down to 2.5 cells above the
      // centre.
      const float y1 = centre.y + (3.5f - float(row)) * cell, y0 = y1 - cell;
      Box({(x0 + x1) / 2, (y0 + y1) / 2, centre.z}, {(x1 - x0) / 2, cell / 2, depth / 2}, colour);
      col = end;
    }
  }
}

tavw::Object Mesh::Object() const {
  tavw::Object o;
  float radius = 0;
  for (const tavw::Vertex& v : vertices_)
    radius = std::max(radius, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
  // The radius is measured from the model's origin, not from the middle of its vertices, and is at
  // least 1 even for an empty mesh.
  o.radius = std::max(radius, 1.0f);
  tavw::Material m;
  // Steps by 36 vertices, so no triangle is split between blocks. 13 triangles give a block of 36
  // vertices and one of 3, and an empty mesh gives a material without blocks.
  for (size_t at = 0; at < vertices_.size(); at += 3 * kTrianglesPerBlock) {
    tavw::Block b;
    b.prim = kPrimBlended;
    b.flags = kBlockUnlit;
    const size_t end = std::min(vertices_.size(), at + 3 * kTrianglesPerBlock);
    b.vertices.assign(vertices_.begin() + long(at), vertices_.begin() + long(end));
    m.blocks.push_back(std::move(b));
  }
  o.materials.push_back(std::move(m));
  return o;
}

std::vector<uint8_t> Mesh::Bytes() const { return tavw::WriteObject(Object()); }

}  // namespace mkdisc

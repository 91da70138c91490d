// Placeholder models for the sample disc: untextured, flat-shaded triangle meshes built from a
// few solids (boxes, wedges, cylinders, spheres, letters of the built-in 8 x 8 font), so that a
// ship reads as a ship and a coin as a coin. Shading is baked into the vertex colours (a light
// from the upper left front), and the models are drawn unlit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/tav/tav_writer.h"

namespace mkdisc {

struct Vec3 {
  float x, y, z;
};

struct Rgb {
  uint8_t r, g, b;
};

class Mesh {
 public:
  // Alpha of every vertex (0x80 opaque).
  explicit Mesh(uint8_t alpha = 0x80) : alpha_(alpha) {}

  // One triangle, counter-clockwise seen from its front; its colour is shaded by its facing.
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Rgb colour);
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgb colour);
  // An axis-aligned box from its centre and half sizes.
  void Box(Vec3 centre, Vec3 half, Rgb colour);
  // A cylinder around an axis parallel to x (axis 0), y (1) or z (2), with its two caps.
  void Cylinder(Vec3 centre, int axis, float radius, float half_length, int sides, Rgb colour);
  // A sphere of `rings` bands and `sides` segments (poles on y), squashed by `scale`.
  void Sphere(Vec3 centre, Vec3 scale, int rings, int sides, Rgb colour);
  // A character of the built-in 8 x 8 font as bars `depth` thick, `cell` units a pixel, centred
  // on `centre`, facing -z (the viewer).
  void Letter(char c, Vec3 centre, float cell, float depth, Rgb colour);

  // The object, in blocks of at most twelve triangles; the radius covers every vertex.
  tavw::Object Object() const;
  std::vector<uint8_t> Bytes() const;

 private:
  uint8_t alpha_;
  std::vector<tavw::Vertex> vertices_;
};

}  // namespace mkdisc

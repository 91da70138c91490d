// Writer of the racer's model data (the layout is described in racer/race/model_data.h), for
// test fixtures and the sample disc.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::model {

using V4 = std::array<float, 4>;
using M4 = std::array<float, 16>;  // rows

struct Vertex {
  V4 position{0, 0, 0, 1};
  V4 normal{0, 0, -1, 0};
  V4 uv{0, 0, 1, 0};
  V4 colour{128, 128, 128, 128};
};
struct Geometry {
  uint32_t type = 3;  // GS primitive type in the low 3 bits (3 triangles)
  std::vector<Vertex> vertices;
};
struct Material {
  uint32_t texture = 0;  // entry of the texture table
  std::vector<Geometry> geometries;
};
struct Shape {
  std::vector<Material> materials;
};
struct Weight {
  uint32_t shape = 0, material = 0, geometry = 0, vertex = 0;
  V4 weights{1, 0, 0, 0};
  std::array<int32_t, 4> bones{0, 0, 0, 0};
};
struct Transform {
  V4 scale{1, 1, 1, 0};
  V4 rotation{0, 0, 0, 0};
  V4 translation{0, 0, 0, 0};
};
struct Node {
  int32_t parent = -1;
  int32_t shape = -1;
  uint32_t flags = 0;  // rotation order in the low 3 bits
  Transform transform;
  M4 second{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct Key {
  uint32_t time = 0;
  Transform value;
};
struct Track {
  int32_t node = 0;
  std::vector<Key> keys;
};

struct Model {
  std::vector<Shape> shapes;
  bool tim2 = false;  // a "Tim2" block with the texture table
  std::vector<std::string> textures;
  bool skin = false;  // a "Skin" block
  std::vector<Weight> weights;
  std::vector<M4> baseMatrices;
  std::vector<int32_t> boneNodes;  // written when not empty
  bool hierarchy = false;  // a "Hrchy" block
  std::vector<Node> nodes;
  bool anime = false;  // an "Anime" block
  std::vector<Track> tracks;
  // Items left out (by type identifier) and blocks left out (by name), for damaged files.
  std::vector<uint64_t> omitItems;
  std::vector<std::string> omitBlocks;
};

std::vector<uint8_t> Write(const Model& model);

// A one-shape, one-material model of one triangle list with the given vertices and texture.
Model Triangles(const std::vector<Vertex>& vertices, const std::string& texture = "");

// Appends the twelve triangles of an axis-aligned box from corner `lo` to corner `hi` (x, y, z),
// each face with its outward normal, every vertex in `colour`.
void AddBox(std::vector<Vertex>* out, const V4& lo, const V4& hi, const V4& colour);

// Makes the model move on one node: a root node 0 at `root`, node 1 under it drawing shape 0
// with every vertex of that shape bound to it, and node 1 played through `keys`.
void SwingOnNode(Model& model, const V4& root, const std::vector<Key>& keys);

}  // namespace tools::model

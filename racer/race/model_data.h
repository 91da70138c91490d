// The racer's model data (DaV model files): the byte layout that model files in packs and on the
// disc hold, and its reader. The writer in tools/model produces the same layout.
//
// All values little-endian; every offset is counted in bytes and must keep its record inside the
// range that holds it. The reader never writes the data, so one piece of data can be read again.
//
// File:
//   header      16 bytes: magic "DaVM", u32 version (1), u32 block count, u32 file size
//               (bytes, at most the size the reader is given)
//   directory   block count x 16 bytes: {name in 8 bytes (NUL-padded), u32 offset from the
//               file start, u32 size}
// Block ("Shape", "Tim2", "Skin", "Hrchy", "Anime"):
//   u32 item count, 12 bytes unused, then item count x 16 bytes: {u64 type identifier, u32
//   offset from the block start, u32 size}
// Item: a table of records, except the shape item:
//   u32 record count, u32 record bytes (at least the size given below; larger records are read
//   by their leading bytes), 8 bytes unused, then the records
//
// Items by block and type identifier:
//   Shape 0x0100000100030101  shapes, materials and geometries (required):
//       u32 shape count, u32 material count, u32 geometry count, 4 bytes unused, then
//       shape records {u32 first material, u32 material count},
//       material records {u32 texture number, u32 first geometry, u32 geometry count, u32 0},
//       geometry records {u32 type word (low 3 bits: GS primitive type), u32 vertex count,
//                         u32 offset of its vertex arrays from the item start, u32 0};
//       a geometry's vertex arrays are four parallel arrays of vertex count x 4 f32: positions,
//       normals, texture coordinates and colours (r, g, b, a with 128.0 full).
//   Tim2  0x0100000100090101  texture file table (required): records of 32 bytes, a file name
//       NUL-padded (a name filling all 32 bytes is cut to 31).
//   Skin  0x01000004000d0101  vertex weights (required): records of 48 bytes {u32 shape, u32
//       material (within the shape), u32 geometry (within the material), u32 vertex, f32
//       weights[4], s32 bones[4]}.
//   Skin  0x01000002000d0101  bone base matrices: records of 64 bytes, a 4 x 4 f32 matrix.
//   Skin  0x01000001000d0101  bone nodes: records of 4 bytes, s32 node that bone b is bound
//       to (b = record number); without it bone b is bound to node b.
//   Skin  0x01000003000d0101  further skin data, kept with the parse and not interpreted.
//   Hrchy 0x0100000100040101  nodes (required): records of 16 bytes {s32 parent (-1 root, else a
//       node before this one), s32 shape drawn (-1 none, else 0..126), u32 flags (low 3 bits:
//       rotation order, below), u32 0}.
//   Hrchy 0x0100000200040101  node transforms (required, one per node): records of 112 bytes
//       {f32 scale[4], f32 rotation[4] (radians about x, y, z), f32 translation[4], f32 second
//       matrix[16]}.
//   Anime 0x0100000100050101  animation entries: records of 16 bytes {s32 node, u32 key count,
//       u32 first key, u32 0}.
//   Anime 0x0100000200050101  key frames: records of 16 bytes {u32 time, u32 value, 8 bytes 0}.
//   Anime 0x0100000300050101  key values: records of 48 bytes {f32 scale[4], f32 rotation[4],
//       f32 translation[4]}; the rotation order is the node's.
//
// A transform (scale s, rotation r, translation t) gives the row-vector matrix
//   S x R x T: scale first, then the three rotations in the node's order, then the translation,
// with each angle first brought into -pi..pi. Rotation orders (the axis turned first first):
//   0 x y z, 1 x z y, 2 y x z, 3 y z x, 4 z x y, 5 z y x; 6 and 7 are read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "racer/qdx/math/math.h"

namespace davmodel {

constexpr char kMagic[4] = {'D', 'a', 'V', 'M'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kDirEntryBytes = 16;
constexpr uint32_t kBlockNameBytes = 8;
constexpr uint32_t kBlockHeadBytes = 16;
constexpr uint32_t kItemEntryBytes = 16;
constexpr uint32_t kTableHeadBytes = 16;
constexpr uint32_t kShapeHeadBytes = 16;

constexpr uint64_t kShapeItem = 0x0100000100030101ull;
constexpr uint64_t kTim2Item = 0x0100000100090101ull;
constexpr uint64_t kSkinWeights = 0x01000004000d0101ull;
constexpr uint64_t kSkinBaseMatrices = 0x01000002000d0101ull;
constexpr uint64_t kSkinBoneNodes = 0x01000001000d0101ull;
constexpr uint64_t kSkinExtra = 0x01000003000d0101ull;
constexpr uint64_t kHrchyNodes = 0x0100000100040101ull;
constexpr uint64_t kHrchyTransforms = 0x0100000200040101ull;
constexpr uint64_t kAnimeEntries = 0x0100000100050101ull;
constexpr uint64_t kAnimeKeys = 0x0100000200050101ull;
constexpr uint64_t kAnimeValues = 0x0100000300050101ull;

// Record sizes.
constexpr uint32_t kShapeRecord = 8;
constexpr uint32_t kMaterialRecord = 16;
constexpr uint32_t kGeometryRecord = 16;
constexpr uint32_t kTextureName = 32;
constexpr uint32_t kWeightRecord = 48;
constexpr uint32_t kMatrixRecord = 64;
constexpr uint32_t kBoneNodeRecord = 4;
constexpr uint32_t kNodeRecord = 16;
constexpr uint32_t kTransformRecord = 112;
constexpr uint32_t kEntryRecord = 16;
constexpr uint32_t kKeyRecord = 16;
constexpr uint32_t kValueRecord = 48;

constexpr int32_t kMaxNodeShape = 126;

// A checked range of bytes.
struct Span {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// A table item: its records.
struct Table {
  const uint8_t* records = nullptr;
  uint32_t count = 0;
  uint32_t stride = 0;
  const uint8_t* Record(uint32_t i) const { return records + size_t(i) * stride; }
};

struct Geometry {
  uint32_t type = 0;
  uint32_t vertexCount = 0;
  const uint8_t* arrays = nullptr;  // positions, normals, texture coordinates, colours
};
struct Material {
  uint32_t texture = 0;
  uint32_t firstGeometry = 0;
  uint32_t geometryCount = 0;
};
struct Shape {
  uint32_t firstMaterial = 0;
  uint32_t materialCount = 0;
};

struct Transform {
  Vec4 scale, rotation, translation;
};

// What a parse found. Spans point into the data given to the parse.
struct Parse {
  bool hasShape = false, hasTim2 = false, hasSkin = false, hasHrchy = false, hasAnime = false;
  Span shapeItem;
  uint32_t shapeCount = 0, materialCount = 0, geometryCount = 0;
  Table textures;                 // Tim2
  Table weights, baseMatrices, boneNodes;
  Span skinExtra[2];              // kSkinBoneNodes's and kSkinExtra's items as found
  Table nodes, transforms;        // Hrchy
  Table entries, keys, values;    // Anime
};

// Reads the directory and the items. 0; 1 when the data is damaged, a block present lacks a
// required item, a table's records do not fit, or there is no "Shape" block. Every later
// accessor relies on the checks done here.
int32_t ParseModel(const uint8_t* data, uint32_t size, Parse* out);

Shape GetShape(const Parse& p, uint32_t i);
Material GetMaterial(const Parse& p, uint32_t i);
Geometry GetGeometry(const Parse& p, uint32_t i);
// Vertex v's vector `which` (0 position, 1 normal, 2 texture coordinates, 3 colour).
Vec4 GetVertexVector(const Geometry& g, uint32_t v, int which);
// The texture name of entry i into `out` (at least 32 bytes), NUL-terminated.
void GetTextureName(const Parse& p, uint32_t i, char* out);

struct Weight {
  uint32_t shape, material, geometry, vertex;
  float weights[4];
  int32_t bones[4];
};
Weight GetWeight(const Parse& p, uint32_t i);
Mat4 GetMatrix(const Table& t, uint32_t i);

struct Node {
  int32_t parent, shape;
  uint32_t flags;
};
Node GetNode(const Parse& p, uint32_t i);
Transform GetTransform(const Parse& p, uint32_t i);
Mat4 GetSecondMatrix(const Parse& p, uint32_t i);

struct Entry {
  int32_t node;
  uint32_t keyCount, firstKey;
};
Entry GetEntry(const Parse& p, uint32_t i);
struct Key {
  uint32_t time, value;
};
Key GetKey(const Parse& p, uint32_t i);
Transform GetValue(const Parse& p, uint32_t i);
int32_t GetBoneNode(const Parse& p, uint32_t bone);

// S x R x T for the rotation order in the low 3 bits of `flags`.
void TransformMatrix(Mat4& out, const Transform& t, uint32_t flags);
// An angle brought into -pi..pi (not-finite angles give 0).
float WrapAngle(float a);

}  // namespace davmodel

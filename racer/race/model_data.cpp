/*
 * A model file is checked once and then read in place. ParseModel verifies the header, the block
 * directory and each known block's items and cross references, and fills a Parse whose spans and
 * tables point into the caller's buffer, so that buffer must outlive it. The Get functions decode
 * single records from it and mostly do no bounds checks of their own: they rely on a successful
 * parse and on indices below the counts. TransformMatrix stands apart and turns a decoded
 * transform into a matrix.
 */
#include "racer/race/model_data.h"

#include <cmath>
#include <cstring>

#include "racer/qdx/qdx_status.h"

namespace davmodel {
namespace {

uint32_t U32(const uint8_t* p) {
  // Copying the bytes avoids an unaligned read; the value is taken in the byte order of the
  // machine.
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }
uint64_t U64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
float F32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
Vec4 V4(const uint8_t* p) { return Vec4{F32(p), F32(p + 4), F32(p + 8), F32(p + 12)}; }

// offset + size inside limit, without overflow.
bool Fits(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

struct Block {
  bool present = false;
  Span bytes;
};

Block FindBlock(const uint8_t* data, uint32_t blocks, const char* name) {
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint8_t* e = data + kHeaderBytes + i * kDirEntryBytes;
    char n[kBlockNameBytes + 1] = {};
    std::memcpy(n, e, kBlockNameBytes);
    // The name field may fill all its bytes without a terminator, hence the extra zero byte in n.
    // When a name occurs twice the first entry wins.
    if (std::strcmp(n, name) == 0) return Block{true, Span{data + U32(e + 8), U32(e + 12)}};
  }
  return Block{};
}

// The item of the type in the block; false when absent or outside the block.
bool FindItem(const Block& b, uint64_t type, Span* out, bool* damaged) {
  // ParseModel has already refused blocks shorter than their head, so the count can be read before
  // anything else is checked.
  const uint32_t count = U32(b.bytes.data);
  if (!Fits(kBlockHeadBytes, uint64_t(count) * kItemEntryBytes, b.bytes.size)) {
    *damaged = true;
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = b.bytes.data + kBlockHeadBytes + i * kItemEntryBytes;
    if (U64(e) != type) continue;
    // Item offsets count from the start of the block, not of the file.
    const uint32_t off = U32(e + 8), size = U32(e + 12);
    if (!Fits(off, size, b.bytes.size)) {
      *damaged = true;
      return false;
    }
    *out = Span{b.bytes.data + off, size};
    return true;
  }
  return false;
}

// A table item with records of at least `record` bytes; false when its records do not fit.
bool ReadTable(const Span& item, uint32_t record, Table* out) {
  if (item.size < kTableHeadBytes) return false;
  const uint32_t count = U32(item.data), stride = U32(item.data + 4);
  // A stride larger than the record is accepted, and the extra bytes are skipped by the readers; a
  // smaller one would make records overlap.
  if (count > 0 && stride < record) return false;
  if (!Fits(kTableHeadBytes, uint64_t(count) * stride, item.size)) return false;
  *out = Table{item.data + kTableHeadBytes, count, stride};
  return true;
}

// Looks an item up and reads it as a table. Absent optional items leave the table empty.
bool TableItem(const Block& b, uint64_t type, uint32_t record, bool required, Table* out) {
  Span s;
  bool damaged = false;
  // An absent optional item is fine, but a damaged one fails even when it is optional.
  if (!FindItem(b, type, &s, &damaged)) return !damaged && !required;
  return ReadTable(s, record, out);
}

bool CheckShapes(Parse& p) {
  const Span& s = p.shapeItem;
  if (s.size < kShapeHeadBytes) return false;
  p.shapeCount = U32(s.data);
  p.materialCount = U32(s.data + 4);
  p.geometryCount = U32(s.data + 8);
  // The shape, material and geometry tables follow the head back to back. The sum is made in 64
  // bits so that huge counts cannot wrap round and pass the check.
  const uint64_t tables = uint64_t(p.shapeCount) * kShapeRecord +
                          uint64_t(p.materialCount) * kMaterialRecord +
                          uint64_t(p.geometryCount) * kGeometryRecord;
  if (!Fits(kShapeHeadBytes, tables, s.size)) return false;
  for (uint32_t i = 0; i < p.shapeCount; ++i) {
    const Shape sh = GetShape(p, i);
    // The range must end inside the material table: with 5 materials, first 3 and count 2 pass,
    // first 3 and count 3 fail. GetShape does no check itself, so the table sizes had to be
    // verified first.
    if (!Fits(sh.firstMaterial, sh.materialCount, p.materialCount)) return false;
  }
  for (uint32_t i = 0; i < p.materialCount; ++i) {
    const Material m = GetMaterial(p, i);
    if (!Fits(m.firstGeometry, m.geometryCount, p.geometryCount)) return false;
  }
  const uint8_t* geo = s.data + kShapeHeadBytes + p.shapeCount * kShapeRecord +
                       p.materialCount * kMaterialRecord;
  for (uint32_t i = 0; i < p.geometryCount; ++i) {
    const uint8_t* g = geo + i * kGeometryRecord;
    // A vertex takes 64 bytes, four vectors of 16, which limits the `which` of GetVertexVector to
    // 0 to 3.
    const uint64_t bytes = uint64_t(U32(g + 4)) * 64;
    if (!Fits(U32(g + 8), bytes, s.size)) return false;
  }
  return true;
}

bool CheckHierarchy(const Parse& p) {
  // Each node needs a transform of the same index, so spare transforms are allowed but missing
  // ones are not.
  if (p.transforms.count < p.nodes.count || p.nodes.count > 127) return false;
  for (uint32_t i = 0; i < p.nodes.count; ++i) {
    const Node n = GetNode(p, i);
    // A parent must come before its child, or be -1 for none: node 3 may have -1 to 2. This rules
    // out cycles and lets a single forward pass find each parent already done.
    if (n.parent < -1 || n.parent >= int32_t(i)) return false;
    if (n.shape < -1 || n.shape > kMaxNodeShape) return false;
  }
  return true;
}

bool CheckAnimation(const Parse& p) {
  for (uint32_t i = 0; i < p.entries.count; ++i) {
    const Entry e = GetEntry(p, i);
    if (!Fits(e.firstKey, e.keyCount, p.keys.count)) return false;
    for (uint32_t k = 0; k < e.keyCount; ++k) {
      // Both links are followed here, from entry to keys and from key to value, so playback can
      // index the tables without further tests.
      if (GetKey(p, e.firstKey + k).value >= p.values.count) return false;
    }
  }
  return true;
}

}  // namespace

int32_t ParseModel(const uint8_t* data, uint32_t size, Parse* out) {
  if (data == nullptr || out == nullptr || size < kHeaderBytes) return QDX_ERR_LOAD;
  if (std::memcmp(data, kMagic, 4) != 0 || U32(data + 4) != kVersion) return QDX_ERR_LOAD;
  const uint32_t blocks = U32(data + 8), fileSize = U32(data + 12);
  // The later checks use the size stated in the header, which may be smaller than the buffer;
  // bytes after it are ignored.
  if (fileSize > size || !Fits(kHeaderBytes, uint64_t(blocks) * kDirEntryBytes, fileSize)) {
    return QDX_ERR_LOAD;
  }
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint8_t* e = data + kHeaderBytes + i * kDirEntryBytes;
    if (!Fits(U32(e + 8), U32(e + 12), fileSize) || U32(e + 12) < kBlockHeadBytes) {
      return QDX_ERR_LOAD;
    }
  }
  // The result is built in a local and copied out at the very end, so a failed parse leaves *out
  // untouched.
  Parse p;
  const Block shape = FindBlock(data, blocks, "Shape");
  const Block tim2 = FindBlock(data, blocks, "Tim2");
  const Block skin = FindBlock(data, blocks, "Skin");
  const Block hrchy = FindBlock(data, blocks, "Hrchy");
  const Block anime = FindBlock(data, blocks, "Anime");
  if (!shape.present) return QDX_ERR_LOAD;
  bool damaged = false;
  p.hasShape = true;
  if (!FindItem(shape, kShapeItem, &p.shapeItem, &damaged) || !CheckShapes(p)) return QDX_ERR_LOAD;
  // The assignment inside the condition is intended: it records whether the block exists, and an
  // absent block skips its checks.
  if ((p.hasTim2 = tim2.present) &&
      !TableItem(tim2, kTim2Item, kTextureName, true, &p.textures)) {
    return QDX_ERR_LOAD;
  }
  if ((p.hasSkin = skin.present)) {
    if (!TableItem(skin, kSkinWeights, kWeightRecord, true, &p.weights) ||
        !TableItem(skin, kSkinBaseMatrices, kMatrixRecord, false, &p.baseMatrices) ||
        !TableItem(skin, kSkinBoneNodes, kBoneNodeRecord, false, &p.boneNodes)) {
      return QDX_ERR_LOAD;
    }
    // The bone nodes are kept a second time as a raw span. Absence is accepted for both extra
    // items, so the return values are ignored and only damage counts.
    FindItem(skin, kSkinBoneNodes, &p.skinExtra[0], &damaged);
    FindItem(skin, kSkinExtra, &p.skinExtra[1], &damaged);
    if (damaged) return QDX_ERR_LOAD;
  }
  if ((p.hasHrchy = hrchy.present)) {
    if (!TableItem(hrchy, kHrchyNodes, kNodeRecord, true, &p.nodes) ||
        !TableItem(hrchy, kHrchyTransforms, kTransformRecord, true, &p.transforms) ||
        !CheckHierarchy(p)) {
      return QDX_ERR_LOAD;
    }
  }
  if ((p.hasAnime = anime.present)) {
    if (!TableItem(anime, kAnimeEntries, kEntryRecord, true, &p.entries) ||
        !TableItem(anime, kAnimeKeys, kKeyRecord, true, &p.keys) ||
        !TableItem(anime, kAnimeValues, kValueRecord, true, &p.values) || !CheckAnimation(p)) {
      return QDX_ERR_LOAD;
    }
  }
  *out = p;
  return QDX_OK;
}

Shape GetShape(const Parse& p, uint32_t i) {
  const uint8_t* r = p.shapeItem.data + kShapeHeadBytes + i * kShapeRecord;
  return Shape{U32(r), U32(r + 4)};
}

Material GetMaterial(const Parse& p, uint32_t i) {
  const uint8_t* r =
      p.shapeItem.data + kShapeHeadBytes + p.shapeCount * kShapeRecord + i * kMaterialRecord;
  return Material{U32(r), U32(r + 4), U32(r + 8)};
}

Geometry GetGeometry(const Parse& p, uint32_t i) {
  const uint8_t* r = p.shapeItem.data + kShapeHeadBytes + p.shapeCount * kShapeRecord +
                     p.materialCount * kMaterialRecord + i * kGeometryRecord;
  // The array offset counts from the start of the shape item, as in CheckShapes.
  return Geometry{U32(r), U32(r + 4), p.shapeItem.data + U32(r + 8)};
}

Vec4 GetVertexVector(const Geometry& g, uint32_t v, int which) {
  // The vectors are stored kind by kind, not vertex by vertex: with 100 vertices, vector 2 of
  // vertex 5 is at (200 + 5) x 16 = 3280 bytes.
  return V4(g.arrays + (size_t(which) * g.vertexCount + v) * 16);
}

void GetTextureName(const Parse& p, uint32_t i, char* out) {
  // out must hold kTextureName bytes; the last one is overwritten with the terminator, so a name
  // filling its field loses its final character.
  std::memcpy(out, p.textures.Record(i), kTextureName - 1);
  out[kTextureName - 1] = '\0';
}

Weight GetWeight(const Parse& p, uint32_t i) {
  const uint8_t* r = p.weights.Record(i);
  Weight w{};
  w.shape = U32(r);
  w.material = U32(r + 4);
  w.geometry = U32(r + 8);
  w.vertex = U32(r + 12);
  for (int k = 0; k < 4; ++k) {
    w.weights[k] = F32(r + 16 + 4 * k);
    w.bones[k] = S32(r + 32 + 4 * k);
  }
  return w;
}

Mat4 GetMatrix(const Table& t, uint32_t i) {
  const uint8_t* r = t.Record(i);
  return Mat4{{V4(r), V4(r + 16), V4(r + 32), V4(r + 48)}};
}

Node GetNode(const Parse& p, uint32_t i) {
  const uint8_t* r = p.nodes.Record(i);
  return Node{S32(r), S32(r + 4), U32(r + 8)};
}

Transform GetTransform(const Parse& p, uint32_t i) {
  const uint8_t* r = p.transforms.Record(i);
  return Transform{V4(r), V4(r + 16), V4(r + 32)};
}

Mat4 GetSecondMatrix(const Parse& p, uint32_t i) {
  // The matrix starts after the three vectors, 48 bytes, that GetTransform reads from the same
  // record.
  const uint8_t* r = p.transforms.Record(i) + 48;
  return Mat4{{V4(r), V4(r + 16), V4(r + 32), V4(r + 48)}};
}

Entry GetEntry(const Parse& p, uint32_t i) {
  const uint8_t* r = p.entries.Record(i);
  return Entry{S32(r), U32(r + 4), U32(r + 8)};
}

Key GetKey(const Parse& p, uint32_t i) {
  const uint8_t* r = p.keys.Record(i);
  return Key{U32(r), U32(r + 4)};
}

Transform GetValue(const Parse& p, uint32_t i) {
  const uint8_t* r = p.values.Record(i);
  return Transform{V4(r), V4(r + 16), V4(r + 32)};
}

int32_t GetBoneNode(const Parse& p, uint32_t bone) {
  // Without a bone table the bone number is itself the node number; with one, a bone past its end
  // gives -1.
  if (p.boneNodes.records == nullptr) return int32_t(bone);
  if (bone >= p.boneNodes.count) return -1;
  return S32(p.boneNodes.Record(bone));
}

float WrapAngle(float a) {
  if (!std::isfinite(a)) return 0.0f;
  constexpr float kPi = 3.14159265358979f;
  // The remainder lies between -pi and pi: 4.0 becomes 4.0 - 6.2832 = -2.2832. NaN and infinity
  // have already become 0, so they cannot spread into the matrix.
  return float(std::remainder(double(a), 2.0 * double(kPi)));
}

void TransformMatrix(Mat4& out, const Transform& t, uint32_t flags) {
  static constexpr uint8_t kOrders[8][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0},
                                            {2, 0, 1}, {2, 1, 0}, {0, 1, 2}, {0, 1, 2}};
  Mat4 m;
  Mat4_Identity(m);
  m.row[0].x = t.scale.x;
  m.row[1].y = t.scale.y;
  m.row[2].z = t.scale.z;
  const float angles[3] = {t.rotation.x, t.rotation.y, t.rotation.z};
  // The low three bits of flags choose the axis order, so 3 turns about y, then z, then x; 6 and 7
  // repeat the order of 0.
  for (uint8_t axis : kOrders[flags & 7]) {
    const float a = WrapAngle(angles[axis]);
    if (axis == 0) Mat4_RotX(m, m, a);
    if (axis == 1) Mat4_RotY(m, m, a);
    if (axis == 2) Mat4_RotZ(m, m, a);
  }
  // The translation is written after the rotations so that they do not turn it.
  m.row[3] = Vec4{t.translation.x, t.translation.y, t.translation.z, 1.0f};
  out = m;
}

}  // namespace davmodel

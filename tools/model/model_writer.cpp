/*
 * Turns a Model in memory into the bytes of one model file. Blocks builds the named blocks as
 * lists of typed items whose bytes are already complete; Write then drops what the model asks to
 * omit, places the rest and fills in the header and directory. Offsets inside the shape item count
 * from that item's start, item offsets from their block's start and block offsets from the file's
 * start, so items and blocks are padded to begin on 16 bytes. AddBox, Triangles and SwingOnNode
 * build such a Model: vertices first, then the model, then skin and animation over its finished
 * geometry.
 */
#include "tools/model/model_writer.h"

#include <algorithm>
#include <cstring>

#include "racer/race/model_data.h"

namespace tools::model {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutF(Bytes& b, float f) {
  // The float's bits are copied, not converted, so that Put32 settles their byte order too.
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}
void Put64(Bytes& b, uint64_t v) {
  Put32(b, uint32_t(v));
  Put32(b, uint32_t(v >> 32));
}
void PutV4(Bytes& b, const V4& v) {
  for (float f : v) PutF(b, f);
}
// Overwrites four bytes that must already exist, for counts and offsets known only after later
// data is placed.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Pads relative to the start of b, so the data is aligned in the file only if b itself lands on a
// multiple of 16.
void Align16(Bytes& b) {
  while (b.size() % 16) b.push_back(0);
}

struct Item {
  uint64_t type;
  Bytes bytes;
};

// Sixteen bytes: count, record size and eight zeros. The caller must append exactly that many
// records of that size; nothing here checks it.
Bytes TableHead(uint32_t count, uint32_t record) {
  Bytes b;
  Put32(b, count);
  Put32(b, record);
  Put32(b, 0);
  Put32(b, 0);
  return b;
}

void PutTransform(Bytes& b, const Transform& t) {
  PutV4(b, t.scale);
  PutV4(b, t.rotation);
  PutV4(b, t.translation);
}

// Flattens the shape tree into three tables, where a parent names its children by first index and
// count, followed by the vertex arrays. One shape with one material and one geometry of 3 vertices
// takes 16 + 8 + 16 + 16 = 56 bytes of tables, so the arrays start at 64 and the item ends at 256.
Bytes ShapeItem(const Model& m) {
  uint32_t materials = 0, geometries = 0;
  for (const Shape& s : m.shapes) {
    materials += uint32_t(s.materials.size());
    for (const Material& mat : s.materials) geometries += uint32_t(mat.geometries.size());
  }
  Bytes b;
  Put32(b, uint32_t(m.shapes.size()));
  Put32(b, materials);
  Put32(b, geometries);
  Put32(b, 0);
  // Both counters run over the whole model: shapes with 2 and 3 materials get first materials 0
  // and 2. The later loops must walk the tree in this same order, or the indices name the wrong
  // records.
  uint32_t nextMaterial = 0, nextGeometry = 0;
  for (const Shape& s : m.shapes) {
    Put32(b, nextMaterial);
    Put32(b, uint32_t(s.materials.size()));
    nextMaterial += uint32_t(s.materials.size());
  }
  for (const Shape& s : m.shapes) {
    for (const Material& mat : s.materials) {
      Put32(b, mat.texture);
      Put32(b, nextGeometry);
      Put32(b, uint32_t(mat.geometries.size()));
      Put32(b, 0);
      nextGeometry += uint32_t(mat.geometries.size());
    }
  }
  // Geometry records, with their array offsets patched once the arrays are placed.
  std::vector<size_t> patch;
  std::vector<const Geometry*> order;
  for (const Shape& s : m.shapes) {
    for (const Material& mat : s.materials) {
      for (const Geometry& g : mat.geometries) {
        Put32(b, g.type);
        Put32(b, uint32_t(g.vertices.size()));
        // Entry i here is the place of the offset for order[i], so the two lists must grow
        // together.
        patch.push_back(b.size());
        Put32(b, 0);
        Put32(b, 0);
        order.push_back(&g);
      }
    }
  }
  // The four arrays stand one after another, not interleaved, at 16 bytes a vertex. Only the start
  // of the positions is stored; with 3 vertices the normals follow 48 bytes later.
  for (size_t i = 0; i < order.size(); ++i) {
    Align16(b);
    Set32(b, patch[i], uint32_t(b.size()));
    const Geometry& g = *order[i];
    for (const Vertex& v : g.vertices) PutV4(b, v.position);
    for (const Vertex& v : g.vertices) PutV4(b, v.normal);
    for (const Vertex& v : g.vertices) PutV4(b, v.uv);
    for (const Vertex& v : g.vertices) PutV4(b, v.colour);
  }
  return b;
}

Bytes Tim2Item(const Model& m) {
  Bytes b = TableHead(uint32_t(m.textures.size()), davmodel::kTextureName);
  for (const std::string& name : m.textures) {
    // Short names are padded with zeros and longer ones are cut. A name that fills the record has
    // no closing zero.
    Bytes rec(davmodel::kTextureName, 0);
    std::memcpy(rec.data(), name.data(), std::min<size_t>(name.size(), rec.size()));
    b.insert(b.end(), rec.begin(), rec.end());
  }
  return b;
}

Bytes Matrices(const std::vector<M4>& ms) {
  Bytes b = TableHead(uint32_t(ms.size()), davmodel::kMatrixRecord);
  for (const M4& m : ms) {
    for (float f : m) PutF(b, f);
  }
  return b;
}

// The shape block is built for any model, the others by their flags: textures, weights, nodes or
// tracks without the matching flag are not written.
std::vector<std::pair<std::string, std::vector<Item>>> Blocks(const Model& m) {
  std::vector<std::pair<std::string, std::vector<Item>>> blocks;
  blocks.push_back({"Shape", {{davmodel::kShapeItem, ShapeItem(m)}}});
  if (m.tim2) blocks.push_back({"Tim2", {{davmodel::kTim2Item, Tim2Item(m)}}});
  if (m.skin) {
    std::vector<Item> items;
    Bytes w = TableHead(uint32_t(m.weights.size()), davmodel::kWeightRecord);
    for (const Weight& r : m.weights) {
      Put32(w, r.shape);
      Put32(w, r.material);
      Put32(w, r.geometry);
      Put32(w, r.vertex);
      PutV4(w, r.weights);
      for (int32_t bone : r.bones) Put32(w, uint32_t(bone));
    }
    items.push_back({davmodel::kSkinWeights, w});
    items.push_back({davmodel::kSkinBaseMatrices, Matrices(m.baseMatrices)});
    if (!m.boneNodes.empty()) {
      Bytes n = TableHead(uint32_t(m.boneNodes.size()), davmodel::kBoneNodeRecord);
      for (int32_t node : m.boneNodes) Put32(n, uint32_t(node));
      items.push_back({davmodel::kSkinBoneNodes, n});
    }
    blocks.push_back({"Skin", items});
  }
  if (m.hierarchy) {
    // Two parallel tables: row i of both describes node i. A parent or shape of -1 is stored as
    // 0xffffffff.
    Bytes nodes = TableHead(uint32_t(m.nodes.size()), davmodel::kNodeRecord);
    Bytes transforms = TableHead(uint32_t(m.nodes.size()), davmodel::kTransformRecord);
    for (const Node& n : m.nodes) {
      Put32(nodes, uint32_t(n.parent));
      Put32(nodes, uint32_t(n.shape));
      Put32(nodes, n.flags);
      Put32(nodes, 0);
      PutTransform(transforms, n.transform);
      for (float f : n.second) PutF(transforms, f);
    }
    blocks.push_back({"Hrchy", {{davmodel::kHrchyNodes, nodes}, {davmodel::kHrchyTransforms, transforms}}});
  }
  if (m.anime) {
    // The table heads carry the key count, so it is summed before any key is written.
    uint32_t keyCount = 0;
    for (const Track& t : m.tracks) keyCount += uint32_t(t.keys.size());
    Bytes entries = TableHead(uint32_t(m.tracks.size()), davmodel::kEntryRecord);
    Bytes keys = TableHead(keyCount, davmodel::kKeyRecord);
    Bytes values = TableHead(keyCount, davmodel::kValueRecord);
    // Index of the next key over all tracks. Keys and values are appended in step, so it serves as
    // a track's first key and as a key's value index: tracks of 2 and 3 keys start at 0 and 2, and
    // their values are numbered 0 to 4.
    uint32_t next = 0;
    for (const Track& t : m.tracks) {
      Put32(entries, uint32_t(t.node));
      Put32(entries, uint32_t(t.keys.size()));
      Put32(entries, next);
      Put32(entries, 0);
      for (const Key& k : t.keys) {
        Put32(keys, k.time);
        Put32(keys, next);
        Put64(keys, 0);
        PutTransform(values, k.value);
        ++next;
      }
    }
    blocks.push_back({"Anime",
                      {{davmodel::kAnimeEntries, entries},
                       {davmodel::kAnimeKeys, keys},
                       {davmodel::kAnimeValues, values}}});
  }
  return blocks;
}

bool Omitted(const std::vector<uint64_t>& list, uint64_t type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

}  // namespace

std::vector<uint8_t> Write(const Model& model) {
  auto blocks = Blocks(model);
  // Blocks go before the header is sized, so the directory count and offsets describe just the
  // blocks that remain.
  std::erase_if(blocks, [&](const auto& b) {
    return std::find(model.omitBlocks.begin(), model.omitBlocks.end(), b.first) !=
           model.omitBlocks.end();
  });
  // The directory is reserved as zeros here and filled in as the blocks are placed, since their
  // offsets are not known yet.
  Bytes out(davmodel::kHeaderBytes + blocks.size() * davmodel::kDirEntryBytes, 0);
  std::memcpy(out.data(), davmodel::kMagic, 4);
  Set32(out, 4, davmodel::kVersion);
  Set32(out, 8, uint32_t(blocks.size()));
  for (size_t i = 0; i < blocks.size(); ++i) {
    Align16(out);
    const size_t start = out.size();
    std::vector<Item> items;
    // Left-out items vanish from the item count and entry table as well; a block that loses all
    // its items is still written, with a count of 0.
    for (Item& it : blocks[i].second) {
      if (!Omitted(model.omitItems, it.type)) items.push_back(it);
    }
    Bytes block;
    Put32(block, uint32_t(items.size()));
    Put32(block, 0);
    Put64(block, 0);
    block.resize(davmodel::kBlockHeadBytes + items.size() * davmodel::kItemEntryBytes, 0);
    for (size_t k = 0; k < items.size(); ++k) {
      Align16(block);
      const size_t entry = davmodel::kBlockHeadBytes + k * davmodel::kItemEntryBytes;
      const uint64_t type = items[k].type;
      for (int j = 0; j < 8; ++j) block[entry + j] = uint8_t(type >> (8 * j));
      // Taken after the padding and before the bytes are appended, so it is the item's offset from
      // the block's start.
      Set32(block, entry + 8, uint32_t(block.size()));
      Set32(block, entry + 12, uint32_t(items[k].bytes.size()));
      block.insert(block.end(), items[k].bytes.begin(), items[k].bytes.end());
    }
    out.insert(out.end(), block.begin(), block.end());
    const size_t dir = davmodel::kHeaderBytes + i * davmodel::kDirEntryBytes;
    // At most kBlockNameBytes - 1 characters are copied, which leaves a zero from the initial fill
    // after the name.
    std::memcpy(out.data() + dir, blocks[i].first.data(),
                std::min<size_t>(blocks[i].first.size(), davmodel::kBlockNameBytes - 1));
    Set32(out, dir + 8, uint32_t(start));
    // Measured before the next block's padding, so the size covers the gaps between items but not
    // the one after the block.
    Set32(out, dir + 12, uint32_t(out.size() - start));
  }
  Align16(out);
  // The file size is set last because it includes the final padding.
  Set32(out, 12, uint32_t(out.size()));
  return out;
}

// Adds 36 vertices, 6 for each of the 6 faces. The normals point outward only if lo is not above
// hi on any axis; the fourth components of lo and hi are not read, and uv keeps its default.
void AddBox(std::vector<Vertex>* out, const V4& lo, const V4& hi, const V4& colour) {
  // Per face: the axis it faces along and its side; the corners of its two triangles in the
  // other two axes.
  constexpr int kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (size_t axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      // The other two axes in cyclic order: for y (1) they are z (2) and x (0).
      const size_t u = (axis + 1) % 3, w = (axis + 2) % 3;
      for (const auto& k : kCorners) {
        Vertex v;
        v.position[axis] = side ? hi[axis] : lo[axis];
        v.position[u] = k[0] ? hi[u] : lo[u];
        v.position[w] = k[1] ? hi[w] : lo[w];
        v.position[3] = 1;
        // A new Vertex has a normal along -z, which would otherwise remain in the faces along x
        // and y.
        v.normal = {0, 0, 0, 0};
        v.normal[axis] = side ? 1.0f : -1.0f;
        v.colour = colour;
        out->push_back(v);
      }
    }
  }
}

// With an empty texture name there is no texture table, though the material still refers to entry
// 0. The geometry keeps its default type, so the vertices are read in threes.
Model Triangles(const std::vector<Vertex>& vertices, const std::string& texture) {
  Model m;
  Geometry g;
  g.vertices = vertices;
  Material mat;
  mat.geometries.push_back(g);
  Shape s;
  s.materials.push_back(mat);
  m.shapes.push_back(s);
  if (!texture.empty()) {
    m.tim2 = true;
    m.textures.push_back(texture);
  }
  return m;
}

// Call it once, when the shape's geometry is complete: weights are made for the vertices present
// now, and a second call would append the weights and the track again.
void SwingOnNode(Model& model, const V4& root, const std::vector<Key>& keys) {
  model.skin = true;
  // Throws std::out_of_range if the model has no shape.
  const Shape& shape = model.shapes.at(0);
  for (uint32_t m = 0; m < shape.materials.size(); ++m) {
    for (uint32_t g = 0; g < shape.materials[m].geometries.size(); ++g) {
      for (uint32_t v = 0; v < shape.materials[m].geometries[g].vertices.size(); ++v) {
        Weight w;
        w.material = m;
        w.geometry = g;
        w.vertex = v;
        // The default weights are 1, 0, 0, 0, so the first slot carries the whole weight; the
        // other three name the same bone.
        w.bones = {1, 1, 1, 1};
        model.weights.push_back(w);
      }
    }
  }
  const M4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // One matrix for each of the two nodes, so bone number 1 has an entry.
  model.baseMatrices = {identity, identity};
  model.hierarchy = true;
  model.nodes.resize(2);
  model.nodes[0].transform.translation = root;
  model.nodes[1].parent = 0;
  model.nodes[1].shape = 0;
  model.anime = true;
  Track track;
  track.node = 1;
  track.keys = keys;
  model.tracks.push_back(track);
}

}  // namespace tools::model

// Writers of the render library's data files for fixtures and sample scenes: model objects in
// the layout the VU1 microprogram reads, texture packs with their texture-table rows (formats
// 0, 2, 10, 19 and 20, palettes, mip levels where GetBlockSize looks for them) and collision
// meshes. Everything is built in host memory; callers copy the bytes where they need them.
#pragma once

#include <cstdint>
#include <vector>

#include "shooter/tav/nltexture.h"

namespace tavw {

// ---- model objects ---------------------------------------------------------------------------

struct Vertex {
  float x, y, z;
  float nx, ny, nz;  // unit normal
  uint8_t r, g, b, a;
  float u, v;
};

struct Block {
  uint32_t prim;        // GS PRIM bits (type, IIP, TME, FGE, ABE ...), as in the PRIM register
  uint32_t flags = 0;   // bit 0 unlit, bit 7 float normals
  std::vector<Vertex> vertices;
};

struct Material {
  int textureIndex = -1;
  int textureFunction = -1;  // -2: embedded upload with a palette
  uint32_t flags = 0;        // bit 1 embedded upload, bit 2 mip-mapped
  uint32_t alpha = 42;       // ALPHA register value
  uint32_t fix = 0x80;
  uint32_t colour = 0x80808080;
  uint32_t tcc = 1, tfx = 0;  // TEX0 fields the file carries
  uint64_t tex1 = 0;
  uint64_t clamp = 0;
  std::vector<Block> blocks;
  uint32_t tailPlaceholders = 0;  // placeholder entries after the material (object flag bit 5)
};

struct Object {
  float centre[3] = {0, 0, 0};
  float radius = 1;
  uint32_t flags = 0;  // bits 0, 2, 3, 4, 5 (bit 1 is preparation's)
  uint32_t leadPlaceholders = 0;
  std::vector<Material> materials;
};

// The object image (16-byte multiple). Tag entries: leading placeholders, then per material its
// upload group (when object bit 0 and material bit 1 are set), one entry for the material (the
// first also carries the VIF stream head) and, with object bit 2, one (bit 3: two) per block.
std::vector<uint8_t> WriteObject(const Object& object);

// ---- texture packs -----------------------------------------------------------------------------

// Pixels are given as 0xAABBGGRR colours (formats 0, 2, 10) or palette indices (19, 20).
struct Image {
  int format = 0;
  int log2Width = 0, log2Height = 0;
  std::vector<uint32_t> pixels;               // width x height, rows top to bottom
  std::vector<std::vector<uint32_t>> levels;  // mip levels 1.. (each half the size of the last)
  std::vector<uint32_t> palette;              // 16 or 256 colours for formats 20 and 19
  int paletteFormat = 0;                      // 0 or 2
};

struct Pack {
  std::vector<uint8_t> file;
  std::vector<TavTexEntry> rows;  // one per record, then an end row of format -1
  uint32_t gsBytes = 0;           // GS memory the images take from the pack's base
  std::vector<uint32_t> imageRow; // the row of each input image
};

// headerSize 0 makes the smallest header (16-byte aligned); images start at that offset.
// With `embedded`, every image goes to block 0 of the base (uploaded before each use) and the
// palettes after the largest image.
Pack WritePack(const std::vector<Image>& images, uint32_t headerSize = 0x1000,
               bool embedded = false);

// The bytes a transfer in `format` carries for the pixels (colours or indices).
std::vector<uint8_t> PackPixels(int format, const std::vector<uint32_t>& pixels);
// The buffer width (64-pixel units) the writer uses for an image.
int BufferWidth(int format, int log2Width);

// ---- collision meshes --------------------------------------------------------------------------

struct Triangle {
  float v[3][3];  // counter-clockwise seen from the front
};
struct MeshGroup {
  uint32_t id;
  std::vector<Triangle> triangles;
};
std::vector<uint8_t> WriteMesh(const std::vector<MeshGroup>& groups);

}  // namespace tavw

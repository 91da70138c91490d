// Textures kept as flat arrays of colours: a state whose texture is read at one level, and does
// not lie in the buffers it draws into, reads its texels from an array w x h laid out by rows
// (every texel the wraps can reach, each already through its format and the palette) instead of
// the swizzled memory. An array is made once and used again by every later state with the same
// texture, format and palette while the texture's blocks hold the bytes it was made from. The GS
// tells the cache of every write into memory (Written, WrittenAnywhere): an array whose blocks
// no write reached since it was made is taken as it is; one that a write may have reached is
// compared with its blocks' bytes when a state next takes it, and made again if they differ.
// Internal to the GS.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gs/band_drawing.h"
#include "platform/gs/raster.h"

namespace gs {

struct FlatTexture {
  // What it was made from.
  uint32_t tpsm = 0, tbp = 0, tbw = 0;
  uint32_t ta0 = 0, ta1 = 0;
  bool aem = false;
  uint32_t palette[256] = {};
  BlockRange source;
  std::vector<uint8_t> source_bytes;
  // No write reached the source since its bytes were last seen equal to source_bytes (set
  // when it is made).
  bool sure = false;
  // The colours: texel (x, y) at texels[y * width + x].
  int width = 0, height = 0;
  std::vector<uint32_t> texels;
  uint64_t last_use = 0;
};

class TextureCache {
 public:
  // The blocks a state's flat texture is made from (count 0 when the state takes none).
  static BlockRange SourceOf(const RasterState& s);
  // The flat texture for `s` as memory holds it now, made or made again when it must be;
  // nullptr when the state takes none, or when making it would drop an array that drawing
  // still queued may read and `may_drop` is false.
  const FlatTexture* Get(const RasterState& s, const uint8_t* mem, bool may_drop);
  // Drops every array.
  void Clear() { entries_.clear(); }
  // Memory in `blocks` was written, or may be written by drawing queued from now on (or anywhere:
  // by whoever holds the memory). The arrays made from there are compared at their next use.
  void Written(const BlockRange& blocks);
  void WrittenAnywhere();

 private:
  // An array became sure again (made, or its bytes seen equal).
  void Sure(FlatTexture& t);

  std::vector<std::unique_ptr<FlatTexture>> entries_;
  uint64_t uses_ = 0;
  // The last ranges Written looked over since an array last became sure: every array there is
  // unsure already, and the same range written again changes nothing.
  BlockRange looked_[2];
  int looked_count_ = 0, looked_next_ = 0;
};

}  // namespace gs

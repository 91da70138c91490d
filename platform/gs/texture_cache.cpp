#include "platform/gs/texture_cache.h"

#include <algorithm>
#include <cstring>

#include "platform/gs/raster_math.h"

namespace gs {
namespace {

// Arrays above this many texels are not made (the texture is read from memory as it is), and
// the arrays kept together stay below the second figure.
constexpr size_t kMaxTexels = 512 * 512;
constexpr size_t kKeptTexels = 4 * 1024 * 1024;
constexpr uint32_t kBlockBytes = 256;

bool Indexed(uint32_t psm) {
  switch (psm) {
    case kPSMT8: case kPSMT4: case kPSMT8H: case kPSMT4HL: case kPSMT4HH: return true;
    default: return false;
  }
}

// The source blocks' bytes (the range may run past the end of memory and wrap).
void CopySource(const uint8_t* mem, const BlockRange& r, std::vector<uint8_t>* out) {
  out->resize(size_t(r.count) * kBlockBytes);
  uint32_t first = r.first % LocalMemory::kBlocks;
  uint32_t head = std::min(r.count, LocalMemory::kBlocks - first);
  std::memcpy(out->data(), mem + size_t(first) * kBlockBytes, size_t(head) * kBlockBytes);
  std::memcpy(out->data() + size_t(head) * kBlockBytes, mem, size_t(r.count - head) * kBlockBytes);
}
bool SourceHolds(const uint8_t* mem, const FlatTexture& t) {
  const BlockRange& r = t.source;
  uint32_t first = r.first % LocalMemory::kBlocks;
  uint32_t head = std::min(r.count, LocalMemory::kBlocks - first);
  return std::memcmp(t.source_bytes.data(), mem + size_t(first) * kBlockBytes,
                     size_t(head) * kBlockBytes) == 0 &&
         std::memcmp(t.source_bytes.data() + size_t(head) * kBlockBytes, mem,
                     size_t(r.count - head) * kBlockBytes) == 0;
}

// Whether an array was made for the same texture as `s` reads (its bytes aside).
bool SameTexture(const FlatTexture& t, const RasterState& s, const BlockRange& source, int w,
                 int h) {
  const TextureLevel& L = s.level[s.fixed_level];
  if (t.tpsm != s.tpsm || t.tbp != L.tbp || t.tbw != L.tbw || t.width != w || t.height != h ||
      t.source.first != source.first || t.source.count != source.count)
    return false;
  if (Indexed(s.tpsm)) return std::memcmp(t.palette, s.palette, sizeof t.palette) == 0;
  return t.ta0 == s.ta0 && t.ta1 == s.ta1 && t.aem == s.aem;
}

size_t KeptTexels(const std::vector<std::unique_ptr<FlatTexture>>& entries) {
  size_t n = 0;
  for (const auto& e : entries) n += e->texels.size();
  return n;
}

}  // namespace

BlockRange TextureCache::SourceOf(const RasterState& s) {
  if (!s.tme || !s.tex_table || s.lod_per_pixel) return {};
  const TextureLevel& L = s.level[s.fixed_level];
  size_t w = size_t(TexelExtent(L.wrap_u)) + 1, h = size_t(TexelExtent(L.wrap_v)) + 1;
  if (w * h > kMaxTexels) return {};
  BlockRange r{L.tbp, BufferBlocks(s.tpsm, L.tbw, uint32_t(w - 1), uint32_t(h - 1))};
  // A texture in the state's own buffers changes while it draws.
  if (r.count >= LocalMemory::kBlocks || BlocksOverlap(r, FrameBlocks(s)) ||
      BlocksOverlap(r, DepthBlocks(s)))
    return {};
  return r;
}

const FlatTexture* TextureCache::Get(const RasterState& s, const uint8_t* mem, bool may_drop) {
  const BlockRange source = SourceOf(s);
  if (source.count == 0) return nullptr;
  const TextureLevel& L = s.level[s.fixed_level];
  const int w = TexelExtent(L.wrap_u) + 1, h = TexelExtent(L.wrap_v) + 1;
  FlatTexture* slot = nullptr;
  for (auto& e : entries_) {
    if (!SameTexture(*e, s, source, w, h)) continue;
    if (e->sure || SourceHolds(mem, *e)) {
      Sure(*e);
      e->last_use = ++uses_;
      return e.get();
    }
    slot = e.get();  // the same texture with other bytes: made again in its place
    break;
  }
  // Making an array again or dropping one changes what queued drawing may still read.
  if (!may_drop && (slot || KeptTexels(entries_) + size_t(w) * size_t(h) > kKeptTexels))
    return nullptr;
  if (!slot) {
    while (!entries_.empty() && KeptTexels(entries_) + size_t(w) * size_t(h) > kKeptTexels) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a->last_use < b->last_use;
      });
      entries_.erase(oldest);
    }
    entries_.push_back(std::make_unique<FlatTexture>());
    slot = entries_.back().get();
  }
  FlatTexture& t = *slot;
  t.tpsm = s.tpsm;
  t.tbp = L.tbp;
  t.tbw = L.tbw;
  t.ta0 = s.ta0;
  t.ta1 = s.ta1;
  t.aem = s.aem;
  std::memcpy(t.palette, s.palette, sizeof t.palette);
  t.source = source;
  CopySource(mem, source, &t.source_bytes);
  Sure(t);
  t.width = w;
  t.height = h;
  t.texels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) TexelRowColours(s, mem, s.fixed_level, y, w, &t.texels[size_t(y) * size_t(w)]);
  t.last_use = ++uses_;
  return &t;
}

void TextureCache::Sure(FlatTexture& t) {
  if (!t.sure) looked_count_ = 0;
  t.sure = true;
}

void TextureCache::Written(const BlockRange& blocks) {
  for (int i = 0; i < looked_count_; ++i)
    if (looked_[i].first == blocks.first && looked_[i].count == blocks.count) return;
  for (auto& e : entries_)
    if (BlocksOverlap(blocks, e->source)) e->sure = false;
  looked_[looked_next_] = blocks;
  looked_next_ ^= 1;
  looked_count_ = std::min(looked_count_ + 1, 2);
}

void TextureCache::WrittenAnywhere() {
  for (auto& e : entries_) e->sure = false;
}

}  // namespace gs

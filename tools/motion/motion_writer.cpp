/*
 * Builds a motion file as a 16-byte header, a directory with one entry per motion, and the blocks
 * those entries point to by file offset.
 */
#include "tools/motion/motion_writer.h"

#include <cstring>

namespace motionfile {
namespace {

void Align16(std::vector<uint8_t>& out) {
  while (out.size() % 16) out.push_back(0);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }
template <class T>
void Append(std::vector<uint8_t>& out, T v) {
  size_t at = out.size();
  out.resize(at + sizeof v);
  std::memcpy(&out[at], &v, sizeof v);
}

// Returns the block's offset after padding. The overrides change only the counts in the head; the
// keys still follow the real frames and nodes.
uint32_t KeyBlock(std::vector<uint8_t>& out, const Motion& m) {
  Align16(out);
  uint32_t at = uint32_t(out.size());
  Append<uint32_t>(out, 0);
  Append<uint32_t>(out, uint32_t(m.nodesOverride >= 0 ? m.nodesOverride : m.nodes));
  Append<uint32_t>(out, uint32_t(m.framesOverride >= 0 ? m.framesOverride : int32_t(m.frames.size())));
  Append<uint32_t>(out, 0);
  for (const auto& frame : m.frames) {
    for (int n = 0; n < m.nodes; ++n) {
      // A frame with too few keys is filled up with zero rotations, which keeps frames equally
      // long.
      Key k = n < int(frame.size()) ? frame[size_t(n)] : Key{0, 0, 0};
      Append(out, k.x);
      Append(out, k.y);
      Append(out, k.z);
    }
  }
  return at;
}

// Sixteen zero bytes, then 12 bytes per frame; frames without a translation get zeros.
uint32_t TranslationBlock(std::vector<uint8_t>& out, const Motion& m) {
  Align16(out);
  uint32_t at = uint32_t(out.size());
  out.resize(out.size() + 16, 0);
  for (size_t f = 0; f < m.frames.size(); ++f) {
    std::array<float, 3> t = f < m.translation.size() ? m.translation[f] : std::array<float, 3>{};
    for (float v : t) Append(out, v);
  }
  return at;
}

std::vector<uint8_t> Write(const std::vector<Motion>& motions, bool withTranslation) {
  std::vector<uint8_t> out(16, 0);
  std::memcpy(out.data(), withTranslation ? "MTB1" : "MTB2", 4);
  // MTB1 entries hold a key and a translation offset, MTB2 entries just the key offset.
  size_t entry = withTranslation ? 8 : 4;
  size_t directory = out.size();
  out.resize(directory + entry * motions.size(), 0);
  for (size_t i = 0; i < motions.size(); ++i) {
    // KeyBlock may reallocate the buffer; Put32 looks up the address after that, so the offset
    // lands in the current storage.
    Put32(out, directory + entry * i, KeyBlock(out, motions[i]));
    if (withTranslation) Put32(out, directory + entry * i + 4, TranslationBlock(out, motions[i]));
  }
  Align16(out);
  return out;
}

}  // namespace

std::vector<uint8_t> WriteMtb1(const std::vector<Motion>& motions) { return Write(motions, true); }
std::vector<uint8_t> WriteMtb2(const std::vector<Motion>& motions) { return Write(motions, false); }

}  // namespace motionfile

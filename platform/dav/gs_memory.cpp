/*
 * Hands out ranges of GS memory by first fit, keeping the descriptors in a map ordered by first
 * word so that the gaps can be walked from low to high. No GS memory is touched here, only the
 * bookkeeping. The page-size table gives the image sizes that callers ask for and that the
 * display's reservation is made from.
 */
#include "platform/dav/gs_memory.h"

#include <map>
#include <memory>

#include "platform/core/halt.h"

namespace dav {
namespace {

struct Manager {
  bool started = false;
  uint32_t first = 0;
  uint32_t end = 0;  // one past the last word
  // Blocks handed out, by first word.
  std::map<uint32_t, std::unique_ptr<GsBlock>> blocks;
  uint32_t used = 0;
  uint32_t reserved = 0;  // words below this hold the display's buffers
};

Manager& M() {
  static Manager m;
  return m;
}

}  // namespace

int StartGsMemory(uint32_t first, uint32_t words) {
  Manager& m = M();
  if (words == 0 || uint64_t(first) + words > kGsWords) return 1;
  m.blocks.clear();
  m.used = 0;
  // Starting drops the display's reservation too, so the frame size has to be set after this for
  // blocks to stay clear of the frame buffers.
  m.reserved = 0;
  m.first = first;
  m.end = first + words;
  m.started = true;
  return 0;
}

void SetGsReserved(uint32_t words) { M().reserved = words; }

// Tries the gap before each block and then the one after the last. With words 0 to 99 taken, a
// request for 50 words aligned to 64 fails at 0, moves to 100 rounded up to 128, and is placed
// there.
GsBlock* GsAlloc(uint32_t align, uint32_t words) {
  Manager& m = M();
  if (!m.started || words == 0 || align == 0 || (align & (align - 1)) != 0) return nullptr;
  const uint64_t low = m.first > m.reserved ? m.first : m.reserved;
  uint64_t at = (low + align - 1) & ~uint64_t(align - 1);
  for (auto it = m.blocks.begin();; ++it) {
    const uint64_t gap_end = it == m.blocks.end() ? m.end : it->first;
    if (at + words <= gap_end) {
      auto block = std::make_unique<GsBlock>(GsBlock{uint32_t(at), words, align});
      GsBlock* raw = block.get();
      m.blocks.emplace(uint32_t(at), std::move(block));
      m.used += words;
      return raw;
    }
    if (it == m.blocks.end()) return nullptr;
    const uint64_t after = uint64_t(it->first) + it->second->words;
    // A block that ends at or below the candidate, such as one under the reserved words, must not
    // pull it back.
    if (after > at) at = (after + align - 1) & ~uint64_t(align - 1);
  }
}

void GsFree(GsBlock* block) {
  Manager& m = M();
  auto it = block ? m.blocks.find(block->word) : m.blocks.end();
  // The descriptor itself must match, so a caller's copy with the same first word is refused.
  if (it == m.blocks.end() || it->second.get() != block) {
    platform::Halt("DaV GS memory: free of a block descriptor it did not hand out (%p)",
                   static_cast<void*>(block));
  }
  // Must come before the erase, which destroys the descriptor.
  m.used -= block->words;
  m.blocks.erase(it);
}

// Reserved words inside the range count as free here, although GsAlloc will not place a block
// there.
uint32_t GsFreeWords() {
  const Manager& m = M();
  return m.started ? m.end - m.first - m.used : 0;
}

uint32_t GsBlockCount() { return uint32_t(M().blocks.size()); }

bool GsPageSize(int32_t psm, uint32_t* width, uint32_t* height) {
  uint32_t w = 0, h = 0;
  switch (psm) {
    case 0x00: case 0x01: case 0x1b: case 0x24: case 0x2c: case 0x30: case 0x31:
      w = 64, h = 32;  // 32- and 24-bit colour and depth, PSMT8H, PSMT4HL, PSMT4HH
      break;
    case 0x02: case 0x0a: case 0x32: case 0x3a:
      w = 64, h = 64;  // 16-bit colour and depth
      break;
    case 0x13:
      w = 128, h = 64;  // PSMT8
      break;
    case 0x14:
      w = 128, h = 128;  // PSMT4
      break;
    default:
      return false;
  }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

// A 100 x 100 PSMT8 image takes 1 x 2 pages of 128 x 64, so 4096 words. Results beyond 32 bits are
// capped at the maximum, which GsAlloc cannot satisfy.
uint32_t GsImageWords(uint32_t width, uint32_t height, int32_t psm) {
  uint32_t pw = 0, ph = 0;
  if (!GsPageSize(psm, &pw, &ph)) return 0;
  const uint64_t pages = uint64_t((width + pw - 1) / pw) * ((height + ph - 1) / ph);
  const uint64_t words = pages * kGsPageWords;
  return words > 0xffffffffull ? 0xffffffffu : uint32_t(words);
}

}  // namespace dav

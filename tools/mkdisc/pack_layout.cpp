/*
 * Places data at offsets that are fixed in advance and throws std::logic_error when it does not
 * fit. For a model block, PlaceInGaps first finds room for models without an offset and adds them
 * to the piece list, then LayOutBlock copies that list into one zeroed block. PackForDirectory
 * puts such blocks and other contents into a pack file and compares the writer's result with the
 * directory.
 */
#include "tools/mkdisc/pack_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/pack/pack_writer.h"

namespace mkdisc {

namespace {
constexpr uint32_t kEntryAlign = 0x40;
}

std::vector<uint8_t> PackForDirectory(const PackEntry* entries, const PackName* names, int count,
                                      const std::vector<std::vector<uint8_t>>& contents,
                                      const std::string& pack_name) {
  // `count` must be at least 1 as well, because the first entry sets the start and the alignment
  // of the pack.
  if (int(contents.size()) != count) throw std::logic_error(pack_name + ": one content per entry");
  std::vector<packtool::Input> inputs;
  for (int i = 0; i < count; ++i) {
    if (contents[size_t(i)].size() > entries[i].size)
      throw std::logic_error(pack_name + ": entry " + names[i] + " is larger than its directory size");
    std::vector<uint8_t> data = contents[size_t(i)];
    // Zero padding up to the directory size makes the writer's sizes, and so the offsets that
    // follow from them, agree with the directory.
    data.resize(entries[i].size, 0);
    inputs.push_back({names[i], std::move(data)});
  }
  // The alignment is halved until it divides the first offset: for 0x50, 64 and 32 leave a
  // remainder and 16 does not. It does not go below 4.
  packtool::Options options;
  options.first_offset = entries[0].offset;
  // 64-byte boundaries, or the finer ones of a pack whose first entry lies on one (BASE012 packs
  // on 16).
  options.align = kEntryAlign;
  while (options.align > 4 && entries[0].offset % options.align != 0) options.align /= 2;
  packtool::Pack pack;
  std::string error;
  if (!packtool::BuildPack(inputs, pack_name, options, &pack, &error))
    throw std::logic_error(pack_name + ": " + error);
  for (int i = 0; i < count; ++i)
    if (pack.entries[size_t(i)].offset != entries[i].offset ||
        pack.entries[size_t(i)].size != entries[i].size)
      throw std::logic_error(pack_name + ": entry " + names[i] + " does not lie where the directory says");
  return pack.file;
}

std::vector<uint32_t> PlaceInGaps(uint32_t size, std::vector<Piece>* pieces,
                                  const std::vector<std::vector<uint8_t>>& loose,
                                  const std::string& what) {
  std::vector<uint32_t> offsets;
  for (const std::vector<uint8_t>& bytes : loose) {
    // Collected afresh for each model, so that the ones just placed count as taken too. Sorting by
    // offset lets a single pass meet the gaps in order.
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    for (const Piece& p : *pieces) taken.emplace_back(p.offset, uint32_t(p.offset + p.bytes.size()));
    std::sort(taken.begin(), taken.end());
    uint32_t at = 0;
    for (const auto& [from, to] : taken) {
      // With pieces at 0..100 and 200..300, a model of 80 bytes does not fit before 0, moves to
      // 112 (100 rounded up to 16) and stays, as 192 <= 200. The sum is 64-bit so that it cannot
      // wrap.
      if (uint64_t(at) + bytes.size() <= from) break;
      // The maximum keeps `at` from moving back when a piece ends before an earlier, longer one.
      at = std::max(at, (to + 15) & ~15u);
    }
    if (uint64_t(at) + bytes.size() > size) throw std::logic_error(what + ": no room left for a model");
    pieces->push_back({at, bytes});
    offsets.push_back(at);
  }
  return offsets;
}

std::vector<uint8_t> LayOutBlock(uint32_t size, const std::vector<Piece>& pieces,
                                 const std::string& what) {
  std::vector<uint8_t> block(size, 0);
  std::vector<std::pair<uint32_t, uint32_t>> taken;
  for (const Piece& p : pieces) {
    // The end is exclusive, so pieces at 0..64 and 64..128 may touch. The 64-bit sum keeps a large
    // offset from wrapping past the size check.
    const uint64_t end = uint64_t(p.offset) + p.bytes.size();
    if (end > size)
      throw std::logic_error(what + ": a piece at " + std::to_string(p.offset) + " passes the end");
    for (const auto& [from, to] : taken)
      if (p.offset < to && end > from)
        throw std::logic_error(what + ": the piece at " + std::to_string(p.offset) +
                               " overlaps the one at " + std::to_string(from));
    taken.emplace_back(p.offset, uint32_t(end));
    std::copy(p.bytes.begin(), p.bytes.end(), block.begin() + p.offset);
  }
  return block;
}

}  // namespace mkdisc

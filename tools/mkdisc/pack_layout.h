// Laying out pack files and model blocks where the program's tables fix them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shooter/core/base/pack.h"

namespace mkdisc {

// A pack file whose entries lie exactly where the program's directory says: entry i's bytes
// (at most its directory size) at its offset, the rest zero; entries follow on 64-byte
// boundaries, or on the finer boundary of the first entry's offset. Written with the pack writer and
// checked against the directory; throws std::logic_error on a mismatch.
std::vector<uint8_t> PackForDirectory(const PackEntry* entries, const PackName* names, int count,
                                      const std::vector<std::vector<uint8_t>>& contents,
                                      const std::string& pack_name);

// A block of `size` bytes with each piece at its offset; throws std::logic_error when a piece
// overlaps another or passes the end.
struct Piece {
  uint32_t offset;
  std::vector<uint8_t> bytes;
};
// Gives each of `loose` an offset (16-byte aligned) in the first gap of the block that holds it
// between the pieces already placed, and adds it to `pieces`; throws std::logic_error when none
// is left.
std::vector<uint32_t> PlaceInGaps(uint32_t size, std::vector<Piece>* pieces,
                                  const std::vector<std::vector<uint8_t>>& loose,
                                  const std::string& what);

std::vector<uint8_t> LayOutBlock(uint32_t size, const std::vector<Piece>& pieces,
                                 const std::string& what);

}  // namespace mkdisc

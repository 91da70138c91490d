#include "platform/gs/address_tables.h"

#include <memory>

#include "platform/gs/local_memory.h"
#include "platform/gs/regs.h"

namespace gs {
namespace {

using AddrFn = uint32_t (*)(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);

// The parts are taken from the memory's own addressing: with a buffer 32 pages wide and y inside
// the first page row, addr(x, y) - addr(0, y) is the column's share and addr(0, y) the row's;
// for the formats whose column part follows y, both are taken per row of a block.
std::unique_ptr<AddressTable> Make(AddrFn addr, uint32_t pws, uint32_t phs, uint32_t unit_shift,
                                   bool half_width, uint32_t rows_mask) {
  auto t = std::make_unique<AddressTable>();
  t->page_w_shift = pws;
  t->page_h_shift = phs;
  t->unit_shift = unit_shift;
  t->half_width = half_width;
  t->column_rows_mask = rows_mask;
  for (uint32_t y = 0; y < (1u << phs); ++y) t->row_part[y] = addr(0, 32, 0, y) - addr(0, 32, 0, y & rows_mask);
  for (uint32_t r = 0; r <= rows_mask; ++r)
    for (uint32_t x = 0; x < 2048; ++x) t->column[r][x] = addr(0, 32, x, r);
  return t;
}

struct Tables {
  std::unique_ptr<AddressTable> ct32 = Make(LocalMemory::WordAddr32, 6, 5, 6, false, 0);
  std::unique_ptr<AddressTable> z32 = Make(LocalMemory::WordAddr32Z, 6, 5, 6, false, 0);
  std::unique_ptr<AddressTable> ct16 = Make(LocalMemory::HalfAddr16, 6, 6, 7, false, 0);
  std::unique_ptr<AddressTable> ct16s = Make(LocalMemory::HalfAddr16S, 6, 6, 7, false, 0);
  std::unique_ptr<AddressTable> z16 = Make(LocalMemory::HalfAddr16Z, 6, 6, 7, false, 0);
  std::unique_ptr<AddressTable> z16s = Make(LocalMemory::HalfAddr16SZ, 6, 6, 7, false, 0);
  std::unique_ptr<AddressTable> t8 = Make(LocalMemory::ByteAddr8, 7, 6, 8, true, 15);
  std::unique_ptr<AddressTable> t4 = Make(LocalMemory::NibbleAddr4, 7, 7, 9, true, 15);
};

}  // namespace

const AddressTable* AddressTableFor(uint32_t psm) {
  static const Tables tables;
  switch (psm) {
    case kPSMCT32: case kPSMCT24: case kPSMT8H: case kPSMT4HL: case kPSMT4HH:
      return tables.ct32.get();
    case kPSMZ32: case kPSMZ24: return tables.z32.get();
    case kPSMCT16: return tables.ct16.get();
    case kPSMCT16S: return tables.ct16s.get();
    case kPSMZ16: return tables.z16.get();
    case kPSMZ16S: return tables.z16s.get();
    case kPSMT8: return tables.t8.get();
    case kPSMT4: return tables.t4.get();
    default: return nullptr;
  }
}

bool ColumnsInLines(const uint32_t* column) {
  for (uint32_t x = 0; x < 2048; ++x) {
    const uint32_t first = column[x & ~7u];
    if ((first & 15) != 0 || column[x] != first + 4 * ((x & 7) >> 1) + (x & 1)) return false;
  }
  return true;
}

}  // namespace gs

// Swizzled addresses of local memory as a sum of a row part and a column part, so that a pixel's
// address costs two look-ups and an add instead of the page/block/column arithmetic.
//
// For every format, addr(bp, bw, x, y) = (RowBase(bp, bw, y) + Column(y)[x]) modulo the memory
// size in the format's unit, exactly the address that LocalMemory's WordAddr32 .. NibbleAddr4
// give. The column part depends on x alone for the 32- and 16-bit formats; PSMT8 and PSMT4
// exchange the halves of their 8-pixel groups by row, so their column tables are chosen by
// y & 15. Coordinates wrap at 2048.
#pragma once

#include <cstdint>

namespace gs {

struct AddressTable {
  uint32_t page_w_shift = 0, page_h_shift = 0;  // page size as powers of two
  uint32_t unit_shift = 0;                      // units per block = 1 << unit_shift
  bool half_width = false;                      // pages per row = bw / 2
  uint32_t column_rows_mask = 0;                // 0, or 15 where the column part follows y
  uint32_t row_part[128] = {};                  // by y inside the page
  uint32_t column[16][2048] = {};               // by (y & column_rows_mask), then x

  // The row's part of the address (before the modulo).
  uint32_t RowBase(uint32_t bp, uint32_t bw, uint32_t y) const {
    y &= 2047;
    uint32_t per_row = half_width ? bw >> 1 : bw;
    return ((bp + (y >> page_h_shift) * per_row * 32) << unit_shift) +
           row_part[y & ((1u << page_h_shift) - 1)];
  }
  const uint32_t* Column(uint32_t y) const { return column[y & column_rows_mask]; }
  // Units in the whole memory, less one (the modulo as a mask).
  uint32_t UnitMask() const { return (uint32_t{16384} << unit_shift) - 1; }
  uint32_t Addr(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) const {
    return (RowBase(bp, bw, y) + Column(y)[x & 2047]) & UnitMask();
  }
};

// The table of a pixel format (PSMT8H/PSMT4HL/PSMT4HH use PSMCT32's); nullptr for unknown
// codes. Built once, on first use.
const AddressTable* AddressTableFor(uint32_t psm);

// Whether a column table keeps every group of eight columns (x a multiple of 8) in one 64-byte
// line of 16 words, the row's words rising with x as the 32-bit layouts' even rows have them:
// column x at 4 x ((x & 7) >> 1) + (x & 1) words after its group's first, which starts a line.
bool ColumnsInLines(const uint32_t* column);

}  // namespace gs

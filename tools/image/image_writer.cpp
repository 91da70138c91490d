/*
 * Builds texture pack files whose records sit where a fixed image table says, and paints the
 * pictures that go into them. Painters start from a blank picture sized by a table row and draw
 * 32-bit texels, top row first. Write then checks the pictures against the table, turns them
 * upside down, lets the pack writer make records and packed pixels, and moves both to the table's
 * places. Pictures must therefore be in table row order and still unflipped when they reach Write.
 */
#include "tools/image/image_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "shooter/core/draw/font.h"
#include "shooter/core/ship/hud.h"
#include "shooter/data/image_tables.h"
#include "shooter/tav/nltext.h"

namespace imagefile {

namespace {

// Copied bytewise, so `at` needs no alignment; the value takes the host's byte order, and at + 4
// must not pass the end.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// Reads from `in` and writes to a copy, so no row is overwritten before it is read. Only `pixels`
// is turned; Write refuses pictures with further levels before calling this.
tavw::Image Flipped(const tavw::Image& in) {
  tavw::Image out = in;
  const size_t w = size_t(1) << in.log2Width, h = size_t(1) << in.log2Height;
  for (size_t y = 0; y < h; ++y)
    std::copy_n(&in.pixels[y * w], w, &out.pixels[(h - 1 - y) * w]);
  return out;
}

tavw::Image Blank(const TavTexEntry& row, uint32_t colour) {
  tavw::Image im;
  im.format = row.format;
  im.log2Width = row.log2Width;
  im.log2Height = row.log2Height;
  im.pixels.assign(size_t(1) << (row.log2Width + row.log2Height), colour);
  return im;
}

// Fills the square [x0, x1) x [y0, y1) of a picture.
void Fill(tavw::Image& im, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int w = 1 << im.log2Width;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) im.pixels[size_t(y) * size_t(w) + size_t(x)] = colour;
}

// PLACEHOLDER colours of the eight font colour rows (0xAABBGGRR, opaque).
constexpr uint32_t kRowColours[8] = {0xfff8f8f8, 0xff40f8f8, 0xfff8c040, 0xff40f840,
                                     0xff4040f8, 0xfff840f8, 0xff80c0f8, 0xff40a0f8};

}  // namespace

// The end row is the only stop: a table without a format of -1 would be read past its end.
int TableRows(const TavTexEntry* table) {
  int n = 0;
  while (table[n].format != -1) ++n;
  return n;
}

std::vector<uint8_t> Write(const TavTexEntry* table, const std::vector<tavw::Image>& pictures) {
  const int rows = TableRows(table);
  if (int(pictures.size()) != rows) throw std::invalid_argument("one picture per table row");
  std::vector<tavw::Image> stored;
  for (int i = 0; i < rows; ++i) {
    const TavTexEntry& row = table[i];
    const tavw::Image& im = pictures[size_t(i)];
    if (row.paletteFlag != 0 || row.format == 19 || row.format == 20)
      throw std::invalid_argument("palette rows are not supported");
    if (im.format != row.format || im.log2Width != row.log2Width ||
        im.log2Height != row.log2Height || !im.levels.empty())
      throw std::invalid_argument("picture does not match its table row");
    // Write later patches only the image address and block offset, so the record keeps the pack
    // writer's buffer width, which must already agree with the row.
    if (tavw::BufferWidth(im.format, im.log2Width) != row.bufferWidth)
      throw std::invalid_argument("buffer width does not match its table row");
    stored.push_back(Flipped(im));
  }
  // The pack writer makes the records; the pixels then move to the table's image offsets and
  // the records take the table's block offsets.
  const tavw::Pack pack = tavw::WritePack(stored, 0);
  const uint32_t header = Get32(pack.file, 0);
  size_t data = 0;
  for (int i = 0; i < rows; ++i) {
    const size_t bytes = tavw::PackPixels(table[i].format, stored[size_t(i)].pixels).size();
    // The furthest end of any picture sets the size, not the sum, as rows may leave gaps. It is
    // rounded up to 16 bytes: offset 0x10 with 5 bytes ends at 0x15 and gives 0x20.
    data = std::max(data, (size_t(table[i].imageOffset) + bytes + 15) & ~size_t(15));
  }
  std::vector<uint8_t> file(header + data, 0);
  std::copy_n(pack.file.begin(), header, file.begin());
  for (int i = 0; i < rows; ++i) {
    const TavTexEntry& row = table[i];
    const size_t bytes = tavw::PackPixels(row.format, stored[size_t(i)].pixels).size();
    // The source offset is the pack writer's own, the target the table's. Gaps stay zero, and
    // where rows overlap the later one wins.
    std::copy_n(pack.file.begin() + header + pack.rows[size_t(i)].imageOffset, bytes,
                file.begin() + header + row.imageOffset);
    const size_t rec = kTavPackRecords + kTavRecordSize * size_t(i);
    Put32(file, rec + kTavRecImageAddr, row.imageOffset);
    const uint32_t hi = Get32(file, rec + kTavRecBitbltHi);
    // Only the low 14 bits, the destination block, change: 0x01020040 with block 16 becomes
    // 0x01020010.
    Put32(file, rec + kTavRecBitbltHi, (hi & ~0x3fffu) | (row.blockOffset & 0x3fff));
  }
  return file;
}

std::vector<tavw::Image> FontPictures() {
  std::vector<tavw::Image> out;
  for (int t = 0; t < 2; ++t) {
    tavw::Image im = Blank(FontImageTable[t], 0);
    for (int band = 0; band < 4; ++band)
      for (int cell = 0; cell < 64; ++cell) {
        // Sixteen cells a line, four lines a band: cell 18 of band 1 is at x = 32, y = 64 + 16 =
        // 80.
        const int x = cell % 16 * 16, y = band * 64 + cell / 16 * 16;
        Fill(im, x + 3, y + 2, x + 13, y + 14, kRowColours[t * 4 + band]);
      }
    out.push_back(im);
  }
  return out;
}

std::vector<tavw::Image> StageNamePictures() {
  std::vector<tavw::Image> out;
  for (int t = 0; t < 2; ++t) {
    tavw::Image im = Blank(StageNameImageTable[t], 0);
    // The width sets the cell size both ways, so the picture must be at least as tall as wide,
    // since Fill does not clip. A width of 128 gives cells of 32 and squares of 24.
    const int cell = (1 << im.log2Width) / 4;
    for (int i = 0; i < 16; ++i) {
      const int x = i % 4 * cell, y = i / 4 * cell;
      Fill(im, x + cell / 8, y + cell / 8, x + cell - cell / 8, y + cell - cell / 8, 0xfff8f8f8);
    }
    out.push_back(im);
  }
  return out;
}

std::vector<tavw::Image> TestPictures() {
  std::vector<tavw::Image> out;
  for (int i = 0; i < TableRows(TestImageTable); ++i) {
    // Blue rises as green falls: row 0 has blue 0x30 and green 0xc8, row 9 blue 0xc0 and green
    // 0x38.
    const uint32_t c = uint32_t(0x30 + 0x10 * i);
    out.push_back(Blank(TestImageTable[i], 0xff000000u | c << 16 | (0xf8 - c) << 8 | 0x80));
  }
  return out;
}

std::vector<tavw::Image> FadePictures() {
  // Alpha 0x80 is full opacity to the GS.
  return {Blank(FadeImageTable[0], 0x80ffffffu), Blank(FadeImageTable[1], 0x80000000u)};
}

tavw::Image BlankPicture(const TavTexEntry& row, uint32_t colour) { return Blank(row, colour); }

void FillRect(tavw::Image& im, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int w = 1 << im.log2Width, h = 1 << im.log2Height;
  // A rectangle wholly outside ends up with its start at or past its end, so Fill's loops do
  // nothing.
  Fill(im, std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h), colour);
}

void PaintGlyph(tavw::Image& im, char c, int x, int y, int scale, uint32_t colour) {
  // The mask keeps the index within 128 glyphs, so code 0xc1 draws as 0x41, 'A'.
  const uint8_t* bits = kTavSysFontBits[uint8_t(c) & 0x7f];
  // Bit 0x80 is the leftmost pixel. Clear bits paint nothing, so the ground shows through.
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b)
      if (bits[r] & (0x80 >> b))
        FillRect(im, x + b * scale, y + r * scale, x + (b + 1) * scale, y + (r + 1) * scale, colour);
}

// There is no wrapping: control codes such as a newline are drawn as glyphs and advance x too.
void PaintString(tavw::Image& im, const char* text, int x, int y, int scale, uint32_t colour) {
  for (const char* p = text; *p != 0; ++p, x += 8 * scale) PaintGlyph(im, *p, x, y, scale, colour);
}

std::vector<tavw::Image> ReadableFontPictures() {
  // The glyph table's first rows are the characters, one cell each; the lower-case rows after them
  // name icons drawn in the cells of other characters. Colour rows 0-6 hold the characters, so
  // text reads right in every colour; the last colour row, which the life icon switches a string
  // to, holds the icons in their cells instead.
  constexpr int kCharacterRows = 59;
  constexpr int kIconColourRow = 7;
  std::vector<tavw::Image> out;
  for (int t = 0; t < 2; ++t) {
    tavw::Image im = Blank(FontImageTable[t], 0);
    for (int band = 0; band < 4; ++band) {
      const bool icons = t * 4 + band == kIconColourRow;
      for (int i = 0; i < kGlyphRows; ++i) {
        const GlyphRow& g = GlyphTable[i];
        if (i >= kCharacterRows && !icons) continue;
        // The glyph centred in its cell, the built-in font's pixels doubled; an icon replaces the
        // character whose cell it takes.
        const int w = int(g.right - g.left), h = int(g.bottom - g.top);
        const int x = int(g.left), y = band * 64 + int(g.top);
        // Characters come earlier in the table, so the one in this cell is already painted and
        // must be cleared first.
        if (i >= kCharacterRows) FillRect(im, x, y, x + w + 1, y + h + 1, 0);
        // The doubled glyph is 16 texels wide, so a narrower cell gets a negative shift: w = 12
        // starts it at x - 2.
        PaintGlyph(im, char(g.code), x + (w - 16) / 2, y + (h - 16) / 2, 2, kRowColours[t * 4 + band]);
      }
    }
    out.push_back(im);
  }
  return out;
}

std::vector<tavw::Image> ReadableStageNamePictures() {
  std::vector<tavw::Image> out;
  for (int t = 0; t < 2; ++t) out.push_back(Blank(StageNameImageTable[t], 0));
  for (const GlyphRow& g : CaptionLetterTable) {
    tavw::Image& im = out[g.code <= 'P' ? 0 : 1];
    const int size = 1 << im.log2Width;
    // These edges are fractions of the picture, unlike the texel edges of GlyphTable: 0.25 of 128
    // is texel 32.
    const int x0 = int(g.left * float(size)), y0 = int(g.top * float(size));
    const int w = int((g.right - g.left) * float(size)), h = int((g.bottom - g.top) * float(size));
    // The largest whole scale that fits: a 32-texel cell gives 4, and one under 8 gives 0, which
    // paints nothing.
    const int scale = std::min(w, h) / 8;
    PaintGlyph(im, char(g.code), x0 + (w - 8 * scale) / 2, y0 + (h - 8 * scale) / 2, scale,
               0xfff8f8f8);
  }
  return out;
}

// These four write the plain placeholders; the readable pictures must be passed to Write with the
// same tables.
std::vector<uint8_t> WriteFontsFile() { return Write(FontImageTable, FontPictures()); }
std::vector<uint8_t> WriteStageNameFile() { return Write(StageNameImageTable, StageNamePictures()); }
std::vector<uint8_t> WriteTestFile() { return Write(TestImageTable, TestPictures()); }
std::vector<uint8_t> WriteFadeFile() { return Write(FadeImageTable, FadePictures()); }

}  // namespace imagefile

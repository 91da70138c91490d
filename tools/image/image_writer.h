// Writers of the shooter's image files (FONTS.BIN, ST_NAME.BIN, TEST.BIN, FADE.BIN and files of
// the same kind): texture packs whose records follow one of the game's image tables, so that
// UploadImage with that table puts every picture where the table's rows say and binds its id.
//
// Pictures are given top row first, as the game's sprites address them (v measured from the
// top). The sprite drawer maps v through 1 - v, so the writer stores each picture bottom row
// first.
#pragma once

#include <cstdint>
#include <vector>

#include "shooter/tav/nltexture.h"
#include "tools/tav/tav_writer.h"

namespace imagefile {

// The number of rows of a table before its end row (format -1).
int TableRows(const TavTexEntry* table);

// One picture per table row, in row order; each picture's format and size must be the row's and
// the row's buffer width the one the pack writer gives that picture. Each picture's pixels land
// at the row's image offset and its GS place is the row's block offset. Palette rows are not
// supported. Throws std::invalid_argument on a mismatch.
std::vector<uint8_t> Write(const TavTexEntry* table, const std::vector<tavw::Image>& pictures);

// Placeholder pictures for the game's own files, sized by their tables (shooter/data).
// Font: a 256 x 256 picture per font texture, four bands of 64 texels, one band per colour row;
// every glyph cell of a band holds a filled square in that colour row's colour on a clear
// ground.
std::vector<tavw::Image> FontPictures();
// Caption letters: a 4 x 4 grid of quarter cells per texture, each with a filled square.
std::vector<tavw::Image> StageNamePictures();
// The HUD panel tiles: ten tiles of solid, distinct colours.
std::vector<tavw::Image> TestPictures();
// The fade covers: texture 17 white, texture 18 black, both opaque.
std::vector<tavw::Image> FadePictures();

// Picture painting for readable placeholder content. A blank picture of a table row's format and
// size; a filled rectangle [x0, x1) x [y0, y1); a character of the built-in 8 x 8 font with its
// top-left at (x, y), every font pixel `scale` x `scale` texels; a string of such characters,
// 8 x scale texels apart. Texels outside the picture are left out.
tavw::Image BlankPicture(const TavTexEntry& row, uint32_t colour);
void FillRect(tavw::Image& im, int x0, int y0, int x1, int y1, uint32_t colour);
void PaintGlyph(tavw::Image& im, char c, int x, int y, int scale, uint32_t colour);
void PaintString(tavw::Image& im, const char* text, int x, int y, int scale, uint32_t colour);

// The sample disc's readable pictures, in the same layouts: each font glyph row of the game's
// glyph table holds its character (the built-in font doubled) in the colour row's colour, and
// each caption letter cell its letter (the built-in font four times over).
std::vector<tavw::Image> ReadableFontPictures();
std::vector<tavw::Image> ReadableStageNamePictures();

std::vector<uint8_t> WriteFontsFile();
std::vector<uint8_t> WriteStageNameFile();
std::vector<uint8_t> WriteTestFile();
std::vector<uint8_t> WriteFadeFile();

}  // namespace imagefile

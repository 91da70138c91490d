// The display: what PMODE, SMODE2, DISPFB1/2, DISPLAY1/2 and BGCOLOR select, read out of GS
// memory into an RGBA image when something asks for it (a screenshot, the frame-hash log, a
// window), plus the image's hash and PNG files.
//
// The image covers the display area of the first enabled read circuit (circuit 1 if PMODE EN1,
// else circuit 2): (DW + 1) / (MAGH + 1) pixels by (DH + 1) / (MAGV + 1) lines. Each output
// pixel is placed in video-clock units, so both circuits land where they would on the screen.
// In interlaced frame mode (SMODE2 INT=1, FFMD=1) each field shows a buffer of half the lines,
// and every buffer row fills two lines of the image; otherwise (field mode, progressive) every
// line is its own buffer row, so a field-mode image shows both fields of the buffer. Circuit 1 is
// blended over circuit 2 (or over the background colour with PMODE SLBG) with PMODE ALP, or
// with circuit 1's pixel alpha x 2 (clamped to 255) when MMOD is 1; 255 is fully circuit 1.
// Pixels that no enabled circuit covers show BGCOLOR. The image's alpha is always 255.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gs {

class Gs;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  uint32_t Pixel(int x, int y) const;  // 0xAABBGGRR
};

// Reads the picture the display shows now, from the machine's GS or a given one.
void ReadDisplay(Image& out);
void ReadDisplay(const Gs& gs, Image& out);

// A 64-bit FNV-1a hash over the width, height and pixels: equal images, equal hashes.
uint64_t HashImage(const Image& image);

// Writes an RGBA PNG (8 bits a channel). False with a message in *error on failure.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Reads a PNG written by WritePng (any PNG libpng can expand to 8-bit RGBA).
bool ReadPng(const std::string& path, Image& image, std::string* error = nullptr);

}  // namespace gs

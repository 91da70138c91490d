/*
 * Builds the file in one growing byte vector, appending each picture's header block, then its
 * levels and palette. The size helpers define the layout: Write takes its header fields from them
 * and PictureOffset sums the same totals, so a layout change must keep the helpers and Write in
 * step. Image and palette sizes come from the vectors supplied, not from the dimensions or types.
 */
#include "tools/tim2/tim2_writer.h"

#include <cstddef>

namespace tools::tim2 {
namespace {

std::size_t Align16(std::size_t n) { return (n + 15) & ~std::size_t(15); }

std::size_t HeaderSize(const Picture& p) {
  std::size_t size = 48;
  // Three levels need 16 + 12 = 28 bytes, padded to 32, so the header is 80 bytes before user
  // data.
  if (p.levels.size() > 1) size += Align16(16 + 4 * p.levels.size());
  return size + Align16(p.userData.size());
}

std::size_t ImageSize(const Picture& p) {
  std::size_t size = 0;
  for (const auto& level : p.levels) size += level.size();
  return size;
}

std::size_t TotalSize(const Picture& p) { return HeaderSize(p) + ImageSize(p) + p.clut.size(); }

uint16_t Colors(const Picture& p) {
  // A nonzero override wins even if it disagrees with the palette; otherwise 1024 bytes of type 3
  // give 256.
  if (p.clutColors) return p.clutColors;
  const std::size_t per = p.clutType == 1 ? 2 : p.clutType == 2 ? 3 : 4;
  return uint16_t(p.clut.size() / per);
}

}  // namespace

// Overwrites in place without growing the vector, so both bytes must already exist.
void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

uint32_t LevelBytes(uint8_t imageType, uint16_t width, uint16_t height, int level) {
  const uint64_t px = uint64_t(width >> level) * uint64_t(height >> level);
  uint64_t bytes = px;
  switch (imageType) {
    case 1: bytes = px * 2; break;
    case 2: bytes = px * 3; break;
    case 3: bytes = px * 4; break;
    case 4: bytes = px / 2; break;
    // Type 5 lands here, at one byte per pixel.
    default: break;
  }
  return uint32_t((bytes + 15) & ~uint64_t(15));
}

std::size_t PictureOffset(const File& file, std::size_t n) {
  std::size_t at = file.formatId == 0 ? 16 : 128;
  // An n past the last picture yields the end of the file.
  for (std::size_t i = 0; i < n && i < file.pictures.size(); ++i) at += TotalSize(file.pictures[i]);
  return at;
}

std::vector<uint8_t> Write(const File& file) {
  std::vector<uint8_t> out(file.formatId == 0 ? 16 : 128, 0);
  out[0] = 'T', out[1] = 'I', out[2] = 'M', out[3] = '2';
  out[4] = file.version;
  out[5] = file.formatId;
  Put16(out, 6, uint16_t(file.pictures.size()));
  for (const Picture& p : file.pictures) {
    const std::size_t at = out.size();
    // Zero filling supplies the padding and must precede the indexed writes below.
    out.resize(at + HeaderSize(p), 0);
    Put32(out, at + 0, uint32_t(TotalSize(p)));
    Put32(out, at + 4, uint32_t(p.clut.size()));
    Put32(out, at + 8, uint32_t(ImageSize(p)));
    Put16(out, at + 12, uint16_t(HeaderSize(p)));
    Put16(out, at + 14, Colors(p));
    out[at + 16] = 0;
    out[at + 17] = uint8_t(p.levels.size());
    out[at + 18] = p.clutType;
    out[at + 19] = p.imageType;
    Put16(out, at + 20, p.width);
    Put16(out, at + 22, p.height);
    if (p.levels.size() > 1) {
      for (std::size_t k = 0; k < p.levels.size(); ++k) {
        // Sizes start at 64 because the mip header's first 16 bytes, from 48, stay zero.
        Put32(out, at + 64 + 4 * k, uint32_t(p.levels[k].size()));
      }
    }
    const std::size_t user = at + 48 + (p.levels.size() > 1 ? Align16(16 + 4 * p.levels.size()) : 0);
    for (std::size_t i = 0; i < p.userData.size(); ++i) out[user + i] = p.userData[i];
    for (const auto& level : p.levels) out.insert(out.end(), level.begin(), level.end());
    // No padding follows, so the next picture starts exactly TotalSize(p) bytes after this one.
    out.insert(out.end(), p.clut.begin(), p.clut.end());
  }
  return out;
}

std::vector<uint8_t> WritePicture(const Picture& picture, uint8_t version, uint8_t formatId) {
  File file;
  file.version = version;
  file.formatId = formatId;
  file.pictures.push_back(picture);
  return Write(file);
}

}  // namespace tools::tim2

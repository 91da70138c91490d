// PLACEHOLDER icon data (see card_icons.h): a flat square made of twelve triangles, a one-frame
// animation and a generated two-colour picture.
#include "racer/data/card_icons.h"

#include <cstring>

namespace {

// Full-width Shift-JIS letters: 'A' is 0x82 0x60, each next letter one more.
constexpr uint8_t Hi(char) { return 0x82; }
constexpr uint8_t Lo(char c) { return uint8_t(0x60 + (c - 'A')); }

constexpr int kVertices = 36;
constexpr int kVertexRecord = 24;  // position (4 x s16), normal (4 x s16), uv (2 x s16), colour (4 x u8)
constexpr int kAnimBytes = 20 + 16;
constexpr int kTextureBytes = 128 * 128 * 2;
static_assert(20 + kVertices * kVertexRecord + kAnimBytes + kTextureBytes == kIconModelBytes);

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, int v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(unsigned(v) >> 8);
}

struct Model {
  uint8_t bytes[kIconModelBytes];
  Model() {
    std::memset(bytes, 0, sizeof(bytes));
    uint8_t* p = bytes;
    Put32(p + 0, 0x10000);
    Put32(p + 4, 1);
    Put32(p + 8, 7);
    float one = 1.0f;
    std::memcpy(p + 12, &one, 4);
    Put32(p + 16, kVertices);
    p += 20;
    // A 3 x 2 grid of squares, two triangles each, six vertices a square.
    static const int kCorner[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < kVertices; ++v, p += kVertexRecord) {
      int square = v / 6;
      int cx = square % 3, cy = square / 3;
      int x = cx + kCorner[v % 6][0], y = cy + kCorner[v % 6][1];
      Put16(p + 0, (x * 2 - 3) * 1024);
      Put16(p + 2, (y * 2 - 2) * 1024);
      Put16(p + 4, 0);
      Put16(p + 6, 0);
      Put16(p + 8, 0);
      Put16(p + 10, 0);
      Put16(p + 12, -4096);
      Put16(p + 14, 0);
      Put16(p + 16, x * 4096 / 3);
      Put16(p + 18, y * 4096 / 2);
      p[20] = p[21] = p[22] = p[23] = 0x80;
    }
    // Animation: header (tag 0x01, frame length 1, speed 1.0, offset 0, one frame), then the
    // frame (shape 0, one key, time 1.0, value 1.0).
    Put32(p + 0, 0x01);
    Put32(p + 4, 1);
    std::memcpy(p + 8, &one, 4);
    Put32(p + 12, 0);
    Put32(p + 16, 1);
    Put32(p + 20, 0);
    Put32(p + 24, 1);
    std::memcpy(p + 28, &one, 4);
    std::memcpy(p + 32, &one, 4);
    p += kAnimBytes;
    // The picture: 16-pixel checks of two greens, 1-5-5-5 pixels with the top bit set.
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x, p += 2) {
        bool dark = ((x / 16) + (y / 16)) & 1;
        int g = dark ? 10 : 26;
        Put16(p, 0x8000 | (g << 5) | (dark ? 2 : 8));
      }
    }
  }
};

}  // namespace

const uint8_t kIconTitle[kIconTitleBytes] = {
    // Line 1 "ZEPTA"
    Hi('Z'), Lo('Z'), Hi('E'), Lo('E'), Hi('P'), Lo('P'), Hi('T'), Lo('T'), Hi('A'), Lo('A'),
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // Line 2 "RACE DATA" at byte 32 ("RACE", a full-width space, "DATA")
    Hi('R'), Lo('R'), Hi('A'), Lo('A'), Hi('C'), Lo('C'), Hi('E'), Lo('E'), 0x81, 0x40,
    Hi('D'), Lo('D'), Hi('A'), Lo('A'), Hi('T'), Lo('T'), Hi('A'), Lo('A'),
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const uint8_t* IconModel_Data() {
  static const Model model;
  return model.bytes;
}

// The save set's icon files.
//
// icon.sys: the layout and every value but the title are fixed (magic, line-break offset,
// transparency, corner colours, lights, ambient colour, the three icon file names). The title
// text is PLACEHOLDER: full-width capitals "TELVODA" / "SAVE DATA", 52 bytes, the second line
// starting at byte 32.
//
// orin.ico: PLACEHOLDER content in the fixed layout: the header (0x00010000, one shape,
// texture type 7, 1.0, 36 vertices), 36 vertices of one shape (a cube, 24 bytes each: position,
// normal, texture coordinate and colour), an animation header and one frame without keys, and a
// 128 x 128 texture of 16-bit pixels (the last 32,768 bytes).
#include "shared/card_icons/save_icons.h"

#include <array>
#include <cstring>

namespace {

template <size_t N>
struct Writer {
  std::array<uint8_t, N>& out;
  size_t at = 0;
  void U8(uint8_t v) { out[at++] = v; }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Text(const char* s, size_t field) {
    size_t n = std::strlen(s);
    for (size_t i = 0; i < field; ++i) U8(i < n ? uint8_t(s[i]) : 0);
  }
};

// Full-width Shift-JIS: capitals 0x8260 + letter, the full-width space 0x8140.
void FullWidth(Writer<kIconSysSize>& w, const char* text, int chars) {
  for (int i = 0; i < chars; ++i) {
    char c = i < int(std::strlen(text)) ? text[i] : ' ';
    uint16_t code = c == ' ' ? 0x8140 : uint16_t(0x8260 + (c - 'A'));
    w.U8(uint8_t(code >> 8));
    w.U8(uint8_t(code));
  }
}

std::array<uint8_t, kIconSysSize> BuildIconSys() {
  std::array<uint8_t, kIconSysSize> a{};
  Writer<kIconSysSize> w{a};
  w.Text("PS2D", 4);
  w.U16(0);
  w.U16(32);
  w.U32(0);
  w.U32(114);
  const int32_t corners[4][4] = {{0, 127, 0, 0}, {50, 50, 50, 0}, {50, 50, 50, 0}, {0, 127, 0, 0}};
  for (auto& c : corners)
    for (int32_t v : c) w.I32(v);
  const float dirs[3][4] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {-1, 0, 0, 0}};
  for (auto& d : dirs)
    for (float v : d) w.F32(v);
  const float colours[3][4] = {{0.7f, 0.7f, 0.7f, 0}, {0.5f, 0, 0, 0}, {0.3f, 0.3f, 0.3f, 0}};
  for (auto& c : colours)
    for (float v : c) w.F32(v);
  for (float v : {0.4f, 0.4f, 0.4f, 0.0f}) w.F32(v);
  // 0x0c0: the title, 68 bytes (16 characters, then 10, then zeros).
  FullWidth(w, "TELVODA", 16);
  FullWidth(w, "SAVE DATA", 10);
  while (w.at < 0x104) w.U8(0);
  w.Text("orin.ico", 64);
  w.Text("orin.ico", 64);
  w.Text("orin.ico", 64);
  // 0x1c4: 512 zero bytes.
  return a;
}

std::array<uint8_t, kIconModelSize> BuildIconModel() {
  std::array<uint8_t, kIconModelSize> a{};
  Writer<kIconModelSize> w{a};
  w.U32(0x00010000);
  w.U32(1);
  w.U32(7);
  w.F32(1.0f);
  w.U32(36);
  // A cube of 12 triangles, fixed-point positions (4096 = 1.0).
  static const int8_t kFaces[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  static const int kCorner[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (auto& f : kFaces) {
    for (auto& c : kCorner) {
      int p[3];
      int axis = f[0] ? 0 : f[1] ? 1 : 2;
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      p[axis] = f[axis];
      p[u] = c[0];
      p[v] = c[1];
      for (int k = 0; k < 3; ++k) w.U16(uint16_t(int16_t(p[k] * 4096)));
      w.U16(0);
      for (int k = 0; k < 3; ++k) w.U16(uint16_t(int16_t(f[k] * 4096)));
      w.U16(0);
      w.U16(uint16_t(c[0] > 0 ? 4096 : 0));
      w.U16(uint16_t(c[1] > 0 ? 4096 : 0));
      w.U32(0x80808080u);
    }
  }
  // Animation header and its one frame (no keys).
  w.U32(1);
  w.U32(1);
  w.F32(1.0f);
  w.U32(0);
  w.U32(1);
  w.U32(0);
  w.U32(0);
  w.U32(0);
  w.U32(0);
  // The texture: a 128 x 128 gradient, 16-bit pixels (5:5:5, bit 15 opaque).
  while (w.at < kIconModelSize - 32768) w.U8(0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) w.U16(uint16_t(0x8000 | ((y / 4) << 5) | (x / 4) | (8 << 10)));
  return a;
}

}  // namespace

const uint8_t* IconSysTemplate() {
  static const std::array<uint8_t, kIconSysSize> data = BuildIconSys();
  return data.data();
}

const uint8_t* IconModel() {
  static const std::array<uint8_t, kIconModelSize> data = BuildIconModel();
  return data.data();
}

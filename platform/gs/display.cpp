/*
 * Builds a picture of the screen in software, pixel by pixel, from the privileged display
 * registers and local memory. ReadDisplay decodes the registers into two Circuit values, takes the
 * image size from one of them and steps over the output in that circuit's magnified units. For
 * each pixel it asks the circuits for a colour through Circuit::At and blends the answers.
 * HashImage needs only a finished Image.
 */
#include "platform/gs/display.h"

#include <algorithm>

#include "platform/gs/gs.h"

namespace gs {

uint32_t Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  return uint32_t{rgba[i]} | uint32_t{rgba[i + 1]} << 8 | uint32_t{rgba[i + 2]} << 16 |
         uint32_t{rgba[i + 3]} << 24;
}

namespace {

// dw, dh, magh and magv stay as stored, one less than the size or factor they mean, hence the + 1
// wherever they divide.
struct Circuit {
  bool enabled;
  uint32_t fbp, fbw, psm, dbx, dby;
  int dx, dy, magh, magv, dw, dh;

  Circuit(bool en, uint64_t dispfb, uint64_t display)
      : enabled(en),
        fbp(Bits(dispfb, 0, 9) * 32), fbw(Bits(dispfb, 9, 6)), psm(Bits(dispfb, 15, 5)),
        dbx(Bits(dispfb, 32, 11)), dby(Bits(dispfb, 43, 11)),
        dx(int(Bits(display, 0, 12))), dy(int(Bits(display, 12, 11))),
        magh(int(Bits(display, 23, 4))), magv(int(Bits(display, 27, 2))),
        dw(int(Bits(display, 32, 12))), dh(int(Bits(display, 44, 11))) {}

  // The colour (0xAABBGGRR, alpha as stored: 0x80 is one) at video clock `vck` and raster line
  // `line`, or false when this circuit does not cover it.
  bool At(const LocalMemory& mem, int vck, int line, bool frame_mode, uint32_t& rgba) const {
    if (!enabled) return false;
    int cx = vck - dx, cl = line - dy;
    if (cx < 0 || cx > dw || cl < 0 || cl > dh) return false;
    // With dx 636 and magh 3, clock 643 gives cx 7 and px 1: four clocks share each buffer pixel.
    uint32_t px = uint32_t(cx / (magh + 1));
    uint32_t row = uint32_t(cl / (magv + 1));
    if (frame_mode) row /= 2;
    uint32_t raw = mem.ReadPixel(psm, fbp, fbw, dbx + px, dby + row);
    switch (psm) {
      case kPSMCT32: rgba = raw; break;
      case kPSMCT24: rgba = (raw & 0xffffff) | 0x80000000u; break;
      case kPSMCT16: case kPSMCT16S:
        rgba = (raw & 0x1f) << 3 | ((raw >> 5) & 0x1f) << 11 | ((raw >> 10) & 0x1f) << 19 |
               ((raw & 0x8000) ? 0x80000000u : 0);
        break;
      // An unhandled format gives black with alpha 0 but still counts as covered, so it is blended
      // like other pixels.
      default: rgba = 0; break;
    }
    return true;
  }
};

}  // namespace

void ReadDisplay(Image& out) { ReadDisplay(Get(), out); }

void ReadDisplay(const Gs& gs, Image& out) {
  const PrivRegs& p = gs.priv();
  bool en1 = p.pmode & 1, en2 = (p.pmode >> 1) & 1;
  bool mmod = (p.pmode >> 5) & 1, slbg = (p.pmode >> 7) & 1;
  int alp = int(Bits(p.pmode, 8, 8));
  bool frame_mode = (p.smode2 & 1) && (p.smode2 & 2);
  Circuit c1(en1, p.dispfb1, p.display1), c2(en2, p.dispfb2, p.display2);
  // With both circuits off, a nonzero DISPLAY2 still sets the size, and the image is then all
  // background.
  const Circuit& ref = en1 ? c1 : (en2 || p.display2 != 0 ? c2 : c1);
  int width = (ref.dw + 1) / (ref.magh + 1);
  int height = (ref.dh + 1) / (ref.magv + 1);
  if (ref.dw == 0 && ref.dh == 0) {
    width = 640;  // nothing set up yet: a blank screen of the usual size
    height = 448;
  }
  out.width = width;
  out.height = height;
  out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
  uint32_t bg = uint32_t(p.bgcolor & 0xffffff);
  const LocalMemory& mem = gs.memory();
  for (int j = 0; j < height; ++j) {
    int line = ref.dy + j * (ref.magv + 1);
    for (int i = 0; i < width; ++i) {
      // At divides by the same factor, so the reference circuit yields exactly column i, while the
      // other is sampled wherever its own offset and scale put this clock.
      int vck = ref.dx + i * (ref.magh + 1);
      uint32_t p1 = 0, p2 = 0;
      bool has1 = c1.At(mem, vck, line, frame_mode, p1);
      uint32_t under = bg;
      if (!slbg && c2.At(mem, vck, line, frame_mode, p2)) under = p2;
      uint32_t result = under;
      if (has1) {
        int a = mmod ? std::min(int(p1 >> 24) * 2, 255) : alp;
        result = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          int v1 = int((p1 >> sh) & 0xff), v2 = int((under >> sh) & 0xff);
          // 200 over 100 with a = 128 gives 38300 / 255 = 150; a = 255 returns v1 exactly and a =
          // 0 returns v2.
          result |= uint32_t((v1 * a + v2 * (255 - a)) / 255) << sh;
        }
      }
      uint8_t* d = &out.rgba[(size_t(j) * size_t(width) + size_t(i)) * 4];
      d[0] = uint8_t(result);
      d[1] = uint8_t(result >> 8);
      d[2] = uint8_t(result >> 16);
      d[3] = 255;
    }
  }
}

uint64_t HashImage(const Image& image) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&](uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  };
  // The size goes in first, low byte first, so a 2x1 and a 1x2 image with equal bytes feed the
  // hash differently.
  for (int k = 0; k < 4; ++k) add(uint8_t(uint32_t(image.width) >> (8 * k)));
  for (int k = 0; k < 4; ++k) add(uint8_t(uint32_t(image.height) >> (8 * k)));
  for (uint8_t b : image.rgba) add(b);
  return h;
}

}  // namespace gs

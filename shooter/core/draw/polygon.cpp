#include "shooter/core/draw/polygon.h"

#include <cstring>

#include "platform/core/console.h"
#include "shooter/tav/nlsprite.h"

namespace {

// The register set of one drawing context, laid out as a material record: TEX0 at 0x60, TEX1,
// ALPHA at 0x70, TEST at 0x80, MIPTBP1, MIPTBP2, CLAMP at 0xa0. All zero but the blend word.
struct alignas(16) PolygonRegs {
  uint8_t bytes[0xb0];
};
constexpr uint32_t kAlphaOffset = 0x70;
constexpr uint64_t kSourceOverDestination = 0x44;

PolygonRegs g_regs;
TavStripVertex g_strip[kShadedPolygonMax];

}  // namespace

void DrawShadedPolygon(int count, const ShadedVertex* vertices) {
  if (count > kShadedPolygonMax) {
    platform::Printf("DrawShadedPolygon: %d vertices refused (at most %d)\n", count,
                     kShadedPolygonMax);
    return;
  }
  if (count < 1 || vertices == nullptr) return;

  std::memset(g_regs.bytes, 0, sizeof g_regs.bytes);
  std::memcpy(g_regs.bytes + kAlphaOffset, &kSourceOverDestination, 8);
  nlBlurSendRegs(0, g_regs.bytes);

  for (int i = 0; i < count; ++i) {
    const ShadedVertex& v = vertices[i];
    const uint32_t a = v.colour >> 24;
    g_strip[i] = TavStripVertex{(v.colour & 0x00ffffffu) | (a * 128 / 255) << 24, v.x, v.y, v.z,
                                0.0f, 0.0f};
  }
  TavStrip strip{kShadedPolygonPrim, uint32_t(count), g_strip};
  nlDrawStrip(&strip);
}

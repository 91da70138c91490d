#include "host/bench/frame_workload.h"

#include "host/bench/rng.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"

namespace bench {
namespace {

using namespace gs;  // register addresses and builders

constexpr uint32_t kOffset = 2048 - 320;  // the drawing area centred in the window
constexpr uint32_t kFbp = 0;              // frame at page 0, 640 wide
constexpr uint32_t kZbp = 140;            // depth after the frame (448 rows of 10 pages)
constexpr uint32_t kTexBlock = 280 * 32;  // 256 x 256 PSMT8 texture
constexpr uint32_t kClutBlock = kTexBlock + 512;

void Upload(std::vector<RegWrite>& w, uint32_t dbp, uint32_t dbw, uint32_t psm, uint32_t width,
            uint32_t height, const std::vector<uint8_t>& bytes) {
  w.push_back({kBITBLTBUF, gs::MakeBitbltbuf(0, 0, 0, dbp, dbw, psm)});
  w.push_back({kTRXPOS, gs::MakeTrxpos(0, 0, 0, 0)});
  w.push_back({kTRXREG, gs::MakeTrxreg(width, height)});
  w.push_back({kTRXDIR, 0});
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint64_t word = 0;
    for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k) word |= uint64_t{bytes[i + k]} << (8 * k);
    w.push_back({kHWREG, word});
  }
}

uint32_t X(int px16) { return uint32_t(int(kOffset * 16) + px16); }

}  // namespace

FrameWorkload MakeGameFrame() {
  FrameWorkload wl;
  Rng rng;
  std::vector<RegWrite>& s = wl.setup;
  // The texture: 256 x 256 indices in soft bands, and a 256-entry palette with alpha.
  std::vector<uint8_t> texels(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) texels[size_t(y * 256 + x)] = uint8_t((x / 8 + y / 8) * 7 + (x ^ y) / 32);
  Upload(s, kTexBlock, 4, gs::kPSMT8, 256, 256, texels);
  std::vector<uint8_t> palette(256 * 4);
  for (int i = 0; i < 256; ++i) {
    palette[size_t(i * 4 + 0)] = uint8_t(i);
    palette[size_t(i * 4 + 1)] = uint8_t(255 - i);
    palette[size_t(i * 4 + 2)] = uint8_t((i * 37) & 0xff);
    palette[size_t(i * 4 + 3)] = uint8_t(0x40 + (i & 0x7f));
  }
  Upload(s, kClutBlock, 1, gs::kPSMCT32, 16, 16, palette);

  std::vector<RegWrite>& f = wl.frame;
  f.push_back({kFRAME_1, gs::MakeFrame(kFbp, 10, gs::kPSMCT32)});
  f.push_back({kZBUF_1, gs::MakeZbuf(kZbp, gs::kPSMZ24 & 0xf, false)});
  f.push_back({kXYOFFSET_1, gs::MakeXyoffset(kOffset * 16, kOffset * 16)});
  f.push_back({kSCISSOR_1, gs::MakeScissor(0, 639, 0, 447)});
  f.push_back({kPRMODECONT, 1});
  f.push_back({kCOLCLAMP, 1});
  f.push_back({kTEXA, uint64_t{0x80} | uint64_t{0x80} << 32});

  // The clear: one untextured sprite over the screen, depth written without a test.
  f.push_back({kTEST_1, gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 1)});
  f.push_back({kPRIM, gs::MakePrim(gs::kSprite, false, false, false, false, false, false, false)});
  f.push_back({kRGBAQ, gs::MakeRgbaq(0x10, 0x18, 0x30, 0x80)});
  f.push_back({kXYZ2, gs::MakeXyz(X(0), X(0), 0)});
  f.push_back({kXYZ2, gs::MakeXyz(X(640 * 16), X(448 * 16), 0)});

  // The triangles: depth test GEQUAL and write, modulated bilinear texture, blended.
  f.push_back({kTEST_1, gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 2)});
  f.push_back({kTEX0_1, gs::MakeTex0(kTexBlock, 4, gs::kPSMT8, 8, 8, 1, 0, kClutBlock,
                                     gs::kPSMCT32, 0, 0, 1)});
  f.push_back({kTEX1_1, uint64_t{1} << 5 | uint64_t{1} << 6});  // MMAG, MMIN linear
  f.push_back({kCLAMP_1, 0});                                    // repeat
  f.push_back({kALPHA_1, gs::MakeAlpha(0, 1, 0, 1, 0)});         // (Cs - Cd) * As + Cd
  f.push_back({kPRIM, gs::MakePrim(gs::kTriangle, true, true, false, true, false, false, false)});
  for (int i = 0; i < 3000; ++i) {
    // A triangle about 25 pixels from its centre somewhere on the screen, at one depth with a slope.
    int cx = rng.Range(0, 640 * 16), cy = rng.Range(0, 448 * 16);
    uint32_t z = 0x100000 + rng.Next() % 0xe00000;
    for (int k = 0; k < 3; ++k) {
      int x = cx + rng.Range(-25 * 16, 25 * 16), y = cy + rng.Range(-25 * 16, 25 * 16);
      float q = 0.5f + rng.Unit();
      float u = rng.Unit() * 2.0f, v = rng.Unit() * 2.0f;
      f.push_back({kRGBAQ, gs::MakeRgbaq(uint32_t(rng.Range(0x40, 0xff)), uint32_t(rng.Range(0x40, 0xff)),
                                         uint32_t(rng.Range(0x40, 0xff)), uint32_t(rng.Range(0x40, 0x80)), q)});
      f.push_back({kST, gs::MakeSt(u * q, v * q)});
      f.push_back({kXYZ2, gs::MakeXyz(X(x), X(y), z + uint32_t(rng.Range(0, 0x4000)))});
    }
  }

  // The sprites: 32 x 32, texel coordinates, blended, over everything.
  f.push_back({kTEST_1, gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 1)});
  f.push_back({kPRIM, gs::MakePrim(gs::kSprite, false, true, false, true, false, true, false)});
  for (int i = 0; i < 300; ++i) {
    int x = rng.Range(0, 608) * 16, y = rng.Range(0, 416) * 16;
    int u = rng.Range(0, 200) * 16, v = rng.Range(0, 200) * 16;
    f.push_back({kRGBAQ, gs::MakeRgbaq(0x80, 0x80, 0x80, 0x80)});
    f.push_back({kUV, gs::MakeUv(uint32_t(u), uint32_t(v))});
    f.push_back({kXYZ2, gs::MakeXyz(X(x), X(y), 0xffffff)});
    f.push_back({kUV, gs::MakeUv(uint32_t(u + 32 * 16), uint32_t(v + 32 * 16))});
    f.push_back({kXYZ2, gs::MakeXyz(X(x + 32 * 16), X(y + 32 * 16), 0xffffff)});
  }
  return wl;
}

}  // namespace bench

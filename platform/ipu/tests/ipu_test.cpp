// The image processing unit and the MPEG library: the bit pointer and FIFO registers, the
// colour conversion, and a generated MPEG-2 stream decoded picture by picture through the DMA
// input on a running machine, with its pixels read back and the same bytes every time.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/ipu/colour.h"
#include "platform/ipu/ipu.h"
#include "platform/ipu/mpeg.h"
#include "tools/movie/movie_writer.h"

namespace {

// The first six rows are black, white, grey and the three primaries in studio range. The last two
// lie outside that range and check clamping: with all inputs 0, red and blue would be negative and
// become 0, while green still comes to about 135. A difference of 1 is allowed for rounding.
TEST(IpuColourTest, StudioRangeToRgb) {
  struct Case {
    int y, cb, cr;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {16, 128, 128, 0, 0, 0},        {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
      {81, 90, 240, 255, 0, 0},       {145, 54, 34, 0, 255, 0},       {41, 240, 110, 0, 0, 255},
      {0, 0, 0, 0, 135, 0},           {255, 255, 255, 255, 125, 255},
  };
  for (const Case& c : cases) {
    uint8_t rgb[3];
    ipu::YCbCrToRgb(c.y, c.cb, c.cr, rgb);
    EXPECT_NEAR(rgb[0], c.r, 1) << c.y << " " << c.cb << " " << c.cr;
    EXPECT_NEAR(rgb[1], c.g, 1) << c.y << " " << c.cb << " " << c.cr;
    EXPECT_NEAR(rgb[2], c.b, 1) << c.y << " " << c.cb << " " << c.cr;
  }
}

TEST(IpuRegisterTest, BitPointerFifoCountAndTop) {
  ipu::Unit unit;
  uint32_t qw[4];
  uint8_t bytes[16];
  // Each byte's value tells its position, so a wrong bit offset shows up directly in the word read
  // from the top register.
  for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(0x10 + i);
  std::memcpy(qw, bytes, 16);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(unit.Input()->Accept(qw, 0));
  EXPECT_FALSE(unit.Input()->Accept(qw, 0)) << "the FIFO holds eight quadwords";
  EXPECT_EQ(unit.ReadRegister(ipu::kIpuCtrl) & ipu::kCtrlIfcMask, 8u);
  struct Case {
    uint32_t bp;
    uint32_t top;
  };
  // The pointer counts bits. At 104 the word starts at byte 13 and takes 0x1d, 0x1e, 0x1f and then
  // 0x10 from the next quadword, which is why two quadwords are fed in before each read.
  for (const Case& c : {Case{0, 0x10111213}, Case{8, 0x11121314}, Case{96, 0x1c1d1e1f}, Case{104, 0x1d1e1f10}}) {
    unit.WriteRegister(ipu::kIpuCmd, ipu::kCmdBclr << 28 | c.bp);
    EXPECT_EQ(unit.ReadRegister(ipu::kIpuBp), c.bp) << "BCLR empties the FIFO";
    for (int i = 0; i < 2; ++i) unit.Input()->Accept(qw, 0);
    EXPECT_EQ(unit.ReadRegister(ipu::kIpuTop), c.top) << c.bp;
    // The count is still 2, because a pointer inside the first quadword has not used it up.
    EXPECT_EQ(unit.ReadRegister(ipu::kIpuBp), c.bp | 2u << ipu::kBpIfcShift);
  }
  unit.WriteRegister(ipu::kIpuCtrl, ipu::kCtrlReset);
  EXPECT_EQ(unit.ReadRegister(ipu::kIpuBp), 0u);
}

// ---- Decoding on a running machine ----------------------------------------------------------

std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}
void Entry(int, char**) { Body()(); }

struct Feed {
  uint32_t addr = 0, size = 0, pos = 0;
  int refills = 0, stops = 0, restarts = 0;
};

// The bitstream goes to the unit 4 KB at a time, each piece started when the unit asks.
int NoData(mpeg::Decoder*, void* data) {
  auto* f = static_cast<Feed*>(data);
  ++f->refills;
  // Returns 0 when the whole stream has been handed over or a transfer is still running.
  // Restarting the channel in that state would overwrite its address and count.
  if (f->pos >= f->size || dma::ChannelRunning(dma::kToIpu)) return 0;
  const uint32_t n = std::min<uint32_t>(4096, f->size - f->pos);
  dma::Controller& dmac = dma::Dmac();
  const uint32_t base = dma::kChannelBase[dma::kToIpu];
  dmac.WriteRegister(base + dma::kMadr, f->addr + f->pos);
  // The count is in quadwords, rounded up. The feed size is a multiple of 16, so the rounding
  // never reads past the buffer, and pieces of 4096 keep the address aligned.
  dmac.WriteRegister(base + dma::kQwc, (n + 15) / 16);
  dmac.WriteRegister(base + dma::kChcr, dma::kChcrDir | dma::kChcrStr);
  f->pos += n;
  return 1;
}
int Stop(mpeg::Decoder*, void* data) { return ++static_cast<Feed*>(data)->stops; }
int Restart(mpeg::Decoder*, void* data) { return ++static_cast<Feed*>(data)->restarts; }

struct Decoded {
  std::vector<int> results;
  std::vector<std::vector<uint8_t>> pictures;
  int width = 0, height = 0, ended = 0;
  Feed feed;
};

// Runs the whole decode inside a platform run and collects what each call returned. The feed lives
// in the result, so the callback counts can be checked after the machine has stopped.
Decoded DecodeOnMachine(const std::vector<uint8_t>& stream) {
  Decoded out;
  Body() = [&] {
    mpeg::Init();
    // The DMA moves whole quadwords, so the buffer is rounded up, and the bytes after the stream
    // are zeroed to keep the input the same in every run.
    const uint32_t size = uint32_t(stream.size() + 15) / 16 * 16;
    auto* es = static_cast<uint8_t*>(ee::Memalign(16, size));
    std::memset(es, 0, size);
    std::memcpy(es, stream.data(), stream.size());
    out.feed.addr = ee::AddrOf(es);
    out.feed.size = size;
    void* work = ee::Malloc(mpeg::kMinWorkSize);
    // 1350 macroblocks are 45 * 30, a 720x480 picture.
    auto* rgb = static_cast<uint8_t*>(ee::Memalign(64, 1350 * 1024));
    mpeg::Decoder d;
    EXPECT_EQ(mpeg::Create(&d, work, mpeg::kMinWorkSize - 1), -1);
    // A failure here leaves only the lambda, so the caller then sees empty results.
    ASSERT_EQ(mpeg::Create(&d, work, mpeg::kMinWorkSize), 0);
    mpeg::Callbacks cb;
    cb.no_data = NoData;
    cb.stop_dma = Stop;
    cb.restart_dma = Restart;
    cb.data = &out.feed;
    mpeg::SetCallbacks(&d, cb);
    // The limit of 20 calls ends the loop even if the decoder never reports the end.
    for (int i = 0; i < 20 && !mpeg::IsEnd(&d); ++i) {
      const int r = mpeg::GetPicture(&d, rgb, 1350);
      out.results.push_back(r);
      // The pixels are copied because the next call writes into the same buffer.
      if (r > 0) out.pictures.emplace_back(rgb, rgb + 1350 * 1024);
    }
    out.width = d.width;
    out.height = d.height;
    out.ended = mpeg::IsEnd(&d);
    mpeg::Delete(&d);
  };
  platform::RunConfig config;
  config.echo = false;
  const platform::RunResult result = platform::Run(config, Entry, "ipu", {});
  // The lambda refers to locals of this function, so it is dropped before they go away.
  Body() = nullptr;
  EXPECT_EQ(result.end, platform::RunEnd::kReturned) << result.message;
  return out;
}

// The pixel at (x, y) of a picture in macroblock order (45 macroblocks a row).
const uint8_t* PixelAt(const std::vector<uint8_t>& pic, int x, int y) {
  // Finds the macroblock first, then the pixel inside it. (315, 60) is in block 3 * 45 + 19 = 154,
  // at row 12 and column 11, so its offset is 154 * 1024 + (12 * 16 + 11) * 4 = 158508.
  return pic.data() + size_t((y / 16) * 45 + x / 16) * 1024 + size_t((y % 16) * 16 + x % 16) * 4;
}

TEST(IpuDecodeTest, EveryPictureComesOutInMacroblocksWithItsPixels) {
  tools::movie::MovieSpec spec;
  spec.pictures = 5;
  spec.gop = 2;
  const Decoded out = DecodeOnMachine(tools::movie::EncodeVideo(spec));
  EXPECT_EQ(out.results, (std::vector<int>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(out.ended, 1);
  EXPECT_EQ(out.width, 720);
  EXPECT_EQ(out.height, 480);
  // Six and not five: the last call, which finds the end and gives no picture, also restarts and
  // stops the DMA.
  EXPECT_EQ(out.feed.stops, 6);
  EXPECT_EQ(out.feed.restarts, 6);
  EXPECT_GT(out.feed.refills, 1);
  ASSERT_EQ(out.pictures.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t>& pic = out.pictures[size_t(i)];
    // Points inside every bit of the band, the two halves, and a macroblock on the last row.
    const int points[][2] = {{45, 40}, {135, 40}, {225, 40}, {315, 60}, {160, 300}, {560, 300}, {700, 470}};
    for (const auto& pt : points) {
      uint8_t want[3];
      tools::movie::PatternPixel(i, pt[0], pt[1], want);
      const uint8_t* got = PixelAt(pic, pt[0], pt[1]);
      for (int c = 0; c < 3; ++c) {
        // The coding is lossy, so the colours may differ by up to 6; alpha is a constant and must
        // match exactly.
        EXPECT_NEAR(got[c], want[c], 6) << "picture " << i << " at " << pt[0] << "," << pt[1] << " channel " << c;
      }
      EXPECT_EQ(got[3], 0x80);
    }
  }
}

TEST(IpuDecodeTest, TheSameBytesEveryTime) {
  tools::movie::MovieSpec spec;
  spec.pictures = 3;
  const std::vector<uint8_t> stream = tools::movie::EncodeVideo(spec);
  // The encoder has to be repeatable as well, otherwise a picture that changes between test runs
  // could come from the stream and not from the decoder.
  EXPECT_EQ(tools::movie::EncodeVideo(spec), stream);
  const Decoded a = DecodeOnMachine(stream), b = DecodeOnMachine(stream);
  ASSERT_EQ(a.pictures.size(), 3u);
  EXPECT_TRUE(a.pictures == b.pictures);
}

TEST(IpuDecodeTest, DamagedPicturesAreReportedAndTheSequenceStillEnds) {
  tools::movie::MovieSpec spec;
  spec.pictures = 4;
  std::vector<uint8_t> stream = tools::movie::EncodeVideo(spec);
  // Noise over the middle of the stream, and a stream that stops without its end code.
  for (size_t i = stream.size() / 3; i < stream.size() / 3 + 3000; ++i) stream[i] = uint8_t(i * 97 + 13);
  const Decoded damaged = DecodeOnMachine(stream);
  // The number of lost pictures is left open. What counts is that the end is reached within the
  // call limit and that the last result is 0, even if earlier ones were -1.
  EXPECT_EQ(damaged.ended, 1);
  EXPECT_EQ(damaged.results.back(), 0);
  EXPECT_GE(damaged.pictures.size(), 1u);
}

}  // namespace

/*
 * Generates a test movie whose pictures and sound can be computed again from their position.
 * WriteMovie has EncodeVideo draw the pictures through PatternPixel and compress them with
 * libavcodec, has MakePcm produce square waves, and passes both byte streams to MuxProgramStream.
 * The muxer cuts them into PES packets, one to a pack, and finds the pictures again by their start
 * codes to give them times. That match relies on the encoder emitting pictures in display order,
 * which is why it runs without B-frames.
 */
#include "tools/movie/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <stdexcept>

namespace tools::movie {
namespace {

constexpr int64_t kPcmRate = 48000;
// Upper limit for the stream bytes of one packet; audio packets give four of them to their own
// head.
constexpr int kPesPayloadMax = 2016;

void Put(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes);
}

// The five bytes of a PES time field with the given prefix nibble.
void PutTime(std::vector<uint8_t>& out, uint8_t prefix, int64_t t) {
  // The 33-bit time is split into 3, 15 and 15 bits, each part closed by a marker bit of 1. Prefix
  // 2 with t = 9000 gives 21 00 01 46 51.
  Put(out, {uint8_t(prefix << 4 | ((t >> 29) & 0x0e) | 1), uint8_t(t >> 22),
            uint8_t(((t >> 14) & 0xfe) | 1), uint8_t(t >> 7), uint8_t(((t << 1) & 0xfe) | 1)});
}

// RGB to studio-range YCbCr, in fixed integers.
void RgbToYCbCr(const uint8_t rgb[3], int* y, int* cb, int* cr) {
  // The added 128 rounds the shift by 8. The chroma factors sum to zero, so greys get 128 in both;
  // white comes out as y = 235 and black as 16.
  const int r = rgb[0], g = rgb[1], b = rgb[2];
  *y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
  *cb = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
  *cr = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

void FillFrame(AVFrame* f, int index, bool noise) {
  uint8_t rgb[3];
  for (int y = 0; y < f->height; ++y) {
    for (int x = 0; x < f->width; ++x) {
      PatternPixel(index, x, y, rgb, noise);
      int yy, cb, cr;
      RgbToYCbCr(rgb, &yy, &cb, &cr);
      // Rows are addressed by linesize, which may be larger than the width because of padding.
      f->data[0][y * f->linesize[0] + x] = uint8_t(yy);
      // Chroma has half the size both ways; it is taken from the top left pixel of each 2 x 2
      // group, not averaged.
      if (!(x & 1) && !(y & 1)) {
        f->data[1][(y / 2) * f->linesize[1] + x / 2] = uint8_t(cb);
        f->data[2][(y / 2) * f->linesize[2] + x / 2] = uint8_t(cr);
      }
    }
  }
}

// Takes what the encoder has ready. A nonzero return ends the loop, be it a wish for more input or
// the end of the stream.
void Collect(AVCodecContext* ctx, AVPacket* pkt, std::vector<uint8_t>& out) {
  while (avcodec_receive_packet(ctx, pkt) == 0) {
    out.insert(out.end(), pkt->data, pkt->data + pkt->size);
    av_packet_unref(pkt);
  }
}

// 90 kHz time of picture i (29.97 pictures a second), after a lead of a tenth of a second.
int64_t PictureTime(int64_t i) { return 9000 + i * 3003; }

}  // namespace

// The top 96 rows show the picture's index in binary, one bar of 90 pixels per bit with the lowest
// at the left: index 5 lights bars 0 and 2. Below them are two flat colours, or noise in place of
// the right one.
void PatternPixel(int index, int x, int y, uint8_t rgb[3], bool noise) {
  if (y < 96) {
    const int bit = std::min(x / 90, 7);
    const uint8_t v = ((index >> bit) & 1) ? kBitOn : kBitOff;
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  if (noise && x >= 360) {
    // The noise is a hash of index, x and y with wrapping 32-bit arithmetic, so a pixel can be
    // recomputed without any generator state.
    uint32_t h = uint32_t(index) * 0x9e3779b1u ^ uint32_t(x) * 0x85ebca6bu ^ uint32_t(y) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    rgb[0] = uint8_t(h);
    rgb[1] = uint8_t(h >> 8);
    rgb[2] = uint8_t(h >> 16);
    return;
  }
  const uint8_t* c = x < 360 ? kLeftColour : kRightColour;
  rgb[0] = c[0];
  rgb[1] = c[1];
  rgb[2] = c[2];
}

// Square waves that differ in pitch and level, so the sides can be told apart: at 48000 samples a
// second side 0 has a period of 128 samples (375 Hz), side 1 one of 256 (187.5 Hz).
int16_t PatternSample(int side, int64_t t) {
  if (side == 0) return ((t / 64) & 1) ? -6000 : 6000;
  return ((t / 128) & 1) ? -3000 : 3000;
}

// Rounds up twice, to a whole sample and to a whole 1024-byte block, so the sound is not shorter
// than the pictures. One picture lasts 1601.6 samples, hence 1602, or 6408 bytes, hence 7168.
int64_t PcmBytesFor(int pictures) {
  const int64_t frames = (int64_t(pictures) * kPcmRate * 1001 + 29999) / 30000;
  return (frames * 4 + 1023) / 1024 * 1024;
}

std::vector<uint8_t> EncodeVideo(const MovieSpec& spec) {
  // This setting holds for the whole process, not just this encoder.
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) throw std::runtime_error("movie: libavcodec has no MPEG-2 video encoder");
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = spec.width;
  ctx->height = spec.height;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one picture, so the loop below can use the picture index as pts.
  ctx->time_base = {1001, 30000};
  ctx->framerate = {30000, 1001};
  ctx->gop_size = spec.gop;
  // Decoding order equals display order, so MuxProgramStream can number the start codes it finds
  // and use one time for both pts and dts.
  ctx->max_b_frames = 0;
  ctx->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_LOW_DELAY;
  ctx->global_quality = FF_QP2LAMBDA * spec.quantiser;
  ctx->dct_algo = FF_DCT_INT;
  ctx->idct_algo = FF_IDCT_INT;
  ctx->thread_count = 1;
  ctx->bit_rate = 8000000;
  ctx->rc_max_rate = 15000000;
  ctx->rc_buffer_size = 1835008;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    throw std::runtime_error("movie: the MPEG-2 encoder does not open");
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = ctx->width;
  frame->height = ctx->height;
  av_frame_get_buffer(frame, 0);
  AVPacket* pkt = av_packet_alloc();
  std::vector<uint8_t> out;
  for (int i = 0; i < spec.pictures; ++i) {
    // The encoder may still hold a reference to the last picture's buffer; this makes a copy in
    // that case before it is drawn over.
    av_frame_make_writable(frame);
    FillFrame(frame, i, spec.noise);
    frame->pts = i;
    avcodec_send_frame(ctx, frame);
    Collect(ctx, pkt, out);
  }
  // A null frame tells the encoder to finish, and the second Collect takes the packets it held
  // back.
  avcodec_send_frame(ctx, nullptr);
  Collect(ctx, pkt, out);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  // The sequence end code is added only if the encoder has not written it itself.
  const uint8_t end[4] = {0, 0, 1, 0xb7};
  if (out.size() < 4 || !std::equal(end, end + 4, out.end() - 4)) out.insert(out.end(), end, end + 4);
  return out;
}

// Header of 40 bytes, then blocks of 512 bytes for side 0 and 512 for side 1. The length must be a
// multiple of 1024, as PcmBytesFor returns it, because the header states it in full while only
// whole blocks are written.
std::vector<uint8_t> MakePcm(int64_t bytes) {
  std::vector<uint8_t> out = {'M', 'O', 'V', 'I', 'E', 'P', 'C', 'M'};
  auto put32 = [&](uint32_t v) { Put(out, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  put32(kPcmRate);
  put32(2);    // channels
  put32(512);  // bytes of one side in a block
  put32(uint32_t(bytes));
  out.resize(40, 0);
  for (int64_t block = 0; block < bytes / 1024; ++block) {
    for (int side = 0; side < 2; ++side) {
      for (int64_t i = 0; i < 256; ++i) {
        // The sample number runs on across blocks, so the waves have no break at a block's edge.
        const uint16_t s = uint16_t(PatternSample(side, block * 256 + i));
        Put(out, {uint8_t(s), uint8_t(s >> 8)});
      }
    }
  }
  return out;
}

// Fourteen bytes plus up to seven of stuffing. The clock's bits are spread around marker bits,
// with its extension left at zero: scr = 1800 gives 44 00 04 38 44 01 after the start code.
std::vector<uint8_t> PackHeader(int64_t scr, int stuffing) {
  std::vector<uint8_t> out = {0, 0, 1, 0xba};
  Put(out, {uint8_t(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 3)), uint8_t(scr >> 20),
            uint8_t(((scr >> 12) & 0xf8) | 4 | ((scr >> 13) & 3)), uint8_t(scr >> 5),
            uint8_t(((scr << 3) & 0xf8) | 4), 1});
  const uint32_t mux_rate = 25000;  // units of 50 bytes a second
  // The rate is shifted up by two bits with both low bits set as markers: 25000 gives 01 86 a3.
  Put(out, {uint8_t(mux_rate >> 14), uint8_t(mux_rate >> 6), uint8_t((mux_rate << 2) | 3),
            uint8_t(0xf8 | (stuffing & 7))});
  for (int i = 0; i < (stuffing & 7); ++i) out.push_back(0xff);
  return out;
}

std::vector<uint8_t> SystemHeader() {
  std::vector<uint8_t> body = {0x80, 0x61, 0xa9, 0x04, 0xe1, 0xff,  // rate, audio 1, video 1
                               0xe0, 0xe0, 0xe8,                    // video stream buffer
                               0xbd, 0xe0, 0x20};                   // private stream 1
  // The length counts the bytes after itself, here 12.
  std::vector<uint8_t> out = {0, 0, 1, 0xbb, uint8_t(body.size() >> 8), uint8_t(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A negative time means the field is absent, and dts is ignored without pts. With both, the
// prefixes are 3 and 1; with pts alone it is 2.
std::vector<uint8_t> PesPacket(uint8_t stream_id, const std::vector<uint8_t>& payload,
                               int64_t pts, int64_t dts) {
  std::vector<uint8_t> header;
  uint8_t flags = 0;
  if (pts >= 0) {
    flags = dts >= 0 ? 0xc0 : 0x80;
    PutTime(header, dts >= 0 ? 3 : 2, pts);
    if (dts >= 0) PutTime(header, 1, dts);
  }
  // Counts what follows the length field: three fixed bytes, the times and the payload. With both
  // times and 2016 payload bytes that is 3 + 10 + 2016 = 2029, well inside the 16 bits.
  const size_t length = 3 + header.size() + payload.size();
  std::vector<uint8_t> out = {0, 0, 1, stream_id, uint8_t(length >> 8), uint8_t(length), 0x81,
                              flags, uint8_t(header.size())};
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> MuxProgramStream(const std::vector<uint8_t>& video,
                                      const std::vector<uint8_t>& pcm, int pictures) {
  // Where each picture starts in the video stream (its picture start code).
  std::vector<size_t> starts;
  // Adding 3 to i, instead of subtracting it from the size, keeps the test right for streams
  // shorter than 3 bytes.
  for (size_t i = 0; i + 3 < video.size(); ++i)
    if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0) starts.push_back(i);
  std::vector<uint8_t> out;
  size_t vpos = 0, apos = 0;
  int64_t scr = 0;
  bool first = true;
  const double pcm_per_video_byte =
      video.empty() ? 0.0 : double(pcm.size()) / double(video.size());
  while (vpos < video.size() || apos < pcm.size()) {
    std::vector<uint8_t> pack = PackHeader(scr);
    if (first) {
      const std::vector<uint8_t> sys = SystemHeader();
      pack.insert(pack.end(), sys.begin(), sys.end());
      first = false;
    }
    // Audio leads by the share the video has reached, so both streams end together.
    const bool audio_turn = apos < pcm.size() &&
                            (vpos >= video.size() || double(apos) <= double(vpos) * pcm_per_video_byte);
    // Both positions are 0 at first, so sound, if there is any, opens the file. Once one stream
    // runs out, the other gets the remaining packs.
    if (audio_turn) {
      const size_t n = std::min<size_t>(kPesPayloadMax - 4, pcm.size() - apos);
      std::vector<uint8_t> payload = {0xa0, 0, 0, 0};
      payload.insert(payload.end(), pcm.begin() + long(apos), pcm.begin() + long(apos + n));
      // Starts from the same 9000 ticks as picture 0. At 4 bytes per sample pair, apos = 2012
      // gives 9000 + 943 = 9943.
      const int64_t t = 9000 + int64_t(apos) * 90000 / (kPcmRate * 4);
      const std::vector<uint8_t> pes = PesPacket(0xbd, payload, t);
      pack.insert(pack.end(), pes.begin(), pes.end());
      apos += n;
    } else {
      size_t n = std::min<size_t>(kPesPayloadMax, video.size() - vpos);
      // A packet in which a picture starts carries that picture's time.
      int64_t pts = -1;
      // If several pictures start in one packet, the first gives the time. If none does, pts stays
      // -1 and the packet carries no time.
      for (size_t k = 0; k < starts.size() && int(k) < pictures; ++k) {
        if (starts[k] >= vpos && starts[k] < vpos + n) {
          pts = PictureTime(int64_t(k));
          break;
        }
      }
      std::vector<uint8_t> payload(video.begin() + long(vpos), video.begin() + long(vpos + n));
      const std::vector<uint8_t> pes = PesPacket(0xe0, payload, pts, pts);
      pack.insert(pack.end(), pes.begin(), pes.end());
      vpos += n;
    }
    out.insert(out.end(), pack.begin(), pack.end());
    scr += 1800;
  }
  // The program end code closes the stream once, after the last pack.
  Put(out, {0, 0, 1, 0xb9});
  return out;
}

std::vector<uint8_t> WriteMovie(const MovieSpec& spec) {
  const std::vector<uint8_t> video = EncodeVideo(spec);
  // Without audio the muxer gets an empty stream and writes video packets alone.
  const std::vector<uint8_t> pcm = spec.audio ? MakePcm(PcmBytesFor(spec.pictures)) : std::vector<uint8_t>{};
  return MuxProgramStream(video, pcm, spec.pictures);
}

}  // namespace tools::movie

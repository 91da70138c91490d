// The movie writer: generated pictures encoded as MPEG-2 video by libavcodec's encoder
// (deterministic settings: bit-exact, one thread, the integer DCT, fixed quantiser, I and P
// pictures only), a generated PCM stream in the sound processor's block layout, and our own
// program-stream writer that interleaves them into a movie file ("ZPEDM.PSS").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::movie {

struct MovieSpec {
  int pictures = 12;
  int width = 720;
  int height = 480;
  int gop = 6;        // pictures from one intra picture to the next
  int quantiser = 3;  // 1 (best) - 31
  bool audio = true;
  bool noise = false;  // the right half of every picture is noise (large pictures)
};

// The generated picture `index`: a band of eight bits of the index on top (rows 0-95; bit k in
// columns 90k - 90k+89, set bits light, clear ones dark), under it a warm left half and a cool
// right half (with `noise`, noise that differs from picture to picture).
void PatternPixel(int index, int x, int y, uint8_t rgb[3], bool noise = false);
constexpr uint8_t kBitOn = 230, kBitOff = 20;
constexpr uint8_t kLeftColour[3] = {180, 60, 40};
constexpr uint8_t kRightColour[3] = {40, 80, 180};

// The generated sound, sample t of each side: left a square wave of period 128 samples
// (+-6000), right one of period 256 (+-3000).
int16_t PatternSample(int side, int64_t t);

// Bytes of PCM per picture time (48 kHz stereo 16-bit at 29.97 pictures a second), rounded up
// to the 1024-byte block.
int64_t PcmBytesFor(int pictures);

// The video elementary stream, ending in a sequence end code.
std::vector<uint8_t> EncodeVideo(const MovieSpec& spec);
// The PCM stream: its 40-byte header, then blocks of 1024 bytes (256 left samples, then 256
// right ones, 16-bit little-endian), `bytes` of them after the header.
std::vector<uint8_t> MakePcm(int64_t bytes);

// Interleaves the video (stream 0xe0; each picture's first packet carries its time) and the PCM
// (private stream 1, sub-stream 0xa0, four bytes of sub-stream header before the data) into
// packs with a system header first and the program end code last.
std::vector<uint8_t> MuxProgramStream(const std::vector<uint8_t>& video,
                                      const std::vector<uint8_t>& pcm, int pictures);

// The whole movie file.
std::vector<uint8_t> WriteMovie(const MovieSpec& spec);

// Packet builders (for the demultiplexer's fixtures): a pack header (14 bytes, SCR `scr`, the
// given stuffing bytes), a system header, and a PES packet of a stream id with optional times.
std::vector<uint8_t> PackHeader(int64_t scr, int stuffing = 0);
std::vector<uint8_t> SystemHeader();
std::vector<uint8_t> PesPacket(uint8_t stream_id, const std::vector<uint8_t>& payload,
                               int64_t pts = -1, int64_t dts = -1);

}  // namespace tools::movie

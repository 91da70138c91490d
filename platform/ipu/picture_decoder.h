// The unit's picture decoder: MPEG-1/2 video by libavcodec, set up so that every host decodes
// the same pixels (bit-exact code paths, the integer reference IDCT, one thread), with the
// colour conversion of colour.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ipu {

// A decoded picture: its size and its macroblocks (RGBA32, raster order, 1024 bytes each).
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> blocks;
};

class PictureDecoder {
 public:
  PictureDecoder();
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // Decodes one coded picture (with the sequence and group headers that came before it). The
  // pictures that come out are queued in display order. False when the decoder rejected the data.
  bool Decode(const uint8_t* data, size_t size);
  // The end of the sequence: the pictures the decoder still holds come out.
  void Flush();
  // Forgets every queued picture and reference; the next data starts a new sequence.
  void Reset();

  bool HasPicture() const { return !queue_.empty(); }
  DecodedPicture TakePicture();

 private:
  void Open();
  void Close();
  void Drain();

  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::deque<DecodedPicture> queue_;
};

}  // namespace ipu

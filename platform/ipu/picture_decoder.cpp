/*
 * Coded pictures go into libavcodec through Decode, and each 4:2:0 frame that comes back is
 * converted to RGBA32 macroblocks and queued until TakePicture removes the oldest. MPEG-2 reorders
 * pictures, so one call can queue none or several. Flush and Reset both leave the codec ready for
 * a new sequence, but Flush keeps the queue and Reset empties it.
 */
#include "platform/ipu/picture_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cstring>

#include "platform/core/halt.h"
#include "platform/ipu/colour.h"

namespace ipu {
namespace {

constexpr uint8_t kAlpha = 0x80;  // full opacity in the GS's alpha scale

}  // namespace

PictureDecoder::PictureDecoder() { Open(); }
PictureDecoder::~PictureDecoder() { Close(); }

void PictureDecoder::Open() {
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) platform::Halt("ipu: libavcodec has no MPEG-2 video decoder");
  ctx_ = avcodec_alloc_context3(codec);
  ctx_->flags |= AV_CODEC_FLAG_BITEXACT;
  ctx_->idct_algo = FF_IDCT_INT;
  ctx_->thread_count = 1;
  ctx_->thread_type = 0;
  if (avcodec_open2(ctx_, codec, nullptr) < 0) platform::Halt("ipu: the MPEG-2 decoder does not open");
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
}

void PictureDecoder::Close() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&ctx_);
}

void PictureDecoder::Drain() {
  while (avcodec_receive_frame(ctx_, frame_) == 0) {
    if (frame_->format == AV_PIX_FMT_YUV420P && frame_->width > 0 && frame_->height > 0) {
      DecodedPicture pic;
      pic.width = frame_->width;
      pic.height = frame_->height;
      // Sizes round up to whole macroblocks: 720x480 gives 45 * 30 = 1350, and a height of 481
      // would need a 31st row.
      const int blocks = ((pic.width + 15) / 16) * ((pic.height + 15) / 16);
      pic.blocks.resize(size_t(blocks) * 1024);
      Planes planes{frame_->data[0], frame_->data[1], frame_->data[2], frame_->linesize[0],
                    frame_->linesize[1], pic.width, pic.height};
      ConvertToMacroblocks(planes, kAlpha, pic.blocks.data(), blocks);
      queue_.push_back(std::move(pic));
    }
    av_frame_unref(frame_);
  }
}

bool PictureDecoder::Decode(const uint8_t* data, size_t size) {
  if (av_new_packet(packet_, int(size)) < 0) return false;
  std::memcpy(packet_->data, data, size);
  const int sent = avcodec_send_packet(ctx_, packet_);
  av_packet_unref(packet_);
  Drain();
  return sent >= 0;
}

void PictureDecoder::Flush() {
  // The null packet makes the codec give up its held frames. After that it accepts no data until
  // avcodec_flush_buffers has run.
  avcodec_send_packet(ctx_, nullptr);
  Drain();
  avcodec_flush_buffers(ctx_);
}

void PictureDecoder::Reset() {
  queue_.clear();
  avcodec_flush_buffers(ctx_);
}

DecodedPicture PictureDecoder::TakePicture() {
  // The queue must not be empty here, so HasPicture has to be true first.
  DecodedPicture pic = std::move(queue_.front());
  queue_.pop_front();
  return pic;
}

}  // namespace ipu

// The platform's MPEG library over the image processing unit: a decoder record on a work area,
// the callbacks through which the program feeds the unit's bitstream DMA, and the decode of one
// picture into RGBA32 macroblocks in main memory.
//
// The program owns the bitstream: it runs the toIPU channel (4) itself. While a picture is
// decoded the library calls back: `restart_dma` before it starts the unit, `time_stamp` for the
// picture's times, `no_data` (after a yield) whenever the unit waits for bitstream and the toIPU
// channel has stopped, `stop_dma` once the picture is out (the channel and the unit's bitstream
// state must be saved, since another user of the unit may come), and `error` for a picture that
// could not be decoded. Waits spin or yield; nothing blocks.
#pragma once

#include <cstdint>

namespace mpeg {

struct Decoder;

struct Callbacks {
  int (*error)(Decoder* decoder, const char* message, void* data) = nullptr;
  int (*no_data)(Decoder* decoder, void* data) = nullptr;
  int (*stop_dma)(Decoder* decoder, void* data) = nullptr;
  int (*restart_dma)(Decoder* decoder, void* data) = nullptr;
  // Fills the picture's presentation and decoding times (-1 when unknown).
  int (*time_stamp)(Decoder* decoder, int64_t* pts, int64_t* dts, void* data) = nullptr;
  void* data = nullptr;
};

struct Decoder {
  int32_t width = 0, height = 0;  // of the last picture delivered
  int32_t frame_count = -1;       // number of the last picture delivered (0 the first), -1: none
  int64_t pts = -1, dts = -1;     // the last picture's times
  int32_t ended = 0;              // the sequence end code was read and no picture is left
  void* work = nullptr;
  uint32_t work_size = 0;
  Callbacks callbacks;
};

constexpr uint32_t kMinWorkSize = 0x10000;
constexpr int kMacroblockBytes = 1024;

// Starts the library (and with it the unit). 0.
int Init();
// A decoder on the work area. 0; -1 without a work area of kMinWorkSize bytes.
int Create(Decoder* decoder, void* work, uint32_t work_size);
void SetCallbacks(Decoder* decoder, const Callbacks& callbacks);
// Stops the unit's output channel; the decoder record is cleared. 0.
int Delete(Decoder* decoder);
// Decodes the next picture into `macroblocks` macroblocks of RGBA32 at `rgb` (main memory,
// 16-byte aligned; raster order of the macroblock grid). 1 delivered, 0 the sequence has ended
// (no picture), -1 the picture could not be decoded (the error callback has been called).
int GetPicture(Decoder* decoder, void* rgb, int macroblocks);
// 1 once the sequence end code was read and every picture delivered.
int IsEnd(const Decoder* decoder);
// A new sequence: the end report, the picture count and the unit's pictures are cleared.
int Reset(Decoder* decoder);

}  // namespace mpeg

// The ending movie's video side: the decoder context over the platform's MPEG library, the
// video input ring that the image processing unit reads by chained DMA, the time-stamp table,
// the demultiplexer's video handler and the sequence end code.
//
// The main thread writes the ring (video handler, end code); the decode thread reads it through
// the MPEG library's callbacks (refill, stop and restart of the DMA, time-stamp lookup). Every
// operation on the ring takes its semaphore; the DMA registers are changed with interrupts
// disabled and the DMA channels suspended.
#pragma once

#include <cstdint>

#include "platform/ipu/mpeg.h"
#include "platform/ipu/pss_demux.h"

constexpr int32_t kMovieRingBlocks = 256;
constexpr int32_t kMovieBlockBytes = 2048;
constexpr int32_t kMovieRingBytes = kMovieRingBlocks * kMovieBlockBytes;  // 524288
constexpr int32_t kMovieTagBytes = (kMovieRingBlocks + 1) * 16;           // 4112
constexpr int32_t kMovieStampCount = 512;
constexpr uint32_t kMovieWorkBytes = 1565440;

// Tag words of the ring's DMA list.
constexpr uint32_t kMovieTagRef = 0x30000080;   // REF, 128 quadwords
constexpr uint32_t kMovieTagEnd = 0x00000080;   // REFE, 128 quadwords: the DMA stops after it
constexpr uint32_t kMovieTagNext = 0x20000000;  // NEXT back to the list's start

// Player states.
constexpr int32_t kMovieRunning = 0;
constexpr int32_t kMovieEndWritten = 2;
constexpr int32_t kMovieDecodeDone = 3;

struct MovieTimeStamp {
  int64_t pts;
  int64_t dts;
  uint32_t pos;  // where the packet was written, in the ring
  uint32_t len;
};
static_assert(sizeof(MovieTimeStamp) == 24);

// The channel and unit registers saved at a DMA stop.
struct MovieDmaState {
  uint32_t in_madr, in_tadr, in_qwc, in_chcr;
  uint32_t out_madr, out_qwc, out_chcr;
  uint32_t ipu_ctrl, ipu_bp;
};

struct MovieVideoRing {
  uint8_t* data;      // kMovieRingBlocks blocks
  uint32_t* tags;     // kMovieRingBlocks + 1 tags of four words
  int32_t blocks;
  int32_t read_index;  // first block not yet consumed by the DMA
  int32_t handed;      // blocks handed to the DMA
  int32_t waiting;     // bytes written but not yet handed over
  int32_t total;       // bytes written
  int32_t size;
  MovieDmaState saved;
  int32_t dma_running;
  int32_t sema;
  MovieTimeStamp* stamps;
  int32_t stamp_count;
  int32_t stamps_used;
  int32_t stamp_write;  // the oldest in use is stamp_write - stamps_used
};

struct MovieDecoder {
  mpeg::Decoder mpeg;
  MovieVideoRing ring;
  int32_t state;
};

// Creates the decoder on the work area with its ring (data, tag list, block count) and the
// time-stamp table, registers the callbacks and sets the ring up. 1; 0 when the library refuses
// the work area or no semaphore is left.
int Movie_CreateDecoder(MovieDecoder* d, void* work, uint32_t work_size, uint8_t* ring_data,
                        uint32_t* tags, int32_t blocks, MovieTimeStamp* stamps,
                        int32_t stamp_count);
// Stops the input DMA, clears its registers, deletes the semaphore and the library's decoder.
void Movie_DeleteDecoder(MovieDecoder* d);
// The start of the decode thread: counters 0, running flag 1, every time stamp free, every tag
// rebuilt, the input channel stopped at the ring's start.
void Movie_ResetRing(MovieDecoder* d);

// The writer's free space in up to two areas; returns the total.
int32_t Movie_RingFree(const MovieVideoRing* r, mpeg::Piece area[2]);
// The demultiplexer's video handler (data: the decoder).
int Movie_VideoHandler(const mpeg::Packet& packet, void* data);
// Writes the sequence end code: 1, or 0 when fewer than 4 bytes are free.
int Movie_WriteEndCode(MovieDecoder* d);
// The ring is used up: nothing handed to the DMA and nothing waiting.
bool Movie_RingEmpty(const MovieVideoRing* r);

// Time-stamp table: store (0 when full) and lookup at a ring position.
int Movie_StoreStamp(MovieVideoRing* r, int64_t pts, int64_t dts, uint32_t pos, uint32_t len);
bool Movie_FindStamp(MovieVideoRing* r, uint32_t position, int64_t* pts, int64_t* dts);

// The library's callbacks, as registered by Movie_CreateDecoder.
int Movie_Refill(mpeg::Decoder* decoder, void* data);
int Movie_StopDma(mpeg::Decoder* decoder, void* data);
int Movie_RestartDma(mpeg::Decoder* decoder, void* data);
int Movie_TimeStamp(mpeg::Decoder* decoder, int64_t* pts, int64_t* dts, void* data);
int Movie_DecodeError(mpeg::Decoder* decoder, const char* message, void* data);

// The silent report: the player's messages print nothing; the last one is kept for tests.
void Movie_Report(const char* message);
const char* Movie_LastReport();

// The ending movie player, the update routine of top-level mode 2: it plays the movie file from
// start to end in one call (reading and demultiplexing on the main thread, decoding on its own
// thread, showing pictures from the vertical-blank interrupt, the sound through the sound
// processor), clears four frames to black and hands over to the scene flow.
#pragma once

#include <cstdint>

#include "racer/frontend/MovieAudio.h"
#include "racer/frontend/MovieSource.h"
#include "racer/frontend/MovieVideo.h"

constexpr const char* kMoviePath = "cdrom0:\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS";
constexpr int32_t kMovieBuffers = 10;
constexpr int32_t kMovieThreadPriority = 1;

// The ten work buffers, by number.
enum MovieBufferId : int32_t {
  kBufPictures = 0, kBufPackets, kBufTags, kBufWork, kBufIdleStack, kBufReadRing, kBufAudioRing,
  kBufVideoRing, kBufDecodeStack, kBufStamps,
};
extern const int32_t Movie_BufferSizes[kMovieBuffers];

struct MoviePlayerState {
  void* raw[kMovieBuffers];
  uint8_t* buffer[kMovieBuffers];  // the 64-byte-aligned addresses
  MovieDecoder decoder;
  MovieAudio audio;
  MovieSource source;
  MovieReadRing read_ring;
  int32_t idle_thread, decode_thread;
  int32_t vblank_handler, gif_handler;
};
extern MoviePlayerState Movie_State;

void Movie_TaskUpdate();
void Movie_AllocBuffers();
void Movie_FreeBuffers();
void Movie_Play(const char* path, int volume);
int Movie_Start(const char* path);
void Movie_Run(MovieDecoder* decoder, MovieReadRing* ring, MovieSource* source);

void Movie_IdleThread(void* arg);
void Movie_DecodeThread(void* arg);

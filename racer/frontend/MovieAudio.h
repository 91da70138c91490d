// The ending movie's sound: the PCM stream's handler, the main-memory audio ring, and the
// output that carries the sound to an I/O processor buffer by SIF DMA and plays it there with a
// looping block transfer of the sound processor (1024-byte units of 512 bytes left, 512 right).
// Used by the main thread only.
#pragma once

#include <cstdint>

#include "platform/ipu/pss_demux.h"

constexpr int32_t kMovieAudioHeader = 40;
constexpr int32_t kMovieAudioRingBytes = 49152;
constexpr int32_t kMovieIopBytes = 24576;
constexpr int32_t kMovieSilenceBytes = 2048;
constexpr int32_t kMovieAudioUnit = 1024;
constexpr uint32_t kMovieSilenceSpu = 0x4000;

// Output states.
constexpr int32_t kAudioWaitHeader = 0;
constexpr int32_t kAudioFilling = 1;
constexpr int32_t kAudioPlaying = 2;

// A free area to copy into.
struct MovieArea {
  uint8_t* data;
  uint32_t size;
};

struct MovieAudio {
  int32_t state;
  uint8_t header[kMovieAudioHeader];
  int32_t header_bytes;
  uint8_t* ring;
  int32_t ring_write, ring_count, ring_size, ring_total;
  uint32_t iop_buffer;
  int32_t iop_size, iop_write;
  int32_t play_offset;
  int32_t sent;
  uint32_t iop_silence;
};

// The master volume, left and right, of both sound cores.
void Movie_SetVolume(int volume);
// State 0 and every counter 0; the I/O buffers taken, silence sent into the small one, both
// cores' master volumes 0x3fff. 1; 0 when I/O memory is short (nothing is kept, and the
// output then takes the sound and drops it).
int Movie_AudioSetup(MovieAudio* a, uint8_t* ring, int32_t ring_size, int32_t iop_size);
// Frees both I/O blocks.
void Movie_AudioClose(MovieAudio* a);
// The free space for the handler, in up to three areas (the header's rest, then the ring).
int32_t Movie_AudioFree(MovieAudio* a, MovieArea area[3]);
void Movie_AudioCommit(MovieAudio* a, int32_t n);
// The demultiplexer's PCM handler (data: the audio output).
int Movie_AudioHandler(const mpeg::Packet& packet, void* data);
// Moves what fits from the ring to the I/O buffer; returns the bytes moved.
int32_t Movie_AudioSend(MovieAudio* a);
bool Movie_AudioReady(const MovieAudio* a);
void Movie_AudioStart(MovieAudio* a);
void Movie_AudioStop(MovieAudio* a);

// Music streaming: background music read from the disc as stereo ADPCM (16-byte left and right
// blocks alternating), 48 KB a read through the CD stream file layer, split into a 24 KB buffer
// per channel and handed to the sound kit's stream player (port 0, tracks 0 and 1 = channels 0
// and 1). Also the fade-out, the pause, the STEREO and MONAURAL volumes and MusicSilent.
#pragma once

#include <cstdint>

#include "shooter/core/sound/soundkit.h"

constexpr int kBgmRows = 52;
constexpr uint32_t kBgmChunk = 24576;            // bytes per channel per read
constexpr uint32_t kBgmRead = 2 * kBgmChunk;      // 49,152 bytes per read
constexpr uint32_t kBgmRingBytes = 0x30000;       // I/O ring buffer of a channel
constexpr uint16_t kBgmFullVolume = 0x3fff;
constexpr uint16_t kBgmFadeStep = 218;

// One row per channel of a track: two consecutive rows name the same file.
struct BgmTrack {
  const char* path;
  int32_t handle;        // FileHandle, -1 until opened
  uint32_t loop;         // 1: the track loops
  uint32_t loop_offset;  // bytes per channel; the file position of the loop point is twice it
  uint32_t size;         // file size, set when opened
  uint32_t finished;     // raised when a non-looping track has delivered its end
};
extern BgmTrack BgmTrackTable[kBgmRows];

// The music layer's state (channel masks: bit 0 channel 0, bit 1 channel 1).
struct BgmState {
  int32_t row[2];               // the row each channel plays
  uint32_t active, priming, finished, paused, fading;
  uint32_t previous_active;
  int32_t start_countdown;
  int32_t refill_state;         // 0 ready, 1 reading, 3 end of data
  int32_t bytes_per_channel;    // of the last read
  int32_t priming_state;
  int32_t last_output;          // the sound output setting last applied
  int32_t kit_handle;           // StreamRegister (10)
  int32_t port;                 // StreamRegister (5)
  uint32_t spu_buffer[2];
  uint32_t ring_buffer[2];
  uint32_t transfer_buffer[2];
};
extern BgmState Bgm;

// 1 whenever no music is active or a fade has just silenced a channel.
extern int32_t MusicSilent;
// 1 from a music request until its playback begins or it is stopped.
extern int32_t MusicRequestPending;
// Set each frame by BgmUpdate: 1 when the disc drive reports ready.
extern int32_t MusicDiscReady;

// The stream-control block of the music's port and the channel buffers (main memory), for the
// music layer and tests.
StreamControlBlock* BgmBlock();
uint8_t* BgmChannelBuffer(int channel);

void BgmInit();
void BgmUpdate();
void MusicVolumeStep();
// Commands: 1 start (argument = mask), 2 play, 3 stop, 5 pause toggle, 7 fade (all four only
// when every channel of the mask is active), 8 set the channel's row, 9 the kit's module-2
// command. Others, and a row outside the table, give -1.
int MusicCommand(int channel, int command, int argument);
int MusicStatus();
void StopMusicNow();
void SoundShutdown();
void ApplySoundOutput();
void SetStreamVolumes();

// Stand-ins for the sound-kit modules of the I/O processor (SKSOUND, SKHSYNTH, SKSESQ and the
// ADPCM stream player SKSADPCM over STRADPCM): the 64-byte command packets that arrive through
// the sound library's remote user command, and the 1088-byte stream-control blocks of the
// stream server.
//
// Command packets (little-endian words): word 0 the module word, word 1 the function, then the
// arguments. Module 0x0000000 (kit): function 2 a kit command (accepted, 0), function 10 a
// transfer (1, I/O address, sound address, bytes) copied into sound memory by a voice transfer
// on channel 0 and waited for (0, or -1 for a bad range); the kit command (3, 128, left, right)
// sets the master volumes of both cores (0-127 a side, 127 = 0x3fff). Module 0x1000000 (synthesizer):
// function 0 registers a bank (3, -1, header address, header size, body address, body size) and
// returns a synth handle, or attaches a port (5, -1, synth handle, 0) and returns a port;
// function 2 a synthesizer command (accepted, 0; (0, 113, 1 or 0) sets stereo or mono).
// Module 0x2000000: accepted, 0. Module 0x4000000 (sequencer): function 0 registers a sequence
// (0, -1, address, size) and returns a sequence handle, or binds one to a synth port
// (5, port, sequence handle) and returns a bank handle; function 2 (bank handle, 0, 10, 0, n)
// plays sound effect n: it then sounds in the synthesizer stand-in (port of the bank, effect id
// n, see platform/sound/synth.h). Module 0x6000000 (stream): function 0 registers a stream
// handle (10, -1) or a stream port (5, -1, handle; ports 0 and 1, then -1); function 1 releases.
// Handles are 1 and up; bad arguments and unknown modules give -1. Every packet is recorded
// (sound::Calls, module "sk", function = module word | function).
//
// The stream player: two ports of eight tracks. Each track plays its ADPCM stream on a voice of
// core 1 (voice port * 8 + track) that loops over the track's sound-memory buffer, refilled a
// half at a time from the track's I/O ring buffer; the client's data arrives in the track's I/O
// transfer buffer, and is taken into the ring at the completion poll that reports the client's
// SIF DMA finished. Track states: 255 initialised (no parameters), 11 set up and stopped, 22
// started (waiting for play), 31 playing, 30 paused. The block's commands and the replies:
//   0xe0 initialise the port: every track stopped, state 255.
//   0xe1 set tracks: every track record with a sound-memory buffer, a ring and a transfer buffer
//        is set up (state 11) with its volumes and pitch.
//   0xe5 start: every set-up track of the port is started (state 22), its ring emptied.
//   0x01 play (word 4 the mask): the tracks' voices key on (state 31), playing what the ring
//        holds (silence while it is empty).
//   0x07 volumes (mask): volumes and pitch from the track records.
//   0x81 pause / 0x89 resume (mask): states 30 / 31.
//   0xec, 0xee update: nothing to do on this side (the client starts its transfers after it).
//   0xed completion poll: with poll result 1 (word 3 bits 16 and up), every track whose status
//        record is taken (bit 31) and not done (bit 30) takes `filled` bytes from its transfer
//        buffer into its ring (bytes beyond the ring's room are dropped and counted).
//   0xef stop: every started track of the port stops (key-off, state 11, ring emptied).
//   0xe2 release: every track stopped, state 255.  0xff end: both ports as 0xe2.
// The reply block (1088 bytes) mirrors the port: word 0 the result (0, or -1 for a bad port or
// command), words 1-3 and 5-7 echo the request with word 5 = 0; word 4 echoes the request except
// for 0xed, where it is the mask of started tracks (22, 30, 31): 0 once nothing plays, which is
// when the client sets its port stopping. The track records carry the current states with the
// request's parameters. The status records echo the request's, except that the filled count is
// 0 when the player asks for the next chunk of the track: the client's chunk has been taken and
// the ring has room for a whole status-record size more.
#pragma once

#include <cstdint>

namespace sound {

constexpr uint32_t kStreamServer = 0x80000780;
constexpr int kStreamFunction = 0x90f0;
constexpr int kStreamBlockBytes = 1088;
constexpr int kStreamPorts = 2;
constexpr int kStreamTracks = 8;
constexpr int kTrackRecordOffset = 32;
constexpr int kTrackRecordBytes = 116;
constexpr int kStatusRecordOffset = 960;
constexpr int kStatusRecordBytes = 16;
constexpr uint32_t kStatusTaken = 0x80000000u;
constexpr uint32_t kStatusDone = 0x40000000u;

constexpr int kTrackInitialised = 255;
constexpr int kTrackStopped = 11;
constexpr int kTrackStarted = 22;
constexpr int kTrackPaused = 30;
constexpr int kTrackPlaying = 31;

// Serves one 64-byte command packet (I/O memory or any host bytes). Runs on an I/O processor
// thread. Returns the function's result.
int SoundKitPacket(const uint32_t* packet);

// Serves one stream-control block: reads the 1088-byte request, writes the 1088-byte reply
// (they may be the same buffer). Runs on an I/O processor thread. Returns word 0 of the reply.
int StreamPlayerCall(const uint8_t* request, uint8_t* reply);

// Observations for tests.
struct TrackView {
  int state = 0;
  int voice = -1;           // core 1 voice, -1 when not set up
  uint32_t ring_fill = 0;   // bytes waiting in the ring
  uint64_t taken = 0;       // bytes taken from the client
  uint64_t dropped = 0;     // bytes that did not fit the ring
  uint64_t underruns = 0;   // halves filled (partly) with silence while playing
};
TrackView StreamTrack(int port, int track);

// Back to the power-on state: no handles, ports released, the player's thread ended.
void ResetSoundKit();

}  // namespace sound

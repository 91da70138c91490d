// The sound kit's client on the main CPU. Two transports reach the kit's modules on the I/O
// processor:
// - 64-byte command packets for the kit, synthesizer, sequencer and stream modules, sent by the
//   remote sound library's user command (0x90f0). Each packet is {module word, function,
//   arguments..., zeros}; one static packet per module word is reused for every call. The call's
//   result is the function's (a handle for the registering functions).
// - the 1088-byte stream-control block of the ADPCM stream player, exchanged with the stream
//   server 0x80000780 (function 0x90f0) per stream port, each port with its own reply block.
#pragma once

#include <cstdint>

#include "platform/sif/dma.h"

// ---- Stream-control block ----------------------------------------------------------------------

constexpr int kStreamPortCount = 2;
constexpr int kStreamTrackCount = 8;
constexpr uint32_t kStreamModule = 0x6000000;

// Stream commands (word 3 of the block).
constexpr int kStreamPlay = 0x01;
constexpr int kStreamVolume = 0x07;
constexpr int kStreamPause = 0x81;
constexpr int kStreamResume = 0x89;
constexpr int kStreamInit = 0xe0;
constexpr int kStreamSetTracks = 0xe1;
constexpr int kStreamRelease = 0xe2;
constexpr int kStreamStart = 0xe5;
constexpr int kStreamUpdate = 0xec;
constexpr int kStreamPoll = 0xed;
constexpr int kStreamUpdate2 = 0xee;
constexpr int kStreamStop = 0xef;
constexpr int kStreamEnd = 0xff;

// Track states the player reports.
constexpr int32_t kTrackStateInit = 255;
constexpr int32_t kTrackStateStopped = 11;

// Results of the client itself.
constexpr int kStreamNoBlock = -102;
constexpr int kStreamBadBind = -201;
constexpr int kStreamRefused = -299;

// Status-record flags.
constexpr uint32_t kStreamTaken = 0x80000000u;
constexpr uint32_t kStreamDone = 0x40000000u;

struct StreamBuffer {
  uint32_t address;
  uint32_t size;
  uint32_t zero;
};

// 116 bytes: the track state, then the parameters the music layer fills.
struct StreamTrackRecord {
  int32_t state;        // 255 after initialisation, 11 stopped
  uint8_t zero;
  uint8_t channel;
  uint8_t mode;         // 0 for channels 0 and 1, otherwise 2
  uint8_t change;       // 3: volumes changed
  uint16_t volume_left;
  uint16_t volume_right;
  uint16_t pitch;
  uint16_t unset;
  uint16_t word_255;    // 255
  uint16_t word_dfca;   // 0xdfca
  StreamBuffer spu;     // sound-memory buffer
  StreamBuffer ring;    // I/O processor ring buffer
  StreamBuffer transfer;  // I/O processor transfer buffer (the SIF DMA's destination)
  uint8_t rest[60];
};
static_assert(sizeof(StreamTrackRecord) == 116);

// 16 bytes: a chunk of main memory waiting for its transfer.
struct StreamStatusRecord {
  uint32_t flags;       // bit 31 taken by a transfer, bit 30 done
  uint32_t source;      // main-memory address (the uncached view)
  uint32_t size;
  uint32_t filled;      // bytes of data in the buffer
};
static_assert(sizeof(StreamStatusRecord) == 16);

struct StreamControlBlock {
  uint32_t module;      // 0x6000000
  uint32_t function;    // 2
  uint32_t port;
  uint32_t command;     // for 0xed: the local poll result in bits 16 and up
  uint32_t argument;    // a channel mask for most commands
  uint32_t word5;
  uint32_t word6;
  uint32_t word7;
  StreamTrackRecord tracks[kStreamTrackCount];
  StreamStatusRecord status[kStreamTrackCount];
};
static_assert(sizeof(StreamControlBlock) == 1088);

// Per port: the client's view of the player and its pending SIF DMA.
struct StreamPortRecord {
  int32_t state;        // 0 idle, 20 running, 30 stopping
  uint32_t running;     // channel masks
  uint32_t stopped;
  int32_t pending;      // transfers started and not yet seen finished
  uint32_t dma;         // id of the last SIF DMA transfer
  sceSifDmaData list[32];
};

constexpr int32_t kPortIdle = 0;
constexpr int32_t kPortRunning = 20;
constexpr int32_t kPortStopping = 30;

extern StreamPortRecord StreamPorts[kStreamPortCount];

// ---- Interfaces --------------------------------------------------------------------------------

// Starts the remote sound library and its set-up (the value is passed to the library's init).
void StartSoundRemote(int value);
// Starts the remote calls and binds the stream server, waiting until it answers: 0, or -201 when
// a bind fails. Clears both port records.
int BindStreamServer();
// One stream command on `port` (0 or 1) with the caller's block (in main memory), as below:
// the reply's first word, -299 when the port's state does not allow the command (or the port is
// not 0 or 1), -102 for a null block, -1 when the call could not be made.
//   0xe0 clears the block's track records (state 255) and status records first.
//   0xec/0xee collect the filled status records into one SIF DMA list and start it afterwards.
//   0xed polls the port's last transfer (result in word 3 bits 16 and up) and afterwards marks
//        the taken records done and updates the masks.
//   0xe5 refuses when a channel of `argument` runs; afterwards the port runs.
//   0x01, 0x07, 0x81, 0x89 put `argument` in word 4.  0xef needs a running port.
//   0xff sends the port's own reply block.
int StreamCommand(int port, int command, StreamControlBlock* block, uint32_t argument);
// StreamCommand (0, 0xff).
int StreamEnd();
// The port's reply block as the last command left it (in main memory).
const StreamControlBlock* StreamReply(int port);
// Waits until the port's last SIF DMA transfer has finished (the chunk buffers may then be
// written again).
void StreamWaitTransfer(int port);

// Packet senders: module word, function and the sender's fixed count of argument words.
// Arguments a caller leaves out are 0.
int SoundKitCommand(int32_t a0, int32_t a1, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0);
int SoundKitTransfer(int32_t a0, int32_t a1, int32_t a2, int32_t a3);
int SynthRegister(int32_t a0, int32_t a1, int32_t a2, int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0);
int SynthCommand(int32_t a0, int32_t a1, int32_t a2 = 0, int32_t a3 = 0);
int KitModule2Command(int32_t a0, int32_t a1);
int SequenceRegister(int32_t a0, int32_t a1, int32_t a2 = 0, int32_t a3 = 0);
int SequenceCommand(int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
int StreamRegister(int32_t a0, int32_t a1, int32_t a2 = 0);
int StreamRelease(int32_t a0, int32_t a1);

// The racer's sound client: its side of the link to voicesrv on the I/O processor.
//
// Every sound request of the game becomes a command row in one of two queues, queue 0 for the
// stream server (0x12345) and queue 1 for the effect server (0x12346), 100 rows each. Once a
// frame Sound_Update sends the queued rows, one call at a time per server, and files the first
// word of each reply into the table of 300 sound handles, where the requester reads it later
// (Sound_TakeResult). Only the flush calls wait for the I/O processor.
//
// Handle requests, as every queueing call takes them (Sound_AllocHandle):
//   -1        no handle (-7): the reply is dropped
//   -2        the first free slot, or -5 when all 300 are taken
//   -3        the first slot that is not pending, or -5
//   0..299    that slot, or -3 while it is pending
//   other     -2
// Results: the handle (or -7) when queued, -8 when the queue is full, the failed handle request
// (-2, -3, -5) unchanged when nothing was queued.
#pragma once

#include <cstdint>

#include "iop/voicesrv/protocol/voicesrv_protocol.h"
#include "platform/core/links.h"
#include "platform/sif/rpc.h"

constexpr int kSoundServers = 2;
constexpr int kSoundQueueRows = 100;
constexpr int kSoundHandles = 300;

// Handle values and results.
constexpr int kSoundNoHandle = -7;
constexpr int kSoundQueueFull = -8;
constexpr int kSoundPending = -3;
constexpr int kSoundFree = -4;
constexpr int kSoundNoneFree = -5;
constexpr int kSoundBadRequest = -2;
constexpr int kSoundOk = -1;

// Handle requests.
constexpr int kSoundRequestNone = -1;
constexpr int kSoundRequestFree = -2;
constexpr int kSoundRequestNotPending = -3;

// Data modes of Sound_Queue.
constexpr int kSoundValue = 0;    // a single value in word 0 of a 16-byte block
constexpr int kSoundBlock16 = 1;
constexpr int kSoundBlock64 = 2;

// Calling forms.
constexpr uint32_t kSoundWaiting = 0;
constexpr uint32_t kSoundNoWait = 1;

// The racer marks most of its function numbers with bit 15; the servers ignore bits 12-15.
constexpr uint32_t kSoundMark = 0x8000;

// One queue row. The rows live in main memory, so that the link can read the send copy and
// write the reply buffer. A row holds its payload and reply in place and no pointer: rows move
// up the queue (memmove) as the head leaves, and a call is made from the head row's own buffers.
// The head row stays where it is while its call is in flight.
struct SoundCommand {
  int16_t handle;                // the slot that receives the reply word, or -7
  uint32_t function;             // function number, bit 15 included where the sender sets it
  uint32_t form;                 // kSoundWaiting or kSoundNoWait
  uint16_t send_size;            // 16 or 64: the bytes of send_copy sent
  uint16_t reply_size;           // 64: the bytes of reply_buffer the reply may fill
  uint32_t serial;               // which queueing made the handle's slot pending
  alignas(16) uint8_t send_copy[64];
  alignas(16) uint8_t reply_buffer[64];
};

// The client's state besides the rows and the handle table.
struct SoundClientState {
  sceSifClientData bind[kSoundServers];
  int32_t busy[kSoundServers];     // a call of this queue is in flight
  int32_t count[kSoundServers];    // rows in the queue
  uint16_t master_left[2];         // the last master volumes queued, per core
  uint16_t master_right[2];
  uint32_t status;                 // the last VagStatus received
  int32_t turn;                    // the queue that the next service turn prefers
  int32_t modules_loaded;
  uint32_t serial;                 // counts queueings, to tell a slot's owner
  uint32_t slot_serial[kSoundHandles];
  alignas(16) uint8_t scratch[16];  // the block that single values are sent in
};

extern SoundClientState SoundClient;
// -4 free, -3 pending, else the reply word of the last call that used the slot.
extern int32_t SoundHandleTable[kSoundHandles];
// The 200 rows: 0-99 queue 0, 100-199 queue 1 (null before Sound_Connect).
extern SoundCommand* SoundRows;

// The option values the sound layer reads (music and effect volume, each 0-5), from the options
// module; for a value outside 0-5 the boot value 3 is used.
#define SOUND_LINKS(X) X(bgm_volume, int (*)()) X(se_volume, int (*)())
PLATFORM_LINK_TABLE(SoundLinkTable, SOUND_LINKS);
extern SoundLinkTable SoundLinks;
constexpr int kSoundOptionDefault = 3;
int Sound_OptionBgmVolume();
int Sound_OptionSeVolume();

// ---- Start-up ----------------------------------------------------------------------------------

// Loads the I/O processor's sound modules and voicesrv from "cdrom0:\ZEPT\MODULES\", each
// retried until it loads (the program has registered their code). Once only: a second call returns -2. Returns -1.
int Sound_LoadModules();
// Sound_Connect, bank set 0, the start-up reverb record; both queues flushed.
void Sound_Init();
// Starts the remote sound library, clears the client, binds both servers (each retried after a
// vertical-sync wait until found) and brings the stream server up. Returns -1.
int Sound_Connect();

// ---- Queues and handles ------------------------------------------------------------------------

// server 0 or 1; handle from Sound_AllocHandle or -7; data mode 0 sends `value`, modes 1 and 2
// send 16 or 64 bytes of `block` (null: zeros). -2 for a bad server or data mode.
int Sound_Queue(int server, int handle, int data_mode, uint32_t function, uint32_t value,
                const void* block = nullptr);
int Sound_PutRow(int server, int handle, uint32_t function, const void* send, int send_size);
int Sound_AllocHandle(int request);
// -3 while pending (the slot stays pending); else the slot's value, and the slot is freed.
// -2 for a number that is not a slot.
int Sound_TakeResult(int handle);
void Sound_FreeHandles();
// The calling form of a function number.
uint32_t Sound_CallingForm(uint32_t function);

// ---- Service -----------------------------------------------------------------------------------

// The per-frame sound service: music status poll and driver, then one queue turn.
void Sound_Update();
// One service turn over both queues: the rows left in both.
int Sound_ServiceQueues();
// One service turn of a queue; head row 0 for server 0, 100 for server 1. The rows left.
int Sound_ServiceServer(int server, int head_row);
// Serves queue 0, 1 or both (2) until empty, with a vertical-sync wait after each turn that
// leaves rows. -1; -2 for another value.
int Sound_Flush(int which);
int Sound_QueueCount(int which);

// ---- Set-up commands ---------------------------------------------------------------------------

// Core 0, 1 or 2 (both); volumes clamped to 0x3fff. -1 without sending when the values last
// queued for that core (both cores) are the same; -2 for another core.
int Sound_SetMasterVolume(int core, int left, int right);
// Queues VAG_CMD_SET_REVERB + flag (0-15) with the record; flag 0 also makes it the default.
int Sound_StreamControl(int handle_request, int flag, const voicesrv::SndDrvReverbParam* record);
void Sound_ClearControl(voicesrv::SndDrvReverbParam* record);
// Non-zero while voicesrv runs a staged reverb change (bits 28-31 of the status copy).
uint32_t Sound_StreamBusy();
void Sound_ClearWord(uint32_t* word);

// The remote-call contract of voicesrv: its two server numbers, the function numbers of their
// commands (group | command; the channel, core, flag, port or slot goes in bits 0-3, bits 12-15
// are ignored), the records that requests carry, and the status word of the stream.
//
// Every call sends a 16- or 64-byte little-endian block and receives 64 bytes whose first word
// is the reply: -1 success, -2 failure, other values as each command gives them.
#pragma once

#include <cstdint>

namespace voicesrv {

constexpr uint32_t kVagServer = 0x12345;   // stream of IVB files, sound-processor set-up
constexpr uint32_t kSeSqServer = 0x12346;  // banks, sound effects and sequences

constexpr int32_t kReplyOk = -1;
constexpr int32_t kReplyError = -2;
constexpr int32_t kReplySeekError = -5;

// ---- Server 0x12345 --------------------------------------------------------------------------

constexpr uint32_t VAG_CMD_INIT = 0x010;
constexpr uint32_t VAG_CMD_SD_INIT = 0x020;
constexpr uint32_t VAG_CMD_RESET = 0x040;
constexpr uint32_t VAG_CMD_SET_MASTER_VOL = 0x050;  // + core 0, 1 or 2 (both)
constexpr uint32_t VAG_CMD_REVERB_DEFAULT = 0x060;
constexpr uint32_t VAG_CMD_SET_REVERB = 0x070;      // + flag
constexpr uint32_t VAG_CMD_SET_EFFECT_VOL = 0x080;  // + flag
constexpr uint32_t VAG_CMD_START = 0x120;
constexpr uint32_t VAG_CMD_START_LOOP = 0x130;
constexpr uint32_t VAG_CMD_STOP = 0x140;
constexpr uint32_t VAG_CMD_GET_STATUS = 0x160;
constexpr uint32_t VAG_CMD_PAUSE = 0x170;
constexpr uint32_t VAG_CMD_REWIND = 0x180;
constexpr uint32_t VAG_CMD_OPEN = 0x190;
constexpr uint32_t VAG_CMD_CLOSE = 0x1a0;
constexpr uint32_t VAG_CMD_SET_VOL = 0x1b0;
constexpr uint32_t VAG_CMD_SET_VOL_LATER = 0x1c0;
constexpr uint32_t VAG_CMD_SET_VOICE = 0x1d0;  // + channel
constexpr uint32_t VAG_CMD_STOP_DIRECT = 0x1e0;
constexpr uint32_t VAG_CMD_TEST = 0x800;

// ---- Server 0x12346 --------------------------------------------------------------------------

constexpr uint32_t SESQ_CMD_INIT = 0x900;
constexpr uint32_t SESQ_CMD_ENABLE = 0x910;
constexpr uint32_t SESQ_CMD_SET_STEREO = 0x920;
constexpr uint32_t SESQ_CMD_SET_PORT_VOL = 0x930;  // + port
constexpr uint32_t SESQ_CMD_SET_ALL_VOL = 0x940;
constexpr uint32_t SESQ_CMD_SET_ALL_BD_VOL = 0x950;
constexpr uint32_t SESQ_CMD_SET_ALL_SQ_VOL = 0x960;
constexpr uint32_t SESQ_CMD_BDHD_OPEN = 0xa00;
constexpr uint32_t SESQ_CMD_BDHD_OPEN_LOOP = 0xa10;
constexpr uint32_t SESQ_CMD_SQ_OPEN = 0xa20;
constexpr uint32_t SESQ_CMD_SQ_OPEN_LOOP = 0xa30;
constexpr uint32_t SESQ_CMD_SE_PLAY = 0xa40;
constexpr uint32_t SESQ_CMD_SE_LOOP = 0xa50;  // + loop slot
constexpr uint32_t SESQ_CMD_SE_STOP = 0xa60;
constexpr uint32_t SESQ_CMD_SE_LOOP_STOP = 0xa70;  // + loop slot
constexpr uint32_t SESQ_CMD_SQ_PLAY = 0xa80;
constexpr uint32_t SESQ_CMD_SQ_PLAY_LOOP = 0xa90;
constexpr uint32_t SESQ_CMD_SQ_STOP = 0xab0;
constexpr uint32_t SESQ_CMD_SQ_PAUSE = 0xad0;
constexpr uint32_t SESQ_CMD_SE_ALL_OFF = 0xae0;
constexpr uint32_t SESQ_CMD_SQ_ALL_STOP = 0xaf0;
constexpr uint32_t SESQ_CMD_SE_PORT_STOP = 0xb00;    // + bank slot
constexpr uint32_t SESQ_CMD_SE_LOOP_UPDATE = 0xb10;  // + loop slot
constexpr uint32_t SESQ_CMD_SE_STEREO_PLAY = 0xb20;
constexpr uint32_t SESQ_CMD_SE_STEREO_STOP = 0xb30;
constexpr uint32_t SESQ_CMD_SE_TIME_VOL = 0xb40;
constexpr uint32_t SESQ_CMD_SE_TIME_PITCH = 0xb50;
constexpr uint32_t SESQ_CMD_SE_TIME_PAN = 0xb60;
constexpr uint32_t SESQ_CMD_SE_MAKE_PLAY = 0xb70;

// ---- Records ---------------------------------------------------------------------------------

struct SndDrvReverbParam {  // 16 bytes
  uint32_t mode = 0;
  int16_t depth_left = 0;
  int16_t depth_right = 0;
  uint16_t volume_left = 0;   // effect return
  uint16_t volume_right = 0;
  uint16_t delay = 0;
  uint16_t feedback = 0;
};
static_assert(sizeof(SndDrvReverbParam) == 16);

// VagOpenParam: 64 bytes, the NUL-terminated path of an IVB file.
constexpr uint32_t kVagOpenPathBytes = 64;

struct SeSqBankParam {  // 64 bytes
  uint8_t slot = 0;
  uint8_t port = 0;
  uint16_t volume = 0;
  char name[60] = {};  // without extension: ".bd" and ".hd" are appended
};
static_assert(sizeof(SeSqBankParam) == 64);

struct SeSqSeqParam {  // 64 bytes, packed by hand: the name starts at byte 6
  uint8_t slot = 0;
  uint8_t bank_slot = 0;
  uint8_t port = 0;
  uint8_t pad = 0;
  uint8_t volume[2] = {};  // u16, little-endian
  char name[58] = {};      // complete with its extension
};
static_assert(sizeof(SeSqSeqParam) == 64);

struct SeSqSeParam {  // 16 bytes
  int16_t port = 0;
  int16_t program = 0;
  int16_t note = 0;
  int16_t velocity = 0;
  uint8_t pan = 0;
  uint8_t pad = 0;
  int16_t zero = 0;
  uint32_t effect_id = 0;
};
static_assert(sizeof(SeSqSeParam) == 16);

struct SeSqTimeParam {  // 16 bytes
  int16_t port = 0;
  int16_t program = 0;
  int16_t note = 0;
  uint16_t time = 0;
  uint16_t amount = 0;
  uint8_t direction = 0;
  uint8_t pad = 0;
  uint32_t effect_id = 0;
};
static_assert(sizeof(SeSqTimeParam) == 16);

struct SeSqStereoParam {  // 16 bytes: left then right of each pair
  uint8_t port[2] = {};
  uint8_t program[2] = {};
  uint8_t note[2] = {};
  uint8_t velocity[2] = {};
  uint8_t pan[2] = {};
  uint8_t pad[2] = {};
  uint32_t effect_id = 0;
};
static_assert(sizeof(SeSqStereoParam) == 16);

struct SeSqMakeParam {  // 25 bytes used, sent in a 64-byte block
  SeSqSeParam se;
  uint16_t volume_amount = 0;
  uint16_t volume_time = 0;
  uint16_t pitch_amount = 0;
  uint16_t pitch_time = 0;
  uint8_t pitch_direction = 0;
  uint8_t unused[39] = {};
};
static_assert(sizeof(SeSqMakeParam) == 64);

// ---- VagStatus -------------------------------------------------------------------------------

constexpr uint32_t VAG_STATUS_IDLE = 0;
constexpr uint32_t VAG_STATUS_PRELOAD = 1;
constexpr uint32_t VAG_STATUS_PRELOADING = 2;
constexpr uint32_t VAG_STATUS_PRELOADED = 3;
constexpr uint32_t VAG_STATUS_RUNNABLE = 4;
constexpr uint32_t VAG_STATUS_RUNNING = 5;
constexpr uint32_t VAG_STATUS_TERMINATE = 6;
constexpr uint32_t kVagStateMask = 0xf;
constexpr uint32_t kVagReverbBusy = 0x10000000;  // bits 28-31 = 1 while a staged change runs
constexpr uint32_t kVagReverbMask = 0xf0000000;

}  // namespace voicesrv

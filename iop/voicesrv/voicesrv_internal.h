// The module state of voicesrv and the routines its files share. One I/O processor runs the
// server threads, the stream thread and the tick thread by priority; they share this state
// without locks (see each file for who writes what).
#pragma once

#include <cstdint>

#include "iop/voicesrv/protocol/voicesrv_protocol.h"
#include "iop/voicesrv/sound_server.h"
#include "platform/sound/synth.h"

namespace voicesrv {

// The debug print of the module's trace messages: it prints nothing. Error messages go to the
// console's own print (platform::Printf).
int _SndDrv_DbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Room for every path a request can carry: a 63-character name, ".bd" and ";1".
constexpr size_t kPathBytes = 80;

// ---- Fixed memory ---------------------------------------------------------------------------

// I/O memory that the module places by address (above the system allocator's range).
constexpr uint32_t kVagIopBufferLeft = 0x1cf7c0;
constexpr uint32_t kVagIopBufferRight = 0x1d77c0;
constexpr uint32_t kVagIopBufferSize = 0x8000;
constexpr uint32_t kBankPieceBuffer = 0x1df7c0;  // 2048 bytes
constexpr uint32_t kBankPieceSize = 2048;
constexpr uint32_t kHeaderCursorStart = 0x1cf7c0;
// Sound memory: the stream's rings, and bank bodies from 0xd010 upward.
constexpr uint32_t kVagSpuBufferLeft = 0x5010;
constexpr uint32_t kVagSpuBufferRight = 0x9010;
constexpr uint32_t kBodyCursorStart = 0xd010;

// Sizes of the synthesizer's and the sequence player's work records.
constexpr uint32_t kSynthMsgBufferSize = 1032;
constexpr uint32_t kSynthPortWorkSize = 1368;
constexpr uint32_t kMidiPortWorkSize = 564;
constexpr uint32_t kSynthWorkBlockSize = 0x1000;  // placeholder size of the export-15 block
constexpr uint32_t kVoiceStatusSize = 48;

constexpr int kBankSlots = 8;
constexpr int kSeqSlots = 8;
constexpr int kLoopSlots = 5;
constexpr uint8_t kNoPort = 8;

// The module's own block of I/O memory, taken from the system allocator at the entry.
struct ModuleMemory {
  uint32_t base = 0;
  uint32_t vag_receive = 0, vag_reply = 0;
  uint32_t sesq_receive = 0, sesq_reply = 0;
  uint32_t msg_buffer[iop::kSynthPorts] = {};
  uint32_t port_work[iop::kSynthPorts] = {};
  uint32_t midi_work[kSeqSlots] = {};
  uint32_t work_block = 0;
  uint32_t voice_status = 0;
};
ModuleMemory& Memory();

// ---- Set-up and reverb (snddrv.cpp) ---------------------------------------------------------

struct SndDrvState {
  SndDrvReverbParam current, fallback;  // the current and the default reverb record
  uint8_t stage = 0;                    // staged reverb change: 0 none, 1-4 the next step
  uint8_t ticks = 0;                    // ticks of the last step
};
SndDrvState& Drv();

void _SndDrv_Init();
int _SndDrv_SetReverb(uint32_t flag, const SndDrvReverbParam& record);
int _SndDrv_SetDefaultReverv(const SndDrvReverbParam* record);
void _SndDrv_ReverbStep();
void _SndDrv_SetEffectVolume(uint32_t flag, uint32_t value);
int _SndDrv_SetMasterVolume(uint32_t core, uint32_t value);
void _SndDrv_Reset();

// ---- Stream server (vag.cpp) ----------------------------------------------------------------

struct VagChannel {
  int16_t reopen = 0;
  uint32_t spu_buffer = 0;
  uint32_t bytes_read = 0;
  uint32_t iop_size = kVagIopBufferSize;
  int32_t bytes_left = 0;
  uint32_t cursor = 0;  // I/O address
  uint32_t iop_buffer = 0;
  uint32_t voice = 0;
};

constexpr uint32_t kVagFlagOpen = 0x1;
constexpr uint32_t kVagFlagLoop = 0x2;
constexpr uint32_t kVagFlagRewindAtEnd = 0x4;
constexpr uint32_t kVagFlagRewound = 0x8;

struct VagState {
  VagChannel ch[2];
  int fd = -1;
  char path[kPathBytes] = {};
  uint32_t data_offset = 16;
  uint32_t size = 0;
  uint32_t rate = 0;
  uint32_t status = VAG_STATUS_IDLE;  // the VagStatus word: the state and the reverb bits
  int substep = 0;
  int half = 0;  // the half of the ring being refilled
  uint32_t volume = 0;
  bool volume_later = false;
  int start_pending = 0;
  int start_ready = 0;
  int stop_count = 0;
  bool stop_direct = false;
  int first = 1;  // the channel whose data continues at the file position
  uint32_t preload_size = 0x4000;
  uint32_t half_size = 0x2000;
  uint32_t flags = 0;
  // Kept across _Vag_InitState: made once by VAG_CMD_INIT.
  int sema = -1;
  int thread = -1;
};
VagState& Vag();

void _Vag_InitState();
int _Vag_CreateThread();
void _Vag_InstallHandlers();
int _Vag_Open(const sndsrv::Block& block);
int _Vag_Close();
int AdpcmPreLoadStart(int mode);
int _Vag_Stop();
int _Vag_Pause();
int _Vag_StopDirect();
int _Vag_Rewind();
void _Vag_SetVolume(uint32_t value);
void _Vag_SetVolumeLater(uint32_t channel, uint32_t value);
int _Vag_SetVoice(uint32_t channel, uint32_t voice);
uint32_t _Vag_GetStatus();
uint16_t _Vag_RateToPitch(uint32_t rate);
void _Vag_ResetStream();  // closes the file and silences the voices (VAG_CMD_RESET)

// ---- Effect and sequence server (sesq.cpp) ---------------------------------------------------

struct SeSqBankSlot {
  uint32_t body_size = 0;
  uint32_t header_size = 0;
  uint32_t body_addr = 0;
  uint32_t header_addr = 0;
  uint8_t port = kNoPort;
  uint16_t volume = 0;
};

struct SeSqSeqSlot {
  uint32_t size = 0;
  uint32_t addr = 0;
  uint8_t bank_slot = kBankSlots;
  uint8_t port = kNoPort;
  uint8_t state = 0;  // 0 stopped, 1 playing once, 2 looping, 3 paused
  uint16_t volume = 0;
};

struct SeSqState {
  SeSqBankSlot bank[kBankSlots];
  SeSqSeqSlot seq[kSeqSlots];
  SeSqSeParam loop[kLoopSlots];
  int banks = 0, seqs = 0, bank_ports = 0;
  bool enabled = false;
  uint32_t body_cursor = kBodyCursorStart;
  uint32_t header_cursor = kHeaderCursorStart;
  iop::HSynEnv hsyn_env;
  iop::SEInEnv sein_env;
  iop::MidiEnv midi_env;
  iop::MidiPort midi_port[kSeqSlots];
  int tick_thread = -1;
  int timer = -1;
  uint32_t period = 0;
};
SeSqState& SeSq();

void _SeSq_ResetTables();
int _SeSq_Init();
int _SeSq_CreateTickThread();
int set_timer();
int SeSq_BdHdOpen(const sndsrv::Block& block);
int SeSq_BdHdOpenLoop(const sndsrv::Block& block);
int SeSq_SqOpen(const sndsrv::Block& block);
int SeSq_SqOpenLoop(const sndsrv::Block& block);
int _SeSq_SetEnable();
int _SeSq_SetStereo(uint32_t value);
int _SeSq_SetPortVol(uint32_t port, uint32_t volume);
int _SeSq_SetAllPortVol(uint32_t volume);
int _SeSq_SetAllBdPortVol(uint32_t volume);
int _SeSq_SetAllSqPortVol(uint32_t volume);
int _SeSq_SePlay(const SeSqSeParam& record);
int _SeSq_SeStop(const SeSqSeParam& record);
int _SeSq_MakeTimePitch(const SeSqTimeParam& record);
int _SeSq_MakeTimePan(const SeSqTimeParam& record);
int _SeSq_MakeTimeVol(const SeSqTimeParam& record);
int _SeSq_SeMakePlay(const SeSqMakeParam& record);
int _SeSq_SeAllOff();
int _SeSq_SePortStop(uint32_t slot);
int _SeSq_SeStereoPlay(const SeSqStereoParam& record);
int _SeSq_SeStereoStop(const SeSqStereoParam& record);
int _SeSq_SeLoop(uint32_t slot, const SeSqSeParam& record);
int _SeSq_SeLoopUpdate(uint32_t slot, const SeSqSeParam& record);
int _SeSq_SeLoopStop(uint32_t slot);
void _SeSq_SeLoopInit(uint32_t slot);
void _SeSq_SeLoopAllInit();
int _SeSq_SqPlay(uint32_t slot, uint32_t loop);
int _SeSq_SqStop(uint32_t slot);
int _SeSq_SqPause(uint32_t slot);
int _SeSq_SqAllStop();
int _SeSq_SqReload(uint32_t slot);

// ---- Dispatch (dispatch.cpp) ----------------------------------------------------------------

void* _Vag_Dispatch(int fno, void* buffer, int size);
void* _SeSq_Dispatch(int fno, void* buffer, int size);
void ResetDispatch();  // the effect server's reply word back to -1

// Records read out of a request block.
template <class T>
T RecordOf(const sndsrv::Block& block) {
  static_assert(sizeof(T) <= sndsrv::kBlockBytes);
  T t;
  __builtin_memcpy(&t, block.bytes, sizeof(T));
  return t;
}

}  // namespace voicesrv

// voicesrv's stream server: one stereo IVB file at a time, its two channels fed to two voices
// of core 1 through a ring of two halves per channel in sound memory. The stream thread,
// woken by the end of each voice transfer and by the left voice reaching the interrupt address,
// refills one half while the other plays, and refills the I/O buffers from the disc every
// fourth half.
//
// Handlers (server thread, priority 30) set flags, counts and the state; the stream thread
// (29) does the work at its next wake-up.
#include <algorithm>
#include <cstring>

#include "iop/voicesrv/voicesrv.h"
#include "iop/voicesrv/voicesrv_internal.h"
#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/disc/iop_file.h"
#include "platform/sound/libsd.h"

namespace voicesrv {
namespace {

// The kernel treats lower numbers as more urgent, so the stream thread runs ahead of the server
// thread at 30 and can preempt a handler as soon as it is woken.
constexpr int kStreamThreadPriority = 29;
constexpr uint32_t kChunk = kVagIopBufferSize;
constexpr uint32_t kHeaderBytes = 16;
constexpr int kCore = 1;

// ADPCM flag bytes the server writes (byte 1 of a 16-byte block).
constexpr uint8_t kFlagLoopStart = 6;
// Bit 0 ends a loop, bit 1 repeats it and bit 2 marks its start. So 6 is start plus repeat, 2
// plays on to the next block, and 3 jumps back to the marked start.
constexpr uint8_t kFlagPlain = 2;
constexpr uint8_t kFlagLoopEnd = 3;

VagState& V() { return Vag(); }

uint32_t State() { return V().status & kVagStateMask; }
// Replaces the state bits only; the other bits of status, the reverb bits among them, survive each
// change of state.
void SetState(uint32_t s) { V().status = (V().status & ~kVagStateMask) | s; }

uint16_t VoiceEntry(uint32_t voice, uint16_t param) { return uint16_t(sd::Voice(kCore, int(voice)) | param); }
// One bit per voice: voices 22 and 23 give 0x400000 | 0x800000 = 0xc00000.
uint32_t VoiceMask() { return (1u << V().ch[0].voice) | (1u << V().ch[1].voice); }
void SetIrq(bool on) { iop::sceSdSetCoreAttr(uint16_t(sd::kAttrIrqEnable + kCore), on ? 1 : 0); }
void SetIrqAddress(uint32_t addr) { iop::sceSdSetAddr(uint16_t(sd::kAddrIrq + kCore), addr); }
void KeyOn() { iop::sceSdSetSwitch(uint16_t(sd::kSwitchKeyOn + kCore), VoiceMask()); }
void KeyOff() { iop::sceSdSetSwitch(uint16_t(sd::kSwitchKeyOff + kCore), VoiceMask()); }

void SetVoiceVolume(uint32_t voice, uint16_t left, uint16_t right) {
  iop::sceSdSetParam(VoiceEntry(voice, sd::kVoiceVolumeLeft), left);
  iop::sceSdSetParam(VoiceEntry(voice, sd::kVoiceVolumeRight), right);
}

void _Vag_Mute() {
  SetVoiceVolume(V().ch[0].voice, 0, 0);
  SetVoiceVolume(V().ch[1].voice, 0, 0);
}

// ---- Block marks -----------------------------------------------------------------------------

void SetBlockFlag(uint32_t buffer, uint32_t offset, uint8_t flag) {
  // The flag is byte 1 of the block. A block that starts at or past the end of the I/O buffer is
  // skipped, so callers may pass offsets such as n + 16 without a check of their own.
  if (offset + 2 <= kChunk) iop::Translate(buffer + offset + 1, 1)[0] = flag;
}
// Offset of the last 16-byte block of the first `bytes` bytes.
uint32_t LastBlock(uint32_t bytes) { return bytes >= 16 ? ((bytes - 16) & ~15u) : 0; }

// Overwrites whatever flags the file carried. The half's last block is plain so that the voice
// runs on into the second half instead of looping early.
void _Vag_MarkFirstHalf(uint32_t at, uint32_t buffer) {
  uint32_t off = at - buffer;
  SetBlockFlag(buffer, off, kFlagLoopStart);
  SetBlockFlag(buffer, off + 16, kFlagPlain);
  SetBlockFlag(buffer, off + LastBlock(V().half_size), kFlagPlain);
}
// Closes the ring: the last block sends the voice back to the loop start in the first half. That
// mark is written last, so it wins should the offsets coincide.
void _Vag_MarkSecondHalf(uint32_t at, uint32_t buffer) {
  uint32_t off = at - buffer;
  SetBlockFlag(buffer, off, kFlagPlain);
  SetBlockFlag(buffer, off + 16, kFlagPlain);
  SetBlockFlag(buffer, off + LastBlock(V().half_size), kFlagLoopEnd);
}
void _Vag_MarkLoopStart(uint32_t buffer) {
  SetBlockFlag(buffer, 0, kFlagLoopStart);
  SetBlockFlag(buffer, 16, kFlagPlain);
}
void _Vag_MarkLoopEnd(uint32_t buffer, uint32_t size) { SetBlockFlag(buffer, LastBlock(size), kFlagLoopEnd); }

// ---- File access -----------------------------------------------------------------------------

uint32_t ChannelStart(int ch) { return kHeaderBytes + uint32_t(ch) * V().size; }
// The first chunk of a channel: a channel shorter than the I/O buffer is read whole.
uint32_t FirstChunk() { return std::min(V().size, kChunk); }

void CloseFile() {
  if (V().fd >= 0) iop::IoClose(V().fd);
  V().fd = -1;
}

// Closes the file and opens the path again, retrying after each vertical blank.
void ReopenFile() {
  // There is no limit on the attempts: the calling thread stays here until the path opens again,
  // for example after the disc tray is closed.
  CloseFile();
  for (;;) {
    iop::WaitVblankStart();
    V().fd = iop::IoOpen(V().path, iop::kIoRdOnly);
    if (V().fd >= 0) return;
  }
}

// Reads n bytes into the channel's I/O buffer at `offset`, seeking to `pos` first when asked:
// the count read, or a negative error.
int ReadAt(int ch, bool seek, uint32_t pos, uint32_t offset, uint32_t n) {
  if (seek && iop::IoLseek(V().fd, int(pos), iop::kIoSeekSet) < 0) return -1;
  // The seek has already happened here. Zero is also what ReadPlaying takes for a failure, so its
  // callers must ask for at least one byte.
  if (n == 0) return 0;
  return iop::IoRead(V().fd, iop::Translate(V().ch[ch].iop_buffer + offset, n), int(n));
}

// The rest of an I/O buffer after a short first chunk is silence.
void ZeroTail(int ch, uint32_t n) {
  if (n < kChunk) std::memset(iop::Translate(V().ch[ch].iop_buffer + n, kChunk - n), 0, kChunk - n);
}

// A read while playing, with the retry of a failed one: mute, reopen, read once more.
void ReadPlaying(int ch, bool seek, uint32_t pos, uint32_t offset, uint32_t n, const char* message) {
  if (ReadAt(ch, seek, pos, offset, n) > 0) return;
  sndsrv::PrintNamed(message, nullptr);
  _Vag_Mute();
  // While this mark is set _Vag_SetVolume only stores its value, so a volume command can't undo
  // the mute. AfterWake clears the mark and restores the volume.
  V().ch[ch].reopen = 1;
  ReopenFile();
  // A reopened file stands at its beginning, so the second attempt seeks even where the first
  // relied on the current position.
  if (ReadAt(ch, true, pos, offset, n) <= 0) CloseFile();
}

int NextChannel(int k) { return k == 0 ? V().first : 1 - V().first; }

void ClearReopen() { V().ch[0].reopen = V().ch[1].reopen = 0; }

// Loads the next full chunk of both channels; Refill makes sure that at least kChunk bytes remain.
// The file already stands at the next chunk of channel `first`, the one read last, so only the
// other channel needs a seek. After Open the order is right, left, then left, right, and so on.
void _Vag_Read() {
  VagState& v = V();
  for (int k = 0; k < 2; ++k) {
    if (v.stop_count == 1) {
      // _Vag_Stop has muted the voices; a reopen mark left set would make AfterWake turn them up
      // again.
      ClearReopen();
      return;
    }
    int ch = NextChannel(k);
    VagChannel& c = v.ch[ch];
    ReadPlaying(ch, k == 1, ChannelStart(ch) + c.bytes_read, 0, kChunk,
                "_Vag_Read : Read Error (the tray may be open), reading again\n");
    c.bytes_left = int32_t(kChunk);
    c.cursor = c.iop_buffer;
    c.bytes_read += kChunk;
  }
  v.first = 1 - v.first;
}

// Loads the last, partial chunk. Here n lies between 1 and kChunk - 1, so neither read is empty. A
// looping stream fills the rest of the buffer from the channel's start, which keeps the seam
// inside one buffer.
void _Vag_SetFinalLoad() {
  VagState& v = V();
  uint32_t n = v.size - v.ch[0].bytes_read;
  bool loop = v.flags & kVagFlagLoop;
  for (int k = 0; k < 2; ++k) {
    int ch = NextChannel(k);
    VagChannel& c = v.ch[ch];
    ReadPlaying(ch, k == 1, ChannelStart(ch) + c.bytes_read, 0, n, "_Vag_SetFinalLoad : Read Retry \n");
    if (!loop) {
      // Only the n real bytes count, so Refill is called again once they are used up, and
      // bytes_read then equals size.
      c.bytes_left = int32_t(n);
      c.bytes_read += n;
    } else {
      SetBlockFlag(c.iop_buffer, LastBlock(n), kFlagPlain);
      ReadPlaying(ch, true, ChannelStart(ch), n, kChunk - n, "_Vag_SetFinalLoad : Read Retry \n");
      // The marks follow the read because it would overwrite them. With the plain block before the
      // seam they keep flags from the file's end or start from breaking the ring in mid-half.
      SetBlockFlag(c.iop_buffer, n, kFlagPlain);
      SetBlockFlag(c.iop_buffer, n + 16, kFlagPlain);
      c.bytes_left = int32_t(kChunk);
      // The next chunk continues behind the part just borrowed from the start. With 2.5 chunks per
      // channel, n is half a chunk and the next read begins half a chunk in.
      c.bytes_read = kChunk - n;
    }
    c.cursor = c.iop_buffer;
  }
  v.first = 1 - v.first;
  _SndDrv_DbgPrintf("finalReadAllSize  ALL(%d) LASTREAD(%d) \n", int(v.size), int(n));
}

// Reloads both channels from their starts on the stream thread, retrying through a reopen
// until the reads succeed. -1 when abandoned (a stop asked, or no rewind wanted), else 1.
int _Vag_RewindRetry() {
  VagState& v = V();
  uint32_t n = FirstChunk();
  for (int k = 0; k < 2; ++k) {
    // Checked before each channel, not between the retries below. _Vag_Pause clears the rewind
    // flag, so a paused stream leaves here with its buffers and file position untouched.
    if (v.stop_count == 1 || !(v.flags & kVagFlagRewindAtEnd)) {
      ClearReopen();
      return -1;
    }
    int ch = NextChannel(k);
    VagChannel& c = v.ch[ch];
    while (ReadAt(ch, true, ChannelStart(ch), 0, n) != int(n)) {
      platform::Printf("_Vag_Rewind : read retry\n");
      platform::NoteRetry("stream rewind of", v.path);
      _Vag_Mute();
      c.reopen = 1;
      ReopenFile();
    }
    platform::NoteSuccess("stream rewind of", v.path);
    ZeroTail(ch, n);
    // A short channel also counts as a whole buffer, because the silence behind it is played too.
    c.bytes_left = int32_t(kChunk);
    c.bytes_read = n;
    c.cursor = c.iop_buffer;
  }
  v.first = 1 - v.first;
  return 1;
}

// ---- The stream thread -----------------------------------------------------------------------

void Transfer(int ch, uint32_t from, uint32_t to, uint32_t size) {
  // The marks and file data were written by the CPU and must be in memory before the transfer
  // reads them.
  sndsrv::FlushDcache();
  iop::sceSdVoiceTrans(0, sd::kTransWrite, from, to, size);
  (void)ch;
}

// Sends the opening bytes of one channel as a complete loop of their own, with a start and an end
// mark. The left runs in PRELOAD; its transfer end wakes the thread to send the right.
void Preload(int ch) {
  VagState& v = V();
  VagChannel& c = v.ch[ch];
  if (ch == 0) {
    v.half = 0;
    v.substep = 1;
  }
  c.bytes_left -= int32_t(v.preload_size);
  _Vag_MarkLoopStart(c.iop_buffer);
  _Vag_MarkLoopEnd(c.iop_buffer, v.preload_size);
  // The state moves on before the transfer starts, because the end interrupt may come at once and
  // is judged by the state.
  SetState(ch == 0 ? VAG_STATUS_PRELOADING : VAG_STATUS_PRELOADED);
  Transfer(ch, c.iop_buffer, c.spu_buffer, v.preload_size);
}

// Runs when both I/O buffers are used up. With 2.5 chunks per channel, Open loads the first, this
// reads the second through _Vag_Read and the half through _Vag_SetFinalLoad, and the next call
// finds the channel finished. Exactly one remaining chunk still goes to _Vag_Read.
void Refill() {
  VagState& v = V();
  if (v.ch[0].bytes_read >= v.size) {
    _SndDrv_DbgPrintf("END_CHECK_START\n");
    // Without this flag _Vag_RewindRetry would give up before reading. A looping stream simply
    // plays on from the reloaded buffers.
    v.flags |= kVagFlagRewindAtEnd;
    int r = _Vag_RewindRetry();
    if (!(v.flags & kVagFlagLoop)) {
      _SndDrv_DbgPrintf("Vag_Stop \n");
      _Vag_Stop();
      if (r == 1) {
        _SndDrv_DbgPrintf("Rewind_Stat \n");
        v.flags |= kVagFlagRewound;
      }
    }
  } else if (v.size - v.ch[0].bytes_read < kChunk) {
    _Vag_SetFinalLoad();
  } else {
    ClearReopen();
    _Vag_Read();
  }
}

// One half takes three wake-ups: the address interrupt sends the left channel, the end of that
// transfer sends the right, and the end of the second does the bookkeeping. Substeps 0 and 1
// double as the channel number.
void Running() {
  VagState& v = V();
  switch (v.substep) {
    case 0:
    case 1: {
      int ch = v.substep;
      VagChannel& c = v.ch[ch];
      // The interrupt stays off until both halves are uploaded, so the voice can't advance the
      // substep in place of a transfer end.
      if (ch == 0) SetIrq(false);
      if (v.half == 0) _Vag_MarkFirstHalf(c.cursor, c.iop_buffer);
      else _Vag_MarkSecondHalf(c.cursor, c.iop_buffer);
      // Must precede the transfer: _Vag_TransIntrHandler ignores an end that finds substep 0.
      v.substep = ch + 1;
      c.bytes_left -= int32_t(v.half_size);
      Transfer(ch, c.cursor, c.spu_buffer + uint32_t(v.half) * v.half_size, v.half_size);
      break;
    }
    default:
      v.substep = 0;
      v.ch[0].cursor += v.half_size;
      v.ch[1].cursor += v.half_size;
      if (v.ch[0].bytes_left <= 0) Refill();
      // Arms the start of the half just filled. When the left voice enters it, the other half is
      // free: the first interrupt, at half 1, refills half 0 and then arms half 0 for the refill
      // of half 1.
      SetIrqAddress(v.ch[0].spu_buffer + uint32_t(v.half) * v.half_size);
      v.half = 1 - v.half;
      // A stop takes effect only here, between halves, with no stream transfer under way. Several
      // stops collapse into one, and the next interrupt runs Terminate.
      if (v.stop_count != 0) {
        v.stop_count = 0;
        SetState(VAG_STATUS_TERMINATE);
      }
      SetIrq(true);
      break;
  }
}

// The state stays TERMINATE during the disc reads, so AdpcmPreLoadStart refuses a new start until
// the buffers are reloaded. After a pause the rewind is abandoned and the position kept.
void Terminate() {
  VagState& v = V();
  _SndDrv_DbgPrintf("VAG_STATUS_TERMINATE\n");
  if (!(v.flags & kVagFlagRewound) && _Vag_RewindRetry() == 1) v.flags |= kVagFlagRewound;
  SetIrq(false);
  SetState(VAG_STATUS_IDLE);
  _Vag_Mute();
  KeyOff();
}

void AfterWake() {
  VagState& v = V();
  if (v.ch[0].reopen || v.ch[1].reopen) {
    _SndDrv_DbgPrintf("_Vag : reading again, playing resumes\n");
    ClearReopen();
    _Vag_SetVolume(v.volume);
  }
  // The preloaded case sets RUNNABLE and start_ready in the same wake-up, so playing begins here
  // without waiting for another signal.
  if (v.start_ready != 0 && State() == VAG_STATUS_RUNNABLE) {
    v.start_ready = 0;
    _Vag_SetVolume(v.volume);
    SetState(VAG_STATUS_RUNNING);
    SetIrq(true);
    KeyOn();  // both voices in one write, so the channels stay in step
  }
  // Handled last, so it also ends a stream started just above. The buffers are no longer at the
  // start, so clearing the rewound flag makes _Vag_Rewind read them again.
  if (v.stop_direct) {
    v.stop_count = 0;
    SetIrq(false);
    SetState(VAG_STATUS_IDLE);
    _Vag_Mute();
    KeyOff();
    ClearReopen();
    v.flags &= ~kVagFlagRewound;
    v.flags |= kVagFlagRewindAtEnd;
    _SndDrv_DbgPrintf("_Vag_StopDirect  : ON\n");
    v.stop_direct = false;
  }
}

void StreamThread(void*) {
  for (;;) {
    iop::WaitSema(V().sema);
    VagState& v = V();
    if (v.volume_later) {
      v.volume_later = false;
      _Vag_SetVolume(v.volume);
    }
    switch (State()) {
      case VAG_STATUS_PRELOAD:
        Preload(0);
        break;
      case VAG_STATUS_PRELOADING:
        Preload(1);
        break;
      case VAG_STATUS_PRELOADED:
        v.substep = 0;
        v.ch[0].cursor += v.preload_size;
        v.ch[1].cursor += v.preload_size;
        // Playing starts in half 0, so the first interrupt is due when the left voice enters half
        // 1 and half 0 can be refilled.
        SetIrqAddress(v.ch[0].spu_buffer + v.half_size);
        SetState(VAG_STATUS_RUNNABLE);
        if (v.start_pending) {
          v.start_pending = 0;
          ++v.start_ready;
        }
        break;
      case VAG_STATUS_RUNNING:
        Running();
        break;
      case VAG_STATUS_TERMINATE:
        Terminate();
        // Skips AfterWake, so a reopen during the rewind doesn't turn the volume up on voices just
        // keyed off.
        continue;
      default:
        break;
    }
    AfterWake();
  }
}

// Voice-transfer channel 0 is shared with the bank loader's copies, whose ends must not move
// the stream on: an end wakes the thread only while the stream waits for a transfer of its own.
int _Vag_TransIntrHandler(int, void*) {
  uint32_t st = State();
  bool waiting = st == VAG_STATUS_PRELOAD || st == VAG_STATUS_PRELOADING || st == VAG_STATUS_PRELOADED ||
                 (st == VAG_STATUS_RUNNING && V().substep != 0);
  if (waiting) iop::iSignalSema(V().sema);
  return 1;
}

int _Vag_Spu2IntrHandler(int, void*) {
  iop::iSignalSema(V().sema);
  return 1;
}

// The rate is stored high byte first, unlike the size: 00 00 bb 80 gives 0xbb80 = 48000.
uint32_t _Vag_GetRate(const uint8_t* word) {
  return uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
}

void InitChannel(VagChannel& c, uint32_t spu, uint32_t iop_buffer, uint32_t voice) {
  c = VagChannel{};
  c.spu_buffer = spu;
  c.iop_size = kChunk;
  c.iop_buffer = iop_buffer;
  c.cursor = iop_buffer;
  c.voice = voice;
}

}  // namespace

VagState& Vag() {
  static VagState s;
  return s;
}

// Returns everything to its defaults except the semaphore, the thread and the reverb bits. The
// file handle is overwritten, not closed; closing it is the job of _Vag_ResetStream.
void _Vag_InitState() {
  VagState& v = Vag();
  int sema = v.sema, thread = v.thread;
  uint32_t reverb = v.status & kVagReverbMask;
  v = VagState{};
  v.sema = sema;
  v.thread = thread;
  v.status = reverb | VAG_STATUS_IDLE;
  InitChannel(v.ch[0], kVagSpuBufferLeft, kVagIopBufferLeft, 22);
  InitChannel(v.ch[1], kVagSpuBufferRight, kVagIopBufferRight, 23);
}

void _Vag_ResetStream() {
  CloseFile();
  // Before libsd is initialised there are no voices to silence, and only the file is closed.
  if (iop::SdInitialised()) {
    SetIrq(false);
    _Vag_Mute();
    KeyOff();
  }
}

void _Vag_InstallHandlers() {
  iop::sceSdSetTransIntrHandler(0, _Vag_TransIntrHandler, nullptr);
  iop::sceSdSetSpu2IntrHandler(_Vag_Spu2IntrHandler, nullptr);
}

int _Vag_CreateThread() {
  VagState& v = Vag();
  // The semaphore comes before the thread, which waits on it at once. Existing ids are kept, so a
  // repeated call creates nothing twice and just installs the handlers again.
  if (v.sema < 0) {
    iop::SemaParam sp;
    sp.initial = 0;
    sp.max = 1;
    v.sema = iop::CreateSema(sp);
  }
  if (v.thread < 0) {
    int id = sndsrv::StartThread(StreamThread, kStreamThreadPriority);
    if (id < 0) {
      if (const char* name = sndsrv::KernelErrorName(id)) _SndDrv_DbgPrintf("%s", name);
      else platform::Printf("un known error\n");
    } else {
      v.thread = id;
    }
    _SndDrv_DbgPrintf("VAG: create thread ID= %d\n", id);
  }
  _Vag_InstallHandlers();
  return v.thread;
}

// Replies with the bytes per channel on success, 0 when a file is already open, and kReplyError
// otherwise. Each failure after the file has opened closes it again.
int _Vag_Open(const sndsrv::Block& block) {
  VagState& v = Vag();
  if (v.flags & kVagFlagOpen) {
    platform::Printf("_Vag_Open : AlreadyOpen Error\n");
    return 0;
  }
  char path[kPathBytes];
  if (!sndsrv::CopyName(block.bytes, kVagOpenPathBytes, path, sizeof(path))) {
    platform::Printf("_Vag_Open : FileName Error\n");
    return kReplyError;
  }
  if (_MakeISOName(path, sizeof(path)) < 0) return kReplyError;
  std::memcpy(v.path, path, sizeof(path));
  _SndDrv_DbgPrintf("%s\n", v.path);
  v.fd = iop::IoOpen(v.path, iop::kIoRdOnly);
  if (v.fd < 0) {
    v.fd = -1;
    platform::Printf("_Vag_Open : %s OpenError\n", v.path);
    return kReplyError;
  }
  auto fail = [&v](const char* message) {
    if (message) sndsrv::PrintNamed(message, v.path);
    CloseFile();
    return kReplyError;
  };
  // The header borrows the left I/O buffer, which the first chunk then overwrites.
  uint8_t* header = iop::Translate(v.ch[0].iop_buffer, kHeaderBytes);
  if (iop::IoRead(v.fd, header, int(kHeaderBytes)) != int(kHeaderBytes)) return fail(nullptr);
  if (std::memcmp(header, "BVII", 4) != 0) return fail("_Vag_Open : %s Not IVB File\n");
  uint32_t size;
  std::memcpy(&size, header + 4, 4);
  uint32_t rate = _Vag_GetRate(header + 8);
  // A channel of no data, or two that no disc file could hold, is a damaged header.
  if (size == 0 || size > (0x7fffffffu - kHeaderBytes) / 2) return fail("_Vag_Open : %s ReadError\n");
  // Stored before the reads because FirstChunk and ChannelStart depend on it. The limit above
  // keeps the end of the second channel, 16 + 2 * size, within the int that a seek takes.
  v.size = size;
  v.rate = rate;
  uint32_t n = FirstChunk();
  if (ReadAt(0, true, ChannelStart(0), 0, n) != int(n)) return fail("_Vag_Open : %s ReadError\n");
  if (iop::IoLseek(v.fd, int(ChannelStart(1)), iop::kIoSeekSet) < 0) return fail("_Vag_Open : %s SeekCurError\n");
  if (ReadAt(1, false, 0, 0, n) != int(n)) return fail("_Vag_Open : %s ReadError\n");
  for (int ch = 0; ch < 2; ++ch) {
    ZeroTail(ch, n);
    v.ch[ch].bytes_read = n;
    v.ch[ch].bytes_left = int32_t(kChunk);
    v.ch[ch].cursor = v.ch[ch].iop_buffer;
  }
  // Done once the rate is known, since _Vag_SetVoice derives the pitch from it.
  _Vag_SetVoice(0, v.ch[0].voice);
  _Vag_SetVoice(1, v.ch[1].voice);
  v.flags |= kVagFlagOpen | kVagFlagRewound;
  // The right channel was read last, so the file stands at its next chunk and the first refill can
  // start there without a seek.
  v.first = 1;
  _SndDrv_DbgPrintf("_Vag_Open PlayOk\n");
  return int(size);
}

int _Vag_Close() {
  VagState& v = Vag();
  // The stream thread reads through this handle while it plays, so the stream must be stopped
  // first.
  if (State() == VAG_STATUS_RUNNING) {
    platform::Printf("_Vag_Close : Running Error\n");
    return kReplyError;
  }
  CloseFile();
  v.flags &= ~(kVagFlagOpen | kVagFlagRewindAtEnd);
  return kReplyOk;
}

namespace {
int _Vag_PreLoad(int mode) {
  VagState& v = Vag();
  if (State() != VAG_STATUS_IDLE) {
    platform::Printf("PREERROR\n");
    return -1;
  }
  _Vag_SetVolume(v.volume);
  // Mode 2 loops; other modes play once. The rewound flag goes because playing will use up the
  // buffers.
  v.flags = (v.flags & ~(kVagFlagLoop | kVagFlagRewindAtEnd | kVagFlagRewound)) | (mode == 2 ? kVagFlagLoop : 0);
  for (auto& c : v.ch) {
    // bytes_read is left alone: a start after a pause replays the chunk held in the buffers from
    // its beginning, then reads on from where the file stood.
    c.bytes_left = int32_t(kChunk);
    c.cursor = c.iop_buffer;
  }
  SetState(VAG_STATUS_PRELOAD);
  iop::SignalSema(v.sema);
  return 0;
}
}  // namespace

int AdpcmPreLoadStart(int mode) {
  VagState& v = Vag();
  if (!(v.flags & kVagFlagOpen)) {
    platform::Printf("AdpcmPreLoadStart : File No Open Error\n");
    return kReplyError;
  }
  if (v.sema < 0) {
    platform::Printf("AdpcmPreLoadStart : No Stream Thread Error\n");
    return kReplyError;
  }
  if (State() != VAG_STATUS_IDLE) {
    // A stream that runs keeps its sub-step.
    platform::Printf("PREERROR\n");
    return kReplyError;
  }
  // A stop-direct left pending while nothing played must not end this start.
  v.stop_direct = false;
  // Counted before _Vag_PreLoad signals the semaphore, since the stream thread may run at once.
  ++v.start_pending;
  v.substep = 0;
  if (_Vag_PreLoad(mode) < 0) {
    v.start_pending = 0;
    return kReplyError;
  }
  return kReplyOk;
}

// Mutes at once but leaves the state RUNNING; the stream thread finishes its half and then
// terminates, rewinding on the way.
int _Vag_Stop() {
  VagState& v = Vag();
  if (State() != VAG_STATUS_RUNNING) return kReplyError;
  ++v.stop_count;
  v.flags |= kVagFlagRewindAtEnd;
  _Vag_Mute();
  return kReplyOk;
}

int _Vag_Pause() {
  if (_Vag_Stop() != kReplyOk) {
    platform::Printf("_Vag_Pause : Error\n");
    return kReplyError;
  }
  // Takes back the flag _Vag_Stop has just set, so that Terminate keeps the position.
  Vag().flags &= ~kVagFlagRewindAtEnd;
  return kReplyOk;
}

// Leaves only a request, which AfterWake carries out at the end of a later wake-up, without
// finishing the half or rewinding.
int _Vag_StopDirect() {
  Vag().stop_direct = true;
  return kReplyOk;
}

// Rewinds on the caller's thread with a single attempt; unlike _Vag_RewindRetry, a failed seek or
// read closes the file.
int _Vag_Rewind() {
  VagState& v = Vag();
  if (v.flags & kVagFlagRewound) return kReplyOk;
  if (!(v.flags & kVagFlagOpen)) {
    platform::Printf("_Vag_Rewind : No Open Error\n");
    return kReplyError;
  }
  uint32_t n = FirstChunk();
  for (int ch = 0; ch < 2; ++ch) {
    if (iop::IoLseek(v.fd, int(ChannelStart(ch)), iop::kIoSeekSet) < 0) {
      platform::Printf("_Vag_Rewind : Seek Error\n");
      _Vag_Close();
      return kReplySeekError;
    }
    if (ReadAt(ch, false, 0, 0, n) != int(n)) {
      platform::Printf("_Vag_Rewind : Read Error\n");
      _Vag_Close();
      return kReplySeekError;
    }
    ZeroTail(ch, n);
  }
  v.flags |= kVagFlagRewound;
  for (auto& c : v.ch) {
    c.bytes_read = n;
    c.bytes_left = int32_t(kChunk);
    c.cursor = c.iop_buffer;
    c.reopen = 0;
  }
  v.first = 1;
  return kReplyOk;
}

void _Vag_SetVolume(uint32_t value) {
  VagState& v = Vag();
  v.volume = value;
  // The value is kept for AfterWake while a failed read holds the voices muted.
  if (v.ch[0].reopen || v.ch[1].reopen) return;
  // The high half is the left volume and the low half the right, each channel heard on its own
  // side: 0x3fff1fff gives 0x3fff left and 0x1fff right.
  SetVoiceVolume(v.ch[0].voice, uint16_t(value >> 16), 0);
  SetVoiceVolume(v.ch[1].voice, 0, uint16_t(value & 0xffff));
}

void _Vag_SetVolumeLater(uint32_t, uint32_t value) {
  // The value goes in before the flag; the other way round, the stream thread could apply the old
  // volume and clear the flag.
  Vag().volume = value;
  Vag().volume_later = true;
}

int _Vag_SetVoice(uint32_t channel, uint32_t voice) {
  // The channel indexes the two entries of ch, and a core has 24 voices, 0 to 23.
  if (channel > 1 || voice > 23) return kReplyError;
  VagState& v = Vag();
  v.ch[channel].voice = voice;
  SetVoiceVolume(voice, 0, 0);
  iop::sceSdSetParam(VoiceEntry(voice, sd::kVoicePitch), _Vag_RateToPitch(v.rate));
  iop::sceSdSetParam(VoiceEntry(voice, sd::kVoiceAdsr1), 0x000f);
  iop::sceSdSetParam(VoiceEntry(voice, sd::kVoiceAdsr2), 0x1fc0);
  iop::sceSdSetAddr(uint16_t(sd::kVoiceAddrStart + sd::Voice(kCore, int(voice))), v.ch[channel].spu_buffer);
  return kReplyOk;
}

uint32_t _Vag_GetStatus() { return Vag().status; }

// Pitch 0x1000 plays at 48000 Hz, so 24000 takes half of it, 0x800. A rate outside the table plays
// as if it were 48000.
uint16_t _Vag_RateToPitch(uint32_t rate) {
  switch (rate) {
    case 22050: return 0x780;
    case 24000: return 0x800;
    case 44100: return 0xeaa;
    case 48000: return 0x1000;
    default:
      _SndDrv_DbgPrintf("unknown frequency\n");
      return 0x1000;
  }
}

}  // namespace voicesrv

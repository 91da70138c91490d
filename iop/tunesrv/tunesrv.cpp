// tunesrv's entry, its server thread and the handlers of its commands.
#include "iop/tunesrv/tunesrv.h"

#include <cstring>

#include "iop/tunesrv/tunesrv_internal.h"
#include "iop/voicesrv/sound_server.h"
#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/disc/iop_file.h"
#include "platform/sif/modules.h"
#include "platform/sound/libsd.h"

namespace tunesrv {
namespace {

// On the IOP a lower number is the higher priority, so a due half preempts whatever command the
// server thread is working on.
constexpr int kServerPriority = 40;
constexpr int kStreamPriority = 39;
constexpr int32_t kRefused = -2;

sndsrv::Server g_server;

// The allocator is called with interrupts suspended.
uint32_t Alloc(uint32_t size) {
  int state = 0;
  iop::CpuSuspendIntr(&state);
  uint32_t a = iop::AllocSysMemory(iop::kAllocLow, size);
  iop::CpuResumeIntr(state);
  return a;
}
void Free(uint32_t addr) {
  int state = 0;
  iop::CpuSuspendIntr(&state);
  iop::FreeSysMemory(addr);
  iop::CpuResumeIntr(state);
}

void CloseFile(TuneChannel& c) {
  if (c.fd >= 0) iop::IoClose(c.fd);
  c.fd = -1;
}

// Frees a channel's buffer, stopping the transfer that may still read it. A refill read of the
// stream thread may be waiting for the disc to land in the file area: the buffer goes only once
// the thread has left its turn for the channel.
void FreeBuffer(int ch) {
  TuneChannel& c = Tune().ch[ch];
  if (c.buffer == 0) return;
  _Tune_StopTransfer(ch);
  // With the handler gone no further interrupt can mark the channel for a new turn while its
  // buffer is being given up.
  iop::sceSdSetTransIntrHandler(ch, nullptr, nullptr);
  while (c.serving) platform::Spin();
  Free(c.buffer);
  c.buffer = 0;
  c.size = c.t = c.f = c.file_area = 0;
}

// The semaphore comes before the thread, which waits on it at once and returns if that wait fails.
// When the allocation fails, the channel's earlier buffer is already gone. The new buffer stays
// undivided, with t and f at 0, until SET_MODE.
void _Tune_Init(int ch, uint32_t size) {
  TuneState& s = Tune();
  if (s.sema < 0) {
    iop::SemaParam sp;
    sp.initial = 0;
    // One pending signal is enough, because the channels' marked flags tell the thread whom to
    // serve.
    sp.max = 1;
    s.sema = iop::CreateSema(sp);
  }
  if (s.thread < 0) {
    int id = sndsrv::StartThread(_Tune_StreamThread, kStreamPriority);
    if (id >= 0) s.thread = id;
  }
  FreeBuffer(ch);  // a second INIT of a channel replaces its buffer
  TuneChannel& c = s.ch[ch];
  uint32_t a = size ? Alloc(size) : 0;
  if (a == 0) {
    platform::Printf("tunesrv: no memory for a buffer of %u bytes\n", size);
    s.reply = -1;
    return;
  }
  std::memset(iop::Translate(a, size), 0, size);
  c.buffer = a;
  c.size = size;
  s.reply = s.thread;
}

// Both channels share the stream thread, so it ends only when the other channel has no buffer
// either. The file is left open for CLOSE.
void _Tune_Quit(int ch) {
  TuneState& s = Tune();
  FreeBuffer(ch);
  if (s.ch[1 - ch].buffer != 0 || s.thread < 0) return;
  iop::TerminateThread(s.thread);
  iop::DeleteSema(s.sema);
  iop::DeleteThread(s.thread);
  s.thread = -1;
  s.sema = -1;
}

// Replies with the size of the data in bytes, bit 0 set for stereo: 20000 stereo frames give 80000
// | 1 = 80001. The fields are read at fixed offsets, so the data chunk must directly follow a
// plain 16-byte format chunk.
void _Tune_Open(int ch, const sndsrv::Block& b) {
  TuneState& s = Tune();
  TuneChannel& c = s.ch[ch];
  char path[sndsrv::kBlockBytes];
  if (!sndsrv::CopyName(b.bytes, sizeof(b.bytes), path, sizeof(path))) {
    platform::Printf("tunesrv: open: the path has no end\n");
    s.reply = -1;
    return;
  }
  CloseFile(c);
  c.fd = iop::IoOpen(path, iop::kIoRdOnly);
  if (c.fd < 0) {
    c.fd = -1;
    s.reply = -1;
    return;
  }
  uint8_t* header = iop::Translate(s.header, kWaveHeaderBytes);
  if (iop::IoRead(c.fd, header, int(kWaveHeaderBytes)) != int(kWaveHeaderBytes)) {
    CloseFile(c);
    s.reply = -1;
    return;
  }
  uint16_t channels;
  std::memcpy(&channels, header + 22, 2);
  std::memcpy(&c.data_size, header + 40, 4);
  c.data_offset = kWaveHeaderBytes;
  c.position = 0;
  iop::IoLseek(c.fd, int(kWaveHeaderBytes), iop::kIoSeekSet);
  // Giving up a buffer removes this handler, so OPEN has to come after INIT.
  iop::sceSdSetTransIntrHandler(ch, _Tune_TransIntrHandler, nullptr);
  s.reply = int32_t(c.data_size | (channels == 2 ? 1u : 0u));
}

void _Tune_Close(int ch) {
  TuneChannel& c = Tune().ch[ch];
  _Tune_StopTransfer(ch);
  CloseFile(c);
}

// Fills both transfer halves from the first 2 * f bytes, then reads the next 2 * f into the file
// area, so each file half holds what must follow the transfer half of the same number. With 0x8000
// bytes in stereo, f is 0x2000 and 0x8000 bytes (8192 frames) are consumed; a shorter file replies
// -1. SET_MODE must have run before.
void _Tune_Preload(int ch) {
  TuneState& s = Tune();
  TuneChannel& c = s.ch[ch];
  auto read = [&c](uint32_t n) {
    return c.buffer != 0 && (n == 0 || iop::IoRead(c.fd, iop::Translate(c.file_area, n), int(n)) == int(n));
  };
  if (!read(2 * c.f)) {
    s.reply = -1;
    return;
  }
  _Tune_FillHalf(ch, 0);
  _Tune_FillHalf(ch, 1);
  if (!read(2 * c.f)) {
    s.reply = -1;
    return;
  }
  c.position += 4 * c.f;
  s.reply = 0;
}

void _Tune_Begin(int ch) {
  TuneChannel& c = Tune().ch[ch];
  if (c.buffer == 0) return;
  c.end_count = 0;
  c.stop = false;
  // A mark left from an earlier transfer would convert and refill a half before it had played.
  c.marked = false;
  c.status &= ~kTuneEnd;
  if (iop::sceSdBlockTrans(int16_t(ch), sd::kTransWrite | sd::kBlockLoop, c.buffer, 2 * c.t) < 0) {
    platform::Printf("tunesrv: start: the transfer of channel %d was refused\n", ch);
    return;
  }
  _Tune_SetInputVolume(ch, c.volume);
  c.status |= kTuneRunning;
}

// The buffer holds two transfer halves of t bytes, then two file halves of f. Mono samples are
// doubled on conversion, so f is t / 2 and the whole is 3 * t: 0x6000 bytes give t = 0x2000 and f
// = 0x1000. In stereo both are a quarter.
void _Tune_SetMode(int ch, uint32_t mode) {
  TuneChannel& c = Tune().ch[ch];
  // The low byte is replaced, loop bits included, so SET_LOOP belongs after SET_MODE.
  c.status = (c.status & 0xff00) + mode;
  if (c.status & kTuneMono) {
    c.t = c.size / 3;
    c.f = c.t / 2;
  } else {
    c.t = c.size / 4;
    c.f = c.size / 4;
  }
  c.file_area = c.buffer ? c.buffer + 2 * c.t : 0;
}

void _Tune_SetLoop(int ch, const sndsrv::Block& b) {
  TuneChannel& c = Tune().ch[ch];
  uint32_t mode = b.Word(0) & kTuneLoopMask;
  c.status = (c.status & ~kTuneLoopMask) | mode;
  if (mode & 4) {
    // Both points count bytes from the start of the data; Refill adds the header when it seeks.
    c.loop_start = b.Word(1);
    c.loop_end = b.Word(2);
  } else {
    c.loop_start = c.loop_end = 0;
  }
}

// The low four bits of the number pick the channel and the rest the command. A channel above 1 is
// refused before it can index the channel array.
void* Dispatch(int fno, void* buffer, int size) {
  TuneState& s = Tune();
  sndsrv::Block b = sndsrv::Receive(buffer, size);
  uint32_t command = uint32_t(fno) & 0xfff0;
  uint32_t ch = uint32_t(fno) & 0xf;
  uint32_t w0 = b.Word(0);
  bool channel_command = command != TUNE_CMD_SD_INIT && command != TUNE_CMD_FLAG;
  bool known = command <= 0x00f0 || command == TUNE_CMD_INIT || command == TUNE_CMD_OPEN ||
               command == TUNE_CMD_GET_STATUS || command == TUNE_CMD_SET_MODE;
  if (known && command != 0 && channel_command && ch > 1) {
    s.reply = kRefused;
  } else {
    int c = int(ch);
    switch (command) {
      case TUNE_CMD_INIT: _Tune_Init(c, w0); break;
      case TUNE_CMD_QUIT: _Tune_Quit(c); break;
      case TUNE_CMD_OPEN: _Tune_Open(c, b); break;
      case TUNE_CMD_CLOSE: _Tune_Close(c); break;
      case TUNE_CMD_PRELOAD: _Tune_Preload(c); break;
      case TUNE_CMD_START: _Tune_Begin(c); break;
      case TUNE_CMD_STOP:
        // This just asks: the stream thread stops the transfer after the refill of its next turn,
        // and the input plays on until then.
        s.ch[c].stop = true;
        s.ch[c].status |= kTuneStopAsked;
        break;
      case TUNE_CMD_SEEK:
        if (s.ch[c].fd >= 0) iop::IoLseek(s.ch[c].fd, int(kWaveHeaderBytes + w0), iop::kIoSeekSet);
        s.ch[c].position = w0;
        break;
      case TUNE_CMD_SET_VOL_LATER:
        // A running channel takes this volume at its next half, a stopped one at START.
        s.ch[c].volume = w0;
        s.ch[c].volume_later = true;
        break;
      case TUNE_CMD_SET_VOL: _Tune_SetInputVolume(c, w0); break;
      case TUNE_CMD_SET_MASTER_VOL: sndsrv::SetMasterVolume(c, w0); break;
      case TUNE_CMD_GET_STATUS: s.reply = int32_t(s.ch[c].status); break;
      case TUNE_CMD_SET_MODE: _Tune_SetMode(c, w0); break;
      case TUNE_CMD_SD_INIT: iop::sceSdInit(0); break;
      case TUNE_CMD_SET_LOOP: _Tune_SetLoop(c, b); break;
      case TUNE_CMD_FLAG: s.flag = w0 == 1; break;
      default: break;
    }
  }
  auto* out = iop::HostPtr<int32_t>(s.reply_block);
  for (uint32_t i = 0; i < sndsrv::kBlockBytes / 4; ++i) out[i] = 0;
  // The reply word outlives the call, so a command that sets none returns the previous one.
  out[0] = s.reply;
  return out;
}

void ServerThread(void*) {
  g_server = sndsrv::Server{};
  g_server.buffer = Tune().receive;
  sndsrv::Serve(&g_server, kTuneServer, Dispatch);
}

}  // namespace

TuneState& Tune() {
  static TuneState s;
  return s;
}

int _Tune_Start(int, char**) {
  TuneState& s = Tune();
  // Starting the module again must not find the threads, buffers or files of an earlier start.
  s = TuneState{};
  iop::sceSifInitRpc(0);
  // One block holds the receive buffer, the reply block and 64 bytes for the WAVE header, in that
  // order.
  uint32_t block = iop::AllocSysMemory(iop::kAllocLow, 2 * sndsrv::kBlockBytes + 64);
  if (block == 0) return 1;
  s.receive = block;
  s.reply_block = block + sndsrv::kBlockBytes;
  s.header = block + 2 * sndsrv::kBlockBytes;
  if (sndsrv::StartThread(ServerThread, kServerPriority) < 0) {
    iop::FreeSysMemory(block);
    return 1;
  }
  return 0;
}

void RegisterModules() {
  static bool done = false;
  if (done) return;
  done = true;
  sif::RegisterModule(kModuleFile, _Tune_Start);
}

}  // namespace tunesrv

// tunesrv's stream thread: at each half of a channel's looping block transfer it converts the
// file half that matches the half just played into the transfer area (the input's layout of
// 512 bytes of left samples, then 512 of right) and refills that file half from the disc.
#include <cstring>

#include "iop/tunesrv/tunesrv.h"
#include "iop/tunesrv/tunesrv_internal.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/disc/iop_file.h"
#include "platform/sound/libsd.h"

namespace tunesrv {
namespace {

constexpr uint32_t kUnit = 1024;
constexpr int kEndInterrupts = 2;

void _Tune_SplitStereo(const uint8_t* src, uint8_t* dst, uint32_t units) {
  for (uint32_t u = 0; u < units; ++u, src += kUnit, dst += kUnit) {
    for (uint32_t i = 0; i < 256; ++i) {
      std::memcpy(dst + 2 * i, src + 4 * i, 2);
      std::memcpy(dst + 512 + 2 * i, src + 4 * i + 2, 2);
    }
  }
}

void _Tune_SplitMono(const uint8_t* src, uint8_t* dst, uint32_t units) {
  for (uint32_t u = 0; u < units; ++u, src += 512, dst += kUnit) {
    std::memcpy(dst, src, 512);
    std::memcpy(dst + 512, src, 512);
  }
}

// Reads n bytes into the file area at `offset`: true when all came.
bool ReadFile(TuneChannel& c, uint32_t offset, uint32_t n) {
  if (n == 0) return true;
  return iop::IoRead(c.fd, iop::Translate(c.file_area + offset, n), int(n)) == int(n);
}

void Refill(TuneChannel& c, int half) {
  uint32_t at = uint32_t(half) * c.f;
  if (c.status & 4) {
    uint32_t remain = c.loop_end > c.position ? c.loop_end - c.position : 0;
    if (c.f < remain) {
      if (!ReadFile(c, at, c.f)) return;
      c.position += c.f;
    } else {
      if (!ReadFile(c, at, remain)) return;
      iop::IoLseek(c.fd, int(kWaveHeaderBytes + c.loop_start), iop::kIoSeekSet);
      if (!ReadFile(c, at + remain, c.f - remain)) return;
      c.position = c.loop_start + c.f - remain;
    }
    return;
  }
  uint32_t remain = c.data_size > c.position ? c.data_size - c.position : 0;
  if (c.f < remain) {
    if (!ReadFile(c, at, c.f)) return;
    c.position += c.f;
  } else {
    if (!ReadFile(c, at, remain)) return;
    if (c.status & kTuneLoopMask) {
      iop::IoLseek(c.fd, int(kWaveHeaderBytes), iop::kIoSeekSet);
      if (!ReadFile(c, at + remain, c.f - remain)) return;
      c.position = c.f - remain;
    } else {
      c.status |= kTuneEnd;
    }
  }
}

void ServeTurn(int channel) {
  TuneChannel& c = Tune().ch[channel];
  if (c.buffer == 0) return;
  int half = 1 - int((iop::sceSdBlockTransStatus(int16_t(channel), 0) >> 24) & 1);
  if (c.volume_later) {
    _Tune_SetInputVolume(channel, c.volume);
    c.volume_later = false;
  }
  _Tune_FillHalf(channel, half);
  if (c.status & kTuneEnd) {
    if (++c.end_count > kEndInterrupts) {
      _Tune_StopTransfer(channel);
      _Tune_SetInputVolume(channel, 0);
      c.end_count = 0;
    }
    return;
  }
  Refill(c, half);
  if (c.stop) {
    _Tune_StopTransfer(channel);
    _Tune_SetInputVolume(channel, 0);
    c.stop = false;
    c.end_count = 0;
  }
}

// The turn's refill reads wait for the disc with the channel's buffer as their destination; the
// server thread runs meanwhile and must not free that buffer until the turn is over.
void Serve(int channel) {
  TuneChannel& c = Tune().ch[channel];
  c.serving = true;
  ServeTurn(channel);
  c.serving = false;
}

}  // namespace

void _Tune_FillHalf(int channel, int half) {
  TuneChannel& c = Tune().ch[channel];
  if (c.buffer == 0 || c.t < kUnit) return;
  uint32_t units = c.t / kUnit;
  const uint8_t* src = iop::Translate(c.file_area + uint32_t(half) * c.f, c.f ? c.f : 1);
  uint8_t* dst = iop::Translate(c.buffer + uint32_t(half) * c.t, c.t);
  if (c.status & kTuneMono) _Tune_SplitMono(src, dst, units);
  else _Tune_SplitStereo(src, dst, units);
}

int _Tune_TransIntrHandler(int channel, void*) {
  TuneState& s = Tune();
  if (channel >= 0 && channel < 2) s.ch[channel].marked = true;
  if (s.sema >= 0) iop::iSignalSema(s.sema);
  return 1;
}

void _Tune_StreamThread(void*) {
  TuneState& s = Tune();
  for (;;) {
    // Both channels' interrupts may have come before one signal was taken: a marked channel is
    // served before waiting again.
    if (!s.ch[0].marked && !s.ch[1].marked) {
      if (iop::WaitSema(s.sema) < 0) return;
      continue;
    }
    int channel;
    if (s.ch[0].marked && s.ch[1].marked) channel = 1 - s.last_served;
    else channel = s.ch[0].marked ? 0 : 1;
    s.ch[channel].marked = false;
    s.last_served = channel;
    Serve(channel);
  }
}

void _Tune_SetInputVolume(int channel, uint32_t value) {
  iop::sceSdSetParam(uint16_t(sd::kInputLeft + channel), uint16_t(value >> 16));
  iop::sceSdSetParam(uint16_t(sd::kInputRight + channel), uint16_t(value & 0xffff));
}

void _Tune_StopTransfer(int channel) {
  iop::sceSdBlockTrans(int16_t(channel), sd::kTransStop, 0, 0);
  Tune().ch[channel].status &= ~0xf000u;
}

}  // namespace tunesrv

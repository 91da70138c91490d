/*
 * Drives the picture unit on behalf of a Decoder. GetPicture lets the callbacks start the input,
 * issues the command, waits for the result, moves the picture to the caller's buffer and then has
 * the input stopped. The Decoder keeps callbacks, times and counts, while the stream position and
 * reference pictures live in the one unit that ipu::Get returns, so Create, Delete and Reset
 * affect whichever decoder is using it.
 */
#include "platform/ipu/mpeg.h"

#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/ipu/ipu.h"

namespace mpeg {
namespace {

// Goes to the back of the ready queue at the thread's own priority, so that an equal-priority
// thread supplying the stream can run. Where no thread status is available it spins instead.
void Yield() {
  ee::ThreadStatus status;
  if (ee::ReferThreadStatus(ee::kThreadSelf, &status) >= 0) {
    ee::RotateThreadReadyQueue(status.current_priority);
  } else {
    platform::Spin();
  }
}

// Starts fromIPU (normal mode, into memory) over the picture buffer.
void StartOutput(uint32_t addr, uint32_t qwc) {
  dma::Controller& dmac = dma::Dmac();
  const uint32_t base = dma::kChannelBase[dma::kFromIpu];
  // The channel is stopped before its address and count change, and the start bit is written last,
  // once both are in place.
  dmac.WriteRegister(base + dma::kChcr, 0);
  dmac.WriteRegister(base + dma::kMadr, addr);
  dmac.WriteRegister(base + dma::kQwc, qwc);
  dmac.WriteRegister(base + dma::kChcr, dma::kChcrStr);
}

constexpr uint32_t kOutputPiece = 0x8000;  // quadwords

void StopOutput() {
  dma::Dmac().WriteRegister(dma::kChannelBase[dma::kFromIpu] + dma::kChcr, 0);
}

}  // namespace

int Init() {
  ipu::Get();
  return 0;
}

int Create(Decoder* d, void* work, uint32_t work_size) {
  if (!d || !work || work_size < kMinWorkSize) return -1;
  *d = Decoder{};
  d->work = work;
  d->work_size = work_size;
  ipu::Get().WriteRegister(ipu::kIpuCtrl, ipu::kCtrlReset);
  ipu::Get().ResetPictures();
  return 0;
}

void SetCallbacks(Decoder* d, const Callbacks& callbacks) { d->callbacks = callbacks; }

int Delete(Decoder* d) {
  StopOutput();
  ipu::Get().WriteRegister(ipu::kIpuCtrl, ipu::kCtrlReset);
  *d = Decoder{};
  return 0;
}

int GetPicture(Decoder* d, void* rgb, int macroblocks) {
  if (d->ended) return 0;
  ipu::Unit& unit = ipu::Get();
  const Callbacks& cb = d->callbacks;
  if (cb.restart_dma) cb.restart_dma(d, cb.data);
  int64_t pts = -1, dts = -1;
  if (cb.time_stamp) cb.time_stamp(d, &pts, &dts, cb.data);
  // The command has 12 bits for the count, so a request for 5000 macroblocks becomes 4095;
  // unclamped, it would run into the command's other bits.
  const uint32_t blocks = uint32_t(macroblocks < 0 ? 0 : macroblocks > 0xfff ? 0xfff : macroblocks);
  unit.WriteRegister(ipu::kIpuCmd, ipu::kCmdPicture << 28 | blocks);
  while (unit.ReadRegister(ipu::kIpuCtrl) & ipu::kCtrlBusy) {
    // Being starved is not enough: while toIPU still runs, data may be on its way. Only when the
    // channel has stopped too is the caller asked for more through no_data.
    if (unit.Starved() && !dma::ChannelRunning(dma::kToIpu)) {
      Yield();
      if (cb.no_data) cb.no_data(d, cb.data);
    } else {
      platform::Spin();
    }
  }
  const uint32_t result = unit.ReadRegister(ipu::kIpuCmd);
  if ((result & 0xff) == ipu::kPictureOut) {
    // The channel's count holds 16 bits: the picture comes out in pieces.
    uint32_t addr = ee::AddrOf(rgb), left = blocks * (kMacroblockBytes / 16);
    // 0x14000 quadwords, for example, go out as 0x8000, 0x8000 and 0x4000, the address moving
    // 0x80000 bytes after each full piece. Each piece must finish before the channel is set up
    // again.
    while (left > 0) {
      const uint32_t n = left < kOutputPiece ? left : kOutputPiece;
      StartOutput(addr, n);
      while (dma::ChannelRunning(dma::kFromIpu)) platform::Spin();
      addr += n * 16;
      left -= n;
    }
  }
  if (cb.stop_dma) cb.stop_dma(d, cb.data);
  switch (result & 0xff) {
    case ipu::kPictureOut:
      d->width = int32_t((result >> 8) & 0xfff);
      d->height = int32_t((result >> 20) & 0xfff);
      d->pts = pts;
      d->dts = dts;
      ++d->frame_count;
      return 1;
    case ipu::kSequenceEnd:
      d->ended = 1;
      return 0;
    default:
      if (cb.error) cb.error(d, "picture decode error", cb.data);
      return -1;
  }
}

int IsEnd(const Decoder* d) { return d->ended; }

int Reset(Decoder* d) {
  d->ended = 0;
  // A delivered picture adds one, so the first after a reset is number 0.
  d->frame_count = -1;
  ipu::Get().ResetPictures();
  return 0;
}

}  // namespace mpeg

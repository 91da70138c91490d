// The two transfer channels: voice transfers between I/O processor memory and sound memory,
// zero fills, and block transfers that feed a core's PCM input, each channel running its
// transfers in the order they were started.
#include <cstring>

#include "platform/core/iop_memory.h"
#include "platform/spu/spu_internal.h"

namespace spu {
namespace internal {
namespace {

// A voice transfer takes a set-up time and then moves about 10 MB a second.
constexpr platform::Ticks kTransferSetupTicks = 600;
// With the set-up time, a 1024-byte voice transfer ends 600 + 1024 * 6 = 6744 ticks after it
// starts.
constexpr platform::Ticks kTransferTicksPerByte = 6;

constexpr uint32_t kBlockUnit = 1024;  // 256 samples of the left side, then 256 of the right
constexpr uint32_t kUnitFrames = 256;

// The division drops a partial unit; BlockTransfer admits whole units only, so nothing is lost:
// 4096 bytes are 4 units, or 1024 frames.
uint32_t FramesOf(const Job& job) { return job.size / kBlockUnit * kUnitFrames; }

// The mask strips the segment bits, so 0x80010000 is checked as 0x00010000. The sum is made in 64
// bits so that a huge size cannot wrap round to a small end address.
bool IopRangeOk(uint32_t addr, uint32_t size) {
  uint32_t a = addr & 0x1fffffff;
  return a >= iop::kReservedEnd && uint64_t(a) + size <= iop::kMemSize;
}

uint8_t* IopBytes(uint32_t addr) { return iop::MemBase() + (addr & 0x1fffffff); }

void StartFront(int channel);

// The job is copied because pop_front destroys it. The next job starts before the handler runs, so
// inside the handler TransferPending is already false for this id, and a transfer queued there
// goes behind those already waiting.
void Finish(int channel, int half_played) {
  Channel& ch = S().channels[channel];
  Job job = ch.jobs.front();
  ch.jobs.pop_front();
  StartFront(channel);
  if (ch.handler) ch.handler(TransferEnd{channel, job.id, job.kind == JobKind::kBlock, half_played});
}

// The bytes move all at once when the time is up, not gradually. A generation that no longer
// matches returns before the job list is touched, since the front may by then be another job or
// none.
void VoiceJobEnd(int channel, uint32_t generation) {
  State& s = S();
  if (generation != s.generation) return;
  Sync();
  Job& job = s.channels[channel].jobs.front();
  if (job.kind == JobKind::kClear) {
    std::memset(s.mem + job.spu_addr, 0, job.size);
  } else if (job.dir == TransferDir::kToSound) {
    std::memcpy(s.mem + job.spu_addr, IopBytes(job.iop_addr), job.size);
  } else {
    std::memcpy(IopBytes(job.iop_addr), s.mem + job.spu_addr, job.size);
  }
  TouchMemory(job.spu_addr, job.size);
  // New bytes can change the block flags that PredictIrq walks, so a look-ahead made before the
  // copy may no longer hold.
  Replan();
  Finish(channel, 0);
}

void ScheduleBlockEvent(int channel, Job& job);

// A looping job stays at the front and reports half 0, 1, 0, 1 in turn. Its next event is
// scheduled before the handler is called, so a handler that calls StopBlockTransfer cancels the
// right event; job is not used after the handler, which may have erased it.
void BlockJobEvent(int channel, uint32_t generation) {
  State& s = S();
  if (generation != s.generation) return;
  Sync();
  Job& job = s.channels[channel].jobs.front();
  if (job.mode == BlockMode::kOnce) {
    Finish(channel, 0);
    return;
  }
  int half = int(job.halves_done & 1);
  ++job.halves_done;
  ScheduleBlockEvent(channel, job);
  if (s.channels[channel].handler) s.channels[channel].handler(TransferEnd{channel, job.id, true, half});
}

// A once transfer ends with its last sample; a looping one wakes at the last sample of each half.
void ScheduleBlockEvent(int channel, Job& job) {
  // For 4096 bytes started at sample 1000, frames is 1024: a once transfer wakes at sample 2023, a
  // looping one at 1511, then 2023, then 2535.
  uint64_t frames = FramesOf(job);
  uint64_t last = job.mode == BlockMode::kOnce ? job.start_sample + frames - 1
                                              : job.start_sample + (job.halves_done + 1) * (frames / 2) - 1;
  uint32_t generation = S().generation;
  job.event = platform::ScheduleAt(TimeOfSample(last), [channel, generation] { BlockJobEvent(channel, generation); },
                                   "spu block transfer");
}

// Does nothing when the front job is already running, so Queue can call it after every push.
void StartFront(int channel) {
  Channel& ch = S().channels[channel];
  if (ch.jobs.empty() || ch.jobs.front().started) return;
  Job& job = ch.jobs.front();
  job.started = true;
  uint32_t generation = S().generation;
  if (job.kind == JobKind::kBlock) {
    job.start_sample = SampleAfterNow();
    ScheduleBlockEvent(channel, job);
  } else {
    platform::Ticks t = kTransferSetupTicks + platform::Ticks(job.size) * kTransferTicksPerByte;
    job.event = platform::ScheduleAfter(t, [channel, generation] { VoiceJobEnd(channel, generation); },
                                        "spu voice transfer");
  }
}

// A looping block transfer never leaves the queue by itself, so a job behind it would wait for
// ever; it is refused with kErrBusy until StopBlockTransfer removes the loop.
int Queue(int channel, Job job) {
  Channel& ch = S().channels[channel];
  for (const Job& j : ch.jobs) {
    if (j.kind == JobKind::kBlock && j.mode == BlockMode::kLoop) return kErrBusy;
  }
  job.id = S().next_job_id++;
  if (S().next_job_id <= 0) S().next_job_id = 1;
  ch.jobs.push_back(job);
  StartFront(channel);
  return job.id;
}

bool ChannelOk(int channel) { return channel >= 0 && channel < kTransferChannels; }
bool SoundRangeOk(uint32_t addr, uint32_t size) { return size > 0 && uint64_t(addr) + size <= kMemSize; }

}  // namespace

// Returns false, leaving both outputs untouched, when the front job is not a started block
// transfer that covers this sample.
bool BlockInput(int core, uint64_t sample, int16_t* left, int16_t* right) {
  if (core >= kTransferChannels) return false;
  const Channel& ch = S().channels[core];
  if (ch.jobs.empty()) return false;
  const Job& job = ch.jobs.front();
  if (job.kind != JobKind::kBlock || !job.started || sample < job.start_sample) return false;
  uint64_t f = sample - job.start_sample;
  uint64_t frames = FramesOf(job);
  // A once job stays at the front until its event runs, so samples past its end have to be refused
  // here.
  if (job.mode == BlockMode::kOnce && f >= frames) return false;
  f %= frames;
  // Frame 300 lies in unit 1 at position 44: its left sample is at byte 1024 + 88 = 1112, and its
  // right one 512 bytes later.
  const uint8_t* p = IopBytes(job.iop_addr) + f / kUnitFrames * kBlockUnit + f % kUnitFrames * 2;
  *left = int16_t(p[0] | p[1] << 8);
  *right = int16_t(p[512] | p[513] << 8);
  return true;
}

// Only started jobs own an event to cancel. No handler is told of the dropped jobs.
void ResetTransfers() {
  for (Channel& ch : S().channels) {
    for (const Job& j : ch.jobs) {
      if (j.started) platform::CancelEvent(j.event);
    }
    ch.jobs.clear();
  }
}

}  // namespace internal

using namespace internal;

int VoiceTransfer(int channel, TransferDir dir, uint32_t iop_addr, uint32_t spu_addr, uint32_t size) {
  if (!ChannelOk(channel)) return kErrBadChannel;
  if (!SoundRangeOk(spu_addr, size) || !IopRangeOk(iop_addr, size)) return kErrBadRange;
  Sync();
  // Set when the transfer is requested, even if the job then waits behind others.
  S().cores[channel].transfer_start = spu_addr;
  Job job;
  job.kind = JobKind::kVoice;
  job.dir = dir;
  job.iop_addr = iop_addr;
  job.spu_addr = spu_addr;
  job.size = size;
  return Queue(channel, job);
}

int ClearTransfer(int channel, uint32_t spu_addr, uint32_t size) {
  if (!ChannelOk(channel)) return kErrBadChannel;
  if (!SoundRangeOk(spu_addr, size)) return kErrBadRange;
  Sync();
  S().cores[channel].transfer_start = spu_addr;
  Job job;
  job.kind = JobKind::kClear;
  job.spu_addr = spu_addr;
  job.size = size;
  return Queue(channel, job);
}

int BlockTransfer(int channel, BlockMode mode, uint32_t iop_addr, uint32_t size) {
  if (!ChannelOk(channel)) return kErrBadChannel;
  if (size == 0 || !IopRangeOk(iop_addr, size)) return kErrBadRange;
  // A loop needs an even number of units so that each half holds whole ones: 3072 bytes pass for a
  // once transfer but not for a loop.
  uint32_t unit = mode == BlockMode::kLoop ? 2 * kBlockUnit : kBlockUnit;
  if (size % unit != 0) return kErrBadSize;
  Sync();
  Job job;
  job.kind = JobKind::kBlock;
  job.mode = mode;
  job.iop_addr = iop_addr;
  job.size = size;
  return Queue(channel, job);
}

bool TransferPending(int id) {
  for (const Channel& ch : S().channels) {
    for (const Job& j : ch.jobs) {
      if (j.id == id) return true;
    }
  }
  return false;
}

bool ChannelBusy(int channel) { return ChannelOk(channel) && !S().channels[channel].jobs.empty(); }

// Bit 24 holds the half and the low 24 bits the address of the next left sample. At frame 600 of a
// 4096-byte job the half is 1 (600 >= 512) and the offset is 2 * 1024 + 88 * 2 = 2224.
uint32_t BlockTransferStatus(int channel) {
  if (!ChannelOk(channel)) return 0;
  const Channel& ch = S().channels[channel];
  if (ch.jobs.empty()) return 0;
  const Job& job = ch.jobs.front();
  if (job.kind != JobKind::kBlock || !job.started) return 0;
  uint64_t next = SampleAfterNow();
  uint64_t f = next > job.start_sample ? next - job.start_sample : 0;
  uint64_t frames = FramesOf(job);
  if (job.mode == BlockMode::kLoop) f %= frames;
  // A once job that has played out but is still queued reports its last frame.
  if (f >= frames) f = frames - 1;
  uint32_t half = f >= frames / 2 ? 1 : 0;
  uint32_t addr = job.iop_addr + uint32_t(f / kUnitFrames * kBlockUnit + f % kUnitFrames * 2);
  return half << 24 | (addr & 0xffffff);
}

// Removes the first block job, running or waiting, without calling the handler. The status is read
// first because it would be 0 once the job is gone.
uint32_t StopBlockTransfer(int channel) {
  if (!ChannelOk(channel)) return 0;
  uint32_t status = BlockTransferStatus(channel);
  Sync();
  Channel& ch = S().channels[channel];
  for (auto it = ch.jobs.begin(); it != ch.jobs.end(); ++it) {
    if (it->kind != JobKind::kBlock) continue;
    // Worked out before the erase, which invalidates the iterator. Removing a waiting job must not
    // disturb the one in front.
    bool front = it == ch.jobs.begin();
    if (it->started) platform::CancelEvent(it->event);
    ch.jobs.erase(it);
    if (front) StartFront(channel);
    break;
  }
  return status;
}

}  // namespace spu
